// Finish a level with every building of the world held by a living
// creature of the local team's alliance, as the level's end reports it.
#pragma once

#include "game/progression/Criterion.h"

class FinishLevelWithAllBuildingsCriterion : public Criterion {
 public:
  FinishLevelWithAllBuildingsCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_LevelCompleted); }
  CriterionType GetType() const override { return kCT_FinishLevelWithAllBuildings; }
  uint32_t GetMaxScalarValues() const override { return 7; }

};
