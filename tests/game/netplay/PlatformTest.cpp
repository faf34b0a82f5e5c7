#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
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
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/PresenceHelper.h"
#include "game/netplay/VoiceChatState.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/XtsString.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreSocial.h"
#include "tests/game/input/InputTestSupport.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "tests/game/netplay/StoreLobbySupport.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/CipherClasses.h"
#include "tests/support/LobbyMatch.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreFriendProcess.h"
#include "tests/support/StoreServiceProcess.h"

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
      // The match search is quiet; a unit not built yet has its name set and ignored.
      {"QebPlatform::Finder", 0}, {"NetTime", -1}};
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

  // Pumps (the platform's own thread answers meanwhile) until the
  // condition holds.
  static bool PumpUntil(const std::function<bool()>& condition, bool bWithNetGame = false) {
    return test_support::PumpUntil(condition, [bWithNetGame] { Platform::Pump(bWithNetGame); });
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

// A system dialog on screen holds the start-up and recovery machine; when
// the portal that was running stops under it (passing through its pending
// stop), the pump that sees its result closes every dialog instead of
// running a step, and recovery goes on from the pump after.
TEST_F(PlatformPagesTest, DialogRequestsStillQueuedAtAShutdownAreNotShownByTheNextStack) {
  StartFlow();
  gRFlowSystem.m_bSystemDialogsAllowed = false;
  PostDialog("PriDialogReq", 105, 5);
  PostDialog("DialogReq", 900, 0);
  Platform::Pump(false);
  ASSERT_EQ(Platform::GetPriDialogQueueCodes(), (std::vector<uint32_t>{105}));
  ASSERT_EQ(Platform::GetDialogQueueCodes(), (std::vector<uint32_t>{900}));
  Platform::Shutdown();
  ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }));
  EXPECT_TRUE(Platform::GetPriDialogQueueCodes().empty());
  EXPECT_TRUE(Platform::GetDialogQueueCodes().empty());
  // A stack started again shows nothing of the old one's.
  Boot();
  ASSERT_TRUE(WholeStackRunning());
  gRFlowSystem.m_bSystemDialogsAllowed = true;
  for (int i = 0; i < 3; ++i) Platform::Pump(false);
  EXPECT_TRUE(ShownCodes().empty());
}

TEST_F(PlatformPagesTest, ADialogHoldsTheMachineUntilThePortalDropsUnderIt) {
  StartFlow();
  cVI2_RFlowDialogRequest onScreen;
  onScreen.pszTitle = "t";
  onScreen.pszBody = "b";
  onScreen.iDialogCode = 61;
  ASSERT_TRUE(gRFlowSystem.RequestDialog(onScreen).IsValid());
  // A failure found by the watch waits at R1 while the dialog is up (the
  // portal still runs).
  Platform::SetConfab(QebPlatform::Confab::Open(QebPlatform::kResult_ConfabKicked));
  for (int i = 0; i < 10; ++i) Platform::Pump(false);
  EXPECT_TRUE(AtStep(Platform::kStep_Result1));
  EXPECT_EQ(ShownCodes(), (std::vector<int32_t>{61}));
  EXPECT_TRUE(Platform::GetConfab().IsValid());
  // The portal stops (its result settles on the platform's own thread): the
  // pump that sees it closes the dialogs and runs no step.
  Platform::GetPortalRef().Stopped(QebPlatform::kResult_GamerLoggedOut);
  ASSERT_TRUE(PumpUntil([] { return ShownCodes().empty(); }));
  EXPECT_EQ(Platform::GetPortal().GetResult(), QebPlatform::kResult_GamerLoggedOut);
  EXPECT_TRUE(AtStep(Platform::kStep_Result1));
  // Then recovery runs, at the confab's level (found first).
  ASSERT_TRUE(PumpUntil([] { return !AtStep(Platform::kStep_Result1); }));
  EXPECT_FALSE(Platform::GetConfab().IsValid());
  EXPECT_EQ(Platform::GetPumpLevel(), 2);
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
  hooks.pfnSaveGamer = [](uint64_t) { SaveGameMan::GetInstance()->SaveAll(); };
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
  // The keyboard: each open request adds a coda; one for a gamer the portal
  // does not hold is reported (one for no gamer looks for none).
  std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
  const uint64_t uGamer = gamers.empty() ? 0 : gamers.front().GetCode();
  Post("VkInputOpenReq", [uGamer](QebPlatform::Docket& page) {
    page.SetBool("GamerUsed", true);
    page.SetUint64("GamerCode", uGamer);
  });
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

// Matches on the running stack, over a store service of the test's with
// friends on devices of their own: hosting, searching, joining and leaving
// store lobbies, accepted invitations and push-to-talk.
class PlatformMatchmakingTest : public PlatformStackTest {
 protected:
  void SetUp() override {
    PlatformStackTest::SetUp();
    VoiceChatState::Reset();
    Boot();
    ASSERT_TRUE(WholeStackRunning());
    m_Gamers = Platform::GetPortal().GetGamers();
    ASSERT_FALSE(m_Gamers.empty());
  }
  void TearDown() override {
    Platform::CloseConfab();
    Platform::StopFinder();
    NetSetup::Destroy();
    VoiceChatState::Reset();
    PresenceHelper::Reset();
    g_InviteCodaCount = 0;
    PlatformStackTest::TearDown();
  }
  uint64_t Me() const { return m_Gamers[0].GetCode(); }
  // The stack started again, logged on to the service; its gamers kept.
  void BootOnStoreService(const test_support::StoreServiceProcess& service) {
    Platform::Shutdown();
    ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }));
    ASSERT_TRUE(service.IsReady());
    {
      const test_support::ScopedEnvironment storeSocket("ZARNS_STORE_SOCKET", service.GetSocket());
      Boot();
    }
    ASSERT_TRUE(WholeStackRunning());
    ASSERT_TRUE(sys::IsStoreOnline());
    m_Gamers = Platform::GetPortal().GetGamers();
  }
  static QebPlatform::Docket FinderRequest(const char* pszForm) { return store_lobby::FinderRequest(pszForm); }
  uint64_t HostLobby() const { return store_lobby::HostLobby(m_Gamers); }
  // Pumps as the logic tick does: the platform, then the lobby service.
  static bool TickUntil(const std::function<bool()>& condition) {
    return PumpUntil([&condition] {
      if (NetSetup* pSetup = NetSetup::GetInstance()) pSetup->LogicalUpdate(1.0f / 60.0f);
      return condition();
    });
  }
  static bool InviteAt(Platform::InviteState eState) { return Platform::GetInviteState() == eState; }
  static bool TickFor(const std::function<bool()>& condition, double fSeconds) {
    return store_lobby::TickFor(condition, fSeconds);
  }
  // Logged on to the service, with the front end's presence, which friends
  // can join from: accepted invitations are answered from then on.
  void BootForInvitations(const test_support::StoreServiceProcess& service) {
    ASSERT_NO_FATAL_FAILURE(BootOnStoreService(service));
    ASSERT_FALSE(m_Gamers.empty());
    ASSERT_EQ(Me(), sys::GetStoreUserId());
    PresenceHelper::SetPresenceMode(1);  // "FrontendMenu"
    PresenceHelper::UpdatePresence(m_Gamers[0]);
  }
  // The friend's invitation, accepted as the overlay would; its lobby (0
  // when none came).
  static uint64_t AcceptInvitation(test_support::StoreFriendProcess& pal) {
    const uint64_t uLobby = pal.WaitForInvitation(60000);
    if (uLobby != 0 && !sys::AcceptStoreInvite(uLobby)) return 0;
    return uLobby;
  }
  static uint64_t FriendOf(const QebPlatform::Confab& confab) { return store_lobby::FriendOf(confab); }

  std::vector<QebPlatform::Gamer> m_Gamers;
};

