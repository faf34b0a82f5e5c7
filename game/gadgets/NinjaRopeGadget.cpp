/*
 * Lets a creature fire a rope, swing on it, let go and fire again, by steering a child
 * NinjaRopePhysics object. The rope's state is the gadget's main state: UpdateGadget first runs
 * the handler for the current state, then passes aim, steering and fire to the rope, updates it
 * and reports the result through the params' flags. GUI events reach m_Input through a registered
 * link, and sounds are only marked as pending here for LogicUpdate to play. A use ends by setting
 * the rope to Finished, whereupon UpdateEnding restores the owner and parks the rope in Finished2
 * until the next selection.
 */
#include "game/gadgets/NinjaRopeGadget.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/EffectsMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetChainBlock.h"
#include "game/gadgets/GadgetKindData.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/NinjaRopeGraphicsMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/NinjaRopePhysics.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xmath/XVector2.h"

inline constexpr GUID CLSID_NinjaRopeGadget = {
    0x6494EADC, 0x5054, 0x4913, {0xAA, 0xD5, 0xD4, 0xFA, 0xA1, 0x51, 0xDA, 0x2A}};

static const QebClassInfo s_NinjaRopeGadgetInfo = {
    "NinjaRopeGadget", 0,      sizeof(NinjaRopeGadget), &CLSID_NinjaRopeGadget, &g_GameUnit, 0, 0, 0,
    nullptr,           nullptr};
XEntityClass NinjaRopeGadget::c_class(&s_NinjaRopeGadgetInfo, &BaseGadget::c_class,
                                      &QebCreateTracked<NinjaRopeGadget>, kCategoryEntity, nullptr);

namespace NinjaRopeGadgetLocal {
// The order sets the input indices: 0 to 3 are the steering directions, in the same order as
// kDeadZoneKeys, so the two tables must change together.
const char* const kInputNames[NinjaRopeGadget::kNumRopeInputs] = {"ZarnLeft", "ZarnRight", "ZarnUp",
                                                                  "ZarnDown", "ZarnFireWeapon"};
GadgetChannelMap g_ChannelMap(kInputNames, NinjaRopeGadget::kNumRopeInputs);
const char* const kLinkName = "NinjaRopeGadget";
const char* const kDeadZoneKeys[4] = {"ControlDeadZones.NinjaRopeLeft", "ControlDeadZones.NinjaRopeRight",
                                      "ControlDeadZones.NinjaRopeUp", "ControlDeadZones.NinjaRopeDown"};
constexpr int32_t kReqFacing = 3, kReqInterest = 21, kReqGroundRetest = 25, kReqGroundRetestForced = 26;
// These are indices into m_StateFlags. They are unrelated to the NinjaRopePhysics::kState_ values,
// despite the similar names.
constexpr int32_t kStateLetGo = 0, kStateCleared = 1, kStateMissed = 2, kStateAttached = 3, kStateSwing = 4;
constexpr int32_t kOwnerLetGo = 13;
constexpr int32_t kInputNoWalk = 4, kInputTumble = 20;
constexpr int32_t kInterestHigh = 9;
constexpr int32_t kAimMarkerLayer = 15;
constexpr float kLogicStep = 1.0f / 60.0f;
}  // namespace NinjaRopeGadgetLocal

NinjaRopeGadget::NinjaRopeGadget() {
  std::memset(&m_RopeGLd, 0, sizeof(m_RopeGLd));
  m_RopeGLd.m_Input.Clear();
  // -1 marks that no marker effect exists, since 0 passes as a handle.
  m_RopeGLd.m_AimMarker = -1;
  // 2 stands for no facing yet; a shot sets 0 or 1.
  m_RopeGLd.m_RopeFacing = 2;
}

NinjaRopeGadget::~NinjaRopeGadget() {
  // The link was registered with this object as its handler data, so it must be gone before the
  // object is. This covers an object destroyed without a call to OnRemoved.
  if (m_bLinkRegistered)
    LogicalGuiInput::UnregisterLink(NinjaRopeGadgetLocal::kLinkName, m_RopeGLd.m_InputLinkKey);
}

