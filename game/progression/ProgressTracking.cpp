#include "game/progression/ProgressTracking.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

#include <algorithm>

// This unit's trace realm, registered at start-up.
[[maybe_unused]] static const int32_t g_ProgressTrackingRealm = QebPlatform::RealmRegister("ProgressTracking");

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
