/*
 * Runs an air strike as a state machine: the player aims, a plane (or submarine) arrives, bombs
 * are released one at a time along a line, the carrier leaves, and the gadget re-arms or
 * completes. UpdateGadget dispatches on the state each tick, and each state's handler decides when
 * to move to the next; a strike without a plane goes from targeting straight to dropping and then
 * to the reset. The release point is computed once, when the target is confirmed, and the drop
 * code then works from it and the count of bombs already released. Progress is kept in the block
 * m_BombLd, which is saved, restored and checksummed ahead of the base gadget's block, while
 * meshes and sounds are created outside simulations. With m_bDelayed set the same code runs the
 * submarine's variant, which has a smaller bomb limit, a fuse and a carrier that stays where it
 * surfaced.
 */
#include "game/gadgets/BombDropGadget.h"

#include "game/gadgets/StrikeSupport.h"
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/frontend/UISettings.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xmath/XMath.h"

inline constexpr GUID CLSID_BombDropGadget = {0xAF4170FF, 0x3E3A, 0x42B9, {0xAC, 0x42, 0x0B, 0xE1, 0xCA, 0x4C, 0xB0, 0x89}};

static const QebClassInfo s_BombDropGadgetInfo = {"BombDropGadget", 0, sizeof(BombDropGadget), &CLSID_BombDropGadget,
                                                  &g_GameUnit, 0, 0, 0, nullptr, nullptr};
// Ties the class record to its base class and to the function that creates instances, so the
// base's c_class has to be named here correctly for the class chain to hold.
XEntityClass BombDropGadget::c_class(&s_BombDropGadgetInfo, &BaseGadget::c_class, &QebCreateTracked<BombDropGadget>,
                                     kCategoryEntity, nullptr);

namespace BombDropGadgetLocal {
constexpr float kPi = 3.1415927f;
// One logic tick in seconds. It converts the plane's movement per tick into a speed per second and
// is what LogicUpdate returns.
constexpr float kTick = 1.0f / 60.0f;
constexpr int32_t kNoActivity = -1;
// Coordinate given to all three axes of the plane's mesh while it is hidden, until
// StartPlaneFlight places it.
constexpr float kParked = -999.9f;
const char* const kPlaneLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";
constexpr int32_t kTrailLayer = 3;
}  // namespace BombDropGadgetLocal

BombDropGadget::BombDropGadget() {
  BombDropData& d = m_BombLd;
  // The whole block is cleared as raw bytes, so any padding also starts at a known value; the
  // checksum text is built from all kOwnDataSize bytes.
  std::memset(&d, 0, sizeof(d));
  // Zero would pass as a real handle, so the activity and the trail effect need -1 to mean none.
  d.m_ActivityHandle = BombDropGadgetLocal::kNoActivity;
  d.m_TrailEffect = -1;
}

BombDropGadget::~BombDropGadget() = default;

void BombDropGadget::Initialize() {
  BaseGadget::Initialize();
  m_BombLd.m_TrailEffect = -1;
  m_BombLd.m_TrailPending = 0;
  m_BombLd.m_ActivityHandle = BombDropGadgetLocal::kNoActivity;
  // A simulation creates no mesh or sounds here. The null checks keep a repeated Initialize from
  // making a second set, and each object is created with this gadget as its parent.
  if (!IsInSimulation()) {
    if (m_pPlaneMesh == nullptr)
      m_pPlaneMesh = StrikeSupport::CreateChildMesh(this, "BombDropGadget plane", "FAILED to create air strike plane mesh");
    if (m_pStrikeSound == nullptr) m_pStrikeSound = BaseSound::Create("", this).Get();
    if (m_pFlightSound == nullptr) m_pFlightSound = BaseSound::Create("", this).Get();
  }
  SetState(kState_StartTargeting);
}

void BombDropGadget::OnRemoved() { BaseGadget::OnRemoved(); }

bool BombDropGadget::IsReadyToSuspend() {
  // With no mesh there is nothing to wait for, so the gadget reports ready at once; otherwise the
  // mesh decides.
  if (IsInSimulation() || m_pPlaneMesh == nullptr) return true;
  return m_pPlaneMesh->IsReadyToSuspend();
}

void BombDropGadget::PreRestoreSnapshot() {
  BaseGadget::PreRestoreSnapshot();
  // In a network game the mesh is left as it is; otherwise it is hidden and reset before the
  // snapshot is put back, so that a plane in flight does not stay on screen.
  if (m_pPlaneMesh == nullptr || (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame())) return;
  StrikeSupport::HideAndReset(m_pPlaneMesh);
}

int32_t BombDropGadget::GetStrikeDirection() const {
  // 1 means the strike runs towards larger x and 0 towards smaller x. Without a target helper the
  // answer is 0.
  return m_pTargetHelper != nullptr ? m_pTargetHelper->GetStrikeDirection() : 0;
}

float BombDropGadget::PlaneX() const {
  return m_pPlaneMesh != nullptr ? m_pPlaneMesh->GetLogicalData().m_Position[0] : 0.0f;
}

// ---- set-up, select, deselect ----