void NinjaRopeGadget::OnRemoved() {
  if (m_bLinkRegistered) {
    LogicalGuiInput::UnregisterLink(NinjaRopeGadgetLocal::kLinkName, m_RopeGLd.m_InputLinkKey);
    // Clearing the flag keeps the destructor from unregistering the link a second time.
    m_bLinkRegistered = false;
  }
  BaseGadget::OnRemoved();
}

void NinjaRopeGadget::Initialize() {
  BaseGadget::Initialize();
  RopeGadgetData& d = m_RopeGLd;
  // One rope gadget per manager: its link has the gadget's number.
  d.m_InputLinkKey = m_Ld.m_InputLinkKey;
  // The key has to be copied before this point, because the link is registered under it. The flag
  // keeps a repeated Initialize from registering twice.
  if (!IsInSimulation() && !m_bLinkRegistered) {
    LogicalGuiInput::RegisterLink(NinjaRopeGadgetLocal::kLinkName, d.m_InputLinkKey,
                                        &NinjaRopeGadget::OnRopeGuiInput, this);
    m_bLinkRegistered = true;
  }
  d.m_EndingState = 0;
  d.m_Spare = d.m_FireSoundDone = 0;
  for (int32_t& s : d.m_Steer) s = 0;
  d.m_Swings = 0;
  d.m_FireSoundPending = 0;
  d.m_RopeFacing = 2;
  // The rope is created once and reused by later calls. If creation fails or gives another class,
  // m_pRope stays null, which the other methods must allow for.
  if (m_pRope == nullptr) {
    QebPtr<TaskObject> pObject = FlowCreateTaskObject(CLSID_NinjaRopePhysics, "NinjaRopePhysics");
    if (pObject && pObject->GetClass()->IsKindOf(&NinjaRopePhysics::c_class)) {
      m_pRope = static_cast<NinjaRopePhysics*>(pObject.Get());
      AddChild(m_pRope);
    }
  }
  if (m_pRope != nullptr) m_pRope->ResetRope();
}

int32_t NinjaRopeGadget::GetRopeState() const {
  // Without a rope the gadget reads as idle.
  return m_pRope != nullptr ? m_pRope->GetState() : NinjaRopePhysics::kState_Idle;
}

void NinjaRopeGadget::SetRopeState(int32_t iState) {
  if (m_pRope != nullptr) m_pRope->SetState(iState);
}

void NinjaRopeGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  RopeGadgetData& d = m_RopeGLd;
  d.m_ChainedDeployed = d.m_Spare = d.m_Phase = 0;
  if (m_pRope != nullptr) {
    // The reset comes before the roper, settings and state are set, so that it cannot undo them.
    // UpdateEnding likewise sets the roper again after its reset.
    m_pRope->ResetRope();
    if (pParams != nullptr && pParams->m_CreatureIndex != -1)
      if (const ZarnMan* pZarns = ZarnMan::GetInstance())
        m_pRope->SetRoper(pZarns->GetZarnEntity(pParams->m_CreatureIndex));
    m_pRope->ReadSettings(GetGadgetDatum());
    m_pRope->SetState(NinjaRopePhysics::kState_Idle);
  }
  bool bInfinite = false;
  ReadTweakBool("InfiniteSwings", bInfinite);
  // The tweak for infinite swings wins over the match's number; with no match spec alive the rope
  // gets a single swing.
  const int32_t iSwings =
      bInfinite ? kInfiniteSwings
                : static_cast<int32_t>(MatchSpec::IsAlive() ? MatchSpec::GetNumRopeSwings() : 1);
  if (!bInfinite) d.m_Swings = iSwings;
  if (m_pRope != nullptr) m_pRope->SetRopesLeft(iSwings);
  if (m_pAimAngleHelper != nullptr) {
    XVector2f radial{0.0f, 0.0f}, origin{0.0f, 0.0f};
    ReadTweakVector("DropRadialOffset", radial);
    ReadTweakVector("DropOriginOffset", origin);
    m_pAimAngleHelper->SetDropRadialOffset(radial);
    m_pAimAngleHelper->SetDropOriginOffset(origin);
  }
  if (!IsInSimulation())
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Gadget, NinjaRopeGadgetLocal::kLinkName,
                                     d.m_InputLinkKey);
  d.m_ImpactShown = d.m_FireSoundDone = 0;
  d.m_Spin = 0.0f;
  // 0 means the use has not been ended, which lets OnTurnEnding act again.
  d.m_EndingState = 0;
  for (int32_t& s : d.m_Steer) s = 0;
  d.m_FireSoundPending = d.m_ImpactSoundPending = 0;
  d.m_RopeFacing = 2;
  // The rope's look, by name from the gadget's data.
  if (NinjaRopeGraphicsMan* pGraphics = NinjaRopeGraphicsMan::GetInstance()) {
    std::string strKind;
    ReadTweakText("NinjaRopeGraphics", strKind);
    pGraphics->SetCurrentKind(NinjaRopeGraphicsMan::KindFromName(strKind.c_str()));
  }
  for (int32_t i = 0; i < 4; ++i) {
    float f = 0.0f;
    // GetFloat fills f before isfinite tests it, as && runs left to right. A failed read or a
    // value that is not finite gives a dead zone of 0, so any positive input then steers.
    m_afDeadZones[i] =
        GameOptions::GetFloat(NinjaRopeGadgetLocal::kDeadZoneKeys[i], f) >= 0 && std::isfinite(f) ? f : 0.0f;
  }
}

void NinjaRopeGadget::Deselect(GadgetParams* pParams) {
  SetChainWindowOpen(false);
  if (m_pRope != nullptr) {
    // The creature is detached before the rope is reset, and only then is its rotation put back to
    // upright.
    m_pRope->Detach();
    m_pRope->ResetRope();
  }
  SetOwnerBodyRotation(0.0f);
  // pParams may be null here, so the tumble flag is cleared only when there are params.
  if (pParams != nullptr) pParams->m_InputFlags.Set(NinjaRopeGadgetLocal::kInputTumble, false);
  BaseGadget::Deselect(pParams);
  if (!IsInSimulation())
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, NinjaRopeGadgetLocal::kLinkName,
                                          m_RopeGLd.m_InputLinkKey);
  HideAimMarker();
  m_RopeGLd.m_Phase = 0;
  m_RopeGLd.m_ChainedDeployed = 0;
}

void NinjaRopeGadget::OnTurnEnding() {
  // 4 means an end is under way and 5 that completion has been reported. Without this return a
  // second call would set Finished again, and UpdateEnding would report completion twice.
  if (m_RopeGLd.m_EndingState == 4 || m_RopeGLd.m_EndingState == 5) return;
  SetRopeState(NinjaRopePhysics::kState_Finished);
  m_RopeGLd.m_EndingState = 4;
}

bool NinjaRopeGadget::IsInUse() {
  if (m_pRope == nullptr) return false;
  const int32_t s = m_pRope->GetState();
  // The range test relies on the states from Firing to Finished being adjacent in the physics
  // class's enum. Idle and Finished2 leave the answer to the base gadget.
  if (s >= NinjaRopePhysics::kState_Firing && s <= NinjaRopePhysics::kState_Finished) return true;
  if (s == NinjaRopePhysics::kState_Idle || s == NinjaRopePhysics::kState_Finished2)
    return BaseGadget::IsInUse();
  Report(__LINE__,
         "false && \"A state has been added since this code was written, please update this function\"");
  return false;
}

std::string NinjaRopeGadget::GetStatusText() {
  char acText[32];
  std::snprintf(acText, sizeof(acText), " Swings:%d", static_cast<int>(m_RopeGLd.m_Swings));
  return acText;
}

