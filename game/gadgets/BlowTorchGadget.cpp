/*
 * Drives a torch that burns for a set time, blasting entities and cutting land along the aim while
 * it pulls its owner forward. UpdateGadget runs a state machine: Ready waits for fire, FirstBurn
 * and Burning advance the flame a step per tick, Ending cleans up once, and Done is idle. A burn
 * with uses left goes back to Ready instead of Ending. Progress lives in m_TorchLd, which is saved
 * and restored as raw bytes. Params and torch positions have y growing downwards, while blast
 * centres, aim vectors and sounds have y growing upwards, hence the many sign changes. In a
 * simulation the game state advances, but sounds, statistics and turn changes are skipped.
 */
#include "game/gadgets/BlowTorchGadget.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "common/worldsystem/WS_System.h"
#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetDebugDraw.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/progression/StatsMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"

static const GUID CLSID_BlowTorchGadget = {0xA3B56784, 0xDB62, 0x4353, {0x96, 0xF7, 0xB7, 0xE9, 0x8F, 0x15, 0x22, 0x3D}};
static const QebClassInfo s_BlowTorchGadgetInfo = {"BlowTorchGadget", 0, sizeof(BlowTorchGadget),
                                                   &CLSID_BlowTorchGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BlowTorchGadget::c_class(&s_BlowTorchGadgetInfo, &PunchGadget::c_class,
                                      &QebCreateTracked<BlowTorchGadget>, kCategoryEntity, nullptr);

// Clearing the whole struct zeroes any padding as well as the fields, so its raw bytes are defined
// from the start. TorchData has to stay plain data, since this and RestoreData treat it as bytes.
BlowTorchGadget::BlowTorchGadget() { std::memset(&m_TorchLd, 0, sizeof(m_TorchLd)); }

// The null test keeps a repeated Initialize from creating a second sound. A simulation creates
// none, so m_pTorchSound may be null and is tested before it is used directly.
void BlowTorchGadget::Initialize() {
  PunchGadget::Initialize();
  if (!IsInSimulation() && m_pTorchSound == nullptr) m_pTorchSound = BaseSound::Create("", this).Get();
  m_TorchLd.m_ReleaseSoundDue = 0;
  m_TorchLd.m_ReleaseX = m_TorchLd.m_ReleaseY = 0.0f;
}

void BlowTorchGadget::Select(GadgetParams* pParams) {
  PunchGadget::Select(pParams);
  TorchData& d = m_TorchLd;
  d.m_State = kTorch_Ready;
  d.m_TickCounter = 0;
  ReadTweakText("ReleaseSound", m_strReleaseSound);
  ReadTweakValue("Duration", m_fDuration);
  ReadTweakValue("BurnSpeed", m_fBurnSpeed);
  // One use is the value in place before the tweak is read.
  uint32_t uUses = 1;
  ReadTweakUInt("NumberOfUses", uUses);
  d.m_UsesAllowed = uUses;
  d.m_UsesMade = 0;
  d.m_DamageDealt = 0;
  d.m_NextGibletTime = 0.0f;
  // These assignments drop what an earlier selection read. An interval of 0 means that
  // SpawnLandGiblets throws nothing.
  m_fGibletFrequencyScale = 1.0f;
  m_fGibletVelocityScale = 0.0f;
  m_fGibletSpawnInterval = 0.0f;
  ReadTweakValue("GibletFrequencyScale", m_fGibletFrequencyScale);
  ReadTweakValue("GibletVelocityScale", m_fGibletVelocityScale);
  ReadTweakValue("GibletSpawnInterval", m_fGibletSpawnInterval);
  LoadScreenEffects("ExplosionEffect");
}

// Pairs with StartDigTimer in UpdateReady. Both skip simulations, so a player's statistics count
// real digging alone.
void BlowTorchGadget::StopDigTimer() {
  if (IsInSimulation()) return;
  if (StatsMan* pStats = StatsMan::GetInstance()) pStats->StopDigTimer();
}

// Takes a y-up world position. The release sound is not played here but noted in m_TorchLd, and
// the next LogicUpdate plays it. When the torch sound is no longer playing nothing is noted, so a
// second call for the same burn, as from Finish, does not repeat the release sound.
void BlowTorchGadget::StopTorchSound(float fWorldX, float fWorldY) {
  if (IsInSimulation() || m_pTorchSound == nullptr || !m_pTorchSound->IsPlaying()) return;
  m_pTorchSound->Stop(1);
  m_TorchLd.m_ReleaseSoundDue = 1;
  m_TorchLd.m_ReleaseX = fWorldX;
  m_TorchLd.m_ReleaseY = fWorldY;
}

int32_t BlowTorchGadget::UpdateTrailEffect(const GadgetParams& rParams) {
  // The flame burns at the torch's nozzle: the "muzzleLocator" of the
  // owner's meshes, or where the vehicle is when one holds the torch. Where
  // neither is known (no poser, the meshes not loaded) it stays where the
  // base puts it, at the owner and the trail offset. It points along the aim.
  const int32_t iTrail = BaseGadget::UpdateTrailEffect(rParams);
  // -1 means there is no trail effect, so there is no handle to place or turn.
  if (iTrail == -1) return iTrail;
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    float afAt[3] = {0.0f, 0.0f, 0.0f};
    bool bPlaced = false;
    if (rParams.m_VehicleIndex == -1) {
      bPlaced = GetOwnerLocatorPosition(kMuzzleLocator, afAt);
    } else if (VehicleMan* pVehicles = VehicleMan::GetInstance()) {
      if (BaseVehicle* pVehicle = pVehicles->GetVehicle(rParams.m_VehicleIndex, -1)) {
        const CollisionVec2 v = pVehicle->GetPosition();
        afAt[0] = v.x;
        afAt[1] = v.y;
        bPlaced = true;
      }
    }
    if (bPlaced) pEffects->SetPosition(iTrail, afAt);
    // The exchange returns the old value, so only the first caller in the process gets false and
    // writes the log line.
    static std::atomic<bool> s_bSaid{false};
    if (bPlaced && rParams.m_VehicleIndex == -1 && !s_bSaid.exchange(true))
      MatchFlowLog("BlowTorchGadget: the flame burns at the owner's %s (said once)", kMuzzleLocator);
  }
  TurnTrailWithAim(iTrail, rParams);
  // Over the network the flame is left out of the logical data: the
  // devices need not agree on it.
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame())
    if (EffectsMan* pEffects = EffectsMan::GetInstance()) pEffects->ExcludeFromSnapshot(iTrail);
  return iTrail;
}

