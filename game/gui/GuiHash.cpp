#include "game/gui/GuiHash.h"

#include <cstdarg>
#include <cstdio>

namespace Gui {

Hash Hash::Format(const char* pszFormat, ...) {
  char szBuffer[256];
  va_list args;
  va_start(args, pszFormat);
  const int iSize = std::vsnprintf(szBuffer, sizeof(szBuffer), pszFormat, args);
  va_end(args);
  // vsnprintf answers the length it wanted, not what fitted.
  uint32_t uLength = 0;
  if (iSize > 0) uLength = iSize < static_cast<int>(sizeof(szBuffer)) ? static_cast<uint32_t>(iSize) : sizeof(szBuffer) - 1;
  return Hash(szBuffer, uLength);
}

}  // namespace Gui