void NinjaRopeGadget::UpdateGadget(GadgetParams& rParams) {
  using namespace NinjaRopeGadgetLocal;
  BaseGadget::UpdateGadget(rParams);
  RopeGadgetData& d = m_RopeGLd;
  // The state handlers called below use m_pRope without testing it, so this return protects them
  // too.
  if (m_pRope == nullptr) return;
  // Select may have had no creature index or found no ZarnMan, so the roper is looked up again
  // here until one is set.
  if (m_pRope->GetRoper() == nullptr && rParams.m_CreatureIndex != -1)
    if (const ZarnMan* pZarns = ZarnMan::GetInstance())
      m_pRope->SetRoper(pZarns->GetZarnEntity(rParams.m_CreatureIndex));
  // This comes before the switch so that the handler is chosen by the state Detach leaves behind.
  if (rParams.m_OwnerFlags.Get(kOwnerLetGo) && m_pRope->GetState() == NinjaRopePhysics::kState_Attached)
    m_pRope->Detach();
  // The handlers see the state from before this update's rope step, while the flags set further
  // down use the state after it. A hook that catches in Update is reported as attached at once,
  // but UpdateSwinging first runs on the next update.
  switch (m_pRope->GetState()) {
    case NinjaRopePhysics::kState_Idle:
      UpdateReady(rParams);
      break;
    case NinjaRopePhysics::kState_Firing:
      UpdateFiring(rParams);
      break;
    case NinjaRopePhysics::kState_Attached:
      UpdateSwinging(rParams);
      rParams.m_InputFlags.Set(kInputNoWalk, false);
      break;
    case NinjaRopePhysics::kState_Released:
      UpdateBetweenRopes(rParams);
      rParams.m_InputFlags.Set(kInputNoWalk, true);
      break;
    case NinjaRopePhysics::kState_Finished:
      UpdateEnding(rParams);
      break;
    default:
      break;
  }
  // Steering is cleared first, so that blocked input reaches the rope as no steering instead of
  // the last directions.
  for (int32_t& s : d.m_Steer) s = 0;
  bool bFire = false;
  if (!GadgetChainBlock::IsInputBlocked(*this, rParams)) {
    for (int32_t i = 0; i < 4; ++i) {
      const float f = d.m_Input.GetValue(i);
      // Analogue values become on or off here. With a dead zone of 0.25, an input of 0.25 gives 0
      // and 0.3 gives 1; NaN gives 0.
      d.m_Steer[i] = std::isfinite(f) && f > m_afDeadZones[i] ? 1 : 0;
    }
    // UpdateReady has already looked at this press to set the facing and fire pose, so consuming
    // must wait until here. A press it spent during a slide has been consumed before this read.
    const uint8_t uFire = d.m_Input.GetState(kRope_Fire);
    bFire = GadgetChainBlock::IsPressed(uFire);
    d.m_Input.Consume(kRope_Fire);
    const bool bActed =
        bFire || d.m_Steer[0] != 0 || d.m_Steer[1] != 0 || d.m_Steer[2] != 0 || d.m_Steer[3] != 0;
    if (bActed && !IsInSimulation())
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetPlayerActed(true);
  }
  // The aim is taken for facing 1 whatever the owner's facing, which goes to the rope separately
  // as the last argument of SetInputs.
  if (m_pAimAngleHelper != nullptr) m_pRope->SetAim(m_pAimAngleHelper->GetAimVector(1, nullptr));
  m_pRope->SetInputs(d.m_Steer[0] != 0, d.m_Steer[1] != 0, d.m_Steer[2] != 0, d.m_Steer[3] != 0, bFire,
                     rParams.m_Input.m_Facing == 1);
  m_pRope->Update();
  const NinjaRopePhysics::Data& r = m_pRope->GetRopeData();
  const int32_t iState = m_pRope->GetState();
  rParams.m_InputFlags.Set(kInputTumble, iState == NinjaRopePhysics::kState_Released);
  // m_FireSoundDone limits the sound to one per shot while m_Firing stays set; a miss, a catch or
  // letting go re-arms it. The position is stored now because LogicUpdate plays the sound without
  // the params.
  if (r.m_Firing != 0 && d.m_FireSoundDone == 0) {
    d.m_FireSoundDone = 1;
    d.m_FireSoundPending = 1;
    d.m_FireSoundX = rParams.m_PosX;
    d.m_FireSoundY = rParams.m_PosY;
  }
  if (r.m_Missed != 0) d.m_FireSoundDone = 0;
  const bool bAttached = iState == NinjaRopePhysics::kState_Attached;
  const bool bLetGo = iState == NinjaRopePhysics::kState_Released;
  if (bAttached) {
    // This runs on the first update of each catch. m_ImpactShown stays set until the rope is let
    // go, so a long swing does not repeat the effect or its sound.
    if (d.m_ImpactShown == 0) {
      d.m_ImpactShown = 1;
      d.m_ImpactSoundPending = 1;
      std::string strEffect;
      if (!IsInSimulation() && ReadTweakText("ImpactEffect", strEffect) && !strEffect.empty())
        if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
          // The hook's y is negated for the effects, as it is for the impact sound in LogicUpdate.
          const float afAt[2] = {r.m_HookX, -r.m_HookY};
          const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
          pEffects->SpawnTransientParticle(strEffect.c_str(), 3, afAt, afColour);
        }
    }
    d.m_FireSoundDone = 0;
  }
  if (bLetGo) d.m_ImpactShown = d.m_FireSoundDone = 0;
  rParams.m_StateFlags.Set(kStateLetGo, bLetGo);
  rParams.m_StateFlags.Set(kStateCleared, false);
  rParams.m_StateFlags.Set(kStateMissed, r.m_Missed != 0);
  rParams.m_StateFlags.Set(kStateAttached, bAttached);
  rParams.m_StateFlags.Set(kStateSwing, r.m_SwingApplied != 0);
  // The three move inputs are withheld exactly while the rope is attached.
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, !bAttached);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, !bAttached);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, !bAttached);
}

