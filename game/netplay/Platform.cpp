#include "game/netplay/Platform.h"

#include <algorithm>
#include <limits>

#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "game/app/GuiTextLib.h"
#include "game/equipment/InGameHelper.h"
#include "game/gui/GuiText.h"
#include "game/input/InputBinder.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetIdleService.h"
#include "game/netplay/NetSetup.h"
#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xnet/IXAnalyticsManager.h"
#include "sys/store/SysStore.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_NetworkRealm, "Network", 2);

int32_t g_InviteCodaCount = 0;

namespace {

QebPlatform::Portal& GlobalPortal() {
  static QebPlatform::Portal s_Portal;
  return s_Portal;
}

QebPlatform::Confab& GlobalConfab() {
  static QebPlatform::Confab s_Confab;
  return s_Confab;
}

QebPtr<QebScript::Datum>& GlobalConfig() {
  static QebPtr<QebScript::Datum> s_Config;
  return s_Config;
}

Platform::Step g_Pump = Platform::kStep_None;
uint64_t g_uLaunchLobbyId = 0;
bool g_bScriptSystemStarted = false;
bool g_UiLock = false;
uint32_t g_uPumps = 0;
uint32_t g_uLogicPumps = 0;
bool g_bPlatformSystemPause = false;  // the layer holds a pause of the match clock
bool g_bPlatformSignedOut = false;
Platform::SystemHooks g_PlatformSystemHooks;

// The trace levels of the platform realms: every realm 3, then these.
void SetTraceLevels() {
  QebPlatform::RealmSetAllLevels(3);
  QebPlatform::RealmSetLevel("QebPlatform::Finder", 0);
  QebPlatform::RealmSetLevel("NetGame", 2);
  QebPlatform::RealmSetLevel("NetSync", 2);
  QebPlatform::RealmSetLevel("ProgressTracking", 3);
  static const char* const kQuietRealms[] = {
      "Network",
      "QebPlatform::Stream",
      "QebPlatform::Gopher",
      "QebPlatform::Switch",
      "QebPlatform::Target",
      "QebPlatform::System",
      "QebPlatform::Method",
      "QebPlatform::Matron",
      "QebPlatform::Bridge",
      "QebPlatform::Login",
      "QebPlatform::Portal",
      "QebPlatform::Gamer",
      "QebPlatform::Match",
      "QebPlatform::Confab",
      "QebPlatform::DataDesc",
      "QebPlatform::DataForm",
      "QebPlatform::DataDict",
      "QebPlatform::SocketTarg",
      "QebPlatform::RemoteTarg",
      "QebPlatform::ConfabTarg",
      "QebPlatform::LooperTarg",
      "QebPlatform::SocketSteam",
      "QebPlatform::OnlineSteam",
      "QebPlatform::Storage",
      "QebPlatform::Persist",
      "QebPlatform::PersistSteam",
      "NetTime",
  };
  for (const char* pszRealm : kQuietRealms) QebPlatform::RealmSetLevel(pszRealm, 1);
}

// The layer's handles: one slot each, for the whole run (the Ref getters
// hand out the slot itself).
QebPlatform::Matron& PlatformMatronSlot() {
  static QebPlatform::Matron s_Matron;
  return s_Matron;
}
QebPlatform::Bridge& PlatformBridgeSlot() {
  static QebPlatform::Bridge s_Bridge;
  return s_Bridge;
}
QebPlatform::Storage& PlatformStorageSlot() {
  static QebPlatform::Storage s_Storage;
  return s_Storage;
}
QebPlatform::Gopher& PlatformInviteGopherSlot() {
  static QebPlatform::Gopher s_Gopher;
  return s_Gopher;
}
QebPlatform::Finder& PlatformFinderSlot() {
  static QebPlatform::Finder s_Finder;
  return s_Finder;
}
QebPlatform::Gamer& PlatformInviteGamerSlot() {
  static QebPlatform::Gamer s_Gamer;
  return s_Gamer;
}

// The accepted invitation's progress.
Platform::InviteState g_UIInviteExceptionState = Platform::UIINVITE_PROCEEDFLAG_IDLE;
bool g_bInviteActive = false;
bool g_bInviteNeedsConfirm = false;
bool g_bInviteReadyToJoin = false;
int32_t g_iInviteResult = 0;
bool g_bPushToTalkReported = false;
bool g_bPlatformUiBusy = false;

QebPlatform::Result g_PumpResult = 0;  // set to kResult_Pending by Initialise
int32_t g_PumpLevel = 0;
bool g_bPlatformExitRequested = false;  // Shutdown was called
bool g_bPlatformPortalWasRunning = false;
bool g_bPlatformTickFlag = false;
bool g_bPlatformStorageReported = false;
uint32_t g_uPlatformBuildNumber = 0;

bool PlatformIsCalm(QebPlatform::Result result) {
  return result == QebPlatform::kResult_Pending || result == QebPlatform::kResult_Running ||
         result == QebPlatform::kResult_Success;
}

// An empty match object answers kResult_Failure: only an open one is read.
QebPlatform::Result PlatformConfabResult() {
  const QebPlatform::Confab& confab = GlobalConfab();
  return confab.IsValid() ? confab.GetResult() : QebPlatform::kResult_Success;
}

bool PlatformExitRequested() {
  if (g_bPlatformExitRequested) return true;
  const GameState* pState = GameState::GetInstance();
  return pState != nullptr && pState->IsRequestedState(kGameState_Exit);
}

// The request page most recently taken from a dialog queue for showing.
QebPlatform::Docket& PlatformDialogPage() {
  static QebPlatform::Docket s_Page;
  return s_Page;
}

void PlatformReleaseSlotPages();
std::vector<QebPlatform::Docket>& PlatformPriDialogQueue();
std::vector<QebPlatform::Docket>& PlatformDialogQueue();

void PlatformReleaseEverything() {
  PlatformDialogPage() = QebPlatform::Docket();
  // Requests still waiting for their turn on screen belong to the stack
  // that is going: a new one must not show them.
  PlatformPriDialogQueue().clear();
  PlatformDialogQueue().clear();
  PlatformReleaseSlotPages();
  PlatformInviteGopherSlot() = QebPlatform::Gopher();
  PlatformInviteGamerSlot() = QebPlatform::Gamer();
  PlatformFinderSlot() = QebPlatform::Finder();
  PlatformStorageSlot() = QebPlatform::Storage();
  GlobalConfab().Release();
  GlobalPortal() = QebPlatform::Portal();
  PlatformBridgeSlot() = QebPlatform::Bridge();
  PlatformMatronSlot().Release();
}

// Step 1: the root session, which reads "bootScripts:/AppletConfig.txt" itself.
// Without that file (a data folder without online services) the game runs
// offline: the step stays and looks again at the next pump, and a missing
// platform file is not the fatal missing game file it would be if the
// matron asked for it.
bool g_bPlatformAppletMissingSaid = false;
void PlatformPumpOpenMatron() {
  XFile applet;
  if (FAILED(applet.Open("bootScripts:/AppletConfig.txt", kOpen_Read | kOpen_NoFileEvent))) {
    if (!g_bPlatformAppletMissingSaid)
      NetLogLeastFormOnce("Platform: bootScripts:/AppletConfig.txt is missing: the game runs without online services");
    g_bPlatformAppletMissingSaid = true;
    return;
  }
  applet.Close();
  PlatformMatronSlot().Create("bootScripts:/AppletConfig.txt");
  g_Pump = Platform::kStep_WaitMatron;
}

// Step 2: the bridge, unless the platform switch opens none.
void PlatformPumpWaitMatron() {
  const QebPlatform::Matron& matron = PlatformMatronSlot();
  if (matron.GetResult() != QebPlatform::kResult_Running) return;
  if (!matron.IsAutoBridge()) {
    g_Pump = Platform::kStep_Watch;
    return;
  }
  PlatformBridgeSlot().Open(QebPlatform::Matron(matron), "");
  g_Pump = Platform::kStep_WaitBridge;
}

// Step 3: the portal with no gamers of its own, unless the target opens none.
void PlatformPumpWaitBridge() {
  const QebPlatform::Bridge& bridge = PlatformBridgeSlot();
  if (bridge.GetResult() != QebPlatform::kResult_Running) return;
  if (!bridge.IsAutoPortal()) {
    g_Pump = Platform::kStep_Watch;
    return;
  }
  GlobalPortal().Open(QebPlatform::Bridge(bridge), {});
  g_Pump = Platform::kStep_WaitPortal;
}

// Step 4: the storage.
void PlatformPumpWaitPortal() {
  const QebPlatform::Portal& portal = GlobalPortal();
  if (portal.GetResult() != QebPlatform::kResult_Running) return;
  PlatformStorageSlot().Open(QebPlatform::Portal(portal));
  g_Pump = Platform::kStep_WaitStorage;
}

// Step 5: the standing invitation check and the build number.
void PlatformPumpWaitStorage() {
  if (PlatformStorageSlot().GetResult() != QebPlatform::kResult_Running) return;
  if (!g_bPlatformStorageReported) {
    NetLogLeastFormOnce("Platform: storage running, the platform is online");
    g_bPlatformStorageReported = true;
  }
  Platform::SendInviteCheck();
  Platform::SetBuildInfo(g_uPlatformBuildNumber);
  g_Pump = Platform::kStep_Watch;
}

void PlatformPumpWatch() {
  if (PlatformMatronSlot().GetResult() != QebPlatform::kResult_Running) g_Pump = Platform::kStep_Result1;
}

// R1: close what the failure's level takes down, wait for the objects to
// settle, then release them.
bool g_bPlatformResult1Closed = false;
void PlatformPumpResult1() {
  if (!g_bPlatformResult1Closed) {
    g_PumpLevel = Platform::GetResultLevel(g_PumpResult);
    QebPrintf("   ****************  Platform::Pump_Result1 ************** %d  \n", g_PumpLevel);
    if (g_PumpLevel >= 2) GlobalConfab().Close();
    if (g_PumpLevel >= 4) GlobalPortal().Close();
    if (g_PumpLevel >= 5) PlatformBridgeSlot().Close();
    if (g_PumpLevel >= 6) PlatformMatronSlot().Stop();
    g_bPlatformResult1Closed = true;
  }
  const QebPlatform::Result kPending = QebPlatform::kResult_Pending;
  if (PlatformMatronSlot().GetResult() == kPending || PlatformBridgeSlot().GetResult() == kPending ||
      GlobalPortal().GetResult() == kPending || PlatformConfabResult() == kPending ||
      PlatformStorageSlot().GetResult() == kPending)
    return;
  if (g_PumpLevel >= 2) GlobalConfab().Release();
  if (g_PumpLevel >= 4) GlobalPortal() = QebPlatform::Portal();
  if (g_PumpLevel >= 5) PlatformBridgeSlot() = QebPlatform::Bridge();
  if (g_PumpLevel >= 6) PlatformMatronSlot().Release();
  g_bPlatformResult1Closed = false;
  g_Pump = Platform::kStep_Result2;
}

// R3: once the game is in the front end (or leaving), re-enter the step
// the level asks for, or reboot the whole stack.
bool g_bPlatformRebootClosing = false;  // R3 waits for the matron to stop
void PlatformPumpResult3() {
  if (!g_bPlatformRebootClosing) {
    GameState* pState = GameState::GetInstance();
    // The platform itself is going away: the game leaves from wherever it
    // is (waiting for the front end first would hold a match on a dead
    // platform).
    if (g_PumpLevel >= 7 && pState != nullptr) pState->RequestState(kGameState_Exit);
    const bool bExit = PlatformExitRequested();
    if (!bExit && (pState == nullptr || !pState->IsCurrentState(kGameState_FrontEnd))) return;
    g_PumpResult = QebPlatform::kResult_Pending;
    QebPrintf("   ****************  Platform::Pump_Result3 ************** %d  \n", g_PumpLevel);
    Platform::Step eNext = Platform::kStep_None;
    if (g_PumpLevel == 2 || g_PumpLevel == 3)
      eNext = Platform::kStep_Watch;
    else if (g_PumpLevel == 4)
      eNext = Platform::kStep_WaitPortal;
    else if (g_PumpLevel == 5)
      eNext = Platform::kStep_WaitBridge;
    else if (g_PumpLevel == 6)
      eNext = Platform::kStep_WaitMatron;
    // A quitting game reopens nothing, whatever the level: re-entering a
    // step would wait on objects that are closing and hold the exit.
    if (bExit || g_PumpLevel >= 7) eNext = Platform::kStep_None;
    if (eNext != Platform::kStep_None) {
      g_Pump = eNext;
      return;
    }
    QebPrintf("   ****************  re boot Platform  **************\n");
    // Dropping a running stack would leave its sessions (and the
    // platform's pump thread) with no owner: close it first. The matron's
    // stop is then the platform's last word.
    PlatformMatronSlot().Stop();
    g_bPlatformRebootClosing = true;
  }
  const QebPlatform::Result matronResult = PlatformMatronSlot().GetResult();
  if (matronResult == QebPlatform::kResult_Running || matronResult == QebPlatform::kResult_Pending) return;
  g_bPlatformRebootClosing = false;
  PlatformReleaseEverything();
  g_Pump = PlatformExitRequested() ? Platform::kStep_None : Platform::kStep_OpenMatron;
}

void PlatformRunStep() {
  switch (g_Pump) {
    case Platform::kStep_OpenMatron: PlatformPumpOpenMatron(); break;
    case Platform::kStep_WaitMatron: PlatformPumpWaitMatron(); break;
    case Platform::kStep_WaitBridge: PlatformPumpWaitBridge(); break;
    case Platform::kStep_WaitPortal: PlatformPumpWaitPortal(); break;
    case Platform::kStep_WaitStorage: PlatformPumpWaitStorage(); break;
    case Platform::kStep_Watch: PlatformPumpWatch(); break;
    case Platform::kStep_Result1: PlatformPumpResult1(); break;
    case Platform::kStep_Result2: g_Pump = Platform::kStep_Result3; break;
    case Platform::kStep_Result3: PlatformPumpResult3(); break;
    case Platform::kStep_None:
    default: break;
  }
}

// The failure watch: the first of matron, bridge, portal, match object and
// storage that reports a failure is recorded and starts recovery. True
// when it found one.
bool PlatformWatchForFailure() {
  if (!PlatformIsCalm(g_PumpResult)) return false;  // a failure is being recovered
  if (g_bPlatformRebootClosing) return false;        // the stack is being closed on purpose
  struct Watched {
    QebPlatform::Result result;
    const char* pszName;
  } const kWatched[] = {
      {PlatformMatronSlot().GetResult(), "Matron"}, {PlatformBridgeSlot().GetResult(), "bridge"},
      {GlobalPortal().GetResult(), "portal"},       {PlatformConfabResult(), "confab"},
      {PlatformStorageSlot().GetResult(), "storage"}};
  for (const Watched& watched : kWatched) {
    g_PumpResult = watched.result;
    if (PlatformIsCalm(watched.result)) continue;
    QebPrintf("   ****************  Platform:: Error    %s \n", watched.pszName);
    g_bPlatformResult1Closed = false;
    g_Pump = Platform::kStep_Result1;
    return true;
  }
  return false;
}

// -- System pages --------------------------------------------------------------------

std::vector<QebPlatform::Docket>& PlatformPriDialogQueue() {
  static std::vector<QebPlatform::Docket> s_Queue;
  return s_Queue;
}
std::vector<QebPlatform::Docket>& PlatformDialogQueue() {
  static std::vector<QebPlatform::Docket> s_Queue;
  return s_Queue;
}

bool PlatformTakePage(const char* pszForm, QebPlatform::Docket& page) {
  QebPlatform::Matron& matron = PlatformMatronSlot();
  return matron.IsValid() && matron.TakePage(pszForm, page);
}

// A field that cannot be read counts as 0.
uint32_t PlatformPageUint32(const QebPlatform::Docket& page, const char* pszField) {
  uint32_t uValue = 0;
  if (!page.GetUint32(pszField, uValue)) uValue = 0;
  return uValue;
}

bool PlatformPageHasCode(const QebPlatform::Docket& page, uint32_t uCode) {
  uint32_t uValue = 0;
  return page.GetUint32("DialogCode", uValue) && uValue == uCode;
}

Platform::StandardDialogHooks g_StandardDialogHooks;

bool PlatformDialogsAllowed() {
  return !Platform::IsLoadingScreenUp() && gRFlowSystem.m_bSystemDialogsAllowed &&
         !Platform::IsStandardDialogVisible();
}

bool PlatformInMatch() {
  const GameState* pState = GameState::GetInstance();
  return pState != nullptr && pState->IsCurrentState(kGameState_InMatch);
}

// A withdrawn dialog request: closed when shown, else dropped from the
// priority queue, else from the plain queue.
void PlatformHandleDialogReset() {
  QebPlatform::Docket page;
  if (!PlatformTakePage("DialogRst", page)) return;
  const uint32_t uCode = PlatformPageUint32(page, "DialogCode");
  if (gRFlowSystem.CloseDialogByCode(static_cast<int32_t>(uCode))) return;
  for (std::vector<QebPlatform::Docket>* pQueue : {&PlatformPriDialogQueue(), &PlatformDialogQueue()}) {
    auto it = std::find_if(pQueue->begin(), pQueue->end(),
                           [uCode](const QebPlatform::Docket& queued) { return PlatformPageHasCode(queued, uCode); });
    if (it == pQueue->end()) continue;
    pQueue->erase(it);
    return;
  }
}

// The request page of each dialog slot the layer filled (slot i + 1);
// kept while the slot stays in use, for the answers to its buttons.
QebPlatform::Docket (&PlatformSlotPages())[cVI2_RFlowSystem::kDialogs] {
  static QebPlatform::Docket s_Pages[cVI2_RFlowSystem::kDialogs];
  return s_Pages;
}

void PlatformReleaseSlotPages() {
  for (QebPlatform::Docket& page : PlatformSlotPages()) page = QebPlatform::Docket();
}

// The gamer code of the sibling whose peep holds the GUI user; 0 when no
// peep does.
uint64_t PlatformGamerCodeOfGuiUser(int32_t iGuiUser) {
  for (PeepIndex uPeep = 0; uPeep < UserMan::kMaxPeeps; ++uPeep) {
    const UserMan::Peep* pPeep = UserMan::GetPeep(uPeep);
    if (pPeep != nullptr && UserMan::IsPeepActive(uPeep) && pPeep->m_GuiUser == iGuiUser)
      return pPeep->m_Sibling.GetGamerCode();
  }
  return 0;
}

// Each pressed button of a dialog the platform asked for goes back as
// "DialogAck" through the portal. A locked button leaves the dialog up to
// be answered again; any other closes its answers.
void PlatformHandleDialogAnswers() {
  static const char* const kButtonIdents[3] = {"Button1Ident", "Button2Ident", "Button3Ident"};
  static const char* const kButtonLocks[3] = {"Button1Lock", "Button2Lock", "Button3Lock"};
  QebPlatform::Docket (&pages)[cVI2_RFlowSystem::kDialogs] = PlatformSlotPages();
  for (int32_t i = 0; i < cVI2_RFlowSystem::kDialogs; ++i) {
    cVI2_RFlowDialog* pDialog = gRFlowSystem.GetDialog(XID(cVI2_RFlowSystem::kDialogType, static_cast<uint16_t>(i + 1)));
    if (pDialog == nullptr || !pDialog->bInUse) {
      pages[i] = QebPlatform::Docket();
      continue;
    }
    if (pDialog->iDialogCode == -1 || pDialog->iPressedButton == 0) continue;
    const int32_t iButton = pDialog->iPressedButton;
    XtsString ident("");
    bool bLock = false;
    if (iButton >= 1 && iButton <= 3 && pages[i].IsValid()) {
      if (!pages[i].GetString(kButtonIdents[iButton - 1], ident)) ident = XtsString("");
      if (!pages[i].GetBool(kButtonLocks[iButton - 1], bLock)) bLock = false;
    }
    QebPlatform::Docket ack = PlatformMatronSlot().CreateDocket("DialogAck");
    ack.SetUint32("DialogCode", static_cast<uint32_t>(pDialog->iDialogCode));
    ack.SetString("ButtonIdent", ident);
    ack.SetUint64("GamerCode", PlatformGamerCodeOfGuiUser(pDialog->iUser));
    Platform::SendToPortal(ack);
    if (bLock)
      pDialog->iPressedButton = 0;
    else
      pDialog->iDialogCode = -1;
  }
}

// The largest "Pri" of the dialogs on screen; -1 when none is.
int64_t PlatformShownDialogPri() {
  int64_t iShown = -1;
  for (int32_t i = 0; i < cVI2_RFlowSystem::kDialogs; ++i) {
    const cVI2_RFlowDialog* pDialog =
        gRFlowSystem.GetDialog(XID(cVI2_RFlowSystem::kDialogType, static_cast<uint16_t>(i + 1)));
    if (pDialog != nullptr && pDialog->bInUse) iShown = std::max<int64_t>(iShown, pDialog->iPriority);
  }
  return iShown;
}

// Shows the page's dialog for the primary peep's GUI user; false when the
// flow system had no free dialog.
bool PlatformShowDialog(const QebPlatform::Docket& page) {
  static const char* const kIdents[5] = {"TitleIdent", "BodyIdent", "Button1Ident", "Button2Ident",
                                         "Button3Ident"};
  Gui::Text texts[5];
  for (int32_t i = 0; i < 5; ++i) {
    // A field the platform left unset reads as an empty ident.
    XtsString ident;
    const char* pszIdent = page.GetString(kIdents[i], ident) ? ident.GetText() : nullptr;
    const bool bHasIdent = pszIdent != nullptr && pszIdent[0] != '\0';
    if (i == 0) QEB_ASSERT(bHasIdent && "TitleIdent");
    if (i == 1) QEB_ASSERT(bHasIdent && "BodyIdent");
    if (bHasIdent) texts[i] = GuiTextLib::GetText(pszIdent).c_str();
  }
  bool abLocks[3] = {false, false, false};
  page.GetBool("Button1Lock", abLocks[0]);
  page.GetBool("Button2Lock", abLocks[1]);
  page.GetBool("Button3Lock", abLocks[2]);
  std::vector<QebPlatform::Docket> replacements;
  if (page.GetVector("Replacements", replacements))
    for (const QebPlatform::Docket& pair : replacements) {
      XtsString search, replace;
      if (!pair.GetString("Search", search) || !pair.GetString("Replace", replace)) continue;
      for (Gui::Text& text : texts) text.ReplaceToken(search.GetText(), replace.GetText());
    }
  cVI2_RFlowDialogRequest request;
  const UserMan::Peep* pPrimary = UserMan::GetPeep(UserMan::GetPrimaryPeep());
  request.iUser = pPrimary != nullptr ? pPrimary->m_GuiUser : 0;
  request.pszTitle = texts[0].c_str();
  request.pszBody = texts[1].c_str();
  request.pszButton1 = texts[2].c_str();
  request.pszButton2 = texts[3].c_str();
  request.pszButton3 = texts[4].c_str();
  request.bLock1 = abLocks[0];
  request.bLock2 = abLocks[1];
  request.bLock3 = abLocks[2];
  uint32_t uCode = 0;
  request.iDialogCode = page.GetUint32("DialogCode", uCode) ? static_cast<int32_t>(uCode) : -1;
  request.iPriority = static_cast<int32_t>(PlatformPageUint32(page, "Pri"));
  const XID slot = gRFlowSystem.RequestDialog(request);
  if (!slot.IsValid()) return false;
  if (slot.GetIndex() >= 1 && slot.GetIndex() <= cVI2_RFlowSystem::kDialogs)
    PlatformSlotPages()[slot.GetIndex() - 1] = page;
  return true;
}

// Queues the arriving dialog requests (one of each kind per pump) and,
// when dialogs may be shown, shows the next one that may go up.
void PlatformHandleDialogPages() {
  std::vector<QebPlatform::Docket>& pri = PlatformPriDialogQueue();
  std::vector<QebPlatform::Docket>& plain = PlatformDialogQueue();
  QebPlatform::Docket page;
  if (PlatformTakePage("PriDialogReq", page)) {
    pri.push_back(page);
    if (pri.size() > 1)
      std::stable_sort(pri.begin(), pri.end(), [](const QebPlatform::Docket& a, const QebPlatform::Docket& b) {
        return PlatformPageUint32(a, "Pri") < PlatformPageUint32(b, "Pri");
      });
  }
  if (PlatformTakePage("DialogReq", page)) plain.push_back(page);
  if (!PlatformDialogsAllowed()) return;

  const int64_t iShownPri = PlatformShownDialogPri();
  QebPlatform::Docket& shown = PlatformDialogPage();
  shown = QebPlatform::Docket();
  std::vector<QebPlatform::Docket>* pFrom = nullptr;
  if (pri.empty()) {
    if (!plain.empty() && iShownPri == -1) pFrom = &plain;
  } else if (iShownPri < 0 || static_cast<int32_t>(PlatformPageUint32(pri.front(), "Pri")) > iShownPri) {
    pFrom = &pri;
  }
  if (pFrom == nullptr) return;
  shown = pFrom->front();
  pFrom->erase(pFrom->begin());
  // With every dialog slot taken the request goes back to the head of its
  // queue for a later pump instead of being lost.
  if (!PlatformShowDialog(shown)) {
    pFrom->insert(pFrom->begin(), shown);
    shown = QebPlatform::Docket();
  }
}

// Every translation request is answered with the localised text of each
// of its items' idents.
void PlatformHandleTranslationRequests() {
  QebPlatform::Matron& matron = PlatformMatronSlot();
  QebPlatform::Docket request;
  while (PlatformTakePage("TranslationReq", request)) {
    std::vector<QebPlatform::Docket> items;
    request.GetVector("Items", items);
    for (QebPlatform::Docket& item : items) {
      XtsString ident;
      const char* pszIdent = item.GetString("Ident", ident) ? ident.GetText() : nullptr;
      const bool bEmpty = pszIdent == nullptr || pszIdent[0] == '\0';
      item.SetString("Value", bEmpty ? XtsString("") : XtsString(GuiTextLib::GetText(pszIdent)));
    }
    QebPlatform::Docket ack = matron.CreateDocket("TranslationAck");
    ack.SetVector("Items", items);
    ack.SetUint32("TranslationCode", PlatformPageUint32(request, "TranslationCode"));
    matron.Send(ack);
  }
}

// The on-screen keyboard is answered without showing one.
void PlatformHandleKeyboardRequests() {
  QebPlatform::Matron& matron = PlatformMatronSlot();
  QebPlatform::Docket request;
  while (PlatformTakePage("VkInputOpenReq", request)) {
    uint64_t uGamerCode = 0;
    bool bGamerUsed = true;
    request.GetUint64("GamerCode", uGamerCode);
    request.GetBool("GamerUsed", bGamerUsed);
    // A keyboard opened for no gamer names none to look for.
    if (bGamerUsed) {
      const std::vector<QebPlatform::Gamer> GamerList = GlobalPortal().GetGamers();
      size_t i = 0;
      while (i < GamerList.size() && GamerList[i].GetCode() != uGamerCode) ++i;
      QEB_ASSERT(i != GamerList.size() && "i != GamerList.GetTailSize()");
    }
    QebPlatform::Docket ack = matron.CreateDocket("VkInputOpenAck");
    ack.SetUint32("Result", QebPlatform::kResult_Running);
    matron.Send(ack);
    ++g_InviteCodaCount;
  }
  while (PlatformTakePage("VkInputDataDen", request)) {
    QebPlatform::Docket syn = matron.CreateDocket("VkInputDataSyn");
    syn.SetString("Input", "Some more input");
    matron.Send(syn);
  }
  while (PlatformTakePage("VkInputKillReq", request)) {
    QebPlatform::Docket ack = matron.CreateDocket("VkInputKillAck");
    ack.SetUint32("Result", QebPlatform::kResult_Success);
    matron.Send(ack);
  }
}

// The invitation is done with (joined, refused or cancelled): a new
// standing check goes out.
void PlatformFinishInvite() {
  g_UIInviteExceptionState = Platform::UIINVITE_PROCEEDFLAG_IDLE;
  PlatformInviteGopherSlot() = QebPlatform::Gopher();
  g_bInviteActive = false;
  Platform::SendInviteCheck();
}

void PlatformSetInviteState(Platform::InviteState eState) {
  if (g_UIInviteExceptionState == eState) return;
  // An invitation held for the front end's permission is the request the
  // main menu answers (it takes the player through the connection check);
  // one that moved on, or went, asks nothing any more.
  if (eState == Platform::UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS)
    Platform::SetPendingRequest(true);
  else if (g_UIInviteExceptionState == Platform::UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS)
    Platform::ClearPendingRequest();
  g_UIInviteExceptionState = eState;
  GameApp::Log(20, "Platform", "the accepted invitation is in state %d", static_cast<int>(eState));
}

// The invitation's answer 1 joined: its gamer among the portal's, its lobby
// as a match handed to the lobby service.
void PlatformJoinInvitedLobby(NetSetup& setup) {
  const QebPlatform::Gopher& gopher = PlatformInviteGopherSlot();
  QebPlatform::Docket gamerPage;
  QebPlatform::Docket lobbyPage;
  if (gopher.GetLength() >= 2) {
    gamerPage = gopher.GetAnswer(0);
    lobbyPage = gopher.GetAnswer(1);
  }
  uint64_t uGamerCode = 0;
  gamerPage.GetUint64("GamerCode", uGamerCode);
  const std::vector<QebPlatform::Gamer> gamerList = GlobalPortal().GetGamers();
  size_t i = 0;
  while (i < gamerList.size() && gamerList[i].GetCode() != uGamerCode) ++i;
  QEB_ASSERT(i != gamerList.size() && "i != gamerList.GetTailSize()");
  PlatformInviteGamerSlot() = i != gamerList.size() ? gamerList[i] : QebPlatform::Gamer();
  lobbyPage.SetUint64("InvitedGamerCode", uGamerCode);
  const QebPlatform::Match match = QebPlatform::Match::Create(lobbyPage);
  QEB_ASSERT(match.IsValid());
  setup.AcceptMatchInvite(match);
}

// One step of the accepted invitation.
void PlatformUpdateInvite() {
  NetSetup* pSetup = NetSetup::GetInstance();
  const QebPlatform::Gopher& gopher = PlatformInviteGopherSlot();
  if (gopher.IsValid() && gopher.GetResult() == QebPlatform::kResult_Success && pSetup != nullptr) {
    if (!g_bInviteActive) GameApp::Log(20, "Platform", "an invitation was accepted");
    g_bInviteActive = true;
  }
  if (!g_bInviteActive || pSetup == nullptr) return;
  switch (g_UIInviteExceptionState) {
    case Platform::UIINVITE_PROCEEDFLAG_IDLE:
      if (g_PlatformSystemHooks.pfnIsLoadIdle == nullptr || g_PlatformSystemHooks.pfnIsLoadIdle())
        PlatformSetInviteState(Platform::UIINVITE_PROCEEDFLAG_RECEIVED);
      break;
    case Platform::UIINVITE_PROCEEDFLAG_RECEIVED:
      g_bInviteReadyToJoin = false;
      g_iInviteResult = 0;
      PlatformSetInviteState(g_bInviteNeedsConfirm ? Platform::UIINVITE_PROCEEDFLAG_ASK_USER
                                                   : Platform::UIINVITE_PROCEEDFLAG_WAIT_CODA);
      break;
    case Platform::UIINVITE_PROCEEDFLAG_ASK_USER:
    case Platform::UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS:
      break;  // the front end answers
    case Platform::UIINVITE_PROCEEDFLAG_WAIT_CODA:
      if (g_InviteCodaCount == 0) PlatformSetInviteState(Platform::UIINVITE_PROCEEDFLAG_LEAVE_SESSION);
      break;
    case Platform::UIINVITE_PROCEEDFLAG_LEAVE_SESSION:
      pSetup->RequestCancel();
      pSetup->LeaveSession();
      PlatformSetInviteState(Platform::UIINVITE_PROCEEDFLAG_WAIT_LEAVE);
      break;
    case Platform::UIINVITE_PROCEEDFLAG_WAIT_LEAVE:
      if (pSetup->IsBusy()) break;
      g_bInviteReadyToJoin = true;
      PlatformSetInviteState(Platform::UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS);
      break;
    case Platform::UIINVITE_PROCEEDFLAG_JOIN:
      PlatformJoinInvitedLobby(*pSetup);
      PlatformSetInviteState(Platform::UIINVITE_PROCEEDFLAG_WAIT_JOIN);
      break;
    case Platform::UIINVITE_PROCEEDFLAG_WAIT_JOIN:
      if (pSetup->IsBusy()) break;
      g_iInviteResult = pSetup->GetErrorCode();
      GameApp::Log(20, "Platform", "the invitation ended with result %d", static_cast<int>(g_iInviteResult));
      PlatformFinishInvite();
      break;
    case Platform::UIINVITE_PROCEEDFLAG_CANCEL:
    default:
      PlatformFinishInvite();
      break;
  }
}

// Push-to-talk: each local member of the running match object that is an
// active peep talks while the peep holds its "PushToTalk" channel.
void PlatformUpdatePushToTalk() {
  const QebPlatform::Confab& confab = GlobalConfab();
  if (!confab.IsActive()) return;
  for (QebPlatform::Rival rival : confab.GetRivals()) {
    if (!rival.IsLocal()) continue;
    PeepIndex uPeep = UserMan::GetPeepForRival(rival.GetCode());
    if (uPeep == UserMan::kInvalidPeep) uPeep = UserMan::GetPeepForSibling(UserMan::FindSiblingByGamerCode(rival.GetCode()));
    if (uPeep == UserMan::kInvalidPeep || !UserMan::IsPeepActive(uPeep)) continue;
    const InputBinder* pBinder = UserMan::GetPeepBinder(uPeep);
    float fValue = 0.0f;
    if (pBinder == nullptr || FAILED(pBinder->GetChannelValueByName("PushToTalk", &fValue))) continue;
    const bool bTalking = fValue > std::numeric_limits<float>::epsilon();
    rival.SetTalking(bTalking);
    if (bTalking && !g_bPushToTalkReported) {
      const QebPlatform::Gamer gamer = UserMan::GetPeepSibling(uPeep).GetGamer();
      IXAnalyticsManager* pAnalytics = QebHelp::GetAnalyticsManager(false);
      if (gamer.IsValid() && pAnalytics != nullptr)
        pAnalytics->SendEvent(gamer.GetUniqueId(), "PushToTalkPressed", "Communication", nullptr, 0);
      g_bPushToTalkReported = true;
    } else if (!bTalking) {
      g_bPushToTalkReported = false;
    }
  }
}

// Pump steps after the watch: the pages the platform holds for the game.
void PlatformHandleSystemPages() {
  PlatformHandleDialogReset();
  PlatformHandleDialogAnswers();
  PlatformHandleDialogPages();
  PlatformUpdateInvite();
  PlatformHandleTranslationRequests();
  PlatformHandleKeyboardRequests();

  QebPlatform::Docket page;
  if (PlatformDialogsAllowed()) {
    while (PlatformTakePage("PauseReq", page)) Platform::PauseForSystem();
    while (PlatformTakePage("UnPauseReq", page)) Platform::UnpauseForSystem();
  }
  if (!gRFlowSystem.IsExceptionDialogShown()) {
    bool bMainMenu = false;
    while (PlatformTakePage("MainMenuReq", page)) bMainMenu = true;
    if (bMainMenu) {
      QEB_ASSERT(gRFlowSystem.IsExceptionDialogShown() == false);
      gRFlowSystem.m_bReturnToMainMenuRequested = true;
    }
  }
  while (PlatformTakePage("SignedOutReq", page)) {
    g_bPlatformSignedOut = true;
    if (g_PlatformSystemHooks.pfnSignedOut != nullptr) g_PlatformSystemHooks.pfnSignedOut();
  }
  while (PlatformTakePage("InGameMenuReq", page)) {
  }
  while (PlatformTakePage("BlockEnteringResults", page))
    if (PlatformInMatch() && g_PlatformSystemHooks.pfnBlockResults != nullptr) g_PlatformSystemHooks.pfnBlockResults();
  // A save request waits in the matron while a save runs.
  while (g_PlatformSystemHooks.pfnIsSaveIdle != nullptr && g_PlatformSystemHooks.pfnIsSaveIdle() &&
         PlatformTakePage("QebPlatformSaveReq", page)) {
    uint64_t uGamerCode = 0;
    page.GetUint64("GamerCode", uGamerCode);
    if (g_PlatformSystemHooks.pfnSaveGamer != nullptr) g_PlatformSystemHooks.pfnSaveGamer(uGamerCode);
  }
  while (PlatformTakePage("ReadyToSleep", page))
    if (g_PlatformSystemHooks.pfnSleep != nullptr) g_PlatformSystemHooks.pfnSleep(true);
  PlatformUpdatePushToTalk();
}

}  // namespace

