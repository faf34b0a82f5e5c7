/*
 * Carries the owner through one rising punch per selection: it waits for the fire input, flies
 * along a tweakable velocity while sweeping the fist's area for targets, hangs for a moment, then
 * waits for the owner to land. UpdateGadget runs one state of that sequence per call, and the
 * state, its timers and its one-shot flags share the block m_FireLd, which is restored ahead of
 * the PunchGadget data. Sounds are only requested by the state code; LogicUpdate plays them and
 * clears the requests. The same code runs inside AI simulations, where the fire mesh, sounds and
 * rumble are left out and the entities swept are the simulation's own.
 */
#include "game/gadgets/FirePunchGadget.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/gadgets/GadgetDebugDraw.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/StrikeSupport.h"
#include "game/match/BaseFlowLogic.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xrm/XResourceInstance.h"

static const GUID CLSID_FirePunchGadget = {0xA632C3D0, 0x95F7, 0x4907, {0xAF, 0x33, 0x69, 0x0C, 0x9C, 0x97, 0x0B, 0x9F}};
static const QebClassInfo s_FirePunchGadgetInfo = {"FirePunchGadget", 0, sizeof(FirePunchGadget),
                                                   &CLSID_FirePunchGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass FirePunchGadget::c_class(&s_FirePunchGadgetInfo, &PunchGadget::c_class,
                                      &QebCreateTracked<FirePunchGadget>, kCategoryEntity, nullptr);

namespace FirePunchGadgetLocal {
// The owner pose is refreshed at this period while climbing.
constexpr float kPosePeriod = 0.55f;
// How far below a falling owner the landing probe reaches.
constexpr int32_t kLandingProbe = 30;
constexpr float kPi = 3.1415927f;
}  // namespace FirePunchGadgetLocal

// The block is restored as raw bytes, so it is also cleared as raw bytes, any padding included.
FirePunchGadget::FirePunchGadget() { std::memset(&m_FireLd, 0, sizeof(m_FireLd)); }

// A repeated call keeps the mesh already made. Inside a simulation the pointer stays null, so code
// that uses the mesh has to test for that first.
void FirePunchGadget::Initialize() {
  PunchGadget::Initialize();
  if (!IsInSimulation() && m_pFireMesh == nullptr)
    m_pFireMesh = StrikeSupport::CreateChildMesh(this, "FirePunchGadget fire", "FAILED to create air strike plane mesh");
  m_FireLd.m_DropSoundDue = m_FireLd.m_ImpactSoundDue = 0;
  m_FireLd.m_HitFrontTargetsOnly = 0;
}

// Rearms everything that happens once per punch: the first-hit effects, the impact sound and the
// renewal of the flame on falling.
void FirePunchGadget::Select(GadgetParams* pParams) {
  PunchGadget::Select(pParams);
  // The fire mesh may still be burning out when the task tree suspends.
  EnableDeferredSuspend();
  FirePunchData& d = m_FireLd;
  d.m_State = kFirePunch_Ready;
  d.m_ImpactSoundPlayed = 0;
  d.m_Falling = 0;
  d.m_FirstHitPending = 1;
  bool bFront = false;
  ReadTweakBool("HitFrontTargetsOnly", bFront);
  d.m_HitFrontTargetsOnly = bFront ? 1 : 0;
  ReadTweakText("DropSound", m_strDropSound);
  ReadTweakText("PunchImpactSound", m_strImpactSound);
  // The fire's screen effects come with its mesh.
  std::string strFireMesh;
  // The mesh name is optional. Without it strFireMesh stays empty, the mesh is given no resource
  // here and the screen effects are loaded with a null name.
  if (const QebScript::Datum* pGadget = GetGadgetDatum();
      pGadget != nullptr && pGadget->Find("FireMeshName") != nullptr)
    ReadTweakText("FireMeshName", strFireMesh);
  if (!IsInSimulation() && m_pFireMesh != nullptr && !strFireMesh.empty()) {
    m_pFireMesh->SetResourceName(strFireMesh.c_str());
    m_pFireMesh->SetLayer(kFireLayer);
    StrikeSupport::PlayMeshAnim(m_pFireMesh, kBurnLoopAnim, true);
  }
  LoadScreenEffects(strFireMesh.empty() ? nullptr : "Fire");
  if (pParams != nullptr) pParams->m_InputFlags.Set(GadgetParams::kIsBatting, false);
}

void FirePunchGadget::Deselect(GadgetParams* pParams) {
  // The flame goes with the gadget (it would otherwise stay where the owner
  // last was); a fall has renewed it already.
  if (!IsInSimulation() && m_pFireMesh != nullptr) {
    if (m_FireLd.m_Falling == 0) m_pFireMesh->RecreateMeshInstance();
    m_pFireMesh->SetVisible(false);
  }
  PunchGadget::Deselect(pParams);
  // UpdateGadget normally rewrites this flag on each call, so a gadget put away in mid-punch has
  // to clear it itself.
  if (pParams != nullptr) pParams->m_InputFlags.Set(GadgetParams::kIsBatting, false);
}

// Reached from the end of the turn or from landing. Both paths require a state other than Done, so
// a finished punch is not completed a second time.
void FirePunchGadget::Complete() {
  m_FireLd.m_State = kFirePunch_Done;
  ResetOwnerPose();
  OnCompletion();
  StopTrailEffect(false);
}

// The base returns -1 when there is no trail to turn; otherwise its effect is rotated by half a
// turn about z.
int32_t FirePunchGadget::UpdateTrailEffect(const GadgetParams& rParams) {
  const int32_t iTrail = BaseGadget::UpdateTrailEffect(rParams);
  // The flames stream downwards from the rising fist.
  const float afRotation[3] = {0.0f, 0.0f, FirePunchGadgetLocal::kPi};
  if (iTrail != -1)
    if (EffectsMan* pEffects = EffectsMan::GetInstance()) pEffects->SetRotation(iTrail, afRotation);
  return iTrail;
}

// Calls BaseGadget's update directly, so PunchGadget's own version does not run. The order
// matters: the mesh and the batting flag follow the state as it was before the switch, while state
// flag 6 follows the state after it. On the call that accepts the fire input, batting is therefore
// still false and flag 6 is already true.
void FirePunchGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  FirePunchData& d = m_FireLd;
  UpdateFireMesh(rParams);
  // The end of the turn cuts the punch short in any unfinished state. As this comes before the
  // batting flag and the switch, both already see Done.
  if (rParams.m_OwnerFlags.Get(kOwner_TurnEnding) && d.m_State != kFirePunch_Done) Complete();
  UpdateFanfare(rParams);
  rParams.m_InputFlags.Set(GadgetParams::kIsBatting, d.m_State == kFirePunch_Flying || d.m_State == kFirePunch_Falling);
  switch (d.m_State) {
    case kFirePunch_Ready:
      UpdateReady(rParams);
      break;
    case kFirePunch_Flying:
      UpdateFlying(rParams);
      break;
    case kFirePunch_Falling:
      UpdateFalling(rParams);
      break;
    case kFirePunch_Done:
      break;
    default:
      Report(__LINE__, "0 && \"Invalid FirePunchGadget state\"");
      break;
  }
  rParams.m_StateFlags.Set(6, d.m_State == kFirePunch_Flying || d.m_State == kFirePunch_Falling);
}

