// End a level with a creature of the gamer's team holding more health than
// it started with: damage, poison and healing are followed per creature
// through the level.
#pragma once

#include "game/progression/Criterion.h"
#include <array>

class EndMissionWithMoreHealthCriterion : public Criterion {
 public:
  EndMissionWithMoreHealthCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled) | EventBit(kCE_ZarnDamaged) |
           EventBit(kCE_ZarnHealed) | EventBit(kCE_ZarnPoisoned);
  }
  CriterionType GetType() const override { return kCT_EndMissionWithMoreHealth; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  void ClearHealth();

  std::array<int32_t, kMaxZarns> m_aiStart{};
  std::array<uint32_t, kMaxZarns> m_auHealth{};
  int32_t m_iTeam = -1;
};
