// Complete a training mission with every training level recorded in the
// save completed within its gold time; new only when this run was too.
#pragma once

#include "game/progression/Criterion.h"

class GetGoldOnAllTrainingLevelsCriterion : public Criterion {
 public:
  GetGoldOnAllTrainingLevelsCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_LevelCompleted); }
  CriterionType GetType() const override { return kCT_GetGoldOnAllTrainingLevels; }
  uint32_t GetMaxScalarValues() const override { return 7; }

};