std::vector<std::string> BombDropGadget::FindMissingKeys(const QebScript::Datum* pEquipDatum, bool bDelayed) {
  // Keys needed by both variants. The payload names and "Interest" are not listed because SetUp
  // copes without them.
  static const char* const kCommonKeys[] = {"NumBombsPerDrop",   "FlightFanfareSound",        "CameraClampAdjustment",
                                            "OverrideTargetPosition", "PlaneOffsetAboveLandscape", "AutoBombDrop",
                                            "BombGapX",          "BombWindowSizeBefore",      "InitialSpeed",
                                            "BombDropAngleDegs", "FlyTime",                   "ResetDelaySecs",
                                            "StrikeSound"};
  static const char* const kPlaneKeys[] = {"PlaneTrailFX", "PlaneXMovement", "PlaneMeshName", "PlaneMeshScale"};
  std::vector<std::string> missing;
  const QebScript::Datum* pGadget = pEquipDatum != nullptr ? pEquipDatum->FindChild("Gadget") : nullptr;
  // With no datum or no "Gadget" child every lookup fails, so every key asked for is reported: 14
  // for an ordinary strike (these 13 and "DroppedByPlane"), 18 for the submarine (13, the four
  // plane keys and its own offset).
  const auto has = [pGadget](const char* pszKey) { return pGadget != nullptr && pGadget->Find(pszKey) != nullptr; };
  bool bPlane = bDelayed;
  // The submarine always counts as having a plane and is not asked for the flag. For the ordinary
  // strike a missing or unreadable flag counts as no plane, so the plane keys are then not
  // demanded.
  if (!bDelayed) {
    if (!has("DroppedByPlane"))
      missing.emplace_back("DroppedByPlane");
    else
      bPlane = SUCCEEDED(QebScript::ToBool(pGadget, "DroppedByPlane", bPlane)) && bPlane;
  }
  for (const char* pszKey : kCommonKeys)
    if (!has(pszKey)) missing.emplace_back(pszKey);
  if (bPlane)
    for (const char* pszKey : kPlaneKeys)
      if (!has(pszKey)) missing.emplace_back(pszKey);
  if (bDelayed && !has("SubOffsetOffLandscape")) missing.emplace_back("SubOffsetOffLandscape");
  return missing;
}

void BombDropGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  BaseGadget::SetUp(iEquip, pEquipDatum);
  BombDropData& d = m_BombLd;
  // Data without a key the strike needs used to leave it dropping nothing,
  // silently: say which keys are missing (a simulation's copy stays quiet;
  // the live gadget has said it).
  const std::vector<std::string> missing = FindMissingKeys(pEquipDatum, m_bDelayed);
  if (!missing.empty() && !IsInSimulation()) {
    std::string strKeys;
    for (const std::string& strKey : missing) strKeys += (strKeys.empty() ? "" : ", ") + strKey;
    MatchFlowLog("%s: ERROR: the Gadget data of %s lacks %s: its strikes go wrong or drop nothing", ClassText(),
                 EquipEnum::GetEquipName(iEquip), strKeys.c_str());
  }
  // The submarine always runs (outside simulations, which have no mesh).
  bool bPlane = m_bDelayed || d.m_DroppedByPlane != 0;
  if (!m_bDelayed) ReadTweakBool("DroppedByPlane", bPlane);
  d.m_DroppedByPlane = bPlane ? 1 : 0;
  ReadTweakUInt("NumBombsPerDrop", d.m_NumBombsPerDrop);
  // The payload kinds have room for twenty bombs (five in the submarine's
  // strike): a larger count is clamped before the kinds are read, so that
  // no read runs past them.
  if (d.m_NumBombsPerDrop > MaxBombs()) {
    Report(__LINE__, m_bDelayed ? "m_Ld.m_uNumBombsPerDrop <= 5" : "m_Ld.m_uNumBombsPerDrop <= 20");
    d.m_NumBombsPerDrop = MaxBombs();
  }
  if (m_bDelayed) ReadTweakValue("SubOffsetOffLandscape", m_fSubOffsetOffLandscape);
  std::string strText;
  if (ReadTweakText("FlightFanfareSound", strText) && m_pFlightSound != nullptr)
    m_pFlightSound->SetSoundID(strText.c_str());
  // Kind 0 means the gadget's own payload, as DropBomb and ComputeReleasePoint read it. Clearing
  // the whole array first keeps kinds from an earlier set-up out of slots this data does not name.
  for (int32_t& k : d.m_PayloadKinds) k = 0;
  const QebScript::Datum* pGadget = GetGadgetDatum();
  // The keys count from 1 and the array from 0: "Payloads.Payload1" fills m_PayloadKinds[0]. The
  // count was clamped above, so the last index stays inside the array.
  for (uint32_t i = 1; i <= d.m_NumBombsPerDrop && pGadget != nullptr; ++i) {
    char szKey[48];
    std::snprintf(szKey, sizeof(szKey), "Payloads.Payload%u", i);
    const char* pszKind = nullptr;
    if (FAILED(QebScript::AsText(pGadget, szKey, pszKind)) || pszKind == nullptr) {
      // Without a first name every bomb is the equipment's own kind.
      if (i == 1) break;
      Report(__LINE__, "ERROR: Bad tweak file! Missing payload.\n");
      // A gap after the first name does not end the list: that bomb keeps kind 0 and the later
      // names are still read.
      continue;
    }
    const int32_t iKind = PayloadEnum::FindPayloadID(pszKind);
    // A name that resolves to no valid kind becomes 0, so that bomb falls back to the gadget's own
    // payload.
    d.m_PayloadKinds[i - 1] = iKind >= 0 && iKind < BasePayload::kPayload_Max ? iKind : 0;
  }
  if (bPlane) {
    ReadTweakText("PlaneTrailFX", m_strPlaneTrail);
    ReadTweakValue("PlaneXMovement", d.m_PlaneXMovement);
    std::string strMesh;
    ReadTweakText("PlaneMeshName", strMesh);
    m_afPlaneMeshScale[0] = m_afPlaneMeshScale[1] = 0.0f;
    XVector2f scale{0.0f, 0.0f};
    if (pGadget != nullptr && FAILED(QebScript::ToVector(pGadget, "PlaneMeshScale", scale)))
      Report(__LINE__, "XSUCCEEDED(Result)");
    m_afPlaneMeshScale[0] = scale.x;
    m_afPlaneMeshScale[1] = scale.y;
    if (m_pPlaneMesh != nullptr) {
      m_pPlaneMesh->SetResourceName(strMesh.c_str());
      m_pPlaneMesh->SetLayer(BombDropGadgetLocal::kPlaneLayer);
      m_pPlaneMesh->SetScale(m_afPlaneMeshScale[0], m_afPlaneMeshScale[1], 1.0f);
      // The mesh stays hidden and parked from set-up until a strike is confirmed and
      // StartPlaneFlight shows it.
      m_pPlaneMesh->SetVisible(false);
      m_pPlaneMesh->SetPosition(BombDropGadgetLocal::kParked, BombDropGadgetLocal::kParked, BombDropGadgetLocal::kParked);
    }
  }
  XVector2f clamp{0.0f, 0.0f};
  if (pGadget != nullptr && FAILED(QebScript::ToVector(pGadget, "CameraClampAdjustment", clamp)))
    Report(__LINE__, "XSUCCEEDED(Result)");
  if (m_pTargetHelper != nullptr) m_pTargetHelper->SetCameraClampAdjustment(clamp.x, clamp.y);
  ReadTweakBool("OverrideTargetPosition", m_bOverrideTargetPosition);
  ReadTweakValue("PlaneOffsetAboveLandscape", m_fPlaneOffsetAboveLandscape);
  ReadTweakBool("AutoBombDrop", m_bAutoBombDrop);
  ReadTweakValue("BombGapX", m_fBombGapX);
  ReadTweakValue("BombWindowSizeBefore", m_fBombWindowSizeBefore);
  ReadTweakValue("InitialSpeed", m_fInitialSpeed);
  ReadTweakValue("BombDropAngleDegs", m_fBombDropAngleDegs);
  ReadTweakValue("FlyTime", m_fFlyTime);
  ReadTweakValue("ResetDelaySecs", m_fResetDelaySecs);
  ReadTweakText("StrikeSound", m_strStrikeSound);
  // The interest is optional.
  m_iInterest = Interest::kInterest_None;
  const char* pszInterest = nullptr;
  if (pGadget != nullptr && SUCCEEDED(QebScript::AsText(pGadget, "Interest", pszInterest)) && pszInterest != nullptr) {
    const int32_t i = Interest::FromShortName(pszInterest);
    // kInterest_Max is the answer for a name that is not recognised; the interest then stays at
    // none.
    if (i != Interest::kInterest_Max) m_iInterest = i;
  }
  d.m_TrailPending = 0;
}

void BombDropGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  // Each selection starts again from targeting, with the doors marked closed and no trail waiting
  // to be created.
  SetState(kState_StartTargeting);
  m_BombLd.m_DoorX = 0.0f;
  m_BombLd.m_DoorsOpen = 0;
  m_BombLd.m_TrailPending = 0;
}

void BombDropGadget::Deselect(GadgetParams* pParams) {
  BaseGadget::Deselect(pParams);
  // Also reached from UpdateTargeting when the player cancels the aim. Targeting ends whatever the
  // state was, and the state goes straight to done, without the leaving and reset steps.
  if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
  if (!IsInSimulation()) {
    if (UISettings* pSettings = UISettings::GetInstance()) pSettings->ClearTargetPosition();
  }
  // The owner is handled here only when the caller passes its parameters; a null pointer skips
  // this step and the rest still runs.
  if (pParams != nullptr) StrikeSupport::HoldOwner(*pParams, true);
  if (!IsInSimulation() && m_pStrikeSound != nullptr) m_pStrikeSound->Stop(1);
  m_BombLd.m_TrailPending = 0;
  SetState(kState_Done);
}

void BombDropGadget::CancelHelpers() {
  // A cancelled strike goes through UpdatePlaneLeaving, which hides the plane, destroys the trail
  // and allows weapon selection again. That step still waits for m_Deadline, so a plane cancelled
  // during its run stays until its fly time is over. A finished gadget is left alone, since this
  // would start it up again.
  if (GetState() != kState_Done) SetState(kState_PlaneLeaving);
  BaseGadget::CancelHelpers();
}

// ---- the tick ----

void BombDropGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
  BombDropData& d = m_BombLd;
  if (!IsInSimulation()) {
    if (m_pPlaneMesh != nullptr && m_pFlightSound != nullptr && m_pFlightSound->IsPlaying()) {
      const float* p = m_pPlaneMesh->GetLogicalData().m_Position;
      m_pFlightSound->SetPosition(XVector3f{p[0], p[1], p[2]});
    }
    EffectsMan* pEffects = EffectsMan::GetInstance();
    // StartPlaneFlight only sets the pending flag, later in the same update, so the effect is
    // created here one update after the flight begins.
    if (d.m_TrailPending != 0 && !m_strPlaneTrail.empty() && pEffects != nullptr) {
      const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
      d.m_TrailEffect = pEffects->CreateParticleEffect(m_strPlaneTrail.c_str(), BombDropGadgetLocal::kTrailLayer, afColour);
      if (d.m_TrailEffect != -1) pEffects->StartParticleEffect(d.m_TrailEffect, true);
    }
    // Cleared whether or not an effect was created, so creation is tried once per flight and not
    // repeated every tick.
    d.m_TrailPending = 0;
    // The trail is moved to the plane's position on each update until UpdatePlaneLeaving destroys
    // it and puts the handle back to -1.
    if (d.m_TrailEffect != -1 && pEffects != nullptr && m_pPlaneMesh != nullptr)
      pEffects->SetPosition(d.m_TrailEffect, m_pPlaneMesh->GetLogicalData().m_Position);
  }
  switch (GetState()) {
    case kState_StartTargeting:
      UpdateStartTargeting(rParams);
      break;
    case kState_Targeting:
      UpdateTargeting(rParams);
      break;
    case kState_PlaneArriving:
      UpdatePlaneArriving(rParams);
      break;
    case kState_Dropping:
      UpdateDropping(rParams);
      break;
    case kState_PlaneLeaving:
      UpdatePlaneLeaving(rParams);
      break;
    case kState_Reset:
      UpdateReset(rParams);
      break;
    case kState_Done:
      break;
    default:
      Report(__LINE__, "Unknown BombDrop State!");
      break;
  }
}

