/*
 * Completes when a saved team uses a reward asset in all five customisation slots. The event
 * carries only the team's position, so OnEvent loads the gamer's saved teams, picks the one at
 * that position and asks RewardsMan about each slot.
 */
#include "game/progression/FullyCustomiseZarnsCriterion.h"

#include "game/input/UserTeam.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebscript/Datum.h"

void FullyCustomiseZarnsCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                              const QebScript::Datum*) {
  ReadSavedState(strSection, strOwner);
}

void FullyCustomiseZarnsCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  if (uEvent != kCE_TeamSaved || pRewards == nullptr) return;
  // A value of another type is reported by the read and ignored.
  const uint32_t* pPosition = CriterionValueAt(values, 0).GetUint32();
  if (pPosition == nullptr) return;
  uint32_t uCount = 0;
  const std::unique_ptr<UserTeam[]> pTeams = SaveGameHelper::LoadUserTeams(m_Gamer.GetCode(), uCount);
  // This also covers an empty list: with uCount 0 every position is out of range. With 3 teams,
  // positions 0 to 2 pass and 3 is refused before the array is indexed.
  if (pTeams == nullptr || *pPosition >= uCount) return;
  const UserTeam& team = pTeams[*pPosition];
  // The reward categories: hat 0, gravestone 3, victory dance 4, fanfare 5,
  // speech bank 6.
  if (pRewards->CategoryHasAsset(0, team.GetHeadAttachment().c_str()) &&
      pRewards->CategoryHasAsset(6, team.GetSpeechBank().c_str()) &&
      pRewards->CategoryHasAsset(4, team.GetVictoryDance().c_str()) &&
      pRewards->CategoryHasAsset(3, team.GetGravestones().c_str()) &&
      pRewards->CategoryHasAsset(5, team.GetFanFare().c_str()))
    CompleteNow();
}