void Platform::ShowRealmTraces(const char* pszRealm) {
  if (QebPlatform::GetRealmRegistry().Find(pszRealm) < 0) {
    QebPrintf("Platform: no trace realm is named \"%s\"\n", pszRealm);
    return;
  }
  QebPlatform::RealmSetLevel(pszRealm, 2);
  QebPrintf("Platform: the traces of realm \"%s\" are shown\n", pszRealm);
}

void Platform::Initialise() {
  QEB_ASSERT(g_Pump == 0);
  if (g_Pump != kStep_None) return;

  SetTraceLevels();

  // The configuration: nothing in it is read by the game, but it must exist
  // and parse.
  if (!g_bScriptSystemStarted) {
    QebScript::Datum::InitSystem();
    g_bScriptSystemStarted = true;
  }
  // A missing file is reported here, not as a missing game file: the game
  // runs on without online services.
  XFile file;
  if (SUCCEEDED(file.Open("bootScripts:/Platform.txt", kOpen_Read | kOpen_NoFileEvent)))
    GlobalConfig() = QebScript::Datum::Load("bootScripts:/Platform.txt", &file);
  else
    GlobalConfig().Release();
  const QebScript::Datum* g_Config = GlobalConfig().Get();
  QEB_ASSERT(g_Config != 0);
  if (!g_Config) QebPrintf("Platform: bootScripts:/Platform.txt could not be read\n");

  // A fresh layer (an earlier system pause is kept).
  g_PumpResult = QebPlatform::kResult_Pending;
  g_PumpLevel = 0;
  g_InviteCodaCount = 0;
  g_UiLock = false;
  g_bPlatformExitRequested = false;
  g_bPlatformResult1Closed = false;
  g_bPlatformRebootClosing = false;
  g_bPlatformStorageReported = false;
  g_bPlatformSignedOut = false;
  g_bPlatformUiBusy = false;
  if (g_UIInviteExceptionState == UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS) ClearPendingRequest();
  g_UIInviteExceptionState = UIINVITE_PROCEEDFLAG_IDLE;
  g_iInviteResult = 0;
  g_bInviteReadyToJoin = false;
  g_bInviteNeedsConfirm = false;
  g_bInviteActive = false;

  if (g_StandardDialogHooks.pfnCreate != nullptr) g_StandardDialogHooks.pfnCreate();
  g_Pump = kStep_OpenMatron;
  CloseAllDialogs();
  g_uLaunchLobbyId = 0;
  Pump(false);
}

