/*
 * Counts crafting or dismantling started by a human alliance during another alliance's turn, and
 * judges the total when the level is completed. The tally belongs to one level: starting, ending,
 * failing or restarting clears it, so the completion event has to come before the end event.
 */
#include "game/progression/CraftOnEnemyTurnCriterion.h"

#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"

void CraftOnEnemyTurnCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                           const QebScript::Datum* pDatum) {
  QebScript::ToNumber(pDatum, "?Count", m_uCount);
  m_uMode = ReadCraftMode(pDatum);
  ReadSavedState(strSection, strOwner);
}

void CraftOnEnemyTurnCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_LevelStarted:
    case kCE_LevelEnded:
    case kCE_LevelFailed:
    case kCE_LevelRestarted:
      m_uCrafted = 0;
      return;
    case kCE_CraftingStarted:
    case kCE_DismantlingStarted: {
      // Maps the event to the mode numbers ReadCraftMode yields, 0 for crafting and 1 for
      // dismantling, so that just the configured action counts.
      if ((uEvent == kCE_CraftingStarted ? 0u : 1u) != m_uMode || !MatchSpec::IsAlive()) return;
      const uint32_t* pCrafter = CriterionUint32At(values, 1);
      const uint32_t* pPlaying = CriterionUint32At(values, 2);
      if (pCrafter == nullptr || pPlaying == nullptr) return;
      const uint32_t uTeams = MatchSpec::GetNumTeams();
      // Both numbers index the match's teams and must be in range before their alliances are
      // looked up.
      if (!CheckIndex(*pCrafter, uTeams) || !CheckIndex(*pPlaying, uTeams)) return;
      const int32_t iCrafter = MatchSpec::GetTeamAlliance(*pCrafter);
      // Alliances are compared, not teams: crafting in an ally's turn does not count.
      if (IsHumanAlliance(iCrafter) && iCrafter != MatchSpec::GetTeamAlliance(*pPlaying)) ++m_uCrafted;
      return;
    }
    case kCE_LevelCompleted:
      // Without the zero test, an absent "?Count" would be satisfied by a tally of 0.
      if (m_uCount != 0 && m_uCrafted >= m_uCount) CompleteNow();
      return;
    default:
      return;
  }
}

void CraftOnEnemyTurnCriterion::GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const {
  rCurrent = {CriterionValue::kCVT_uint32, &m_uCrafted};
  rMaximum = {CriterionValue::kCVT_uint32, &m_uCount};
}