void BlowTorchGadget::SetOwnerTorchAngle(bool bOn, float fDegrees) {
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->SetTorchAngle(bOn, fDegrees);
}

void BlowTorchGadget::Deselect(GadgetParams* pParams) {
  PunchGadget::Deselect(pParams);
  if (m_TorchLd.m_State == kTorch_Burning) Finish(pParams);
  // Catches a sound that is still playing when Finish did not run or did not stop it. This path
  // notes no release sound.
  if (!IsInSimulation() && m_pTorchSound != nullptr && m_pTorchSound->IsPlaying()) m_pTorchSound->Stop(1);
  SetOwnerTorchAngle(false, 0.0f);
  m_TorchLd.m_TickCounter = 0;
}

// A burning torch is only marked here. Finish needs the gadget params to halt the owner, so it
// runs from the next UpdateGadget. A torch that is merely Ready has nothing burning and goes
// straight to Done.
void BlowTorchGadget::OnTurnEnding() {
  PunchGadget::OnTurnEnding();
  TorchData& d = m_TorchLd;
  if (d.m_State == kTorch_Ready) {
    d.m_State = kTorch_Done;
  } else if (d.m_State == kTorch_FirstBurn || d.m_State == kTorch_Burning) {
    d.m_State = kTorch_Ending;
    StopDigTimer();
  }
}

