#include "game/netplay/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/app/GameState.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/SourceData.h"
#include "qeb/xbase/QebAssertCapture.h"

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

}  // namespace