void FirePunchGadget::UpdateFireMesh(const GadgetParams& rParams) {
  if (IsInSimulation() || m_pFireMesh == nullptr) return;
  const int32_t iState = m_FireLd.m_State;
  // In flight the flame shows whatever the owner does. While ready or falling it shows only if the
  // owner neither walks, jumps nor falls, and once done it is hidden.
  const bool bOwnerMoving = rParams.m_OwnerFlags.Get(GadgetParams::kOwner_Walking) ||
                            rParams.m_OwnerFlags.Get(GadgetParams::kOwner_Jumping) ||
                            rParams.m_OwnerFlags.Get(GadgetParams::kOwner_Falling);
  // The flame hangs at the owner's fist (the graphical update attaches it
  // to the "FireLocator" of the creature's mesh), so its own placement is
  // nothing but that locator's; once done it is off the owner and reset.
  m_pFireMesh->SetVisible(iState == kFirePunch_Flying || (iState != kFirePunch_Done && !bOwnerMoving));
  m_pFireMesh->SetPosition(0.0f, 0.0f, 0.0f);
  m_pFireMesh->SetRotation(0.0f, 0.0f, 0.0f);
}

void FirePunchGadget::UpdateReady(GadgetParams& rParams) {
  FirePunchData& d = m_FireLd;
  UpdateOwnerPose(rParams);
  if ((GetInputState(kInput_Fire) & 0xA0) == 0) return;
  // The press is used up before CanDeploy is asked, so a refused press does not fire the punch on
  // a later update.
  m_Ld.m_Input.Consume(kInput_Fire);
  if (!CanDeploy(rParams)) return;
  BookDeployment();
  const float t = rParams.m_Time;
  if (!IsInSimulation()) {
    d.m_DropSoundDue = 1;
    d.m_DropSoundX = rParams.m_PosX;
    // Owner positions have y running the other way from the world's: a m_PosY of 120 becomes -120
    // here.
    d.m_DropSoundY = -rParams.m_PosY;
  }
  XVector2f v{0.0f, 0.0f};
  float fPrePunch = 0.0f, fDuration = 0.0f;
  bool bDebug = false;
  ReadTweakVector("Velocity", v);
  ReadTweakVector("PushedDirection", m_PushedDirection);
  ReadTweakBool("DebugLines", bDebug);
  ReadTweakValue("PrePunchLength", fPrePunch);
  ReadTweakValue("Duration", fDuration);
  // The data's velocity is upwards in the world; a vehicle's owner takes it
  // as it stands.
  d.m_VelX = v.x;
  d.m_VelY = rParams.m_VehicleIndex != -1 ? v.y : -v.y;
  d.m_DebugLines = bDebug ? 1 : 0;
  // The mark has two uses: until this time a grounded owner winds up, and later it holds the time
  // of the last pose refresh.
  d.m_PoseMark = t + fPrePunch;
  d.m_FirstTestPending = 1;
  // A grounded owner gets the wind-up added so that the rise keeps its full length. With t = 10, a
  // wind-up of 0.2 and a duration of 0.8, the flight ends at 11.0 after rising from 10.2; an
  // airborne owner starts at once and ends at 10.8.
  d.m_FlightEnd = t + fDuration + (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround) ? fPrePunch : 0.0f);
  StartOwnerPose4();
  d.m_State = kFirePunch_Flying;
  StartScreenEffects();
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
}

