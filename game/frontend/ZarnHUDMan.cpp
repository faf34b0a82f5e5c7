/*
 * Creates the match HUD's elements as its children and feeds them from the rest of the game. On
 * logic time the camera zoom and the panel key choose the panels' display mode, and the fuse timer
 * and replay sign get their state. On graphical time it resets the capture budget, keeps a
 * pixel-sized camera on the plate layer, spreads the name plates apart and draws the world labels
 * and the network wait caption. Captures are recorded in one frame and shown from the next.
 * OnRemoved gives back the input link, the captures and the camera.
 */
#include "game/frontend/ZarnHUDMan.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/TargetCursor.h"
#include "game/frontend/ZarnHUDActivity.h"
#include "game/frontend/ZarnHUDAimReticle.h"
#include "game/frontend/ZarnHUDCrateContents.h"
#include "game/frontend/ZarnHUDCurrentArrow.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDFuseTimer.h"
#include "game/frontend/ZarnHUDGadgetIcon.h"
#include "game/frontend/ZarnHUDPanel.h"
#include "game/frontend/ZarnHUDPowerBar.h"
#include "game/frontend/ZarnHUDReplay.h"
#include "game/frontend/ZarnHUDSelect.h"
#include "game/input/InputSystem.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/CNetSync.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"
#include "common/ui/FM_Font.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/worldsystem/WS_RSGNodeText.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GuiTextLib.h"
#include "game/app/PCControlTextHelper.h"
#include "game/frontend/ZarnHUDDraw.h"
#include "game/input/UserMan.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

