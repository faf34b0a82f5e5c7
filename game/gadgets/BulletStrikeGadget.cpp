/*
 * Fires a run of bullets from a satellite high above the world, down a slanted line through the
 * player's target. UpdateGadget drives a state machine through targeting, fly-in, firing and
 * leaving to done, with Abort as the short way out; the timed steps hand over through end times
 * kept in the logical block. UpdateStrikePoint turns the helper's target into the firing point,
 * FireBullet traces from there, and LogicUpdate plays the fly-in and impact sounds flagged for it.
 * An AI simulation runs the same states without meshes, sounds or spread. Strike and target points
 * are stored with y negated (landscape), directions and the last impact with world y.
 */
#include "game/gadgets/BulletStrikeGadget.h"

#include "game/gadgets/StrikeSupport.h"
#include <cmath>
#include <cstring>
#include <memory>

#include "game/app/GuiTextLib.h"
#include "game/audio/BaseSound.h"
#include "game/audio/CommentaryMan.h"
#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/gadgets/DirectFireGadget.h"
#include "game/gadgets/LaserStrikeGadget.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/PhysicsEntity.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xmath/XTranscendental.h"

inline constexpr GUID CLSID_BulletStrikeGadget = {
    0x64496242, 0xF117, 0x40DB, {0xAE, 0xC4, 0xE8, 0xE5, 0xD9, 0xFD, 0xA4, 0xE5}};

static const QebClassInfo s_BulletStrikeGadgetInfo = {"BulletStrikeGadget", 0, sizeof(BulletStrikeGadget),
                                                      &CLSID_BulletStrikeGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass BulletStrikeGadget::c_class(&s_BulletStrikeGadgetInfo, &BaseGadget::c_class,
                                         &QebCreateTracked<BulletStrikeGadget>, kCategoryEntity, nullptr);

namespace BulletStrikeGadgetLocal {
constexpr float kPi = 3.1415927f;
// The interval LogicUpdate returns: sixty updates a second.
constexpr float kTick = 1.0f / 60.0f;
}  // namespace BulletStrikeGadgetLocal

BulletStrikeGadget::BulletStrikeGadget() {
  // Clears the padding as well as the fields, since the block is checksummed by address and size.
  // The -1 handles below mean "none", which zero would not, because zero passes IsValidData as a
  // real handle.
  std::memset(&m_BulletLd, 0, sizeof(m_BulletLd));
  m_BulletLd.m_ShellEffect = -1;
  m_BulletLd.m_ActivityHandle = -1;
  m_BulletLd.m_DirY = -1.0f;
}

BulletStrikeGadget::~BulletStrikeGadget() = default;

// Must run before SetUp, which gives sound IDs only to the sounds that exist by then. The null
// tests let it run again without making a second set of meshes or sounds, while the state and the
// due flags are reset each time.
void BulletStrikeGadget::Initialize() {
  BaseGadget::Initialize();
  if (!IsInSimulation()) {
    if (m_pSatelliteMesh == nullptr)
      m_pSatelliteMesh = StrikeSupport::CreateChildMesh(this, "BulletStrikeGadget satellite",
                                                        "FAILED to create Strike satellite mesh");
    if (m_pSpotlightMesh == nullptr)
      m_pSpotlightMesh = StrikeSupport::CreateChildMesh(this, "BulletStrikeGadget spotlight",
                                                        "FAILED to create Strike spotlight mesh");
    for (BaseSound** ppSound : {&m_apInSounds[0], &m_apInSounds[1], &m_apFireSounds[0], &m_apFireSounds[1]})
      if (*ppSound == nullptr) *ppSound = BaseSound::Create("", this).Get();
  }
  BulletStrikeData& d = m_BulletLd;
  d.m_State = kState_StartTargeting;
  d.m_InSoundDue = 0;
  d.m_LastImpactX = d.m_LastImpactY = 0.0f;
  d.m_LandImpactDue = d.m_WaterImpactDue = 0;
}

bool BulletStrikeGadget::IsReadyToSuspend() {
  if (IsInSimulation()) return true;
  return m_pSatelliteMesh == nullptr || m_pSatelliteMesh->IsReadyToSuspend();
}

// In a network game the meshes keep their present state across the restore; otherwise they are
// hidden and reset first.
void BulletStrikeGadget::PreRestoreSnapshot() {
  BaseGadget::PreRestoreSnapshot();
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame()) return;
  for (BaseMesh* pMesh : {m_pSatelliteMesh, m_pSpotlightMesh}) StrikeSupport::HideAndReset(pMesh);
}

