// Enemy creatures killed by human teams with vehicle weapons reach
// "?Count" in a completed level; without a count (0), every creature the
// computer's teams field at the level's start.
#pragma once

#include "game/progression/Criterion.h"

class KillZarnWithVehicleCriterion : public Criterion {
 public:
  KillZarnWithVehicleCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled);
  }
  CriterionType GetType() const override { return kCT_KillZarnWithVehicle; }
  // It reads the weapon at [5]: all seven values, so that queued events keep
  // it even when this is the gamer's only kind.
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  uint32_t m_uKills = 0;
  uint32_t m_uTarget = 0;
  bool m_bTargetFromAI = false;
};