void NinjaRopeGadget::UpdateReady(GadgetParams& rParams) {
  RopeGadgetData& d = m_RopeGLd;
  SetChainWindowOpen(false);
  // Both phase bits are cleared, so the next catch may book again if the deployment count is still
  // zero.
  d.m_Phase = static_cast<uint8_t>(d.m_Phase & ~(kPhase_HookInFlight | kPhase_Booked));
  UpdateOwnerPose(rParams);
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->SetReticleVisible(true);
  ApplyAimInput(rParams, 0.0f, false);
  // The press is only looked at, not consumed: UpdateGadget reads it again after this handler and
  // passes it to the rope, which does the firing.
  if (m_pRope->IsHooked() || !GadgetChainBlock::IsPressed(d.m_Input.GetState(kRope_Fire))) return;
  // A press while sliding is spent and fires nothing.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_Sliding)) {
    d.m_Input.Consume(kRope_Fire);
    return;
  }
  // The facing is fixed at the moment of the shot. UpdateSwinging and UpdateBetweenRopes keep
  // requesting this value, so the owner does not turn in mid-air.
  d.m_RopeFacing = rParams.m_Input.m_Facing == 1 ? 1 : 0;
  StartOwnerFirePose();
}

void NinjaRopeGadget::UpdateFiring(GadgetParams& rParams) {
  RopeGadgetData& d = m_RopeGLd;
  UpdateOwnerPose(rParams);
  d.m_Phase = static_cast<uint8_t>((d.m_Phase | kPhase_HookInFlight) & ~kPhase_Booked);
  // A missed shot drops the in-flight bit again in the same update and requests no interest.
  if (m_pRope->GetRopeData().m_Missed != 0) {
    d.m_Phase = static_cast<uint8_t>(d.m_Phase & ~(kPhase_HookInFlight | kPhase_Booked));
  } else {
    rParams.m_RequestFlags.Set(NinjaRopeGadgetLocal::kReqInterest, true);
    rParams.m_OutState = NinjaRopeGadgetLocal::kInterestHigh;
  }
}