void BombDropGadget::UpdateStartTargeting(GadgetParams& rParams) {
  // The state does not change until the helper is set up, so this handler may run for several
  // ticks before targeting begins.
  if (m_pTargetHelper == nullptr || !m_pTargetHelper->IsSetUp()) return;
  StrikeSupport::HoldOwner(rParams, false);
  m_pTargetHelper->StartTargeting(&m_Callback, IsChainedSubGadget(), false);
  // The later steps tell the two directions apart by 0 and 1, and any other value would give the
  // bombs no velocity at all, so a bad facing is reported and replaced by 0.
  if (rParams.m_Input.m_Facing != 0 && rParams.m_Input.m_Facing != 1) {
    Report(__LINE__, m_bDelayed ? "DelayedBombDropGadget got no valid facing direction"
                                : "BombDropGadget got no valid facing direction");
    rParams.m_Input.m_Facing = 0;
  }
  m_pTargetHelper->SetStrikeDirection(rParams.m_Input.m_Facing);
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  ResetInputs();
  m_pTargetHelper->ResetInput();
  SetState(kState_Targeting);
}

void BombDropGadget::UpdateTargeting(GadgetParams& rParams) {
  StrikeSupport::HoldOwner(rParams, false);
  const bool bDeployable = CanDeploy(rParams);
  // The submarine's bombs carry a fuse: the player sets it while aiming.
  if (bDeployable && m_bDelayed && m_pFuseTimeHelper != nullptr) m_pFuseTimeHelper->Update();
  // UpdateTargeting returns true once the aim is settled, either way: IsCancelled then tells a
  // cancelled aim from a confirmed target. While deployment is not possible the helper is not
  // updated, so the aim waits.
  if (bDeployable && m_pTargetHelper != nullptr && m_pTargetHelper->UpdateTargeting()) {
    if (m_pTargetHelper->IsCancelled()) {
      Deselect(&rParams);
    } else {
      if (!IsInSimulation() && !m_strStrikeSound.empty() && m_pStrikeSound != nullptr) {
        m_pStrikeSound->SetSoundID(m_strStrikeSound.c_str());
        m_pStrikeSound->Play(0);
      }
      // The strike's counters and release point must be set before either branch, because dropping
      // and the plane's doors both work from them.
      StartStrike(rParams.m_Time);
      // Without a plane there is no arrival to wait for, so the preparation that
      // UpdatePlaneArriving would do is done here and the bombs start on the next update.
      if (!HasPlane()) {
        BeginDropping();
        SetState(kState_Dropping);
      } else {
        StartPlaneFlight();
        // Weapon selection stays barred while the plane is about; UpdatePlaneLeaving allows it
        // again.
        if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetWeaponSelectAllowed(false);
        SetState(kState_PlaneArriving);
      }
    }
  }
  UpdateOwnerPose(rParams);
}

void BombDropGadget::UpdatePlaneArriving(GadgetParams& rParams) {
  StrikeSupport::HoldOwner(rParams, false);
  BombDropData& d = m_BombLd;
  if (IsInSimulation()) {
    d.m_Deadline = 0.0f;
  } else {
    // StartPlaneFlight sets the deadline to 0, so this wait normally ends on the first update in
    // this state.
    if (rParams.m_Time < d.m_Deadline) return;
    if (m_pPlaneMesh != nullptr) {
      if (!m_bDelayed) m_pPlaneMesh->StopAnimationByName("In2");
      const int32_t iGo = m_pPlaneMesh->FindDescriptorAnimation("Go");
      if (iGo != BaseMesh::kInvalidAnimID) {
        m_pPlaneMesh->PlayAnimation(iGo, 1.0f, true, false, 0.0f, 0, 0);
        m_pPlaneMesh->RestartAnimation(iGo);
      }
    }
    // The field now holds the end of the flight. With a fly time of 6 seconds and the state
    // reached at 20.0, MovePlane reports the flight over from 26.0 on.
    d.m_Deadline = rParams.m_Time + m_fFlyTime;
  }
  BeginDropping();
  SetState(kState_Dropping);
}

void BombDropGadget::UpdateDropping(GadgetParams& rParams) {
  StrikeSupport::HoldOwner(rParams, false);
  bool bFlown = true;
  bool bDone = false;
  if (m_bDelayed) {
    // The submarine stays where it surfaced; its bombs leave once its fly
    // time has passed (at once without it).
    bFlown = !HasPlane() || rParams.m_Time >= m_BombLd.m_Deadline;
    if (bFlown) bDone = DropBombs(rParams);
  } else {
    // The plane moves before the bombs are considered, so DropBombs compares the release points
    // with this tick's position.
    bFlown = HasPlane() ? MovePlane(rParams.m_Time) : true;
    bDone = DropBombs(rParams);
  }
  // Both conditions must hold. The plane flies on after its last bomb until its time is up, and a
  // flight whose time is up goes on until the last bomb is gone.
  if (!bFlown || !bDone) return;
  if (!IsInSimulation())
    MatchFlowLog("%s: %s released %u of %u bombs, %u of them came into play", ClassText(),
                 EquipEnum::GetEquipName(GetEquipID()), static_cast<unsigned>(m_BombLd.m_BombsDropped),
                 static_cast<unsigned>(m_BombLd.m_NumBombsPerDrop), static_cast<unsigned>(m_uBombsInPlay));
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  if (HasPlane()) {
    if (m_pFlightSound != nullptr) m_pFlightSound->Stop(1);
    // A deadline of 0 lets UpdatePlaneLeaving act on its first update; the wait there matters for
    // a strike cut short by CancelHelpers.
    m_BombLd.m_Deadline = 0.0f;
    SetState(kState_PlaneLeaving);
  } else {
    // No plane means nothing to hide or destroy, so the leaving state is skipped and its targeting
    // clean-up is done here.
    FinishTargeting(rParams.m_Time);
    SetState(kState_Reset);
  }
}