void Platform::SetLaunchLobbyId(uint64_t uLobbyId) { g_uLaunchLobbyId = uLobbyId; }
uint64_t Platform::GetLaunchLobbyId() { return g_uLaunchLobbyId; }
void Platform::SetGameBuildNumber(uint32_t uBuildNumber) { g_uPlatformBuildNumber = uBuildNumber; }

void Platform::Pump(bool bWithNetGame) {
  ++g_uPumps;
  if (bWithNetGame) ++g_uLogicPumps;
  // A system dialog holds the machine; one left up after the portal went
  // down is closed instead.
  const bool bDialog = gRFlowSystem.IsExceptionDialogShown();
  const QebPlatform::Result portalResult = GlobalPortal().GetResult();
  if (bDialog && g_bPlatformPortalWasRunning && portalResult != QebPlatform::kResult_Running &&
      portalResult != QebPlatform::kResult_Pending)
    gRFlowSystem.CloseAllDialogs();
  else if (g_Pump != kStep_None && !bDialog)
    PlatformRunStep();
  // A running portal that fails passes through its stop (pending) before
  // its result settles: it still counts as the portal that was running, so
  // the dialogs answered through it close once it has gone.
  const QebPlatform::Result portalNow = GlobalPortal().GetResult();
  g_bPlatformPortalWasRunning = portalNow == QebPlatform::kResult_Running ||
                                (g_bPlatformPortalWasRunning && portalNow == QebPlatform::kResult_Pending);
  if (PlatformMatronSlot().IsValid()) PlatformMatronSlot().Update();
  // The watch waits while a dialog page is being shown.
  if (!PlatformDialogPage().IsValid() && PlatformWatchForFailure()) return;
  PlatformHandleSystemPages();
  // The logic tick's pump ends with the lock-step update, which also polls
  // the bake wait of local matches.
  if (bWithNetGame) {
    if (g_StandardDialogHooks.pfnTick != nullptr) g_StandardDialogHooks.pfnTick();
    g_bPlatformTickFlag = true;
    NetGame::Update();
  }
}

