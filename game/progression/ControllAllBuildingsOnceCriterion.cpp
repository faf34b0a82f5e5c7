/*
 * Collects the distinct buildings human teams enter during a level in a small fixed array and, on
 * completion, compares how many slots are filled with the count the entry events delivered. Level
 * events empty the array.
 */
#include "game/progression/ControllAllBuildingsOnceCriterion.h"

#include <algorithm>

#include "qeb/qebscript/Datum.h"

void ControllAllBuildingsOnceCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                   const QebScript::Datum*) {
  ReadSavedState(strSection, strOwner);
}

void ControllAllBuildingsOnceCriterion::OnEvent(uint32_t uEvent, CriterionValues values) {
  switch (uEvent) {
    case kCE_LevelStarted:
      // One more than the seven slots can hold, so the comparison fails until an entry brings the
      // real count.
      m_uTarget = 8;
      [[fallthrough]];
    case kCE_LevelEnded:
    case kCE_LevelFailed:
    case kCE_LevelRestarted:
      m_auBuildings.fill(0);
      return;
    case kCE_BuildingEntered: {
      // The world's count is taken from every entry, whoever enters.
      if (const uint32_t* pCount = CriterionUint32At(values, 3)) m_uTarget = *pCount;
      const uint32_t* pTeam = CriterionUint32At(values, 1);
      const uint32_t* pBuilding = CriterionUint32At(values, 2);
      // Zero marks a free slot, so it cannot be stored as a building.
      if (pTeam == nullptr || pBuilding == nullptr || *pBuilding == 0 || !IsHumanTeam(*pTeam)) return;
      // Slots fill from the front, so a known building is met before the first free slot and is
      // rewritten in place. Entries 5, 9, 5, 2 leave 5, 9, 2; with all slots taken, a new building
      // is dropped.
      for (uint32_t& uSlot : m_auBuildings)
        if (uSlot == 0 || uSlot == *pBuilding) {
          uSlot = *pBuilding;
          break;
        }
      return;
    }
    case kCE_LevelCompleted: {
      const auto uHeld = static_cast<uint32_t>(
          std::count_if(m_auBuildings.begin(), m_auBuildings.end(), [](uint32_t u) { return u != 0; }));
      SetComplete(uHeld == m_uTarget);
      return;
    }
    default:
      return;
  }
}
