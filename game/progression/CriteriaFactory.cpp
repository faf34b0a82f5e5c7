#include "game/progression/CriteriaFactory.h"

#include <array>

#include "game/progression/CompleteLevelWithTimeLeftCriterion.h"
#include "game/progression/ControlAllVehiclesOnceCriterion.h"
#include "game/progression/ControllAllBuildingsOnceCriterion.h"
#include "game/progression/CraftOnEnemyTurnCriterion.h"
#include "game/progression/CraftWeaponsCriterion.h"
#include "game/progression/CrateCollectedCriterion.h"
#include "game/progression/CurrentMissionCriterion.h"
#include "game/progression/DestroyAllVehiclesCriterion.h"
#include "game/progression/KillNumZarnsCriterion.h"
#include "qeb/xbase/QebAssert.h"

namespace CriteriaFactoryDetail {

template <typename Kind>
Criterion* Make(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter) {
  return new Kind(gamer, uIndex, iMissionFilter);
}

// Indexed by CriterionType, in type order; a kind not built yet has none.
std::array<CriteriaFactory::Maker, Criterion::kNumTypes> BuiltMakers() {
  std::array<CriteriaFactory::Maker, Criterion::kNumTypes> aMakers{};
  aMakers[kCT_CrateCollected] = &Make<CrateCollectedCriterion>;
  aMakers[kCT_CurrentMission] = &Make<CurrentMissionCriterion>;
  aMakers[kCT_DestroyAllVehicles] = &Make<DestroyAllVehiclesCriterion>;
  aMakers[kCT_ControlAllVehiclesOnce] = &Make<ControlAllVehiclesOnceCriterion>;
  aMakers[kCT_CraftWeapons] = &Make<CraftWeaponsCriterion>;
  aMakers[kCT_CraftOnEnemyTurn] = &Make<CraftOnEnemyTurnCriterion>;
  aMakers[kCT_CompleteLevelWithTimeLeft] = &Make<CompleteLevelWithTimeLeftCriterion>;
  aMakers[kCT_ControlAllBuildingsOnce] = &Make<ControllAllBuildingsOnceCriterion>;
  aMakers[kCT_KillTotalNumZarns] = &Make<KillNumZarnsCriterion>;
  return aMakers;
}

std::array<CriteriaFactory::Maker, Criterion::kNumTypes>& Makers() {
  static std::array<CriteriaFactory::Maker, Criterion::kNumTypes> s_aMakers = BuiltMakers();
  return s_aMakers;
}

}  // namespace CriteriaFactoryDetail

Criterion* CriteriaFactory::Create(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iType,
                                   int32_t iMissionFilter) {
  if (iType == kCT_Invalid) {
    QebAssertFailed("CriteriaFactory", __LINE__, "0 && \"Invalid criterion type!\"");
    return nullptr;
  }
  if (iType < 0 || iType > kCT_Invalid) {
    QebAssertFailed("CriteriaFactory", __LINE__, "0 && \"Unhandled type!\"");
    return nullptr;
  }
  const Maker pfnMaker = CriteriaFactoryDetail::Makers()[static_cast<uint32_t>(iType)];
  if (pfnMaker == nullptr) {
    QebAssertFailed("CriteriaFactory", __LINE__, "pfnMaker != nullptr && \"Criterion kind not built!\"");
    return nullptr;
  }
  return pfnMaker(gamer, uIndex, iMissionFilter);
}

CriteriaFactory::Maker CriteriaFactory::SetMaker(int32_t iType, Maker pfnMaker) {
  if (iType < 0 || iType >= kCT_Invalid) return nullptr;
  Maker& rSlot = CriteriaFactoryDetail::Makers()[static_cast<uint32_t>(iType)];
  const Maker pfnPrevious = rSlot;
  rSlot = pfnMaker;
  return pfnPrevious;
}

CriteriaFactory::Maker CriteriaFactory::GetMaker(int32_t iType) {
  return iType >= 0 && iType < kCT_Invalid ? CriteriaFactoryDetail::Makers()[static_cast<uint32_t>(iType)] : nullptr;
}

uint32_t CriteriaFactory::GetMakerCount() {
  uint32_t uCount = 0;
  for (const Maker pfn : CriteriaFactoryDetail::Makers()) uCount += pfn != nullptr ? 1u : 0u;
  return uCount;
}