// Calls BaseGadget's update directly and so passes over PunchGadget's. Aim input is processed
// before the switch, so a burning tick uses the current aim. A state set during one call is acted
// on in the next: the tick that accepts fire does no blasting yet.
void BlowTorchGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->ProcessAimInput(rParams);
  switch (m_TorchLd.m_State) {
    case kTorch_Ready:
      UpdateReady(rParams);
      UpdateOwnerPose(rParams);
      break;
    case kTorch_FirstBurn:
    case kTorch_Burning:
      UpdateBurning(rParams);
      UpdateOwnerPose(rParams);
      break;
    case kTorch_Ending:
      // The pose is reset before Finish because Finish moves the state to Done, after which this
      // case is not reached again.
      ResetOwnerPose();
      Finish(&rParams);
      break;
    case kTorch_Done:
      break;
    default:
      Report(__LINE__, "0 && \"Invalid BlowTorchGadget state\"");
      break;
  }
}

void BlowTorchGadget::UpdateReady(GadgetParams& rParams) {
  TorchData& d = m_TorchLd;
  // After a use that blasted something the owner is held (no moves, the
  // turn clock stopped) while the turn's damage is still to be shown; the
  // turn ending finishes the torch. Once the damage is gone the owner may
  // move and use the torch again.
  if (!IsInSimulation() && d.m_DamageDealt != 0) {
    BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
    if (IsDamageTakenThisTurn()) {
      if (rParams.m_OwnerFlags.Get(16)) {
        d.m_State = kTorch_Ending;
        StopDigTimer();
      } else {
        if (pTurn != nullptr) pTurn->SetTurnTimerRunning(false);
        for (int32_t iFlag : {GadgetParams::kInput_MoveA, GadgetParams::kInput_MoveB, GadgetParams::kInput_MoveC})
          rParams.m_InputFlags.Set(iFlag, false);
      }
    } else {
      // Clearing the flag here makes the release happen once. Fire is not looked at until the
      // following tick, because of the return below.
      d.m_DamageDealt = 0;
      if (pTurn != nullptr) pTurn->SetTurnTimerRunning(true);
      for (int32_t iFlag : {GadgetParams::kInput_MoveA, GadgetParams::kInput_MoveB, GadgetParams::kInput_MoveC})
        rParams.m_InputFlags.Set(iFlag, true);
    }
    return;
  }
  if (!TakeAimedFireEdge(rParams)) return;
  // The first use must pass CanDeploy. Later uses ask CanDeployInMotion instead, as the owner may
  // still be moving from the burn before.
  if (!(d.m_UsesMade == 0 ? CanDeploy(rParams) : CanDeployInMotion(rParams))) return;
  StartBurn(rParams, m_pTorchSound);
  bool bDebug = false;
  ReadTweakBool("DebugLines", bDebug);
  // The end is an absolute time: a burn started at time 10 with a duration of 3 ends on the first
  // tick later than 13.
  d.m_BurnEnd = rParams.m_Time + m_fDuration;
  // Speed becomes distance per tick. If a tick were 0.02 long, a speed of 50 would give a step of
  // 1.
  d.m_StepLength = m_fBurnSpeed * TaskMan::kLogicStep;
  d.m_DebugLines = bDebug ? 1 : 0;
  // The torch keeps its own position from here on. It leads, and the owner is drawn after it.
  d.m_PosX = rParams.m_PosX;
  d.m_PosY = rParams.m_PosY;
  d.m_State = kTorch_FirstBurn;
  if (!IsInSimulation()) {
    if (StatsMan* pStats = StatsMan::GetInstance()) pStats->StartDigTimer();
    d.m_TickCounter = 0;
  }
  ++d.m_UsesMade;
  // One handle for the whole use, so that the explosion's repeat-hit limits
  // see each tick's blast as the same explosion.
  const XVector2f c = GetTargetCentreFor(rParams, d.m_PosX, d.m_PosY);
  SetupExplosionDesc(c.x, c.y, true);
}

// Cancels the owner's motion and pins it where it stands. As elsewhere in this class, request flag
// 6 goes with m_OutVelX and m_OutVelY, and flag 7 with m_OutPosX and m_OutPosY; a value written
// without its flag is not marked as requested. Finish follows on the next update.
void BlowTorchGadget::EndUseUnderWater(GadgetParams& rParams) {
  rParams.m_RequestFlags.Set(6, true);
  rParams.m_OutVelX = -rParams.m_VelX;
  rParams.m_OutVelY = -rParams.m_VelY;
  rParams.m_RequestFlags.Set(7, true);
  rParams.m_OutPosX = rParams.m_PosX;
  rParams.m_OutPosY = rParams.m_PosY;
  rParams.m_RequestFlags.Set(8, true);
  rParams.m_RequestFlags.Set(9, false);
  m_TorchLd.m_State = kTorch_Ending;
  StopDigTimer();
}

