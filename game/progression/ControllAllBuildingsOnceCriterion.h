// Enter every building of the world with the human teams within one level:
// the world's count comes with every entry; at most seven distinct
// buildings are recorded. The level's completion sets the flag to whether
// the numbers agree, so a later level with fewer buildings clears it.
#pragma once

#include <array>

#include "game/progression/Criterion.h"

class ControllAllBuildingsOnceCriterion : public Criterion {
 public:
  static constexpr uint32_t kSlots = 7;

  ControllAllBuildingsOnceCriterion(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter)
      : Criterion(gamer, uIndex, iMissionFilter) {}

  void ReadParams(const XString& strSection, const XString& strOwner, const QebScript::Datum* pDatum) override;
  void OnEvent(uint32_t uEvent, CriterionValues values) override;
  uint32_t GetEventMask() const override {
    return kLevelEndEvents | EventBit(kCE_LevelCompleted) | EventBit(kCE_BuildingEntered);
  }
  CriterionType GetType() const override { return kCT_ControlAllBuildingsOnce; }
  uint32_t GetMaxScalarValues() const override { return 7; }

 private:
  std::array<uint32_t, kSlots> m_auBuildings{};
  uint32_t m_uTarget = 8;
};
