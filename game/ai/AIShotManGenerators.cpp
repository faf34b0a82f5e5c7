// Candidate shot generators: the launchers aim at random targets from
// random angles and solve the power; the grenades first aim at targets,
// then lob at random.
#include <cmath>
#include <cstdio>

#include "game/ai/AIDebug.h"
#include "game/ai/AIEquipPriorityList.h"
#include "game/ai/AIMan.h"
#include "game/ai/AINodeMan.h"
#include "game/ai/AIShotMan.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/matchspec/MatchSpec.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace AIShotManGeneratorsLocal {

// Without a priority list the limit is 0. The generators stop only when the tests started exceed
// the limit: with a limit of 10, a count of 10 still goes on and 11 ends the weapon.
int32_t TestsPerWeapon(int32_t iEquip) {
  AIEquipPriorityList* pList = AIEquipPriorityList::GetInstance();
  return pList != nullptr ? pList->GetNumTestsPerWeapon(iEquip) : 0;
}

// The equipment's explosion, centred at a world point, for a simulation.
ExplosionDesc ExplosionAt(int32_t iEquip, int32_t iSimID, float x, float y) {
  ExplosionDesc desc;
  // The explosion's y axis runs opposite to the world's, hence the sign. Callers pass plain world
  // coordinates.
  desc.ConstructFromDatum(EquipData::GetDatum(iEquip), x, -y);
  desc.SetSimulationID(iSimID < 0 ? 0 : iSimID);
  // The range is worked out here, after the data and the simulation are set, so callers can use
  // GetRange at once.
  desc.CalculateRange();
  return desc;
}

// "BoreDist" of the bunker buster's gadget: a finite value above 0, else 0
// (no land may be bored through).
float BoreDistOf(int32_t iEquip) {
  const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip);
  const QebScript::Datum* pGadget = pDatum != nullptr ? pDatum->FindChild("Gadget") : nullptr;
  float f = 0.0f;
  // The finite test is needed besides the sign test, because NaN is not below 0 and would slip
  // through to the bore comparison.
  if (pGadget == nullptr || QebScript::ToNumber(pGadget, "?BoreDist", f) < 0 || !std::isfinite(f) || f < 0.0f)
    return 0.0f;
  return f;
}

}  // namespace AIShotManGeneratorsLocal

// Adds up the solid points above (x, y) in steps of one unit, from y + 1 to just under y + 2048.
// Gaps don't end the count: 30 units of land, a cave of 50 and 20 more units give 50. The point
// itself is not counted.
float AIShotMan::GetLandThickness(float x, float y) {
  float fThickness = 0.0f;
  for (float fy = y + 1.0f; fy < y + 2048.0f; fy += 1.0f)
    if (LandscapeCollisionMask::IsSolidAtWorld(x, fy)) fThickness += 1.0f;
  return fThickness;
}

