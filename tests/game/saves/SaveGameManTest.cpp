#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/app/GameState.h"
#include "game/netplay/Platform.h"
#include "game/saves/SaveData.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebplatform/QebPlatformPersistSteam.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "qeb/xnet/XNetUnit.h"
#include "sys/store/SysStoreRemote.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/PlatformPump.h"
#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;
using QebPlatform::Gamer;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

using savetest::Deciphered;
using savetest::MainText;

struct HookCalls {
  std::vector<float> volumes;
  int iRewards = 0;
  int iCriteria = 0;
  bool bCriteriaDone = false;
  bool bMilestonesDone = false;
  std::vector<std::string> passes;
};
HookCalls g_Calls;

// The save manager over the whole platform stack of the data folder's
// files, each gamer's files in a scratch user folder.
class SaveGameManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* p = std::getenv("XDG_DATA_HOME")) m_strOldData = p, m_bHadData = true;
    m_Home = fs::temp_directory_path() / ("savegameman-" + std::to_string(getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_Home);
    fs::create_directories(m_Home);
    setenv("XDG_DATA_HOME", m_Home.c_str(), 1);
    m_pFiles = QebGetDefaultFileSystem();
    if (m_pFiles) m_pFiles->AddRef();
    m_pRoot = XMultiStorage::Create();
    m_pRoot->AddStorage(m_pFiles);
    m_pRoot->AddAlias("bootScripts", (test_support::SourceDataFolder() + "/").c_str(), nullptr);
    QebSetDefaultFileSystem(m_pRoot.Get());
    GameState::GetInstance()->Reset();
    GameState::GetInstance()->RequestState(kGameState_FrontEnd);
    GameState::GetInstance()->ApplyRequestedState();
    g_Calls = HookCalls();
    SaveGameMan::Hooks hooks;
    hooks.pfnSetVolumes = [](float fMusic, float, float, float fMaster) {
      g_Calls.volumes = {fMusic, fMaster};
    };
    hooks.pfnLoadRewards = [](const QebPlatform::Gamer&) { ++g_Calls.iRewards; };
    SaveGameMan::SetHooks(hooks);
    static const bool s_bClasses = [] {
      XCryptRegisterClasses();  // the persistence part's cipher
      QebClassManager::Start();
      return true;
    }();
    (void)s_bClasses;
    Saves().Clear();
    SaveGame::SetTemplate(nullptr);  // the shipped template
    SaveGame::Initialise();
    Platform::Initialise();
    ASSERT_TRUE(PumpUntil([] { return Platform::GetPumpStep() == Platform::kStep_Watch; }));
    ASSERT_EQ(Platform::GetStorage().GetResult(), QebPlatform::kResult_Running);
  }
  void TearDown() override {
    Saves().Clear();
    SaveGameMan::SetHooks({});
    EXPECT_TRUE(test_support::ShutDownPlatform());
    GameState::GetInstance()->Reset();
    QebSetDefaultFileSystem(m_pFiles);
    if (m_pFiles) m_pFiles->Release();
    if (m_bHadData)
      setenv("XDG_DATA_HOME", m_strOldData.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    fs::remove_all(m_Home);
  }
  static SaveGameMan& Saves() { return *SaveGameMan::GetInstance(); }
  static bool PumpUntil(const std::function<bool()>& condition) {
    return test_support::PumpPlatformUntil(condition);
  }
  // Logic ticks of the manager, with the platform answering, until idle.
  static bool TickUntilIdle() {
    for (int i = 0; i < 10000; ++i) {
      Saves().LogicalUpdate(0.0f);
      if (Saves().IsIdle()) return true;
      Platform::Pump(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  fs::path Remote(uint64_t uCode, const char* pszFile) const {
    return m_Home / "zarns/users" / std::to_string(uCode) / "remote" / pszFile;
  }
  // A gamer signed in and loaded, as the sign-in does it.
  static void SignIn(const Gamer& gamer) {
    Saves().SetUpGamer(gamer);
    Saves().LoadGamer(gamer, true);
    ASSERT_TRUE(TickUntilIdle()) << Saves().GetStateName();
  }
  // The run ends and a new one starts: the data in memory is gone.
  static void Restart() {
    Saves().Clear();
    SaveGame::Initialise();
    g_Calls.volumes.clear();
  }
  static void SaveAndWait() {
    Saves().SaveAll();
    ASSERT_TRUE(TickUntilIdle()) << Saves().GetStateName();
  }

  fs::path m_Home;
  std::string m_strOldData;
  bool m_bHadData = false;
  IXStorage* m_pFiles = nullptr;
  QebPtr<XMultiStorage> m_pRoot;
};

TEST_F(SaveGameManTest, ANewGamersTemplateIsItsFirstSaveAndTheNextRunLoadsItAndPushesItsVolumes) {
  const Gamer gamer = Gamer::CreateLocal(4101);
  SignIn(gamer);
  // No file: nothing pushed into the game, the progress managers told, and
  // the template written as the first save (no previous generation yet).
  EXPECT_TRUE(g_Calls.volumes.empty());
  EXPECT_GE(g_Calls.iRewards, 1);
  EXPECT_TRUE(Saves().IsSaveEnabled(gamer));
  EXPECT_EQ(Saves().GetLastWritten(), std::vector<uint64_t>{4101});
  ASSERT_TRUE(fs::exists(Remote(4101, "MainData.dat")));
  EXPECT_TRUE(fs::exists(Remote(4101, "version.dat")));
  EXPECT_TRUE(fs::exists(Remote(4101, "special.dat")));
  EXPECT_FALSE(fs::exists(Remote(4101, "MainDataPrev.dat")));
  const std::vector<uint8_t> first = ReadBytes(Remote(4101, "MainData.dat"));
  EXPECT_EQ(first.size(), SaveGameMan::kFixedSaveSize);
  EXPECT_NE(std::string(first.begin(), first.begin() + 8), "MainFile");  // enciphered
  EXPECT_NE(MainText(Deciphered(first)).find("VersionName = \"dystopia\""), std::string::npos);

  // Unchanged data writes nothing.
  SaveAndWait();
  EXPECT_TRUE(Saves().GetLastWritten().empty());
  SaveGameHelper::SetMusicVolume(4101, 0.25f);
  SaveAndWait();
  EXPECT_EQ(Saves().GetLastWritten(), std::vector<uint64_t>{4101});
  // The generation before went along.
  EXPECT_EQ(MainText(ReadBytes(Remote(4101, "MainDataPrev.dat"))), MainText(Deciphered(first)));

  Restart();
  SignIn(gamer);
  EXPECT_FALSE(Saves().HasLoadFailed(gamer));
  ASSERT_EQ(g_Calls.volumes.size(), 2u);
  EXPECT_FLOAT_EQ(g_Calls.volumes[0], 0.25f);
  EXPECT_FLOAT_EQ(g_Calls.volumes[1], 1.0f);  // master
  EXPECT_FALSE(SaveData::IsChanged(4101));
}

// A gamer whose load is asked while the platform's storage is still
// opening (a busy machine's platform thread answers the open late): the
// load waits for the storage to run, so the gamer is neither told its
// save is unusable nor left with saving off.
TEST_F(SaveGameManTest, ALoadAskedWhileTheStorageIsStillOpeningWaitsForItToRun) {
  const Gamer gamer = Gamer::CreateLocal(4151);
  SignIn(gamer);
  ASSERT_TRUE(fs::exists(Remote(4151, "MainData.dat")));
  SaveGameHelper::SetMusicVolume(4151, 0.5f);
  SaveAndWait();
  Restart();
  // The platform anew, stopped while its storage's open is on its way: its
  // answer is taken only by the next pumps.
  ASSERT_TRUE(test_support::ShutDownPlatform());
  Platform::Initialise();
  ASSERT_TRUE(PumpUntil([] { return Platform::GetPumpStep() == Platform::kStep_WaitStorage; }));
  ASSERT_EQ(Platform::GetStorage().GetResult(), QebPlatform::kResult_Pending);
  Saves().SetUpGamer(gamer);
  Saves().LoadGamer(gamer, true);
  for (int i = 0; i < 3; ++i) Saves().LogicalUpdate(0.0f);
  ASSERT_TRUE(TickUntilIdle()) << Saves().GetStateName();
  EXPECT_EQ(Platform::GetStorage().GetResult(), QebPlatform::kResult_Running);
  EXPECT_FALSE(Saves().HasLoadFailed(gamer));
  EXPECT_TRUE(Saves().IsSaveEnabled(gamer));
  ASSERT_EQ(g_Calls.volumes.size(), 2u);
  EXPECT_FLOAT_EQ(g_Calls.volumes[0], 0.5f);
}

// The platform signed nobody in by the time the saves were set up: the
// first gamer it signs in later is set up and loaded once the manager is
// idle, and only once; one the start screen registered in between is not
// loaded again; a cleared manager awaits nobody.
Gamer g_LateGamer;
TEST_F(SaveGameManTest, AGamerSignedInAfterTheStartUpIsLoadedOnceTheManagerIsIdle) {
  SaveGameMan::Hooks hooks = SaveGameMan::GetHooks();
  hooks.pfnSignedInGamer = [] { return g_LateGamer; };
  SaveGameMan::SetHooks(hooks);
  g_LateGamer = Gamer();
  Saves().AwaitSignIn();
  for (int i = 0; i < 5; ++i) Saves().LogicalUpdate(0.0f);
  EXPECT_TRUE(Saves().IsAwaitingSignIn());
  EXPECT_EQ(g_Calls.iRewards, 0);

  g_LateGamer = Gamer::CreateLocal(4901);
  Saves().LogicalUpdate(0.0f);
  EXPECT_FALSE(Saves().IsAwaitingSignIn());
  EXPECT_TRUE(Saves().IsGamerRegistered(g_LateGamer));
  ASSERT_TRUE(TickUntilIdle()) << Saves().GetStateName();
  // Loaded and applied as a gamer signed in at start-up is: a new one's
  // template is its first save.
  const int iLoaded = g_Calls.iRewards;
  EXPECT_GT(iLoaded, 0);
  EXPECT_TRUE(fs::exists(Remote(4901, "MainData.dat")));
  for (int i = 0; i < 5; ++i) Saves().LogicalUpdate(0.0f);
  EXPECT_EQ(g_Calls.iRewards, iLoaded);  // not loaded again
  EXPECT_TRUE(Saves().IsIdle());

  // Registered by the start screen's claim before the manager looked.
  Restart();
  g_Calls.iRewards = 0;
  Saves().AwaitSignIn();
  const Gamer claimed = Gamer::CreateLocal(4902);
  SignIn(claimed);
  const int iClaimed = g_Calls.iRewards;
  ASSERT_GT(iClaimed, 0);
  g_LateGamer = claimed;
  for (int i = 0; i < 5; ++i) Saves().LogicalUpdate(0.0f);
  EXPECT_FALSE(Saves().IsAwaitingSignIn());
  EXPECT_TRUE(Saves().IsIdle());
  EXPECT_EQ(g_Calls.iRewards, iClaimed);

  Saves().AwaitSignIn();
  Saves().Clear();
  EXPECT_FALSE(Saves().IsAwaitingSignIn());
}

TEST_F(SaveGameManTest, TwoChangedGamersAreWrittenInRegistrationOrder) {
  const Gamer second = Gamer::CreateLocal(4202), first = Gamer::CreateLocal(4201);
  SignIn(second);
  SignIn(first);
  SaveGameHelper::SetSoundVolume(4201, 0.5f);
  SaveGameHelper::SetSoundVolume(4202, 0.5f);
  SaveAndWait();
  EXPECT_EQ(Saves().GetLastWritten(), (std::vector<uint64_t>{4202, 4201}));
}

TEST_F(SaveGameManTest, AMainDataTheManagerCannotUseStaysOnDiskAndSavingStopsUntilANewSave) {
  // MainData alone, then MainData and the generation before both damaged:
  // neither a save nor a second sign-in writes over them; the player's
  // "new save" does.
  for (const bool bPrevDamaged : {false, true}) {
    SCOPED_TRACE(bPrevDamaged ? "both damaged" : "MainData damaged");
    const uint64_t uCode = bPrevDamaged ? 4302 : 4301;
    const Gamer gamer = Gamer::CreateLocal(uCode);
    std::vector<uint8_t> garbage(5000, 0x5A);
    const std::vector<uint8_t> prevGarbage(SaveGameMan::kFixedSaveSize, 0xA5);
    WriteBytes(Remote(uCode, "MainData.dat"), garbage);
    if (bPrevDamaged) WriteBytes(Remote(uCode, "MainDataPrev.dat"), prevGarbage);
    WriteBytes(Remote(uCode, "version.dat"), {11, 0, 0, 0});
    SignIn(gamer);
    EXPECT_TRUE(Saves().HasLoadFailed(gamer));
    EXPECT_FALSE(Saves().IsSaveEnabled(gamer));
    EXPECT_TRUE(g_Calls.volumes.empty());  // the template stands in memory
    SaveGameHelper::SetMusicVolume(uCode, 0.1f);
    SaveAndWait();
    EXPECT_TRUE(Saves().GetLastWritten().empty());
    EXPECT_EQ(ReadBytes(Remote(uCode, "MainData.dat")), garbage);
    if (bPrevDamaged) {
      EXPECT_EQ(ReadBytes(Remote(uCode, "MainDataPrev.dat")), prevGarbage);
      // Signed in again: still the template, still nothing written.
      Restart();
      SignIn(gamer);
      EXPECT_TRUE(Saves().HasLoadFailed(gamer));
      SaveAndWait();
      EXPECT_TRUE(Saves().GetLastWritten().empty());
      EXPECT_EQ(ReadBytes(Remote(uCode, "MainData.dat")), garbage);
      EXPECT_EQ(ReadBytes(Remote(uCode, "MainDataPrev.dat")), prevGarbage);
    }
    // The player's own choice writes over it.
    Saves().CreateNewSave(gamer, false);
    ASSERT_TRUE(TickUntilIdle());
    EXPECT_EQ(Saves().GetLastWritten(), std::vector<uint64_t>{uCode});
    EXPECT_NE(MainText(Deciphered(ReadBytes(Remote(uCode, "MainData.dat")))), "");
    EXPECT_TRUE(Saves().IsSaveEnabled(gamer));
    if (bPrevDamaged) {
      // A new save has no generation before; the next save makes the new
      // one the generation before.
      EXPECT_EQ(ReadBytes(Remote(uCode, "MainDataPrev.dat")), prevGarbage);
      const std::vector<uint8_t> fresh = ReadBytes(Remote(uCode, "MainData.dat"));
      SaveGameHelper::SetMusicVolume(uCode, 0.3f);
      SaveAndWait();
      EXPECT_EQ(MainText(ReadBytes(Remote(uCode, "MainDataPrev.dat"))), MainText(Deciphered(fresh)));
    }
    Restart();
  }
}

TEST_F(SaveGameManTest, AnUnusableMainDataFallsBackToThePreviousGenerationAndTheNextSaveRepairsIt) {
  const Gamer gamer = Gamer::CreateLocal(4401);
  SignIn(gamer);  // the first save
  SaveGameHelper::SetMusicVolume(4401, 0.75f);
  SaveAndWait();  // the second: the first becomes the previous generation
  const std::vector<uint8_t> prev = ReadBytes(Remote(4401, "MainDataPrev.dat"));
  ASSERT_FALSE(prev.empty());
  // A cut file: its frame names more text than it has.
  std::vector<uint8_t> cut = ReadBytes(Remote(4401, "MainData.dat"));
  cut.resize(1000);
  WriteBytes(Remote(4401, "MainData.dat"), cut);
  Restart();
  SignIn(gamer);
  EXPECT_FALSE(Saves().HasLoadFailed(gamer));
  EXPECT_TRUE(Saves().IsSaveEnabled(gamer));
  ASSERT_EQ(g_Calls.volumes.size(), 2u);
  EXPECT_FLOAT_EQ(g_Calls.volumes[0], 1.0f);  // the first save's level
  EXPECT_TRUE(SaveData::IsChanged(4401));
  SaveAndWait();
  EXPECT_EQ(Saves().GetLastWritten(), std::vector<uint64_t>{4401});
  EXPECT_EQ(ReadBytes(Remote(4401, "MainDataPrev.dat")), prev);  // the good generation kept
  EXPECT_EQ(ReadBytes(Remote(4401, "MainData.dat")).size(), SaveGameMan::kFixedSaveSize);
  Restart();
  SignIn(gamer);
  EXPECT_FALSE(Saves().HasLoadFailed(gamer));
  EXPECT_FALSE(SaveData::IsChanged(4401));  // MainData itself read cleanly
}

TEST_F(SaveGameManTest, FilesOfAnUnknownVersionAreNeitherReadNorDeletedNorOverwritten) {
  const Gamer gamer = Gamer::CreateLocal(4501);
  SignIn(gamer);
  const std::vector<uint8_t> main = ReadBytes(Remote(4501, "MainData.dat"));
  WriteBytes(Remote(4501, "version.dat"), {12, 0, 0, 0});  // a newer build's
  Restart();
  SignIn(gamer);
  EXPECT_TRUE(Saves().HasLoadFailed(gamer));
  EXPECT_FALSE(Saves().IsSaveEnabled(gamer));
  SaveAndWait();
  EXPECT_EQ(ReadBytes(Remote(4501, "MainData.dat")), main);
  EXPECT_EQ(ReadBytes(Remote(4501, "version.dat")), (std::vector<uint8_t>{12, 0, 0, 0}));
}

TEST_F(SaveGameManTest, AnOlderVersionIsUpgradedOnLoadAndWrittenBackCurrent) {
  const Gamer gamer = Gamer::CreateLocal(4601);
  const std::string text =
      "MainFile = { VersionName = \"chickaboom\"; MainData = { MusicVolume = 0.3; } SlotList = { } }";
  std::vector<uint8_t> image;
  ASSERT_TRUE(SaveGameMan::BuildFileImage(std::vector<uint8_t>(text.begin(), text.end()), image));
  WriteBytes(Remote(4601, "MainData.dat"), image);  // a plain file of an older build
  WriteBytes(Remote(4601, "version.dat"), {10, 0, 0, 0});
  QebAssertCapture capture;  // step D says it supports nothing
  SignIn(gamer);
  EXPECT_TRUE(capture.HasExpression("Not Supported anymore"));
  ASSERT_EQ(g_Calls.volumes.size(), 2u);
  EXPECT_FLOAT_EQ(g_Calls.volumes[0], 0.3f);
  // Written back at once.
  EXPECT_EQ(Saves().GetLastWritten(), std::vector<uint64_t>{4601});
  EXPECT_FALSE(SaveData::IsChanged(4601));
  EXPECT_NE(MainText(Deciphered(ReadBytes(Remote(4601, "MainData.dat")))).find("VersionName = \"dystopia\""),
            std::string::npos);
  EXPECT_EQ(ReadBytes(Remote(4601, "MainDataPrev.dat")), image);  // the old file is the generation before
  EXPECT_EQ(ReadBytes(Remote(4601, "version.dat")), (std::vector<uint8_t>{11, 0, 0, 0}));
}

TEST_F(SaveGameManTest, AFailedWriteStopsThatGamersSavesUntilTheyAreEnabledAgain) {
  const Gamer gamer = Gamer::CreateLocal(4701);
  SignIn(gamer);
  // A folder where the writer's temporary goes: every write of the file fails.
  fs::create_directories(Remote(4701, "MainData.dat.tmp"));
  SaveGameHelper::SetMusicVolume(4701, 0.2f);
  SaveAndWait();
  EXPECT_FALSE(Saves().IsSaveEnabled(gamer));
  EXPECT_TRUE(Saves().GetLastWritten().empty());
  SaveAndWait();  // skipped, not retried
  EXPECT_TRUE(SaveData::IsChanged(4701));
  fs::remove(Remote(4701, "MainData.dat.tmp"));
  Saves().SetSaveEnabled(gamer, true);
  ASSERT_TRUE(TickUntilIdle());
  EXPECT_EQ(Saves().GetLastWritten(), std::vector<uint64_t>{4701});
  EXPECT_FALSE(SaveData::IsChanged(4701));
}

TEST_F(SaveGameManTest, ASaveWaitsForTheProgressPassesAndRequestsWhileBusyAreReported) {
  SaveGameMan::Hooks hooks = SaveGameMan::GetHooks();
  hooks.pfnPrepareSave = [] { g_Calls.passes.push_back("prepare"); };
  hooks.pfnIsSavePassComplete = [] { return g_Calls.bCriteriaDone; };
  hooks.pfnBeginSavePass = [] { g_Calls.passes.push_back("milestones"); };
  hooks.pfnIsMilestonePassComplete = [] { return g_Calls.bMilestonesDone; };
  hooks.pfnWriteProgress = [] { g_Calls.passes.push_back("write"); };
  SaveGameMan::SetHooks(hooks);
  // With no gamer nothing happens at all.
  Saves().SaveAll();
  EXPECT_TRUE(Saves().IsIdle());
  EXPECT_TRUE(g_Calls.passes.empty());
  const Gamer gamer = Gamer::CreateLocal(4801);
  Saves().SetUpGamer(gamer);
  Saves().SaveAll();
  for (int i = 0; i < 5; ++i) Saves().LogicalUpdate(0.0f);
  EXPECT_STREQ(Saves().GetStateName(), "UpdateSaveCriteria");
  {
    // Reported, and the request goes on (the passes start over).
    QebAssertCapture capture;
    Saves().SaveAll();
    EXPECT_TRUE(capture.HasExpression("IsIdle()"));
  }
  g_Calls.bCriteriaDone = true;
  Saves().LogicalUpdate(0.0f);
  EXPECT_STREQ(Saves().GetStateName(), "UpdateSaveMilestones");
  Saves().LogicalUpdate(0.0f);
  EXPECT_STREQ(Saves().GetStateName(), "UpdateSaveMilestones");
  g_Calls.bMilestonesDone = true;
  Saves().LogicalUpdate(0.0f);
  EXPECT_EQ(g_Calls.passes, (std::vector<std::string>{"prepare", "prepare", "milestones", "write"}));
  // The gamer was never enumerated: its file cannot be written yet.
  QebAssertCapture capture;
  ASSERT_TRUE(TickUntilIdle());
  EXPECT_TRUE(capture.HasExpression("Empty FileEnum"));
  EXPECT_FALSE(fs::exists(Remote(4801, "MainData.dat")));
  {
    QebAssertCapture twice;
    Saves().AddGamer(gamer);
    EXPECT_TRUE(twice.HasExpression("m_SaveSettings.SearchItem(Gamer) == ~0u"));
  }
}

}  // namespace
