/*
 * Keeps no count between events: when the level completes, it counts the mobile vehicles the match
 * lists and those in play under human teams, and completes if the numbers are equal. With 3
 * listed, losing one or leaving one to a computer team gives 2 against 3.
 */
#include "game/progression/FinishLevelWithAllVehiclesCriterion.h"

#include "game/matchspec/MatchSpec.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleEnum.h"
#include "game/vehicles/VehicleMan.h"
#include "qeb/qebscript/Datum.h"

void FinishLevelWithAllVehiclesCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                     const QebScript::Datum*) {
  ReadSavedState(strSection, strOwner);
}

uint32_t FinishLevelWithAllVehiclesCriterion::CountHumanDrivenVehicles() const {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  if (pVehicles == nullptr || !MatchSpec::IsAlive()) return 0;
  uint32_t uCount = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(kMaxVehicles); ++i) {
    BaseVehicle* pVehicle = pVehicles->GetVehicle(i);
    // Uses the same mobile test as the target count in OnEvent, so static guns stay out of both
    // numbers.
    if (pVehicle == nullptr || !pVehicle->IsInPlay(false, false) ||
        !VehicleEnum::IsMobileVehicle(pVehicle->GetVehicleID()))
      continue;
    const int32_t iTeam = pVehicle->GetTeamIndex();
    // The range is checked first, so that TeamIsAI is asked only about a team that exists.
    if (iTeam >= 0 && static_cast<uint32_t>(iTeam) < NumTeams() && !TeamIsAI(static_cast<uint32_t>(iTeam)))
      ++uCount;
  }
  return uCount;
}

void FinishLevelWithAllVehiclesCriterion::OnEvent(uint32_t uEvent, CriterionValues) {
  if (uEvent != kCE_LevelCompleted || !MatchSpec::IsAlive()) return;
  uint32_t uTarget = 0;
  for (uint32_t u = 0; u < MatchSpec::GetNumVehicles(); ++u)
    if (VehicleEnum::IsMobileVehicle(MatchSpec::GetVehicleID(u))) ++uTarget;
  if (CountHumanDrivenVehicles() == uTarget) CompleteNow();
}