// Reads the equipment's tweak values into members. The fire angle has to be in place before
// Select, which derives the strike direction from it. In the two-element tables index 0 belongs to
// rapid fire (the narrow strike) and index 1 to magazine discharge (the wide one).
void BulletStrikeGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  BaseGadget::SetUp(iEquip, pEquipDatum);
  BulletStrikeData& d = m_BulletLd;
  ReadTweakValue("FireAngle", d.m_FireAngle);
  ReadTweakValue("StrikeTop", m_fStrikeTop);
  // Kept with the sign flipped, as landscape y is; UpdateStrikePoint negates it again to get the
  // world height.
  d.m_MinusTop = -m_fStrikeTop;
  ReadTweakText("InAnim", m_strInAnim);
  ReadTweakText("LeaveAnim", m_strLeaveAnim);
  ReadTweakText("FireAnim_RapidFire", m_astrFireAnim[0]);
  ReadTweakText("FireAnim_MagazineDischarge", m_astrFireAnim[1]);
  ReadTweakText("SpotlightInAnim", m_strSpotInAnim);
  ReadTweakText("SpotlightLeaveAnim", m_strSpotLeaveAnim);
  ReadTweakText("SpotlightFireAnim_RapidFire", m_astrSpotFireAnim[0]);
  ReadTweakText("SpotlightFireAnim_MagazineDischarge", m_astrSpotFireAnim[1]);
  ReadTweakText("InSound_RapidFire", m_astrInSound[0]);
  ReadTweakText("InSound_MagazineDischarge", m_astrInSound[1]);
  ReadTweakText("NarrowFireSound", m_astrFireSound[0]);
  ReadTweakText("WideFireSound", m_astrFireSound[1]);
  ReadTweakText("ToggleRapidFireSound", m_astrToggleSound[0]);
  ReadTweakText("ToggleMagazineDischargeSound", m_astrToggleSound[1]);
  m_SpotlightOffset = ReadTweakPair("SpotlightOffset", XVector2f{0.0f, 0.0f});
  m_SpotlightScale = ReadTweakPair("SpotlightScale", XVector2f{1.0f, 1.0f});
  m_iInterest = Interest::kInterest_None;
  std::string strInterest;
  const char* pszInterest = nullptr;
  if (GetGadgetDatum() != nullptr && SUCCEEDED(QebScript::AsText(GetGadgetDatum(), "Interest", pszInterest)) &&
      pszInterest != nullptr) {
    // A name that is not recognised comes back as kInterest_Max and leaves the interest at none.
    const int32_t i = Interest::FromShortName(pszInterest);
    if (i != Interest::kInterest_Max) m_iInterest = i;
  }
  const char* const apszBlocks[2] = {"StrikeNarrow", "StrikeWide"};
  for (int32_t i = 0; i < 2; ++i) {
    const std::string strBlock = apszBlocks[i];
    // Back to the defaults before reading, so that nothing carries over from an earlier SetUp. The
    // keys are dotted paths such as "StrikeWide.NumBullets".
    m_Moves[i] = MoveSettings();
    ReadTweakUInt((strBlock + ".NumBullets").c_str(), m_Moves[i].m_NumBullets);
    ReadTweakValue((strBlock + ".StrikeCone").c_str(), m_Moves[i].m_Cone);
    ReadTweakValue((strBlock + ".DelayBetweenBullets").c_str(), m_Moves[i].m_Delay);
  }
  ReadTweakValue("DirectFireMaxRange", m_fMaxRange);
  ReadTweakValue("VehiclePushScalar", m_fVehiclePushScalar);
  ReadTweakText("ExplosionParticleName", m_strExplosionParticle);
  ReadTweakText("ShellEffect", m_strShellEffect);
  if (!IsInSimulation()) {
    for (int32_t i = 0; i < 2; ++i) {
      if (m_apInSounds[i] != nullptr) m_apInSounds[i]->SetSoundID(m_astrInSound[i].c_str());
      if (m_apFireSounds[i] != nullptr) m_apFireSounds[i]->SetSoundID(m_astrFireSound[i].c_str());
    }
  }
  // Loads the bullets, delay and cone of the move that Select starts with.
  TakeMove(kMove_RapidFire);
}

// Refills the whole magazine along with the delay and the cone. That is harmless to a running
// strike because the toggle that calls it is read only while targeting, before a bullet has left.
void BulletStrikeGadget::TakeMove(int32_t iMove) {
  const MoveSettings& m = m_Moves[iMove == kMove_MagazineDischarge ? 1 : 0];
  m_BulletLd.m_BulletsLeft = m.m_NumBullets;
  m_BulletLd.m_Delay = m.m_Delay;
  m_BulletLd.m_Cone = m.m_Cone;
}

// Stores the direction index together with the vector made from it, so that UpdateStrikePoint can
// compare indices and recompute only on a change. The angle that BeamDirection also returns is not
// used here.
void BulletStrikeGadget::ComputeDirection(int32_t iStrikeDirection) {
  float fAngle = 0.0f;
  LaserStrikeGadget::BeamDirection(m_BulletLd.m_FireAngle, iStrikeDirection, fAngle, m_BulletLd.m_DirX,
                                   m_BulletLd.m_DirY);
  m_BulletLd.m_StrikeDirection = iStrikeDirection;
}

// Prepares a fresh strike: state, move, direction, mesh resources and timers. SetUp must have run,
// as the fire angle and the tweak texts come from there.
void BulletStrikeGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  BulletStrikeData& d = m_BulletLd;
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(false);
  Resume();
  d.m_State = kState_StartTargeting;
  d.m_FireMove = kMove_RapidFire;
  d.m_ShellEffect = -1;
  // Without a helper the direction falls back to 2. The mirroring tests treat it like 1: only
  // direction 0 leaves the meshes unmirrored.
  ComputeDirection(m_pTargetHelper != nullptr ? m_pTargetHelper->GetStrikeDirection() : 2);
  if (!IsInSimulation()) {
    ReadTweakText("SatelliteMeshName", m_strSatelliteMesh);
    ReadTweakText("SpotlightMeshName", m_strSpotlightMesh);
    if (m_pSatelliteMesh == nullptr) {
      Report(__LINE__, "m_pSatelliteMesh");
    } else {
      m_pSatelliteMesh->SetResourceName(m_strSatelliteMesh.c_str());
      m_pSatelliteMesh->SetLayer("FWDP_Transparent:WS_RenderGeometry_GameMID");
      m_pSatelliteMesh->SetScale(d.m_StrikeDirection == 0 ? 1.0f : -1.0f, 1.0f, 1.0f);
    }
    if (m_pSpotlightMesh == nullptr) {
      Report(__LINE__, "m_pSpotlightMesh");
    } else {
      m_pSpotlightMesh->SetResourceName(m_strSpotlightMesh.c_str());
      m_pSpotlightMesh->SetLayer("PostProcessA:ParticlesAdditive");
    }
  } else {
    d.m_FlyInEnd = 0.0f;
  }
  // Lets UpdateTargeting tell the watcher once for this selection.
  d.m_WatcherNotified = 0;
  const ExplosionDesc desc = GetExplosionDescAt(0.0f, 0.0f);
  // The smaller of the two inner ranges becomes the radius TraceHit is given for each bullet: a
  // shock range of 12 and a push range of 8 give 8. Only these ranges are read from the
  // description, not its position.
  d.m_HitRadius = desc.m_ShockRangeMin < desc.m_PushRangeMin ? desc.m_ShockRangeMin : desc.m_PushRangeMin;
  // Zero means due at once, so the first firing tick shoots without waiting for a delay.
  d.m_NextBulletTime = 0.0f;
  d.m_ActivityHandle = -1;
  bool bTracer = false;
  ReadTweakBool("HasTracer", bTracer);
  if (bTracer)
    m_Tracers.LoadSettings(GetGadgetDatum());
  else
    m_Tracers.Reset();
  AnnounceMove();
}

