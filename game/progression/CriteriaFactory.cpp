/*
 * Turns a criterion type number into a new object through a table of function pointers indexed by
 * that number. The table is filled on first use and then shared by Create, SetMaker, GetMaker and
 * GetMakerCount, so a maker replaced through SetMaker affects each later Create. Create tells its
 * failures apart by the assertion it raises, but gives null for all of them, which the caller has
 * to check. Nothing here locks the table, so changes through SetMaker must not overlap with other
 * uses.
 */
#include "game/progression/CriteriaFactory.h"

#include <array>

#include "game/progression/CompleteLevelWithTimeLeftCriterion.h"
#include "game/progression/CompleteNumMissionsCriterion.h"
#include "game/progression/CompleteNumSubgoalsCriteron.h"
#include "game/progression/CompleteObjectiveCriteron.h"
#include "game/progression/ControlAllVehiclesOnceCriterion.h"
#include "game/progression/ControllAllBuildingsOnceCriterion.h"
#include "game/progression/CraftOnEnemyTurnCriterion.h"
#include "game/progression/CraftSelectedWeapons.h"
#include "game/progression/CraftWeaponsCriterion.h"
#include "game/progression/CrateCollectedCriterion.h"
#include "game/progression/CurrentMissionCriterion.h"
#include "game/progression/DestroyAllVehiclesCriterion.h"
#include "game/progression/DontDamageVehicleCriterion.h"
#include "game/progression/DontEnterVehicleCriterion.h"
#include "game/progression/DontLoseHealthCriterion.h"
#include "game/progression/DontUseWeaponCriterion.h"
#include "game/progression/DrownZarnsCriterion.h"
#include "game/progression/EndMissionWithMoreHealthCriterion.h"
#include "game/progression/EnterAllVehiclesOfTypeCriterion.h"
#include "game/progression/FinishLevelWithAllBuildingsCriterion.h"
#include "game/progression/FinishLevelWithAllVehiclesCriterion.h"
#include "game/progression/FinishWithZarnHealthCriterion.h"
#include "game/progression/FullyCustomiseZarnsCriterion.h"
#include "game/progression/GetGoldOnAllTrainingLevelsCriterion.h"
#include "game/progression/GetKillsWithWeaponCriterion.h"
#include "game/progression/GetKillsWithWeaponTypeCriterion.h"
#include "game/progression/GetRankCriterion.h"
#include "game/progression/KeepZarnAliveCriterion.h"
#include "game/progression/KillAllEnemyZarnsCriterion.h"
#include "game/progression/KillLastZarnWithWeapon.h"
#include "game/progression/KillNumZarnsCriterion.h"
#include "game/progression/KillVitalZarnLastCriterion.h"
#include "game/progression/KillZarnFirstCriterion.h"
#include "game/progression/KillZarnLastCriterion.h"
#include "game/progression/KillZarnWithOilBarrelCriterion.h"
#include "game/progression/KillZarnWithVehicleCriterion.h"
#include "game/progression/KillZarnsInATurnCriterion.h"
#include "game/progression/KillZarnsWithCraftedWeaponCriterion.h"
#include "game/progression/MissionCompleteCriterion.h"
#include "game/progression/NeverLeaveVehicleCriterion.h"
#include "game/progression/NoFriendlyZarnsDieCriterion.h"
#include "game/progression/PlayGameTypeCriterion.h"
#include "game/progression/PoisonEnemiesCriterion.h"
#include "game/progression/SuddenDeathAtWinCriterion.h"
#include "game/progression/UnlockAllCustomisationsCriterion.h"
#include "game/progression/UseWeaponCriterion.h"
#include "game/progression/WinAllZarnsInBuildingCriterion.h"
#include "game/progression/WinByCraftedWeaponsOnlyCriterion.h"
#include "qeb/xbase/QebAssert.h"