static const QebClassInfo s_ZarnHUDManInfo = {
    "ZarnHUDMan", 0, sizeof(ZarnHUDMan), &CLSID_ZarnHUDMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ZarnHUDMan::c_class(&s_ZarnHUDManInfo, &BaseManager::c_class, &QebCreateTracked<ZarnHUDMan>,
                                 kCategoryEntity, nullptr);

namespace ZarnHUDManLocal {

// The network game's applied pause-reason (GUI lock) bits 0 and 3 hold the
// HUD's input: a press is dropped without cycling the panels.
bool IsInputHeldByPause() { return NetGame::IsGuiLockBitSet(0) || NetGame::IsGuiLockBitSet(3); }

// Creates an element through its class record (a program that has not
// registered the class, such as a unit test, builds the class directly),
// initialises it and links it under the manager.
template <typename T>
T* CreateElement(ZarnHUDMan* pParent, const GUID& clsid) {
  QebPtr<TaskObject> pObject = FlowCreateTaskObject(clsid, "ZarnHUDMan:");
  // The cast is unchecked, so the class test comes first; an object of another class is dropped
  // and a plain T takes its place.
  QebPtr<T> p = (pObject && pObject->GetClass()->IsKindOf(&T::c_class)) ? static_cast<T*>(pObject.Get()) : new T;
  p->Initialize();
  TaskMan::LinkChild(pParent, p.Get());
  TaskMan::SetTreeChanged();
  // The local pointer lets go on return, so the raw pointer handed out relies on the tree link
  // made above to keep the element alive.
  return p.Get();
}

template <typename T, size_t N>
T* PoolElement(const std::array<T*, N>& rPool, int32_t iIndex) {
  return iIndex >= 0 && static_cast<size_t>(iIndex) < N ? rPool[static_cast<size_t>(iIndex)] : nullptr;
}

// A missing option leaves the channel as it is; a value off 0..255 (or no
// number) is held to the range, so a label never gets a colour past white.
void ReadColourOption(const char* pszOption, float& rChannel) {
  float fValue = rChannel;
  if (GameOptions::GetFloat(pszOption, fValue) != S_OK) return;
  // NaN fails every comparison, so the negated test sends it to 0, where a plain "less than 0"
  // would let it through.
  if (!(fValue >= 0.0f)) fValue = 0.0f;
  if (fValue > 255.0f) fValue = 255.0f;
  rChannel = fValue;
}

}  // namespace ZarnHUDManLocal

ZarnHUDMan::ZarnHUDMan() {
  QEB_ASSERT(c_pTheInstance == 0);
  // The first manager keeps the instance pointer; a second one asserts and does not take it over,
  // and the destructor clears the pointer only for its owner.
  if (c_pTheInstance == nullptr) c_pTheInstance = this;
  // Zeroes the padding too, which RestoreData expects to be zero and the checksum text covers. It
  // must come before ResetInput, which copies from m_ResetValues.
  std::memset(&m_Input, 0, sizeof(m_Input));
  ResetInput();
}

ZarnHUDMan::~ZarnHUDMan() {
  // A manager destroyed without its removal (a torn-down tree) still takes
  // its input link with it.
  if (m_bInputRegistered) LogicalGuiInput::UnregisterKey(kInputKey);
  QEB_ASSERT(c_pTheInstance != 0);
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// Answers, for each input channel, the slot of m_Input it feeds: 0 for the panel key's channel and
// 255 for a channel the HUD ignores.
const std::array<uint8_t, ZarnHUDMan::kNumInputChannels>& ZarnHUDMan::GetChannelMap() {
  static std::array<uint8_t, kNumInputChannels> s_Map = [] {
    std::array<uint8_t, kNumInputChannels> map;
    map.fill(255);
    return map;
  }();
  static int32_t s_MappedChannel = -1;
  static uint32_t s_uLookedAt = 0;
  static bool s_bLooked = false;
  // Built on first use; built again when the input system's channels were
  // set up anew since (a restarted input system numbers them afresh). The
  // name is looked up again only when the channel table has changed.
  const uint32_t uRevision = InputSystem::GetChannelRevision();
  if (s_bLooked && uRevision == s_uLookedAt) return s_Map;
  s_bLooked = true;
  s_uLookedAt = uRevision;
  const int32_t iChannel = InputSystem::FindChannel("ZarnPanelNext");
  if (iChannel == s_MappedChannel) return s_Map;
  // The whole map is wiped first, so the channel that carried the key before stops feeding the
  // slot. If the name is not found the map stays at 255 and the key does nothing.
  s_Map.fill(255);
  s_MappedChannel = iChannel;
  if (iChannel >= kNumInputChannels) QebAssertFailed(__FILE__, __LINE__, "Channel < LOGICAL_GUI_INPUT_LIMIT");
  if (iChannel >= 0 && iChannel < kNumInputChannels) s_Map[static_cast<size_t>(iChannel)] = 0;
  return s_Map;
}

void ZarnHUDMan::Initialize() {
  using ZarnHUDManLocal::CreateElement;
  BaseManager::Initialize();
  for (ZarnHUDPanel*& p : m_apPanels) {
    p = CreateElement<ZarnHUDPanel>(this, CLSID_ZarnHUDPanel);
    p->Suspend();  // nothing until the creature manager assigns it
  }
  for (ZarnHUDDamage*& p : m_apDamage) p = CreateElement<ZarnHUDDamage>(this, CLSID_ZarnHUDDamage);
  m_pPowerBar = CreateElement<ZarnHUDPowerBar>(this, CLSID_ZarnHUDPowerBar);
  m_pAimReticle = CreateElement<ZarnHUDAimReticle>(this, CLSID_ZarnHUDAimReticle);
  m_pTargetCursor = CreateElement<TargetCursor>(this, CLSID_TargetCursor);
  m_pCurrentArrow = CreateElement<ZarnHUDCurrentArrow>(this, CLSID_ZarnHUDCurrentArrow);
  m_pFuseTimer = CreateElement<ZarnHUDFuseTimer>(this, CLSID_ZarnHUDFuseTimer);
  m_pSelect = CreateElement<ZarnHUDSelect>(this, CLSID_ZarnHUDSelect);
  m_pGadgetIcon = CreateElement<ZarnHUDGadgetIcon>(this, CLSID_ZarnHUDGadgetIcon);
  m_pActivity = CreateElement<ZarnHUDActivity>(this, CLSID_ZarnHUDActivity);
  m_pReplay = CreateElement<ZarnHUDReplay>(this, CLSID_ZarnHUDReplay);
  for (ZarnHUDCrateContents*& p : m_apCrates) p = CreateElement<ZarnHUDCrateContents>(this, CLSID_ZarnHUDCrateContents);

  using ZarnHUDManLocal::ReadColourOption;
  ReadColourOption("?WS_UI_Font_Red", m_LabelColour[0]);
  ReadColourOption("?WS_UI_Font_Green", m_LabelColour[1]);
  ReadColourOption("?WS_UI_Font_Blue", m_LabelColour[2]);
  ReadColourOption("?WS_UI_Font_DropShadow_Red", m_LabelShadowColour[0]);
  ReadColourOption("?WS_UI_Font_DropShadow_Green", m_LabelShadowColour[1]);
  ReadColourOption("?WS_UI_Font_DropShadow_Blue", m_LabelShadowColour[2]);
  // The options use 0..255 and the font calls 0..1, so 51 becomes 0.2. A channel whose option is
  // missing is divided as well, so its default has to be on the 0..255 scale, and running this
  // twice would darken the labels.
  for (int i = 0; i < 3; ++i) {
    m_LabelColour[i] /= 255.0f;
    m_LabelShadowColour[i] /= 255.0f;
  }
  if (!IsInSimulation()) FindLayers();

  // The result is kept so that only a link that was really made is unregistered later. A
  // simulation registers the link but does not add it to the game's input node.
  m_bInputRegistered = LogicalGuiInput::RegisterLink(kInputKey, 0, &ZarnHUDMan::OnInputEvent, this) == 0;
  if (!IsInSimulation()) LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Game, kInputKey, 0);
}

void ZarnHUDMan::OnRemoved() {
  // The link's handler data is this manager: it must not outlive it.
  if (m_bInputRegistered) LogicalGuiInput::UnregisterKey(kInputKey);
  m_bInputRegistered = false;
  ReleaseGraphics();
  ReleasePlateCamera();
  BaseManager::OnRemoved();
}

// -- Input ------------------------------------------------------------------------

void ZarnHUDMan::ResetInput() {
  const auto watch = WatchLogical(m_Input);
  m_Input.m_Values[0] = m_Input.m_ResetValues[0];
  m_Input.m_States[0] = 0;
  m_Input.m_Filter = 0xFF;
}

// Unlike ResetInput, this sets the value to 0 instead of the reset value and touches only bit 0 of
// the filter.
void ZarnHUDMan::ClearInput() {
  const auto watch = WatchLogical(m_Input);
  m_Input.m_Values[0] = 0.0f;
  m_Input.m_States[0] = 0;
  m_Input.m_Filter |= 0x01;
}

// Bit 0 of the filter gates the one slot: while it is clear the states read as 0, although they
// are still stored.
uint8_t ZarnHUDMan::ReadInput() const { return (m_Input.m_Filter & 0x01) != 0 ? m_Input.m_States[0] : 0; }

bool ZarnHUDMan::OnInputEvent(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  // The handler data is the this pointer given to RegisterLink, and the cast is unchecked, so the
  // link must not be registered with anything else.
  static_cast<ZarnHUDMan*>(pData)->HandleInput(rEvent);
  return false;
}

void ZarnHUDMan::HandleInput(const LogicalGuiInput::Event& rEvent) {
  const auto watch = WatchLogical(m_Input);
  const std::array<uint8_t, kNumInputChannels>& rMap = GetChannelMap();
  uint8_t& rStates = m_Input.m_States[0];
  switch (rEvent.m_Kind) {
    case -1:
      rStates &= 7;  // the tick's edges are over
      return;
    case -2:
      ResetInput();
      return;
    default:
      break;
  }
  // Kind 13 passes this test but has no case below, so it updates the value and leaves the states
  // alone.
  if (rEvent.m_Kind < 13 || rEvent.m_Kind > 18) return;
  if (rEvent.m_Channel < 0 || rEvent.m_Channel >= kNumInputChannels) {
    QebAssertFailed(__FILE__, __LINE__, "Invalid Channel");
    return;
  }
  if (rMap[static_cast<size_t>(rEvent.m_Channel)] != 0) return;
  m_Input.m_Values[0] = rEvent.m_Value;
  switch (rEvent.m_Kind) {
    case 14:
      // Held positive, released and held negative share the low three bits and replace one
      // another: each of the three masks clears the other two before its own is set. The edge bits
      // lie above them and are not cleared here, so a press and release within one tick still
      // leaves the pressed edge for UpdatePanelMode to see.
      rStates = static_cast<uint8_t>((rStates & ~0x03) | kState_HeldPositive | kState_PressedPositive);
      break;
    case 15:
      rStates = static_cast<uint8_t>((rStates & ~0x05) | kState_Released | kState_ReleasedNow);
      break;
    case 16:
      rStates = static_cast<uint8_t>((rStates & ~0x06) | kState_HeldNegative | kState_PressedNegative);
      break;
    case 17:
      rStates |= kState_PositiveClick;
      break;
    case 18:
      rStates |= kState_NegativeClick;
      break;
    default:
      break;
  }
}

// -- Logic ------------------------------------------------------------------------

float ZarnHUDMan::LogicUpdate(float fLogicalTime) {
  BaseManager::LogicUpdate(fLogicalTime);
  const CameraMan* pCamera = CameraMan::GetInstance();
  // The mode is settled before the panels receive it below, so a key press takes effect in the
  // same tick. Without a camera the zoom counts as 0 and the key works as usual.
  UpdatePanelMode(pCamera != nullptr ? pCamera->GetZoomFraction() : 0.0f);
  for (ZarnHUDPanel* p : m_apPanels)
    if (p != nullptr) p->SetDisplayMode(m_PanelMode);
  UpdateFuseTimer();
  if (m_pSelect != nullptr && m_pSelect->IsVisible() && m_pCurrentArrow != nullptr) m_pCurrentArrow->SetVisible(false);
  UpdateReplay();
  // The logical input tree sends no per-tick edge event yet: the edges this
  // tick's routing set are cleared once this tick has read them, which is
  // what the next tick's edge event would do before its own input.
  SetLogical(m_Input.m_States[0], static_cast<uint8_t>(m_Input.m_States[0] & 7));
  return TaskMan::kLogicStep;
}

void ZarnHUDMan::UpdatePanelMode(float fZoom) {
  if (fZoom >= 0.8f) {
    // Saved only on the first tick above the limit; on the next one m_PanelMode is already the
    // forced 2 and would overwrite the player's choice.
    if (!m_bModeForced) {
      m_ChosenMode = m_PanelMode;
      m_bModeForced = true;
    }
    if (m_PanelMode != 3) m_PanelMode = 2;
    return;
  }
  const uint8_t uStates = ReadInput();
  if ((uStates & (kState_PressedNegative | kState_PressedPositive)) == 0) {
    m_bModeForced = false;
    m_PanelMode = m_ChosenMode;
  } else if (ZarnHUDManLocal::IsInputHeldByPause()) {
    ClearInput();
  } else {
    m_bModeForced = false;
    // Steps from the chosen mode and not from the shown one, so a forced mode never counts as a
    // step. The last mode wraps round to 0.
    m_ChosenMode = (m_ChosenMode + 1) % ZarnHUDPanel::kNumModes;
    m_PanelMode = m_ChosenMode;
  }
}

void ZarnHUDMan::UpdateFuseTimer() {
  if (m_pFuseTimer == nullptr) return;
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  const uint32_t uLast = pPayloads != nullptr ? pPayloads->GetData().m_LastInputPayload : 0;
  float fTime = -1.0f;
  float fX = 0.0f, fY = 0.0f;
  // uLast is nonzero only when the payload manager exists, so the pointer is good once the first
  // test passes. If either the fuse time or the position cannot be had, the timer is hidden.
  if (uLast != 0 && pPayloads->GetFuseTime(uLast, fTime) && pPayloads->GetPayloadPosition(uLast, fX, fY)) {
    m_pFuseTimer->SetVisible(true);
    m_pFuseTimer->SetTime(fTime);
    m_pFuseTimer->SetPosition(fX, fY, 1.0f);
  } else {
    m_pFuseTimer->SetVisible(false);
  }
}

void ZarnHUDMan::UpdateReplay() {
  const bool bAllow = MatchSpec::IsAlive() && MatchSpec::GetAllowReplays();
  const ReplayMan* pReplay = ReplayMan::GetInstance();
  uint32_t uState = ZarnHUDReplay::kState_Hidden;
  if (bAllow && pReplay != nullptr) {
    // Playback wins over a request when both hold at once.
    if (pReplay->IsPlayingBack())
      uState = ZarnHUDReplay::kState_Playing;
    else if (pReplay->IsReplayRequested())
      uState = ZarnHUDReplay::kState_Requested;
  }
  // Written every tick, so the flag also drops when playback ends or replays are no longer
  // allowed.
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bReplayPlaying = uState == ZarnHUDReplay::kState_Playing;
  if (m_pReplay != nullptr) m_pReplay->SetState(uState);
}

float ZarnHUDMan::GetViewTop() {
  const CameraMan* pCamera = CameraMan::GetInstance();
  if (pCamera == nullptr) return 0.0f;
  float afMin[2], afMax[2];
  pCamera->GetViewBounds(afMin, afMax);
  return afMax[1];
}

// -- Elements ----------------------------------------------------------------------

ZarnHUDPanel* ZarnHUDMan::GetPanel(int32_t iIndex) const { return ZarnHUDManLocal::PoolElement(m_apPanels, iIndex); }

ZarnHUDDamage* ZarnHUDMan::GetDamageNumber(int32_t iIndex) const {
  return ZarnHUDManLocal::PoolElement(m_apDamage, iIndex);
}

ZarnHUDCrateContents* ZarnHUDMan::GetCrateContents(int32_t iIndex) const {
  return ZarnHUDManLocal::PoolElement(m_apCrates, iIndex);
}

void ZarnHUDMan::SetZarnPanel(int32_t iIndex, bool bIsVital) {
  ZarnHUDPanel* p = GetPanel(iIndex);
  if (p == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "(0 <= iIndex) && (iIndex < kNumPanels)");
    return;
  }
  // Initialize left the panel suspended, so it is woken here. The index is both the slot in the
  // pool and the creature's index.
  p->Resume();
  p->SetZarn(iIndex, bIsVital);
}