// This device hosts a store lobby; a friend's device joins it.
TEST_F(PlatformMatchmakingTest, AHostedLobbyIsJoinedAdvertisedAndLeft) {
  test_support::RegisterCipherClasses();
  test_support::StoreServiceProcess service;
  ASSERT_NO_FATAL_FAILURE(BootOnStoreService(service));
  const uint64_t uLobby = HostLobby();
  ASSERT_NE(uLobby, 0u);
  QebPlatform::Confab confab = Platform::GetConfab();
  ASSERT_TRUE(confab.IsActive());
  EXPECT_TRUE(confab.IsMaster());
  ASSERT_EQ(confab.GetRivals().size(), m_Gamers.size());
  EXPECT_TRUE(confab.GetRivals()[0].IsLocal());
  EXPECT_EQ(confab.GetRivals()[0].GetGamer(), m_Gamers[0]);

  // A friend joins: the roster grows.
  const uint32_t uGeneration = confab.GetGeneration();
  test_support::StoreFriendProcess joiner(service, test_support::StoreFriendProcess::JoinLobby{uLobby});
  ASSERT_TRUE(TickFor([&confab] { return FriendOf(confab) != 0; }, 60.0)) << joiner.GetLog();
  const uint64_t uFriend = FriendOf(confab);
  EXPECT_NE(confab.GetGeneration(), uGeneration);
  EXPECT_FALSE(confab.FindRival(uFriend).IsLocal());
  EXPECT_FALSE(confab.FindRival(0xBAD).IsValid());
  EXPECT_TRUE(joiner.WaitForLog(" in lobby ", 30000)) << joiner.GetLog();

  // Advertising stopped through the platform's page, then allowed again:
  // another user's search finds the lobby only then.
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(service.GetSocket(), 0, "Other", 5000));
  Platform::SetFinderCanAdvertise(false);
  ASSERT_TRUE(store_lobby::AdvertSeen(other, false));
  Platform::SetFinderCanAdvertise(true);
  ASSERT_TRUE(store_lobby::AdvertSeen(other, true));
  EXPECT_EQ(other.GetFoundLobbies(), std::vector<uint64_t>{uLobby});

  // Joining another lobby leaves this one first.
  test_support::StoreFriendProcess host(service, Me());
  const uint64_t uOther = host.WaitForInvitation(60000);
  ASSERT_NE(uOther, 0u) << host.GetLog();
  Platform::JoinMatch(test_support::LobbyMatch(uOther));
  EXPECT_TRUE(Platform::GetConfab().IsActive());
  EXPECT_TRUE(TickFor([&confab] { return !confab.IsActive(); }, 30.0));
  ASSERT_TRUE(TickFor([] { return Platform::GetConfab().GetResult() == QebPlatform::kResult_Running; }, 60.0));
  ASSERT_TRUE(TickFor([] { return FriendOf(Platform::GetConfab()) != 0; }, 60.0));
  EXPECT_FALSE(confab.FindRival(Me()).IsValid());
  EXPECT_TRUE(Platform::GetConfab().FindRival(Me()).IsValid());
  EXPECT_FALSE(Platform::GetConfab().IsMaster());
  EXPECT_TRUE(TickFor([&host] { return host.GetLog().find(" joined") != std::string::npos; }, 30.0)) << host.GetLog();

  // A roaming lobby lives on with the friend when this device closes its side.
  confab = Platform::GetConfab();
  EXPECT_FALSE(Platform::IsConfabRoaming());
  confab.SetRoam(true);
  EXPECT_TRUE(Platform::IsConfabRoaming());
  Platform::CloseConfab();
  EXPECT_TRUE(Platform::GetConfab().IsValid());
  ASSERT_TRUE(TickFor([] { return !Platform::GetConfab().IsActive(); }, 30.0));
  EXPECT_TRUE(TickFor([&host] { return host.GetLog().find(" left") != std::string::npos; }, 60.0)) << host.GetLog();
  EXPECT_FALSE(confab.FindRival(Me()).IsValid());
  for (int i = 0; i < 5; ++i) Platform::Pump(false);
  EXPECT_TRUE(AtStep(Platform::kStep_Watch));
  EXPECT_TRUE(host.Stop());
  EXPECT_TRUE(joiner.Stop());
}

