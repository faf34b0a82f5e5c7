#include "game/netplay/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/ui/cVI2_RFlowBase.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameState.h"
#include "game/app/InGameTime.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/SourceData.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XtsString.h"

TEST(PlatformInviteCoda, CountsOpenMatchesAndNeverGoesBelowZero) {
  g_InviteCodaCount = 0;
  Platform::AddInviteCoda();
  Platform::AddInviteCoda();
  EXPECT_EQ(g_InviteCodaCount, 2);
  {
    QebAssertCapture capture;
    Platform::RemoveInviteCoda();
    Platform::RemoveInviteCoda();
    EXPECT_EQ(g_InviteCodaCount, 0);
    EXPECT_FALSE(capture.HasExpression("g_InviteCodaCount > 0"));
  }
  QebAssertCapture capture;
  Platform::RemoveInviteCoda();
  EXPECT_TRUE(capture.HasExpression("g_InviteCodaCount > 0"));
  EXPECT_EQ(g_InviteCodaCount, 0);
  Platform::AddInviteCoda();  // still counts from 0 after the report
  EXPECT_EQ(g_InviteCodaCount, 1);
  g_InviteCodaCount = 0;
}

TEST(PlatformConfab, EmptyUntilSetAndSharedBetweenCopies) {
  using QebPlatform::Confab;
  Platform::SetConfab(Confab());
  Confab empty = Platform::GetConfab();
  EXPECT_FALSE(empty.IsValid());
  EXPECT_FALSE(empty.IsActive());
  EXPECT_EQ(empty.GetResult(), QebPlatform::kResult_Failure);
  empty.SetResult(QebPlatform::kResult_Running);  // nothing to change
  EXPECT_FALSE(empty.IsActive());

  Platform::SetConfab(Confab::Open(QebPlatform::kResult_Pending));
  Confab copy = Platform::GetConfab();
  ASSERT_TRUE(copy.IsValid());
  struct Row {
    QebPlatform::Result eResult;
    bool bActive;
  };
  const Row kRows[] = {{QebPlatform::kResult_Pending, true},
                       {QebPlatform::kResult_Running, true},
                       {QebPlatform::kResult_Success, false},
                       {QebPlatform::kResult_Failure, false},
                       {QebPlatform::kResult_Aborted, false}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(QebPlatform::GetResultName(row.eResult));
    copy.SetResult(row.eResult);
    EXPECT_EQ(Platform::GetConfab().GetResult(), row.eResult);
    EXPECT_EQ(Platform::GetConfab().IsActive(), row.bActive);
  }
  copy.Release();
  EXPECT_FALSE(copy.IsValid());
  EXPECT_TRUE(Platform::GetConfab().IsValid());  // the global handle keeps it
  Platform::SetConfab(Confab());
  EXPECT_FALSE(Platform::GetConfab().IsValid());
}

namespace {

// The level of a registered realm; -1 for a name no unit registered (the
// level setting took no slot for it).
int32_t LevelOf(const char* pszRealm) {
  const int32_t nRealm = QebPlatform::GetRealmRegistry().Find(pszRealm);
  return nRealm < 0 ? -1 : QebPlatform::RealmGetLevel(nRealm);
}

}  // namespace

TEST(PlatformLifeCycle, StartsWithItsTraceLevelsAndRunsOfflineWithoutItsFiles) {
  QebPlatform::RealmSetAllLevels(0);
  Platform::SetLaunchLobbyId(77);
  g_InviteCodaCount = 3;
  {
    // No storage alias leads to Platform.txt or the applet file here:
    // reported, start-up goes on and the matron cannot open.
    QebAssertCapture capture;
    Platform::Initialise();
    EXPECT_TRUE(capture.HasExpression("g_Config != 0"));
    for (int i = 0; i < 50 && !Platform::GetMatron().IsValid(); ++i) Platform::Pump(false);
  }
  EXPECT_EQ(Platform::GetConfig(), nullptr);

  struct Row {
    const char* pszRealm;
    int32_t nLevel;
  } const kRows[] = {
      {"NetGame", 2},    {"NetSync", 2},     {"ProgressTracking", 3}, {"Network", 1},
      {"QebPlatform::Matron", 1}, {"CameraMan", 3}, {"SaveGameMan", 3},
      // Units not built yet: their names are set and ignored.
      {"QebPlatform::Finder", -1}, {"NetTime", -1}};
  for (const Row& row : kRows) EXPECT_EQ(LevelOf(row.pszRealm), row.nLevel) << row.pszRealm;

  // A fresh layer: no launch lobby and no open matches; no online services.
  EXPECT_EQ(Platform::GetLaunchLobbyId(), 0u);
  EXPECT_EQ(g_InviteCodaCount, 0);
  EXPECT_TRUE(Platform::IsOffline());
  EXPECT_FALSE(Platform::GetPortal().IsValid());

  // Shutdown: the caller's pump loop ends within a few pumps.
  QebAssertCapture capture;
  Platform::Shutdown();
  uint32_t uPumps = 0;
  while (!Platform::IsPumpIdle() && uPumps < 500) {
    Platform::Pump(false);
    ++uPumps;
  }
  EXPECT_TRUE(Platform::IsPumpIdle());
  EXPECT_LT(uPumps, 10u);
  EXPECT_FALSE(Platform::GetMatron().IsValid());
  QebPlatform::RealmSetAllLevels(0);
}