void Platform::Shutdown() {
  if (g_StandardDialogHooks.pfnDestroy != nullptr) g_StandardDialogHooks.pfnDestroy();
  PlatformMatronSlot().Stop();
  GlobalConfig().Release();
  PlatformFinderSlot() = QebPlatform::Finder();
  if (g_bScriptSystemStarted) {
    QebScript::Datum::ShutdownSystem();
    g_bScriptSystemStarted = false;
  }
  g_bPlatformExitRequested = true;
  // A start-up step waits on objects that will now never run: let the
  // watch see the matron's end and release everything.
  if (g_Pump >= kStep_OpenMatron && g_Pump <= kStep_WaitStorage) g_Pump = kStep_Watch;
}

bool Platform::IsPumpIdle() { return g_Pump == kStep_None; }
uint32_t Platform::GetPumpCount() { return g_uPumps; }
uint32_t Platform::GetLogicPumpCount() { return g_uLogicPumps; }
Platform::Step Platform::GetPumpStep() { return g_Pump; }
QebPlatform::Result Platform::GetPumpResult() { return g_PumpResult; }
int32_t Platform::GetPumpLevel() { return g_PumpLevel; }
QebScript::Datum* Platform::GetConfig() { return GlobalConfig().Get(); }
bool Platform::IsOffline() { return PlatformMatronSlot().GetResult() != QebPlatform::kResult_Running; }