namespace CriteriaFactoryDetail {

// One instance of this template exists per criterion class. All instances have the same signature,
// so their addresses fit the Maker type and can share one array. A class used here needs a public
// constructor taking these three arguments and must derive from Criterion.
template <typename Kind>
Criterion* Make(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iMissionFilter) {
  // The object is returned as a bare pointer that the caller has to take over; AddCriterion puts
  // it straight into a unique_ptr.
  return new Kind(gamer, uIndex, iMissionFilter);
}

// Indexed by CriterionType, in type order.
std::array<CriteriaFactory::Maker, Criterion::kNumTypes> BuiltMakers() {
  // The empty braces set each entry to null. A type without a row below therefore stays null,
  // which Create reports and GetMakerCount leaves out, instead of holding a wild pointer.
  std::array<CriteriaFactory::Maker, Criterion::kNumTypes> aMakers{};
  // The index is the enum value, so the order of these rows does not matter. Two rows with the
  // same type would compile, and the later one would silently win.
  aMakers[kCT_CrateCollected] = &Make<CrateCollectedCriterion>;
  aMakers[kCT_CurrentMission] = &Make<CurrentMissionCriterion>;
  aMakers[kCT_MissionComplete] = &Make<MissionCompleteCriterion>;
  aMakers[kCT_KillZarnLast] = &Make<KillZarnLastCriterion>;
  aMakers[kCT_KillZarnFirst] = &Make<KillZarnFirstCriterion>;
  aMakers[kCT_KillZarnWithVehicle] = &Make<KillZarnWithVehicleCriterion>;
  aMakers[kCT_KillLastZarnWithWeapon] = &Make<KillLastZarnWithWeapon>;
  aMakers[kCT_FinishLevelWithAllBuildings] = &Make<FinishLevelWithAllBuildingsCriterion>;
  aMakers[kCT_NoFriendlyZarnsDie] = &Make<NoFriendlyZarnsDieCriterion>;
  aMakers[kCT_KillAllEnemyZarns] = &Make<KillAllEnemyZarnsCriterion>;
  aMakers[kCT_DestroyAllVehicles] = &Make<DestroyAllVehiclesCriterion>;
  aMakers[kCT_KillVitalZarnLast] = &Make<KillVitalZarnLastCriterion>;
  aMakers[kCT_GetKillsWithWeapon] = &Make<GetKillsWithWeaponCriterion>;
  aMakers[kCT_GetKillsWithWeaponType] = &Make<GetKillsWithWeaponTypeCriterion>;
  aMakers[kCT_ControlAllVehiclesOnce] = &Make<ControlAllVehiclesOnceCriterion>;
  aMakers[kCT_CraftWeapons] = &Make<CraftWeaponsCriterion>;
  aMakers[kCT_CraftOnEnemyTurn] = &Make<CraftOnEnemyTurnCriterion>;
  aMakers[kCT_WinByCraftedWeaponsOnly] = &Make<WinByCraftedWeaponsOnlyCriterion>;
  aMakers[kCT_PoisonEnemies] = &Make<PoisonEnemiesCriterion>;
  aMakers[kCT_EndMissionWithMoreHealth] = &Make<EndMissionWithMoreHealthCriterion>;
  aMakers[kCT_SuddenDeathAtWin] = &Make<SuddenDeathAtWinCriterion>;
  aMakers[kCT_DontUseWeapon] = &Make<DontUseWeaponCriterion>;
  aMakers[kCT_DontLoseHealth] = &Make<DontLoseHealthCriterion>;
  aMakers[kCT_NeverLeaveVehicle] = &Make<NeverLeaveVehicleCriterion>;
  aMakers[kCT_CompleteLevelWithTimeLeft] = &Make<CompleteLevelWithTimeLeftCriterion>;
  aMakers[kCT_KeepZarnAlive] = &Make<KeepZarnAliveCriterion>;
  aMakers[kCT_DontDamageVehicles] = &Make<DontDamageVehicleCriterion>;
  aMakers[kCT_ControlAllBuildingsOnce] = &Make<ControllAllBuildingsOnceCriterion>;
  aMakers[kCT_KillZarnsWithCraftedWeapon] = &Make<KillZarnsWithCraftedWeaponCriterion>;
  // Type and class names differ in places: OilDrum here makes the OilBarrel class, and
  // KillTotalNumZarns below makes KillNumZarnsCriterion. Look a class up through this table rather
  // than by the spelling of its type.
  aMakers[kCT_KillZarnWithOilDrum] = &Make<KillZarnWithOilBarrelCriterion>;
  aMakers[kCT_FinishWithZarnHealth] = &Make<FinishWithZarnHealthCriterion>;
  aMakers[kCT_KillZarnsInATurn] = &Make<KillZarnsInATurnCriterion>;
  aMakers[kCT_DrownZarns] = &Make<DrownZarnsCriterion>;
  aMakers[kCT_FinishLevelWithAllVehicles] = &Make<FinishLevelWithAllVehiclesCriterion>;
  aMakers[kCT_GetGoldOnAllTrainingLevels] = &Make<GetGoldOnAllTrainingLevelsCriterion>;
  aMakers[kCT_KillTotalNumZarns] = &Make<KillNumZarnsCriterion>;
  aMakers[kCT_CraftSelectedWeapons] = &Make<CraftSelectedWeapons>;
  aMakers[kCT_GetRank] = &Make<GetRankCriterion>;
  aMakers[kCT_CompleteNumMissions] = &Make<CompleteNumMissionsCriterion>;
  aMakers[kCT_PlayGameType] = &Make<PlayGameTypeCriterion>;
  aMakers[kCT_WinWithAllZarnsInBuilding] = &Make<WinAllZarnsInBuildingCriterion>;
  aMakers[kCT_CompleteObjective] = &Make<CompleteObjectiveCriteron>;
  aMakers[kCT_CompleteNumSubgoals] = &Make<CompleteNumSubgoalsCriteron>;
  aMakers[kCT_UnlockAllCustomisations] = &Make<UnlockAllCustomisationsCriterion>;
  aMakers[kCT_FullyCustomiseZarns] = &Make<FullyCustomiseZarnsCriterion>;
  aMakers[kCT_DontEnterVehicle] = &Make<DontEnterVehicleCriterion>;
  aMakers[kCT_UseWeapon] = &Make<UseWeaponCriterion>;
  aMakers[kCT_EnterAllVehiclesOfType] = &Make<EnterAllVehiclesOfTypeCriterion>;
  return aMakers;
}

// Returns the table by reference because SetMaker writes through it; a copy would lose the change.
std::array<CriteriaFactory::Maker, Criterion::kNumTypes>& Makers() {
  // A local static is built on the first call, so code that runs during static initialisation in
  // another source file still finds a filled table. BuiltMakers runs once, and later calls keep
  // what SetMaker has stored.
  static std::array<CriteriaFactory::Maker, Criterion::kNumTypes> s_aMakers = BuiltMakers();
  return s_aMakers;
}

}  // namespace CriteriaFactoryDetail

