/*
 * Registers the game's classes with the class manager in one fixed order, whatever order their
 * records arrive in. A table of names defines that order, and a class's position in it is its sort
 * key. GameRegisterClasses joins the records listed here with those its caller passes, looks up
 * each key by name, sorts by it and hands the records over one by one. The tables are constant and
 * the working list is local to the call, so nothing is remembered here between calls.
 */
#include "game/app/GameClassRegistry.h"

#include <algorithm>
#include <vector>

#include "game/app/CameraProxy.h"
#include "game/app/GameFlow.h"
#include "game/app/SleepService.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseBriefLogic.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseMatchEnder.h"
#include "game/match/BaseMatchLogic.h"
#include "game/match/BaseMatchStats.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/RoundEnderCrates.h"
#include "game/match/RoundEnderFastest.h"
#include "game/match/TurnLogic.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/BaseManager.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XUnitContext.h"

namespace {

// Every class of the game unit, in the game's registration order.
constexpr const char* kGameClassOrder[] = {
    "XCustomDraw",
    "TaskObject",
    "TaskMan",
    "SoundMan",
    "RawInputTranslator",
    "ParticleMan",
    "NetSetup",
    "GameFlow",
    "FadeMan",
    "CustomDraw",
    "BaseSound",
    "BaseMesh",
    "BaseManager",
    "BaseEntity",
    "StatsMan",
    "RandomStereoSound",
    "RandomSound",
    "ExplosionMan",
    "CameraMan",
    "BaseParticleEffect",
    "BaseBackground",
    "BackgroundMan",
    "ActivityMan",
    "BaseFlowLogic",
    "BaseFlowEnder",
    "BaseMatchLogic",
    "BaseMatchEnder",
    "BaseMatchStats",
    "BaseRoundLogic",
    "BaseRoundEnder",
    "BaseRoundStats",
    "BaseTurnLogic",
    "BaseTurnStats",
    "BaseBriefLogic",
    "RoundEnderFastest",
    "RoundEnderCrates",
    "ResourceGroupMan",
    "SceneScriptMan",
    "TransientParticleEffect",
    "GeneralTestEntity",
    "EffectsMan",
    "SaveGameMan",
    "SoundResourceMan",
    "EffectsHelper",
    "TallyMan",
    "BaseTurnEnder",
    "ShadowMan",
    "UISettings",
    "LandscapeLights",
    "CameraProxy",
    "ProfileMan",
    "SleepService",
    "PadInteractionMan",
    "RewardsMan",
    "MilestoneMan",
    "CriteriaMan",
    "OverlayMan",
    "XBOneStatsEventMan",
    "LandscapeMan",
    "LegacyLandscape",
    "LegacyRagnavor",
    "LegacyWeaponData",
    "LegacyWeapons",
    "ZarnMan",
    "Zarn",
    "CrateMan",
    "PhysicsMan",
    "TurnLogic",
    "PayloadMan",
    "BazookaPayload",
    "MissilePayload",
    "GrenadePayload",
    "HolyHandGrenadePayload",
    "TeamLogic",
    "ClusterBombPayload",
    "ClusterFragmentPayload",
    "BananaBombPayload",
    "BananaFragmentPayload",
    "MortarPayload",
    "MortarFragmentPayload",
    "DynamitePayload",
    "SheepPayload",
    "OldLadyPayload",
    "AnimalPayload",
    "SuperSheepPayload",
    "HomingMissilePayload",
    "GadgetMan",
    "NullGadget",
    "BaseGadget",
    "MinePayload",
    "JetPackGadget",
    "ParachuteGadget",
    "NinjaRopeGadget",
    "FlameThrowerPayload",
    "FirePayload",
    "BuildingMan",
    "SkunkPayload",
    "PoisonPayload",
    "TargetHelper",
    "BombDropGadget",
    "AirStrikePayload",
    "DonkeyPayload",
    "VehicleMan",
    "TankVehicle",
    "VehiclePart",
    "PunchGadget",
    "FirePunchGadget",
    "WalkingVehiclePart",
    "ProjectileGadget",
    "AngledGadget",
    "AimAngleHelper",
    "TankGunPayload",
    "BlowTorchGadget",
    "SkipGoGadget",
    "DirectFireGadget",
    "HelicopterVehicle",
    "HoverVehiclePart",
    "HelicopterGunPayload",
    "FuseTimeHelper",
    "ZarnSelectHelper",
    "ZarnSelectGadget",
    "ZarnTracker",
    "MechVehicle",
    "MechSlamGadget",
    "MechVehiclePart",
    "StaticMachineGun",
    "StaticVehiclePart",
    "MobileVehicle",
    "BaseCrate",
    "StaticMortar",
    "StaticMortarPayload",
    "StaticSniper",
    "StaticFlameThrower",
    "StaticFlameThrowerPayload",
    "HomingGadget",
    "ZarnPoser",
    "VehicleCrate",
    "HealthCrate",
    "CogCrate",
    "ZarnPoserCore",
    "ZarnSpeechMan",
    "TossGadget",
    "AIMan",
    "AIPayloadMan",
    "AIInfluenceMapCell",
    "AIInfluenceMap",
    "LandscapeObjectMan",
    "BarrelPayload",
    "CommentaryMan",
    "PhysicsEntity",
    "BasePayload",
    "GibletPool",
    "GibletMan",
    "Giblet",
    "ZarnHUDPanel",
    "ZarnHUDFuseTimer",
    "ZarnHUDPowerBar",
    "ZarnHUDSelect",
    "TargetCursor",
    "ZarnHUDMan",
    "CraftingMan",
    "AIDebug",
    "PoisonedDynamitePayload",
    "HomingClustilePayload",
    "GasGrenadePayload",
    "DemonStrikePayload",
    "ClusterBombMk2Payload",
    "BazookaPiePayload",
    "BarbecuedSheepPayload",
    "AngryDonkeyPayload",
    "ReplayMan",
    "ZarnHUDCurrentArrow",
    "ZarnHUDGadgetIcon",
    "TeleportGadget",
    "ZarnHUDActivity",
    "ZarnHUDReplay",
    "NUI_Cache",
    "BunkerBusterPayload",
    "AISimulationManager",
    "AIPhantomZarn",
    "RandomStrikeGadget",
    "RagnavorPayload",
    "StaticMortarFragmentPayload",
    "SentryGunPayload",
    "AISimulationState",
    "TimeBombPayload",
    "CarpetBombPayload",
    "SheepOnARopePayload",
    "ZarnHUDDamage",
    "ElectromagnetPayload",
    "MagnetTossGadget",
    "TargetPayload",
    "GirderGadget",
    "DodgyPhoneBatteryPayload",
    "BaseZarnPlacerLogic",
    "WaterMan",
    "LaserStrikeGadget",
    "UserTeamMan",
    "SuperFlatulenceSheepPayload",
    "NinjaRopePhysics",
    "StinkingCarpetBombPayload",
    "ChargedDodgyPhoneBatteryPayload",
    "SheepOnALongRopePayload",
    "SuperBananaFragmentPayload",
    "SuperBananaBombPayload",
    "HolyMineGrenadePayload",
    "TankMinePayload",
    "CollisionMasks",
    "IndustrialElectromagnetPayload",
    "BaseVehicle",
    "RozeveradurPayload",
    "ReallyUnwantedPresentPayload",
    "AgileOldLadyPayload",
    "ClusterFragmentMk2Payload",
    "StaticGun",
    "NetServer",
    "FlameMan",
    "StickyGrenadePayload",
    "SentryGunLitePayload",
    "DelayedClusterFragmentPayload",
    "DelayedClusterBombPayload",
    "BulletPayload",
    "MegaBunkerBusterPayload",
    "ElectricSheepPayload",
    "ElectricSheepBoltPayload",
    "OilFirePayload",
    "NetRank",
    "NetDcDetect",
    "RandomLandscapeGenerator",
    "SilverGrenadePayload",
    "GoldenBazookaPayload",
    "ZarnHUDAimReticle",
    "ZarnHUDCrateContents",
    "TimedDirectFireGadget",
    "StaticDubstepGun",
    "KX7SentryGunPayload",
    "KX7BazookaPayload",
    "BrumballCarVehicle",
    "NewsMan",
    "MingVasePayload",
    "MingVaseFragmentPayload",
    "KamikazeGadget",
    "SmallMinionPayload",
    "MultiTossGadget",
    "MinionPayload",
    "BigMinionPayload",
    "VozuzurUzadirBombWhitePayload",
    "VozuzurUzadirBombRedPayload",
    "VozuzurUzadirBombBluePayload",
    "SheepLauncherPayload",
    "TurkeyBombPayload",
    "SmallMinion2Payload",
    "GoatRopePhysics",
    "GoatOnARopePayload",
    "SentryMiniGunPayload",
    "NinjaRopeGraphicsMan",
    "RemoteConfig",
    "LandPhysicsEntity",
    "BulletStrikeGadget",
    "ReplayFileMan",
    "TripleBunkerBusterPayload",
    "DronePayload",
    "Z1RocketPayload",
    "DelayedBombDropGadget",
    "NetChat",
};
// Adding or removing a name means changing this number too, which catches an accidental edit of
// the table. It checks the count only: two names swapped, or one replaced by another, still
// compile and change the registration order.
static_assert(sizeof(kGameClassOrder) / sizeof(kGameClassOrder[0]) == 265);

// The records of this library's game classes. Add a new class's record here;
// the order of this list does not matter.
QebClass* const kGameAppClassRecords[] = {
    &TaskObject::c_class,     &TaskMan::c_class,          &BaseManager::c_class,
    &BaseEntity::c_class,     &ActivityMan::c_class,      &BaseBriefLogic::c_class,
    &BaseFlowEnder::c_class,  &BaseFlowLogic::c_class,    &BaseMatchEnder::c_class,
    &BaseMatchLogic::c_class, &BaseMatchStats::c_class,   &BaseRoundEnder::c_class,
    &BaseRoundLogic::c_class, &BaseRoundStats::c_class,   &BaseTurnEnder::c_class,
    &BaseTurnLogic::c_class,  &BaseTurnStats::c_class,    &CameraProxy::c_class,
    &GameFlow::c_class,       &RoundEnderCrates::c_class, &RoundEnderFastest::c_class,
    &SleepService::c_class,   &TurnLogic::c_class,        &RandomLandscapeGenerator::c_class,
};

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole program and
// nothing has to be freed.
std::span<const char* const> GameClassOrder() { return kGameClassOrder; }

// Searches the table from the front, so the position found is the first match: "XCustomDraw" gives
// 0, "TaskObject" 1 and "NetChat" 264. A null or unknown name gives the table's size, 265, one
// past the last valid index. Callers must test for that value before they index the table with the
// result.
uint32_t GameClassOrderIndex(const char* pszName) {
  const uint32_t uCount = static_cast<uint32_t>(std::size(kGameClassOrder));
  if (pszName == nullptr) return uCount;
  for (uint32_t i = 0; i < uCount; ++i)
    if (QebStrcmp(kGameClassOrder[i], pszName) == 0) return i;
  // As a sort key this value is larger than that of every listed name, so unknown classes end up
  // behind all known ones.
  return uCount;
}

// Hands out pointers to the classes' own static records, in the order they are listed here and not
// in registration order.
std::span<QebClass* const> GameAppClassRecords() { return kGameAppClassRecords; }

// Works in three steps: collect and check, sort, register. Nothing reaches the class manager until
// all records have been collected and sorted, because the caller's classes may belong between the
// ones listed here. An empty span is fine and registers this library's records alone. A name in
// the order table for which no record is passed is simply passed over, with no assertion.
void GameRegisterClasses(std::span<QebClass* const> pOtherRecords) {
  struct Entry {
    uint32_t uIndex;
    QebClass* pClass;
  };
  std::vector<Entry> entries;
  // Both sources together are the upper bound, as null and repeated records are not added, so the
  // vector does not have to grow while it is filled.
  entries.reserve(std::size(kGameAppClassRecords) + pOtherRecords.size());
  // Checks one record and appends it with its sort key. If the assertion returns, a null or
  // repeated record is dropped, while one with an unknown name is still kept.
  auto add = [&entries](QebClass* pClass) {
    if (pClass == nullptr) {
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pClass != 0");
      return;
    }
    // Compares addresses, not names, and looks only at this call's entries. It therefore also
    // catches a caller passing a record that is already in this library's own list, since that
    // list is added first.
    for (const Entry& e : entries)
      if (e.pClass == pClass) {
        QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "the record is passed once");
        return;
      }
    const uint32_t uIndex = GameClassOrderIndex(pClass->GetName());
    // There is no return here: the record is kept with key 265 and so is registered after every
    // class the table knows.
    if (uIndex == std::size(kGameClassOrder))
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "the record is a game class");
    entries.push_back({uIndex, pClass});
  };
  // This library's records go in before the caller's, which settles the order between entries with
  // equal keys.
  for (QebClass* pClass : kGameAppClassRecords) add(pClass);
  for (QebClass* pClass : pOtherRecords) add(pClass);
  // The sort has to be stable because entries can share a key: several unknown names all have 265,
  // and they keep the order in which they were added. For example, GameFlow stands near the end of
  // the record list but has key 7, so it moves ahead of BaseManager with key 12.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.uIndex < b.uIndex; });
  // Only the relative order counts, so gaps between the keys do not matter: with no other records
  // passed, TaskObject (1) and TaskMan (2) are followed directly by GameFlow (7).
  for (const Entry& e : entries) QebClassManager::RegisterClass(e.pClass);
}