TEST(PlatformUiLock, PairsAreReportedWhenBrokenAndAStartClearsTheLock) {
  QebAssertCapture capture;
  Platform::LockUi();
  EXPECT_TRUE(Platform::IsUiLocked());
  Platform::LockUi();  // a transition inside a transition
  EXPECT_TRUE(capture.HasExpression("!g_UiLock"));
  EXPECT_TRUE(Platform::IsUiLocked());
  Platform::UnlockUi();
  EXPECT_FALSE(Platform::IsUiLocked());
  Platform::UnlockUi();
  EXPECT_EQ(capture.Count(), 2u);  // the unmatched unlock too
  EXPECT_FALSE(Platform::IsUiLocked());

  Platform::LockUi();
  {
    QebAssertCapture quiet;  // no platform files here
    Platform::Initialise();  // a fresh layer
    EXPECT_FALSE(Platform::IsUiLocked());
    Platform::Shutdown();
    for (int i = 0; i < 500 && !Platform::IsPumpIdle(); ++i) Platform::Pump(false);
  }
  EXPECT_TRUE(Platform::IsPumpIdle());
}

namespace {

namespace fs = std::filesystem;

// The layer on the data folder's own platform files (the offline store
// target), or on a copy of them changed by the test, with the game state
// under the test's control.
class PlatformStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pFiles = QebGetDefaultFileSystem();
    if (m_pFiles) m_pFiles->AddRef();
    MountBootScripts(test_support::SourceDataFolder());
    GameState::GetInstance()->Reset();
    SetCurrentState(kGameState_FrontEnd);
    ASSERT_TRUE(Platform::IsPumpIdle());
  }
  void TearDown() override {
    if (!Platform::IsPumpIdle() || Platform::GetMatron().IsValid()) {
      Platform::Shutdown();
      for (int i = 0; i < 2000 && !Platform::IsPumpIdle(); ++i) {
        Platform::Pump(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    EXPECT_TRUE(Platform::IsPumpIdle());
    Platform::SetConfab(QebPlatform::Confab());
    GameState::GetInstance()->Reset();
    QebSetDefaultFileSystem(m_pFiles);
    if (m_pFiles) m_pFiles->Release();
    if (!m_Copy.empty()) fs::remove_all(m_Copy);
  }

  void MountBootScripts(const std::string& strFolder) {
    m_pRoot = XMultiStorage::Create();
    m_pRoot->AddStorage(m_pFiles);
    m_pRoot->AddAlias("bootScripts", (strFolder + "/").c_str(), m_pFiles);
    QebSetDefaultFileSystem(m_pRoot.Get());
  }
  // A copy of the platform files, one of them replaced (or removed, with
  // an empty text), mounted as bootScripts.
  void MountChangedCopy(const char* pszFile, const std::string& strText) {
    m_Copy = fs::temp_directory_path() /
             ("platform_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(m_Copy);
    fs::create_directories(m_Copy);
    for (const char* pszName :
         {"Platform.txt", "AppletConfig.txt", "PlatformMatron.txt", "PlatformSwitch.txt", "PlatformStore.txt"})
      fs::copy_file(fs::path(test_support::SourceDataFolder()) / pszName, m_Copy / pszName);
    if (strText.empty())
      fs::remove(m_Copy / pszFile);
    else
      std::ofstream(m_Copy / pszFile) << strText;
    MountBootScripts(m_Copy.string());
  }

  static void SetCurrentState(int32_t iState) {
    GameState* pState = GameState::GetInstance();
    pState->RequestState(iState);
    pState->ApplyRequestedState();
  }

  // Pumps (1 ms apart, the platform's own thread answers meanwhile) until
  // the condition holds; false after 10 s.
  static bool PumpUntil(const std::function<bool()>& condition, bool bWithNetGame = false) {
    for (int i = 0; i < 10000; ++i) {
      if (condition()) return true;
      Platform::Pump(bWithNetGame);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  }
  static bool AtStep(Platform::Step eStep) { return Platform::GetPumpStep() == eStep; }
  static bool Running(QebPlatform::Result result) { return result == QebPlatform::kResult_Running; }
  static bool WholeStackRunning() {
    return Running(Platform::GetMatron().GetResult()) && Running(Platform::GetBridge().GetResult()) &&
           Running(Platform::GetPortal().GetResult()) && Running(Platform::GetStorage().GetResult());
  }
  // Start-up up to the watch step, recording each step the machine passed.
  std::vector<Platform::Step> Boot() {
    std::vector<Platform::Step> steps;
    Platform::Initialise();
    steps.push_back(Platform::GetPumpStep());
    PumpUntil([&steps] {
      if (Platform::GetPumpStep() != steps.back()) steps.push_back(Platform::GetPumpStep());
      return AtStep(Platform::kStep_Watch);
    });
    return steps;
  }

  IXStorage* m_pFiles = nullptr;
  QebPtr<XMultiStorage> m_pRoot;
  fs::path m_Copy;
};

TEST_F(PlatformStackTest, BootOpensEachObjectOnceTheOneBeforeRunsAndSendsTheInviteCheck) {
  const std::vector<Platform::Step> steps = Boot();
  // Initialise ran step 1 at once: the matron is opening.
  const std::vector<Platform::Step> kExpected = {Platform::kStep_WaitMatron, Platform::kStep_WaitBridge,
                                                 Platform::kStep_WaitPortal, Platform::kStep_WaitStorage,
                                                 Platform::kStep_Watch};
  EXPECT_EQ(steps, kExpected);
  EXPECT_NE(Platform::GetConfig(), nullptr);
  EXPECT_TRUE(WholeStackRunning());
  EXPECT_FALSE(Platform::IsOffline());
  // The watch read every object and found them calm.
  EXPECT_EQ(Platform::GetPumpResult(), QebPlatform::kResult_Running);

  // The lobby of the command line went with the invitation check.
  Platform::SetLaunchLobbyId(109775240951347235ull);
  Platform::SendInviteCheck();
  EXPECT_EQ(Platform::GetLaunchLobbyId(), 0u);
  EXPECT_FALSE(Platform::IsInviteCheckDone());  // stands until an invitation comes

  // Only the logic tick's pump runs the network game (and sets the tick flag).
  Platform::ClearTickFlag();
  Platform::Pump(false);
  EXPECT_FALSE(Platform::GetTickFlag());
  Platform::Pump(true);
  EXPECT_TRUE(Platform::GetTickFlag());
  EXPECT_TRUE(Platform::IsPortalUp());
  EXPECT_EQ(Platform::GetState(), Platform::kConnection_Ready);
}

TEST_F(PlatformStackTest, ANamedValueReachesThePlatformTargetsSettings) {
  Platform::SetNamedValue("Presence", "Offline");  // no matron yet: nothing is sent
  Boot();
  QebPlatform::SwitchImpl* pSwitch = Platform::GetMatronRef().GetImpl()->GetSwitch();
  ASSERT_NE(pSwitch, nullptr);
  ASSERT_NE(pSwitch->GetTarget(), nullptr);
  const QebScript::Datum* pSettings = pSwitch->GetTarget()->GetSettings();
  ASSERT_NE(pSettings, nullptr);
  const auto Holds = [pSettings](const char* pszName, const char* pszValue) {
    const QebScript::Datum* pNode = pSettings->FindChild(pszName);
    return pNode != nullptr && std::string(pNode->GetValueText()) == pszValue;
  };
  EXPECT_FALSE(Holds("Presence", "Offline"));
  // Sent to the matron and on to the target on the platform's own thread.
  Platform::SetNamedValue("Presence", "InMatch");
  EXPECT_TRUE(PumpUntil([&Holds] { return Holds("Presence", "InMatch"); }));
  Platform::SetNamedValue("Presence", "FrontEnd");
  EXPECT_TRUE(PumpUntil([&Holds] { return Holds("Presence", "FrontEnd"); }));
}

// The store names each signed-in gamer's pad when the portal opens and
// takes the pad a reassignment names; the users' tick reads both pages.
TEST_F(PlatformStackTest, AControllerReassignmentComesBackAsTheGamersPadBinding) {
  UserMan::ClearPadBindings();
  UserMan::PlatformHooks hooks;
  hooks.pfnGetMatron = &Platform::FindMatron;
  hooks.pfnSendToPortal = &Platform::SendToPortal;
  UserMan::SetPlatformHooks(hooks);
  const Sibling nobody(QebPlatform::Gamer(), 0);
  EXPECT_FALSE(UserMan::SendControllerReassignment(nobody, 2));  // no matron yet: nothing to send
  Boot();
  ASSERT_TRUE(PumpUntil([] {
    UserMan::Update(1.0f / 60.0f);
    return !UserMan::GetPadBindings().empty();
  }));
  const UserMan::PadBinding first = UserMan::GetPadBindings()[0];
  EXPECT_EQ(first.nPadIndex, -1);  // signed in, no pad yet
  QebPlatform::Gamer gamer;
  for (const QebPlatform::Gamer& g : Platform::GetPortal().GetGamers())
    if (g.GetCode() == first.uGamerCode) gamer = g;
  ASSERT_TRUE(gamer.IsValid());
  EXPECT_TRUE(UserMan::ReassignToPadTwo(Sibling(gamer, 1)));
  EXPECT_TRUE(PumpUntil([] {
    UserMan::Update(1.0f / 60.0f);
    return UserMan::GetPadBindings()[0].nPadIndex == 2;
  }));
  EXPECT_EQ(UserMan::GetPadBindings()[0].nSibling, 1);
  EXPECT_EQ(UserMan::GetPadBindings().size(), 1u);
  UserMan::SetPlatformHooks(UserMan::PlatformHooks());
  UserMan::ClearPadBindings();
}

TEST_F(PlatformStackTest, WithoutAutoBridgeTheLayerWatchesTheMatronAlone) {
  MountChangedCopy("PlatformSwitch.txt", "Switch = {\n  auto_bridge = false;\n}\n");
  const std::vector<Platform::Step> steps = Boot();
  const std::vector<Platform::Step> kExpected = {Platform::kStep_WaitMatron, Platform::kStep_Watch};
  EXPECT_EQ(steps, kExpected);
  for (int i = 0; i < 20; ++i) Platform::Pump(true);
  EXPECT_TRUE(AtStep(Platform::kStep_Watch));
  EXPECT_FALSE(Platform::GetPortal().IsValid());
  EXPECT_EQ(Platform::GetPortal().GetResult(), QebPlatform::kResult_Success);
  EXPECT_FALSE(Platform::GetBridge().IsValid());
  EXPECT_TRUE(Platform::IsPortalUp());  // no portal: nothing to end a match for
}

TEST_F(PlatformStackTest, AMissingConfigurationIsReportedAndStartUpGoesOn) {
  MountChangedCopy("Platform.txt", "");
  QebAssertCapture capture;
  Boot();
  EXPECT_TRUE(capture.HasExpression("g_Config != 0"));
  EXPECT_EQ(Platform::GetConfig(), nullptr);
  EXPECT_TRUE(WholeStackRunning());
}

TEST_F(PlatformStackTest, AMatchObjectFailureReleasesOnlyTheMatchObject) {
  Boot();
  ASSERT_TRUE(WholeStackRunning());
  Platform::SetConfab(QebPlatform::Confab::Open(QebPlatform::kResult_ConfabKicked));
  Platform::ClearTickFlag();
  Platform::Pump(true);
  // The watch found it and ended the pump before the network game.
  EXPECT_TRUE(AtStep(Platform::kStep_Result1));
  EXPECT_FALSE(Platform::GetTickFlag());
  EXPECT_EQ(Platform::GetPumpResult(), QebPlatform::kResult_ConfabKicked);
  EXPECT_EQ(Platform::GetState(), Platform::kConnection_Recovering);
  ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_Watch); }));
  EXPECT_EQ(Platform::GetPumpLevel(), 2);
  EXPECT_FALSE(Platform::GetConfab().IsValid());
  EXPECT_TRUE(WholeStackRunning());
  EXPECT_EQ(Platform::GetPumpResult(), QebPlatform::kResult_Running);
  EXPECT_EQ(Platform::GetState(), Platform::kConnection_Ready);
}