// Checks run from the special value to the range to the table entry, and each failure has its own
// report. The arguments are not looked at here but passed unchanged to the maker.
Criterion* CriteriaFactory::Create(const QebPlatform::Gamer& gamer, uint32_t uIndex, int32_t iType,
                                   int32_t iMissionFilter) {
  if (iType == kCT_Invalid) {
    QebAssertFailed("CriteriaFactory", __LINE__, "0 && \"Invalid criterion type!\"");
    return nullptr;
  }
  // kCT_Invalid itself was dealt with above, so this catches negative numbers and those beyond it.
  // The test must stay ahead of the table access, where -1 would turn into a huge unsigned index.
  if (iType < 0 || iType > kCT_Invalid) {
    QebAssertFailed("CriteriaFactory", __LINE__, "0 && \"Unhandled type!\"");
    return nullptr;
  }
  const Maker pfnMaker = CriteriaFactoryDetail::Makers()[static_cast<uint32_t>(iType)];
  // A valid type can still have an empty entry, either because BuiltMakers has no row for it or
  // because SetMaker stored null.
  if (pfnMaker == nullptr) {
    QebAssertFailed("CriteriaFactory", __LINE__, "pfnMaker != nullptr && \"Criterion kind not built!\"");
    return nullptr;
  }
  return pfnMaker(gamer, uIndex, iMissionFilter);
}

// A type out of range changes nothing and gives null, the same answer as for an entry that was
// empty, so the result alone does not show whether the maker was stored.
CriteriaFactory::Maker CriteriaFactory::SetMaker(int32_t iType, Maker pfnMaker) {
  if (iType < 0 || iType >= kCT_Invalid) return nullptr;
  Maker& rSlot = CriteriaFactoryDetail::Makers()[static_cast<uint32_t>(iType)];
  // Read before the entry is overwritten, so a caller can put the old maker back later with a
  // second SetMaker call.
  const Maker pfnPrevious = rSlot;
  rSlot = pfnMaker;
  return pfnPrevious;
}

CriteriaFactory::Maker CriteriaFactory::GetMaker(int32_t iType) {
  // Out of range types give null without a report, unlike in Create, so this can be used to ask
  // whether a type can be made.
  return iType >= 0 && iType < kCT_Invalid ? CriteriaFactoryDetail::Makers()[static_cast<uint32_t>(iType)] : nullptr;
}

uint32_t CriteriaFactory::GetMakerCount() {
  uint32_t uCount = 0;
  // Counted afresh on each call, so the number follows SetMaker: removing one maker lowers it by
  // one, and replacing a maker leaves it as it was.
  for (const Maker pfn : CriteriaFactoryDetail::Makers()) uCount += pfn != nullptr ? 1u : 0u;
  return uCount;
}
