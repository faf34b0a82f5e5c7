/*
 * Decodes a TGA stream into a malloc'ed picture record, working from the header through the
 * optional ID field and colour map to the rows of pixels. A read state carries the stream and a
 * budget of bytes still allowed, and the reads of file data go through TgaReadBytes, which charges
 * that budget. Rows come either straight from the stream or through the run-length decoder, which
 * may carry part of a packet over to the next row. Failures free what was allocated, leave a text
 * in a static buffer and yield null. That buffer, the trace level and the byte total are shared by
 * all calls.
 */
#include "qeb/xsogl/XOglTgaReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qeb/stream/IXStream.h"

namespace {

// Holds the text TgaLastError returns. A successful read does not clear it, so a message is
// meaningful only after ReadTga has returned null.
char s_TgaMessage[256] = "";
int32_t s_iTgaVerbose = 0;
int32_t s_iTgaTotalBytes = 0;

void TgaFail(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(s_TgaMessage, sizeof(s_TgaMessage), pszFormat, args);
  va_end(args);
  // The finished text is printed through "%s" because it may contain a file name, whose percent
  // signs must not be taken as conversions.
  if (s_iTgaVerbose > 0) std::printf("%s", s_TgaMessage);
}

void TgaTrace(int32_t iLevel, const char* pszFormat, ...) {
  if (s_iTgaVerbose < iLevel) return;
  va_list args;
  va_start(args, pszFormat);
  std::vprintf(pszFormat, args);
  va_end(args);
}

uint32_t TgaPosition(IXStream* pStream) {
  uint32_t uPos = 0;
  // Moving by 0 from the current position changes nothing but reports where the stream stands;
  // this is used for the failure texts.
  pStream->Seek(0, XSTREAM_SEEK_CUR, &uPos);
  return uPos;
}

// The reading state of one image: the stream, the bytes it still holds,
// and the run-length reader's spill buffer (one packet, kept across rows).
struct TgaReadState {
  IXStream* pStream;
  // Lowered by each successful read and by the skipped ID field. ReadTga sets it again when it
  // moves the stream to the footer and back to the start.
  uint32_t uLeft;
  // Allocated at the first packet that overruns a row and freed by ReadTga, on success and on
  // failure. Bytes from uSpillPos up to uSpillBytes are decoded but not yet delivered.
  uint8_t* pSpill = nullptr;
  uint32_t uSpillBytes = 0;
  uint32_t uSpillPos = 0;
};

bool TgaReadBytes(TgaReadState& rState, void* pOut, uint32_t uBytes) {
  // Refusing before the read means a size taken from the file cannot carry the reader past its
  // budget. A short read also counts as failure, and in both cases the budget stays as it was.
  if (uBytes > rState.uLeft) return false;
  uint32_t uRead = 0;
  if (FAILED(rState.pStream->Read(pOut, uBytes, &uRead)) || uRead != uBytes) return false;
  rState.uLeft -= uBytes;
  s_iTgaTotalBytes += static_cast<int32_t>(uBytes);
  return true;
}

// Whole elements read, 0 on failure.
uint32_t TgaStdRead(TgaReadState& rState, uint8_t* pOut, uint32_t uSize, uint32_t uCount) {
  TgaTrace(2, "TGA: std_fread %lu (total %d)\n", static_cast<unsigned long>(uSize * uCount), s_iTgaTotalBytes);
  // All or nothing: a row that is cut short gives 0, not the number of elements that did arrive.
  return TgaReadBytes(rState, pOut, uSize * uCount) ? uCount : 0;
}

// Decodes one packet of uElements elements into pOut; false when it is cut.
bool TgaReadPacket(TgaReadState& rState, uint8_t uHeader, uint8_t* pOut, uint32_t uSize, uint32_t uElements) {
  // The top bit tells the packet kinds apart. With 3-byte elements, header 0x83 reads 3 bytes and
  // repeats them to make 4 elements, while 0x03 reads 12 bytes for 4 separate elements. The caller
  // provides room for the whole packet.
  if (uHeader & 0x80u) {
    TgaTrace(3, "TGA: %s packet %d/%d\n", "RLE", static_cast<int>(uElements), static_cast<int>(uSize));
    if (!TgaReadBytes(rState, pOut, uSize)) {
      TgaTrace(1, "TGA: EOF while reading %d/%lu element RLE packet\n", static_cast<int>(uSize),
               static_cast<unsigned long>(uElements));
      return false;
    }
    for (uint32_t i = 1; i < uElements; ++i) std::memcpy(pOut + i * uSize, pOut, uSize);
    return true;
  }
  TgaTrace(3, "TGA: %s packet %d/%d\n", "raw", static_cast<int>(uElements), static_cast<int>(uSize));
  if (!TgaReadBytes(rState, pOut, uSize * uElements)) {
    TgaTrace(1, "TGA: EOF while reading %d/%lu element raw packet\n", static_cast<int>(uSize),
             static_cast<unsigned long>(uElements));
    return false;
  }
  return true;
}

// Elements delivered (the request's count when it is full).
uint32_t TgaRleRead(TgaReadState& rState, uint8_t* pOut, uint32_t uSize, uint32_t uCount) {
  TgaTrace(2, "TGA: rle_fread %lu/%d (total %d)\n", static_cast<unsigned long>(uSize * uCount),
           static_cast<int>(uSize), s_iTgaTotalBytes);
  const uint32_t uWanted = uSize * uCount;
  uint32_t uDone = 0;
  // Leftovers of a packet that crossed the end of the previous row come first. If they fill this
  // row too, the loop below does not run and the rest waits for the next call; otherwise the spill
  // is empty before a new packet is read.
  if (rState.uSpillBytes > rState.uSpillPos) {
    const uint32_t uTake =
        rState.uSpillBytes - rState.uSpillPos < uWanted ? rState.uSpillBytes - rState.uSpillPos : uWanted;
    std::memcpy(pOut, rState.pSpill + rState.uSpillPos, uTake);
    rState.uSpillPos += uTake;
    uDone = uTake;
    if (rState.uSpillPos == rState.uSpillBytes) rState.uSpillBytes = rState.uSpillPos = 0;
  }
  while (uDone < uWanted) {
    uint8_t uHeader = 0;
    if (!TgaReadBytes(rState, &uHeader, 1)) {
      TgaTrace(1, "TGA: hit EOF while looking for count\n");
      return uDone / uSize;
    }
    // The low seven bits hold the count less one, so a packet has 1 to 128 elements.
    const uint32_t uElements = (uHeader & 0x7Fu) + 1u;
    const uint32_t uBytes = uElements * uSize;
    // A packet that fits in what is left of the row is decoded in place; one that does not must go
    // through the spill, since decoding it here would write past the row.
    if (uBytes <= uWanted - uDone) {
      if (!TgaReadPacket(rState, uHeader, pOut + uDone, uSize, uElements)) return uDone / uSize;
      uDone += uBytes;
      continue;
    }
    if (!rState.pSpill) {
      // Room for the largest packet: 128 elements of 4 bytes, the widest pixel ReadTga accepts.
      rState.pSpill = static_cast<uint8_t*>(std::malloc(128u * 4u));
      if (!rState.pSpill) return uDone / uSize;
    }
    if (!TgaReadPacket(rState, uHeader, rState.pSpill, uSize, uElements)) return uDone / uSize;
    const uint32_t uTake = uWanted - uDone;
    std::memcpy(pOut + uDone, rState.pSpill, uTake);
    uDone = uWanted;
    // For a row of 10 pixels of 3 bytes and a packet of 16, 48 bytes are decoded, 30 go to this
    // row, and positions 30 to 47 stay for the next one.
    rState.uSpillBytes = uBytes;
    rState.uSpillPos = uTake;
  }
  return uCount;
}

// Assembles the value from single bytes, low byte first, so it depends on neither the machine's
// byte order nor alignment.
uint16_t TgaLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

const char* TgaLastError() { return s_TgaMessage; }
void TgaSetVerbose(int32_t iLevel) { s_iTgaVerbose = iLevel; }

// The record and both of its buffers come from malloc or calloc, so they must be released here and
// not with delete. Null is accepted.
void FreeTga(TgaImage* pImage) {
  if (!pImage) return;
  std::free(pImage->pixels);
  std::free(pImage->cmap);
  std::free(pImage);
}

TgaImage* ReadTga(IXStream* pStream, const char* pszName, int32_t flipVertically) {
  if (!pszName) pszName = "";
  s_iTgaTotalBytes = 0;
  if (!pStream) {
    TgaFail("TGA: Cannot read footer from \"%s\"", pszName);
    return nullptr;
  }
  // The stream's length bounds every size taken from the file. (Streams
  // differ on the sign of an offset from the end, so the footer is found
  // from the start.)
  XStreamStats stats{};
  if (FAILED(pStream->Stat(&stats))) {
    TgaFail("TGA: Cannot read footer from \"%s\"", pszName);
    return nullptr;
  }
  const uint32_t uEnd = stats.uSize;
  TgaReadState state{pStream, 0};

  uint8_t footer[26];
  state.uLeft = 26;
  // Reading the footer requires at least 26 bytes, even from a file that has none. Its signature
  // only selects the trace text; decoding is the same either way.
  if (uEnd < 26 || FAILED(pStream->Seek(static_cast<int32_t>(uEnd - 26), XSTREAM_SEEK_SET, nullptr)) ||
      !TgaReadBytes(state, footer, 26)) {
    TgaFail("TGA: Cannot read footer from \"%s\"", pszName);
    return nullptr;
  }
  TgaTrace(1, std::memcmp(footer + 8, "TRUEVISION-XFILE", 16) == 0 ? "TGA: found New TGA\n"
                                                                   : "TGA: found Original TGA\n");

  uint8_t header[18];
  // The budget restarts at the full length because the stream goes back to the start. It includes
  // a footer's bytes, so some budget normally remains after the pixels of such a file.
  state.uLeft = uEnd;
  if (FAILED(pStream->Seek(0, XSTREAM_SEEK_SET, nullptr)) || !TgaReadBytes(state, header, 18)) {
    TgaFail("TGA: Cannot read header from \"%s\"", pszName);
    return nullptr;
  }
  const uint32_t uIdLength = header[0];
  const uint32_t uMapType = header[1];
  const uint32_t uType = header[2];
  const uint32_t uMapFirst = TgaLe16(header + 3);
  const uint32_t uMapLength = TgaLe16(header + 5);
  const uint32_t uMapBits = header[7];
  const int32_t iWidth = TgaLe16(header + 12);
  const int32_t iHeight = TgaLe16(header + 14);
  const uint32_t uBpp = header[16];
  const uint32_t uDescriptor = header[17];
  TgaTrace(1, "TGA: idLength=%d, colorMapType=%d\n", static_cast<int>(uIdLength), static_cast<int>(uMapType));

  if (uIdLength > state.uLeft || FAILED(pStream->Seek(static_cast<int32_t>(uIdLength), XSTREAM_SEEK_CUR, nullptr))) {
    TgaFail("TGA: Cannot skip ID field in \"%s\"", pszName);
    return nullptr;
  }
  // The skipped bytes were not read through TgaReadBytes, so they have to be taken off the budget
  // by hand.
  state.uLeft -= uIdLength;
  if (iWidth == 0 || iHeight == 0 || uBpp == 0) {
    TgaFail("TGA: width, height, or bpp is zero in \"%s\"", pszName);
    return nullptr;
  }
  TgaTrace(1, "TGA: width=%d, height=%d, bpp=%d\n", iWidth, iHeight, static_cast<int>(uBpp));

  const bool bRightToLeft = (uDescriptor & 0x10u) != 0;
  bool bReverseRows = (uDescriptor & 0x20u) != 0;
  if (bRightToLeft) TgaTrace(1, "TGA: horizontal reversed\n");
  if (bReverseRows) TgaTrace(1, "TGA: vertical reversed\n");
  if (flipVertically) {
    TgaTrace(1, "TGA: vertical flip requested\n");
    // A requested flip cancels the file's own flag: a picture stored top row first is then kept in
    // its stored order.
    bReverseRows = !bReverseRows;
  }

  const bool bRle = uType == 9 || uType == 10 || uType == 11;
  if (bRle) TgaTrace(1, "TGA: run-length encoded\n");
  uint32_t uFormat = 0;
  int32_t iComponents = 0;
  bool bIndexed = false;
  switch (uType) {
    case 1:
    case 9:
      uFormat = kTgaGlColorIndex;
      iComponents = 1;
      bIndexed = true;
      TgaTrace(1, "TGA: %d bit indexed image (%d bit palette)\n", static_cast<int>(uBpp),
               static_cast<int>(uMapBits));
      break;
    case 2:
    case 10:
      if (uBpp == 32) {
        uFormat = kTgaGlBgra;
        iComponents = 4;
        TgaTrace(1, "TGA: %d bit color image with alpha channel\n", static_cast<int>(uBpp));
      } else {
        uFormat = kTgaGlBgr;
        iComponents = 3;
        TgaTrace(1, "TGA: %d bit color image\n", static_cast<int>(uBpp));
        if (uBpp != 24) {
          TgaFail("TGA: channel sizes other than 8 bits are unimplemented");
          return nullptr;
        }
      }
      break;
    case 3:
    case 11:
      uFormat = kTgaGlLuminance;
      iComponents = 1;
      TgaTrace(1, "TGA: %d bit grayscale image\n", static_cast<int>(uBpp));
      break;
    default:
      TgaFail("TGA: unrecognized image type %d\n", static_cast<int>(uType));
      return nullptr;
  }
  // Indexed and grayscale pictures must have one byte per pixel. Together with the colour check
  // above, this limits uBpp to 8, 24 or 32 and a pixel to 4 bytes. Nothing has been allocated up
  // to here, so these exits have nothing to free.
  if (iComponents == 1 && uBpp != 8) {
    TgaFail("TGA: channel sizes other than 8 bits are unimplemented");
    return nullptr;
  }
  // This limit keeps later sizes within 32 bits: at the maximum of 16384 x 16384 with 4 bytes per
  // pixel, the picture takes 1073741824 bytes.
  if (iWidth > kTgaMaxEdge || iHeight > kTgaMaxEdge) {
    TgaFail("TGA: width or height above %d in \"%s\"", kTgaMaxEdge, pszName);
    return nullptr;
  }

  // Colour map.
  uint8_t* pMap = nullptr;
  int32_t iMapEntries = 0;
  if (!bIndexed) {
    if (uMapType != 0) {
      TgaFail("TGA: non-indexed image has invalid color map type %d\n", static_cast<int>(uMapType));
      return nullptr;
    }
  } else {
    if (uMapType != 1) {
      TgaFail("TGA: indexed image has invalid color map type %d\n", static_cast<int>(uMapType));
      return nullptr;
    }
    if (uMapLength == 0) {
      TgaFail("TGA: invalid color map length %d", static_cast<int>(uMapLength));
      return nullptr;
    }
    if (uMapBits != 24 && uMapBits != 32) {
      TgaFail("TGA: channel sizes other than 8 bits are unimplemented");
      return nullptr;
    }
    const uint32_t uEntryBytes = uMapBits / 8;
    TgaTrace(1, "TGA: reading color map (%d + %d) * (%d / 8)\n", static_cast<int>(uMapFirst),
             static_cast<int>(uMapLength), static_cast<int>(uMapBits));
    // The table also has room for the indices below uMapFirst, so pixel values can be used as
    // indices without subtracting it. With first 16, length 240 and 3-byte entries, 256 entries
    // take 768 bytes and the file's 720 bytes start at offset 48.
    iMapEntries = static_cast<int32_t>(uMapFirst + uMapLength);
    if (uMapLength * uEntryBytes > state.uLeft) {
      TgaFail("TGA: error reading colormap (ftell == %d)\n", static_cast<int>(TgaPosition(pStream)));
      return nullptr;
    }
    // calloc leaves the entries below uMapFirst zero; the file supplies no values for them.
    pMap = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(iMapEntries), uEntryBytes));
    if (!pMap || !TgaReadBytes(state, pMap + uMapFirst * uEntryBytes, uMapLength * uEntryBytes)) {
      std::free(pMap);
      TgaFail("TGA: error reading colormap (ftell == %d)\n", static_cast<int>(TgaPosition(pStream)));
      return nullptr;
    }
    // Swaps blue and red so the map is R, G, B, unlike colour pixels, which stay B, G, R. A fourth
    // byte is left where it is.
    for (uint32_t i = uMapFirst; i < static_cast<uint32_t>(iMapEntries); ++i) {
      uint8_t* pEntry = pMap + i * uEntryBytes;
      const uint8_t uBlue = pEntry[0];
      pEntry[0] = pEntry[2];
      pEntry[2] = uBlue;
    }
  }

  // Pixels. Raw pictures must fit in the bytes left; a run-length picture
  // needs at least one header and one element per 128 pixels.
  const uint32_t uPixelBytes = uBpp / 8;
  const uint64_t uPixels = static_cast<uint64_t>(iWidth) * static_cast<uint64_t>(iHeight);
  // For run-length data this is a lower bound: 300 pixels of 3 bytes need at least 3 packets of 4
  // bytes, so 12 bytes.
  const uint64_t uNeeded = bRle ? (uPixels + 127) / 128 * (1 + uPixelBytes) : uPixels * uPixelBytes;
  const uint32_t uRowBytes = static_cast<uint32_t>(iWidth) * uPixelBytes;
  uint8_t* pPixels = nullptr;
  if (uNeeded <= state.uLeft)
    pPixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(uPixels * uPixelBytes)));
  // Null here means either that the file is too short or that malloc failed. Testing the size
  // first keeps a tiny file with a huge header from causing a large allocation.
  if (!pPixels) {
    std::free(pMap);
    TgaFail("TGA: error reading (ftell == %d, width=%d)\n", static_cast<int>(TgaPosition(pStream)), iWidth);
    return nullptr;
  }
  for (int32_t y = 0; y < iHeight; ++y) {
    // Rows are read in file order and only their destination changes. For 4 reversed rows, the
    // first one read goes to row 3 and the last to row 0.
    const int32_t iRow = bReverseRows ? iHeight - 1 - y : y;
    uint8_t* pRow = pPixels + static_cast<uint64_t>(iRow) * uRowBytes;
    const uint32_t uGot = bRle ? TgaRleRead(state, pRow, uPixelBytes, static_cast<uint32_t>(iWidth))
                               : TgaStdRead(state, pRow, uPixelBytes, static_cast<uint32_t>(iWidth));
    if (uGot != static_cast<uint32_t>(iWidth)) {
      // The spill, the pixels and the map are all still owned here; free accepts null for those
      // never allocated.
      std::free(state.pSpill);
      std::free(pPixels);
      std::free(pMap);
      TgaFail("TGA: error reading (ftell == %d, width=%d)\n", static_cast<int>(TgaPosition(pStream)), iWidth);
      return nullptr;
    }
    if (bRightToLeft) {
      // Swaps whole pixels from both ends inwards, keeping the byte order within each; the middle
      // pixel of an odd width stays put.
      for (int32_t l = 0, r = iWidth - 1; l < r; ++l, --r) {
        uint8_t tmp[4];
        std::memcpy(tmp, pRow + l * uPixelBytes, uPixelBytes);
        std::memcpy(pRow + l * uPixelBytes, pRow + r * uPixelBytes, uPixelBytes);
        std::memcpy(pRow + r * uPixelBytes, tmp, uPixelBytes);
      }
    }
  }
  std::free(state.pSpill);
  if (state.uLeft > 0) TgaTrace(1, "TGA: too much input data, ignoring extra...\n");

  // calloc matches the free in FreeTga; the struct's default initialisers do not run, so the
  // fields are filled in below.
  auto* pImage = static_cast<TgaImage*>(std::calloc(1, sizeof(TgaImage)));
  if (!pImage) {
    std::free(pPixels);
    std::free(pMap);
    TgaFail("TGA: out of memory for \"%s\"", pszName);
    return nullptr;
  }
  pImage->width = iWidth;
  pImage->height = iHeight;
  pImage->components = iComponents;
  pImage->format = uFormat;
  pImage->cmapEntries = iMapEntries;
  pImage->cmapFormat = pMap ? kTgaGlRgb : 0;
  pImage->cmap = pMap;
  pImage->pixels = pPixels;
  // Copied from the header even when there is no map, so test cmap, not this size, to see whether
  // the picture has one. With 32 it also tells that entries have a fourth byte, which cmapFormat
  // does not show.
  pImage->cmapEntrySize = static_cast<int32_t>(uMapBits);
  return pImage;
}
