#include "game/netplay/NetIdleService.h"

#include <cstring>
#include <vector>

#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XPrefixStream.h"

void NetLogLeastFormOnce(const char* pszLine) {
  static std::vector<const char*> s_Logged;
  for (const char* psz : s_Logged)
    if (psz == pszLine) return;
  s_Logged.push_back(pszLine);
  XEventLogStream* pStream = QebIsLogStarted() ? QebLogMessageA() : nullptr;
  if (pStream == nullptr) return;
  pStream->Write(pszLine, static_cast<uint32_t>(std::strlen(pszLine)), nullptr);
  pStream->Write("\n", 1, nullptr);
}

NetIdleService::NetIdleService(const char* pszLeastForm) { NetLogLeastFormOnce(pszLeastForm); }

float NetIdleService::LogicalUpdate(float) {
  ++m_uPolls;
  return kLogicUpdateDelay;
}