namespace AIShotManGeneratorsLocal {

// One value per family of equipment that shares a way of making candidates. A new value also needs
// a case in StartShotTest, or its equipment counts as testable yet ends without a single test.
enum Generator {
  kGen_None,
  kGen_Bazooka,
  kGen_Grenade,
  kGen_Gun,
  kGen_Melee,
  kGen_PlacedExplosive,
  kGen_AirRaid,
  kGen_BunkerBuster,
  kGen_Homing,
  kGen_Donkey,
  kGen_Ragnavor,
  kGen_ZarnSelect,
  kGen_SkipGo,
  kGen_SentryGun,
  kGen_Electromagnet,
  kGen_Animal,
  kGen_Teleport,
  kGen_BlowTorch
};

// The generator of the equipment's group.
Generator GeneratorOf(int32_t iEquip) {
  // This table alone decides which equipment can be tested, as both IsTestableEquip and
  // StartShotTest ask it. Crafted variants listed beside their plain weapon are tested by the same
  // generator.
  switch (iEquip) {
    case EquipEnum::kEquip_Bazooka:
    case EquipEnum::kEquip_BazookaPie:
    case EquipEnum::kEquip_TankGun:
    case EquipEnum::kEquip_HelicopterGun:
    case EquipEnum::kEquip_StaticMortarGun:
    case EquipEnum::kEquip_StaticFlameThrower:
      return kGen_Bazooka;
    case EquipEnum::kEquip_Grenade:
    case EquipEnum::kEquip_ClusterBomb:
    case EquipEnum::kEquip_BananaBomb:
    case EquipEnum::kEquip_HolyHandGrenade:
    case EquipEnum::kEquip_DodgyPhoneBattery:
    case EquipEnum::kEquip_UnwantedPresent:
    case EquipEnum::kEquip_GasGrenade:
    case EquipEnum::kEquip_ClusterBombMk2:
      return kGen_Grenade;
    case EquipEnum::kEquip_Shotgun:
    case EquipEnum::kEquip_Uzi:
    case EquipEnum::kEquip_Minigun:
    case EquipEnum::kEquip_TripleBarrelShotgun:
    case EquipEnum::kEquip_LaserSightedShotgun:
    case EquipEnum::kEquip_MachineGun:
    case EquipEnum::kEquip_StaticSniperGun:
    case EquipEnum::kEquip_StaticMachineGun:
    case EquipEnum::kEquip_StaticDubstepGun:
      return kGen_Gun;
    case EquipEnum::kEquip_FirePunch:
    case EquipEnum::kEquip_BaseballBat:
    case EquipEnum::kEquip_Prod:
    case EquipEnum::kEquip_FuriousProd:
    case EquipEnum::kEquip_MegaPunch:
    case EquipEnum::kEquip_AlloyBaseballBat:
    case EquipEnum::kEquip_MechSlam:
    case EquipEnum::kEquip_BrumballCarFlip:
      return kGen_Melee;
    case EquipEnum::kEquip_Dynamite:
    case EquipEnum::kEquip_Mine:
    case EquipEnum::kEquip_PoisonedDynamite:
      return kGen_PlacedExplosive;
    case EquipEnum::kEquip_AirStrike:
    case EquipEnum::kEquip_CarpetBomb:
    case EquipEnum::kEquip_VEVEvivud:
    case EquipEnum::kEquip_DemonStrike:
      return kGen_AirRaid;
    case EquipEnum::kEquip_BunkerBuster:
      return kGen_BunkerBuster;
    case EquipEnum::kEquip_Donkey:
    case EquipEnum::kEquip_AngryDonkey:
      return kGen_Donkey;
    case EquipEnum::kEquip_HomingMissile:
    case EquipEnum::kEquip_HomingClustile:
      return kGen_Homing;
    case EquipEnum::kEquip_Ragnavor:
      return kGen_Ragnavor;
    case EquipEnum::kEquip_ZarnSelect:
    case EquipEnum::kEquip_ZarnSelectAdv:
      return kGen_ZarnSelect;
    case EquipEnum::kEquip_SkipGo:
      return kGen_SkipGo;
    case EquipEnum::kEquip_SentryGun:
    case EquipEnum::kEquip_KX7SentryGun:
      return kGen_SentryGun;
    case EquipEnum::kEquip_Electromagnet:
      return kGen_Electromagnet;
    case EquipEnum::kEquip_Sheep:
    case EquipEnum::kEquip_OldLady:
    case EquipEnum::kEquip_BarbecuedSheep:
      return kGen_Animal;
    case EquipEnum::kEquip_Teleport:
      return kGen_Teleport;
    case EquipEnum::kEquip_BlowTorch:
    case EquipEnum::kEquip_FullBlowTorch:
      return kGen_BlowTorch;
    // Equipment not listed gets no generator, so IsTestableEquip answers false for it.
    default:
      return kGen_None;
  }
}

}  // namespace AIShotManGeneratorsLocal

bool AIShotMan::IsTestableEquip(int32_t iEquip) {
  return AIShotManGeneratorsLocal::GeneratorOf(iEquip) != AIShotManGeneratorsLocal::kGen_None;
}

