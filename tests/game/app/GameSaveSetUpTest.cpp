// The start-up's save step against the platform as it starts: the player's
// sign-in comes through the platform's own pages, in their own time, and a
// loaded machine can reach the save step before it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "game/app/GameSaveSetUp.h"
#include "game/app/GameState.h"
#include "game/netplay/Platform.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xnet/XNetUnit.h"
#include "tests/support/PlatformPump.h"
#include "tests/support/ScopedBootScripts.h"
#include "tests/support/ScopedEnvironment.h"

namespace {

namespace fs = std::filesystem;

class GameSaveSetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Home = fs::temp_directory_path() / ("gamesavesetup-" + std::to_string(getpid()));
    fs::remove_all(m_Home);
    fs::create_directories(m_Home);
    m_Data.emplace("XDG_DATA_HOME", m_Home.string());
    m_Scripts.emplace();  // the platform reads its settings through "bootScripts:"
    GameState::GetInstance()->Reset();
    GameState::GetInstance()->RequestState(kGameState_FrontEnd);
    GameState::GetInstance()->ApplyRequestedState();
    static const bool s_bClasses = [] {
      XCryptRegisterClasses();  // the persistence part's cipher
      QebClassManager::Start();
      return true;
    }();
    (void)s_bClasses;
    SaveGameMan::GetInstance()->Clear();
    SaveGame::SetTemplate(nullptr);  // the shipped template
  }
  void TearDown() override {
    SaveGameMan::GetInstance()->Clear();
    SaveGameMan::SetHooks({});
    EXPECT_TRUE(test_support::ShutDownPlatform());
    GameState::GetInstance()->Reset();
    m_Scripts.reset();
    m_Data.reset();
    fs::remove_all(m_Home);
  }
  // Logic ticks of the save manager, the platform answering, until the
  // condition holds (at most about ten seconds of them).
  template <class Condition>
  static bool TickUntil(Condition&& condition) {
    for (int i = 0; i < 10000; ++i) {
      SaveGameMan::GetInstance()->LogicalUpdate(0.0f);
      if (condition()) return true;
      Platform::Pump(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  fs::path m_Home;
  std::optional<test_support::ScopedEnvironment> m_Data;  // the players' files here
  std::optional<test_support::ScopedBootScripts> m_Scripts;
};

// The save step runs before the platform has signed anybody in: nothing is
// loaded then, and the player the platform signs in afterwards has their
// save set up and loaded (a new player's template written as their first
// save), as a player signed in before the step has.
TEST_F(GameSaveSetUpTest, APlayerThePlatformSignsInAfterTheSaveStepHasTheirSaveLoaded) {
  Platform::Initialise();
  ASSERT_TRUE(Platform::GetPortal().GetGamers().empty());
  ASSERT_EQ(GameSaveSetUp::Run(), S_OK);
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  EXPECT_TRUE(pSaves->IsAwaitingSignIn());

  ASSERT_TRUE(test_support::PumpPlatformUntil([] { return !Platform::GetPortal().GetGamers().empty(); }));
  const QebPlatform::Gamer gamer = Platform::GetPortal().GetGamers().front();
  ASSERT_TRUE(TickUntil([&] { return pSaves->IsGamerRegistered(gamer) && pSaves->IsIdle(); }))
      << pSaves->GetStateName();
  EXPECT_FALSE(pSaves->IsAwaitingSignIn());
  EXPECT_FALSE(pSaves->HasLoadFailed(gamer));
  EXPECT_TRUE(
      fs::exists(m_Home / "zarns/users" / std::to_string(gamer.GetCode()) / "remote" / "MainData.dat"));
}

}  // namespace