void BombDropGadget::UpdatePlaneLeaving(GadgetParams& rParams) {
  StrikeSupport::HoldOwner(rParams, false);
  BombDropData& d = m_BombLd;
  if (rParams.m_Time < d.m_Deadline) return;
  if (!IsInSimulation()) {
    if (m_pPlaneMesh != nullptr && d.m_DroppedByPlane != 0) {
      if (!m_bDelayed) m_pPlaneMesh->StopAnimationByName("Out2");
      m_pPlaneMesh->SetVisible(false);
    }
    // The reset may follow at once; FinishTargeting below moves this time later if another use
    // remains.
    d.m_ResetTime = rParams.m_Time;
    if (d.m_TrailEffect != -1) {
      if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
        pEffects->StopParticleEffect(d.m_TrailEffect, true);
        pEffects->DestroyParticleEffect(d.m_TrailEffect);
      }
      // The handle is dropped together with the effect, which stops UpdateGadget from moving an
      // effect that no longer exists.
      d.m_TrailEffect = -1;
    }
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetWeaponSelectAllowed(true);
  }
  FinishTargeting(rParams.m_Time);
  SetState(kState_Reset);
}

void BombDropGadget::UpdateReset(GadgetParams& rParams) {
  StrikeSupport::HoldOwner(rParams, false);
  if (rParams.m_Time < m_BombLd.m_ResetTime) return;
  // Another use returns to targeting within the same selection; otherwise the gadget is done and
  // reports completion. Done is set before OnCompletion, so whatever that call does finds the
  // final state.
  if (CanDeployAgain()) {
    SetState(kState_StartTargeting);
    return;
  }
  StrikeSupport::HoldOwner(rParams, true);
  SetState(kState_Done);
  OnCompletion();
}

void BombDropGadget::FinishTargeting(float fTime) {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
  // The delay applies when another use remains: with a delay of 2 seconds, a strike finished at
  // 10.0 can be aimed again at 12.0. After the last use the time is left as it was, so the reset
  // does not wait.
  if (CanDeployAgain()) m_BombLd.m_ResetTime = fTime + m_fResetDelaySecs;
}

void BombDropGadget::BeginDropping() {
  // Called once per strike, just before the state becomes dropping, so the expected payload count
  // is announced before the first bomb is released.
  if (!IsInSimulation()) {
    if (UISettings* pSettings = UISettings::GetInstance()) pSettings->ClearTargetPosition();
  }
  StartOwnerFirePose();
  SetExpectedPayloadCount(static_cast<int32_t>(m_BombLd.m_NumBombsPerDrop));
}

void BombDropGadget::StartStrike(float fTime) {
  BombDropData& d = m_BombLd;
  d.m_BombsDropped = 0;
  // Counts the bombs the payload manager accepted, which can be fewer than those released;
  // UpdateDropping logs both figures.
  m_uBombsInPlay = 0;
  float afRelease[2] = {0.0f, 0.0f};
  ComputeReleasePoint(m_fBombDropAngleDegs, afRelease);
  d.m_ReleaseX = afRelease[0];
  d.m_ReleaseY = afRelease[1];
  if (m_pPlaneMesh != nullptr) {
    // The distance the plane covers while its doors open.
    const float fOpen = m_pPlaneMesh->GetDescriptorAnimationLength("Open");
    // Movement per tick divided by the tick length gives speed per second. At 5 units a tick and
    // an opening animation of half a second, that is 5 * 60 * 0.5 = 150 units, so the doors start
    // 150 units before the release point and are open when the plane reaches it. A missing or
    // negative length counts as 0.
    const float fDist = d.m_PlaneXMovement / BombDropGadgetLocal::kTick * (fOpen > 0.0f ? fOpen : 0.0f);
    d.m_DoorX = GetStrikeDirection() == 1 ? d.m_ReleaseX - fDist : d.m_ReleaseX + fDist;
  }
  d.m_ResetTime = fTime;
  OnDeployed();
  TallyDeployment();
}

void BombDropGadget::ComputeReleasePoint(float fAngleDegs, float afOut[2]) {
  const BombDropData& d = m_BombLd;
  // Works in world coordinates with y up and returns the position of the first bomb. The others
  // are offset from it by DropBombs.
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  const float fTop = world.top;
  float tx = m_pTargetHelper != nullptr ? m_pTargetHelper->GetTargetX() : 0.0f;
  float ty = m_pTargetHelper != nullptr ? m_pTargetHelper->GetTargetY() : 0.0f;
  // Replaces the height aimed at by the top of the world, which changes how long a fall the drift
  // below is computed for.
  if (m_bOverrideTargetPosition) ty = fTop;
  const int32_t iDir = GetStrikeDirection();
  float y0 = fTop;
  if (d.m_DroppedByPlane != 0 || m_bDelayed) {
    float fShift = m_fBombWindowSizeBefore;
    if (m_bAutoBombDrop) {
      // Five bombs 40 apart give a shift of 4 * 40 / 2 = 80. For a target at 1000 flying towards
      // larger x the first bomb is at 920 and the last at 1080; the other way they run from 1080
      // down to 920. Without automatic release the shift is BombWindowSizeBefore instead.
      if (d.m_NumBombsPerDrop == 0) Report(__LINE__, "m_Ld.m_uNumBombsPerDrop > 0");
      // The line of bombs is centred on the target.
      fShift = d.m_NumBombsPerDrop > 0 ? static_cast<float>(d.m_NumBombsPerDrop - 1) * m_fBombGapX * 0.5f : 0.0f;
    }
    tx = iDir == 1 ? tx - fShift : tx + fShift;
    // The submarine's bombs fall from far above the world, which delays
    // their arrival.
    y0 = m_bDelayed ? fTop + 10000.0f : fTop + m_fPlaneOffsetAboveLandscape + 400.0f - 10.0f;
  }
  afOut[0] = tx;
  afOut[1] = y0;
  // At angle 0 the bombs have no sideways speed and no drift is applied: the point above stands as
  // it is.
  if (fAngleDegs == 0.0f) return;
  float s = 0.0f, c = 1.0f;
  XMath::FastSinCos(fAngleDegs * BombDropGadgetLocal::kPi / 180.0f, &s, &c);
  // The angle is measured from straight down. At 30 degrees and speed 100 the bomb gets 50
  // sideways in the strike's direction and about 86.6 downwards. DropBomb uses the same formula,
  // and the two must agree or the bombs miss the target.
  const float vx = iDir == 1 ? s * m_fInitialSpeed : (iDir == 0 ? -s * m_fInitialSpeed : 0.0f);
  const float vy = iDir == 0 || iDir == 1 ? -c * m_fInitialSpeed : 0.0f;
  // The fall is computed for the first bomb's kind, and its result positions the whole line,
  // whatever kinds the other bombs have.
  const int32_t iKind = d.m_PayloadKinds[0] != 0 ? d.m_PayloadKinds[0] : static_cast<int32_t>(GetPayloadID());
  const PayloadMan* pPayloads = PayloadMan::GetInstance();
  const BasePayload* pTemplate = pPayloads != nullptr ? pPayloads->GetPayloadTemplate(iKind) : nullptr;
  // Without a payload template or physics the drift cannot be computed, so the release point stays
  // uncorrected.
  if (pTemplate == nullptr || PhysicsMan::GetMainInstance() == nullptr) return;
  // The fall from the release height to the target, stepped as the physics
  // steps it: its drift moves the release point upstream.
  CollisionVec2 offset{0.0f, y0};
  PhysicsMan::BacktrackFall(pTemplate->GetWindResponse(), pTemplate->GetGravityResponse(), pTemplate->GetAirFriction(),
                            ty, vx, -vy, offset);
  afOut[0] = tx + offset.x;
}

