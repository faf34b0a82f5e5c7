/*
 * Lets the player choose another creature of the team, with ZarnSelectHelper doing the picking,
 * and hands the turn's equipment choice on to the chosen one. Select starts the helper in Waiting,
 * the helper's first positive Update moves on to Selecting, and the selection ends in Done when
 * the helper stops selecting, the clock is nearly out or equipment is requested through
 * CanSwitchEquip. Finish only notes the accept sound and its place in m_SelLd; LogicUpdate plays
 * it later. The helper belongs to the real match, so UpdateGadget does no selecting in a
 * simulation.
 */
#include "game/gadgets/ZarnSelectGadget.h"

#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XVector2.h"

inline constexpr GUID CLSID_ZarnSelectGadget = {
    0x50B55450, 0x0E1E, 0x420E, {0xAE, 0x98, 0x4D, 0x4A, 0x55, 0xD8, 0x48, 0x96}};

static const QebClassInfo s_ZarnSelectGadgetInfo = {"ZarnSelectGadget", 0, sizeof(ZarnSelectGadget),
                                                    &CLSID_ZarnSelectGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnSelectGadget::c_class(&s_ZarnSelectGadgetInfo, &BaseGadget::c_class,
                                       &QebCreateTracked<ZarnSelectGadget>, kCategoryEntity, nullptr);

namespace ZarnSelectGadgetLocal {
// Cleared as a pair in Initialize and Select, so that each selection starts with neither flag set.
constexpr uint8_t kBothHelperFlags = ZarnSelectHelper::kFlag_Immediate | ZarnSelectHelper::kFlag_Second;
}  // namespace ZarnSelectGadgetLocal

ZarnSelectGadget::ZarnSelectGadget() {
  m_SelLd.m_State = kState_Done;
  // Given a value although it is not used for a decision here, because the checksum covers the
  // whole block.
  m_SelLd.m_Reserved = 0;
  m_SelLd.m_AcceptSoundPending = 0;
  m_SelLd.m_SoundX = m_SelLd.m_SoundY = 0.0f;
}

void ZarnSelectGadget::Initialize() {
  BaseGadget::Initialize();
  if (!IsInSimulation() && m_pZarnSelectHelper != nullptr)
    m_pZarnSelectHelper->SetFlags(
        static_cast<uint8_t>(m_pZarnSelectHelper->GetFlags() & ~ZarnSelectGadgetLocal::kBothHelperFlags));
  m_SelLd.m_AcceptSoundPending = 0;
  m_SelLd.m_SoundX = m_SelLd.m_SoundY = 0.0f;
}

// The three movement flags are switched together, so the owner is either free to move or held
// still.
void ZarnSelectGadget::SetMovement(GadgetParams& rParams, bool bAllowed) {
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, bAllowed);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, bAllowed);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, bAllowed);
}

void ZarnSelectGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  m_SelLd.m_State = kState_Waiting;
  m_SelLd.m_Reserved = 0;
  if (m_pZarnSelectHelper != nullptr) {
    // The flags are cleared before Start, so the helper does not begin with those of an earlier
    // selection.
    m_pZarnSelectHelper->SetFlags(
        static_cast<uint8_t>(m_pZarnSelectHelper->GetFlags() & ~ZarnSelectGadgetLocal::kBothHelperFlags));
    m_pZarnSelectHelper->Start(GetTeamIndex(), GetUnitIndex());
  }
  // Zeroed before the read, so a bonus from an earlier selection does not carry over to equipment
  // that names none.
  m_fTimeBonus = 0.0f;
  ReadTweakValue("OnDeploymentTimeBonus", m_fTimeBonus);
  ReadTweakText("AcceptSound", m_strAcceptSound);
}

// Ends a selection without accepting it: no sound is noted and OnCompletion is not called.
// Deselect and OnTurnEnding share it.
void ZarnSelectGadget::StopSelection() {
  if (m_pZarnSelectHelper != nullptr) m_pZarnSelectHelper->Stop();
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetWeaponSelectAllowed(true);
  m_SelLd.m_State = kState_Done;
}

