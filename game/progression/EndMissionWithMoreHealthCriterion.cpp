/*
 * Follows the health of each creature from level start and completes if one of the local team's
 * ends above its starting value. The start event takes a snapshot, later events adjust the running
 * health by creature index, and completion compares the two arrays. End, failure and restart
 * events clear both, so completion must be handled before them.
 */
#include "game/progression/EndMissionWithMoreHealthCriterion.h"

#include "qeb/qebscript/Datum.h"

namespace {
// Marks entries that the health read left untouched, which a plain 0 could not tell apart from a
// creature with no health.
constexpr uint32_t kUnread = 0xFFFFFFFFu;
}

void EndMissionWithMoreHealthCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                   const QebScript::Datum*) {
  ClearHealth();
  ReadSavedState(strSection, strOwner);
}

void EndMissionWithMoreHealthCriterion::ClearHealth() {
  m_aiStart.fill(-1);
  m_auHealth.fill(0);
}

void EndMissionWithMoreHealthCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_LevelStarted: {
      if (const int32_t iTeam = FindLocalTeam(); iTeam >= 0) m_iTeam = iTeam;
      ClearHealth();
      // The shift below is defined only for a team from 0 to 63. Outside that range the arrays
      // stay cleared and nothing can complete.
      if (m_iTeam < 0 || m_iTeam >= 64) return;
      // The team's creatures are the entries the read overwrites.
      m_auHealth.fill(kUnread);
      ReadZarnHealths(m_auHealth, uint64_t{1} << m_iTeam);
      for (uint32_t u = 0; u < kMaxZarns; ++u) {
        if (m_auHealth[u] == kUnread) m_auHealth[u] = 0;
        else m_aiStart[u] = static_cast<int32_t>(m_auHealth[u]);
      }
      return;
    }
    case kCE_LevelEnded:
    case kCE_LevelFailed:
    case kCE_LevelRestarted:
      ClearHealth();
      return;
    case kCE_ZarnKilled:
    case kCE_ZarnDamaged:
    case kCE_ZarnPoisoned: {
      const uint32_t* pZarn = CriterionUint32At(values, 0);
      const uint32_t* pLost = CriterionUint32At(values, 3);
      if (pZarn == nullptr || pLost == nullptr || !CheckIndex(*pZarn, kMaxZarns)) return;
      // The test keeps the unsigned value from wrapping. A start of 100 that loses 30 and gains 50
      // ends at 120, which is above 100 and completes.
      if (m_auHealth[*pZarn] >= *pLost) m_auHealth[*pZarn] -= *pLost;
      return;
    }
    case kCE_ZarnHealed: {
      const uint32_t* pZarn = CriterionUint32At(values, 0);
      const uint32_t* pGained = CriterionUint32At(values, 1);
      if (pZarn == nullptr || pGained == nullptr || !CheckIndex(*pZarn, kMaxZarns)) return;
      // Saturated: a sum past the range stays the largest health.
      m_auHealth[*pZarn] = AddSaturated(m_auHealth[*pZarn], *pGained, 0xFFFFFFFEu);
      return;
    }
    case kCE_LevelCompleted:
      // Compared unsigned: a start of -1 (no creature of the team) never counts.
      for (uint32_t u = 0; u < kMaxZarns; ++u)
        if (m_auHealth[u] > static_cast<uint32_t>(m_aiStart[u])) {
          CompleteNow();
          return;
        }
      return;
    default:
      return;
  }
}
