/*
 * Checks, builds and loads the keyed images behind the GUI's files, and writes one-line reports to
 * the engine's logs. CheckKeyedImage leaves the entry bodies to the caller's callback, while
 * WriteKeyedImage lays out the same header, sorted table and bodies. ReadGuiFile only gathers raw
 * bytes and interprets none of them. Failures come back as text for the caller to report; they are
 * not logged here.
 */
#include "game/gui/GuiFileBytes.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>

#include "qeb/stream/XFile.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XPrefixStream.h"
#include "sys/base/SysFile.h"

namespace Gui {

std::string CheckKeyedImage(const uint8_t* pImage, uint32_t uSize, bool bSwap, KeyedEntryCheck pfnEntry) {
  if (uSize < 8) return "shorter than its 8-byte header";
  const uint32_t uCount = ReadFileU32(pImage, bSwap);
  const uint32_t uTable = ReadFileU32(pImage + 4, bSwap);
  if (uTable < 8 || uTable > uSize) return "the table offset lies outside the image";
  // The product is taken in 64 bits because a count of 0x20000000 times 8 would wrap to 0 in 32
  // and pass. The line above keeps the subtraction from going below zero.
  if (static_cast<uint64_t>(uCount) * 8u > uSize - uTable) return "the table runs past the end of the image";
  uint32_t uPrevious = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint8_t* pEntry = pImage + uTable + i * 8u;
    const uint32_t uKey = ReadFileU32(pEntry, bSwap);
    const uint32_t uOffset = ReadFileU32(pEntry + 4, bSwap);
    // Equal neighbouring keys pass here; only a descending pair is refused.
    if (i > 0 && uKey < uPrevious) return "the table is not sorted";
    uPrevious = uKey;
    // No body starts in the header.
    if (uOffset < 8 || uOffset >= uSize) return "an entry's offset lies outside the image";
    if (const char* pszWhy = pfnEntry(pImage, uSize, uOffset, bSwap)) return pszWhy;
  }
  return std::string();
}

bool WriteKeyedImage(std::vector<std::pair<uint32_t, std::vector<uint8_t>>> entries, bool bSwap,
                     std::vector<uint8_t>& image, std::string& strWhy) {
  // Sorting puts equal keys side by side, so one pass over neighbours finds a duplicate.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 1; i < entries.size(); ++i) {
    if (entries[i].first == entries[i - 1].first) {
      strWhy = "two entries share a key";
      return false;
    }
  }
  const uint32_t uCount = static_cast<uint32_t>(entries.size());
  image.clear();
  AppendFileU32(image, uCount, bSwap);
  AppendFileU32(image, 8, bSwap);
  image.resize(8 + uCount * 8u);
  for (uint32_t i = 0; i < uCount; ++i) {
    WriteFileU32(image.data() + 8 + i * 8u, entries[i].first, bSwap);
    // The table is already reserved, so the image's current size is where this body will start.
    // Two bodies of 5 and 3 bytes get offsets 24 and 29, in an image of 32 bytes.
    WriteFileU32(image.data() + 12 + i * 8u, static_cast<uint32_t>(image.size()), bSwap);
    image.insert(image.end(), entries[i].second.begin(), entries[i].second.end());
  }
  return true;
}

bool ReadGuiFile(const char* pszPath, std::vector<uint8_t>& bytes, std::string& strWhy) {
  bytes.clear();
  if (!pszPath || !*pszPath) {
    strWhy = "no path";
    return false;
  }
  XFile file;
  // Cleared first, so that the reason read after a failed open cannot be left from an earlier
  // file.
  sys::ClearLastDataFileFailure();
  if (FAILED(file.Open(pszPath, 1))) {
    // The data door says why: a folder or a FIFO in its place is no
    // missing file.
    const sys::DataFileError eWhy = sys::GetLastDataFileFailure().eError;
    strWhy = eWhy == sys::DataFileError::kNone ? std::string("cannot be opened")
                                               : std::string("cannot be opened: ") + sys::DescribeDataFileError(eWhy);
    return false;
  }
  // A file above the cap is refused before any of it is read.
  XStreamStats stats{};
  // A failed Stat is no error, since the loop below applies the cap again.
  if (SUCCEEDED(file.Stat(&stats)) && stats.uSize > kGuiFileCap) {
    strWhy = "is larger than the 64 MiB the game reads";
    return false;
  }
  // Read in pieces up to the cap: the stream's own size is not trusted.
  uint8_t aChunk[64 * 1024];
  for (;;) {
    uint32_t uRead = 0;
    const HRESULT hr = file.Read(aChunk, sizeof(aChunk), &uRead);
    if (FAILED(hr)) {
      strWhy = "cannot be read";
      bytes.clear();
      return false;
    }
    if (uRead == 0) break;
    if (bytes.size() + uRead > kGuiFileCap) {
      strWhy = "is larger than the 64 MiB the game reads";
      bytes.clear();
      return false;
    }
    bytes.insert(bytes.end(), aChunk, aChunk + uRead);
    // A short read is taken as the end of the file.
    if (uRead < sizeof(aChunk)) break;
  }
  return true;
}

namespace {
void GuiFileBytesLogV(XEventLogStream* pStream, const char* pszFormat, va_list args) {
  if (pStream == nullptr) return;
  char szLine[512];
  const int iLength = std::vsnprintf(szLine, sizeof(szLine) - 1, pszFormat, args);
  if (iLength <= 0) return;
  // vsnprintf returns the untruncated length, so it is cut to the 510 characters that fit. The
  // newline then takes the terminator's place: a 600-character message is written as 511 bytes.
  uint32_t uLength = iLength < static_cast<int>(sizeof(szLine) - 1) ? static_cast<uint32_t>(iLength)
                                                                    : static_cast<uint32_t>(sizeof(szLine) - 2);
  szLine[uLength++] = '\n';
  pStream->Write(szLine, uLength, nullptr);
}
}  // namespace

void GuiLogError(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  GuiFileBytesLogV(QebIsLogStarted() ? QebLogErrorA() : nullptr, pszFormat, args);
  va_end(args);
}

void GuiLogMessage(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  GuiFileBytesLogV(QebIsLogStarted() ? QebLogMessageA() : nullptr, pszFormat, args);
  va_end(args);
}

}  // namespace Gui