void ZarnHUDMan::SuspendZarnPanel(int32_t iIndex) {
  if (ZarnHUDPanel* p = GetPanel(iIndex)) p->Suspend();
}

// Takes the first idle number of the pool and answers its index, which GetDamageNumber accepts.
// When all are busy the new number is dropped and -1 is answered; a running one is never cut
// short.
int32_t ZarnHUDMan::StartDamage(float fX, float fY, float fZ, uint32_t uAmount, int32_t iStyle) {
  if (IsInSimulation() || uAmount == 0) return -1;
  for (int32_t i = 0; i < kNumDamageNumbers; ++i) {
    ZarnHUDDamage* p = m_apDamage[static_cast<size_t>(i)];
    if (p == nullptr || !p->IsIdle()) continue;
    p->Start(fX, fY, fZ, uAmount, iStyle);
    return i;
  }
  return -1;
}

int32_t ZarnHUDMan::ShowDamage(float fX, float fY, float fZ, uint32_t uAmount) {
  return StartDamage(fX, fY, fZ, uAmount, ZarnHUDDamage::kStyle_Damage);
}

int32_t ZarnHUDMan::ShowHealing(float fX, float fY, float fZ, uint32_t uAmount) {
  return StartDamage(fX, fY, fZ, uAmount, ZarnHUDDamage::kStyle_Healing);
}

