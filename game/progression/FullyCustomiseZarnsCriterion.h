// Save a team that wears a reward item in each of five customisation
// slots: hat, speech bank, victory dance, gravestone and fanfare.
#pragma once

#include "game/progression/Criterion.h"

class FullyCustomiseZarnsCriterion : public Criterion {
 public:
  FullyCustomiseZarnsCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_TeamSaved); }
  CriterionType GetType() const override { return kCT_FullyCustomiseZarns; }
  uint32_t GetMaxScalarValues() const override { return 1; }
};
