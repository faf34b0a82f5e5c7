/*
 * Counts vehicle entries and exits by human teams during a level and judges them when the level is
 * completed. A level reset clears both counters, so nothing carries over into the next attempt.
 * Only completion is restored by ReadParams, not the counters.
 */
#include "game/progression/NeverLeaveVehicleCriterion.h"

#include "qeb/qebscript/Datum.h"

void NeverLeaveVehicleCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                            const QebScript::Datum* /*pDatum*/) {
  ReadSavedState(strSection, strOwner);
}

void NeverLeaveVehicleCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  if (IsLevelReset(uEvent)) {
    m_uEntries = 0;
    m_uExits = 0;
    return;
  }
  switch (uEvent) {
    case kCE_VehicleEntered:
      // The team is at position 2 here but at position 1 for an exit.
      if (const uint32_t* pTeam = CriterionUint32At(values, 2); pTeam != nullptr && IsHumanTeam(*pTeam)) ++m_uEntries;
      return;
    case kCE_VehicleExited:
      if (const uint32_t* pTeam = CriterionUint32At(values, 1); pTeam != nullptr && IsHumanTeam(*pTeam)) ++m_uExits;
      return;
    case kCE_LevelCompleted:
      if (m_uEntries != 0 && m_uExits == 0) CompleteNow();
      return;
    default:
      return;
  }
}