void BlowTorchGadget::UpdateBurning(GadgetParams& rParams) {
  TorchData& d = m_TorchLd;
  const float t = rParams.m_Time;
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->SetReticleVisible(false);
  ApplyAimInput(rParams, 0.0f, false);
  StartOwnerFirePose();
  // Outside a vehicle a torch left far behind the owner catches up with it.
  if (rParams.m_VehicleIndex == -1) {
    const float dx = d.m_PosX - rParams.m_PosX, dy = d.m_PosY - rParams.m_PosY;
    // Squared distances avoid a square root. With a step of 1 the limit is 5 units: a torch 6 away
    // gives 36 > 25 and snaps back to the owner.
    const float fFar = 5.0f * d.m_StepLength;
    if (dx * dx + dy * dy > fFar * fFar) {
      d.m_PosX = rParams.m_PosX;
      d.m_PosY = rParams.m_PosY;
    }
  }
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  // Taken after the catch-up above, so the blast centre belongs to the corrected torch position.
  const XVector2f c = GetTargetCentreFor(rParams, d.m_PosX, d.m_PosY);
  // Without an aim helper the torch points straight up.
  XVector2f u{0.0f, 1.0f};
  const float fAim = m_pAimAngleHelper != nullptr ? m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, &u) : 0.0f;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // With y growing downwards, the owner is above water while the level is at or beyond its y. The
  // huge fallback therefore means there is no water to be under.
  const float fWaterLegacy = pTurn != nullptr ? pTurn->GetWaterLevel(true) : 1.0e9f;

  // Blocked by the landscape.
  if (rParams.m_OwnerFlags.Get(kOwner_PositionRefused)) {
    // For a unit vector, y below -0.99 is an aim within about 8 degrees of straight down.
    if (u.y < -0.99f || fWaterLegacy >= rParams.m_PosY) {
      rParams.m_InputFlags.Set(4, false);
      d.m_Blocked = 1;
    } else if (d.m_State == kTorch_Burning) {
      // Under water: digging straight down is given a few more ticks.
      ++d.m_TickCounter;
      // The centre has y growing upwards, so a drop of more than 0.1 at the same x is a vertical
      // descent. It survives four refused ticks in a row and ends on the fifth; other motion ends
      // on the first.
      const uint32_t uLimit = (d.m_LastCentreY - c.y > 0.1f && d.m_LastCentreX == c.x) ? 4u : 0u;
      if (d.m_TickCounter > uLimit) {
        EndUseUnderWater(rParams);
        return;
      }
    }
  } else {
    d.m_TickCounter = 0;
    d.m_Blocked = 0;
  }
  for (int32_t iFlag : {4, GadgetParams::kInput_MoveA, GadgetParams::kInput_MoveB, GadgetParams::kInput_MoveC})
    rParams.m_InputFlags.Set(iFlag, false);
  UpdateTrailEffect(rParams);
  // A refusal matters only in mid-air. An owner standing on the ground goes on burning even though
  // its last position was refused.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround)) d.m_Blocked = 0;
  if (d.m_Blocked != 0) {
    if (u.y > -0.99f || (GetInputState(kInput_Fire) & 0xA0) != 0) {
      d.m_Blocked = 0;
      m_Ld.m_Input.Consume(kInput_Fire);
      d.m_State = kTorch_Ending;
      StopDigTimer();
      return;
    }
    // Aiming straight down in the air: the owner drops through.
    d.m_PosX = rParams.m_PosX + rParams.m_VelX;
    d.m_PosY = rParams.m_PosY + rParams.m_VelY;
    rParams.m_RequestFlags.Set(7, true);
    rParams.m_OutPosX = d.m_PosX;
    rParams.m_OutPosY = d.m_PosY;
    rParams.m_RequestFlags.Set(8, true);
    rParams.m_RequestFlags.Set(9, false);
    m_fDuration += TaskMan::kLogicStep;
    return;
  }

  // Burning.
  XVector2f s{u.x * d.m_StepLength, -u.y * d.m_StepLength};
  ExplosionDesc e = SetupExplosionDesc(c.x, c.y, false);
  e.m_DamageGroup = rParams.m_OwnerCollisionID;
  DrawTargetCross(d.m_DebugLines != 0, c, 2.0f, kTorchDebugLayer);
  d.m_LastCentreX = c.x;
  d.m_LastCentreY = c.y;
  d.m_LastCentreZ = 0.0f;
  m_uLastBlasts = 0;
  const XVector2f size = m_vTargetSize;
  if (PhysicsMan* pPhysics = GetOwnerPhysicsMan()) {
    for (uint32_t i = 0; i < pPhysics->GetNumEntities(); ++i) {
      PhysicsEntity* pEntity = pPhysics->PeekEntity(i);
      if (pEntity == nullptr) continue;
      const int32_t iType = pEntity->getTaskType();
      if (!GadgetEntityScan::IsMeleeCandidate(iType)) continue;
      if (!m_bCanPunchSelf &&
          GadgetEntityScan::IsOwnEntity(pEntity, rParams.m_CreatureIndex, rParams.m_VehicleIndex, false))
        continue;
      const CollisionVec2 lp = pEntity->GetLegacyPosition();
      // A box test in which size holds half extents. An entity at legacy y -95 stands at 95 in the
      // centre's terms, so with a centre y of 100 and a size.y of 10 the difference of 5 is a hit.
      if (std::fabs(lp.x - c.x) > size.x || std::fabs(-lp.y - c.y) > size.y) continue;
      if (iType == TaskType_Crate) {
        // From a vehicle the crate goes to its occupant: the vehicle's
        // owner creature is the params' creature.
        GadgetEntityScan::OfferCrate(pEntity, rParams.m_CreatureIndex, GetSimulationID());
      }
      if ((iType == TaskType_StaticGun || iType == TaskType_Vehicle) && (s.x != 0.0f || s.y != 0.0f)) {
        // The torch does not advance into a vehicle in front of it.
        const float vx = lp.x - rParams.m_PosX, vy = lp.y - rParams.m_PosY;
        // The sign of the dot product tells front from back. With a step of (1, 0), a vehicle 3
        // units to the right gives 3 and stops the advance, while one 3 units to the left gives -3
        // and does not. The vehicle is still blasted below.
        if (vx * s.x + vy * s.y >= 0.0f) s = {0.0f, 0.0f};
      }
      pEntity->ApplyExplosion(e);
      // Set for whatever was in the box, crates included, without asking what the blast did to it.
      // UpdateReady holds the owner on the strength of this flag.
      d.m_DamageDealt = 1;
      ++m_uLastBlasts;
    }
  }
  if (ExplosionMan* pExplosions = ExplosionMan::GetInstance(); pExplosions != nullptr && e.GougesLand())
    pExplosions->DamageLand(e, false);
  SpawnLandGiblets(t, c);

  bool bStop = false;
  if ((GetInputState(kInput_Fire) & 0xA0) != 0) {
    // Consumed so that the press which ends this burn is spent here.
    m_Ld.m_Input.Consume(kInput_Fire);
    bStop = true;
  }
  // Tested after the blast, so the last tick of a use still burns.
  if (t > d.m_BurnEnd || bStop) {
    rParams.m_RequestFlags.Set(6, true);
    rParams.m_OutVelX = rParams.m_OutVelY = 0.0f;
    if (d.m_UsesMade < d.m_UsesAllowed) {
      d.m_State = kTorch_Ready;
    } else {
      d.m_State = kTorch_Ending;
      StopDigTimer();
    }
    StopTrailEffect(false);
    StopTorchSound(rParams.m_PosX, -rParams.m_PosY);
    // What the use blasted counts as the turn's damage from here.
    if (!IsInSimulation() && d.m_DamageDealt != 0)
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetDamagePending(true);
    return;
  }

  // The torch advances.
  rParams.m_RequestFlags.Set(7, true);
  // The position asked for is where the torch is now, and the velocity below carries the owner to
  // its next spot. With the torch at x 10, a step of 1 and the owner at 9.5, the velocity is 1.5,
  // which also makes up the lag.
  rParams.m_OutPosX = d.m_PosX;
  rParams.m_OutPosY = d.m_PosY;
  rParams.m_RequestFlags.Set(8, true);
  rParams.m_RequestFlags.Set(9, false);
  if (rParams.m_VehicleIndex == -1) {
    rParams.m_RequestFlags.Set(6, true);
    rParams.m_OutVelX = d.m_PosX + s.x - rParams.m_PosX;
    rParams.m_OutVelY = d.m_PosY + s.y - rParams.m_PosY;
  }
  const float l = GetInputValue(kInput_Left), r = GetInputValue(kInput_Right);
  // One side must pass the threshold while the other does not, so holding both leaves the facing
  // alone.
  if (l > 0.25f && r <= 0.25f) {
    rParams.m_RequestFlags.Set(3, true);
    rParams.m_OutFacing = 0;
  } else if (r > 0.25f && l <= 0.25f) {
    rParams.m_RequestFlags.Set(3, true);
    rParams.m_OutFacing = 1;
  }
  const float nx = d.m_PosX + s.x, ny = d.m_PosY + s.y;
  const XVector2f nw{nx, -ny};
  bool bHard = false;
  // The land ahead is probed only when the owner's last position was not accepted. The square is
  // as wide as the gouge: a radius of 15 gives a side of 30 and 3 divisions.
  if (!rParams.m_OwnerFlags.Get(kOwner_PositionAccepted)) {
    const int32_t w = GadgetEntityScan::WholeUnit(2.0f * e.m_LandGougeRadius);
    // A small gouge still samples its rectangle once; a huge one no more
    // than 64 times a side.
    const uint32_t uDivisions = w / 10 > 0 ? (w / 10 < 64 ? static_cast<uint32_t>(w / 10) : 64u) : 1u;
    if (WS_System* pWorld = WS_System::PeekInstance())
      bHard = pWorld->GetCollisionManager().TestRect(GadgetEntityScan::WholeUnit(nw.x), GadgetEntityScan::WholeUnit(nw.y),
                                                     w, w, uDivisions, nullptr);
  }
  const float fWaterWorld = pTurn != nullptr ? pTurn->GetWaterLevel(false) : -1.0e9f;
  const bool bInside = nw.x >= world.left && nw.x <= world.right && nw.y >= world.bottom && nw.y <= world.top &&
                       nw.y > fWaterWorld;
  // Indestructible land stops the torch where it is: it cannot be cut.
  if (bInside && !bHard) {
    d.m_PosX = nx;
    d.m_PosY = ny;
  }
  SetOwnerTorchAngle(true, fAim);
  if (!IsInSimulation() && m_pTorchSound != nullptr && m_pTorchSound->IsPlaying())
    m_pTorchSound->SetPosition(XVector2f{rParams.m_PosX, -rParams.m_PosY});
  // Reached only by a tick that burned through to the end. Until then the torch is in its first
  // burn, and refused ticks under water are not counted against it.
  if (d.m_State == kTorch_FirstBurn) d.m_State = kTorch_Burning;
}