bool Platform::IsStoreServiceOnline() { return !IsOffline() && sys::IsStoreOnline(); }

int32_t Platform::GetResultLevel(QebPlatform::Result result) {
  uint8_t uLevel = 0;
  QebPlatform::GetResultInfo(result, &uLevel, nullptr);
  return uLevel;
}

void Platform::CloseAllDialogs() { gRFlowSystem.CloseAllDialogs(); }

QebPlatform::Matron Platform::GetMatron() { return PlatformMatronSlot(); }
QebPlatform::Matron& Platform::GetMatronRef() { return PlatformMatronSlot(); }
QebPlatform::Bridge Platform::GetBridge() { return PlatformBridgeSlot(); }
QebPlatform::Portal& Platform::GetPortalRef() { return GlobalPortal(); }
QebPlatform::Storage Platform::GetStorage() { return PlatformStorageSlot(); }

void Platform::OpenPortal(const std::vector<QebPlatform::Login>& logins) {
  QebPlatform::Portal& g_Portal = GlobalPortal();
  const QebPlatform::Bridge& g_Bridge = PlatformBridgeSlot();
  QEB_ASSERT(!g_Portal.IsValid());
  QEB_ASSERT(g_Bridge.GetResult() == QebPlatform::kResult_Running);
  // A second portal would drop the open one's handle while it still runs,
  // leaving a session nothing can close.
  if (g_Portal.IsValid()) return;
  g_Portal.Open(QebPlatform::Bridge(g_Bridge), logins);
  g_Pump = kStep_WaitPortal;
}