// Yields either the complete pair from the datum or the complete fallback. A missing key, a failed
// conversion or a component that is not finite rejects both components, so a half-read pair never
// reaches the spotlight.
XVector2f BulletStrikeGadget::ReadTweakPair(const char* pszName, const XVector2f& fallback) const {
  XVector2f v = fallback;
  const QebScript::Datum* pDatum = GetGadgetDatum();
  if (pDatum == nullptr || pDatum->Find(pszName) == nullptr || FAILED(QebScript::ToVector(pDatum, pszName, v)) ||
      !std::isfinite(v.x) || !std::isfinite(v.y))
    return fallback;
  return v;
}

// Keeps the spotlight under the satellite in x and at a height that follows the camera. Without a
// satellite mesh x comes from the strike point; without a camera y is just the tweak offset.
void BulletStrikeGadget::UpdateSpotlight() {
  if (IsInSimulation() || m_pSpotlightMesh == nullptr) return;
  const float x = m_pSatelliteMesh != nullptr ? m_pSatelliteMesh->GetLogicalData().m_Position[0] : m_BulletLd.m_StrikeX;
  float y = 0.0f;
  if (const CameraMan* pCamera = CameraMan::GetInstance()) {
    float afCamera[3] = {0.0f, 0.0f, 0.0f};
    pCamera->GetGoalPosition(afCamera);
    float fHalfHeight = 0.0f;
    if (const WS_System* pWorld = WS_System::GetInstance()) {
      const float(&afBounds)[4] = pWorld->GetWorldInfoBounds();
      fHalfHeight = (afBounds[1] - afBounds[3]) * 0.5f;
    }
    const float fFar = pCamera->GetFarDistance();
    // A far distance of zero would divide by zero, so the near share then counts as none.
    const float fNearShare = fFar != 0.0f ? pCamera->GetCloseDistance() / fFar : 0.0f;
    // Raises the light above the camera's goal by two shares of half the world's height. With a
    // half height of 300, close/far of 0.25 and a zoom fraction of 0.5, it sits 75 + 150 = 225
    // above the goal, before the offset.
    y = afCamera[1] + fHalfHeight * fNearShare + fHalfHeight * pCamera->GetZoomFraction();
  }
  m_pSpotlightMesh->SetOverridePosition(x + m_SpotlightOffset.x, y + m_SpotlightOffset.y, 0.0f);
  const float fScaleX = m_BulletLd.m_StrikeDirection != 0 ? -m_SpotlightScale.x : m_SpotlightScale.x;
  m_pSpotlightMesh->SetScale(fScaleX, m_SpotlightScale.y, 1.0f);
}

// Shows the name of the current move as a timed commentary message; Select and the move toggle
// both call it. The text key is remembered even when there is no commentary manager.
void BulletStrikeGadget::AnnounceMove() {
  if (IsInSimulation()) return;
  m_pszLastAnnouncement = m_BulletLd.m_FireMove == kMove_MagazineDischarge ? "Com.BulletStrikeMode.Wide"
                                                                            : "Com.BulletStrikeMode.Narrow";
  if (CommentaryMan* pCommentary = CommentaryMan::GetInstance())
    pCommentary->AddTimedMessage(GuiTextLib::GetText(m_pszLastAnnouncement), 1.0f, true);
}

float BulletStrikeGadget::GraphicalUpdate(float fTime) {
  const float fDelay = BaseGadget::GraphicalUpdate(fTime);
  if (!IsInSimulation()) m_Tracers.Update();
  return fDelay;
}

// Ends the strike through Abort and then drops what belongs to this selection. The activity handle
// is cleared only after Abort, which still needs it to lower the activity's flag and interest.
void BulletStrikeGadget::Deselect(GadgetParams* pParams) {
  BaseGadget::Deselect(pParams);
  if (!IsInSimulation()) {
    for (BaseMesh* pMesh : {m_pSatelliteMesh, m_pSpotlightMesh}) StrikeSupport::HideAndReset(pMesh);
    StrikeSupport::SetTurnClock(true);
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetEquipInUse(false);
  }
  m_BulletLd.m_FlyInEnd = 0.0f;
  Abort();
  // The shell effect lives for the whole selection and is restarted for each bullet, so this is
  // where it is stopped and destroyed. Resetting the handle to -1 makes the next strike's first
  // bullet create a new one.
  if (!IsInSimulation() && m_BulletLd.m_ShellEffect != -1) {
    if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
      pEffects->StopParticleEffect(m_BulletLd.m_ShellEffect, true);
      pEffects->DestroyParticleEffect(m_BulletLd.m_ShellEffect);
    }
  }
  m_BulletLd.m_ShellEffect = -1;
  m_BulletLd.m_ActivityHandle = -1;
}

void BulletStrikeGadget::CancelHelpers() {
  BaseGadget::CancelHelpers();
  Abort();
}

void BulletStrikeGadget::OnTurnEnding() {
  // Once firing has begun the strike is left to finish, even though the turn is ending; in an
  // earlier state it is called off.
  if (m_BulletLd.m_State < kState_Firing) Abort();
}