void ZarnSelectGadget::Deselect(GadgetParams* pParams) {
  BaseGadget::Deselect(pParams);
  StopSelection();
}

void ZarnSelectGadget::OnTurnEnding() {
  // A gadget already Done is left alone, so the weapon choice is not opened again at the end of
  // the turn.
  if (m_SelLd.m_State != kState_Done) StopSelection();
}

void ZarnSelectGadget::CancelHelpers() {
  // Unlike StopSelection this leaves the turn's settings untouched and stops the helper only while
  // it is selecting.
  if (m_pZarnSelectHelper != nullptr && m_pZarnSelectHelper->GetState() == ZarnSelectHelper::kState_Selecting)
    m_pZarnSelectHelper->Stop();
  BaseGadget::CancelHelpers();
  m_SelLd.m_State = kState_Done;
}

std::string ZarnSelectGadget::GetStatusText() {
  return m_SelLd.m_State == kState_Selecting ? std::string("Zarn Selecting") : std::string();
}

void ZarnSelectGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  if (IsInSimulation()) {
    // The selection helper belongs to the real match alone.
    if (m_pZarnSelectHelper != nullptr) Report(__LINE__, "m_ZarnSelectHelper == nullptr");
    Report(__LINE__, "!IsInSimulation()");
    return;
  }
  if (m_pZarnSelectHelper == nullptr) Report(__LINE__, "m_ZarnSelectHelper!=0");
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) m_SelLd.m_State = kState_Done;
  // The helper is updated only if the gadget can deploy or already has. HasDeployed is needed
  // because BeginSelecting counts the deployment, after which CanDeploy alone might stop the
  // helper halfway.
  const bool bSelecting = (CanDeploy(rParams) || HasDeployed()) && m_pZarnSelectHelper != nullptr &&
                          m_pZarnSelectHelper->Update();
  switch (m_SelLd.m_State) {
    case kState_Waiting:
      if (bSelecting) BeginSelecting(rParams);
      break;
    case kState_Selecting:
      UpdateSelecting(rParams);
      break;
    case kState_Done:
      // Repeated each tick in Done, so movement is freed also when the state got there without
      // Finish, as it does in the sea.
      SetMovement(rParams, true);
      break;
    default:
      Report(__LINE__, "!\"Unknown ZarnSelectGadget state\"");
      break;
  }
}

// The deployment is counted when the selection begins, not when a creature is accepted.
void ZarnSelectGadget::BeginSelecting(GadgetParams& rParams) {
  m_SelLd.m_State = kState_Selecting;
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  SetMovement(rParams, false);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // With 10 seconds left and a bonus of 5 the turn goes on with 15. The bonus is added before the
  // clock is set running.
  if (pStats != nullptr && m_fTimeBonus > 0.0f) pStats->SetTurnTime(pStats->GetTurnTimeRemaining() + m_fTimeBonus);
  OnDeployed();
  TallyDeployment();
  if (pStats != nullptr) {
    pStats->SetTurnTimerRunning(true);
    pStats->SetPlayerActed(true);
  }
}

// Above one second the selection goes on until the owner stands and the helper has stopped
// selecting. At exactly 1.0 or less it goes straight to Finish, even in mid-air. Without turn
// stats there is no clock to run out, so only the first way applies.
void ZarnSelectGadget::UpdateSelecting(GadgetParams& rParams) {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // With a second or less on the clock the selection ends as it stands.
  if (pStats == nullptr || pStats->GetTurnTimeRemaining() > 1.0f) {
    if (pStats != nullptr) pStats->SetWeaponSelectAllowed(true);
    SetMovement(rParams, false);
    const GadgetBoolSet& o = rParams.m_OwnerFlags;
    // Counts as standing on the ground, when not jumping, or when the equipment may be used in a
    // jump; falling still holds the end back.
    const bool bStanding = o.Get(GadgetParams::kOwner_OnGround) || !o.Get(GadgetParams::kOwner_Jumping) ||
                           m_bCanDeployWhileJumping;
    if (!bStanding || o.Get(GadgetParams::kOwner_Falling)) return;
    if (m_pZarnSelectHelper != nullptr && m_pZarnSelectHelper->GetState() == ZarnSelectHelper::kState_Selecting)
      return;
    if (pStats != nullptr) pStats->SetPlayerActed(true);
  }
  Finish(rParams);
}

