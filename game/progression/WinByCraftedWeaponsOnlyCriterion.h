// A level completed in which human teams fired crafted weapons only. Its
// progress is a flag against a false maximum.
#pragma once

#include "game/progression/Criterion.h"

class WinByCraftedWeaponsOnlyCriterion : public Criterion {
 public:
  WinByCraftedWeaponsOnlyCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) { m_bProgressMax = false; }

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_WeaponFired);
  }
  CriterionType GetType() const override { return kCT_WinByCraftedWeaponsOnly; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  bool m_bOnlyCrafted = false;
};