void NinjaRopeGadget::UpdateSwinging(GadgetParams& rParams) {
  using namespace NinjaRopeGadgetLocal;
  RopeGadgetData& d = m_RopeGLd;
  // One booking per use, on the first tick the hook holds.
  if (GetDeploymentCount() == 0 && (d.m_Phase & kPhase_Booked) == 0) {
    // The deployment is booked on a catch, not on firing, so missed shots cost nothing here. Later
    // catches in the same use find a count above zero or the booked bit set.
    OnDeployed();
    TallyDeployment();
    if (!IsInSimulation())
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) {
        pStats->SetWeaponSelectAllowed(true);
        pStats->SetTurnTimerRunning(true);
      }
  }
  d.m_Phase = static_cast<uint8_t>(d.m_Phase | kPhase_Booked);
  SetChainWindowOpen(true);
  // UpdateEnding needs to know whether the chained gadget was deployed, so the answer is kept up
  // to date on each update with the window open.
  d.m_ChainedDeployed = IsChainedGadgetDeployed() ? 1 : 0;
  d.m_Phase = static_cast<uint8_t>(d.m_Phase & ~kPhase_HookInFlight);
  if (m_pAimAngleHelper != nullptr) {
    m_pAimAngleHelper->ProcessAimInput(rParams);
    m_pAimAngleHelper->SetReticleVisible(false);
  }
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // Sliding, touching the sea or running out of turn time ends the use. Only the state is set
  // here; restoring the owner is left to UpdateEnding on a later update.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_Sliding) ||
      rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea) ||
      (pStats != nullptr && pStats->HasTurnTimeExpired())) {
    SetRopeState(NinjaRopePhysics::kState_Finished);
    d.m_EndingState = 4;
    return;
  }
  rParams.m_RequestFlags.Set(kReqFacing, true);
  rParams.m_OutFacing = d.m_RopeFacing;
  // The body hangs along the rope: the owner's rotation comes in radians, a
  // quarter turn from upright, half a turn more facing left.
  float fBody = XMath::kPi * 0.5f - rParams.m_AimInput;
  // With m_AimInput at a quarter turn, the body angle is 0 facing right and pi facing left.
  if (d.m_RopeFacing == 0) fBody += XMath::kPi;
  SetOwnerBodyRotation(fBody);
  rParams.m_InputFlags.Set(kInputTumble, false);
  rParams.m_RequestFlags.Set(kReqInterest, true);
  rParams.m_OutState = kInterestHigh;
  // The spin is held at zero on the rope, so each tumble after letting go starts from zero.
  d.m_Spin = 0.0f;
}

void NinjaRopeGadget::UpdateBetweenRopes(GadgetParams& rParams) {
  using namespace NinjaRopeGadgetLocal;
  RopeGadgetData& d = m_RopeGLd;
  SetChainWindowOpen(true);
  d.m_ChainedDeployed = IsChainedGadgetDeployed() ? 1 : 0;
  d.m_Phase = static_cast<uint8_t>(d.m_Phase & ~kPhase_HookInFlight);
  const GadgetBoolSet& o = rParams.m_OwnerFlags;
  // Between ropes the turn timer is not tested; ground, a slide or the sea ends the use.
  if (o.Get(GadgetParams::kOwner_OnGround) || o.Get(GadgetParams::kOwner_Sliding) ||
      o.Get(GadgetParams::kOwner_InSea)) {
    SetRopeState(NinjaRopePhysics::kState_Finished);
    d.m_EndingState = 4;
    return;
  }
  rParams.m_RequestFlags.Set(kReqFacing, true);
  rParams.m_OutFacing = d.m_RopeFacing;
  // The creature tumbles by its speed.
  const float fSpeed = XMath::Sqrt(rParams.m_VelX * rParams.m_VelX + rParams.m_VelY * rParams.m_VelY);
  // The speed is scaled by a fixed step and added as an angle. A velocity of (3, 4) has speed 5,
  // so each update turns the body by 5/60, about 0.083 radians, negative because x is not below
  // zero. Twelve such updates make -1 radian.
  float s = fSpeed * kLogicStep;
  if (rParams.m_VelX >= 0.0f) s = -s;
  d.m_Spin += s;
  SetOwnerBodyRotation(d.m_Spin);
  rParams.m_RequestFlags.Set(kReqInterest, true);
  rParams.m_OutState = kInterestHigh;
  // The end test above depends on the owner's ground flag, and both ground retests are requested
  // on each update spent in the air.
  rParams.m_RequestFlags.Set(kReqGroundRetestForced, true);
  rParams.m_RequestFlags.Set(kReqGroundRetest, true);
}