// Throws debris from the torch towards the blast centre, at most once per interval.
void BlowTorchGadget::SpawnLandGiblets(float fTime, const XVector2f& c) {
  TorchData& d = m_TorchLd;
  // A NaN interval compares false and throws nothing.
  if (!(m_fGibletSpawnInterval > 0.0f) || !(fTime > d.m_NextGibletTime)) return;
  const CollisionVec2 at = LegacyLandscape::WorldToLegacy(c.x, c.y);
  const float dx = at.x - d.m_PosX, dy = at.y - d.m_PosY;
  const float fLength = std::sqrt(dx * dx + dy * dy);
  // A centre exactly on the torch gives no direction and would divide by zero below.
  if (!(fLength > 0.0f) || !std::isfinite(fLength)) {
    QEB_ASSERT(!"x * x + y * y != 0.0f");
    return;
  }
  // Moved on before the simulation test, so this saved time advances alike in a simulation and in
  // real play.
  d.m_NextGibletTime = fTime + m_fGibletSpawnInterval;
  // Giblets are logical pieces: a thinking computer player throws none.
  if (IsInSimulation()) return;
  // Dividing by the length leaves only the direction: an offset of (3, 4) has length 5, so a
  // velocity scale of 10 throws at (6, 8).
  const float fScale = m_fGibletVelocityScale / fLength;
  if (LandscapeMan* pLand = LandscapeMan::GetInstance())
    pLand->SpawnGiblets(at, {dx * fScale, dy * fScale}, m_fGibletFrequencyScale);
}

