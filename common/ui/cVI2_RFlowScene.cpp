/*
 * Runs one screen of the flow: it builds a 2-D scene, feeds it time and pointer input, and reports
 * its life to a callback found by ID. Load leaves the phase at 1; from there Evaluate and Render
 * move m_iPhase forward in turns, so the callback hears of entering before it is asked to draw.
 * While active, each scene makes itself the 2-D system's current scene, and DropScene takes that
 * pointer back before the scene is freed.
 */
#include "common/ui/cVI2_RFlowScene.h"

#include <json/json.h>

#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTabButton.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVUZ_File.h"
#include "common/ui/cVUZ_Paths.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDisplayManager.h"

cVI2_RFlowScene::cVI2_RFlowScene() = default;

cVI2_RFlowScene::~cVI2_RFlowScene() { DropScene(); }

// Copies the description of the scene but not its running state: the 2-D scene, the music channel
// and the phase start empty. The source should be unloaded, because m_bLoaded is copied and Load
// does nothing when it is set.
cVI2_RFlowBase* cVI2_RFlowScene::Clone() const {
  auto* pClone = new cVI2_RFlowScene();
  pClone->CopyFields(*this);
  pClone->m_bLoaded = m_bLoaded;
  pClone->m_MenuFilename = m_MenuFilename;
  pClone->m_GlobalCallbackID = m_GlobalCallbackID;
  pClone->m_pBoundException = m_pBoundException;
  pClone->m_MusicName = m_MusicName;
  pClone->m_MusicSlot = m_MusicSlot;
  pClone->m_bIsLoadingScreen = m_bIsLoadingScreen;
  pClone->m_bImmediatePreload = m_bImmediatePreload;
  pClone->m_bAllowPreviousSceneUpdate = m_bAllowPreviousSceneUpdate;
  pClone->m_pPreviousScene = m_pPreviousScene;
  return pClone;
}

// The exit messages go out first because CallScene needs the 2-D scene alive to pass its root. May
// be called again with nothing left to drop.
void cVI2_RFlowScene::DropScene() {
  if (m_pScene) {
    CallScene(VI2CB_MSG_PRE_EXIT);
    CallScene(VI2CB_MSG_EXIT);
    cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
    // The system holds a plain pointer, which would dangle after the reset below.
    if (p2D && p2D->m_pCurrentScene == m_pScene.get()) p2D->m_pCurrentScene = nullptr;
    m_pScene.reset();
  }
  if (m_pMusic && m_pSystem) m_pSystem->StopMusic(m_pMusic);
  m_pMusic = nullptr;
}

void cVI2_RFlowScene::Reset() {
  // Comes before the fields are cleared: without m_GlobalCallbackID the callback could not be
  // found for its exit messages.
  DropScene();
  m_bLoaded = false;
  m_bIsLoadingScreen = m_bImmediatePreload = m_bAllowPreviousSceneUpdate = false;
  m_MenuFilename.clear();
  m_GlobalCallbackID = XID();
  m_pBoundException = nullptr;
  m_iPhase = 0;
  m_MusicName.clear();
  m_MusicSlot = 0;
  m_pPreviousScene = nullptr;
  cVI2_RFlowBase::Reset();
}

// Returns true even if the base fields had problems, which are only reported as a warning. An
// empty or non-string name leaves the present one in place.
bool cVI2_RFlowScene::GameLoad(const Json::Value& entry) {
  using namespace cVI2_JsonRead;
  if (!EditorLoad(entry)) VUZ_Warning("cVI2_RFlowScene::GameLoad --> problem loading base information");
  const Json::Value& file = Member(entry, "m_MenuFilename");
  if (file.isString() && !file.asString().empty()) m_MenuFilename = file.asString();
  const Json::Value& music = Member(entry, "m_MusicName");
  if (music.isString() && !music.asString().empty()) m_MusicName = music.asString();
  m_GlobalCallbackID = XID::FromU32(UInt(Member(entry, "m_GlobalCallbackID")));
  m_MusicSlot = Int(Member(entry, "m_MusicSlot"));
  m_bIsLoadingScreen = Bool(Member(entry, "m_bIsLoadingScreen"));
  m_bImmediatePreload = Bool(Member(entry, "m_bImmediatePreload"));
  m_bAllowPreviousSceneUpdate = Bool(Member(entry, "m_bAllowPreviousSceneUpdate"));
  m_bLoaded = false;
  return true;
}