// The common way out before completion: ends targeting, releases the owner's pose, turns the turn
// clock back on, silences the fly-in sounds and quiets the activity. It jumps straight to done, so
// the leaving step and its OnCompletion call are skipped. The activity handle is kept for Deselect
// to clear.
void BulletStrikeGadget::Abort() {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
  ResetOwnerPose();
  BulletStrikeData& d = m_BulletLd;
  if (!IsInSimulation()) {
    StrikeSupport::SetTurnClock(true);
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr && pStats->IsEquipInUse())
      pStats->SetEquipInUse(false);
    for (BaseSound* pSound : m_apInSounds)
      if (pSound != nullptr) pSound->Stop(1);
    if (d.m_ActivityHandle != -1) {
      if (ActivityMan* pActivities = ActivityMan::GetInstance()) {
        pActivities->SetActivityFlag(d.m_ActivityHandle, 0);
        pActivities->SetInterest(d.m_ActivityHandle, Interest::kInterest_None);
      }
    }
  }
  d.m_State = kState_Done;
}

// Steps to the next state by adding one, so the order of the enumerators is the order of the
// strike. A call in the done state, or in one out of range, is reported and changes nothing.
void BulletStrikeGadget::Advance() {
  if (m_BulletLd.m_State >= kState_StartTargeting && m_BulletLd.m_State < kState_Done)
    ++m_BulletLd.m_State;
  else
    Report(__LINE__, "Unknown BulletStrike State!");
}

// Recomputes the firing point from the helper's target. Firing still calls this after fly-in has
// ended targeting, so it relies on the helper continuing to return the last target and direction.
void BulletStrikeGadget::UpdateStrikePoint() {
  BulletStrikeData& d = m_BulletLd;
  const float tx = m_pTargetHelper != nullptr ? m_pTargetHelper->GetTargetX() : 0.0f;
  const float ty = m_pTargetHelper != nullptr ? m_pTargetHelper->GetTargetY() : 0.0f;
  d.m_TargetX = tx;
  d.m_TargetY = -ty;
  const int32_t iDir = m_pTargetHelper != nullptr ? m_pTargetHelper->GetStrikeDirection() : 2;
  // The toggle changes the direction in the helper only; here the change reaches the strike vector
  // and the satellite's mirroring.
  if (iDir != d.m_StrikeDirection) {
    ComputeDirection(iDir);
    if (!IsInSimulation() && m_pSatelliteMesh != nullptr) m_pSatelliteMesh->SetScale(iDir == 0 ? 1.0f : -1.0f, 1.0f, 1.0f);
  }
  // The step back to the strike height, in closed form; a line that never
  // climbs to it fires from the target itself.
  float sx = tx, sy = ty;
  if (!LaserStrikeGadget::FindTopPoint(tx, ty, d.m_DirX, d.m_DirY, -d.m_MinusTop, sx, sy))
    Report(__LINE__, "FireAngle < 90 && \"the strike line never reaches StrikeTop\"");
  // With a direction of (0.6, -0.8), a target at (100, 50) and a strike top of 450, the way back
  // is 400 / 0.8 = 500 units, giving the world point (-200, 450), stored as (-200, -450).
  d.m_StrikeX = sx;
  d.m_StrikeY = -sy;
  if (!IsInSimulation() && m_pSatelliteMesh != nullptr) m_pSatelliteMesh->SetPosition(sx, sy, 0.0f);
}

// The fire move's slot of a two-move table; any other move is reported and
// takes rapid fire's.
int32_t BulletStrikeGadget::FireMoveSlot() const {
  const int32_t iMove = m_BulletLd.m_FireMove;
  if (iMove == kMove_RapidFire || iMove == kMove_MagazineDischarge) return iMove;
  Report(__LINE__, "Invalid fire move!");
  return kMove_RapidFire;
}
const std::string& BulletStrikeGadget::GetFireAnim() const { return m_astrFireAnim[FireMoveSlot()]; }
const std::string& BulletStrikeGadget::GetSpotlightFireAnim() const { return m_astrSpotFireAnim[FireMoveSlot()]; }

// Runs one step of the strike per call. Targeting and fly-in hold the owner themselves and return;
// firing and leaving break out to the shared tail, which does it for them.
void BulletStrikeGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
  BulletStrikeData& d = m_BulletLd;
  // Stored before the steps run, because fly-in, firing and leaving compare this copy with their
  // end times.
  d.m_Time = rParams.m_Time;
  // An owner who has fallen into the sea fires no more bullets: every state before leaving jumps
  // to it, and done is left alone.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea) && d.m_State < kState_Leaving) d.m_State = kState_Leaving;
  switch (d.m_State) {
    case kState_StartTargeting:
      UpdateStartTargeting(rParams);
      return;
    case kState_Targeting:
      UpdateTargeting(rParams);
      return;
    case kState_FlyIn:
      UpdateFlyIn(rParams);
      return;
    case kState_Firing:
      UpdateFiring(rParams);
      break;
    case kState_Leaving:
      UpdateLeaving(rParams);
      break;
    case kState_Done:
      // Repeated on each call while the finished gadget stays selected.
      ResetOwnerPose();
      if (!IsInSimulation())
        if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetEquipInUse(false);
      return;
    default:
      Report(__LINE__, "Unknown BulletStrike State!");
      return;
  }
  if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
  StrikeSupport::HoldOwner(rParams);
}

// Waits in this state, trying again on each call, until the target helper is set up. Then it opens
// targeting with the cursor above the owner at the strike height and with the strike facing the
// way the owner faces.
void BulletStrikeGadget::UpdateStartTargeting(GadgetParams& rParams) {
  UpdateOwnerPose(rParams);
  if (m_pTargetHelper == nullptr || !m_pTargetHelper->IsSetUp()) return;
  // Comes before UpdateStrikePoint, so that the first strike line already uses this direction.
  m_pTargetHelper->SetStrikeDirection(rParams.m_Input.m_Facing);
  BulletStrikeData& d = m_BulletLd;
  if (!IsInSimulation()) {
    if (m_pSatelliteMesh != nullptr) m_pSatelliteMesh->SetPosition(rParams.m_PosX, m_fStrikeTop, 0.0f);
    if (d.m_ActivityHandle != -1) Report(__LINE__, "m_Ld.m_uActivityHandle == kInvalidActivityHandle");
    UpdateStrikePoint();
    m_Ld.m_TrackX = d.m_StrikeX;
    m_Ld.m_TrackY = -d.m_StrikeY;
    if (ActivityMan* pActivities = ActivityMan::GetInstance()) d.m_ActivityHandle = pActivities->AddActivity(GetActivityOwner());
  }
  // The direction changes only through the move toggle.
  m_pTargetHelper->StartTargeting(&m_Callback, IsChainedSubGadget(), true);
  m_pTargetHelper->SetTargetPosition(rParams.m_PosX, m_fStrikeTop);
  Advance();
  StrikeSupport::HoldOwner(rParams);
}

