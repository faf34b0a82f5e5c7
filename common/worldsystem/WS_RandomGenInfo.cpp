/*
 * Keeps the generation context and the next origin's render priority as plain globals. The
 * accessors hand out references, so callers write the shared values directly, without a lock.
 */
#include "common/worldsystem/WS_RandomGenInfo.h"

namespace {
// Constant-initialised: valid before any start-up routine runs.
constinit WS_RandomGenInfo g_CurrentInfo;
constinit int32_t g_iOriginRenderPriority = WS_RandomGenInfo::kFirstOriginRenderPriority;
}  // namespace

WS_RandomGenInfo& WS_RandomGenInfo::Current() { return g_CurrentInfo; }

int32_t& WS_RandomGenInfo::OriginRenderPriority() { return g_iOriginRenderPriority; }

void WS_RandomGenInfo::Reset() {
  g_CurrentInfo = WS_RandomGenInfo{};
  g_iOriginRenderPriority = kFirstOriginRenderPriority;
}
