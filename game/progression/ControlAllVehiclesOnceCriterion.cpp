/*
 * Tracks which vehicles human teams have entered during a level and compares their number with the
 * match's vehicle count when the level is completed. The bitset filters repeat entries, and the
 * level events clear it together with the counter. Completion must therefore be signalled before
 * the level's end event, which drops the tally.
 */
#include "game/progression/ControlAllVehiclesOnceCriterion.h"

#include "game/matchspec/MatchSpec.h"
#include "qeb/qebscript/Datum.h"

void ControlAllVehiclesOnceCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                 const QebScript::Datum*) {
  m_Entered.reset();
  ReadSavedState(strSection, strOwner);
}

void ControlAllVehiclesOnceCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_LevelStarted:
      // Without a live match the target is the largest uint32_t, which the number of entered
      // vehicles cannot reach.
      m_uVehicleCount = MatchSpec::IsAlive() ? MatchSpec::GetNumVehicles() : 0xFFFFFFFFu;
      [[fallthrough]];
    case kCE_LevelEnded:
    case kCE_LevelFailed:
    case kCE_LevelRestarted:
      m_uEntered = 0;
      m_Entered.reset();
      return;
    case kCE_VehicleEntered: {
      const uint32_t* pVehicle = CriterionUint32At(values, 1);
      const uint32_t* pTeam = CriterionUint32At(values, 2);
      if (pVehicle == nullptr || pTeam == nullptr || !IsHumanTeam(*pTeam)) return;
      // The range check has to come first, because std::bitset::test throws on a position outside
      // the set. Entries of vehicles 0, 2, 0 and 1 count 3, not 4.
      if (!CheckIndex(*pVehicle, kMaxVehicles) || m_Entered.test(*pVehicle)) return;
      m_Entered.set(*pVehicle);
      ++m_uEntered;
      return;
    }
    case kCE_LevelCompleted:
      if (m_uEntered >= m_uVehicleCount) CompleteNow();
      return;
    default:
      return;
  }
}

void ControlAllVehiclesOnceCriterion::GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const {
  rCurrent = {CriterionValue::kCVT_uint32, &m_uEntered};
  rMaximum = {CriterionValue::kCVT_uint32, &m_uVehicleCount};
}