bool ZarnHUDMan::AreDamageNumbersDone() const {
  for (const ZarnHUDDamage* p : m_apDamage)
    if (p != nullptr && !p->IsIdle()) return false;
  return true;
}

int32_t ZarnHUDMan::StartCrate(int32_t iCode, float fX, float fY, uint32_t uCount, float fDelay) {
  if (iCode == -1 || iCode == 45) return -1;
  for (int32_t i = 0; i < kNumCrateContents; ++i) {
    ZarnHUDCrateContents* p = m_apCrates[static_cast<size_t>(i)];
    if (p == nullptr || p->IsActive()) continue;
    // Only the first free label is tried: if its Start refuses, the answer is -1 without a look at
    // the others.
    return p->Start(iCode, fX, fY, uCount, fDelay) ? i : -1;
  }
  return -1;
}

int32_t ZarnHUDMan::ShowCrateContents(int32_t iCode, float fX, float fY, uint32_t uCount) {
  return StartCrate(iCode, fX, fY, uCount, 0.0f);
}

int32_t ZarnHUDMan::ShowCrateContentsDelayed(int32_t iCode, float fX, float fY, uint32_t uCount, uint32_t uSlot) {
  // Labels that belong together open one after another: slot 0 at once, slot 3 after a delay of
  // 0.75.
  return StartCrate(iCode, fX, fY, uCount, static_cast<float>(uSlot) * 0.25f);
}

