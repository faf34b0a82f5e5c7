// The start screen on a standalone scene: the clip holds every state while
// its "ON USER 2" plays, a failed sign-in goes back to the start press with
// the prompt shown (as does waiting on a portal that stopped), the exit
// fade waits for an exception dialog, and only the gamer of the signed-in
// login is ever taken for the saves.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "PlatformPumpSupport.h"
#include "UICBSceneTestSupport.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameState.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/netplay/Platform.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/UICB_Scene_SplashScreen.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XDefaultFileSystemStorage.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xnet/XNetUnit.h"
#include "sys/store/SysStore.h"
#include "tests/game/input/InputTestSupport.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/qeb/qebplatform/QebPlatformStackSupport.h"
#include "tests/support/ScopedBootScripts.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

using UICBInterface_ALL_SCENE::UICallback_SplashScreen;
namespace splash = UICB_Scene_SplashScreen;

class UICBSplashScreenTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    // The keyboard, the mouse and the ten pads the input layer publishes.
    m_Input.emplace();
    m_Pads = InputTestSupport::ConnectTenPads(*m_Input);
    UserMan::StopPadDiscovery();
    splash::Reset();
    m_pMaster = Item(splash::kMasterMenu);
    m_pMovie = Item(splash::kMovie);
    m_pPrompt = Item(splash::kButtonPrompt);
    m_pFade = Item(splash::kFadePoly);
    Event(m_pMovie, UICB_SceneSupport::kEvent_User2);
    Event(m_pFade, UICB_SceneSupport::kEvent_User2);
    ASSERT_EQ(UICallback_SplashScreen(Caller(), VI2CB_MSG_ENTER), 1);
  }
  void TearDown() override {
    UICallback_SplashScreen(Caller(), VI2CB_MSG_EXIT);
    UserMan::StopPadDiscovery();
    UserMan::Clear();
    m_Pads.clear();
    m_Input.reset();
    uicbtest::SceneTest::TearDown();
  }
  static int State() { return gUICB_SplashScreen_DATA.m_iState; }
  void Update() { UICallback_SplashScreen(Caller(), VI2CB_MSG_UPDATE); }

  std::optional<InputTestSupport::Registry> m_Input;
  std::vector<QebPtr<InputSource>> m_Pads;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pMovie = nullptr;
  cVI2_2DP* m_pPrompt = nullptr;
  cVI2_2DP* m_pFade = nullptr;
};

