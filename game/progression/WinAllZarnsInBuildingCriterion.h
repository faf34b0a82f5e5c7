// A level completed with every living creature of the local side inside a
// building (level value [6]); with "?OnlineOnly", in an online lobby only.
#pragma once

#include "game/progression/Criterion.h"

class WinAllZarnsInBuildingCriterion : public Criterion {
 public:
  WinAllZarnsInBuildingCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_LevelCompleted); }
  CriterionType GetType() const override { return kCT_WinWithAllZarnsInBuilding; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  bool m_bOnlineOnly = false;
};