// Prepares one candidate shot. True means that the equipment has no further candidate to offer;
// false means that this call is done and more may follow, even if its candidate was rejected.
bool AIShotMan::StartShotTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  using namespace AIShotManGeneratorsLocal;
  // Every candidate meets the other creatures and the vehicles where the
  // live match has them: one an earlier candidate of this simulation
  // blasted away or drove off is back. (Here, on the logic thread between
  // the simulations' runs, no job moves anything that is copied or put
  // back.)
  if (AISimulationManager* pSims = AISimulationManager::GetInstance(); pSims != nullptr && pSims->IsUsingPhantoms())
    if (AISimulationState* pState = pSims->GetSimState(simData.m_SimID); pState != nullptr) {
      // This comes before the generator is called, since the generators place the phantom and may
      // start the simulation or set off the explosion themselves.
      pState->ReleasePhantomVehicle();
      pState->ReleaseOtherPhantomZarns();
    }
  switch (GeneratorOf(iEquip)) {
    case kGen_Bazooka:
      return StartNextBazookaTest(iEquip, simData, shot);
    case kGen_Grenade:
      return StartNextGrenadeTest(iEquip, simData, shot);
    case kGen_BunkerBuster:
      return StartNextBunkerBusterTest(iEquip, simData, shot);
    case kGen_Donkey:
      return StartNextDonkeyTest(iEquip, simData, shot);
    case kGen_Homing:
      return StartNextHomingTest(iEquip, simData, shot);
    case kGen_Gun:
      return StartNextGunTest(iEquip, simData, shot);
    case kGen_Melee:
      return StartNextMeleeEquipTest(iEquip, simData, shot);
    case kGen_PlacedExplosive:
      return StartNextPlacedExplosiveTest(iEquip, simData, shot);
    case kGen_AirRaid:
      return StartNextAirRaidTest(iEquip, simData, shot);
    case kGen_Ragnavor:
      return StartNextRagnavorTest(iEquip, simData, shot);
    case kGen_ZarnSelect:
      return StartNextZarnSelectTest(iEquip, simData, shot);
    case kGen_SkipGo:
      return StartNextSkipGoTest(iEquip, simData, shot);
    case kGen_SentryGun:
      return StartNextSentryGunTest(iEquip, simData, shot);
    case kGen_Electromagnet:
      return StartNextElectromagnetTest(iEquip, simData, shot);
    case kGen_Animal:
      return StartNextAnimalTest(iEquip, simData, shot);
    case kGen_Teleport:
      return StartNextTeleportTest(iEquip, simData, shot);
    case kGen_BlowTorch:
      return StartNextBlowTorchTest(iEquip, simData, shot);
    default:
      return true;
  }
}

