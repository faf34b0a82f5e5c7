/*
 * Ends the turn on a press of fire, or without a press when the owner sits in a vehicle. Gui
 * events reach m_Input through a link that Select puts in the gadget node and Deselect takes out;
 * UpdateGadget turns the press into a deployment and a turn-end signal. The accept sound takes a
 * detour: UpdateGadget stores a flag and a position in the logical block, and LogicUpdate plays it
 * outside simulations. Initialize has to run before Select, because it makes the link key and the
 * sound object that Select uses.
 */
#include "game/gadgets/SkipGoGadget.h"

#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnEnder.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XVector2.h"

inline constexpr GUID CLSID_SkipGoGadget = {0x2BC3EA5B, 0xEAE5, 0x43D7, {0xA0, 0x19, 0x59, 0x9E, 0x2F, 0x4E, 0x5B, 0xC3}};

static const QebClassInfo s_SkipGoGadgetInfo = {"SkipGoGadget", 0, sizeof(SkipGoGadget), &CLSID_SkipGoGadget,
                                                &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass SkipGoGadget::c_class(&s_SkipGoGadgetInfo, &BaseGadget::c_class, &QebCreateTracked<SkipGoGadget>,
                                   kCategoryEntity, nullptr);

namespace SkipGoGadgetLocal {
// The position in this list is the channel number, so the fire input is channel 0 in GetState and
// Consume.
const char* const kInputNames[1] = {"ZarnFireWeapon"};
GadgetChannelMap g_ChannelMap(kInputNames, 1);
const char* const kLinkName = "SkipGoGadget";
// Pressed this tick: it went positive or negative in this tick.
constexpr uint8_t kPressedBits = 0xA0;
}  // namespace SkipGoGadgetLocal

SkipGoGadget::SkipGoGadget() {
  // The memset gives the bytes between the input's members a value too, because the checksum reads
  // the block as raw bytes.
  std::memset(&m_SkipLd.m_Input, 0, sizeof(m_SkipLd.m_Input));
  m_SkipLd.m_Input.Reset();
  m_SkipLd.m_AcceptX = m_SkipLd.m_AcceptY = 0.0f;
}

void SkipGoGadget::Initialize() {
  BaseGadget::Initialize();
  // One skip-go gadget per manager: its link has the gadget's number.
  m_SkipLd.m_InputLinkKey = m_Ld.m_InputLinkKey;
  // The link carries this as a raw pointer, which is why the destructor and OnRemoved unregister
  // it under the same key. A simulated gadget has no link and gets no gui events.
  if (!IsInSimulation())
    LogicalGuiInput::RegisterLink(SkipGoGadgetLocal::kLinkName, m_SkipLd.m_InputLinkKey,
                                        &SkipGoGadget::OnSkipGoGuiInput, this);
  // The local pointer drops its reference when this method ends; the raw member relies on the
  // gadget, passed as parent, to keep the sound alive.
  QebPtr<BaseSound> pSound = BaseSound::Create("", this);
  m_pSkipSound = pSound.Get();
  m_SkipLd.m_AcceptSoundPending = 0;
}

SkipGoGadget::~SkipGoGadget() {
  if (!IsInSimulation()) LogicalGuiInput::UnregisterLink(SkipGoGadgetLocal::kLinkName, m_SkipLd.m_InputLinkKey);
}

void SkipGoGadget::OnRemoved() {
  if (!IsInSimulation()) LogicalGuiInput::UnregisterLink(SkipGoGadgetLocal::kLinkName, m_SkipLd.m_InputLinkKey);
  BaseGadget::OnRemoved();
}

void SkipGoGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  std::string strSkip;
  ReadTweakText("SkipSound", strSkip);
  ReadTweakText("AcceptSound", m_strAcceptSound);
  // Without params the sound gets its id but no start; the next UpdateGadget finds it silent and
  // starts it if the owner is still and outside a vehicle. Params count y the other way from the
  // world, so a PosY of -120 is played at 120.
  if (m_pSkipSound != nullptr) {
    m_pSkipSound->SetSoundID(strSkip.c_str());
    if (pParams != nullptr) m_pSkipSound->PlayAt(XVector2f{pParams->m_PosX, -pParams->m_PosY}, 0);
  }
  if (!IsInSimulation())
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Gadget, SkipGoGadgetLocal::kLinkName,
                                     m_SkipLd.m_InputLinkKey);
}

void SkipGoGadget::Deselect(GadgetParams* pParams) {
  if (!IsInSimulation())
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, SkipGoGadgetLocal::kLinkName,
                                          m_SkipLd.m_InputLinkKey);
  if (m_pSkipSound != nullptr) m_pSkipSound->Stop(0);
  BaseGadget::Deselect(pParams);
}

void SkipGoGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  const bool bDeployable = CanDeploy(rParams);
  const bool bInVehicle = rParams.m_VehicleIndex != -1;
  // A creature waiting to skip keeps the equipment's pose.
  if (bDeployable && !bInVehicle) UpdateOwnerPose(rParams);
  // The looping sound stops while the owner moves or is interrupted and
  // starts again once it is still (never from here inside a vehicle).
  if (m_pSkipSound != nullptr) {
    const GadgetBoolSet& o = rParams.m_OwnerFlags;
    if (o.Get(GadgetParams::kOwner_Walking) || o.Get(GadgetParams::kOwner_Jumping) ||
        o.Get(GadgetParams::kOwner_Falling) || o.Get(GadgetParams::kOwner_Sliding) ||
        o.Get(GadgetParams::kOwner_InSea))
      m_pSkipSound->Stop(0);
    else if (!m_pSkipSound->IsPlaying() && !bInVehicle)
      m_pSkipSound->Play(0);
    if (m_pSkipSound->IsPlaying()) m_pSkipSound->SetPosition(XVector2f{rParams.m_PosX, -rParams.m_PosY});
  }
  // Inside a vehicle this is true on every update, so CanDeployAgain below is what keeps the skip
  // from repeating.
  const bool bFire = bInVehicle || (m_SkipLd.m_Input.GetState(0) & SkipGoGadgetLocal::kPressedBits) != 0;
  // The press is used up before the deploy checks, so one made while the gadget cannot deploy is
  // lost and does not fire later.
  if (bFire) m_SkipLd.m_Input.Consume(0);
  if (!bDeployable || !CanDeployAgain()) return;
  if (bFire) {
    if (ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance(); pSpeech != nullptr)
      pSpeech->OnSkip(GetOwnerZarnIndex());
    OnDeployed();
    TallyDeployment();
    // The position is stored now because the sound plays from LogicUpdate, which gets no params
    // and may run after the owner has moved.
    m_SkipLd.m_AcceptSoundPending = 1;
    m_SkipLd.m_AcceptX = rParams.m_PosX;
    m_SkipLd.m_AcceptY = -rParams.m_PosY;
    OnCompletion();
    // A simulation may not end the real turn: getting here in one is reported and no signal is
    // sent.
    if (IsInSimulation()) {
      Report(__LINE__, "!IsInSimulation()");
    } else {
      MatchFlowLog("SignalTurnEnd(SkipGoGadget::UpdateGadget)");
      if (BaseTurnEnder* pEnder = BaseTurnEnder::GetInstance()) pEnder->Signal(3);
    }
  }
  m_SkipLd.m_Input.Consume(0);
}

float SkipGoGadget::LogicUpdate(float fLogicalTime) {
  const float fDelay = BaseGadget::LogicUpdate(fLogicalTime);
  // The flag makes the sound play once per skip. It is cleared even when no accept sound is named,
  // and the looping sound is stopped in either case. In a simulation the flag stays as it is.
  if (!IsInSimulation() && m_SkipLd.m_AcceptSoundPending != 0) {
    if (m_pSkipSound != nullptr) m_pSkipSound->Stop(1);
    if (!m_strAcceptSound.empty())
      SoundMan::PlaySoundAt(m_strAcceptSound.c_str(), XVector2f{m_SkipLd.m_AcceptX, m_SkipLd.m_AcceptY});
    m_SkipLd.m_AcceptSoundPending = 0;
  }
  return fDelay;
}

void SkipGoGadget::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  m_SkipLd.m_Input.OnEvent(rEvent, SkipGoGadgetLocal::g_ChannelMap, "SkipGoGadget", "Channel < LOGICAL_GUI_INPUT_LIMIT");
}

bool SkipGoGadget::OnSkipGoGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  // The handler data is the pointer Initialize registered, so the cast must name the same class
  // that was passed there.
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  static_cast<SkipGoGadget*>(pData)->OnGuiInput(rEvent);
  return false;
}

// The flag must be 0 or 1 and the floats finite; a NaN in a coordinate, for instance, refuses the
// block.
bool SkipGoGadget::IsValidData(const SkipGoData& d) {
  return d.m_AcceptSoundPending <= 1 && std::isfinite(d.m_Input.m_Values[0]) &&
         std::isfinite(d.m_Input.m_RestValues[0]) && std::isfinite(d.m_AcceptX) && std::isfinite(d.m_AcceptY);
}

FLOW_DATA_DEFINE_CHAIN(SkipGoGadget, BaseGadget, m_SkipLd)

uint32_t SkipGoGadget::RestoreData(const uint8_t* pIn) {
  // The bytes are copied into a local first, since pIn need not be aligned for the struct and the
  // checks must not touch the live data.
  SkipGoData incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  BaseGadget::GadgetData base;
  std::memcpy(&base, pIn + kOwnDataSize, BaseGadget::kOwnDataSize);
  // Both blocks are checked before either is used: a bad one refuses both.
  if (!IsValidData(incoming) || !BaseGadget::IsValidData(base)) return kOwnDataSize + BaseGadget::GetDataSize();
  // The gadget's own 28 bytes come first and the base block follows. The return value is the size
  // of both, also when they are refused, so the caller's place in the stream does not depend on
  // the outcome.
  FlowData::Restore(this, "SkipGoGadget", &m_SkipLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseGadget::RestoreData(pIn + kOwnDataSize);
}

std::string SkipGoGadget::GetDataMemberName(uint32_t uOffset) {
  // Offset 27 is still in this block; offset 30 is passed on as offset 2 of the base block.
  if (uOffset < kOwnDataSize) return "SkipGoGadget";
  return BaseGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void SkipGoGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseGadget::GetChecksumText(strBase);
  // Own text before base text, the order in which RestoreData reads the two blocks.
  strOut = FlowData::ChecksumText(&m_SkipLd, kOwnDataSize) + strBase;
}