TEST_F(PlatformStackTest, ASignedOutGamerReleasesThePortalUntilTheFrontEndOpensANewOne) {
  Boot();
  QebPlatform::Portal* pSlot = &Platform::GetPortalRef();
  QebPlatform::Matron* pMatronSlot = &Platform::GetMatronRef();
  Platform::SetConfab(QebPlatform::Confab::Open(QebPlatform::kResult_Running));
  Platform::GetPortalRef().Stopped(QebPlatform::kResult_GamerLoggedOut);
  ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_WaitPortal); }));
  EXPECT_EQ(Platform::GetPumpLevel(), 4);
  EXPECT_FALSE(Platform::GetPortal().IsValid());
  EXPECT_FALSE(Platform::GetConfab().IsValid());
  EXPECT_TRUE(Running(Platform::GetBridge().GetResult()));
  EXPECT_TRUE(Running(Platform::GetMatron().GetResult()));
  for (int i = 0; i < 20; ++i) Platform::Pump(false);
  EXPECT_TRUE(AtStep(Platform::kStep_WaitPortal));  // waits for the sign-in

  Platform::OpenPortal({});
  ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_Watch); }))
      << Platform::GetPumpStep() << " " << QebPlatform::GetResultName(Platform::GetPortal().GetResult()) << " "
      << QebPlatform::GetResultName(Platform::GetStorage().GetResult());
  EXPECT_TRUE(WholeStackRunning());
  EXPECT_EQ(&Platform::GetPortalRef(), pSlot);
  EXPECT_EQ(&Platform::GetMatronRef(), pMatronSlot);
  {
    QebAssertCapture capture;
    Platform::OpenPortal({});  // out of turn: one is open, and stays
    EXPECT_TRUE(capture.HasExpression("!g_Portal.IsValid()"));
  }
  EXPECT_TRUE(AtStep(Platform::kStep_Watch));
  for (int i = 0; i < 20; ++i) Platform::Pump(false);
  EXPECT_TRUE(WholeStackRunning());
}