// Works in two ways. With a wedge of zero width it walks through the nodes in order and accepts
// one close enough to a random target; otherwise it tries random nodes, targets and angles until a
// power can be solved.
bool AIShotMan::StartNextBazookaTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  if (AIShotManGeneratorsLocal::TestsPerWeapon(iEquip) < static_cast<int32_t>(m_TestsStarted)) return true;
  if (m_NumTargets == 0 || m_pNodes == nullptr) return true;
  // A separate shot is used to read the wedge, because the way of searching must be known before a
  // launch node is chosen.
  AIShot probe;
  probe.Reset();
  probe.EquipID = iEquip;
  ReadWedge(probe);
  const bool bFixedAngle = probe.fMinAimAngle == probe.fMaxAimAngle;
  // The loop has no condition of its own: the fixed-angle search ends when the nodes run out, the
  // random one after kBazookaAttempts tries.
  for (uint32_t uAttempt = 0;; ++uAttempt) {
    int32_t iNode = -1;
    if (bFixedAngle) {
      // Here the cursor counts nodes, not targets. It is kept between calls, so the next test goes
      // on behind the last node tried, and it is raised before use, so a cursor of -1 starts at
      // node 0.
      ++m_TargetCursor;
      if (m_TargetCursor >= static_cast<int32_t>(m_pNodes->GetNumNodes())) return true;
      iNode = m_TargetCursor;
    } else if (uAttempt >= kBazookaAttempts) {
      return true;
    }
    shot.Reset();
    shot.EquipID = iEquip;
    // In the fixed-angle search a node that can't be used only costs that node. In the random
    // search no particular node was asked for (iNode is -1), so a failure ends the weapon.
    if (!ChooseLaunchNode(simData.m_SimID, shot, iNode, 2)) {
      if (bFixedAngle) continue;
      return true;
    }
    // The early return on an empty target list is what keeps this remainder from dividing by 0.
    const uint32_t uTarget = RandomInt() % m_NumTargets;
    shot.fTargetPos[0] = m_Targets[uTarget].m_X;
    shot.fTargetPos[1] = m_Targets[uTarget].m_Y;
    shot.pTarget = m_Targets[uTarget].m_pZarn;
    shot.bFollowBlasted = (iEquip == EquipEnum::kEquip_Bazooka || iEquip == EquipEnum::kEquip_BazookaPie ||
                           iEquip == EquipEnum::kEquip_TankGun || iEquip == EquipEnum::kEquip_HelicopterGun)
                              ? 1
                              : 0;
    // Read again although the probe had it, because the Reset above cleared the shot.
    ReadWedge(shot);
    bool bAccept;
    if (bFixedAngle) {
      if (!shot.bIsFixedDirection)
        QebAssertFailed("AIShotManGenerators", __LINE__,
                        "Unsupported fixed-angle weapon without fixed direction!");
      shot.fAimAngle = 0.0f;
      PlacePhantomForShot(simData.m_SimID, shot);
      // The offset is computed once the angle is set and the phantom stands at the node, and
      // before EffectiveLaunchX is read for the distance test.
      ComputeLaunchOffset(shot);
      // Only the horizontal distance counts; a target far above or below the launcher is still
      // accepted.
      bAccept = std::fabs(shot.fTargetPos[0] - shot.EffectiveLaunchX()) <= kFixedAngleReach;
    } else {
      // A launch node facing away from the target finds no power.
      float a = RandomFloat() * 50.0f + RandomFloat() * 50.0f;
      if (a > 90.0f) a = 90.0f;
      // Facing 0 is expressed by a negative angle, so the sign must follow the facing that
      // ChooseLaunchNode left in the shot.
      shot.fAimAngle = shot.uFacing == 0 ? -a : a;
      PlacePhantomForShot(simData.m_SimID, shot);
      bAccept = SolvePowerForTarget(shot, simData.m_SimID);
    }
    if (!bAccept) continue;
    // Failed attempts never get this far, so shot IDs go only to candidates that are really
    // simulated.
    AssignShotID(shot);
    StartPayloadSimulation(simData, shot);
    return false;
  }
}