void BulletStrikeGadget::UpdateTargeting(GadgetParams& rParams) {
  BulletStrikeData& d = m_BulletLd;
  if (m_pTargetHelper != nullptr && m_pTargetHelper->IsCancelled()) Deselect(&rParams);
  StrikeSupport::HoldOwner(rParams);
  if (!IsInSimulation()) {
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    // A drawn strike is called off when one second or less of the turn remains; a simulation has
    // no such limit.
    if (pStats != nullptr && pStats->GetTurnTime() <= 1.0f) {
      Abort();
      return;
    }
  }
  // Damage taken during this turn also calls off a strike that is still being aimed.
  if (IsDamageTakenThisTurn()) {
    Abort();
    return;
  }
  UpdateOwnerPose(rParams);
  // The owner must be allowed to deploy and be standing on the ground. If targeting ends while
  // this is false, the state does not advance.
  const bool bFirePermitted = CanDeploy(rParams) && rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround);
  if (IsInSimulation()) {
    // An end time already in the past lets a simulated fly-in finish on its first tick: aimed at
    // time 12, it ends at 11, and the next tick is later than that.
    d.m_FlyInEnd = rParams.m_Time - 1.0f;
  } else {
    // These are the values of the previous tick, since UpdateStrikePoint runs below; y is negated
    // back to world.
    m_Ld.m_TrackX = d.m_StrikeX;
    m_Ld.m_TrackY = -d.m_StrikeY;
  }
  UpdateStrikePoint();
  const bool bEnded = m_pTargetHelper != nullptr && m_pTargetHelper->UpdateTargeting();
  // The move toggle: rapid fire and magazine discharge in turn; the way
  // back to rapid fire flips the strike direction.
  const uint8_t uToggle = GetInputState(kInput_FuseNext);
  if ((uToggle & 0xA0) != 0) {
    m_Ld.m_Input.Consume(kInput_FuseNext);
    const int32_t iOld = d.m_FireMove;
    // Adding one works because magazine discharge directly follows rapid fire. Starting narrow in
    // direction 0, successive presses give wide 0, narrow 1, wide 1 and narrow 0 again, so four
    // presses pass through every combination.
    d.m_FireMove = iOld == kMove_MagazineDischarge ? kMove_RapidFire : iOld + 1;
    TakeMove(d.m_FireMove);
    if (!IsInSimulation()) {
      const std::string& strSound = m_astrToggleSound[d.m_FireMove == kMove_MagazineDischarge ? 1 : 0];
      if (!strSound.empty()) SoundMan::PlaySound(strSound.c_str());
    }
    AnnounceMove();
    // Only 0 and 1 have an opposite (1 - 0 = 1, 1 - 1 = 0); the fallback direction 2 stays as it
    // is.
    if (iOld == kMove_MagazineDischarge && m_pTargetHelper != nullptr) {
      const int32_t iDir = m_pTargetHelper->GetStrikeDirection();
      if (iDir == 0 || iDir == 1) m_pTargetHelper->SetStrikeDirection(1 - iDir);
    }
  }
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(true);
  if (d.m_WatcherNotified == 0) {
    d.m_WatcherNotified = 1;
    if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  }
  // bEnded can be true only when there is a helper, so the pointer is used here without another
  // test. A cancelled target also counts as ended and must not deploy.
  if (bFirePermitted && bEnded) {
    if (m_pTargetHelper->IsCancelled()) {
      Abort();
      return;
    }
    OnDeployed();
    TallyDeployment();
    StartOwnerFirePose();
    if (!IsInSimulation()) {
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetEquipInUse(true);
      // Only flagged here; LogicUpdate plays the sound at the strike point and clears the flag.
      d.m_InSoundDue = 1;
      float fIn = 0.0f;
      if (m_pSatelliteMesh != nullptr) {
        fIn = m_pSatelliteMesh->GetDescriptorAnimationLength(m_strInAnim.c_str());
        m_pSatelliteMesh->SetVisible(true);
        StrikeSupport::PlayMeshAnim(m_pSatelliteMesh, m_strInAnim, false);
      }
      if (m_pSpotlightMesh != nullptr &&
          m_pSpotlightMesh->GetDescriptorAnimationLength(m_strSpotInAnim.c_str()) != fIn)
        Report(__LINE__, "fSatelliteInLen == fSpotlightInLen && \"Satellite and Spotlight 'In' animation lengths do "
                         "not match!\"");
      StrikeSupport::PlayMeshAnim(m_pSpotlightMesh, m_strSpotInAnim, false);
      // The satellite's clip alone sets the length of the fly-in: deployed at time 20 with a clip
      // of 1.5 seconds, firing can start after 21.5. A spotlight clip of another length is
      // reported but does not change the time, and without a satellite mesh the length is zero.
      d.m_FlyInEnd = rParams.m_Time + fIn;
      if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->ZoomOut(0.5f);
      if (ActivityMan* pActivities = ActivityMan::GetInstance(); pActivities != nullptr && d.m_ActivityHandle != -1) {
        pActivities->SetActivityFlag(d.m_ActivityHandle, 1);
        pActivities->SetInterest(d.m_ActivityHandle, m_iInterest);
      }
    }
    Advance();
  }
  if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
  StrikeSupport::HoldOwner(rParams);
}