TEST_F(PlatformStackTest, AGeneralFailureRebootsTheStackOnlyInTheFrontEnd) {
  Boot();
  SetCurrentState(kGameState_InMatch);
  QebPlatform::Portal* pSlot = &Platform::GetPortalRef();
  Platform::GetPortalRef().Stopped(QebPlatform::kResult_Failure);
  ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_Result3); }));
  for (int i = 0; i < 30; ++i) Platform::Pump(true);
  EXPECT_TRUE(AtStep(Platform::kStep_Result3));  // held while the match runs
  EXPECT_FALSE(Platform::IsPortalUp());           // the match tick ends the round
  EXPECT_TRUE(Platform::GetMatron().IsValid());

  // In the front end the old stack is closed, dropped, then reopened.
  SetCurrentState(kGameState_FrontEnd);
  ASSERT_TRUE(PumpUntil([] { return !Platform::GetStorage().IsValid(); }));
  EXPECT_TRUE(AtStep(Platform::kStep_OpenMatron));
  EXPECT_FALSE(Platform::GetMatron().IsValid());
  EXPECT_FALSE(Platform::GetStorage().IsValid());
  ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_Watch); }));
  EXPECT_TRUE(WholeStackRunning());
  EXPECT_EQ(&Platform::GetPortalRef(), pSlot);
}

TEST_F(PlatformStackTest, AnExpiredSessionIsLevelOneAndReboots) {
  Boot();
  Platform::GetPortalRef().Stopped(QebPlatform::kResult_Expired);
  ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_OpenMatron) || AtStep(Platform::kStep_WaitMatron); }));
  EXPECT_EQ(Platform::GetPumpLevel(), 1);
  ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_Watch); }));
  EXPECT_TRUE(WholeStackRunning());
}

TEST_F(PlatformStackTest, APlatformShutdownRequestsExitAndReleasesEverything) {
  Boot();
  SetCurrentState(kGameState_InMatch);
  Platform::GetPortalRef().Stopped(QebPlatform::kResult_Steam_Shutdown);
  ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }))
      << Platform::GetPumpStep() << " " << QebPlatform::GetResultName(Platform::GetMatron().GetResult()) << " "
      << QebPlatform::GetResultName(Platform::GetBridge().GetResult()) << " "
      << QebPlatform::GetResultName(Platform::GetPortal().GetResult()) << " "
      << QebPlatform::GetResultName(Platform::GetStorage().GetResult());
  EXPECT_EQ(Platform::GetPumpLevel(), 7);
  EXPECT_TRUE(GameState::GetInstance()->IsRequestedState(kGameState_Exit));
  EXPECT_FALSE(Platform::GetMatron().IsValid());
  EXPECT_FALSE(Platform::GetBridge().IsValid());
  EXPECT_FALSE(Platform::GetPortal().IsValid());
  EXPECT_FALSE(Platform::GetStorage().IsValid());
}