void ZarnHUDMan::SetActivityEnabled(bool bOn) {
  if (m_pActivity != nullptr) m_pActivity->SetEnabled(bOn);
}

void ZarnHUDMan::SetVisible(bool bOn) {
  if (bOn == m_bVisible) return;
  m_bVisible = bOn;
  // Hiding the HUD also hides the turn arrow, but showing the HUD does not bring the arrow back;
  // that is left to whoever shows it.
  if (!bOn && m_pCurrentArrow != nullptr) m_pCurrentArrow->SetVisible(false);
  if (!IsInSimulation()) MatchFlowLog("ZarnHUDMan: the creature HUD is %s", bOn ? "shown" : "hidden");
}

// -- Logical data -----------------------------------------------------------------

FLOW_DATA_DEFINE_CHAIN(ZarnHUDMan, BaseManager, m_Input)

uint32_t ZarnHUDMan::RestoreData(const uint8_t* pIn) {
  if (!HasLogicalData()) return 0;
  InputBlock incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // Padding that is not zero did not come from this manager: the input
  // stays as it was.
  const bool bOk = incoming.m_Padding[0] == 0 && incoming.m_Padding[1] == 0;
  if (bOk) FlowData::Restore(this, "ZarnHUDMan", &m_Input, pIn, kOwnDataSize);
  // The block's size counts as read even when its content was refused, so the base class still
  // starts at its own bytes.
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
}

std::string ZarnHUDMan::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "ZarnHUDMan";
  return BaseManager::GetDataMemberName(uOffset - kOwnDataSize);
}

void ZarnHUDMan::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseManager::GetChecksumText(strBase);
  // The own block comes first and the base's after it, the same order in which RestoreData reads
  // them.
  strOut = FlowData::ChecksumText(&m_Input, kOwnDataSize) + strBase;
}

// -- Drawing ----------------------------------------------------------------------

void ZarnHUDMan::FindLayers() {
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  // Without a scene script the layer numbers stay as they were. GraphicalUpdate calls again as
  // long as the plate layer is negative, so a script loaded late is still picked up.
  if (pRm == nullptr || pRm->GetSceneScript() == nullptr) return;
  int32_t* const apLayers[] = {&m_NewGuiLayer, &m_GameForegroundLayer, &m_NamePlateLayer};
  const char* const apszNames[] = {kNewGuiLayerName, kGameForegroundLayerName, kNamePlateLayerName};
  for (size_t i = 0; i < 3; ++i) {
    *apLayers[i] = pRm->FindDrawLayer(apszNames[i]);
    if (*apLayers[i] < 0) QebAssertFailed(__FILE__, __LINE__, "pLayer != NULL");
  }
}

