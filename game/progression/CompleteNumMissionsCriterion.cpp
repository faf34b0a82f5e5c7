/*
 * Completes a criterion once enough missions of one kind are done. ReadParams turns the kind's
 * name into the parts of a progress name and a match type. OnEvent uses the match type to ignore
 * levels of other kinds, then builds each listed mission's name with GetProgressName and asks
 * ProgressTracking whether it is complete. No running total is kept, so replaying a mission does
 * not count it twice.
 */
#include "game/progression/CompleteNumMissionsCriterion.h"

#include <cstdio>

#include "game/matchspec/MatchSpec.h"
#include "game/progression/ProgressTracking.h"
#include "game/saves/ResourceGroupControllers.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

void CompleteNumMissionsCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                              const QebScript::Datum* pDatum) {
  QebScript::ToString(pDatum, "+Type", m_strType);
  QebScript::ToNumber(pDatum, "+Count", m_uCount);
  if (m_strType.IsEmpty())
    QebAssertFailed("CompleteNumMissionsCriterion", __LINE__,
                    "m_strType.IsEmpty() == false && \"Please make sure you've provided a 'Type' for the "
                    "CompleteNumMissions Criteria\"");
  static const struct {
    const char* pszType;
    const char* pszPrefix;
    const char* pszSuffix;
    uint32_t uMatchType;
  } kKinds[] = {{"Training", "TrainingMission", "", 1},
                {"Campaign", "Campaign", "", 3},
                {"Challenge", "Challenge", "Completed", 2},
                {"Bonus", "Bonus", "", 4}};
  for (const auto& kind : kKinds)
    if (m_strType == kind.pszType) {
      m_strProgressPrefix = kind.pszPrefix;
      m_strProgressSuffix = kind.pszSuffix;
      m_uMatchType = kind.uMatchType;
    }
  // On a fresh object an unmatched type leaves the prefix empty and the match type at kNoMatchType
  // (5), which is outside the table's 1 to 4.
  if (m_strProgressPrefix.IsEmpty())
    QebAssertFailed("CompleteNumMissionsCriterion", __LINE__,
                    "m_strProgressPrefix.IsEmpty() == false && \"Unknown type of mission\"");
  ReadSavedState(strSection, strOwner);
}

// Pads the index to two digits: with "Training", 3 gives "TrainingMission03" and 120 gives
// "TrainingMission120". The result must spell the tracked name exactly, since the id is looked up
// by it; snprintf cuts anything beyond 159 characters.
XString CompleteNumMissionsCriterion::GetProgressName(uint32_t uMissionIndex) const {
  char szName[160];
  std::snprintf(szName, sizeof(szName), "%s%02u%s", m_strProgressPrefix.c_str(), uMissionIndex,
                m_strProgressSuffix.c_str());
  return XString(szName);
}

void CompleteNumMissionsCriterion::OnEvent(uint32_t uEvent, CriterionValues) {
  // The missions are looked up (and their absence reported) only for the
  // one event the kind counts at.
  if (uEvent != kCE_LevelCompleted) return;
  RGCampaign* pMissions = FetchMissions();
  // The match must be alive before its type is read on the next line.
  if (pMissions == nullptr || !MatchSpec::IsAlive()) return;
  if (static_cast<uint32_t>(MatchSpec::GetType()) != m_uMatchType) return;
  uint32_t uCompleted = 0;
  for (const auto& entry : pMissions->m_List) {
    if (!(entry.record.Type == m_strType)) continue;
    const auto uMission = static_cast<uint32_t>(entry.record.Index);
    const ProgressId id = ProgressTracking::GetCriteriaIndex(GetProgressName(uMission));
    if (!ProgressTracking::IsComplete(m_Gamer, id)) continue;
    ++uCompleted;
    m_bChanged = true;
  }
  // The comparison is "at least", so a count of 0 is met by the first completed level of the kind.
  if (uCompleted >= m_uCount) CompleteNow();
}
