#include "game/netplay/Platform.h"

#include "game/netplay/NetGame.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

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
bool g_bOffline = false;
bool g_UiLock = false;
uint32_t g_uPumps = 0;
uint32_t g_uLogicPumps = 0;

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

// Step 1: the root session is opened with "bootScripts:/AppletConfig.txt".
// This build has no platform core that could open it: say so once and stay
// idle, offline.
void PumpOpenMatron() {
  if (!g_bOffline)
    QebPrintf("Platform: the online platform is not available in this build; running offline\n");
  g_bOffline = true;
  g_Pump = Platform::kStep_None;
}

}  // namespace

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
  g_InviteCodaCount = 0;
  g_UiLock = false;
  g_bOffline = false;

  g_Pump = kStep_OpenMatron;
  g_uLaunchLobbyId = 0;
  Pump(false);
}

void Platform::SetLaunchLobbyId(uint64_t uLobbyId) { g_uLaunchLobbyId = uLobbyId; }
uint64_t Platform::GetLaunchLobbyId() { return g_uLaunchLobbyId; }

void Platform::Pump(bool bWithNetGame) {
  ++g_uPumps;
  if (bWithNetGame) ++g_uLogicPumps;
  switch (g_Pump) {
    case kStep_OpenMatron:
      PumpOpenMatron();
      break;
    case kStep_None:
    default:
      // Only the first step exists without a platform core: the later ones
      // wait on sessions that this build never opens.
      break;
  }
  // The logic tick's pump ends with the lock-step update, which also polls
  // the bake wait of local matches.
  if (bWithNetGame) NetGame::Update();
}

void Platform::Shutdown() {
  GlobalConfig().Release();
  if (g_bScriptSystemStarted) {
    QebScript::Datum::ShutdownSystem();
    g_bScriptSystemStarted = false;
  }
  // With no session open there is nothing left to close: the layer is idle.
  g_Pump = kStep_None;
}

bool Platform::IsPumpIdle() { return g_Pump == kStep_None; }
uint32_t Platform::GetPumpCount() { return g_uPumps; }
uint32_t Platform::GetLogicPumpCount() { return g_uLogicPumps; }
Platform::Step Platform::GetPumpStep() { return g_Pump; }
QebScript::Datum* Platform::GetConfig() { return GlobalConfig().Get(); }
bool Platform::IsOffline() { return g_bOffline; }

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

void Platform::SetPortal(const QebPlatform::Portal& portal) { GlobalPortal() = portal; }

QebPlatform::Confab Platform::GetConfab() { return GlobalConfab(); }

void Platform::SetConfab(const QebPlatform::Confab& confab) { GlobalConfab() = confab; }

void Platform::AddInviteCoda() { ++g_InviteCodaCount; }

void Platform::RemoveInviteCoda() {
  QEB_ASSERT(g_InviteCodaCount > 0);
  if (g_InviteCodaCount > 0) --g_InviteCodaCount;
}