void ZarnSelectGadget::Finish(GadgetParams& rParams) {
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  m_SelLd.m_State = kState_Done;
  m_SelLd.m_AcceptSoundPending = 1;
  m_SelLd.m_SoundX = rParams.m_PosX;
  // The y axis is turned over for the sound: an owner at y 120 is heard at -120.
  m_SelLd.m_SoundY = -rParams.m_PosY;
  SetMovement(rParams, true);
  OnCompletion();
}

// The answer is false on every path, yet a request made while standing has an effect: it ends the
// selection and passes the equipment on. While the owner falls, or is off the ground without leave
// to deploy in a jump, nothing happens at all.
bool ZarnSelectGadget::CanSwitchEquip(int32_t iEquip, GadgetParams* pParams) {
  if (pParams == nullptr) return false;
  const GadgetBoolSet& o = pParams->m_OwnerFlags;
  if (o.Get(GadgetParams::kOwner_Falling) || (!o.Get(GadgetParams::kOwner_OnGround) && !m_bCanDeployWhileJumping))
    return false;
  // The request commits the highlighted creature, which then takes the
  // equipment; the selection gadget keeps none.
  if (m_pZarnSelectHelper != nullptr) m_pZarnSelectHelper->Commit();
  Finish(*pParams);
  // Follows Finish, so the deployment counted in BeginSelecting is not kept against this gadget.
  ClearDeploymentCount();
  // The equipment goes to the creature now current, by its own request.
  if (!IsInSimulation())
    if (ZarnMan* pZarns = ZarnMan::GetInstance())
      if (Zarn* pNew = pZarns->GetCurrentZarnEntity()) pNew->RequestCurrentEquip(iEquip, false);
  return false;
}

float ZarnSelectGadget::LogicUpdate(float fLogicalTime) {
  const float fDelay = BaseGadget::LogicUpdate(fLogicalTime);
  if (!IsInSimulation() && m_SelLd.m_AcceptSoundPending != 0) {
    if (!m_strAcceptSound.empty())
      SoundMan::PlaySoundAt(m_strAcceptSound.c_str(), XVector2f{m_SelLd.m_SoundX, m_SelLd.m_SoundY});
    // Cleared even when no sound is named, so one Finish gives at most one sound.
    m_SelLd.m_AcceptSoundPending = 0;
  }
  return fDelay;
}

FLOW_DATA_DEFINE_CHAIN(ZarnSelectGadget, BaseGadget, m_SelLd)

uint32_t ZarnSelectGadget::RestoreData(const uint8_t* pIn) {
  // A bad own block is skipped and the current values stay, but the base block is still read. The
  // size returned counts the own block either way, which keeps the caller in step with the record.
  SelectGadgetData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // The sound position is checked too, since LogicUpdate passes it on as it stands.
  const bool bOk = incoming.m_State >= kState_Waiting && incoming.m_State <= kState_Done &&
                   incoming.m_AcceptSoundPending <= 1 && std::isfinite(incoming.m_SoundX) &&
                   std::isfinite(incoming.m_SoundY);
  if (bOk) FlowData::Restore(this, "ZarnSelectGadget", &m_SelLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseGadget::RestoreData(pIn + kOwnDataSize);
}

std::string ZarnSelectGadget::GetDataMemberName(uint32_t uOffset) {
  // Offsets within the own block get this class's name; the base counts the rest from its own
  // start.
  if (uOffset < kOwnDataSize) return "ZarnSelectGadget";
  return BaseGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void ZarnSelectGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseGadget::GetChecksumText(strBase);
  // The own block goes before the base text, matching the order of the saved data.
  strOut = FlowData::ChecksumText(&m_SelLd, kOwnDataSize) + strBase;
}
