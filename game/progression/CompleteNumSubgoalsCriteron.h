// Complete "?Count" sub-goals of the campaign: counted afresh, as each
// campaign level ends, over every campaign mission's three sub-goal
// milestones.
#pragma once

#include "game/progression/Criterion.h"

class CompleteNumSubgoalsCriteron : public Criterion {
 public:
  CompleteNumSubgoalsCriteron(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_LevelEnded); }
  CriterionType GetType() const override { return kCT_CompleteNumSubgoals; }
  uint32_t GetMaxScalarValues() const override { return 1; }

 private:
  uint32_t m_uCount = 0;
};
