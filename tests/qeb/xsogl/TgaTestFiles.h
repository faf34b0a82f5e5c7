// TGA files for the reader's and the image loader's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/stream/XMemoryStream.h"
#include "qeb/xsogl/XOglTgaReader.h"

namespace tgatest {

using Bytes = std::vector<uint8_t>;

// Assembles TGA files in memory and reads them back. A test changes the header fields it cares
// about, File lays them out before the map and body bytes, Read runs the reader, and Pixels copies
// the result for comparison. Sizes are not checked against the body, so a test can describe a
// broken file.
struct Header {
  uint8_t uType = 2;
  uint16_t uWidth = 1;
  uint16_t uHeight = 1;
  uint8_t uBpp = 24;
  uint8_t uDescriptor = 0;
  uint8_t uMapType = 0;
  uint16_t uMapFirst = 0;
  uint16_t uMapLength = 0;
  uint8_t uMapBits = 0;
  uint8_t uIdLength = 0;
};

// Header, id field, colour map bytes and body, then a new-style footer.
inline Bytes File(const Header& h, const Bytes& map, const Bytes& body, bool bFooter = true) {
  // The 18 header bytes, 16-bit values low byte first; the four zeros are the image origin.
  Bytes file = {h.uIdLength,
                h.uMapType,
                h.uType,
                static_cast<uint8_t>(h.uMapFirst & 0xFF),
                static_cast<uint8_t>(h.uMapFirst >> 8),
                static_cast<uint8_t>(h.uMapLength & 0xFF),
                static_cast<uint8_t>(h.uMapLength >> 8),
                h.uMapBits,
                0,
                0,
                0,
                0,
                static_cast<uint8_t>(h.uWidth & 0xFF),
                static_cast<uint8_t>(h.uWidth >> 8),
                static_cast<uint8_t>(h.uHeight & 0xFF),
                static_cast<uint8_t>(h.uHeight >> 8),
                h.uBpp,
                h.uDescriptor};
  for (uint8_t i = 0; i < h.uIdLength; ++i) file.push_back(0xEE);
  file.insert(file.end(), map.begin(), map.end());
  file.insert(file.end(), body.begin(), body.end());
  if (bFooter) {
    // The count constructor is needed for the zeros, since a literal would end at the first one.
    const std::string strFooter = std::string(8, '\0') + "TRUEVISION-XFILE" + ".";
    file.insert(file.end(), strFooter.begin(), strFooter.end());
    // Completes the footer: 8 + 16 + 1 + 1 = 26 bytes.
    file.push_back(0);
  }
  return file;
}

// ReadTga over the bytes (null on failure).
inline TgaImage* Read(Bytes& file, int32_t iFlip = 0) {
  IXMemoryMappedStream* pStream = QebCreateStaticStream(file.data(), static_cast<uint32_t>(file.size()));
  TgaImage* pImage = ReadTga(pStream, "test.tga", iFlip);
  pStream->Release();
  return pImage;
}

// Needs a non-null image, so check Read's result first.
inline Bytes Pixels(const TgaImage* p) {
  return Bytes(p->pixels, p->pixels + static_cast<size_t>(p->width) * p->height * p->components);
}

}  // namespace tgatest