void FirePunchGadget::UpdateFlying(GadgetParams& rParams) {
  FirePunchData& d = m_FireLd;
  const float t = rParams.m_Time;
  // Cleared before the wind-up test below, so these flags are off during the wind-up too.
  // UpdateFalling sets them again.
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, false);
  // The wind-up on the ground.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround) && d.m_PoseMark > t) return;
  UpdateTrailEffect(rParams);
  // With the mark at 10.2, the first refresh comes on the first update after 10.75, and the mark
  // then moves to that update's time.
  if (t - d.m_PoseMark > FirePunchGadgetLocal::kPosePeriod) {
    StartOwnerPose4();
    d.m_PoseMark = t;
  }
  StartOwnerFirePose();
  const XVector2f c = GetTargetCentreFor(rParams);
  const float dx = c.x - d.m_LastCentreX, dy = c.y - d.m_LastCentreY;
  // Reset on each flying update past the wind-up, so the count covers the latest sweep only and is
  // zero when none was made.
  m_uLastHits = 0;
  // A motionless area hits nothing new; a new punch tests its first area
  // even where the last one stopped (a climb blocked by land leaves the
  // fist where it started).
  if (d.m_FirstTestPending != 0 || dx * dx + dy * dy > 0.0f) {
    d.m_FirstTestPending = 0;
    DrawTargetCross(d.m_DebugLines != 0, c, 2.0f, GadgetDebugDraw::kDebugLayer);
    Sweep(rParams, c);
  }
  // Request flag 6 goes with the output velocity: it is set wherever this class writes m_OutVelX
  // and m_OutVelY, here and during the hang.
  rParams.m_RequestFlags.Set(6, true);
  // The area has already been swept when this is tested, so the update that ends the flight still
  // hits targets.
  if (t > d.m_FlightEnd) {
    rParams.m_OutVelX = rParams.m_OutVelY = 0.0f;
    d.m_State = kFirePunch_Falling;
    // The fire goes out as the fist comes down.
    StopScreenEffects();
    LoadScreenEffects(nullptr);
    float fBackFlip = 0.0f;
    ReadTweakValue("BackFlipLength", fBackFlip);
    const float fSincePose = t - d.m_PoseMark;
    // The time since the last pose refresh is added to the back flip. With t = 11.01, the mark at
    // 10.75 and a flip of 0.4, the hang ends at 11.01 + 0.4 + 0.26 = 11.67. A mark still in the
    // future, possible for an airborne owner with a short flight, adds nothing.
    d.m_HangEnd = t + fBackFlip + ((fSincePose > 0.0f && fSincePose < FirePunchGadgetLocal::kPosePeriod) ? fSincePose : 0.0f);
  } else {
    rParams.m_OutVelX = d.m_VelX;
    rParams.m_OutVelY = d.m_VelY;
  }
}

