// What the analytics managers share: the pause count, the platform switch
// of "AnalyticsConfig.txt" and the keys both targets read from their block.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

namespace QebScript {
class Datum;
}

// Pause counts up, Resume down (a Resume without its Pause is reported as
// "m_PauseRefCount>0"); paused while the count is above 0.
class XAnalyticsPause {
 public:
  void Pause();
  void Resume();
  void Reset() {
    m_uPauseRefCount = 0;
    m_bPaused = false;
  }
  bool IsPaused() const { return m_bPaused; }
  uint32_t GetCount() const { return m_uPauseRefCount; }

 private:
  uint32_t m_uPauseRefCount = 0;
  bool m_bPaused = false;
};

struct XAnalyticsBlockKeys {
  XString strSubPath;
  float fSendWait = 0.0f;
  bool bUseRequestSigning = false;
  uint32_t uMaxMetricsPerSend = 0xFFFFFFFFu;
};

namespace XAnalyticsCommon {
// The store platform's values of the tree take effect (its "target_vector"
// leaves the tree; its "__target_Steam__" entry is applied), then the
// target's own block is looked up: null when the tree has none.
QebPtr<QebScript::Datum> TakeTargetBlock(QebScript::Datum* pTree, const char* pszBlock);
// "SubPath", "SendWait", "?UseRequestSigning" and "?MaxMetricsPerSend".
XAnalyticsBlockKeys ReadBlockKeys(const QebScript::Datum* pBlock);
// The platform whose name the records carry.
inline constexpr const char* kPlatformName = "Steam";
}  // namespace XAnalyticsCommon
