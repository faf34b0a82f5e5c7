// Computer creatures killed by human teams with a weapon of one class
// ("?Type": "ZarnWeapon", "VehicleWeapon", "StaticGun", "Utility" or
// "Crafted") reach "?Count" in a completed level.
#pragma once

#include "game/progression/Criterion.h"

class GetKillsWithWeaponTypeCriterion : public Criterion {
 public:
  GetKillsWithWeaponTypeCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled);
  }
  CriterionType GetType() const override { return kCT_GetKillsWithWeaponType; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  enum WeaponClass : int32_t { kClass_Zarn = 0, kClass_Vehicle, kClass_StaticGun, kClass_Utility, kClass_Crafted };
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override;
  int32_t GetWeaponClass() const { return m_iWeaponClass; }

 private:
  uint32_t m_uCount = 0;
  uint32_t m_uTarget = 0xFFFFFFFFu;
  int32_t m_iWeaponClass = 0;
};
