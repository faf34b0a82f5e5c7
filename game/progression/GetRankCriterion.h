// An online rank position of "+Rank" or better (1 is the best).
#pragma once

#include "game/progression/Criterion.h"

// Keeps no progress between events: each reported position is judged alone, and the mask asks for
// nothing but rank events.
class GetRankCriterion : public Criterion {
 public:
  GetRankCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_RankReached); }
  CriterionType GetType() const override { return kCT_GetRank; }
  uint32_t GetMaxScalarValues() const override { return 1; }

 private:
  // At 0 no real position can pass, since the best one is 1.
  uint32_t m_uRank = 0;
};