// Waits for the fly-in clip to end, then closes targeting, sets the end of the firing phase and
// changes both meshes from the fly-in clip to the fire clip.
void BulletStrikeGadget::UpdateFlyIn(GadgetParams& rParams) {
  BulletStrikeData& d = m_BulletLd;
  if (!IsInSimulation()) {
    StrikeSupport::SetTurnClock(false);
    m_Ld.m_TrackX = d.m_StrikeX;
    m_Ld.m_TrackY = -d.m_StrikeY;
    // Positions the spotlight before it is made visible, so that it does not show at an old place.
    UpdateSpotlight();
    if (m_pSpotlightMesh != nullptr) {
      m_pSpotlightMesh->SetUseOverridePosition(true);
      m_pSpotlightMesh->SetVisible(true);
    }
  }
  StrikeSupport::HoldOwner(rParams);
  if (!(d.m_Time > d.m_FlyInEnd)) return;
  if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
  // A simulation has no satellite mesh, so the length is zero and only the bullet count keeps its
  // firing phase going.
  const float fFire =
      m_pSatelliteMesh != nullptr ? m_pSatelliteMesh->GetDescriptorAnimationLength(GetFireAnim().c_str()) : 0.0f;
  if (m_pSpotlightMesh != nullptr &&
      m_pSpotlightMesh->GetDescriptorAnimationLength(GetSpotlightFireAnim().c_str()) != fFire)
    Report(__LINE__, "m_pSpotlightMesh == nullptr || fFireTime == m_pSpotlightMesh->GetAnimLengthFromClipLibrary(szSpotlightFireAnim)");
  d.m_FireEnd = rParams.m_Time + fFire;
  Advance();
  if (m_pSatelliteMesh != nullptr) {
    m_pSatelliteMesh->StopAnimationByName(m_strInAnim.c_str());
    StrikeSupport::PlayMeshAnim(m_pSatelliteMesh, GetFireAnim(), false);
  }
  if (m_pSpotlightMesh != nullptr) {
    m_pSpotlightMesh->StopAnimationByName(m_strSpotInAnim.c_str());
    StrikeSupport::PlayMeshAnim(m_pSpotlightMesh, GetSpotlightFireAnim(), true);
  }
  if (!IsInSimulation()) {
    BaseSound* pFire = m_apFireSounds[d.m_FireMove == kMove_RapidFire ? 0 : 1];
    // A fire sound that is already running is not started again.
    if (pFire != nullptr && !pFire->IsPlaying()) pFire->Play(0);
  }
}

// Fires the magazine at the move's pace and leaves once both the bullets and the fire clip are
// finished. The strike point is recomputed first, because FireBullet starts its trace there.
void BulletStrikeGadget::UpdateFiring(GadgetParams& rParams) {
  BulletStrikeData& d = m_BulletLd;
  const float t = rParams.m_Time;
  UpdateStrikePoint();
  UpdateSpotlight();
  if (!IsInSimulation()) {
    StrikeSupport::SetTurnClock(false);
    if (ActivityMan* pActivities = ActivityMan::GetInstance(); pActivities != nullptr && d.m_ActivityHandle != -1) {
      pActivities->SetActivityFlag(d.m_ActivityHandle, 0);
      pActivities->SetInterest(d.m_ActivityHandle, Interest::kInterest_None);
    }
    rParams.m_RequestFlags.Set(21, true);
    rParams.m_OutState = 1;
  }
  // At most one bullet a tick; the first on the first firing tick.
  if (d.m_BulletsLeft > 0 && t >= d.m_NextBulletTime) {
    FireBullet(rParams);
    // Counted from the actual shot, so the pace is rounded up to whole ticks. With a delay of 0.02
    // seconds and ticks of 1/60, the tick after a shot (0.017) is too early and the second one
    // (0.033) fires.
    if (d.m_BulletsLeft > 0) d.m_NextBulletTime = t + d.m_Delay;
    if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  }
  // Whichever lasts longer decides: remaining bullets hold the phase open after the clip has
  // ended, and the clip holds it open after the last bullet. A move with no bullets simply plays
  // the clip through.
  if (d.m_BulletsLeft > 0 || !(d.m_Time > d.m_FireEnd)) return;
  Advance();
  if (IsInSimulation()) {
    // A simulation has no leave clip, and UpdateLeaving does not wait there.
    d.m_LeaveEnd = t;
    return;
  }
  for (BaseSound* pSound : m_apFireSounds)
    if (pSound != nullptr && pSound->IsPlaying()) pSound->Stop(1);
  float fLeave = 0.0f;
  if (m_pSatelliteMesh != nullptr) {
    m_pSatelliteMesh->StopAnimationByName(GetFireAnim().c_str());
    StrikeSupport::PlayMeshAnim(m_pSatelliteMesh, m_strLeaveAnim, false);
    fLeave = m_pSatelliteMesh->GetDescriptorAnimationLength(m_strLeaveAnim.c_str());
  }
  if (m_pSpotlightMesh != nullptr) {
    m_pSpotlightMesh->StopAnimationByName(GetSpotlightFireAnim().c_str());
    StrikeSupport::PlayMeshAnim(m_pSpotlightMesh, m_strSpotLeaveAnim, false);
    if (m_pSpotlightMesh->GetDescriptorAnimationLength(m_strSpotLeaveAnim.c_str()) != fLeave)
      Report(__LINE__, "fSatLeaveTime == fSpotLeaveTime && \"Mismatch between Leave animation lengths!\"");
  }
  // The satellite's clip again sets the time; a different spotlight length is only reported.
  d.m_LeaveEnd = t + fLeave;
}

