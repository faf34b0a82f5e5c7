// Complete a level with a human team's creature (or the one "?ZarnID"
// names) alive with at least "?RequiredHealth".
#pragma once

#include "game/progression/Criterion.h"
#include <array>

// Health is kept in one slot per creature, up to kMaxZarns, all zero at first. The mask asks for
// damage, healing and kills besides the level events, so those slots can follow the fight before
// the level is completed.
class FinishWithZarnHealthCriterion : public Criterion {
 public:
  FinishWithZarnHealthCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_ZarnKilled) | EventBit(kCE_ZarnDamaged) |
           EventBit(kCE_ZarnHealed);
  }
  CriterionType GetType() const override { return kCT_FinishWithZarnHealth; }
  uint32_t GetMaxScalarValues() const override { return 7; }

  int32_t GetZarnID() const { return m_iZarnID; }

 private:
  // Starts at the largest uint32_t, which no lower health can reach.
  uint32_t m_uRequiredHealth = 0xFFFFFFFFu;
  std::array<uint32_t, kMaxZarns> m_auHealth{};
  // -1 means that no single creature is named.
  int32_t m_iZarnID = -1;
};
