// Complete a level without a human team entering a vehicle of a type the
// block's "Vehicle" children name (at most ten).
#pragma once

#include "game/progression/Criterion.h"
#include <vector>

class DontEnterVehicleCriterion : public Criterion {
 public:
  DontEnterVehicleCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_VehicleEntered);
  }
  CriterionType GetType() const override { return kCT_DontEnterVehicle; }
  uint32_t GetMaxScalarValues() const override { return 7; }

  const std::vector<XString>& GetVehicles() const { return m_Vehicles; }

 private:
  std::vector<XString> m_Vehicles;
  bool m_bEntered = false;
};