// ---- the plane ----

void BombDropGadget::StartPlaneFlight() {
  BombDropData& d = m_BombLd;
  if (m_pPlaneMesh == nullptr) {
    Report(__LINE__, m_bDelayed ? "m_pSubMesh" : "m_pAeroplaneMesh");
    return;
  }
  const int32_t iDir = GetStrikeDirection();
  // The model is mirrored to fly the other way.
  if (iDir == 1) m_pPlaneMesh->SetScale(-m_afPlaneMeshScale[0], m_afPlaneMeshScale[1], 1.0f);
  // Called after StartStrike and before the arriving state, which relies on the deadline of 0 set
  // below.
  if (m_pFlightSound != nullptr) m_pFlightSound->Play(0);
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  const float fWidth = world.right - world.left;
  // The plane comes in high over the far side; the submarine surfaces
  // beyond the world's side, above its bottom.
  const float fStartX = m_bDelayed ? fWidth + 300.0f : fWidth;
  // For a world 2000 wide the plane starts at x -2000 or 2000 and the submarine at -2300 or 2300,
  // on the side the strike comes from. The plane's height is 10 above the bombs' release height in
  // ComputeReleasePoint, so the bombs appear just beneath it.
  const float fStartY =
      m_bDelayed ? world.bottom + m_fSubOffsetOffLandscape : world.top + m_fPlaneOffsetAboveLandscape + 400.0f;
  const float afStart[3] = {iDir == 1 ? -fStartX : fStartX, fStartY, 0.0f};
  m_pPlaneMesh->SetPosition(afStart[0], afStart[1], afStart[2]);
  m_pPlaneMesh->SetVisible(true);
  d.m_Deadline = 0.0f;
  // Everything after this serves the presentation: the trail, the camera's track point and its
  // activity.
  if (IsInSimulation()) return;
  d.m_TrailPending = 1;
  // No activity should be held here, because DropBombs gives it up once the last bomb has been
  // counted.
  if (d.m_ActivityHandle != BombDropGadgetLocal::kNoActivity)
    Report(__LINE__, "m_Ld.m_uActivityHandle == kInvalidActivityHandle");
  // The track point is set before the activity is added, so the activity starts with the plane's
  // position; LogicUpdate keeps it current afterwards.
  m_Ld.m_TrackX = afStart[0];
  m_Ld.m_TrackY = afStart[1];
  if (ActivityMan* pActivities = ActivityMan::GetInstance()) {
    d.m_ActivityHandle = pActivities->AddActivity(GetActivityOwner());
    if (d.m_ActivityHandle != BombDropGadgetLocal::kNoActivity) {
      pActivities->SetActivityFlag(d.m_ActivityHandle, 1);
      pActivities->SetInterest(d.m_ActivityHandle, m_iInterest);
    }
  }
  if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->ForceTracking();
}

bool BombDropGadget::MovePlane(float fTime) {
  BombDropData& d = m_BombLd;
  const int32_t iDir = GetStrikeDirection();
  const float fStep = iDir == 1 ? d.m_PlaneXMovement : -d.m_PlaneXMovement;
  // The mesh is used without a null check, so the caller must first test HasPlane(), as
  // UpdateDropping does.
  const float* p = m_pPlaneMesh->GetLogicalData().m_Position;
  m_pPlaneMesh->SetPosition(p[0] + fStep, p[1], p[2]);
  if (m_pStrikeSound != nullptr && m_pStrikeSound->IsPlaying())
    m_pStrikeSound->SetPosition(XVector3f{p[0], p[1], p[2]});
  const float x = PlaneX();
  // Passing the door point is tested in the direction of flight, and the flag lets the animation
  // start once instead of on every later tick.
  if (d.m_DoorsOpen == 0 && (iDir == 1 ? x > d.m_DoorX : x < d.m_DoorX)) {
    const int32_t iOpen = m_pPlaneMesh->FindDescriptorAnimation("Open");
    if (iOpen != BaseMesh::kInvalidAnimID) {
      m_pPlaneMesh->PlayAnimation(iOpen, 1.0f, false, false, 0.0f, 2, 0);
      m_pPlaneMesh->RestartAnimation(iOpen);
    }
    // Set even when the mesh has no "Open" animation, so the lookup is not repeated each tick.
    d.m_DoorsOpen = 1;
  }
  return fTime >= d.m_Deadline;
}

