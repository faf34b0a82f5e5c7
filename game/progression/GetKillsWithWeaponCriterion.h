// Enemy creatures killed by the gamer's own team with one of the listed
// weapons ("Weapon" children, exact names) reach "?Count": tested when a
// level is completed, or at the kill with "?Persist", whose count is kept in
// the saved state across levels and runs of the game. Without persist the
// count clears only when a level ends, fails or restarts, so a completed
// level's kills carry into the next one.
#pragma once

#include "game/progression/Criterion.h"

class GetKillsWithWeaponCriterion : public Criterion {
 public:
  GetKillsWithWeaponCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled);
  }
  CriterionType GetType() const override { return kCT_GetKillsWithWeapon; }
  uint32_t GetMaxScalarValues() const override { return 7; }
  void GetProgress(CriterionValue& rCurrent, CriterionValue& rMaximum) const override;
  uint32_t GetCount() const { return m_uCount; }

 protected:
  void BuildState(QebScript::Datum* pNode) const override;

 private:
  uint32_t m_uCount = 0;
  uint32_t m_uNumNames = 0;
  uint32_t m_uTarget = 0;
  XString m_astrWeapons[kMaxListedNames];
  EquipSet m_Listed;  // the ids of the listed names
  bool m_bPersist = false;
};