void FirePunchGadget::Sweep(GadgetParams& rParams, const XVector2f& c) {
  FirePunchData& d = m_FireLd;
  // Inside an AI simulation every blast carries the simulation's id, so
  // that nothing of the real match is hurt or cut.
  ExplosionDesc local = SetupExplosionDesc(c.x, c.y, IsInSimulation());
  // UpdateFlying compares the next centre with this one to tell whether the fist has moved.
  d.m_LastCentreX = c.x;
  d.m_LastCentreY = c.y;
  d.m_LastCentreZ = 0.0f;
  // An AI simulation sweeps its own simulation's entities, never the real
  // match's.
  PhysicsMan* pPhysics = GetOwnerPhysicsMan();
  // Without a physics manager the loop is empty, but the land below can still be gouged.
  const uint32_t uCount = pPhysics != nullptr ? pPhysics->GetNumEntities() : 0;
  const float fOwnerY = -rParams.m_PosY;
  const bool bLeft = rParams.m_Input.m_Facing == 0;
  const bool bRight = rParams.m_Input.m_Facing == 1;
  bool bHit = false;
  const CollisionRect area = GetPunchArea(c);
  GadgetEntityScan::WorldRectScan rects;
  for (uint32_t i = 0; i < uCount; ++i) {
    // The cheap tests first: most entities are far from the fist.
    PhysicsEntity* pEntity = pPhysics->PeekEntity(i);
    if (pEntity == nullptr) continue;
    const int32_t iType = pEntity->getTaskType();
    if (!GadgetEntityScan::IsMeleeCandidate(iType)) continue;
    CollisionRect r;
    if (!rects.Get(pEntity, r) || !GadgetEntityScan::Overlaps(r, area)) continue;
    const float fHalf = rects.GetMaskWidth() * 0.5f;
    if (!IsPunchCandidate(pEntity, rParams)) continue;
    // The crate is offered as soon as its rectangle overlaps the area, even if the finer area test
    // below then spares it from the blast.
    if (iType == TaskType_Crate) GadgetEntityScan::OfferCrate(pEntity, rParams.m_CreatureIndex, GetSimulationID());
    if (!IsInPunchArea(r, area, fOwnerY)) continue;
    const CollisionVec2 lp = pEntity->GetLegacyPosition();
    // A target is behind when its whole width lies on the owner's side of the fist's centre.
    // Facing right with the centre at x = 100, a target 30 wide at 80 reaches 95 and is behind; at
    // 90 it reaches 105 and is not.
    const bool bBehind = (bLeft && lp.x - fHalf > c.x) || (bRight && lp.x + fHalf < c.x);
    if (bBehind && d.m_HitFrontTargetsOnly != 0) continue;
    // The push is given for an owner facing right. Facing left mirrors it, and a target behind
    // mirrors it once more, so that it is thrown backwards: an x of 10 becomes -10 and then 10
    // again.
    XVector2f v = m_PushedDirection;
    if (bLeft) v.x = -v.x;
    if (bBehind) v.x = -v.x;
    // The blast is centred on the far side of the target from the push. A target at landscape
    // (200, 50) with a push of (10, 5) is at world (200, -50) and gets its blast at (190, -55),
    // from below left.
    ExplosionDesc blast = GetExplosionDescAt(lp.x - v.x, -lp.y - v.y);
    blast.m_DamageGroup = rParams.m_OwnerCollisionID;
    // The first hit loads the screen effects and rumbles the pads with the
    // gadget's explosion.
    if (d.m_FirstHitPending != 0 && !IsInSimulation()) {
      LoadPostProcessEffects();
      ExplosionMan::RumbleForExplosion(local);
    }
    // Cleared inside a simulation as well, although the effects above are skipped there.
    d.m_FirstHitPending = 0;
    if (iType == TaskType_StaticGun) GadgetEntityScan::EmptyStaticGun(pEntity, GetSimulationID());
    pEntity->ApplyExplosion(blast);
    if (IsInSimulation()) GadgetEntityScan::RecordSimulationHit(pEntity, blast);
    // With several targets in one sweep the last one hit sets where the impact sound plays.
    d.m_ImpactX = lp.x;
    d.m_ImpactY = -lp.y;
    bHit = true;
    ++m_uLastHits;
  }
  // The land is cut once per sweep, at the fist and not at the targets, and whether or not
  // anything was hit.
  if (local.GougesLand())
    if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) pExplosions->DamageLand(local, false);
  // One impact sound per selection, however many sweeps hit.
  if (bHit && d.m_ImpactSoundPlayed == 0) {
    if (!IsInSimulation()) d.m_ImpactSoundDue = 1;
    d.m_ImpactSoundPlayed = 1;
  }
}

