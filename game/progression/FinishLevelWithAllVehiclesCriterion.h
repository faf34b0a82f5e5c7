// Complete a level with every driven vehicle of the match still in play and
// driven by a human team's creature.
#pragma once

#include "game/progression/Criterion.h"

class FinishLevelWithAllVehiclesCriterion : public Criterion {
 public:
  FinishLevelWithAllVehiclesCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_LevelCompleted); }
  CriterionType GetType() const override { return kCT_FinishLevelWithAllVehicles; }
  uint32_t GetMaxScalarValues() const override { return 7; }

  // The driven vehicles of the pool in play with a human driver.
  uint32_t CountHumanDrivenVehicles() const;
};
