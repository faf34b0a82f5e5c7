/*
 * Brings the class records of the engine's modules and of the game into the program through one
 * call. QebRegisterAllModules walks kRegistrations from top to bottom and calls each entry's
 * routine, so the order of the table is the order of registration. The "Game" entry leads through
 * RegisterGameClasses to the list of game records above it. The level-script functions are
 * installed last, when the module routines have returned. A flag shared by all callers lets this
 * happen once, and QebGetModuleRegistrations hands out the same table without running any of it.
 */
#include "game/registry/QebRegisterAllModules.h"

#include "game/app/GameClassRegistry.h"
#include "game/audio/RandomSound.h"
#include "game/effects/GeneralTestEntity.h"
#include "game/effects/LandscapeLights.h"
#include "game/levelscript/ES_LevelScriptFunctions.h"
#include "game/render/CustomDraw.h"
#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/creatures/ZarnTracker.h"
#include "game/ai/AIDebug.h"
#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIInfluenceMapCell.h"
#include "game/ai/AIMan.h"
#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIPhantomZarn.h"
#include "game/ai/AISimulationState.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/BarrelPayload.h"
#include "game/equipment/ElectromagnetPayload.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/PoisonPayload.h"
#include "game/equipment/FirePayload.h"
#include "game/equipment/FlameThrowerPayload.h"
#include "game/equipment/OilFirePayload.h"
#include "game/equipment/StaticFlameThrowerPayload.h"
#include "game/equipment/CarpetBombPayload.h"
#include "game/equipment/StinkingCarpetBombPayload.h"
#include "game/equipment/VozuzurUzadirBombWhitePayload.h"
#include "game/equipment/VozuzurUzadirBombRedPayload.h"
#include "game/equipment/VozuzurUzadirBombBluePayload.h"
#include "game/equipment/HolyHandGrenadePayload.h"
#include "game/equipment/SuperBananaBombPayload.h"
#include "game/equipment/AnimalPayload.h"
#include "game/equipment/SheepPayload.h"
#include "game/equipment/SheepOnARopePayload.h"
#include "game/equipment/SheepOnALongRopePayload.h"
#include "game/equipment/GoatOnARopePayload.h"
#include "game/equipment/SuperSheepPayload.h"
#include "game/equipment/SuperFlatulenceSheepPayload.h"
#include "game/equipment/OldLadyPayload.h"
#include "game/equipment/AgileOldLadyPayload.h"
#include "game/equipment/SkunkPayload.h"
#include "game/equipment/SmallMinionPayload.h"
#include "game/equipment/SmallMinion2Payload.h"
#include "game/equipment/BigMinionPayload.h"
#include "game/equipment/MinionPayload.h"
#include "game/equipment/SheepLauncherPayload.h"
#include "game/equipment/BarbecuedSheepPayload.h"
#include "game/equipment/ElectricSheepPayload.h"
#include "game/equipment/SuperBananaFragmentPayload.h"
#include "game/equipment/ClusterBombPayload.h"
#include "game/equipment/ClusterFragmentPayload.h"
#include "game/equipment/BananaBombPayload.h"
#include "game/equipment/BananaFragmentPayload.h"
#include "game/equipment/MortarPayload.h"
#include "game/equipment/MortarFragmentPayload.h"
#include "game/equipment/DynamitePayload.h"
#include "game/equipment/BazookaPiePayload.h"
#include "game/equipment/GasGrenadePayload.h"
#include "game/equipment/ClusterBombMk2Payload.h"
#include "game/equipment/ClusterFragmentMk2Payload.h"
#include "game/equipment/PoisonedDynamitePayload.h"
#include "game/equipment/HolyMineGrenadePayload.h"
#include "game/equipment/StickyGrenadePayload.h"
#include "game/equipment/DelayedClusterBombPayload.h"
#include "game/equipment/DelayedClusterFragmentPayload.h"
#include "game/equipment/KX7BazookaPayload.h"
#include "game/equipment/MingVasePayload.h"
#include "game/equipment/MingVaseFragmentPayload.h"
#include "game/equipment/TurkeyBombPayload.h"
#include "game/equipment/StaticMortarFragmentPayload.h"
#include "game/equipment/StaticMortarPayload.h"
#include "game/equipment/TankMinePayload.h"
#include "game/equipment/MissilePayload.h"
#include "game/equipment/AirStrikePayload.h"
#include "game/equipment/BazookaPayload.h"
#include "game/equipment/BulletPayload.h"
#include "game/equipment/HelicopterGunPayload.h"
#include "game/equipment/TankGunPayload.h"
#include "game/equipment/HomingMissilePayload.h"
#include "game/equipment/RagnavorPayload.h"
#include "game/equipment/GoldenBazookaPayload.h"
#include "game/equipment/GrenadePayload.h"
#include "game/equipment/SilverGrenadePayload.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/NullGadget.h"
#include "game/gadgets/SkipGoGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "game/gadgets/UnbuiltGadgets.h"
#include "game/gadgets/ZarnSelectGadget.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/vehicles/CogCrate.h"
#include "game/vehicles/CrateMan.h"
#include "game/vehicles/HealthCrate.h"
#include "game/vehicles/VehicleCrate.h"
#include "game/world/LandscapeMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleKinds.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/vehicles/HoverVehiclePart.h"
#include "game/vehicles/StaticVehiclePart.h"
#include "game/vehicles/WalkingVehiclePart.h"
#include "game/vehicles/MechVehiclePart.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/effects/BaseBackground.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsHelper.h"
#include "game/effects/EffectsMan.h"
#include "game/effects/ParticleMan.h"
#include "game/effects/TransientParticleEffect.h"
#include "game/effects/FlameMan.h"
#include "game/effects/Giblet.h"
#include "game/effects/GibletMan.h"
#include "game/effects/GibletPool.h"
#include "game/effects/WaterMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/PadInteractionMan.h"
#include "game/frontend/UISettings.h"
#include "game/frontend/XBOneStatsEventMan.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDPanel.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDPowerBar.h"
#include "game/frontend/ZarnHUDAimReticle.h"
#include "game/frontend/TargetCursor.h"
#include "game/frontend/ZarnHUDCurrentArrow.h"
#include "game/frontend/ZarnHUDFuseTimer.h"
#include "game/frontend/ZarnHUDSelect.h"
#include "game/frontend/ZarnHUDGadgetIcon.h"
#include "game/frontend/ZarnHUDActivity.h"
#include "game/frontend/ZarnHUDReplay.h"
#include "game/frontend/ZarnHUDCrateContents.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetDcDetect.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NewsMan.h"
#include "game/netplay/RemoteConfig.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/ReplayMan.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/RewardsMan.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/render/BaseMesh.h"
#include "game/render/CameraMan.h"
#include "game/render/FadeMan.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserTeamMan.h"
#include "game/render/NinjaRopeGraphicsMan.h"
#include "game/render/SceneScriptMan.h"
#include "game/render/ShadowMan.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGameMan.h"
#include "game/teams/TeamLogic.h"
#include "game/world/BaseCrate.h"
#include "game/world/BuildingMan.h"
#include "game/world/CollisionMasks.h"
#include "game/world/GoatRopePhysics.h"
#include "game/world/LandPhysicsEntity.h"
#include "game/world/LandscapeObjectMan.h"
#include "game/world/NinjaRopePhysics.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/LegacyRagnavor.h"
#include "game/world/BackgroundMan.h"
#include "game/world/LegacyWeaponData.h"
#include "game/world/LegacyWeapons.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebhelp/QebHelpUnit.h"
#include "qeb/stream/XXmlUnit.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/XBaseUnit.h"
#include "qeb/xctr/XCtrUnit.h"
#include "qeb/xinput/QebInputUnit.h"
#include "qeb/xmath/XMathUnit.h"
#include "qeb/xnet/XNetUnit.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"
#include "qeb/xsaux/XSAuxUnit.h"
#include "qeb/xsogl/XSOglUnit.h"
#include "qeb/xspx/XSPxUnit.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xsound/XSoundUnit.h"
#include "qeb/xutil/XUtilUnit.h"
#include "qeb/xwad/XWadUnit.h"

