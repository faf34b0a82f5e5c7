#include "game/gui/GuiFileBytes.h"

#include <cstdarg>
#include <cstdio>

#include "qeb/stream/XFile.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XPrefixStream.h"

namespace Gui {

bool ReadGuiFile(const char* pszPath, std::vector<uint8_t>& bytes, std::string& strWhy) {
  bytes.clear();
  if (!pszPath || !*pszPath) {
    strWhy = "no path";
    return false;
  }
  XFile file;
  if (FAILED(file.Open(pszPath, 1))) {
    strWhy = "cannot be opened";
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