void FirePunchGadget::UpdateFalling(GadgetParams& rParams) {
  FirePunchData& d = m_FireLd;
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, true);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, true);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, true);
  // The flag set just below makes this happen on the first falling update only; renewing the mesh
  // on each update would keep restarting it.
  if (d.m_Falling == 0 && !IsInSimulation() && m_pFireMesh != nullptr) m_pFireMesh->RecreateMeshInstance();
  d.m_Falling = 1;
  // Until the hang ends the owner is held still by a requested velocity of zero, and landing is
  // not tested.
  if (d.m_HangEnd > rParams.m_Time) {
    rParams.m_RequestFlags.Set(6, true);
    rParams.m_OutVelX = rParams.m_OutVelY = 0.0f;
    return;
  }
  // An owner already on the ground or in the sea finishes at once; the probe is for one still in
  // the air.
  if (!rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround) && !rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) {
    // The owner's collision id names it in its own physics: the
    // simulation's inside one.
    PhysicsMan* pPhysics = GetOwnerPhysicsMan();
    // The id is used as an index, so it is checked against both ends first. Without an entity
    // there is no probe, and the punch waits for the ground or sea flag, or for the end of the
    // turn.
    PhysicsEntity* pOwner = (pPhysics != nullptr && rParams.m_OwnerCollisionID >= 0 &&
                             static_cast<uint32_t>(rParams.m_OwnerCollisionID) < pPhysics->GetNumEntities())
                                ? pPhysics->PeekEntity(static_cast<uint32_t>(rParams.m_OwnerCollisionID))
                                : nullptr;
    bool bLanded = false;
    if (pOwner != nullptr) {
      const CollisionVec2 at = pOwner->GetLegacyPosition();
      // Landscape y grows downwards, so an owner at y = 400 is tested at 400 to 429, stopping at
      // the first contact.
      for (int32_t k = 0; k < FirePunchGadgetLocal::kLandingProbe && !bLanded; ++k)
        bLanded = pOwner->QueryCollisionAt(at.x, at.y + static_cast<float>(k)) != nullptr;
    }
    if (!bLanded) return;
  }
  Complete();
}

float FirePunchGadget::LogicUpdate(float fLogicalTime) {
  const float fDelay = PunchGadget::LogicUpdate(fLogicalTime);
  FirePunchData& d = m_FireLd;
  if (!IsInSimulation()) {
    if (d.m_DropSoundDue != 0) {
      StopHoldSound();
      if (!m_strDropSound.empty())
        SoundMan::PlaySoundAt(m_strDropSound.c_str(), XVector2f{d.m_DropSoundX, d.m_DropSoundY});
    }
    if (d.m_ImpactSoundDue != 0 && !m_strImpactSound.empty())
      SoundMan::PlaySoundAt(m_strImpactSound.c_str(), XVector2f{d.m_ImpactX, d.m_ImpactY});
    // Cleared even when a sound has no name, so that an old request cannot play after a name is
    // read later.
    d.m_DropSoundDue = d.m_ImpactSoundDue = 0;
  }
  return fDelay;
}

float FirePunchGadget::GraphicalUpdate(float fGraphicalTime) {
  const float fDelay = PunchGadget::GraphicalUpdate(fGraphicalTime);
  // A negative time means the flame is not showing. Resetting it here restarts the lifetime
  // animation from zero at the next appearance: shown first at 20.0, the flame is at 0.5 in its
  // clip at 20.5.
  if (m_pFireMesh == nullptr || !m_pFireMesh->HasMeshInstance() || !m_pFireMesh->IsVisible()) {
    m_fFireShownAt = -1.0f;
    return fDelay;
  }
  if (m_fFireShownAt < 0.0f) m_fFireShownAt = fGraphicalTime;
  m_pFireMesh->PlayInstanceAnimation(m_pFireMesh->GetAnimID(kLifetimeAnim), fGraphicalTime - m_fFireShownAt, 1.0f);
  AttachFireToOwner();
  return fDelay;
}