namespace {

// The records of the game classes that live outside the game application
// library. Add a class's record here when its library joins the program; its
// place among the game's records comes from the game's own order.
QebClass* const kOtherGameRecords[] = {
    &ZarnMan::c_class,
    &Zarn::c_class,
    &ZarnPoserCore::c_class,
    &ZarnPoser::c_class,
    &ZarnTracker::c_class,
    &BaseZarnPlacerLogic::c_class,
    &TeamLogic::c_class,
    &PadInteractionMan::c_class,
    &UserTeamMan::c_class,
    // Gameplay managers of the round: creatures' speech, equipment, gadgets,
    // vehicles and crates, the AI.
    &ZarnSpeechMan::c_class,
    &ExplosionMan::c_class,
    &PayloadMan::c_class,
    &BasePayload::c_class,
    // The payload kinds with a class of their own.
    &MinePayload::c_class,
    &TankMinePayload::c_class,
    &BarrelPayload::c_class,
    &ElectromagnetPayload::c_class,
    &IndustrialElectromagnetPayload::c_class,
    &PoisonPayload::c_class,
    &MissilePayload::c_class,
    &BazookaPayload::c_class,
    &TankGunPayload::c_class,
    &HelicopterGunPayload::c_class,
    &BulletPayload::c_class,
    &GoldenBazookaPayload::c_class,
    &GrenadePayload::c_class,
    &SilverGrenadePayload::c_class,
    &FirePayload::c_class,
    &FlameThrowerPayload::c_class,
    &StaticFlameThrowerPayload::c_class,
    &OilFirePayload::c_class,
    &CarpetBombPayload::c_class,
    &StinkingCarpetBombPayload::c_class,
    &VozuzurUzadirBombWhitePayload::c_class,
    &VozuzurUzadirBombRedPayload::c_class,
    &VozuzurUzadirBombBluePayload::c_class,
    &HolyHandGrenadePayload::c_class,
    &HolyMineGrenadePayload::c_class,
    &TurkeyBombPayload::c_class,
    &StickyGrenadePayload::c_class,
    &GasGrenadePayload::c_class,
    &ClusterBombPayload::c_class,
    &ClusterBombMk2Payload::c_class,
    &DelayedClusterBombPayload::c_class,
    &ClusterFragmentPayload::c_class,
    &ClusterFragmentMk2Payload::c_class,
    &DelayedClusterFragmentPayload::c_class,
    &MingVaseFragmentPayload::c_class,
    &BananaBombPayload::c_class,
    &BananaFragmentPayload::c_class,
    &SuperBananaBombPayload::c_class,
    &AnimalPayload::c_class,
    &SheepPayload::c_class,
    &SheepLauncherPayload::c_class,
    &BarbecuedSheepPayload::c_class,
    &ElectricSheepPayload::c_class,
    &SheepOnARopePayload::c_class,
    &SheepOnALongRopePayload::c_class,
    &GoatOnARopePayload::c_class,
    &SuperSheepPayload::c_class,
    &SuperFlatulenceSheepPayload::c_class,
    &OldLadyPayload::c_class,
    &AgileOldLadyPayload::c_class,
    &SkunkPayload::c_class,
    &SmallMinionPayload::c_class,
    &SmallMinion2Payload::c_class,
    &BigMinionPayload::c_class,
    &MinionPayload::c_class,
    &SuperBananaFragmentPayload::c_class,
    &MortarPayload::c_class,
    &MortarFragmentPayload::c_class,
    &StaticMortarPayload::c_class,
    &StaticMortarFragmentPayload::c_class,
    &DynamitePayload::c_class,
    &PoisonedDynamitePayload::c_class,
    &MingVasePayload::c_class,
    &BazookaPiePayload::c_class,
    &KX7BazookaPayload::c_class,
    &FlameMan::c_class,
    &AirStrikePayload::c_class,
    &DemonStrikePayload::c_class,
    &HomingMissilePayload::c_class,
    &HomingClustilePayload::c_class,
    &RagnavorPayload::c_class,
    &RozeveradurPayload::c_class,
    &CraftingMan::c_class,
    &GadgetMan::c_class,
    // The gadget kinds, then the kinds not built yet.
    &BaseGadget::c_class,
    &NullGadget::c_class,
    &SkipGoGadget::c_class,
    &ZarnSelectHelper::c_class,
    &FuseTimeHelper::c_class,
    &AimAngleHelper::c_class,
    &TargetHelper::c_class,
    &ZarnSelectGadget::c_class,
    &AngledGadget::c_class,
    &ProjectileGadget::c_class,
    &TossGadget::c_class,
    &BombDropGadget::c_class,
    &DelayedBombDropGadget::c_class,
    &HomingGadget::c_class,
    &JetPackGadget::c_class,
    &NinjaRopeGadget::c_class,
    &ParachuteGadget::c_class,
    &PunchGadget::c_class,
    &FirePunchGadget::c_class,
    &BlowTorchGadget::c_class,
    &DirectFireGadget::c_class,
    &TimedDirectFireGadget::c_class,
    &MechSlamGadget::c_class,
    &TeleportGadget::c_class,
    &RandomStrikeGadget::c_class,
    &MagnetTossGadget::c_class,
    &GirderGadget::c_class,
    &LaserStrikeGadget::c_class,
    &KamikazeGadget::c_class,
    &MultiTossGadget::c_class,
    &BulletStrikeGadget::c_class,
    &VehicleMan::c_class,
    // The vehicle pool's objects: the base, the parts and the nine kinds.
    &BaseVehicle::c_class,
    &VehiclePart::c_class,
    &WalkingVehiclePart::c_class,
    &HoverVehiclePart::c_class,
    &StaticVehiclePart::c_class,
    &MechVehiclePart::c_class,
    &MobileVehicle::c_class,
    &StaticGun::c_class,
    &TankVehicle::c_class,
    &HelicopterVehicle::c_class,
    &MechVehicle::c_class,
    &StaticMachineGun::c_class,
    &StaticMortar::c_class,
    &StaticFlameThrower::c_class,
    &StaticSniper::c_class,
    &StaticDubstepGun::c_class,
    &BrumballCarVehicle::c_class,
    &CrateMan::c_class,
    &HealthCrate::c_class,
    &CogCrate::c_class,
    &VehicleCrate::c_class,
    &LandscapeMan::c_class,
    &AIMan::c_class,
    &AIInfluenceMap::c_class,
    &AIInfluenceMapCell::c_class,
    &AISimulationState::c_class,
    &AIPhantomZarn::c_class,
    &AIPayloadMan::c_class,
    &AIDebug::c_class,
    // Presentation and services: camera, effects, audio, HUD and interface
    // cache, replays.
    &CameraMan::c_class,
    &NinjaRopeGraphicsMan::c_class,
    &FadeMan::c_class,
    &RawInputTranslator::c_class,
    &EffectsMan::c_class,
    &ParticleMan::c_class,
    &BaseParticleEffect::c_class,
    &TransientParticleEffect::c_class,
    &EffectsHelper::c_class,
    &GibletMan::c_class,
    &GibletPool::c_class,
    &Giblet::c_class,
    &WaterMan::c_class,
    &CommentaryMan::c_class,
    &SoundResourceMan::c_class,
    &ZarnHUDMan::c_class,
    // The HUD manager's elements, in the order it creates them.
    &ZarnHUDPanel::c_class,
    &ZarnHUDDamage::c_class,
    &ZarnHUDPowerBar::c_class,
    &ZarnHUDAimReticle::c_class,
    &TargetCursor::c_class,
    &ZarnHUDCurrentArrow::c_class,
    &ZarnHUDFuseTimer::c_class,
    &ZarnHUDSelect::c_class,
    &ZarnHUDGadgetIcon::c_class,
    &ZarnHUDActivity::c_class,
    &ZarnHUDReplay::c_class,
    &ZarnHUDCrateContents::c_class,
    &NUI_Cache::c_class,
    &XBOneStatsEventMan::c_class,
    &ReplayMan::c_class,
    &ReplayFileMan::c_class,
    // The network services the game flow starts at boot (idle without an
    // online platform).
    &NetSetup::c_class,
    &NetRank::c_class,
    &NetServer::c_class,
    &NewsMan::c_class,
    &NetDcDetect::c_class,
    &NetChat::c_class,
    &RemoteConfig::c_class,
    // Start-up services of the game application: the scene-script and
    // shadow managers.
    &SceneScriptMan::c_class,
    &ShadowMan::c_class,
    // Progression and interface settings: the statistics and tally managers
    // and the round's interface settings.
    &StatsMan::c_class,
    &TallyMan::c_class,
    &CriteriaMan::c_class,
    &MilestoneMan::c_class,
    &RewardsMan::c_class,
    &UISettings::c_class,
    // Audio: the match's sound manager and the sound entity.
    &SoundMan::c_class,
    &BaseSound::c_class,
    &RandomStereoSound::c_class,
    &RandomSound::c_class,
    // The effects' test entity and the landscape lights.
    &GeneralTestEntity::c_class,
    &LandscapeLights::c_class,
    // Saves and profiles: the profile manager, the resource groups and the
    // save manager.
    &ProfileMan::c_class,
    &ResourceGroupMan::c_class,
    &SaveGameMan::c_class,
    // The game world: the legacy layer, the collision masks service, the
    // physics manager and its entities.
    &LegacyLandscape::c_class,
    &LegacyRagnavor::c_class,
    &LegacyWeaponData::c_class,
    &LegacyWeapons::c_class,
    &BackgroundMan::c_class,
    &BaseBackground::c_class,
    &PhysicsMan::c_class,
    &PhysicsEntity::c_class,
    &CollisionMasks::c_class,
    &LandPhysicsEntity::c_class,
    // The game world's crates, rope controllers and landscape objects.
    &BaseCrate::c_class,
    &LandscapeObjectMan::c_class,
    &NinjaRopePhysics::c_class,
    &GoatRopePhysics::c_class,
    // The buildings' interiors shown to the side inside them.
    &BuildingMan::c_class,
    // Rendering: the mesh entity every shown object owns, and custom draw.
    &BaseMesh::c_class,
    &XCustomDraw::c_class,
    &CustomDraw::c_class,
};

// Gives the game's registration the form the table needs, a routine without arguments, by binding
// kOtherGameRecords to GameRegisterClasses. The list holds addresses of records, not copies, so a
// record has to stay where it is while the registry uses it. Naming a record there also makes the
// linker look for its definition: a class listed while its library is not linked fails the build
// instead of being absent at run time. A new class needs both its header among the includes and
// its line in the list.
void RegisterGameClasses() { GameRegisterClasses(kOtherGameRecords); }

// In the program's order. Units whose library is not part of the program yet
// have no routine; they keep their place so that adding one is a one-line
// change.
constexpr QebModuleRegistration kRegistrations[] = {
    {"XApp", &QebAppRegisterClasses},
    {"XBase", &QebCoreRegisterClasses},
    {"XCtr", &QebContainerRegisterClasses},
    {"QebInput", &QebInputRegisterClasses},
    {"XUtil", &QebDevServerRegisterClasses},
    {"XMath", &QebMathRegisterClasses},
    {"QebHelp", &QebAppBaseRegisterClasses},
    {"XRender", &QebOglRenderManagerRegisterClasses},
    {"Xrm", &QebResourceRegisterClasses},
    {"XS", &XS_RegisterClasses},
    {"XSAnim", &XSAnim_RegisterClasses},
    {"XSAux", &XSAux_RegisterClasses},
    {"XSound", &QebAudioRegisterClasses},
    {"XCrypt", &XCryptRegisterClasses},
    {"XXml", &QebXmlRegisterClasses},
    {"XZip", &QebZipRegisterClasses},
    {"XSOgl", &QebOglRegisterClasses},
    {"XNet", &QebNetRegisterClasses},
    {"Game", &RegisterGameClasses},
    {"XMovie", &QebMovieRegisterClasses},
    {"XAnalytics", &XAnalyticsRegisterClasses},
    {"XSPx", &XSPx_RegisterClasses},
    {"XWad", &QebWadRegisterClasses},
};

// Shared by all calls for the life of the process: it goes from false to true once and nothing
// here sets it back, so the classes cannot be registered a second time through this routine. It is
// a plain bool without a lock, which means that the first call has to finish before another thread
// may call.
bool s_bRegistered = false;

}  // namespace