// Directories in m_MenuFilename are dropped; just the file name is put behind the menu path. The
// same key serves the document cache and the stored file, so both have to spell paths this way.
std::string cVI2_RFlowScene::GetFileKey() const {
  cVUZ_String strMenu;
  cVUZ_Paths::GetInstance()->GetPath("[MENU]", "<MENU>", strMenu);
  cVUZ_String strName(m_MenuFilename.c_str());
  strName.ExtractFileName();
  strMenu += strName;
  strMenu.TrimLeft();
  strMenu.TrimRight();
  strMenu.NormaliseSlashes();
  return strMenu.IsEmpty() ? std::string() : std::string(strMenu.GetString());
}

cVI2_CBSceneFn cVI2_RFlowScene::GetSceneCallback() const {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D || !m_GlobalCallbackID.IsValid()) return nullptr;
  // The registry hands back a general callback type, so the ID must belong to a function with the
  // scene signature.
  return reinterpret_cast<cVI2_CBSceneFn>(
      p2D->GetCallbackSystem().GetRegistry().GetCallback(m_GlobalCallbackID));
}

void cVI2_RFlowScene::CallScene(VI2_CB_MESSAGE message) const {
  const cVI2_CBSceneFn pfn = GetSceneCallback();
  if (pfn && m_pScene) pfn(m_pScene->GetRoot(), message);
}

// Does its work once: later calls return true after a success and false after a failure. m_bLoaded
// is set at the very end, so Evaluate and Render ignore a half-built scene.
bool cVI2_RFlowScene::Load() {
  if (m_bLoaded) return true;
  // A scene whose file is missing says so once, not on every tick.
  if (m_bLoadFailed) return false;
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  if (!m_MusicName.empty() && m_MusicName != "None" && m_pSystem)
    m_pMusic = m_pSystem->PlayMusic(1.0f, m_MusicSlot, m_MusicName.c_str(), this);
  // The assignment below frees any earlier 2-D scene, so the current pointer must let go of it
  // first.
  if (m_pScene && p2D->m_pCurrentScene == m_pScene.get()) p2D->m_pCurrentScene = nullptr;
  m_pScene = std::make_unique<cVI2_2DScene>();
  p2D->m_pCurrentScene = m_pScene.get();
  // With two items active the count is 4, so uLive is 2 and the layer entry is 5, the first of the
  // third pair. RenderFlow assigns the layer again on every pass.
  const uint32_t uLive =
      m_pSystem ? static_cast<uint32_t>(m_pSystem->GetProcessor().GetLayerCount() / 2) : 0u;
  m_pScene->SetRenderLayer(p2D->GetLayer(cVI2_RFlowSystem::ClampLayerEntry(2 * uLive + 1)));
  const std::string strKey = GetFileKey();
  // A document already in memory wins over the stored file.
  const Json::Value* pDocument = m_pSystem ? m_pSystem->FindSceneJson(strKey.c_str()) : nullptr;
  bool bResult = false;
  if (pDocument) {
    bResult = p2D->LoadSceneFromJson(*pDocument, m_pScene.get());
  } else if (cVUZ_File::IsStored(strKey.c_str())) {
    bResult = p2D->LoadScene(strKey.c_str(), m_pScene.get());
  } else {
    VUZ_Warning("UISystem --> Bad filename for loading a scene [%s]", strKey.c_str());
  }
  QEB_ASSERT(bResult && "bResult");
  if (!bResult) {
    m_bLoadFailed = true;
    return false;
  }
  m_pScene->SetFlowNode(this);
  m_pScene->SetStartTime(p2D->GetClock().GetElapsed());
  Activate(true);
  // Makes the next unpaused Evaluate send the enter message.
  m_iPhase = 1;
  // Ties the scene to its dialog entry, as EnterItem does when it revives a scene.
  if (m_pBoundException && m_pBoundException->m_DialogIndex != -1 && m_pSystem) {
    cVI2_RFlowDialog* pDialog = m_pSystem->GetDialog(
        XID(cVI2_RFlowSystem::kDialogType, static_cast<uint16_t>(m_pBoundException->m_DialogIndex)));
    QEB_ASSERT(pDialog != nullptr && "pDialog != NULL");
    if (pDialog) {
      m_CameFrom = pDialog->id;
      pDialog->pScene = m_pScene.get();
      pDialog->bShown = true;
      m_pScene->SetUserValue(pDialog->id.ToU32());
    }
  }
  m_bLoaded = true;
  return true;
}