// The finder's request goes to the store target as a page: without a store
// service the announcement fails, the finder dies with no match, and the
// stack runs on.
TEST_F(PlatformMatchmakingTest, WithoutAStoreServiceAFinderFailsAndTheStackRunsOn) {
  ASSERT_FALSE(sys::IsStoreOnline());
  Platform::StartFinder(m_Gamers, FinderRequest("FinderAnnounceReq"));
  const QebPlatform::Finder finder = Platform::GetFinder();
  ASSERT_TRUE(finder.IsValid());
  ASSERT_TRUE(PumpUntil([&finder] { return finder.GetImpl()->HasFlags(QebPlatform::kMethodFlag_Finished); }));
  EXPECT_EQ(finder.GetResult(), QebPlatform::kResult_FailedToAnnounceMatch);
  EXPECT_TRUE(finder.GetMatches().empty());
  EXPECT_TRUE(WholeStackRunning());
  // Stopping a dead finder changes nothing.
  Platform::StopFinder();
  for (int i = 0; i < 5; ++i) Platform::Pump(false);
  EXPECT_EQ(finder.GetResult(), QebPlatform::kResult_FailedToAnnounceMatch);
  EXPECT_TRUE(AtStep(Platform::kStep_Watch));
}

// With a store service the game's finder announces a store lobby: the
// finder runs and holds that lobby as its one match, which another store
// user's search finds; stopping it takes the finder down, the lobby stays.
TEST_F(PlatformMatchmakingTest, WithAStoreServiceTheGamesFinderHostsAStoreLobby) {
  test_support::StoreServiceProcess service;
  ASSERT_NO_FATAL_FAILURE(BootOnStoreService(service));

  Platform::StartFinder(m_Gamers, FinderRequest("FinderAnnounceReq"));
  const QebPlatform::Finder finder = Platform::GetFinder();
  ASSERT_TRUE(PumpUntil([&finder] { return !finder.GetMatches().empty(); }));
  EXPECT_EQ(finder.GetResult(), QebPlatform::kResult_Running);
  ASSERT_EQ(finder.GetMatches().size(), 1u);
  const uint64_t uLobby = finder.GetMatches()[0].GetImpl()->GetCode();
  EXPECT_NE(uLobby, 0u);
  EXPECT_FALSE(finder.GetMatches()[0].GetAppletMatchData().IsValid());  // its own lobby: no blob read back

  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(service.GetSocket(), 0, "Other", 5000));
  std::vector<sys::StoreEvent> events;
  ASSERT_TRUE(PumpUntil([&] {
    other.RequestLobbyList();
    for (int i = 0; i < 20; ++i) other.Poll(events);
    return other.GetFoundLobbies() == std::vector<uint64_t>{uLobby} && other.GetLobbyData(uLobby, "_NumSlots") == "4";
  }));

  Platform::StopFinder();
  ASSERT_TRUE(PumpUntil([&finder] { return finder.GetImpl()->HasFlags(QebPlatform::kMethodFlag_Finished); }));
  EXPECT_EQ(finder.GetResult(), QebPlatform::kResult_Success);
  other.RequestLobbyList();
  ASSERT_TRUE(PumpUntil([&] {
    other.Poll(events);
    return !other.GetFoundLobbies().empty();
  }));
  EXPECT_EQ(other.GetFoundLobbies(), std::vector<uint64_t>{uLobby});
  Platform::Shutdown();
  ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }));
}

