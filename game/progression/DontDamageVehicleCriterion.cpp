/*
 * Adds up the damage human teams do to mobile vehicles after a level reset, and completes if the
 * sum is still zero when the level completes.
 */
#include "game/progression/DontDamageVehicleCriterion.h"

#include "game/vehicles/VehicleEnum.h"
#include "qeb/qebscript/Datum.h"

void DontDamageVehicleCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                            const QebScript::Datum*) {
  ReadSavedState(strSection, strOwner);
}

void DontDamageVehicleCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_uDamage = 0;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    if (m_uDamage == 0) CompleteNow();
    return;
  }
  if (uEvent != kCE_VehicleDamaged) return;
  const uint32_t* pType = CriterionUint32At(values, 0);
  const uint32_t* pDamage = CriterionUint32At(values, 2);
  const uint32_t* pTeam = CriterionUint32At(values, 3);
  // The type is range checked here because the next line casts it to a signed id for the lookup.
  if (pType == nullptr || pDamage == nullptr || pTeam == nullptr || !CheckIndex(*pType, kNumVehicleTypes)) return;
  if (!VehicleEnum::IsMobileVehicle(static_cast<int32_t>(*pType)) || !IsHumanTeam(*pTeam)) return;
  // Saturated, so that many hits cannot wrap the sum back to 0 and pass for no damage.
  m_uDamage = AddSaturated(m_uDamage, *pDamage);
}