// Drawn strikes wait for the leave clip, then turn the clock back on and hide the meshes;
// simulated ones complete on their first call. This is the path that reaches OnCompletion, which
// Abort bypasses.
void BulletStrikeGadget::UpdateLeaving(GadgetParams& /*rParams*/) {
  BulletStrikeData& d = m_BulletLd;
  UpdateSpotlight();
  if (!IsInSimulation()) {
    if (d.m_Time < d.m_LeaveEnd) return;
    StrikeSupport::SetTurnClock(true);
    for (BaseMesh* pMesh : {m_pSatelliteMesh, m_pSpotlightMesh}) {
      if (pMesh == nullptr) continue;
      pMesh->SetVisible(false);
      pMesh->RecreateMeshInstance();
    }
  }
  OnCompletion();
  Advance();
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
}

// Sends one bullet along the strike line and settles what it meets: water, nothing or a hit. The
// explosion happens in a simulation too; effects, sound flags, spread and the queued tracer do
// not.
void BulletStrikeGadget::FireBullet(GadgetParams& rParams) {
  BulletStrikeData& d = m_BulletLd;
  if (!IsInSimulation()) {
    EffectsMan* pEffects = EffectsMan::GetInstance();
    // Created by the first bullet and kept in the block, so later bullets only turn and restart
    // the same effect.
    if (pEffects != nullptr && d.m_ShellEffect == -1 && !m_strShellEffect.empty()) {
      const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      d.m_ShellEffect = pEffects->CreateParticleEffect(m_strShellEffect.c_str(), 3, afColour);
    }
    if (pEffects != nullptr && d.m_ShellEffect != -1 && d.m_BulletsLeft > 0) {
      const float afRotation[3] = {0.0f, 0.0f, -d.m_FireAngle * BulletStrikeGadgetLocal::kPi / 180.0f};
      pEffects->SetRotation(d.m_ShellEffect, afRotation);
      const float afAt[2] = {d.m_StrikeX, d.m_StrikeY};
      pEffects->StartParticleEffectAt(d.m_ShellEffect, afAt, true);
    }
  }
  StartOwnerFirePose();
  // UpdateFiring has checked that at least one bullet is left, so the count does not go below
  // zero.
  --d.m_BulletsLeft;
  // The sums below use landscape coordinates, where y grows downwards, so a positive D.y means
  // falling. TraceHit takes world coordinates, hence the flipped signs in its arguments.
  const XVector2f S{d.m_StrikeX, d.m_StrikeY};  // landscape
  XVector2f D{d.m_DirX, -d.m_DirY};              // landscape
  // The spread: never in a simulation, so a simulated strike follows the line.
  if (!IsInSimulation()) {
    // Half the cone to either side, in radians: with a cone of 10 degrees, random values from 0 to
    // 1 give -5 to +5 degrees. Turning D by this angle keeps its length, so distances along it
    // stay true.
    const float b = (GetThreadedRand() - 0.5f) * d.m_Cone * BulletStrikeGadgetLocal::kPi / 180.0f;
    float s = 0.0f, c = 1.0f;
    XMath::SinCos(b, &s, &c);
    D = {c * D.x - s * D.y, s * D.x + c * D.y};
  }
  d.m_LastHitKind = 0;
  XVector2f P{0.0f, 0.0f}, V{0.0f, 0.0f};
  const float A = DirectFireGadget::TraceHit(GetSimulationID(), rParams.m_CreatureIndex, rParams.m_VehicleIndex,
                                             XVector2f{S.x, -S.y}, XVector2f{D.x, -D.y}, d.m_HitRadius, m_fMaxRange,
                                             false, d.m_LastHitKind, P, V);
  XVector2f end;  // landscape
  // A negative trace result means that nothing was hit within range. Only a falling bullet can
  // then reach the water, and the test also keeps the division by D.y below away from zero.
  if (A < 0.0f && D.y > 0.0f) {
    // Down into the water: a splash, no explosion.
    d.m_LastHitKind = TaskType_Ocean;
    const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
    const float h = pTurn != nullptr ? pTurn->GetWaterLevel(true) : 0.0f;
    // Follows the line to the water level. From (0, -100) with direction (0.6, 0.8) and water at
    // 0, the step is 100 / 0.8 = 125, so the splash is at x = 75.
    end = {S.x + (h - S.y) / D.y * D.x, h};
    d.m_LastImpactX = end.x;
    d.m_LastImpactY = -end.y;
    if (!IsInSimulation()) {
      d.m_WaterImpactDue = 1;
      if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr && !m_strExplosionParticle.empty()) {
        const float afAt[2] = {d.m_LastImpactX, d.m_LastImpactY};
        const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        pEffects->SpawnTransientParticle(m_strExplosionParticle.c_str(), 15, afAt, afColour);
      }
    }
  } else if (A < 0.0f) {
    // A miss that does not fall gives the tracer an end at full range; the last impact point and
    // the due flags stay untouched.
    end = {S.x + m_fMaxRange * D.x, S.y + m_fMaxRange * D.y};
  } else {
    // The impact lies the traced distance along the bullet's own line, shifted by the offset V
    // that the trace returned.
    end = {S.x + D.x * A + V.x, S.y + D.y * A + V.y};
    d.m_LastImpactX = end.x;
    d.m_LastImpactY = -end.y;
    ExplosionDesc desc = SetupExplosionDesc(d.m_LastImpactX, d.m_LastImpactY, true);
    // The explosion takes the direction of the strike line, not the bullet's line after the
    // spread.
    desc.m_DirX = d.m_DirX;
    desc.m_DirY = d.m_DirY;
    desc.m_DamageGroup = GetOwnerCollisionID();
    // Vehicles and static guns are pushed by a scaled force: with a scalar of 0.5, forces of 10 to
    // 40 become 5 to 20. The damage is not touched here.
    if (d.m_LastHitKind == TaskType_Vehicle || d.m_LastHitKind == TaskType_StaticGun) {
      desc.m_PushForceMin *= m_fVehiclePushScalar;
      desc.m_PushForceMax *= m_fVehiclePushScalar;
    }
    if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) pExplosions->AddExplosion(desc);
    if (!IsInSimulation()) d.m_LandImpactDue = 1;
  }
  // Kept in world coordinates for simulated bullets as well, though only drawn ones are queued as
  // tracers.
  m_LastTracerStart = {S.x, -S.y};
  m_LastTracerEnd = {end.x, -end.y};
  if (!IsInSimulation()) m_Tracers.QueueShot(m_LastTracerStart, m_LastTracerEnd);
  if (m_pWatcher != nullptr) m_pWatcher->OnCompleted();
}

