// Runs of mission "?MissionID" counted up to "?Count": completed runs
// ("?NeedSuccess", on by default), restarts ("?NeedRestart") and failed
// runs ("?NeedCompletion"). The count starts from the saved state, or from
// the mission's saved completion; it is the only saved key.
#pragma once

#include "game/progression/Criterion.h"

class MissionCompleteCriterion : public Criterion {
 public:
  MissionCompleteCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return EventBit(kCE_LevelFailed) | EventBit(kCE_LevelCompleted) | EventBit(kCE_LevelRestarted);
  }
  CriterionType GetType() const override { return kCT_MissionComplete; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  void WriteState() override;
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override;
  bool IsComplete(bool bNewlyOnly) const override;
  void RefreshProgress() override;

 protected:
  void ReachTarget();

 private:
  uint32_t m_uMission = 0xFFFFFFFFu;
  uint32_t m_uTarget = 1;
  uint32_t m_uCount = 0;
  bool m_bNeedSuccess = true;
  bool m_bNeedRestart = false;
  bool m_bNeedCompletion = false;
};