// The first activation also resets the items and the focus and fires event 2, on the items before
// the root. Either way the scene becomes current; false means there is no 2-D scene.
bool cVI2_RFlowScene::Activate(bool bFirst) {
  if (!m_pScene) return false;
  if (bFirst) {
    m_pScene->ResetAllItems();
    m_pScene->FireEventOnAll(2);
    if (cVI2_2DP* pRoot = m_pScene->GetRoot())
      if (cVI2_2DEventSys* pEvents = pRoot->GetEventSystem()) pEvents->StartEvent(0.0f, 2);
    m_pScene->GetFocusSystem().Reset();
    m_pScene->ClearStateFlag(cVI2_2DScene::kFlagHidden);
  }
  cVI2_2DSystem::GetInstance()->m_pCurrentScene = m_pScene.get();
  return true;
}

// The logic half of the phases: 1 leads to 2, 3 to 4 and 6 to 7. In 2 and 4 nothing is sent until
// a render pass has moved the phase to 5, however many ticks go by. Phases 3 and 6 are entered
// through SetPhase.
void cVI2_RFlowScene::RunEvaluatePhase() {
  switch (m_iPhase) {
    case 1:
      VUZ_Debug("Flow scene '%s' entered", GetName());
      CallScene(VI2CB_MSG_ENTER);
      // The scene's tab bars open on their first tabs, once its callback
      // has taken its items.
      if (m_pScene) cVI2_2DTabButton::SelectFirstTabs(*m_pScene);
      CallScene(VI2CB_MSG_UPDATE);
      m_iPhase = 2;
      break;
    case 3:
      CallScene(VI2CB_MSG_RESUME);
      m_iPhase = 4;
      break;
    case 5:
      CallScene(VI2CB_MSG_UPDATE);
      break;
    case 6:
      CallScene(VI2CB_MSG_EXIT);
      m_iPhase = 7;
      break;
    default:
      break;
  }
}

// The drawing half: 2 and 4 lead to 5, the steady state, and 7 ends at 0, where neither half sends
// anything.
void cVI2_RFlowScene::RunRenderPhase() {
  switch (m_iPhase) {
    case 2:
      CallScene(VI2CB_MSG_FIRST_RENDER);
      CallScene(VI2CB_MSG_RENDER);
      m_iPhase = 5;
      break;
    case 4:
      CallScene(8);
      m_iPhase = 5;
      break;
    case 5:
      CallScene(VI2CB_MSG_RENDER);
      break;
    case 7:
      CallScene(VI2CB_MSG_PRE_EXIT);
      m_iPhase = 0;
      break;
    default:
      break;
  }
}

