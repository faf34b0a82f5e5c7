#include "game/progression/ProgressTracking.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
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

int32_t ProgressTracking::GetCriteriaIndex(const std::string& strName) {
  const auto it = std::find(m_CriteriaNames.begin(), m_CriteriaNames.end(), strName);
  if (it != m_CriteriaNames.end()) return static_cast<int32_t>(it - m_CriteriaNames.begin());
  m_CriteriaNames.push_back(strName);
  return static_cast<int32_t>(m_CriteriaNames.size() - 1);
}

void ProgressTracking::CompleteObjective(const QebPlatform::Gamer& rGamer, int32_t iIndex) {
  if (iIndex < 0 || iIndex >= static_cast<int32_t>(m_CriteriaNames.size())) return;
  m_CompletedObjectives.emplace(rGamer.GetCode(), iIndex);
}

bool ProgressTracking::IsObjectiveComplete(const QebPlatform::Gamer& rGamer, int32_t iIndex) const {
  return m_CompletedObjectives.count({rGamer.GetCode(), iIndex}) != 0;
}

bool ProgressTracking::IsObjectiveComplete(const QebPlatform::Gamer& rGamer, const std::string& strName) const {
  const auto it = std::find(m_CriteriaNames.begin(), m_CriteriaNames.end(), strName);
  return it != m_CriteriaNames.end() &&
         IsObjectiveComplete(rGamer, static_cast<int32_t>(it - m_CriteriaNames.begin()));
}