// GraphicalUpdate calls this only after checking the mesh, its instance and its visibility, so
// none of them is tested here.
void FirePunchGadget::AttachFireToOwner() {
  XResourceInstance* pFire = m_pFireMesh->GetInstance();
  if (m_FireLd.m_State == kFirePunch_Done) {
    // Off the owner, back at its own (reset) placement.
    if (XResourceInstance* pOwner = pFire->GetOwner()) pOwner->DetachChild(pFire);
    return;
  }
  // An instance with an owner is already hanging; otherwise hanging it is tried again on each
  // graphical update.
  if (pFire->GetOwner() != nullptr) return;
  ZarnPoser* pPoser = GetOwnerPoser();
  // Without the owner's mesh to hang on, the flame would burn at the
  // world's origin: it stays out of sight until it can hang.
  const bool bHung = pPoser != nullptr && pPoser->AttachMeshToCreature(m_pFireMesh, kFireLocator, false);
  pFire->SetVisible(bHung && m_pFireMesh->IsVisible());
  static std::atomic<bool> s_bSaid{false};
  // The exchange is reached only once the flame hangs, and the flag is shared by all gadgets of
  // this class, so the line is logged once per run and not once per punch.
  if (bHung && !s_bSaid.exchange(true))
    MatchFlowLog("FirePunchGadget: the flame hangs at the owner's %s (said once)", kFireLocator);
}

// The counterpart of the deferred suspend enabled in Select: the answer stays false until the fire
// mesh agrees. A simulation has no mesh or sound to wait for.
bool FirePunchGadget::IsReadyToSuspend() {
  if (IsInSimulation()) return true;
  StopHoldSound();
  return m_pFireMesh == nullptr || m_pFireMesh->IsReadyToSuspend();
}

// ---- logical data ----

bool FirePunchGadget::IsValidData(const FirePunchData& d) {
  const float afValues[] = {d.m_FlightEnd,   d.m_VelX,     d.m_VelY,     d.m_LastCentreX, d.m_LastCentreY,
                            d.m_LastCentreZ, d.m_ImpactX,  d.m_ImpactY,  d.m_PoseMark,    d.m_HangEnd,
                            d.m_DropSoundX,  d.m_DropSoundY};
  // A single NaN or infinity rejects the block, since such a time or position would spoil the
  // comparisons that drive the states.
  for (float f : afValues)
    if (!std::isfinite(f)) return false;
  const uint8_t aFlags[] = {d.m_ImpactSoundPlayed, d.m_DebugLines,   d.m_Falling,      d.m_FirstHitPending,
                            d.m_HitFrontTargetsOnly, d.m_DropSoundDue, d.m_ImpactSoundDue};
  // Flags are stored as bytes, and any value but 0 or 1 marks the data as damaged.
  for (uint8_t b : aFlags)
    if (b > 1) return false;
  // kFirePunch_Max is one past the last accepted state.
  return d.m_State >= kFirePunch_Ready && d.m_State < kFirePunch_Max;
}

FLOW_DATA_DEFINE_CHAIN(FirePunchGadget, PunchGadget, m_FireLd)
FLOW_DATA_DEFINE_NAMES(FirePunchGadget, PunchGadget, m_FireLd)

uint32_t FirePunchGadget::RestoreData(const uint8_t* pIn) {
  // Read into a local copy first, so a rejected block leaves the gadget as it was. Rejection still
  // returns the size of the whole chain, not zero.
  FirePunchData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  // The whole chain is checked before any block is used.
  if (!IsValidData(own) || !PunchGadget::IsValidChain(pIn + kOwnDataSize)) return GetDataSize();
  FlowData::Restore(this, "FirePunchGadget", &m_FireLd, pIn, kOwnDataSize);
  // This class's block comes first and PunchGadget's data follows directly, so the base reads from
  // kOwnDataSize onwards and its size is added to the result.
  return kOwnDataSize + PunchGadget::RestoreData(pIn + kOwnDataSize);
}
