/*
 * Compares the number of wanted vehicles in the match with the number human teams have entered.
 * ReadParams turns names into a table of wanted types, level start counts the match's vehicles
 * against it, and each entry event marks one vehicle. A level reset clears the marks and the
 * entered count but keeps the target.
 */
#include "game/progression/EnterAllVehiclesOfTypeCriterion.h"

#include "game/matchspec/MatchSpec.h"
#include "game/vehicles/VehicleEnum.h"
#include "qeb/qebscript/Datum.h"

void EnterAllVehiclesOfTypeCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                 const QebScript::Datum* pDatum) {
  m_uTarget = 0;
  m_uEntered = 0;
  m_abWanted.fill(false);
  m_abEntered.fill(false);
  XString aNames[kMaxListedNames];
  const uint32_t uNames = ReadNameList(pDatum, "Vehicle", false, aNames);
  for (uint32_t u = 0; u < uNames; ++u) {
    const VehicleID eType = VehicleEnum::FromName(aNames[u].c_str());
    // Names that give no type in range are dropped, which also keeps the table index valid.
    if (eType >= 0 && eType < kVehicleTypeCount) m_abWanted[static_cast<uint32_t>(eType)] = true;
  }
  ReadSavedState(strSection, strOwner);
}

void EnterAllVehiclesOfTypeCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (uEvent == kCE_LevelStarted) {
    // There is no return in this branch: the start event goes on to the reset check below.
    m_uTarget = 0;
    if (MatchSpec::IsAlive())
      for (uint32_t u = 0; u < MatchSpec::GetNumVehicles(); ++u)
        if (IsWanted(static_cast<uint32_t>(MatchSpec::GetVehicleID(u)))) ++m_uTarget;
  }
  if (IsLevelReset(uEvent)) {
    m_uEntered = 0;
    m_abEntered.fill(false);
    return;
  }
  if (uEvent == kCE_LevelCompleted) {
    // A target of 0 would otherwise be met by 0 entries.
    if (m_uTarget != 0 && m_uEntered >= m_uTarget) CompleteNow();
    return;
  }
  if (uEvent != kCE_VehicleEntered) return;
  const uint32_t* pTeam = CriterionUint32At(values, 2);
  const uint32_t* pVehicle = CriterionUint32At(values, 1);
  const uint32_t* pType = CriterionUint32At(values, 3);
  if (pTeam == nullptr || pVehicle == nullptr || !IsHumanTeam(*pTeam) || !CheckIndex(*pVehicle, kMaxVehicles) ||
      m_abEntered[*pVehicle])
    return;
  // Marked so that entering the same vehicle twice counts once.
  m_abEntered[*pVehicle] = true;
  if (pType != nullptr && IsWanted(*pType)) ++m_uEntered;
}
