/*
 * Remembers in one flag whether a human team has entered a listed vehicle type, and completes the
 * criterion if the flag is still down when the level completes.
 */
#include "game/progression/DontEnterVehicleCriterion.h"

#include "game/vehicles/VehicleEnum.h"
#include "qeb/qebscript/Datum.h"

void DontEnterVehicleCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                           const QebScript::Datum* pDatum) {
  XString aNames[kMaxListedNames];
  // ReadNameList fills the local array and returns how many names it holds, so the unused tail is
  // not copied.
  m_Vehicles.assign(aNames, aNames + ReadNameList(pDatum, "Vehicle", false, aNames));
  ReadSavedState(strSection, strOwner);
}

void DontEnterVehicleCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_bEntered = false;
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    if (!m_bEntered) CompleteNow();
    return;
  }
  if (uEvent != kCE_VehicleEntered) return;
  const uint32_t* pTeam = CriterionUint32At(values, 2);
  const uint32_t* pType = CriterionUint32At(values, 3);
  if (pTeam == nullptr || pType == nullptr || !IsHumanTeam(*pTeam) || !CheckIndex(*pType, kNumVehicleTypes)) return;
  const char* pszName = VehicleEnum::GetName(static_cast<int32_t>(*pType));
  // Raises the flag and never lowers it: one listed entry spoils the level until the next reset.
  for (const XString& strVehicle : m_Vehicles)
    if (strVehicle == pszName) m_bEntered = true;
}