// Logged on to a store service, joining the finder's own lobby opens the
// target's confab on it: running, this device the master, its player the
// one rival; the watch leaves it alone, and the stack's shutdown closes it.
TEST_F(PlatformMatchmakingTest, WithAStoreServiceJoiningAMatchOpensTheTargetsConfabOnItsLobby) {
  test_support::RegisterCipherClasses();
  test_support::StoreServiceProcess service;
  ASSERT_NO_FATAL_FAILURE(BootOnStoreService(service));
  ASSERT_FALSE(m_Gamers.empty());
  Platform::StartFinder(m_Gamers, FinderRequest("FinderAnnounceReq"));
  const QebPlatform::Finder finder = Platform::GetFinder();
  ASSERT_TRUE(PumpUntil([&finder] { return !finder.GetMatches().empty(); }));

  Platform::JoinMatch(finder.GetMatches()[0]);
  const QebPlatform::Confab confab = Platform::GetConfab();
  ASSERT_NE(confab.GetImpl(), nullptr);
  EXPECT_EQ(confab.GetSessionCode(), finder.GetMatches()[0].GetImpl()->GetCode());
  ASSERT_TRUE(PumpUntil([&confab] { return confab.GetResult() == QebPlatform::kResult_Running; }));
  EXPECT_TRUE(confab.IsMaster());
  EXPECT_NE(confab.GetDeviceCode(), 0u);
  ASSERT_TRUE(PumpUntil([&confab] { return !confab.GetRivals().empty(); }));
  const QebPlatform::Rival me = confab.FindRival(m_Gamers[0].GetCode());
  ASSERT_TRUE(me.IsValid());
  EXPECT_TRUE(me.IsLocal());
  EXPECT_STRNE(me.GetName().GetText(), "");
  // Voice chat wires the local player in through its record: a voice slot,
  // the tuning values as its headset ducking.
  VoiceChatState::AddRival(me);
  EXPECT_TRUE(VoiceChatState::IsRivalEnabled(me));
  EXPECT_NE(me.GetImpl()->GetUserId(), QebPlatform::RivalImpl::kNoSlot);
  EXPECT_FLOAT_EQ(me.GetImpl()->GetDuckingLevel(), 0.8f);
  // A page of the game sent to the match comes back from this device, the
  // master's.
  QebPlatform::Docket page = confab.CreateDocket("AppletMatchData");
  ASSERT_TRUE(page.IsValid());
  page.SetUint64("LobbyID", 7);
  EXPECT_TRUE(confab.Send(page));
  uint64_t uSender = 0;
  QebPlatform::Docket got;
  ASSERT_TRUE(PumpUntil([&] {
    got = confab.Receive("AppletMatchData", uSender);
    return got.IsValid();
  }));
  EXPECT_EQ(uSender, confab.GetDeviceCode());
  EXPECT_TRUE(confab.IsMasterDevice(uSender));
  EXPECT_TRUE(confab.IsSameDevice(uSender, me.GetCode()));
  for (int i = 0; i < 30; ++i) Platform::Pump(false);
  EXPECT_EQ(Platform::GetConfab().GetResult(), QebPlatform::kResult_Running);
  EXPECT_TRUE(WholeStackRunning());

  Platform::Shutdown();
  ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }));
  EXPECT_TRUE(confab.GetImpl()->HasFlags(QebPlatform::kMethodFlag_Finished));
}