TEST_F(PlatformStackTest, ShutdownEndsFromAnyStepWithoutAnExitRequest) {
  // From the watch, from a start-up step, and during recovery: the game
  // state never shows an exit request here, yet the pump loop ends.
  for (int iCase = 0; iCase < 3; ++iCase) {
    SCOPED_TRACE(iCase);
    Platform::Initialise();
    if (iCase == 0) {
      ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_Watch); }));
    }
    if (iCase == 1) {
      ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_WaitPortal); }));
    }
    if (iCase == 2) {
      ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_Watch); }));
      SetCurrentState(kGameState_InMatch);
      Platform::SetConfab(QebPlatform::Confab::Open(QebPlatform::kResult_ConfabKicked));
      ASSERT_TRUE(PumpUntil([] { return AtStep(Platform::kStep_Result3); }));
    }
    Platform::Shutdown();
    ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }));
    EXPECT_FALSE(Platform::GetMatron().IsValid());
    EXPECT_FALSE(Platform::GetPortal().IsValid());
    EXPECT_FALSE(Platform::GetConfab().IsValid());
    SetCurrentState(kGameState_FrontEnd);
  }
}

// The pages the platform holds for the game, posted through the switch's
// incoming pipe as the platform's own thread posts them, on the data
// folder's platform files with the whole stack running.
class PlatformPagesTest : public PlatformStackTest {
 protected:
  void SetUp() override {
    PlatformStackTest::SetUp();
    InGameTime::ResetClock();
    Boot();
    ASSERT_TRUE(WholeStackRunning());
  }
  void TearDown() override {
    Platform::UnpauseForSystem();
    InGameTime::ResetClock();
    Platform::SetSystemHooks({});
    Platform::SetLoadingScreenUp(false);
    gRFlowSystem.Shutdown();
    gRFlowSystem.m_bSystemDialogsAllowed = true;
    gRFlowSystem.m_bReturnToMainMenuRequested = false;
    SaveGameMan::GetInstance()->Clear();
    g_InviteCodaCount = 0;
    PlatformStackTest::TearDown();
  }

  using Fill = std::function<void(QebPlatform::Docket&)>;
  // A page of the form for the game; the next pump routes and takes it.
  static void Post(const char* pszForm, const Fill& fill = {}) {
    QebPlatform::SwitchImpl* pSwitch = Platform::GetMatronRef().GetImpl()->GetSwitch();
    ASSERT_NE(pSwitch, nullptr);
    QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = pSwitch->CreatePage(pszForm);
    ASSERT_TRUE(page) << pszForm;
    QebPlatform::Docket docket(page.Get());
    if (fill) fill(docket);
    pSwitch->PostMain(page);
  }
  static void PostDialog(const char* pszForm, uint32_t uCode, uint32_t uPri) {
    Post(pszForm, [uCode, uPri](QebPlatform::Docket& page) {
      page.SetUint32("DialogCode", uCode);
      page.SetUint32("Pri", uPri);
      page.SetString("TitleIdent", "Title");
      page.SetString("BodyIdent", "Body #Name#");
      QebPlatform::Docket pair(Platform::GetMatronRef().CreateDocket("SearchReplace"));
      pair.SetString("Search", "Name");
      pair.SetString("Replace", "Zed");
      page.SetVector("Replacements", {pair});
    });
  }
  // A flow graph of a start item alone: enough for the three dialog slots.
  static void StartFlow() {
    const std::string strStart = std::to_string(XID(FLOW_TYPE_START, 1).ToU32());
    ASSERT_TRUE(gRFlowSystem.InitialiseFromText(
        "{\"system\": {\"version\": 1.0, \"loopMax\": 1}, \"list\": {\"0\": {\"m_id\": " + strStart + "}}}",
        "system.flw"));
  }
  static std::vector<int32_t> ShownCodes() {
    std::vector<int32_t> codes;
    for (uint16_t i = 1; i <= cVI2_RFlowSystem::kDialogs; ++i) {
      const cVI2_RFlowDialog* pDialog = gRFlowSystem.GetDialog(XID(cVI2_RFlowSystem::kDialogType, i));
      if (pDialog != nullptr && pDialog->bInUse) codes.push_back(pDialog->iDialogCode);
    }
    return codes;
  }
};

// A results block reaches the game's hook only while a match runs; either
// way the page is taken.
TEST_F(PlatformPagesTest, AResultsBlockIsPassedOnOnlyDuringAMatch) {
  static int s_iBlocks = 0;
  Platform::SystemHooks hooks;
  hooks.pfnBlockResults = [] { ++s_iBlocks; };
  Platform::SetSystemHooks(hooks);
  struct Row {
    int32_t iState;
    int iBlocks;
  } const kRows[] = {{kGameState_InMatch, 2}, {kGameState_FrontEnd, 0}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.iState);
    s_iBlocks = 0;
    SetCurrentState(row.iState);
    Post("BlockEnteringResults");
    Post("BlockEnteringResults");
    Platform::Pump(false);
    EXPECT_EQ(s_iBlocks, row.iBlocks);
    QebPlatform::Docket left;
    EXPECT_FALSE(Platform::GetMatronRef().TakePage("BlockEnteringResults", left));
  }
  Platform::SetSystemHooks(Platform::SystemHooks());
}