// While fewer than half of the tests have started it looks for a throw that reaches a target;
// after that, or when no such throw is found, it lobs at random.
bool AIShotMan::StartNextGrenadeTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  const int32_t nTests = AIShotManGeneratorsLocal::TestsPerWeapon(iEquip);
  if (nTests < static_cast<int32_t>(m_TestsStarted)) return true;
  // A static gun or vehicle weapon ends here at once, since this generator only makes throws by
  // the creature itself.
  if (EquipIsStaticGun(iEquip) || EquipIsVehicleWeapon(iEquip)) return true;
  shot.Reset();
  shot.EquipID = iEquip;
  // The seed is drawn before the shot is copied to base, so the attempts at an aimed throw share
  // it.
  shot.uRandomSeed = RandomInt();
  ReadWedge(shot);
  if (!ChooseLaunchNode(simData.m_SimID, shot, -1, 2)) return true;
  // A magnetic grenade is never thrown from beside an electromagnet.
  bool bMagnetic = false;
  if (const QebScript::Datum* pDatum = EquipData::GetDatum(iEquip); pDatum != nullptr)
    QebScript::ToBool(pDatum, "?Magnetic", bMagnetic);
  for (uint32_t uTries = 0; bMagnetic;) {
    uint32_t uFlags = 0;
    int32_t iZarn = -1;
    m_pNodes->ScanProximity(shot.fLaunchPos[0], shot.fLaunchPos[1], kMagnetAvoidRadius, false, uFlags, iZarn,
                            -1);
    // A magnet counts whether it is switched on or off. Other equipment skips the loop, as its
    // condition is bMagnetic.
    if ((uFlags & (AINodeMan::kProx_MagnetOn | AINodeMan::kProx_MagnetOff)) == 0) break;
    // Nodes are chosen at random and may repeat, so the tries are capped by the number of nodes.
    // Once that is passed the weapon is given up, as there may be no place away from a magnet.
    if (++uTries > m_pNodes->GetNumNodes() || !ChooseLaunchNode(simData.m_SimID, shot, -1, 2)) return true;
  }
  // With 10 tests the first 5 are aimed; with a limit of 0 or less none are.
  const uint32_t uHalf = static_cast<uint32_t>(nTests > 0 ? nTests / 2 : 0);
  bool bAimed = false;
  if (m_TestsStarted < uHalf && m_NumTargets > 0) {
    // Keeps the launch node, wedge and seed, so that a failed attempt leaves no target, angle or
    // power behind in the next one.
    const AIShot base = shot;
    for (uint32_t uTry = 0; uTry <= kGrenadeAttempts && !bAimed; ++uTry) {
      shot = base;
      const uint32_t uTarget = RandomInt() % m_NumTargets;
      shot.fTargetPos[0] = m_Targets[uTarget].m_X;
      shot.fTargetPos[1] = m_Targets[uTarget].m_Y;
      shot.pTarget = m_Targets[uTarget].m_pZarn;
      float a = RandomFloat() * 50.0f + RandomFloat() * 50.0f;
      if (a > 90.0f) a = 90.0f;
      shot.fAimAngle = shot.uFacing == 0 ? -a : a;
      PlacePhantomForShot(simData.m_SimID, shot);
      bAimed = SolvePowerForTarget(shot, simData.m_SimID);
    }
    if (!bAimed) {
      shot = base;
      // Skips the rest of the aimed half, so later calls don't repeat a costly search that has
      // just failed. With 10 tests and 2 started, the count jumps to 5 and the lobs begin with
      // this one.
      m_TestsStarted = uHalf;
    }
  }
  if (!bAimed) {
    // An untargeted lob in the creature's own facing.
    PlacePhantomForShot(simData.m_SimID, shot);
    const ZarnMan* pZarns = ZarnMan::GetInstance();
    const Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
    // This replaces the facing that came with the launch node, so it must come before the angle is
    // given its sign.
    if (pMe != nullptr) shot.uFacing = pMe->GetFacing() > 0 ? 1 : 0;
    // Spreads the angle evenly from the wedge's lower edge up to 90: with a lower edge of -30, a
    // draw of 0.5 gives 30. The wedge's upper edge is not used.
    const float a = shot.fMinAimAngle + RandomFloat() * (90.0f - shot.fMinAimAngle);
    shot.fAimAngle = shot.uFacing == 0 ? -a : a;
    shot.fPower = RandomFloat() * 0.7f;
    shot.bVariablePower = 1;
    ComputeLaunchOffset(shot);
  }
  shot.fFuseTime = GetFuseTime(iEquip);
  // A fuse of 0 in the data leaves the thrown payload the launcher's fuse:
  // the fuse helper's time, which a gadget naming no fuse list leaves at its
  // first. The simulation throws it with the same; with no fuse at all a
  // payload that waits for its fuse (a phone battery without one of its
  // own) never went off there, and the planner never saw it hurt anyone.
  if (shot.fFuseTime == 0.0f) shot.fFuseTime = FuseTimeHelper::kInitialFuseTime;
  AssignShotID(shot);
  StartPayloadSimulation(simData, shot);
  return false;
}