TEST_F(PlatformMatchmakingTest, ALobbyThatCannotBeJoinedOrIsLostIsRecoveredAsAMatchObjectFailure) {
  test_support::RegisterCipherClasses();
  test_support::StoreServiceProcess service;
  // The locked lobby's link never locks: it ends at the sockets' lock
  // death. The shipped 15 s is cut here to a few seconds (stretched by the
  // machine's load, never past the shipped value), still many times what a
  // link takes to lock.
  {
    std::ifstream file(fs::path(test_support::SourceDataFolder()) / "PlatformStore.txt");
    std::string strStore((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::string strShipped = "socket_lock_death = 15000;";
    const size_t uAt = strStore.find(strShipped);
    ASSERT_NE(uAt, std::string::npos);
    const long iMillis = std::lround(std::min(15000.0, 4000.0 * shelltest::LoadFactor()));
    strStore.replace(uAt, strShipped.size(), "socket_lock_death = " + std::to_string(iMillis) + ";");
    MountChangedCopy("PlatformStore.txt", strStore);
  }
  ASSERT_NO_FATAL_FAILURE(BootOnStoreService(service));
  using Friend = test_support::StoreFriendProcess;
  struct Row {
    const char* pszCase;
    QebPlatform::Result eEnd;  // the match object's result before the watch takes it down
  } const kRows[] = {
      {"no such lobby", QebPlatform::kResult_MatchNotFound},
      // The locked master refuses the newcomer's link: all the newcomer
      // learns is that no master takes it.
      {"locked", QebPlatform::kResult_MatchNotFound},
      {"full", QebPlatform::kResult_MatchNotFound},
      {"the host left, not roaming", QebPlatform::kResult_MatchNotFound},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    const std::string strCase = row.pszCase;
    Friend host(service, Me(), strCase == "no such lobby" ? Friend::kInviteThenClose
                               : strCase == "locked"      ? Friend::kInviteLocked
                                                          : Friend::kInvite);
    const uint64_t uLobby = host.WaitForInvitation(60000);
    ASSERT_NE(uLobby, 0u) << host.GetLog();
    std::optional<Friend> third;
    if (strCase == "no such lobby") {
      ASSERT_TRUE(host.WaitForLog(" closed", 30000));
    } else if (strCase == "full") {
      // The lobby's second place goes to another friend.
      third.emplace(service, Friend::JoinLobby{uLobby});
      ASSERT_TRUE(third->WaitForLog(" in lobby ", 60000)) << third->GetLog();
    }
    // Joined as the invited player it is (the invitation is not accepted).
    Platform::JoinMatch(test_support::LobbyMatch(uLobby, Me()));
    if (strCase == "the host left, not roaming") {
      ASSERT_TRUE(TickFor([] { return Platform::GetConfab().GetResult() == QebPlatform::kResult_Running; }, 60.0));
      ASSERT_TRUE(TickFor([] { return FriendOf(Platform::GetConfab()) != 0; }, 60.0));
      EXPECT_FALSE(Platform::GetConfab().IsMaster());
      // A lobby that does not roam ends with its host (one that roams goes
      // on under a new master: the hosted lobby's case).
      Platform::GetConfab().SetRoam(false);
      ASSERT_TRUE(store_lobby::HoldForTicks(30));
      EXPECT_TRUE(host.Stop());
    }
    // The watch takes the match object down alone; the stack stays up.
    QebPlatform::Confab confab = Platform::GetConfab();
    ASSERT_TRUE(TickFor([] { return AtStep(Platform::kStep_Result1); }, 120.0));
    EXPECT_EQ(confab.GetResult(), row.eEnd);
    // No place of this device is kept in a lobby it could not join.
    EXPECT_FALSE(confab.FindRival(Me()).IsValid());
    ASSERT_TRUE(TickFor([] { return AtStep(Platform::kStep_Watch); }, 30.0));
    EXPECT_EQ(Platform::GetPumpLevel(), 2);
    EXPECT_FALSE(Platform::GetConfab().IsValid());
    EXPECT_TRUE(WholeStackRunning());
  }
}

// A friend on a device of its own (a second user of the store service)
// hosts a lobby and invites this device's player; the overlay's accepting
// it is played through the service.
TEST_F(PlatformMatchmakingTest, AnAcceptedInvitationWaitsForTheMatchAndTheFrontEndThenJoinsTheLobby) {
  test_support::RegisterCipherClasses();
  test_support::StoreServiceProcess service;
  ASSERT_NO_FATAL_FAILURE(BootForInvitations(service));
  ASSERT_NE(NetSetup::Create(), nullptr);
  test_support::StoreFriendProcess pal(service, Me());
  ASSERT_TRUE(pal.IsStarted());
  // A match is running: its end sequence holds the invitation.
  Platform::AddInviteCoda();
  const uint64_t uLobby = AcceptInvitation(pal);
  ASSERT_NE(uLobby, 0u) << pal.GetLog();
  ASSERT_TRUE(TickFor([] { return InviteAt(Platform::UIINVITE_PROCEEDFLAG_WAIT_CODA); }, 30.0));
  EXPECT_TRUE(Platform::IsInviteActive());
  EXPECT_TRUE(Platform::IsInviteCheckDone());
  for (int i = 0; i < 20; ++i) Platform::Pump(false);
  EXPECT_TRUE(InviteAt(Platform::UIINVITE_PROCEEDFLAG_WAIT_CODA));
  {
    QebAssertCapture capture;
    Platform::ProceedWithInvite();  // too early: changes nothing
    EXPECT_TRUE(capture.HasExpression("We are not in the correct state to start joining a lobby!"));
  }
  // The match ends: the session is left, then the front end is waited for.
  Platform::RemoveInviteCoda();
  ASSERT_TRUE(TickFor([] { return InviteAt(Platform::UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS); }, 30.0));
  EXPECT_TRUE(Platform::IsInviteReadyToJoin());
  EXPECT_FALSE(NetSetup::GetInstance()->IsBusy());
  Platform::ProceedWithInvite();
  ASSERT_TRUE(TickFor([] { return !Platform::IsInviteActive(); }, 60.0)) << pal.GetLog();
  EXPECT_TRUE(InviteAt(Platform::UIINVITE_PROCEEDFLAG_IDLE));
  EXPECT_EQ(Platform::GetInviteResult(), 0);
  EXPECT_EQ(Platform::GetInviteGamer(), m_Gamers[0]);
  // In the friend's lobby, the friend leading; both wired into voice chat.
  const QebPlatform::Confab confab = Platform::GetConfab();
  ASSERT_TRUE(confab.IsActive());
  EXPECT_EQ(confab.GetResult(), QebPlatform::kResult_Running);
  EXPECT_EQ(confab.GetSessionCode(), uLobby);
  EXPECT_FALSE(confab.IsMaster());
  const uint64_t uFriend = FriendOf(confab);
  ASSERT_NE(uFriend, 0u);
  EXPECT_TRUE(pal.WaitForLog("joined", 30000)) << pal.GetLog();
  EXPECT_TRUE(NetSetup::IsSessionActive());
  EXPECT_EQ(NetSetup::GetInstance()->GetNumOccupiedSlots(), 1u + m_Gamers.size());
  EXPECT_EQ(NetSetup::GetInstance()->GetLobbyPlayerCode(0), uFriend);
  EXPECT_TRUE(VoiceChatState::IsRivalEnabled(confab.FindRival(uFriend)));
  EXPECT_TRUE(VoiceChatState::IsRivalEnabled(confab.FindRival(Me())));
  // A new standing check went out for the next invitation, which another
  // friend's answers.
  EXPECT_FALSE(Platform::IsInviteCheckDone());
  test_support::StoreFriendProcess another(service, Me());
  ASSERT_NE(AcceptInvitation(another), 0u) << another.GetLog();
  EXPECT_TRUE(TickFor([] { return Platform::IsInviteCheckDone(); }, 30.0));
  // Leaving the lobby is seen by the friend's device.
  Platform::CloseConfab();
  EXPECT_TRUE(TickFor([&pal] { return pal.GetLog().find(" left") != std::string::npos; }, 60.0)) << pal.GetLog();
  EXPECT_TRUE(pal.Stop());
}

TEST_F(PlatformMatchmakingTest, AnInvitationIsCancelledByTheUserOrEndsWithTheLobbyServicesError) {
  test_support::RegisterCipherClasses();
  test_support::StoreServiceProcess service;
  ASSERT_NO_FATAL_FAILURE(BootForInvitations(service));
  ASSERT_NE(NetSetup::Create(), nullptr);
  struct Row {
    const char* pszCase;
    bool bConfirm;       // the user is asked
    bool bCancel;        // and says no
    bool bLobbyGone;     // the lobby closed before the join
    bool bRefused;       // the front end's check refuses it
    int32_t iResult;
    bool bJoined;
  } const kRows[] = {
      {"declined", true, true, false, false, 0, false},
      {"confirmed", true, false, false, false, 0, true},
      {"the lobby closed", false, false, true, false, -5, false},
      {"refused by the front end", false, false, false, true, 0, false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    Platform::CloseConfab();
    ASSERT_TRUE(TickFor([] { return !Platform::GetConfab().IsActive(); }, 30.0));
    test_support::StoreFriendProcess pal(service, Me());
    ASSERT_TRUE(pal.IsStarted());
    Platform::SetInviteNeedsConfirm(row.bConfirm);
    ASSERT_NE(AcceptInvitation(pal), 0u) << pal.GetLog();
    if (row.bConfirm) {
      ASSERT_TRUE(TickFor([] { return Platform::IsInviteAwaitingUser(); }, 30.0));
      row.bCancel ? Platform::CancelInvite() : Platform::ConfirmInvite();
    }
    if (!row.bCancel) {
      ASSERT_TRUE(TickFor([] { return InviteAt(Platform::UIINVITE_PROCEEDFLAG_WAIT_PERMISSIONS); }, 30.0));
      // Held for the front end: the main menu sees a request waiting.
      EXPECT_TRUE(Platform::HasPendingRequest());
      // The friend's program ends: its lobby goes with it.
      if (row.bLobbyGone) {
        EXPECT_TRUE(pal.Stop());
      }
      row.bRefused ? Platform::CancelInvite() : Platform::ProceedWithInvite();
      EXPECT_FALSE(Platform::HasPendingRequest());
    } else {
      EXPECT_FALSE(Platform::HasPendingRequest());
    }
    ASSERT_TRUE(TickFor([] { return !Platform::IsInviteActive(); }, 120.0)) << pal.GetLog();
    EXPECT_TRUE(InviteAt(Platform::UIINVITE_PROCEEDFLAG_IDLE));
    EXPECT_EQ(Platform::GetInviteResult(), row.iResult);
    EXPECT_EQ(Platform::GetConfab().IsActive(), row.bJoined);
    if (row.bJoined) {
      EXPECT_EQ(Platform::GetConfab().GetResult(), QebPlatform::kResult_Running);
      EXPECT_NE(FriendOf(Platform::GetConfab()), 0u);
    }
    EXPECT_FALSE(NetSetup::GetInstance()->IsBusy());
  }
  Platform::SetInviteNeedsConfirm(false);
}

TEST_F(PlatformMatchmakingTest, PushToTalkOpensTheMicrophoneOfTheLocalMemberWhileItsChannelIsHeld) {
  InputTestSupport::Registry registry;
  const PeepIndex uPeep = UserMan::AddPeepForSibling(Sibling(m_Gamers[0], 0));
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  ASSERT_TRUE(UserMan::IsPeepActive(uPeep));
  // This device's lobby on the confab layer, a friend on a device of its own.
  lobby_support::Devices devices({});
  devices.Join(m_Gamers);
  devices.Join(std::vector<confabmesh::Rival>{{0xF00Du, "Friend"}});
  ASSERT_TRUE(devices.AllKnow());
  devices.Play(0);
  const QebPlatform::Rival me = Platform::GetConfab().FindRival(Me());
  const QebPlatform::Rival friendRival = Platform::GetConfab().FindRival(0xF00Du);
  ASSERT_TRUE(me.IsLocal());
  VoiceChatState::AddRival(me);
  // What this device last asked of its target for that rival's microphone.
  const auto Asked = [&devices](uint64_t uRival) {
    const QebPlatform::DataPageImpl* pPage =
        devices.LastSent(0, "ConfabVoiceActivateMicrophone", [uRival](const QebPlatform::DataPageImpl& page) {
          uint64_t uCode = 0;
          return page.Get("RivalCode", uCode) == QebPlatform::kResult_Success && uCode == uRival;
        });
    bool bOn = false;
    if (pPage) pPage->Get("OnOff", bOn);
    return pPage ? (bOn ? 1 : 0) : -1;
  };
  struct Row {
    float fValue;
    bool bTalking;
  } const kRows[] = {{1.0f, true}, {0.0f, false}, {0.5f, true}, {1.1920929e-07f, false}, {2.0e-07f, true}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.fValue);
    InputTestSupport::Registry::Press(registry.pKeyboard.Get(), "NumPadMultiply", row.fValue);
    Platform::Pump(false);
    EXPECT_EQ(me.GetImpl()->IsMicrophoneActive(), row.bTalking);
    EXPECT_EQ(Asked(Me()), row.bTalking ? 1 : 0);
    // A remote member is never ours to open.
    EXPECT_FALSE(friendRival.GetImpl()->IsMicrophoneActive());
    EXPECT_EQ(Asked(0xF00Du), -1);
  }
  // Without a running match object nothing is read.
  InputTestSupport::Registry::Press(registry.pKeyboard.Get(), "NumPadMultiply", 0.0f);
  Platform::Pump(false);
  Platform::CloseConfab();
  devices.Run();
  ASSERT_FALSE(Platform::GetConfab().IsActive());
  InputTestSupport::Registry::Press(registry.pKeyboard.Get(), "NumPadMultiply", 1.0f);
  Platform::Pump(false);
  EXPECT_FALSE(me.GetImpl()->IsMicrophoneActive());
  EXPECT_EQ(Asked(Me()), 0);
  UserMan::Clear();
}

TEST_F(PlatformMatchmakingTest, VoiceChatWiresMembersInAndTheLoadingScreensMuteIsUndoneFromTheLobbySlots) {
  SaveGameMan::GetInstance()->Clear();
  ASSERT_TRUE(savetest::AddGamerWith(Me(), "MicMode = 0;"));
  SaveGameHelper::SetMicMode(Me(), 2);
  // This device's lobby on the confab layer, seven friends each on a device
  // of its own.
  lobby_support::Devices devices({});
  devices.Join(m_Gamers);
  std::vector<uint32_t> friendDevice(8, 0);
  for (uint64_t uFriend = 0xF1; uFriend <= 0xF7; ++uFriend)
    friendDevice[uFriend - 0xF0] = devices.Join(std::vector<confabmesh::Rival>{{uFriend, "Friend"}});
  ASSERT_TRUE(devices.AllKnow());
  devices.Play(0);
  const QebPlatform::Confab confab = Platform::GetConfab();
  const QebPlatform::Rival me = confab.FindRival(Me());
  const QebPlatform::Rival f1 = confab.FindRival(0xF1);
  const QebPlatform::Rival f2 = confab.FindRival(0xF2);
  ASSERT_TRUE(me.IsLocal());
  // The last voice request of that form for the rival this device sent
  // its target, and its yes-or-no.
  const auto Asked = [&devices](const char* pszForm, uint64_t uRival) {
    return devices.LastSent(0, pszForm, [uRival](const QebPlatform::DataPageImpl& page) {
      uint64_t uCode = 0;
      return page.Get("RivalCode", uCode) == QebPlatform::kResult_Success && uCode == uRival;
    });
  };
  const auto Said = [](const QebPlatform::DataPageImpl* pPage) {
    bool bYes = false;
    return pPage != nullptr && pPage->Get("YesNo", bYes) == QebPlatform::kResult_Success && bYes;
  };
  const auto Heard = [&devices](uint64_t uSource, uint64_t uTarget) {
    const QebPlatform::DataPageImpl* pPage =
        devices.LastSent(0, "ConfabVoiceUseHeadset", [=](const QebPlatform::DataPageImpl& page) {
          uint64_t uFrom = 0, uTo = 0;
          page.Get("SourceRivalCode", uFrom);
          page.Get("TargetRivalCode", uTo);
          return uFrom == uSource && uTo == uTarget;
        });
    bool bYes = false;
    return pPage != nullptr && pPage->Get("YesNo", bYes) == QebPlatform::kResult_Success && bYes;
  };

  // A local member: its voice on, its saved microphone mode and levels, and
  // every remote member hears it.
  VoiceChatState::AddRival(me);
  EXPECT_NE(Asked("ConfabVoiceEnable", Me()), nullptr);
  EXPECT_NE(me.GetImpl()->GetUserId(), QebPlatform::RivalImpl::kNoSlot);
  const QebPlatform::DataPageImpl* pMode = Asked("ConfabVoiceSetMicMode", Me());
  int32_t iMode = -1;
  ASSERT_NE(pMode, nullptr);
  pMode->Get("MicMode", iMode);
  EXPECT_EQ(iMode, 2);
  EXPECT_EQ(me.GetImpl()->GetDuckingLevel(), 0.8f);
  EXPECT_EQ(me.GetImpl()->GetDuckingTime(), 500.0f);
  EXPECT_TRUE(Heard(Me(), 0xF1));
  EXPECT_TRUE(Heard(Me(), 0xF7));
  // Remote members: on the speakers, slotted by their entries.
  VoiceChatState::AddRival(f1);
  VoiceChatState::AddRival(f2);
  EXPECT_TRUE(Said(Asked("ConfabVoiceUseSpeakers", 0xF1)));
  EXPECT_EQ(f2.GetImpl()->GetUserId(), 2u);
  {
    QebAssertCapture capture;
    VoiceChatState::AddRival(f1);  // listed already: reported, listed twice
    EXPECT_TRUE(capture.HasExpression("IsRivalEnabled(Rival) == false"));
  }
  for (uint64_t uFriend = 0xF3; uFriend <= 0xF4; ++uFriend) VoiceChatState::AddRival(confab.FindRival(uFriend));
  {
    QebAssertCapture capture;
    VoiceChatState::AddRival(confab.FindRival(0xF5));  // a seventh entry: refused
    EXPECT_TRUE(capture.HasExpression("attempting to add a fifth user to the voice chat state"));
    EXPECT_FALSE(VoiceChatState::IsRivalEnabled(confab.FindRival(0xF5)));
  }

  // Muting: off the speakers, the local member's route to it closed; a
  // member the platform mutes already (the store's notice) stays as it is.
  VoiceChatState::SetRivalMuted(f1, true);
  EXPECT_TRUE(VoiceChatState::IsRivalMuted(f1));
  EXPECT_FALSE(Said(Asked("ConfabVoiceUseSpeakers", 0xF1)));
  EXPECT_FALSE(Heard(Me(), 0xF1));
  const auto PlatformMutes = [&devices](uint64_t uRival, bool bMuted) {
    QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = devices.NewPage("ConfabVoiceSetMuted");
    page->MustSetUint64("RivalCode", uRival);
    page->Set("YesNo", bMuted);
    devices.PostUp(0, page);
  };
  PlatformMutes(0xF2, true);
  EXPECT_TRUE(VoiceChatState::IsRivalMuted(f2));
  const size_t uSentBefore = devices.mesh.Find(lobby_support::Devices::User(0))->Sent.size();
  VoiceChatState::SetRivalMuted(f2, true);
  EXPECT_TRUE(Said(Asked("ConfabVoiceUseSpeakers", 0xF2)));
  EXPECT_EQ(devices.mesh.Find(lobby_support::Devices::User(0))->Sent.size(), uSentBefore) << "nothing asked";
  PlatformMutes(0xF2, false);

  // The loading screen mutes every remote member; leaving it gives each
  // lobby slot its own mute back (the first friend unmuted in the lobby,
  // the second muted there).
  NetSetup* pSetup = NetSetup::Create();
  ASSERT_NE(pSetup, nullptr);
  pSetup->SetSlot(0, Me(), true);
  pSetup->SetSlot(1, 0xF1, true);
  pSetup->SetSlot(2, 0xF2, true);
  pSetup->SetNumOccupiedSlots(3);
  pSetup->SetSlotVoiceMuted(2, true);
  NetSetup::MuteAllRemoteVoices();
  EXPECT_TRUE(VoiceChatState::IsRivalMuted(f1));
  EXPECT_TRUE(VoiceChatState::IsRivalMuted(f2));
  EXPECT_FALSE(VoiceChatState::IsRivalMuted(me));
  pSetup->RestoreLobbyVoiceMutes();
  EXPECT_FALSE(VoiceChatState::IsRivalMuted(f1));
  EXPECT_TRUE(Said(Asked("ConfabVoiceUseSpeakers", 0xF1)));
  EXPECT_TRUE(Heard(Me(), 0xF1));
  EXPECT_TRUE(VoiceChatState::IsRivalMuted(f2));

  // A member who left frees its entry for the next one.
  devices.Leave(friendDevice[1]);
  VoiceChatState::Refresh();
  EXPECT_FALSE(VoiceChatState::IsRivalEnabled(f1));
  EXPECT_EQ(VoiceChatState::GetEntryCode(1), 0u);
  VoiceChatState::AddRival(confab.FindRival(0xF6));
  EXPECT_EQ(VoiceChatState::GetEntryCode(1), 0xF6u);
}

namespace {

// The front end's standard dialog as the layer sees it through its hooks.
struct PlatformStandardDialogCalls {
  int32_t iCreated = 0;
  int32_t iDestroyed = 0;
  int32_t iTicks = 0;
  bool bVisible = false;
};
PlatformStandardDialogCalls g_PlatformStandardDialog;

void PlatformStandardDialogHooks() {
  g_PlatformStandardDialog = {};
  Platform::StandardDialogHooks hooks;
  hooks.pfnCreate = [] { ++g_PlatformStandardDialog.iCreated; };
  hooks.pfnDestroy = [] { ++g_PlatformStandardDialog.iDestroyed; };
  hooks.pfnIsVisible = [] { return g_PlatformStandardDialog.bVisible; };
  hooks.pfnTick = [] { ++g_PlatformStandardDialog.iTicks; };
  Platform::SetStandardDialogHooks(hooks);
}

}  // namespace

// The layer makes its standard dialog when it starts and deletes it when it
// stops.
TEST(PlatformLifeCycle, TheStandardDialogIsMadeAtTheStartAndDeletedAtTheStop) {
  PlatformStandardDialogHooks();
  {
    QebAssertCapture capture;  // no Platform.txt here
    Platform::Initialise();
  }
  EXPECT_EQ(g_PlatformStandardDialog.iCreated, 1);
  EXPECT_EQ(g_PlatformStandardDialog.iDestroyed, 0);
  {
    QebAssertCapture capture;
    Platform::Shutdown();
    for (int i = 0; i < 500 && !Platform::IsPumpIdle(); ++i) Platform::Pump(false);
  }
  EXPECT_EQ(g_PlatformStandardDialog.iDestroyed, 1);
  Platform::SetStandardDialogHooks({});
  EXPECT_FALSE(Platform::IsStandardDialogVisible());
}

// The dialog's cancel lock is counted down on every logic pump (not on the
// graphical one), and the layer's own notices wait while it is visible.
TEST_F(PlatformPagesTest, TheLayersNoticesWaitWhileTheStandardDialogIsVisible) {
  PlatformStandardDialogHooks();
  StartFlow();
  g_PlatformStandardDialog.bVisible = true;
  EXPECT_TRUE(Platform::IsStandardDialogVisible());
  PostDialog("DialogReq", 901, 0);
  for (int i = 0; i < 3; ++i) Platform::Pump(false);
  EXPECT_TRUE(ShownCodes().empty());
  EXPECT_EQ(Platform::GetDialogQueueCodes(), (std::vector<uint32_t>{901}));
  EXPECT_EQ(g_PlatformStandardDialog.iTicks, 0);
  g_PlatformStandardDialog.bVisible = false;
  Platform::Pump(false);
  EXPECT_EQ(ShownCodes(), (std::vector<int32_t>{901}));
  Platform::Pump(true);
  Platform::Pump(true);
  EXPECT_EQ(g_PlatformStandardDialog.iTicks, 2);
  Platform::SetStandardDialogHooks({});
}