TEST_F(PlatformPagesTest, PauseRequestsHoldTheClockOnlyInAnOfflineMatchAndOnlyTheirHolderResumes) {
  struct Row {
    const char* pszCase;
    int32_t iState;
    bool bConfab;
    bool bPaused;
  } const kRows[] = {
      {"offline match", kGameState_InMatch, false, true},
      {"front end", kGameState_FrontEnd, false, false},
      {"online match", kGameState_InMatch, true, false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    SetCurrentState(row.iState);
    Platform::SetConfab(row.bConfab ? QebPlatform::Confab::Open(QebPlatform::kResult_Running) : QebPlatform::Confab());
    Post("PauseReq");
    Post("PauseReq");  // a second request while held counts once
    Platform::Pump(false);
    EXPECT_EQ(InGameTime::IsPaused(), row.bPaused);
    EXPECT_EQ(InGameTime::GetPauseRefs(), row.bPaused ? 1 : 0);
    EXPECT_EQ(Platform::IsPausedForSystem(), row.bPaused);
    Post("UnPauseReq");
    Post("UnPauseReq");  // without a held pause: nothing
    Platform::Pump(false);
    EXPECT_FALSE(InGameTime::IsPaused());
    EXPECT_EQ(InGameTime::GetPauseRefs(), 0);
  }
  Platform::SetConfab(QebPlatform::Confab());

  // Another holder's pause is not dropped by the platform's resume.
  SetCurrentState(kGameState_InMatch);
  InGameTime::Pause();
  Post("UnPauseReq");
  Platform::Pump(false);
  EXPECT_EQ(InGameTime::GetPauseRefs(), 1);
  InGameTime::Unpause();

  // On the loading screen the page waits in the matron for a later pump.
  Platform::SetLoadingScreenUp(true);
  Post("PauseReq");
  for (int i = 0; i < 3; ++i) Platform::Pump(false);
  EXPECT_FALSE(InGameTime::IsPaused());
  Platform::SetLoadingScreenUp(false);
  Platform::Pump(false);
  EXPECT_TRUE(Platform::IsPausedForSystem());
  EXPECT_TRUE(InGameTime::IsPaused());
}

TEST_F(PlatformPagesTest, DialogRequestsQueueByPriorityAndWaitForTheDialogsOnScreen) {
  StartFlow();
  // Held back while dialogs may not be shown: Pri 5 then Pri 2, one per pump.
  gRFlowSystem.m_bSystemDialogsAllowed = false;
  PostDialog("PriDialogReq", 105, 5);
  Platform::Pump(false);
  PostDialog("PriDialogReq", 102, 2);
  PostDialog("DialogReq", 900, 0);
  Platform::Pump(false);
  EXPECT_EQ(Platform::GetPriDialogQueueCodes(), (std::vector<uint32_t>{102, 105}));
  EXPECT_EQ(Platform::GetDialogQueueCodes(), (std::vector<uint32_t>{900}));
  EXPECT_TRUE(ShownCodes().empty());

  // A dialog of Pri 3 on screen: the head (2) waits until it closes.
  cVI2_RFlowDialogRequest onScreen;
  onScreen.pszTitle = "t";
  onScreen.pszBody = "b";
  onScreen.iDialogCode = 103;
  onScreen.iPriority = 3;
  ASSERT_TRUE(gRFlowSystem.RequestDialog(onScreen).IsValid());
  gRFlowSystem.m_bSystemDialogsAllowed = true;
  Platform::Pump(false);
  EXPECT_EQ(ShownCodes(), (std::vector<int32_t>{103}));
  EXPECT_EQ(Platform::GetPriDialogQueueCodes(), (std::vector<uint32_t>{102, 105}));

  // Withdrawn on screen: closed; then 2 goes up, and 5, larger than every
  // shown Pri, beside it. The plain request waits while any is up.
  Post("DialogRst", [](QebPlatform::Docket& page) { page.SetUint32("DialogCode", 103); });
  Platform::Pump(false);
  EXPECT_EQ(ShownCodes(), (std::vector<int32_t>{102}));
  Platform::Pump(false);
  EXPECT_EQ(ShownCodes(), (std::vector<int32_t>{102, 105}));
  for (int i = 0; i < 3; ++i) Platform::Pump(false);
  EXPECT_EQ(Platform::GetDialogQueueCodes(), (std::vector<uint32_t>{900}));
  const cVI2_RFlowDialog* pShown = gRFlowSystem.GetDialog(XID(cVI2_RFlowSystem::kDialogType, 1));
  ASSERT_NE(pShown, nullptr);
  EXPECT_EQ(pShown->iPriority, 2);
  EXPECT_EQ(pShown->title, "Title");  // a key without a text shows as itself
  EXPECT_EQ(pShown->body, "Body Zed");

  // Withdrawn while queued: dropped; a code nobody has changes nothing.
  Post("DialogRst", [](QebPlatform::Docket& page) { page.SetUint32("DialogCode", 900); });
  Platform::Pump(false);
  EXPECT_TRUE(Platform::GetDialogQueueCodes().empty());
  Post("DialogRst", [](QebPlatform::Docket& page) { page.SetUint32("DialogCode", 7); });
  Platform::Pump(false);
  EXPECT_EQ(ShownCodes(), (std::vector<int32_t>{102, 105}));

  // With every slot taken a request stays queued instead of being lost; a
  // request without title or body is reported and still shown.
  ASSERT_TRUE(gRFlowSystem.RequestDialog(onScreen).IsValid());
  PostDialog("PriDialogReq", 110, 10);
  Platform::Pump(false);
  EXPECT_EQ(Platform::GetPriDialogQueueCodes(), (std::vector<uint32_t>{110}));
  gRFlowSystem.CloseAllDialogs();
  Post("DialogReq", [](QebPlatform::Docket& page) {
    page.SetUint32("DialogCode", 901);
    page.SetString("Button1Ident", "OK");
    page.SetBool("Button1Lock", true);
  });
  for (int i = 0; i < 3; ++i) Platform::Pump(false);
  EXPECT_EQ(ShownCodes(), (std::vector<int32_t>{110}));
  EXPECT_EQ(Platform::GetDialogQueueCodes(), (std::vector<uint32_t>{901}));
  gRFlowSystem.CloseAllDialogs();
  {
    QebAssertCapture capture;
    Platform::Pump(false);
    EXPECT_TRUE(capture.HasExpression("bHasIdent && \"TitleIdent\""));
  }
  EXPECT_EQ(ShownCodes(), (std::vector<int32_t>{901}));
  const cVI2_RFlowDialog* pPlain = gRFlowSystem.GetDialog(XID(cVI2_RFlowSystem::kDialogType, 1));
  EXPECT_EQ(pPlain->title, "");
  EXPECT_EQ(pPlain->button1, "OK");
  EXPECT_TRUE(pPlain->bLock1);
}

// What the store heard of the dialogs it asked for, as (code, button,
// gamer) lines.
std::vector<std::string> StoreDialogAnswers() {
  const auto* pOnline = static_cast<const QebPlatform::OnlineSteam*>(
      Platform::GetMatronRef().GetImpl()->GetSwitch()->GetTarget()->GetOnline());
  std::vector<std::string> lines;
  if (pOnline == nullptr) return lines;
  for (const QebPlatform::OnlineSteam::DialogAnswer& answer : pOnline->GetDialogAnswers())
    lines.push_back(std::to_string(answer.uDialogCode) + " " + answer.strButtonIdent + " " +
                    std::to_string(answer.uGamerCode));
  return lines;
}

TEST_F(PlatformPagesTest, PressedButtonsAreAnsweredToThePlatformAndOnlyALockedOneAgain) {
  StartFlow();
  // The dialog goes up for the primary peep's GUI user, whose gamer the
  // answer names.
  const Sibling player(QebPlatform::Gamer::CreateLocal(0x5150), 0);
  const PeepIndex uPeep = UserMan::AddPeepForSibling(player);
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  const PeepIndex uOldPrimary = UserMan::GetPrimaryPeep();
  UserMan::SetPrimaryPeep(uPeep);
  const std::string strGamer = std::to_string(player.GetGamerCode());
  Post("DialogReq", [](QebPlatform::Docket& page) {
    page.SetUint32("DialogCode", 300);
    page.SetString("TitleIdent", "Title");
    page.SetString("BodyIdent", "Body");
    page.SetString("Button1Ident", "Retry");
    page.SetBool("Button1Lock", true);
    page.SetString("Button2Ident", "Quit");
  });
  Platform::Pump(false);
  ASSERT_EQ(ShownCodes(), (std::vector<int32_t>{300}));
  const XID slot(cVI2_RFlowSystem::kDialogType, 1);
  cVI2_RFlowDialog* pDialog = gRFlowSystem.GetDialog(slot);
  EXPECT_EQ(pDialog->iUser, UserMan::GetPeep(uPeep)->m_GuiUser);

  // Nothing pressed: nothing sent.
  for (int i = 0; i < 3; ++i) Platform::Pump(false);
  EXPECT_TRUE(StoreDialogAnswers().empty());

  // A locked button: answered, the dialog stays and can be answered again.
  for (int iPress = 1; iPress <= 2; ++iPress) {
    ASSERT_TRUE(gRFlowSystem.PressDialogButton(slot, 1));
    Platform::Pump(false);
    EXPECT_EQ(pDialog->iPressedButton, 0);
    EXPECT_EQ(pDialog->iDialogCode, 300);
    ASSERT_TRUE(PumpUntil([iPress] { return StoreDialogAnswers().size() == static_cast<size_t>(iPress); }));
  }
  // Any other button: answered once, then the dialog answers no more.
  ASSERT_TRUE(gRFlowSystem.PressDialogButton(slot, 2));
  Platform::Pump(false);
  EXPECT_EQ(pDialog->iDialogCode, -1);
  ASSERT_TRUE(PumpUntil([] { return StoreDialogAnswers().size() == 3; }));
  ASSERT_TRUE(gRFlowSystem.PressDialogButton(slot, 1));
  for (int i = 0; i < 20; ++i) Platform::Pump(false);
  EXPECT_EQ(StoreDialogAnswers(), (std::vector<std::string>{"300 Retry " + strGamer, "300 Retry " + strGamer,
                                                            "300 Quit " + strGamer}));
  gRFlowSystem.CloseAllDialogs();

  // Presses the layer does not answer: a dialog without a code, a button
  // out of range. A dialog the platform did not ask for with a code is
  // answered with an empty button ident, in any slot, the third too.
  cVI2_RFlowDialogRequest own;
  own.pszTitle = "t";
  own.pszBody = "b";
  own.iUser = 7;  // a GUI user no peep holds
  const XID noCode = gRFlowSystem.RequestDialog(own);
  own.iDialogCode = 41;
  const XID second = gRFlowSystem.RequestDialog(own);
  own.iDialogCode = 42;
  const XID third = gRFlowSystem.RequestDialog(own);
  ASSERT_EQ(third.GetIndex(), 3);
  EXPECT_TRUE(gRFlowSystem.PressDialogButton(noCode, 1));
  EXPECT_FALSE(gRFlowSystem.PressDialogButton(second, 4));
  EXPECT_FALSE(gRFlowSystem.PressDialogButton(XID(cVI2_RFlowSystem::kDialogType, 9), 1));
  EXPECT_TRUE(gRFlowSystem.PressDialogButton(third, 3));
  Platform::Pump(false);
  ASSERT_TRUE(PumpUntil([] { return StoreDialogAnswers().size() == 4; }));
  for (int i = 0; i < 20; ++i) Platform::Pump(false);
  EXPECT_EQ(StoreDialogAnswers().size(), 4u);
  EXPECT_EQ(StoreDialogAnswers().back(), "42  0");  // no gamer holds GUI user 7
  UserMan::SetPrimaryPeep(uOldPrimary);
  UserMan::RemovePeep(uPeep);
}

TEST_F(PlatformPagesTest, TranslationKeyboardMenuSignOutSaveAndSleepPagesAreHandled) {
  static int s_iSignedOut = 0;
  static int s_iSleeps = 0;
  static bool s_bSaveIdle = false;
  Platform::SystemHooks hooks;
  hooks.pfnSignedOut = [] { ++s_iSignedOut; };
  hooks.pfnSleep = [](bool bSleep) { s_iSleeps += bSleep ? 1 : 100; };
  hooks.pfnIsSaveIdle = [] { return s_bSaveIdle; };
  hooks.pfnSaveGamer = [](uint64_t uGamerCode) {
    SaveGameMan::GetInstance()->MarkForWriting(uGamerCode);
    SaveGameMan::GetInstance()->SaveAll();
  };
  Platform::SetSystemHooks(hooks);

  // Each item gets the text of its ident (a key without a text is shown as
  // itself; an empty ident gives an empty text).
  std::vector<QebPlatform::Docket> items;
  Post("TranslationReq", [&items](QebPlatform::Docket& page) {
    for (const char* pszIdent : {"NoSuchTextKey", ""}) {
      QebPlatform::Docket item(Platform::GetMatronRef().CreateDocket("TranslationItem"));
      item.SetString("Ident", pszIdent);
      items.push_back(item);
    }
    page.SetUint32("TranslationCode", 4);
    page.SetVector("Items", items);
  });
  // The keyboard: each open request adds a coda; one naming a gamer the
  // portal does not hold is reported.
  std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
  const uint64_t uGamer = gamers.empty() ? 0 : gamers.front().GetCode();
  Post("VkInputOpenReq", [uGamer](QebPlatform::Docket& page) { page.SetUint64("GamerCode", uGamer); });
  Post("VkInputDataDen");
  Post("VkInputKillReq");
  Post("SignedOutReq");
  Post("InGameMenuReq");
  Post("ReadyToSleep");
  Post("QebPlatformSaveReq", [](QebPlatform::Docket& page) { page.SetUint64("GamerCode", 0x1234); });
  {
    QebAssertCapture capture;
    Platform::Pump(false);
    EXPECT_EQ(capture.HasExpression("i != GamerList.GetTailSize()"), gamers.empty());
  }
  XtsString value;
  ASSERT_TRUE(items[0].GetString("Value", value));
  EXPECT_STREQ(value.GetText(), "NoSuchTextKey");
  ASSERT_TRUE(items[1].GetString("Value", value));
  EXPECT_STREQ(value.GetText(), "");
  EXPECT_EQ(g_InviteCodaCount, 1);
  EXPECT_TRUE(Platform::IsSignedOut());
  EXPECT_EQ(s_iSignedOut, 1);
  EXPECT_EQ(s_iSleeps, 1);
  // A save request waits while the save manager is busy.
  EXPECT_EQ(SaveGameMan::GetInstance()->GetSaveCount(), 0u);
  s_bSaveIdle = true;
  Platform::Pump(false);
  EXPECT_EQ(SaveGameMan::GetInstance()->GetSaveCount(), 1u);
  EXPECT_EQ(SaveGameMan::GetInstance()->GetLastWritten(), (std::set<uint64_t>{0x1234}));
  s_bSaveIdle = false;

  // The return to the main menu waits while a system dialog is up.
  StartFlow();
  cVI2_RFlowDialogRequest onScreen;
  onScreen.pszTitle = "t";
  onScreen.pszBody = "b";
  ASSERT_TRUE(gRFlowSystem.RequestDialog(onScreen).IsValid());
  Post("MainMenuReq");
  Post("MainMenuReq");
  for (int i = 0; i < 3; ++i) Platform::Pump(false);
  EXPECT_FALSE(gRFlowSystem.m_bReturnToMainMenuRequested);
  gRFlowSystem.CloseAllDialogs();
  Platform::Pump(false);
  EXPECT_TRUE(gRFlowSystem.m_bReturnToMainMenuRequested);

  // Nothing above is left waiting in the matron.
  Platform::Pump(false);
  for (const char* pszForm : {"TranslationReq", "VkInputOpenReq", "VkInputDataDen", "VkInputKillReq", "SignedOutReq",
                              "InGameMenuReq", "ReadyToSleep", "QebPlatformSaveReq", "MainMenuReq"}) {
    QebPlatform::Docket left;
    EXPECT_FALSE(Platform::GetMatronRef().TakePage(pszForm, left)) << pszForm;
  }
  // A new start-up forgets the sign-out.
  Platform::Shutdown();
  ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }));
  Platform::Initialise();
  EXPECT_FALSE(Platform::IsSignedOut());
}

}  // namespace