void Platform::SendInviteCheck() {
  QebPlatform::Docket docket = PlatformMatronSlot().CreateDocket("InviteCheck");
  docket.SetUint64("LobbyID", g_uLaunchLobbyId);
  g_uLaunchLobbyId = 0;
  PlatformInviteGopherSlot() = GlobalPortal().Send(docket);
}

bool Platform::IsInviteCheckDone() {
  const QebPlatform::Gopher& gopher = PlatformInviteGopherSlot();
  return gopher.IsValid() && gopher.GetResult() == QebPlatform::kResult_Success;
}

void Platform::SetBuildInfo(uint32_t uBuildNumber) {
  QebPlatform::Docket docket = PlatformMatronSlot().CreateDocket("SetPlatformBuildInfo");
  docket.SetUint32("BuildNumber", uBuildNumber);
  PlatformMatronSlot().Send(docket);
}

void Platform::SetNamedValue(const char* pszName, const char* pszValue) {
  QebPlatform::Docket docket = PlatformMatronSlot().CreateDocket("TargetSetNamedValue");
  docket.SetString("Name", pszName != nullptr ? pszName : "");
  docket.SetString("Value", pszValue != nullptr ? pszValue : "");
  PlatformMatronSlot().Send(docket);
}

bool Platform::IsPortalUp() {
  const QebPlatform::Portal& portal = GlobalPortal();
  return !portal.IsValid() || portal.GetResult() == QebPlatform::kResult_Running;
}