// Prefers the UI system's size and falls back to the render settings. With neither, both values
// are 0, and callers have to cope with that as UpdatePlateCamera does.
void ZarnHUDMan::GetScreenSize(float& rWidth, float& rHeight) {
  rWidth = rHeight = 0.0f;
  if (const cVI2_2DSystem* pUi = cVI2_2DSystem::PeekInstance(); pUi != nullptr && pUi->GetScreenWidth() > 0.0f) {
    rWidth = pUi->GetScreenWidth();
    rHeight = pUi->GetScreenHeight();
    return;
  }
  if (XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager()) {
    rWidth = static_cast<float>(pRm->GetCurrentSettings()->iWidth);
    rHeight = static_cast<float>(pRm->GetCurrentSettings()->iHeight);
  }
}

// Projects a world point to pixels counted from the middle of the screen, the same space the plate
// camera spans. On a screen 1280 wide, a clip x of 0.5 with w = 1 gives 0.5 * 1280 * 0.5 = 320. On
// failure the output is (0, 0), which is also a valid point, so the result has to be tested where
// that matters.
bool ZarnHUDMan::WorldToScreen(const float afWorld[3], float afOut[2]) {
  afOut[0] = afOut[1] = 0.0f;
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  IXCamera* pCamera = pRm != nullptr ? pRm->FindLayerCamera(kWorldCameraLayerName) != nullptr
                                           ? pRm->GetLayerCamera<IXCamera>(kWorldCameraLayerName)
                                           : nullptr
                                     : nullptr;
  if (pCamera == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "pLayer != NULL");
    return false;
  }
  XMatrix4f viewProjection;
  viewProjection.SetProduct(pCamera->GetViewMatrix(), pCamera->GetProjectionMatrix());
  const XVector4f clip = XVector4f{afWorld[0], afWorld[1], afWorld[2], 1.0f} * viewProjection;
  // A w near zero cannot be divided by; the negated form refuses NaN as well.
  if (!(clip.w > 1e-6f || clip.w < -1e-6f)) return false;
  float fWidth = 0.0f, fHeight = 0.0f;
  GetScreenSize(fWidth, fHeight);
  afOut[0] = clip.x / clip.w * fWidth * 0.5f;
  afOut[1] = clip.y / clip.w * fHeight * 0.5f;
  return true;
}

// Hands out one of the frame's capture slots. A caller that gets false should leave its picture
// for a later frame, as DrawNetworkWait does; GraphicalUpdate sets the count back to 0.
bool ZarnHUDMan::TakeCapture() {
  if (m_CapturesThisFrame >= kMaxCapturesPerFrame) return false;
  ++m_CapturesThisFrame;
  return true;
}

void ZarnHUDMan::UpdatePlateCamera() {
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  if (pRm == nullptr || pRm->GetSceneScript() == nullptr) return;
  float fWidth = 0.0f, fHeight = 0.0f;
  GetScreenSize(fWidth, fHeight);
  if (!(fWidth > 0.0f) || !(fHeight > 0.0f)) return;
  if (m_pPlateCamera == nullptr) {
    IXUnknown* pObject = XCamera::c_class.CreateInstance();
    if (pObject == nullptr) return;
    // This reference belongs to the manager and is given back in ReleasePlateCamera.
    pObject->AddRef();
    m_pPlateCamera = static_cast<IXCamera*>(static_cast<XCamera*>(static_cast<IXCamera*>(pObject)));
  }
  // The frustum is set only when the size changes. At 1280 x 720 it spans -640..640 and -360..360,
  // so one unit on the layer is one pixel.
  if (fWidth != m_PlateCameraSize[0] || fHeight != m_PlateCameraSize[1]) {
    // Deep enough for the marker meshes, which stand a few pixels out of
    // the screen's plane.
    m_pPlateCamera->SetFrustum(XCameraFrustum{-fWidth / 2.0f, fWidth / 2.0f, -fHeight / 2.0f, fHeight / 2.0f,
                                              -kPlateViewDepth, kPlateViewDepth, true});
    m_PlateCameraSize[0] = fWidth;
    m_PlateCameraSize[1] = fHeight;
  }
  // A script loaded again starts without cameras: bound whenever it lacks it.
  if (pRm->FindLayerCamera(kNamePlateLayerName) != m_pPlateCamera)
    pRm->SetLayerCamera(kNamePlateLayerName, m_pPlateCamera);
}

void ZarnHUDMan::ReleasePlateCamera() {
  if (m_pPlateCamera == nullptr) return;
  // The layer is unbound only if it still holds this camera, and before the release, so a camera
  // set by someone else stays in place.
  if (XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
      pRm != nullptr && pRm->GetSceneScript() != nullptr && pRm->FindLayerCamera(kNamePlateLayerName) == m_pPlateCamera)
    pRm->SetLayerCamera(kNamePlateLayerName, static_cast<IXUnknown*>(nullptr));
  m_pPlateCamera->Release();
  m_pPlateCamera = nullptr;
  // Forgetting the size makes the next camera get its frustum even if the screen has not changed.
  m_PlateCameraSize[0] = m_PlateCameraSize[1] = 0.0f;
}