// While the clip's event plays not even the discovery set-up of state 0
// runs; once seen ending, the gate is open until the next visit.
TEST_F(UICBSplashScreenTest, TheClipHoldsEveryStateUntilItsEventHasEnded) {
  cVI2_2DEvent* pClip = Event(m_pMovie, UICB_SceneSupport::kEvent_User2);
  pClip->SetActive(true);
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_EQ(State(), splash::kState_SetUpDiscovery);
  EXPECT_FALSE(UserMan::IsPadDiscoveryActive());
  EXPECT_TRUE(gUICB_SplashScreen_DATA.m_bMovieSeen);
  EXPECT_EQ(gUICB_SplashScreen_DATA.m_iMovieHeldUpdates, 3);

  pClip->SetActive(false);
  Update();
  EXPECT_TRUE(gUICB_SplashScreen_DATA.m_bMovieDone);
  EXPECT_EQ(State(), splash::kState_WaitStart);
  EXPECT_TRUE(UserMan::IsPadDiscoveryActive());
  // The clip playing again no longer holds the scene.
  pClip->SetActive(true);
  gUICB_SplashScreen_DATA.m_iState = splash::kState_SetUpDiscovery;
  Update();
  EXPECT_EQ(State(), splash::kState_WaitStart);

  // A second visit starts at state 0 with the gate armed again.
  UICallback_SplashScreen(Caller(), VI2CB_MSG_EXIT);
  ASSERT_EQ(UICallback_SplashScreen(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_EQ(State(), splash::kState_SetUpDiscovery);
  EXPECT_FALSE(gUICB_SplashScreen_DATA.m_bMovieSeen);
  EXPECT_FALSE(gUICB_SplashScreen_DATA.m_bMovieDone);
  EXPECT_EQ(gUICB_SplashScreen_DATA.m_iMovieHeldUpdates, 0);
  Update();
  EXPECT_EQ(State(), splash::kState_SetUpDiscovery);
}

// Without an active peep that pressed start the scene waits; a sign-in that
// the portal does not take (no portal here) goes back to state 0 with the
// prompt shown again.
TEST_F(UICBSplashScreenTest, AFailedSignInGoesBackToTheStartPressAndShowsThePrompt) {
  Update();
  ASSERT_EQ(State(), splash::kState_WaitStart);
  for (int i = 0; i < 5; ++i) Update();
  EXPECT_EQ(State(), splash::kState_WaitStart);

  m_pPrompt->SetActive(false);
  gUICB_SplashScreen_DATA.m_iState = splash::kState_SignIn;
  Update();
  EXPECT_EQ(State(), splash::kState_SetUpDiscovery);
  EXPECT_TRUE(m_pPrompt->GetFlags() & cVI2_2DP::kFlagActive);
}

// Waiting for the storage of the signed-in portal: once the portal has
// stopped (the player signed out) or the platform has let go of it, no
// storage comes, and the scene goes back to the start press with the
// prompt shown.
TEST_F(UICBSplashScreenTest, WaitingForTheStorageOfAStoppedOrMissingPortalGoesBackToTheStartPress) {
  const auto WaitForStorage = [this] {
    m_pPrompt->SetActive(false);
    gUICB_SplashScreen_DATA.m_iState = splash::kState_WaitStorage;
    Update();
    return State();
  };
  QebScript::Datum::InitSystem();
  {
    QebPlatformTest::OfflineStack stack("");
    ASSERT_TRUE(stack.Open(false));
    Platform::SetPortal(stack.m_Portal);
    ASSERT_EQ(stack.m_Portal.GetResult(), QebPlatform::kResult_Running);
    stack.m_Portal.Stopped(QebPlatform::kResult_GamerLoggedOut);
    ASSERT_TRUE(stack.PumpUntil([&] { return stack.m_Portal.GetResult() != QebPlatform::kResult_Pending; }));
    EXPECT_EQ(WaitForStorage(), splash::kState_SetUpDiscovery);
    EXPECT_TRUE(m_pPrompt->GetFlags() & cVI2_2DP::kFlagActive);
    Platform::SetPortal(QebPlatform::Portal());
  }
  QebScript::Datum::ShutdownSystem();
  EXPECT_EQ(WaitForStorage(), splash::kState_SetUpDiscovery);
  EXPECT_TRUE(m_pPrompt->GetFlags() & cVI2_2DP::kFlagActive);
}

// State 5 waits while an exception dialog shows, then clears the flow's
// interruptible flag and starts the exit fade once.
TEST_F(UICBSplashScreenTest, TheExitFadeWaitsForTheExceptionDialogAndStartsOnce) {
  cVI2_2DEvent* pFadeOut = Event(m_pFade, UICB_SceneSupport::kEvent_User2);
  gUICB_SplashScreen_DATA.m_iState = splash::kState_WaitLeave;
  gRFlowSystem.m_bInterruptible = true;
  Update();
  EXPECT_EQ(State(), splash::kState_Leaving);
  EXPECT_FALSE(gRFlowSystem.m_bInterruptible);
  EXPECT_TRUE(pFadeOut->IsActive());
  pFadeOut->SetTimes(40.0f, 38.0f);
  Update();
  EXPECT_EQ(pFadeOut->GetTime(), 40.0f);  // not started again
}

// The platform layer up to its watch on the data folder's offline store
// target (its portal and storage running), the portal's gamer playing as
// the primary user, and the scene waiting for the storage.
class UICBSplashScreenSignInTest : public UICBSplashScreenTest {
 protected:
  void SetUp() override {
    UICBSplashScreenTest::SetUp();
    // The boot scripts over the plain host files, whatever an earlier test
    // left mounted.
    m_pOuterFiles = QebGetDefaultFileSystem();
    if (m_pOuterFiles) m_pOuterFiles->AddRef();
    QebSetDefaultFileSystem(QebNewDefaultFileSystem());
    m_BootScripts.emplace();
    // The offline store target: no store service is asked for.
    m_StoreSocket.emplace("ZARNS_STORE_SOCKET", std::nullopt);
    ASSERT_TRUE(Platform::IsPumpIdle());
    Platform::Initialise();
    m_bPlatform = true;
    ASSERT_TRUE(uicbtest::PumpPlatformUntil([] { return Platform::GetPumpStep() == Platform::kStep_Watch; }));
    ASSERT_EQ(Platform::GetStorage().GetResult(), QebPlatform::kResult_Running);
    ASSERT_FALSE(Platform::GetPortal().GetGamers().empty());
    m_Gamer = Platform::GetPortal().GetGamers().front();
    UserMan::Clear();
    m_uPlayer = UserMan::AddPeepForSibling(Sibling(m_Gamer, 0));
    ASSERT_NE(m_uPlayer, UserMan::kInvalidPeep);
    UserMan::SetPrimaryPeep(m_uPlayer);
    SaveGameMan::GetInstance()->Clear();
    m_pPrompt->SetActive(false);
    gUICB_SplashScreen_DATA.m_iState = splash::kState_WaitStorage;
  }
  void TearDown() override {
    SaveGameMan::GetInstance()->Clear();
    if (m_bPlatform) {
      Platform::StopFinder();
      Platform::Shutdown();
      GameState::GetInstance()->RequestState(kGameState_Exit);
      uicbtest::PumpPlatformUntil([] { return Platform::IsPumpIdle(); });
      Platform::SetConfab(QebPlatform::Confab());
      GameState::GetInstance()->Reset();
    }
    gUICB_SplashScreen_DATA.m_SignInLogin = QebPlatform::Login();
    sys::StoreShutdown();
    m_StoreSocket.reset();
    m_BootScripts.reset();
    QebSetDefaultFileSystem(m_pOuterFiles);
    if (m_pOuterFiles) m_pOuterFiles->Release();
    UICBSplashScreenTest::TearDown();
  }
  // Steps the save manager (and the platform under it) until it is idle.
  static bool SavesSettle() {
    return uicbtest::PumpPlatformUntil([] {
      SaveGameMan* pSaves = SaveGameMan::GetInstance();
      pSaves->LogicalUpdate(1.0f / 60.0f);
      return pSaves->IsIdle();
    });
  }

  std::optional<test_support::ScopedBootScripts> m_BootScripts;
  std::optional<test_support::ScopedEnvironment> m_StoreSocket;
  IXStorage* m_pOuterFiles = nullptr;
  bool m_bPlatform = false;
  QebPlatform::Gamer m_Gamer;
  PeepIndex m_uPlayer = UserMan::kInvalidPeep;
};

// No gamer of the portal has the sign-in login: it is reported, nobody's
// saves are opened for the player, and the scene goes back to the start
// press with the prompt shown.
TEST_F(UICBSplashScreenSignInTest, WithNoGamerOfTheLoginNoSavesAreOpenedAndThePromptShowsAgain) {
  gUICB_SplashScreen_DATA.m_SignInLogin = QebPlatform::Login(new QebPlatform::LoginImpl(0x7A7A7A, "Nobody"));
  Update();
  EXPECT_TRUE(m_Asserts.HasExpression("gamer.IsValid()"));
  EXPECT_EQ(State(), splash::kState_SetUpDiscovery);
  EXPECT_TRUE(m_pPrompt->GetFlags() & cVI2_2DP::kFlagActive);
  EXPECT_FALSE(SaveGameMan::GetInstance()->IsGamerRegistered(m_Gamer));
  for (const QebPlatform::Gamer& gamer : Platform::GetPortal().GetGamers())
    EXPECT_FALSE(SaveGameMan::GetInstance()->IsGamerRegistered(gamer));
}

// Without a login of its own the sign-in takes the portal's first gamer;
// that gamer goes to the save manager, and once its saves are read the
// settings reach the cache; only then, with no exception dialog, does the
// exit fade start.
TEST_F(UICBSplashScreenSignInTest, TheSignedInGamerReachesTheSavesAndTheCacheBeforeTheExitFade) {
  cVI2_2DEvent* pFadeOut = Event(m_pFade, UICB_SceneSupport::kEvent_User2);
  Update();
  EXPECT_EQ(State(), splash::kState_WaitSaves);
  EXPECT_TRUE(gUICB_SplashScreen_DATA.m_SignInLogin == m_Gamer.GetLogin());
  EXPECT_TRUE(SaveGameMan::GetInstance()->IsGamerRegistered(m_Gamer));
  EXPECT_FALSE(pFadeOut->IsActive());

  ASSERT_TRUE(SavesSettle());
  NUI_Cache::GetInstance()->GetOptions().m_MusicVolume = -1.0f;
  Update();
  EXPECT_EQ(State(), splash::kState_WaitLeave);
  EXPECT_GE(NUI_Cache::GetInstance()->GetOptions().m_MusicVolume, 0.0f);  // read from the saves
  EXPECT_FALSE(pFadeOut->IsActive());
  Update();
  EXPECT_EQ(State(), splash::kState_Leaving);
  EXPECT_TRUE(pFadeOut->IsActive());
}

// With the platform's portal already open, a start press signs nobody in
// again: the scene goes straight to waiting for the storage. Return, held
// when discovery is set up, counts only once let go and pressed again; it
// claims the player through the keyboard, on the record of pad 2, whoever
// holds the keyboard already. The portal's gamer then goes to the saves.
TEST_F(UICBSplashScreenSignInTest, AValidPortalSkipsTheSignInAndAHeldStartMustBeLetGoFirst) {
  const auto Return = [this](float f) { InputTestSupport::Registry::Press(m_Input->pKeyboard.Get(), "Return", f); };
  m_pPrompt->SetActive(true);
  gUICB_SplashScreen_DATA.m_iState = splash::kState_SetUpDiscovery;
  Return(1.0f);
  Update();
  ASSERT_EQ(State(), splash::kState_WaitStart);
  PeepIndex uPlayer = UserMan::kInvalidPeep;
  for (PeepIndex p = 0; p < UserMan::kMaxPeeps; ++p)
    if (!UserMan::IsPeepActive(p) && UserMan::GetPeepPadIndex(p) == 2) uPlayer = p;
  ASSERT_NE(uPlayer, UserMan::kInvalidPeep);
  for (const float f : {1.0f, 0.0f}) {
    Return(f);
    Update();
    EXPECT_EQ(State(), splash::kState_WaitStart) << "held, then let go";
  }
  Return(1.0f);
  Update();
  EXPECT_EQ(State(), splash::kState_WaitStart);
  Return(0.0f);
  Update();
  EXPECT_EQ(State(), splash::kState_WaitStorage);
  EXPECT_FALSE(m_pPrompt->GetFlags() & cVI2_2DP::kFlagActive);
  EXPECT_TRUE(UserMan::IsPeepActive(uPlayer));
  EXPECT_EQ(UserMan::GetPrimaryPeep(), uPlayer);
  EXPECT_EQ(NUI_Cache::GetInstance()->GetLobbyPeep(0), static_cast<int32_t>(uPlayer));
  EXPECT_FALSE(UserMan::IsPadDiscoveryActive());
  Update();
  EXPECT_EQ(State(), splash::kState_WaitSaves);
  EXPECT_TRUE(SaveGameMan::GetInstance()->IsGamerRegistered(m_Gamer));
  EXPECT_EQ(UserMan::GetPeepSibling(uPlayer).GetGamer(), m_Gamer);
}

// The signed-in gamer's save cannot be read (its two generations
// damaged, in a user folder of the test's own): once the saves are idle
// the scene shows the choice with "Play on without saving" focused, the
// start press that led here is no answer, and only a pressed button goes
// on. "Play on without saving" writes nothing; "Start a new save" writes a
// readable save over the damaged one before the exit fade.
class UICBSplashScreenSaveChoiceTest : public UICBSplashScreenSignInTest {
 protected:
  void SetUp() override {
    m_Home = std::filesystem::temp_directory_path() /
             ("splash-save-choice-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_Home);
    std::filesystem::create_directories(m_Home);
    m_DataHome.emplace("XDG_DATA_HOME", m_Home.string());
    XCryptRegisterClasses();  // the save file's cipher
    QebClassManager::Start();
    UICBSplashScreenSignInTest::SetUp();
    for (const char* pszName : {"PLY_SaveChoice", "TXT_SaveChoiceTitle", "TXT_SaveChoicePrompt"})
      Item(pszName)->SetActive(false);
    m_pPlayOn = Item(splash::kPlayOnButton, m_pMaster);
    m_pNewSave = Item(splash::kNewSaveButton, m_pMaster);
    m_pPlayOn->SetActive(false);
    m_pNewSave->SetActive(false);
    const std::filesystem::path remote = Remote();
    std::filesystem::create_directories(remote);
    Write(remote / "MainData.dat", m_Main);
    Write(remote / "MainDataPrev.dat", m_Prev);
    Write(remote / "version.dat", {11, 0, 0, 0});
  }
  void TearDown() override {
    UICBSplashScreenSignInTest::TearDown();
    m_DataHome.reset();
    std::filesystem::remove_all(m_Home);
  }
  std::filesystem::path Remote() const {
    return m_Home / "zarns/users" / std::to_string(m_Gamer.GetCode()) / "remote";
  }
  static void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Signed in, the saves read: the scene stands at the choice.
  void ToTheChoice() {
    Update();
    ASSERT_EQ(State(), splash::kState_WaitSaves);
    ASSERT_TRUE(SavesSettle());
    ASSERT_TRUE(SaveGameMan::GetInstance()->HasLoadFailed(m_Gamer));
    UICB_SceneSupport::SetLastInputCode(cVI2_Navigation::kCodeAccept);  // the start press's release
    Update();
    ASSERT_EQ(State(), splash::kState_SaveChoice);
  }
  static void Press(cVI2_2DP* pButton) {
    cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(pButton);
    UICB_SceneSupport::SetLastInputCode(cVI2_Navigation::kCodeAccept);
  }
  static bool Shown(const cVI2_2DP* pItem) { return (pItem->GetFlags() & cVI2_2DP::kFlagActive) != 0; }

  std::filesystem::path m_Home;
  std::optional<test_support::ScopedEnvironment> m_DataHome;
  cVI2_2DP* m_pPlayOn = nullptr;
  cVI2_2DP* m_pNewSave = nullptr;
  const std::vector<uint8_t> m_Main = std::vector<uint8_t>(5000, 0x5A);
  const std::vector<uint8_t> m_Prev = std::vector<uint8_t>(SaveGameMan::kFixedSaveSize, 0xA5);
};

TEST_F(UICBSplashScreenSaveChoiceTest, PlayingOnWithoutSavingLeavesTheDamagedFilesAsTheyAre) {
  ToTheChoice();
  EXPECT_TRUE(Shown(m_pPlayOn) && Shown(m_pNewSave));
  EXPECT_EQ(cVI2_2DSystem::GetInstance()->GetNavigation().GetFocusedItem(), m_pPlayOn);
  for (int i = 0; i < 3; ++i) Update();  // nothing pressed: the choice waits
  EXPECT_EQ(State(), splash::kState_SaveChoice);
  Press(m_pPlayOn);
  Update();
  EXPECT_EQ(State(), splash::kState_WaitSaves);
  EXPECT_FALSE(Shown(m_pPlayOn) || Shown(m_pNewSave));
  ASSERT_TRUE(SavesSettle());
  Update();
  EXPECT_EQ(State(), splash::kState_WaitLeave);  // asked once only
  SaveGameMan::GetInstance()->SaveAll();
  ASSERT_TRUE(SavesSettle());
  EXPECT_EQ(Read(Remote() / "MainData.dat"), m_Main);
  EXPECT_EQ(Read(Remote() / "MainDataPrev.dat"), m_Prev);
  EXPECT_FALSE(SaveGameMan::GetInstance()->IsSaveEnabled(m_Gamer));
}

TEST_F(UICBSplashScreenSaveChoiceTest, StartingANewSaveWritesItOverTheDamagedOneBeforeTheSceneGoesOn) {
  ToTheChoice();
  Press(m_pNewSave);
  Update();
  EXPECT_EQ(State(), splash::kState_WaitSaves);
  EXPECT_FALSE(Shown(m_pNewSave));
  Update();
  EXPECT_EQ(State(), splash::kState_WaitSaves) << "the new save is still being written";
  ASSERT_TRUE(SavesSettle());
  Update();
  EXPECT_EQ(State(), splash::kState_WaitLeave);
  EXPECT_FALSE(SaveGameMan::GetInstance()->HasLoadFailed(m_Gamer));
  EXPECT_TRUE(SaveGameMan::GetInstance()->IsSaveEnabled(m_Gamer));
  EXPECT_NE(savetest::MainText(savetest::Deciphered(Read(Remote() / "MainData.dat"))).find("VersionName"),
            std::string::npos);
  EXPECT_EQ(Read(Remote() / "MainDataPrev.dat"), m_Prev);  // a new save has no generation before
}

// The sign-in login picks its own gamer; with none matching no gamer is
// taken at all (never the portal's first one).
TEST(UICBSplashScreenGamerTest, OnlyTheGamerOfTheSignInLoginIsTaken) {
  using QebPlatform::Gamer;
  using QebPlatform::Login;
  const Login ann(new QebPlatform::LoginImpl(10, "Ann"));
  const Login bob(new QebPlatform::LoginImpl(11, "Bob"));
  const Login other(new QebPlatform::LoginImpl(12, "Other"));
  const std::vector<Gamer> gamers = {Gamer(new QebPlatform::GamerImpl(nullptr, 0x100, "Ann", ann.GetImpl())),
                                     Gamer(new QebPlatform::GamerImpl(nullptr, 0x200, "Bob", bob.GetImpl()))};
  EXPECT_EQ(splash::FindSignedInGamer(gamers, bob).GetCode(), 0x200u);
  EXPECT_EQ(splash::FindSignedInGamer(gamers, ann).GetCode(), 0x100u);
  EXPECT_FALSE(splash::FindSignedInGamer(gamers, other).IsValid());
  EXPECT_FALSE(splash::FindSignedInGamer(gamers, Login()).IsValid());
  EXPECT_FALSE(splash::FindSignedInGamer({}, ann).IsValid());
}

}  // namespace