void BombDropGadget::RemovePlaneActivity() {
  // May be called again after the activity is gone, as DropBombs does on each tick after the last
  // bomb: the cleared handle makes further calls do nothing.
  if (m_BombLd.m_ActivityHandle != BombDropGadgetLocal::kNoActivity) {
    if (ActivityMan* pActivities = ActivityMan::GetInstance()) pActivities->RemoveActivity(m_BombLd.m_ActivityHandle);
  }
  m_BombLd.m_ActivityHandle = BombDropGadgetLocal::kNoActivity;
}

// ---- the bombs ----

bool BombDropGadget::DropBombs(GadgetParams& rParams) {
  // Releases at most one bomb per call and returns true once the run is over. m_BombsDropped is
  // both the progress counter and the index of the next bomb's place in the line.
  BombDropData& d = m_BombLd;
  const int32_t iDir = GetStrikeDirection();
  bool bRunComplete = false;
  bool bReleased = false;
  if (m_bDelayed) {
    // The submarine's run: one bomb a tick along the line, or, without
    // automatic release, nothing (the strike waits to be cancelled).
    if (!m_bAutoBombDrop) {
      d.m_BombsDropped = d.m_NumBombsPerDrop;
      RemovePlaneActivity();
      return false;
    }
    if (d.m_BombsDropped < d.m_NumBombsPerDrop) {
      const float fGap = static_cast<float>(d.m_BombsDropped) * m_fBombGapX;
      DropBomb(rParams, iDir == 1 ? d.m_ReleaseX + fGap : d.m_ReleaseX - fGap, d.m_ReleaseY);
      if (!IsInSimulation() && m_pTargetHelper != nullptr) m_pTargetHelper->HideCursor();
    }
    if (d.m_BombsDropped >= d.m_NumBombsPerDrop) RemovePlaneActivity();
    // The count was raised by the drop above, so the call that releases the last bomb already
    // reports the run as finished.
    return d.m_BombsDropped >= d.m_NumBombsPerDrop;
  }
  if (d.m_BombsDropped < d.m_NumBombsPerDrop) {
    if (!HasPlane()) {
      // Without a plane (or in a simulation) one bomb per tick; a plane's
      // bombs keep their spacing along the run.
      float x = d.m_ReleaseX;
      if (d.m_DroppedByPlane != 0 && m_bAutoBombDrop) {
        const float fGap = static_cast<float>(d.m_BombsDropped) * m_fBombGapX;
        x = iDir == 1 ? x + fGap : x - fGap;
      }
      if (d.m_DroppedByPlane == 0 || m_bAutoBombDrop) {
        DropBomb(rParams, x, d.m_ReleaseY);
        bReleased = true;
      } else {
        // A plane strike without automatic release has no release point
        // to pass without its plane: the run ends at once.
        d.m_BombsDropped = d.m_NumBombsPerDrop;
        bRunComplete = true;
      }
    } else if (m_bAutoBombDrop) {
      const float fGap = static_cast<float>(d.m_BombsDropped) * m_fBombGapX;
      const float x = iDir == 1 ? d.m_ReleaseX + fGap : d.m_ReleaseX - fGap;
      const float fPlane = PlaneX();
      // A bomb leaves when the plane has passed its place, but it is dropped at that place and not
      // at the plane's position. The spacing therefore stays exact however far the plane moves in
      // a tick: with the first at 920 and a gap of 40, the fourth falls at 1040 even if the plane
      // is already at 1047.
      if (iDir == 1 ? fPlane > x : fPlane < x) {
        DropBomb(rParams, x, d.m_ReleaseY);
        bReleased = true;
      }
    } else {
      const CollisionRect world = DestructibleEntity::GetWorldBounds();
      const float fPlane = PlaneX();
      if (iDir == 1 ? fPlane > world.right : fPlane < world.left) {
        // Without automatic release the run ends when the plane has crossed the world's far edge.
        // Raising the count to its limit also makes the camera activity go below.
        d.m_BombsDropped = d.m_NumBombsPerDrop;
        bRunComplete = true;
      }
    }
  } else {
    // The plane may fly on for many ticks after the run, and each of these later calls must still
    // answer that it is complete.
    bRunComplete = true;
  }
  if (bReleased && !IsInSimulation() && m_pTargetHelper != nullptr) m_pTargetHelper->HideCursor();
  if (d.m_BombsDropped >= d.m_NumBombsPerDrop) RemovePlaneActivity();
  if (m_bAutoBombDrop || d.m_DroppedByPlane == 0) return d.m_BombsDropped >= d.m_NumBombsPerDrop;
  return bRunComplete;
}