Platform::ConnectionState Platform::GetState() {
  const bool bRecovering = g_Pump >= kStep_Result1 && g_Pump <= kStep_Result3;
  return bRecovering && GlobalConfab().IsValid() ? kConnection_Recovering : kConnection_Ready;
}

bool Platform::GetTickFlag() { return g_bPlatformTickFlag; }
void Platform::ClearTickFlag() { g_bPlatformTickFlag = false; }

void Platform::LockUi() {
  QEB_ASSERT(!g_UiLock);
  g_UiLock = true;
}

void Platform::UnlockUi() {
  QEB_ASSERT(g_UiLock);
  g_UiLock = false;
}

bool Platform::IsUiLocked() { return g_UiLock; }

QebPlatform::Portal Platform::GetPortal() { return GlobalPortal(); }

QebPlatform::Matron* Platform::FindMatron() {
  QebPlatform::Matron& rMatron = PlatformMatronSlot();
  return rMatron.IsValid() ? &rMatron : nullptr;
}

void Platform::SendToPortal(QebPlatform::Docket& docket) { static_cast<void>(GlobalPortal().Send(docket)); }

void Platform::SetPortal(const QebPlatform::Portal& portal) { GlobalPortal() = portal; }

QebPlatform::Confab Platform::GetConfab() { return GlobalConfab(); }

void Platform::SetConfab(const QebPlatform::Confab& confab) { GlobalConfab() = confab; }

