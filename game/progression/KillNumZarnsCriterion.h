// Kill "?NumKills" enemy creatures with the gamer's teams, over every level
// and every run of the game: the kills are kept in the saved state.
#pragma once

#include "game/progression/Criterion.h"

class KillNumZarnsCriterion : public Criterion {
 public:
  KillNumZarnsCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_ZarnKilled); }
  CriterionType GetType() const override { return kCT_KillTotalNumZarns; }
  uint32_t GetMaxScalarValues() const override { return 7; }

  uint32_t GetKills() const { return m_uKills; }

 protected:
  void BuildState(QebScript::Datum* pNode) const override;

 private:
  uint32_t m_uTarget = 0;
  uint32_t m_uKills = 0;
};