float ZarnHUDMan::GraphicalUpdate(float fGraphicalTime) {
  // Reset before anything in this frame can ask TakeCapture for a slot.
  m_CapturesThisFrame = 0;
  BaseManager::GraphicalUpdate(fGraphicalTime);
  if (IsInSimulation()) return 0.0f;
  if (m_NamePlateLayer < 0) FindLayers();
  UpdatePlateCamera();
  ArrangePlates();
  DrawWorldLabels();
  DrawNetworkWait();
  return 0.0f;
}

bool ZarnHUDMan::IsNetworkWaitShown() { return NetGame::IsConfabActive() && CNetSync::IsWaitIndicatorShown(); }

void ZarnHUDMan::DrawNetworkWait() {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (m_NamePlateLayer < 0 || !IsNetworkWaitShown() || (pCache != nullptr && pCache->m_bHideZarnHUD)) return;
  if (!m_bWaitNoted) {
    m_bWaitNoted = true;
    MatchFlowLog("ZarnHUD: the network match waits for a peer: the HUD says so while it waits");
  }
  // The caption is recorded once at the origin and kept until ReleaseGraphics, since its text and
  // colour do not depend on the match.
  if (m_pWaitCapture == nullptr) {
    if (!TakeCapture()) return;
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    ZarnHUDDraw::BeginCapture(m_pWaitCapture);
    ZarnHUDDraw::DrawCaption(ZarnHUDDraw::FindFont(ZarnHUDDraw::kPlateFace, 24), m_NamePlateLayer, 0.0f, 0.0f,
                             GuiTextLib::GetText(kNetworkWaitText).c_str(), afWhite, 0, 1, 2, true);
    ZarnHUDDraw::EndCapture(m_pWaitCapture);
    return;  // shown from the next frame, once the capture is drawn
  }
  float fWidth = 0.0f, fHeight = 0.0f;
  GetScreenSize(fWidth, fHeight);
  // The y axis starts mid-screen, so this is 60 pixels below the top edge: 300 on a screen 720
  // high.
  ZarnHUDDraw::DrawCapture(m_NamePlateLayer, 310, 0.0f, 0.5f * fHeight - 60.0f, m_pWaitCapture);
}

void ZarnHUDMan::ArrangePlates() {
  m_Plates.clear();
  m_PlatePanels.clear();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  const int32_t iCurrent = pZarns != nullptr ? pZarns->GetCurrentZarn() : -1;
  float fWidth = 0.0f, fHeight = 0.0f;
  GetScreenSize(fWidth, fHeight);
  for (ZarnHUDPanel* pPanel : m_apPanels) {
    if (pPanel == nullptr) continue;
    // Cleared before any test below can skip the panel, so a plate that drops out does not keep
    // last frame's shift.
    pPanel->SetPlateShift(0.0f, 0.0f);
    // A suspended panel draws nothing this frame.
    if ((pPanel->GetFlags() & kActive) == 0 || (pPanel->GetFlags() & kLogicSuspended) != 0) continue;
    // Only the plates of creatures on the screen take part: the plate of
    // one out of sight is not pulled onto the screen.
    float afPoint[2];
    if (!WorldToScreen(pPanel->GetPosition(), afPoint) || !(std::abs(afPoint[0]) <= fWidth * 0.5f) ||
        !(std::abs(afPoint[1]) <= fHeight * 0.5f))
      continue;
    pPanel->UpdateVisibility();
    ZarnHUDPlateLayout::Plate plate;
    if (!pPanel->GetPlateBox(plate)) continue;
    // Marks the current creature's plate for the layout.
    plate.bFirst = pPanel->GetZarnIndex() == iCurrent;
    m_Plates.push_back(plate);
    m_PlatePanels.push_back(pPanel);
  }
  // The turn arrow over the current creature: the plates keep clear of it.
  ZarnHUDPlateLayout::Plate arrow;
  const bool bArrow = !m_Plates.empty() && m_pCurrentArrow != nullptr && m_pCurrentArrow->GetScreenBox(arrow);
  // The arrow goes in last, so m_Plates and m_PlatePanels keep matching indices. The loop below
  // runs over the panels alone and leaves out whatever shift the arrow was given. This relies on
  // Arrange keeping the order of the list.
  if (bArrow) m_Plates.push_back(arrow);
  m_PlateLayout.Arrange(m_Plates, fWidth, fHeight);
  for (size_t i = 0; i < m_PlatePanels.size(); ++i) m_PlatePanels[i]->SetPlateShift(m_Plates[i].fDx, m_Plates[i].fDy);
}

