#include "game/progression/ProgressTracking.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

#include <algorithm>

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_ProgressTrackingRealm, "ProgressTracking", 6);

ProgressTracking* ProgressTracking::GetInstance() {
  static ProgressTracking s_Instance;
  return &s_Instance;
}

void ProgressTracking::OnMissionCompleted(uint32_t uMission) {
  if (!IsMissionCompleted(uMission)) m_Completed.push_back(uMission);
}

bool ProgressTracking::IsMissionCompleted(uint32_t uMission) const {
  return std::find(m_Completed.begin(), m_Completed.end(), uMission) != m_Completed.end();
}