void NinjaRopeGadget::UpdateEnding(GadgetParams& rParams) {
  RopeGadgetData& d = m_RopeGLd;
  d.m_Phase = static_cast<uint8_t>(d.m_Phase & ~kPhase_HookInFlight);
  // Pose and rotation are undone here because the swing and tumble handlers set them on the owner,
  // where they would otherwise remain after the use.
  ResetOwnerPose();
  SetOwnerBodyRotation(0.0f);
  rParams.m_StateFlags.Set(NinjaRopeGadgetLocal::kStateLetGo, true);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, true);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, true);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, true);
  // The rope is reset but stays finished: the use is over until the next
  // selection.
  PhysicsEntity* pRoper = m_pRope->GetRoper();
  m_pRope->ResetRope();
  m_pRope->SetRoper(pRoper);
  // Finished2 has no case in UpdateGadget's switch, which is what makes this handler run once per
  // ending.
  m_pRope->SetState(NinjaRopePhysics::kState_Finished2);
  // With a chained gadget deployed from the rope, the method stops short of completion: the chain
  // window stays open and m_EndingState is not moved to 5.
  if (HasChainedGadget() && d.m_ChainedDeployed != 0) return;
  SetChainWindowOpen(false);
  OnCompletion();
  // 5 makes later OnTurnEnding calls return at once.
  d.m_EndingState = 5;
  d.m_ChainedDeployed = 0;
}

float NinjaRopeGadget::LogicUpdate(float fLogicalTime) {
  const float fDelay = BaseGadget::LogicUpdate(fLogicalTime);
  // The base update still runs in a simulation, but sounds do not play there.
  if (IsInSimulation()) return fDelay;
  RopeGadgetData& d = m_RopeGLd;
  std::string strSound;
  if (d.m_FireSoundPending != 0) {
    if (ReadTweakText("FireSound", strSound) && !strSound.empty())
      SoundMan::PlaySoundAt(strSound.c_str(), XVector2f{d.m_FireSoundX, -d.m_FireSoundY});
    // The mark is cleared even when the data names no sound, so the lookup is not repeated on each
    // update.
    d.m_FireSoundPending = 0;
  }
  if (d.m_ImpactSoundPending != 0) {
    if (m_pRope != nullptr && ReadTweakText("ImpactSound", strSound) && !strSound.empty()) {
      const NinjaRopePhysics::Data& r = m_pRope->GetRopeData();
      SoundMan::PlaySoundAt(strSound.c_str(), XVector2f{r.m_HookX, -r.m_HookY});
    }
    d.m_ImpactSoundPending = 0;
  }
  return fDelay;
}

float NinjaRopeGadget::GraphicalUpdate(float fGraphicalTime) {
  const float fDelay = BaseGadget::GraphicalUpdate(fGraphicalTime);
  // The rope is drawn only while its gadget is selected.
  if (m_pRope != nullptr && IsSelected()) m_pRope->UpdateGraphics();
  return fDelay;
}

