// Enter, with the human teams within one completed level, every vehicle of
// the match of the types the block's "Vehicle" children name. A match
// without such a vehicle never completes it.
#pragma once

#include "game/progression/Criterion.h"
#include <array>

class EnterAllVehiclesOfTypeCriterion : public Criterion {
 public:
  EnterAllVehiclesOfTypeCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_VehicleEntered);
  }
  CriterionType GetType() const override { return kCT_EnterAllVehiclesOfType; }
  uint32_t GetMaxScalarValues() const override { return 7; }

  uint32_t GetTarget() const { return m_uTarget; }
  bool IsWanted(uint32_t uType) const { return uType < kNumVehicleTypes && m_abWanted[uType]; }

 private:
  uint32_t m_uTarget = 0;
  uint32_t m_uEntered = 0;
  std::array<bool, kNumVehicleTypes> m_abWanted{};
  std::array<bool, kMaxVehicles> m_abEntered{};
};
