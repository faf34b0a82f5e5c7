/*
 * Tracks the health of the human teams' creatures and, when the level completes, looks for a
 * living one with at least the required health. A level reset reads the starting values, and kill,
 * damage and heal events then adjust them. The test covers either one chosen creature or all of
 * them.
 */
#include "game/progression/FinishWithZarnHealthCriterion.h"

#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void FinishWithZarnHealthCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                               const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?RequiredHealth", m_uRequiredHealth);
  int32_t iZarn = -1;
  // Any negative id is stored as -1, which makes the completion test accept any creature.
  if (QebScript::ToNumber(pDatum, "?ZarnID", iZarn) >= 0) m_iZarnID = iZarn < 0 ? -1 : iZarn;
  ReadSavedState(strSection, strOwner);
}

void FinishWithZarnHealthCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    // Cleared before the read, so that entries it does not fill stay at 0 and count as dead.
    m_auHealth.fill(0);
    ReadZarnHealths(m_auHealth, HumanTeamMask());
    return;
  }
  switch (uEvent) {
    case kCE_ZarnKilled:
    case kCE_ZarnDamaged:
    case kCE_ZarnHealed: {
      const uint32_t* pZarn = CriterionUint32At(values, 0);
      if (pZarn == nullptr || !CheckIndex(*pZarn, kMaxZarns)) return;
      uint32_t& rHealth = m_auHealth[*pZarn];
      if (uEvent == kCE_ZarnKilled) {
        rHealth = 0;
        return;
      }
      // A creature at 0 is dead: neither damage nor healing brings it back.
      const uint32_t* pAmount = CriterionUint32At(values, uEvent == kCE_ZarnDamaged ? 3u : 1u);
      if (pAmount == nullptr || rHealth == 0) return;
      // Damage stops at 0: health 20 with damage 30 gives 0, not a wrapped value.
      if (uEvent == kCE_ZarnDamaged)
        rHealth = rHealth < *pAmount ? 0 : rHealth - *pAmount;
      else
        rHealth = AddSaturated(rHealth, *pAmount);
      return;
    }
    case kCE_LevelCompleted:
      if (m_iZarnID >= 0) {
        // A creature beyond the match's never completes it.
        if (static_cast<uint32_t>(m_iZarnID) < kMaxZarns && m_auHealth[m_iZarnID] != 0 &&
            m_auHealth[m_iZarnID] >= m_uRequiredHealth)
          CompleteNow();
        return;
      }
      for (const uint32_t uHealth : m_auHealth)
        if (uHealth != 0 && uHealth >= m_uRequiredHealth) {
          CompleteNow();
          return;
        }
      return;
    default:
      return;
  }
}