void Platform::JoinMatch(const QebPlatform::Match& match) {
  GlobalConfab().Close();
  // A match is a store lobby whose other devices are other programs: the
  // target's confab opens it (without the store service the target fails it).
  GlobalConfab() = QebPlatform::Confab::Create(GlobalPortal(), match);
}

void Platform::CloseConfab() { GlobalConfab().Close(); }
bool Platform::IsConfabRoaming() { return GlobalConfab().IsRoaming(); }

void Platform::StartFinder(const std::vector<QebPlatform::Gamer>& gamers, const QebPlatform::Docket& request) {
  PlatformFinderSlot().Stop();
  QebPlatform::Docket page = request;
  PlatformFinderSlot().Create(GlobalPortal(), gamers, page);
}

void Platform::StopFinder() { PlatformFinderSlot().Stop(); }
QebPlatform::Finder Platform::GetFinder() { return PlatformFinderSlot(); }

void Platform::SetFinderCanAdvertise(bool bAdvertise) {
  QebPlatform::Docket docket = PlatformMatronSlot().CreateDocket("FinderCanAdvertise");
  docket.SetBool("Advertise", bAdvertise);
  PlatformMatronSlot().Send(docket);
}

void Platform::ClearUiBusy() { g_bPlatformUiBusy = false; }
bool Platform::IsUiBusy() { return g_bPlatformUiBusy; }
void Platform::ClearSignedOut() { g_bPlatformSignedOut = false; }

Platform::InviteState Platform::GetInviteState() { return g_UIInviteExceptionState; }
bool Platform::IsInviteActive() { return g_bInviteActive; }
bool Platform::IsInviteAwaitingUser() { return g_UIInviteExceptionState == UIINVITE_PROCEEDFLAG_ASK_USER; }
void Platform::ConfirmInvite() { PlatformSetInviteState(UIINVITE_PROCEEDFLAG_WAIT_CODA); }
void Platform::LeaveForInvite() { PlatformSetInviteState(UIINVITE_PROCEEDFLAG_LEAVE_SESSION); }
void Platform::CancelInvite() { PlatformSetInviteState(UIINVITE_PROCEEDFLAG_CANCEL); }

void Platform::ProceedWithInvite() {
  QEB_ASSERT(g_UIInviteExceptionState == UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS &&
             "We are not in the correct state to start joining a lobby!");
  if (g_UIInviteExceptionState == UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS)
    PlatformSetInviteState(UIINVITE_PROCEEDFLAG_JOIN);
}

int32_t Platform::GetInviteResult() { return g_iInviteResult; }
void Platform::ClearInviteResult() { g_iInviteResult = 0; }
bool Platform::IsInviteReadyToJoin() { return g_bInviteReadyToJoin; }
void Platform::ClearInviteReadyToJoin() { g_bInviteReadyToJoin = false; }
void Platform::SetInviteNeedsConfirm(bool bNeedsConfirm) { g_bInviteNeedsConfirm = bNeedsConfirm; }
QebPlatform::Gamer Platform::GetInviteGamer() { return PlatformInviteGamerSlot(); }

void Platform::AddInviteCoda() { ++g_InviteCodaCount; }

void Platform::RemoveInviteCoda() {
  QEB_ASSERT(g_InviteCodaCount > 0);
  if (g_InviteCodaCount > 0) --g_InviteCodaCount;
}

bool Platform::HasInviteCoda() { return g_InviteCodaCount != 0; }

void Platform::SetSystemHooks(const SystemHooks& hooks) { g_PlatformSystemHooks = hooks; }

void Platform::SetStandardDialogHooks(const StandardDialogHooks& hooks) { g_StandardDialogHooks = hooks; }

bool Platform::IsStandardDialogVisible() {
  return g_StandardDialogHooks.pfnIsVisible != nullptr && g_StandardDialogHooks.pfnIsVisible();
}
const Platform::SystemHooks& Platform::GetSystemHooks() { return g_PlatformSystemHooks; }

void Platform::PauseForSystem() {
  if (g_bPlatformSystemPause || GlobalConfab().IsActive() || !PlatformInMatch()) return;
  g_bPlatformSystemPause = true;
  InGameHelper::SetPaused(true);
}

void Platform::UnpauseForSystem() {
  if (!g_bPlatformSystemPause) return;
  g_bPlatformSystemPause = false;
  InGameHelper::SetPaused(false);
}

bool Platform::IsPausedForSystem() { return g_bPlatformSystemPause; }
bool Platform::IsSignedOut() { return g_bPlatformSignedOut; }

std::vector<uint32_t> Platform::GetPriDialogQueueCodes() {
  std::vector<uint32_t> codes;
  for (const QebPlatform::Docket& page : PlatformPriDialogQueue()) codes.push_back(PlatformPageUint32(page, "DialogCode"));
  return codes;
}

std::vector<uint32_t> Platform::GetDialogQueueCodes() {
  std::vector<uint32_t> codes;
  for (const QebPlatform::Docket& page : PlatformDialogQueue()) codes.push_back(PlatformPageUint32(page, "DialogCode"));
  return codes;
}

namespace {
bool g_bPlatformPendingRequest = false;
bool g_bPlatformLoadingScreenUp = false;
}  // namespace

void Platform::SetPendingRequest(bool bPending) { g_bPlatformPendingRequest = bPending; }
bool Platform::HasPendingRequest() { return g_bPlatformPendingRequest; }
void Platform::ClearPendingRequest() { g_bPlatformPendingRequest = false; }
void Platform::SetLoadingScreenUp(bool bUp) { g_bPlatformLoadingScreenUp = bUp; }
bool Platform::IsLoadingScreenUp() { return g_bPlatformLoadingScreenUp; }

namespace {
int32_t g_iPlatformJoinState = 0;
int32_t g_iPlatformJoinError = 0;
bool g_bPlatformMatchExitForJoinAsked = false;
}  // namespace

void Platform::RequestJoin() {
  g_iPlatformJoinState = 2;
  g_bPlatformMatchExitForJoinAsked = false;
}
bool Platform::IsJoinRequested() { return g_iPlatformJoinState == 2; }
void Platform::AcknowledgeJoin() { g_iPlatformJoinState = 3; }
int32_t Platform::GetJoinState() { return g_iPlatformJoinState; }
bool Platform::HasPendingInvite() { return g_bInviteActive; }
void Platform::SetJoinError(int32_t iError) { g_iPlatformJoinError = iError; }
int32_t Platform::GetJoinError() { return g_iPlatformJoinError; }
void Platform::ClearJoinError() { g_iPlatformJoinError = 0; }

bool Platform::RequestMatchExitForJoin() {
  if (g_bPlatformMatchExitForJoinAsked || GlobalConfab().IsActive() || !PlatformInMatch()) return false;
  g_bPlatformMatchExitForJoinAsked = true;
  InGameHelper::RequestEndMatch();
  return true;
}