// The deletable mark outranks the active one, so an active scene marked deletable answers LEAVE.
int32_t cVI2_RFlowScene::Evaluate(float, float, bool bPaused) {
  const int32_t iCode = m_bDeletable ? VI2FLOW_LEAVE : (m_bActive ? VI2FLOW_STAY : VI2FLOW_INACTIVE);
  // Behind a loading screen other scenes neither load nor update, but their code still goes back
  // so that they can leave.
  if (m_pSystem && m_pSystem->GetProcessor().IsLoadingScreenUp() && !m_bIsLoadingScreen) return iCode;
  if (iCode == VI2FLOW_LEAVE) {
    // A leaving scene that may come back keeps its menus in step with the
    // data while it waits.
    if ((!m_bReturnable) || bPaused || !m_pScene) return VI2FLOW_LEAVE;
    m_pScene->EvaluateAllActivators();
    return VI2FLOW_LEAVE;
  }
  if (!m_bActive) return iCode;
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  // Scenes are evaluated from the bottom up, so the highest one to get here ends the tick as
  // current.
  p2D->m_pCurrentScene = m_pScene.get();
  if (!m_bLoaded) {
    Load();
  } else if (m_pScene && m_pSystem) {
    // While system menus own the input, only their scenes get the pointer; otherwise only the top
    // scene does.
    const bool bSystemMenuInput = m_pSystem->m_bSystemMenuInput;
    if (bSystemMenuInput ? m_bSystemMenu : m_pSystem->GetTopScene() == this) DeliverDrags();
  }
  // Tested again because Load may just have succeeded: the enter message and first update then
  // come in the same tick.
  if (m_bLoaded && m_pScene) {
    if (!bPaused) RunEvaluatePhase();
    cVI2_UIClock& clock = p2D->GetClock();
    // Runs while paused too; a pause stops the callback phases, not the 2-D scene's update.
    m_pScene->Update(clock.GetElapsed(), static_cast<float>(clock.GetFrameRatio()));
  }
  return VI2FLOW_STAY;
}

bool cVI2_RFlowScene::Render(bool bFlag) { return Render(bFlag, true); }

bool cVI2_RFlowScene::Render(bool bFlag, bool bDrawItems, std::span<const cVI2_2DScene::Area> hidden) {
  // RenderFlow takes this false as the end of its whole pass.
  if (!m_pScene || !m_bLoaded) return false;
  if (!bFlag) RunRenderPhase();
  m_pScene->Render(bDrawItems, hidden);
  return true;
}

void cVI2_RFlowScene::DeliverDrags() {
  if (!m_pScene || !m_pSystem) return;
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  if (!pDisplays || !pDisplays->GetCurrent()) return;
  // The display maps pointer coordinates with no offset or scale of its own.
  constexpr float kOffsetX = 0.0f, kOffsetY = 0.0f, kScale = 1.0f;
  cVI2_RFlowSystem& flow = *m_pSystem;
  // The press is sent again on each tick while the button is down. A release waits until the
  // button no longer counts as down.
  if (flow.IsDragDown()) {
    if (!flow.IsDragCancelled()) {
      const float* p = flow.GetPressPosition();
      m_pScene->OnPointer(cVI2_2DScene::kPointerPress, p[0], p[1], kOffsetX, kOffsetY, kScale);
    }
  } else if (flow.IsReleasePending()) {
    const float* p = flow.GetReleasePosition();
    m_pScene->OnPointer(cVI2_2DScene::kPointerRelease, p[0], p[1], kOffsetX, kOffsetY, kScale);
    // The marks belong to the flow system, so the first scene to take a release or a move uses it
    // up for the others.
    flow.ClearReleasePending();
  }
  if (flow.HasPointerMoved()) {
    cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
    if (p2D && p2D->GetInputSystem().IsEnabled()) {
      const float* p = flow.GetLatestPosition();
      m_pScene->OnPointer(cVI2_2DScene::kPointerMove, p[0], p[1], kOffsetX, kOffsetY, kScale);
    }
    // Cleared even when input is disabled, so an old move is not delivered once input comes back.
    flow.ClearPointerMoved();
  }
}

void cVI2_RFlowScene::SendLeave() { CallScene(VI2CB_MSG_LEAVE); }
