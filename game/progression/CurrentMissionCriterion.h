// Be in a mission: correct once a level of "?MissionID" starts (or
// restarts), and from then on for good. Its saved node holds only
// "CorrectMission".
#pragma once

#include "game/progression/Criterion.h"

class CurrentMissionCriterion : public Criterion {
 public:
  CurrentMissionCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void WriteState() override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_LevelRestarted); }
  CriterionType GetType() const override { return kCT_CurrentMission; }
  uint32_t GetMaxScalarValues() const override { return 1; }
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override;
  bool IsComplete(bool bNewlyOnly) const override { return m_bCorrectMission && (!bNewlyOnly || m_bNewlyCompleted); }

  uint32_t GetLastMission() const { return m_uLastMission; }

 private:
  uint32_t m_uLastMission = 0xFFFFFFFFu;
  uint32_t m_uMissionID = 0xFFFFFFFFu;
  bool m_bCorrectMission = false;
  bool m_bTrue = true;
};