// Makes one candidate per target, in order, without a limit on tests. No flight is simulated: the
// blast is set off directly at the target once the land above it and the creatures of the own side
// have been checked.
bool AIShotMan::StartNextBunkerBusterTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  using namespace AIShotManGeneratorsLocal;
  ++m_TargetCursor;
  if (m_TargetCursor >= static_cast<int32_t>(m_NumTargets)) return true;
  const Target& target = m_Targets[m_TargetCursor];
  shot.Reset();
  shot.EquipID = iEquip;
  shot.fTargetPos[0] = target.m_X;
  shot.fTargetPos[1] = target.m_Y;
  shot.pTarget = target.m_pZarn;
  // Without a launch node the weapon ends here, and the remaining targets are not looked at.
  if (!ChooseLaunchNode(simData.m_SimID, shot, -1, 2)) return true;
  PlacePhantomForShot(simData.m_SimID, shot);
  shot.fImpactPos[0] = target.m_X;
  shot.fImpactPos[1] = target.m_Y;
  // Nobody of ours may stand above the blast.
  const ExplosionDesc desc = ExplosionAt(iEquip, simData.m_SimID, target.m_X, target.m_Y);
  const float fReach = kBunkerBusterSafety * desc.GetRange();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  for (int32_t i = 0; pZarns != nullptr && i < pZarns->GetNumZarns(); ++i) {
    Zarn* p = pZarns->GetZarnEntity(i);
    // The shooter is tested by pointer first, so it is kept in the check whatever
    // AreEntitiesEnemies answers for a creature and itself.
    if (p == nullptr || !p->IsInPlay(false, false) || (p != pMe && AIMan::AreEntitiesEnemies(pMe, p)))
      continue;
    const CollisionVec2 at = p->GetPosition();
    // World y grows upwards, so a larger y means standing above the target. Height above it
    // doesn't matter, only the sideways distance: with a reach of 60, a friend 59 to the side
    // rejects the shot and one exactly 60 away does not.
    if (at.y > target.m_Y && std::fabs(at.x - target.m_X) < fReach) {
      shot.uLaunchStartNode = -1;  // rejected: never scored
      // False moves on to the next target at the next call; true would give up the weapon because
      // of one bad target.
      return false;
    }
  }
  simData.m_Bore = GetLandThickness(target.m_X, target.m_Y);
  // Equal thickness still passes: with a bore distance of 250, land of 250 is accepted and 251
  // rejected. Without a usable bore distance only a target with open sky above it remains.
  if (simData.m_Bore > BoreDistOf(iEquip)) {
    // The simulation data outlives this candidate's rejection, so the thickness is cleared and
    // doesn't stay behind with a shot that was dropped.
    simData.m_Bore = 0.0f;
    shot.uLaunchStartNode = -1;
    return false;
  }
  AssignShotID(shot);
  // With indestructible land even one solid unit above the target stops the shot. No explosion is
  // set off then, so none of its damage is recorded; a target under open sky goes on as usual.
  if (MatchSpec::IsAlive() && MatchSpec::GetLandIndestructible() && simData.m_Bore > 0.0f) {
    char szLine[200];
    std::snprintf(
        szLine, sizeof(szLine),
        "Shot[%d]: Rejecting Bunker Buster hit at (%.0f/%.0f) because of indestructible land (land amount: "
        "%.0f).\n",
        shot.uShotID, static_cast<double>(target.m_X), static_cast<double>(target.m_Y),
        static_cast<double>(simData.m_Bore));
    AIDebug::Print(szLine);
    simData.m_Bore = 0.0f;
  } else {
    ExplodeInto(simData, desc);
  }
  return false;
}

