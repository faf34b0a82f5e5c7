// Collect crates in one level: "Count" crates of a kind ("?Type": weapon,
// utility, health, cog or vehicle; any crate without it) by the gamer's own
// team, counted from the level's start and judged when the level is won.
#pragma once

#include "game/progression/Criterion.h"

class CrateCollectedCriterion : public Criterion {
 public:
  static constexpr uint32_t kAnyCrate = 6;

  CrateCollectedCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void Update(float fTime) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_CrateCollected) | EventBit(kCE_LevelCompleted);
  }
  CriterionType GetType() const override { return kCT_CrateCollected; }
  // A timed criterion would take its events as they are sent; the type
  // decides before the parameters are read, so every one is deferred.
  bool IsImmediate() const override { return m_fTime >= 0.0f; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override;

  uint32_t GetCrateKind() const { return m_uCrateKind; }
  uint32_t GetCollected() const { return m_uCollected; }

 private:
  float m_fTime = -1.0f;
  float m_fDeadline = 0.0f;
  uint32_t m_uCrateKind = kAnyCrate;
  uint32_t m_uCount = 0xFFFFFFFFu;
  uint32_t m_uCollected = 0;
  bool m_bWindowRunning = false;
};