// Runs the whole registration on the first call and does nothing on later ones, so more than one
// start-up path may call it. It reports no result: a caller cannot tell from it whether this call
// did the work or an earlier one had. Code that looks up a class record or a level-script function
// has to run after the first call has returned, because until then only part of the table may have
// been worked through.
void QebRegisterAllModules() {
  // Returning here skips the level-script installation as well as the table, so both happen
  // together or not at all.
  if (s_bRegistered) return;
  // Raised before the loop, not after it. If a module's routine reaches this function again,
  // directly or through something it calls, the inner call returns at once and the outer loop
  // carries on; with the flag raised at the end, the inner call would start the table from the top
  // again and register the earlier modules twice. The flag therefore means that registration has
  // begun, not that it has finished.
  s_bRegistered = true;
  // Goes strictly in table order: "XApp" first, then "XBase", with "Game" nineteenth, straight
  // after "XNet", and "XWad" last of the 23. Moving a line in the table thus changes which records
  // already exist when a routine runs. An entry whose routine is null is passed over without
  // ending the loop, so the modules behind it are still registered; every entry has a routine at
  // present, and the test is there for a unit that only holds its place.
  for (const QebModuleRegistration& step : kRegistrations)
    if (step.pfnRegisterClasses != nullptr) step.pfnRegisterClasses();
  // The level scripts' spawners, actors and querists join the event
  // system's function registry before the event system starts.
  ES_LevelScriptFunctions::Install();
}

// Returns a view of the table itself, not a copy. The table has static storage, so the span stays
// valid for the rest of the program and its entries cannot be changed through it. Asking for it
// registers nothing and does not depend on the flag, so the answer is the same before and after
// QebRegisterAllModules. It lists entries in registration order, index 0 being "XApp" and index 18
// "Game". A caller that means to run a routine from it must test the pointer for null first, as
// the loop above does, and would bypass the flag that prevents a second registration.
std::span<const QebModuleRegistration> QebGetModuleRegistrations() { return kRegistrations; }