// Makes one candidate per target and works out the result directly, without a simulated fall. How
// it does so depends on whether the land can be destroyed.
bool AIShotMan::StartNextDonkeyTest(int32_t, AIShotSimData& simData, AIShot& shot) {
  using namespace AIShotManGeneratorsLocal;
  ++m_TargetCursor;
  if (m_TargetCursor >= static_cast<int32_t>(m_NumTargets)) return true;
  const Target& target = m_Targets[m_TargetCursor];
  shot.Reset();
  // Both donkeys are tested as the plain donkey.
  shot.EquipID = EquipEnum::kEquip_Donkey;
  // The cursor has already moved on, so false drops only this target. The bunker buster's
  // generator ends the weapon in the same case.
  if (!ChooseLaunchNode(simData.m_SimID, shot, -1, 2)) return false;  // no candidate this time
  // The launch position is then overwritten with that of node 0, and facing and angle are fixed,
  // so candidates differ by their target and not by where the creature stands.
  const AINode* pStart = m_pNodes->GetNode(0);
  shot.fLaunchPos[0] = pStart->m_X;
  shot.fLaunchPos[1] = pStart->m_Y;
  shot.uFacing = 0;
  shot.fAimAngle = 0.0f;
  PlacePhantomForShot(simData.m_SimID, shot);
  shot.fTargetPos[0] = target.m_X;
  shot.fTargetPos[1] = target.m_Y;
  shot.pTarget = target.m_pZarn;
  shot.fImpactPos[0] = target.m_X;
  shot.fImpactPos[1] = target.m_Y;
  AssignShotID(shot);
  if (MatchSpec::IsAlive() && MatchSpec::GetLandIndestructible()) {
    // It lands on the surface below the target.
    float y = target.m_Y;
    while (y > -4096.0f && !LandscapeCollisionMask::IsSolidAtWorld(target.m_X, y - 1.0f)) y -= 1.0f;
    // Only the explosion at the surface counts in this case, so a target high above the land may
    // lie outside its range.
    ExplodeInto(simData, ExplosionAt(EquipEnum::kEquip_Donkey, simData.m_SimID, target.m_X, y));
    return false;
  }
  // No physics: it falls through everything onto the target's column.
  const ExplosionDesc desc = ExplosionAt(EquipEnum::kEquip_Donkey, simData.m_SimID, target.m_X, target.m_Y);
  const float fRange = desc.GetRange(), fShock = desc.m_ShockDamageMax;
  if (!(fRange > 0.0f)) QebAssertFailed("AIShotManGenerators", __LINE__, "fExpRange > 0.0f");
  if (!(fShock > 0.0f)) QebAssertFailed("AIShotManGenerators", __LINE__, "fExpShock > 0.0f");
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pMe = pZarns != nullptr ? pZarns->GetCurrentZarnEntity(-1) : nullptr;
  for (int32_t i = 0; pZarns != nullptr && i < pZarns->GetNumZarns(); ++i) {
    Zarn* p = pZarns->GetZarnEntity(i);
    if (p == nullptr || !p->IsInPlay(false, false)) continue;
    const CollisionVec2 at = p->GetPosition();
    // Height is ignored because the donkey breaks through the whole column: a creature within the
    // range sideways takes the full shock damage, however far above or below the target. Friends
    // and the shooter are recorded too.
    if (std::fabs(at.x - target.m_X) <= fRange) simData.RecordHit(p, desc, fShock);
    // Distances are kept squared, which is enough for finding the smallest: 30 across and 40 up
    // give 2500, not 50. Unlike the hit test, this one includes the height.
    const float d2 = (at.x - target.m_X) * (at.x - target.m_X) + (at.y - target.m_Y) * (at.y - target.m_Y);
    if (p == pMe) {
      if (d2 < simData.m_ClosestToCurrent) simData.m_ClosestToCurrent = d2;
    } else if (!AIMan::AreEntitiesEnemies(pMe, p) && d2 < simData.m_ClosestToFriend) {
      simData.m_ClosestToFriend = d2;
    }
  }
  return false;
}

// Needs no solved power, so the first launch node found gives a candidate and there is no loop of
// attempts.
bool AIShotMan::StartNextHomingTest(int32_t iEquip, AIShotSimData& simData, AIShot& shot) {
  if (AIShotManGeneratorsLocal::TestsPerWeapon(iEquip) < static_cast<int32_t>(m_TestsStarted)) return true;
  if (m_NumTargets == 0) return true;
  shot.Reset();
  shot.EquipID = iEquip;
  if (!ChooseLaunchNode(simData.m_SimID, shot, -1, 2)) return true;
  const uint32_t uTarget = RandomInt() % m_NumTargets;
  shot.fTargetPos[0] = m_Targets[uTarget].m_X;
  shot.fTargetPos[1] = m_Targets[uTarget].m_Y;
  PlacePhantomForShot(simData.m_SimID, shot);
  // Both homing kinds aim within the homing missile's wedge.
  AIShot wedge;
  wedge.Reset();
  wedge.EquipID = EquipEnum::kEquip_HomingMissile;
  ReadWedge(wedge);
  shot.fMinAimAngle = wedge.fMinAimAngle;
  shot.fMaxAimAngle = wedge.fMaxAimAngle;
  // A random lob; the homing does the rest.
  const float a = RandomFloat() * 30.0f + RandomFloat() * 30.0f + RandomFloat() * 30.0f;
  shot.fAimAngle = shot.uFacing == 0 ? -a : a;
  shot.fPower = RandomFloat();
  shot.bVariablePower = 1;
  // Comes after angle and phantom are set, as in the other launchers, and before the simulation
  // starts from the shot.
  ComputeLaunchOffset(shot);
  AssignShotID(shot);
  StartPayloadSimulation(simData, shot);
  return false;
}