// Plays the sounds that the strike steps have flagged since the last update, each flag once.
// Several impacts of one kind between two updates therefore make a single sound.
float BulletStrikeGadget::LogicUpdate(float fLogicalTime) {
  BaseGadget::LogicUpdate(fLogicalTime);
  if (IsInSimulation()) return BulletStrikeGadgetLocal::kTick;
  BulletStrikeData& d = m_BulletLd;
  if (d.m_InSoundDue != 0) {
    // The move doubles as the index into the sound table, so any other value is turned away before
    // it is used.
    BaseSound* pSound = d.m_FireMove == kMove_RapidFire || d.m_FireMove == kMove_MagazineDischarge
                            ? m_apInSounds[d.m_FireMove]
                            : nullptr;
    if (pSound == nullptr)
      Report(__LINE__, "pSoundToPlay != nullptr && \"Invalid sound or firing state for fly-in!\"");
    else
      pSound->PlayAt(XVector2f{d.m_StrikeX, -d.m_StrikeY}, 0);
    // Cleared even when no sound was found, so a missing one is reported once and not on every
    // update.
    d.m_InSoundDue = 0;
  }
  // One point serves both impact sounds: if land and water are due in the same update, both play
  // at the latest impact.
  const XVector2f at{d.m_LastImpactX, d.m_LastImpactY};
  const char* const apszKeys[2] = {"ImpactSoundLandscape", "ImpactSoundWater"};
  uint8_t* const apDue[2] = {&d.m_LandImpactDue, &d.m_WaterImpactDue};
  // The flag is cleared before the sound name is looked up, so equipment without that key does not
  // leave it pending.
  for (int32_t i = 0; i < 2; ++i) {
    if (*apDue[i] == 0) continue;
    *apDue[i] = 0;
    std::string strSound;
    const char* pszSound = nullptr;
    if (GetGadgetDatum() != nullptr && SUCCEEDED(QebScript::AsText(GetGadgetDatum(), apszKeys[i], pszSound)) &&
        pszSound != nullptr && pszSound[0] != '\0')
      SoundMan::PlaySoundAt(pszSound, at);
  }
  return BulletStrikeGadgetLocal::kTick;
}

// ---- logical data ----

bool BulletStrikeGadget::IsValidData(const BulletStrikeData& d) {
  // Accepts a restored block only if later code can use it unchecked: the state selects a step,
  // and the move and direction select tables and mirroring.
  if (d.m_State < 0 || d.m_State >= kNumStates) return false;
  if (d.m_FireMove != kMove_RapidFire && d.m_FireMove != kMove_MagazineDischarge) return false;
  if (d.m_StrikeDirection < 0 || d.m_StrikeDirection > 2) return false;
  if (d.m_WatcherNotified > 1 || d.m_InSoundDue > 1 || d.m_LandImpactDue > 1 || d.m_WaterImpactDue > 1) return false;
  // -1 stands for no effect and no activity; a real activity handle must also lie below the
  // activity manager's limit.
  if (d.m_ShellEffect < -1 || d.m_ActivityHandle < -1 || d.m_ActivityHandle >= ActivityMan::kMaxActivities) return false;
  if (d.m_BulletsLeft > 0xFFFFu || d.m_LastHitKind < 0 || d.m_LastHitKind >= TaskType_Count) return false;
  // A NaN or an infinity would upset the time comparisons or spread through the positions. A field
  // of type float added to the block belongs in this list too.
  const float kFloats[] = {d.m_Time,    d.m_LeaveEnd, d.m_FlyInEnd,   d.m_FireEnd,     d.m_FireAngle,   d.m_MinusTop,
                           d.m_StrikeX, d.m_StrikeY,  d.m_TargetX,    d.m_TargetY,     d.m_DirX,        d.m_DirY,
                           d.m_Delay,   d.m_Cone,     d.m_HitRadius,  d.m_LastImpactX, d.m_LastImpactY, d.m_NextBulletTime};
  for (float f : kFloats)
    if (!std::isfinite(f)) return false;
  return true;
}

// Expects this class's block followed directly by the base gadget's, and reads both in full.
// Copying them into locals avoids any demand on the alignment of pIn.
bool BulletStrikeGadget::IsValidChain(const uint8_t* pIn) {
  BulletStrikeData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  BaseGadget::GadgetData base;
  std::memcpy(&base, pIn + kOwnDataSize, BaseGadget::kOwnDataSize);
  return IsValidData(own) && BaseGadget::IsValidData(base);
}

FLOW_DATA_DEFINE_CHAIN(BulletStrikeGadget, BaseGadget, m_BulletLd)

uint32_t BulletStrikeGadget::RestoreData(const uint8_t* pIn) {
  // Both blocks are checked before either is used: a bad one refuses both.
  if (!IsValidChain(pIn)) return GetDataSize();
  // Returns the bytes used by both blocks. The refusal above returns the full size as well, so the
  // caller can step past the data while the gadget keeps its old state.
  FlowData::Restore(this, "BulletStrikeGadget", &m_BulletLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseGadget::RestoreData(pIn + kOwnDataSize);
}

// Names the block, not the single field. Offsets past this block are handed to the base counted
// from its own start: kOwnDataSize + 4 becomes 4.
std::string BulletStrikeGadget::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "BulletStrikeGadget";
  return BaseGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

// Puts this class's text before the base's, the same order as in the stored data.
void BulletStrikeGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseGadget::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_BulletLd, kOwnDataSize) + strBase;
}