void NinjaRopeGadget::ShowAimMarker(const GadgetParams& rParams) {
  if (IsInSimulation()) return;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr) return;
  RopeGadgetData& d = m_RopeGLd;
  // The effect is created on first use and its handle kept, so later calls only turn it. If
  // creation gives -1, the next call tries again.
  if (d.m_AimMarker == -1) {
    std::string strEffect;
    if (!ReadTweakText("ImpactEffect", strEffect) || strEffect.empty()) return;
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    d.m_AimMarker =
        pEffects->CreateParticleEffect(strEffect.c_str(), NinjaRopeGadgetLocal::kAimMarkerLayer, afWhite);
    if (d.m_AimMarker == -1) return;
  }
  const float fAim = m_pAimAngleHelper != nullptr
                         ? m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, nullptr)
                         : 0.0f;
  // The aim is converted from degrees to radians and its sign reversed: an aim of 90 becomes about
  // -1.571 around the third axis.
  const float afRotation[3] = {0.0f, 0.0f, -fAim * XMath::kPi / 180.0f};
  pEffects->SetRotation(d.m_AimMarker, afRotation);
}

void NinjaRopeGadget::HideAimMarker() {
  if (IsInSimulation() || m_RopeGLd.m_AimMarker == -1) return;
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    pEffects->StopParticleEffect(m_RopeGLd.m_AimMarker, false);
    pEffects->DestroyParticleEffect(m_RopeGLd.m_AimMarker);
  }
  // The handle is forgotten even if EffectsMan is already gone, so ShowAimMarker starts afresh
  // instead of turning a dead effect.
  m_RopeGLd.m_AimMarker = -1;
}

void NinjaRopeGadget::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  m_RopeGLd.m_Input.OnEvent(rEvent, NinjaRopeGadgetLocal::g_ChannelMap, "NinjaRopeGadget",
                            "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
}

bool NinjaRopeGadget::OnRopeGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  // The link takes a static function, so the gadget comes from the handler data. This cast is
  // valid because RegisterLink was given a NinjaRopeGadget's own this pointer.
  static_cast<NinjaRopeGadget*>(pData)->OnGuiInput(rEvent);
  return false;
}

bool NinjaRopeGadget::IsValidData(const RopeGadgetData& d) {
  // Stored and rest values must both be finite, since the input block is restored as a whole.
  for (int32_t i = 0; i < kNumRopeInputs; ++i)
    if (!std::isfinite(d.m_Input.m_Values[i]) || !std::isfinite(d.m_Input.m_RestValues[i])) return false;
  for (int32_t s : d.m_Steer)
    if (s != 0 && s != 1) return false;
  // The accepted values are the ones this class writes: ending states 0, 4 and 5, and facings 0, 1
  // and 2 with 2 for none. A new ending state must be added here, or saved data holding it will be
  // refused.
  return (d.m_EndingState == 0 || d.m_EndingState == 4 || d.m_EndingState == 5) && d.m_Swings >= 0 &&
         d.m_Swings <= kInfiniteSwings && d.m_Spare <= 1 && d.m_ImpactShown <= 1 && d.m_FireSoundDone <= 1 &&
         d.m_ChainedDeployed <= 1 && d.m_RopeFacing >= 0 && d.m_RopeFacing <= 2 && d.m_Phase <= 3 &&
         std::isfinite(d.m_Spin) && d.m_AimMarker >= -1 && d.m_FireSoundPending <= 1 &&
         d.m_ImpactSoundPending <= 1 && std::isfinite(d.m_FireSoundX) && std::isfinite(d.m_FireSoundY);
}

FLOW_DATA_DEFINE_CHAIN(NinjaRopeGadget, BaseGadget, m_RopeGLd)

uint32_t NinjaRopeGadget::RestoreData(const uint8_t* pIn) {
  // The helper is given IsValidData as its check for this class's own block.
  return GadgetKindData::Restore(this, "NinjaRopeGadget", m_RopeGLd, &NinjaRopeGadget::IsValidData, pIn);
}

std::string NinjaRopeGadget::GetDataMemberName(uint32_t uOffset) {
  return GadgetKindData::MemberName(this, "NinjaRopeGadget", kOwnDataSize, uOffset);
}

void NinjaRopeGadget::GetChecksumText(std::string& strOut) {
  strOut = GadgetKindData::ChecksumText(this, &m_RopeGLd, kOwnDataSize);
}
