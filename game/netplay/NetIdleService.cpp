/*
 * Counts the polls of services that have no work and routes their log lines to an installed sink,
 * or to the engine's log while none is installed.
 */
#include "game/netplay/NetIdleService.h"

#include <vector>

#include "qeb/xbase/XLog.h"

namespace {
NetLogSink g_pfnNetLogSink = nullptr;
}  // namespace

void SetNetLogSink(NetLogSink pfnSink) { g_pfnNetLogSink = pfnSink; }

void NetLogLeastFormOnce(const char* pszLine) {
  if (pszLine == nullptr) return;
  static std::vector<const char*> s_Logged;
  // Compares addresses, not text, so equal strings at two addresses are both logged.
  for (const char* psz : s_Logged)
    if (psz == pszLine) return;
  s_Logged.push_back(pszLine);
  NetLogLine(pszLine);
}

void NetLogLine(const char* pszLine) {
  if (pszLine == nullptr) return;
  if (g_pfnNetLogSink != nullptr)
    g_pfnNetLogSink(pszLine);
  else
    QebLogPrintf(nullptr, 0, "%s\n", pszLine);
}

NetIdleService::NetIdleService(const char* pszLeastForm) { NetLogLeastFormOnce(pszLeastForm); }

float NetIdleService::LogicalUpdate(float) {
  ++m_uPolls;
  return kLogicUpdateDelay;
}
