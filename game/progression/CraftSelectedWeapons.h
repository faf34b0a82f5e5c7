// Craft every weapon of a list (the block's "Wep" children) with the
// gamer's team, over any number of levels: each listed weapon keeps its
// crafted bit in the save ("b<position>"). An empty list completes at the
// first weapon the team crafts.
#pragma once

#include <vector>

#include "game/progression/Criterion.h"

class CraftSelectedWeapons : public Criterion {
 public:
  CraftSelectedWeapons(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override { return EventBit(kCE_WeaponCrafted); }
  CriterionType GetType() const override { return kCT_CraftSelectedWeapons; }
  uint32_t GetMaxScalarValues() const override { return 7; }

  const std::vector<uint32_t>& GetWeapons() const { return m_auWeapons; }
  bool IsCrafted(uint32_t uPosition) const { return uPosition < m_abCrafted.size() && m_abCrafted[uPosition]; }

 protected:
  void BuildState(QebScript::Datum* pNode) const override;

 private:
  bool AllCrafted() const;

  std::vector<uint32_t> m_auWeapons;
  std::vector<bool> m_abCrafted;
  int32_t m_iTeam = -1;
};
