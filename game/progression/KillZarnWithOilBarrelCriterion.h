// A computer creature killed by a human team through an oil barrel's
// blast or its fire, in a completed level: the kind of the explosion that
// last hit each computer creature is kept for the turn.
#pragma once

#include "game/progression/Criterion.h"

class KillZarnWithOilBarrelCriterion : public Criterion {
 public:
  KillZarnWithOilBarrelCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled) | EventBit(kCE_ZarnDamaged) |
           EventBit(kCE_TurnStarted);
  }
  CriterionType GetType() const override { return kCT_KillZarnWithOilDrum; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  static constexpr uint32_t kPayload_OilBarrel = 21;
  static constexpr uint32_t kPayload_OilFire = 22;

 private:
  uint32_t m_auExplosion[kMaxZarns] = {};
  bool m_bAchieved = false;
};