// Ends the torch for good, from the Ending state or from Deselect in mid-burn. Null params are
// accepted: the owner is then not halted, and the release sound is placed at the torch's last
// position instead of the owner's.
void BlowTorchGadget::Finish(GadgetParams* pParams) {
  if (pParams != nullptr) {
    pParams->m_InputFlags.Set(4, false);
    pParams->m_RequestFlags.Set(6, true);
    pParams->m_OutVelX = pParams->m_OutVelY = 0.0f;
  }
  StopScreenEffects();
  SetOwnerTorchAngle(false, 0.0f);
  StopTrailEffect(false);
  if (pParams != nullptr)
    StopTorchSound(pParams->m_PosX, -pParams->m_PosY);
  else
    StopTorchSound(m_TorchLd.m_PosX, -m_TorchLd.m_PosY);
  OnCompletion();
  m_TorchLd.m_State = kTorch_Done;
}

float BlowTorchGadget::LogicUpdate(float fLogicalTime) {
  PunchGadget::LogicUpdate(fLogicalTime);
  TorchData& d = m_TorchLd;
  if (!IsInSimulation() && d.m_ReleaseSoundDue != 0) {
    if (!m_strReleaseSound.empty())
      SoundMan::PlaySoundAt(m_strReleaseSound.c_str(), XVector2f{d.m_ReleaseX, d.m_ReleaseY});
    // Cleared even when no sound is named, so a request does not linger into a later update.
    d.m_ReleaseSoundDue = 0;
  }
  return TaskMan::kLogicStep;
}