void ZarnHUDMan::ReleaseGraphics() {
  ZarnHUDDraw::FreeCapture(m_pWaitCapture);
  const WS_System* pWorld = WS_System::PeekInstance();
  const WS_RunTimeSceneGraph* pGraph = pWorld != nullptr ? pWorld->GetRunTimeSceneGraph() : nullptr;
  // The text nodes belong to the world, but DrawWorldLabels made their captures, so they are freed
  // along with the HUD's own.
  if (pGraph != nullptr)
    for (WS_RSGNodeText* pNode : pGraph->GetTextNodes())
      if (pNode != nullptr) pNode->ReleaseTextCapture(true);
  BaseManager::ReleaseGraphics();
}

void ZarnHUDMan::ReleaseCapturedPictures() {
  if (c_pTheInstance == nullptr) return;
  if (TaskMan* pTasks = TaskMan::GetInstance()) pTasks->ReleaseGraphicsSubtree(c_pTheInstance);
  c_pTheInstance->ReleaseGraphics();
}

void ZarnHUDMan::DrawWorldLabels() {
  const WS_System* pWorld = WS_System::PeekInstance();
  const WS_RunTimeSceneGraph* pGraph = pWorld != nullptr ? pWorld->GetRunTimeSceneGraph() : nullptr;
  if (pGraph == nullptr) return;
  DrawWorldLabels(pGraph->GetTextNodes());
}

void ZarnHUDMan::DrawWorldLabels(std::vector<WS_RSGNodeText*> nodes) {
  FM_Font* pFont = ZarnHUDDraw::FindFont(ZarnHUDDraw::kPlateFace, kLabelPixelSize);
  XPrimitiveSystem* pPrims = ZarnHUDDraw::GetPrims();
  QEB_ASSERT(pPrims != NULL && "pPrimSys != NULL");
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  const int32_t iLayer = pRm != nullptr ? pRm->FindDrawLayer(kLabelLayerName) : -1;
  if (pPrims == nullptr || iLayer < 0) return;
  // New control bindings name other keys: every label is drawn again.
  const bool bRerender = UserMan::IsControlSchemeChanged();
  // Reached only after the font system and layer were found, so a change of bindings is not used
  // up in a frame that could not redraw the labels.
  if (bRerender) UserMan::SetControlSchemeChanged(false);
  for (WS_RSGNodeText* pNode : nodes) {
    if (pNode == nullptr) continue;
    if (pNode->IsInvisible()) {
      // A hidden node gives up its picture and gets a new one when it is visible again.
      pNode->ReleaseTextCapture(true);
      continue;
    }
    const WS_RectXYWH rect = pNode->GetRect();
    const float fX = pNode->GetX(), fY = pNode->GetY();
    if (pNode->GetTextCapture() == nullptr || bRerender) {
      pNode->ReleaseTextCapture(true);
      if (pNode->GetText().empty() || pFont == nullptr) continue;
      XString strText = GuiTextLib::GetText(pNode->GetText().c_str());
      // The key names go in before the text is measured, because they change its width.
      PCControlTextHelper::ReplaceControlTokens(strText);
      const int32_t iTextWidth = ZarnHUDDraw::PrepareText(pFont, strText.c_str(), true);
      // A node without a rectangle (a baked world keeps none) would wrap its
      // text a few letters a line: its box is at least as wide as the text.
      float fBoxRight = fX + rect.w + 100.0f;
      // With x = 10, no rectangle width and a text 200 wide, the right edge would be 110; it is
      // moved out to 213 so that the line fits.
      if (fBoxRight < fX + 1.0f + static_cast<float>(iTextWidth) + 2.0f)
        fBoxRight = fX + 1.0f + static_cast<float>(iTextWidth) + 2.0f;
      CXPrimitiveCaptureNode* pCapture = nullptr;
      ZarnHUDDraw::BeginCapture(pCapture);
      pFont->SetAlignment(1);
      pFont->SetBox(fX + 1.0f, fY + 1.0f, fBoxRight, fY + rect.h);
      // The shadow is recorded at order 3, under the text at order 4, and shifted by (3, -3).
      pFont->DrawBoxedTextAt(iLayer, 3, fX + 3.0f, fY - 3.0f, strText.c_str(), m_LabelShadowColour, 0, true, true);
      pFont->DrawBoxedTextAt(iLayer, 4, fX, fY, strText.c_str(), m_LabelColour, 0, true, true);
      ZarnHUDDraw::EndCapture(pCapture);
      // The node now holds the capture, and ReleaseTextCapture is what frees it.
      pNode->SetTextCapture(pCapture);
      continue;  // shown from the next frame, once the capture is drawn
    }
    const CXPrimitiveCaptureNode* pCapture = pNode->GetTextCapture();
    // DrawCapture takes the middle, so half the capture's height is subtracted to put its edge on
    // the rectangle's half height. With rect.h = 40 and a capture 20 high, the middle is at fY +
    // 10 and the edge at fY + 20.
    ZarnHUDDraw::DrawCapture(iLayer, 1, fX, fY + rect.h * 0.5f - ZarnHUDDraw::CaptureHeight(pCapture) * 0.5f,
                             pCapture);
  }
}