void BombDropGadget::DropBomb(GadgetParams& rParams, float fX, float fY) {
  BombDropData& d = m_BombLd;
  const int32_t iDir = GetStrikeDirection();
  float s = 0.0f, c = 1.0f;
  XMath::FastSinCos(m_fBombDropAngleDegs * BombDropGadgetLocal::kPi / 180.0f, &s, &c);
  const float vx = iDir == 1 ? s * m_fInitialSpeed : (iDir == 0 ? -s * m_fInitialSpeed : 0.0f);
  const float vy = iDir == 0 || iDir == 1 ? -c * m_fInitialSpeed : 0.0f;
  // The index is held within the array of kinds, so a count past the limit reuses the last slot
  // instead of reading beyond it.
  const uint32_t uIndex = d.m_BombsDropped < MaxBombs() ? d.m_BombsDropped : MaxBombs() - 1;
  const int32_t iKind = d.m_PayloadKinds[uIndex] != 0 ? d.m_PayloadKinds[uIndex] : static_cast<int32_t>(GetPayloadID());
  // Counted before the kind is checked and the payload is spawned. A bomb that cannot be created
  // still uses its place, and the strike can always reach its end.
  ++d.m_BombsDropped;
  if (iKind < 0 || iKind >= BasePayload::kPayload_Max) {
    Report(__LINE__, m_bDelayed ? "DelayedBombDropGadget with no payload?!" : "BombDropGadget with no payload?!");
    return;
  }
  // Converts from world coordinates (y up) to the landscape's (y down): a height of 1290 becomes
  // -1290 and a downward speed of -86.6 becomes 86.6.
  const float afPosVel[4] = {fX, -fY, vx, -vy};
  PayloadDrop drop(iKind, afPosVel, GetSimulationID());
  drop.m_Launcher = rParams.m_OwnerCollisionID;
  drop.m_OwnerZarn = GetOwnerZarnIndex();
  drop.m_OwnerTeam = GetTeamIndex();
  drop.m_SpawnTime = rParams.m_Time;
  // The submarine's bombs carry the fuse the player set.
  if (m_bDelayed && m_pFuseTimeHelper != nullptr) drop.m_FuseTime = m_pFuseTimeHelper->GetFuseTime();
  // Comes after the common fields are filled and before the spawn, so a customised value replaces
  // the common one and still reaches the payload.
  CustomisePayloadDrop(drop, rParams);
  // The last drop is recorded in world coordinates, before the change of sign, and whether or not
  // the spawn succeeds.
  m_afLastDrop[0] = fX;
  m_afLastDrop[1] = fY;
  m_afLastDrop[2] = vx;
  m_afLastDrop[3] = vy;
  if (PayloadMan* pPayloads = PayloadMan::GetInstance())
    if (pPayloads->SpawnPayloadAndGet(drop) != nullptr) ++m_uBombsInPlay;
}

// ---- frame ----

float BombDropGadget::LogicUpdate(float fLogicalTime) {
  const int32_t s = GetState();
  // The track point is written before the base update, so anything the base does with it sees the
  // plane's current position. It is left alone before a strike is being aimed and after the gadget
  // is done.
  if (s != kState_StartTargeting && s != kState_Done && m_pPlaneMesh != nullptr && HasPlane()) {
    // The camera activity follows the plane.
    m_Ld.m_TrackX = m_pPlaneMesh->GetLogicalData().m_Position[0];
    m_Ld.m_TrackY = m_pPlaneMesh->GetLogicalData().m_Position[1];
  }
  BaseGadget::LogicUpdate(fLogicalTime);
  return BombDropGadgetLocal::kTick;
}

// ---- logical data ----

bool BombDropGadget::IsValidData(const BombDropData& d, bool bDelayed) {
  // Checks a block before it is restored; the state comes first because UpdateGadget selects a
  // handler by it.
  if (d.m_State < 0 || d.m_State >= kNumStates) return false;
  // The submarine's block: its run always has the flag, and at most five
  // bombs with kinds.
  if (bDelayed) {
    if (d.m_DroppedByPlane != 1 || d.m_NumBombsPerDrop > kMaxDelayedBombs) return false;
    for (uint32_t i = kMaxDelayedBombs; i < kMaxBombs; ++i)
      if (d.m_PayloadKinds[i] != 0) return false;
  }
  if (d.m_DroppedByPlane > 1 || d.m_TrailPending > 1 || d.m_DoorsOpen > 1) return false;
  // More bombs dropped than the strike has would be a position past the end of the run, so the two
  // counts are checked against each other as well as against the limit.
  if (d.m_NumBombsPerDrop > kMaxBombs || d.m_BombsDropped > d.m_NumBombsPerDrop) return false;
  // For both handles -1 means none and is accepted; anything lower is refused.
  if (d.m_ActivityHandle < -1 || d.m_ActivityHandle >= ActivityMan::kMaxActivities || d.m_TrailEffect < -1) return false;
  for (int32_t k : d.m_PayloadKinds)
    if (k < 0 || k >= BasePayload::kPayload_Max) return false;
  // These floats drive waits and position tests. A NaN makes every ordering comparison false, so a
  // wait for it would end at once and a plane would never pass it.
  const float kFloats[] = {d.m_ReleaseX, d.m_ReleaseY, d.m_Deadline, d.m_ResetTime, d.m_PlaneXMovement, d.m_DoorX};
  for (float f : kFloats)
    if (!std::isfinite(f)) return false;
  return true;
}

bool BombDropGadget::IsValidChain(const uint8_t* pIn, bool bDelayed) {
  // The bytes are copied into local structures because the input need not be aligned for them. The
  // input must hold both blocks, this gadget's first and the base's directly after it.
  BombDropData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  BaseGadget::GadgetData base;
  std::memcpy(&base, pIn + kOwnDataSize, BaseGadget::kOwnDataSize);
  return IsValidData(own, bDelayed) && BaseGadget::IsValidData(base);
}

FLOW_DATA_DEFINE_CHAIN(BombDropGadget, BaseGadget, m_BombLd)

uint32_t BombDropGadget::RestoreData(const uint8_t* pIn) {
  // Both blocks are checked before either is used: a bad one refuses both.
  if (!IsValidChain(pIn, m_bDelayed)) return GetDataSize();
  // The return value is the number of bytes taken up by the blocks. A refused pair returns the
  // full data size with nothing changed, so the caller can step over it.
  FlowData::Restore(this, ClassText(), &m_BombLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseGadget::RestoreData(pIn + kOwnDataSize);
}

std::string BombDropGadget::GetDataMemberName(uint32_t uOffset) {
  // Offsets in this block and in the base's own block both answer with this class's text. Beyond
  // them this block's size is subtracted, because the base counts from the start of its own data.
  if (uOffset < kOwnDataSize + BaseGadget::kOwnDataSize) return ClassText();
  return BaseGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void BombDropGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseGadget::GetChecksumText(strBase);
  // The order matches the data: this block's text first, then the base's. Swapping them would
  // change the text for the same state.
  strOut = FlowData::ChecksumText(&m_BombLd, kOwnDataSize) + strBase;
}