// ---- logical data ----

bool BlowTorchGadget::IsValidData(const TorchData& d) {
  // A NaN would get past the ordinary tests in this class. With a NaN m_BurnEnd, for one, t >
  // m_BurnEnd is never true and the burn would not time out.
  const float afValues[] = {d.m_StepLength,  d.m_BurnEnd,     d.m_PosX,     d.m_PosY,     d.m_LastCentreX,
                            d.m_LastCentreY, d.m_LastCentreZ, d.m_ReleaseX, d.m_ReleaseY, d.m_NextGibletTime};
  for (float f : afValues)
    if (!std::isfinite(f)) return false;
  return d.m_State >= kTorch_Ready && d.m_State < kTorch_Max && d.m_UsesMade <= d.m_UsesAllowed &&
         d.m_DebugLines <= 1 && d.m_ReleaseSoundDue <= 1 && d.m_Blocked <= 1 && d.m_DamageDealt <= 1 &&
         d.m_TickCounter < 0x10000u;
}

FLOW_DATA_DEFINE_CHAIN(BlowTorchGadget, PunchGadget, m_TorchLd)
FLOW_DATA_DEFINE_NAMES(BlowTorchGadget, PunchGadget, m_TorchLd)

uint32_t BlowTorchGadget::RestoreData(const uint8_t* pIn) {
  // Checked in a local copy, so refused data leaves m_TorchLd as it was. This class's block comes
  // first and PunchGadget's chain follows it.
  TorchData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  // The whole chain is checked before any block is used.
  if (!IsValidData(own) || !PunchGadget::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "BlowTorchGadget", &m_TorchLd, pIn, kOwnDataSize);
  // The result is the number of bytes used by both blocks together.
  return kOwnDataSize + PunchGadget::RestoreData(pIn + kOwnDataSize);
}
