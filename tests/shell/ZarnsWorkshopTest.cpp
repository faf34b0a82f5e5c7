// The workshop as `zarns` reaches it: the normal start, headless, against a
// loopback store service of the test's own whose workshop holds a landscape
// and a level the program's store user is subscribed to. The main menu's
// Workshop and its "Check for Updates" list the subscriptions and find
// both out of date; Yes downloads them: the landscape is written with its
// title in its header, the level's package is unpacked into its folder, its
// description patched with the store's ids and its group loaded, and the
// dialog says the downloads are complete; OK closes it. "/WORKSHOPSYNC"
// does the same at start-up without the menu, and later starts remove a
// level the player is no longer subscribed to.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/game/netplay/UGCTestSupport.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

// The program is the service's first user.
constexpr uint64_t kProgramUser = 0x0110000100000001ull;
constexpr const char* kDialog = "UICB_Scene_SteamWorkshop: the dialog reads ";

void WriteServiceFile(const test_support::StoreServiceProcess& service, const std::string& strPath,
                      const std::string& strBytes) {
  const fs::path path = fs::path(service.GetFolder()) / strPath;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << strBytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(ZarnsWorkshopTest, CheckForUpdatesAgainstTheStoreServiceDownloadsAndInstallsTheSubscribedItems) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  // A landscape (its first 8 bytes its header) and a level (a zip of its
  // description), both last updated long before anything is installed.
  WriteServiceFile(service, "workshop/101/item.txt",
                   "title Dunes\ntags Landscape\nupdated 1000\npackage dunes.lnd\n");
  WriteServiceFile(service, "workshop/101/dunes.lnd", std::string("LAND\0\0\0\0", 8) + "heights");
  WriteServiceFile(service, "workshop/202/item.txt",
                   "title Hill\ndescription A hill.\ntags Level\nupdated 1000\npackage hill.ugc\npreview hill.png\n");
  const std::vector<uint8_t> zip = ugctest::StoredZip(
      {{"CustomUGC.udf", "D = { Header = { Version = 9; AssetGID = \"UGC_1\"; } UGC_1 = { Type = \"UGCMission\"; "
                         "Mission = { Name = \"Hill\"; MappedPath = \"\"; } } }\n"}});
  WriteServiceFile(service, "workshop/202/hill.ugc", std::string(zip.begin(), zip.end()));
  WriteServiceFile(service, "workshop/202/hill.png", "preview");
  WriteServiceFile(service, "users/" + std::to_string(kProgramUser) + "/subscribed.txt", "101\n202\n");

  ScratchData data("workshop_service");
  // At the menu, 100 frames after it is shown (it comes after the boot's
  // threaded preload, thousands of frames later on a loaded machine than on
  // a quiet one): Down, Left to Workshop, Enter; "Check for Updates"; then,
  // the check long done, Left to Yes and Enter; the downloads long done,
  // OK. The service answers in wall-clock time while the headless frames
  // run as fast as they can: a menu frame of the sanitised build takes
  // about 0.15 ms on a core of its own (6,500 a second), so 4,000 frames
  // are well under a second, a thin margin for a loaded machine to wake the
  // service and the program's socket for the list's and the downloads'
  // round trips. The waits are some 4.5 quiet seconds of frames. They are
  // not stretched by the load factor: load slows the frames as it slows the
  // service, so a count of frames already lasts longer on a busy machine,
  // and a count multiplied by the factor as well would last the square.
  constexpr uint32_t uWait = 30000;
  std::string strKeys;
  shelltest::AddKeyPresses(strKeys, 4000, {208, 203, 28});
  shelltest::AddKeyPresses(strKeys, 4300, {28});
  shelltest::AddKeyPresses(strKeys, 4300 + uWait, {203, 28});
  shelltest::AddKeyPresses(strKeys, 4300 + 2 * uWait, {28});
  shelltest::PrepareNormalStart(data, shelltest::WaitingForEachScene(strKeys, {shelltest::kMainMenuKeys}).c_str());
  const int iSeconds = static_cast<int>(90.0 * shelltest::LoadFactor());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  const std::string strComplete = std::string(kDialog) + "\"FE.Downloading.Completed.Title\"";
  const std::string strClosed = std::string(kDialog) + "\"FE.Title.Updating\"";
  const RunResult run = data.RunUntil({}, {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 3.0 * iSeconds,
                                      [&](const std::string& strOutput) {
                                        const size_t uAt = strOutput.find(strComplete);
                                        return uAt != std::string::npos && strOutput.find(strClosed, uAt) != std::string::npos;
                                      });
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  const std::string& strOutput = run.strOutput;
  EXPECT_EQ(strOutput.find("UGCManager: least form"), std::string::npos);
  shelltest::ExpectInOrder(
      strOutput, {"store: logged on to the store service at ",
                  "UGCManager: the workshop is the store service's: subscribed items are listed and downloaded",
                  "UICB_Scene_Home: entered", strClosed,  // the check opens the dialog as it shows checking
                  std::string(kDialog) + "\"FE.Updates.Available.Title\"",
                  std::string(kDialog) + "\"FE.Downloading.Title\"", strComplete, strClosed});
  EXPECT_NE(strOutput.find("UGCDownloadHandler: item 101, a landscape, installed as root:/SubscribedLandscapes/101.ugc"),
            std::string::npos)
      << strOutput;
  EXPECT_NE(strOutput.find("UGCDownloadHandler: item 202 installed in userLevels:/202 (its groups loaded)"),
            std::string::npos)
      << strOutput;
  EXPECT_EQ(strOutput.find("Network Error"), std::string::npos);
  // What the service was asked for.
  const std::string strService = service.GetLog();
  EXPECT_NE(strService.find("listed 2 of its 2 subscribed items from 0"), std::string::npos) << strService;
  EXPECT_NE(strService.find("item 101 package \"dunes.lnd\" (15 bytes) sent"), std::string::npos) << strService;
  EXPECT_NE(strService.find("item 202 preview \"hill.png\" (7 bytes) sent"), std::string::npos) << strService;
  EXPECT_NE(strService.find("item 202 package \"hill.ugc\""), std::string::npos) << strService;
  // What was installed: the landscape with its title's length in bytes 4
  // to 7 and the title after them; the level's package, preview and
  // unpacked, patched description.
  EXPECT_EQ(ReadFile(data.Data() / "SubscribedLandscapes" / "101.ugc"),
            std::string("LAND\x05\0\0\0", 8) + "Dunes" + "heights");
  const fs::path levels = data.Data() / "WorkshopLevels";
  EXPECT_EQ(ReadFile(levels / "202.ugc"), std::string(zip.begin(), zip.end()));
  EXPECT_EQ(ReadFile(levels / "202.png"), "preview");
  const std::string strDescription = ReadFile(levels / "202" / "CustomUGC.udf");
  EXPECT_NE(strDescription.find("UGC_202"), std::string::npos) << strDescription;
  EXPECT_NE(strDescription.find("PFileID_t"), std::string::npos) << strDescription;
  EXPECT_NE(strDescription.find("\"202\""), std::string::npos) << strDescription;
}

// "/WORKSHOPSYNC" installs a subscribed landscape and level at start-up
// with no menu; the next run loads the level at boot, lists the
// subscriptions, removes nothing and plays the AutoExec match; once the
// level is unsubscribed, the run after removes its package, folder and
// group and keeps the landscape. Every run, stopped once its match has begun,
// ends through the clean shutdown.
TEST(ZarnsWorkshopTest, TheWorkshopSyncInstallsTheSubscriptionsAndALaterStartRemovesAnUnsubscribedLevel) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  WriteServiceFile(service, "workshop/101/item.txt", "title Dunes\ntags Landscape\nupdated 1000\npackage dunes.lnd\n");
  WriteServiceFile(service, "workshop/101/dunes.lnd", std::string("LAND\0\0\0\0", 8) + "heights");
  WriteServiceFile(service, "workshop/202/item.txt", "title Hill\ntags Level\nupdated 1000\npackage hill.ugc\n");
  const std::vector<uint8_t> zip = ugctest::StoredZip(
      {{"CustomUGC.udf", "D = { Header = { Version = 9; AssetGID = \"UGC_1\"; } UGC_1 = { Type = \"UGCMission\"; "
                         "Mission = { Name = \"Hill\"; MappedPath = \"\"; } } }\n"}});
  WriteServiceFile(service, "workshop/202/hill.ugc", std::string(zip.begin(), zip.end()));
  const std::string strSubscribed = "users/" + std::to_string(kProgramUser) + "/subscribed.txt";
  WriteServiceFile(service, strSubscribed, "101\n202\n");

  ScratchData data("workshop_sync", ScratchData::Copy::kHardLinks);
  // Every run logs on as the same store user, whose subscriptions and
  // cloud files the service keeps between runs.
  std::string strStore = ReadFile(data.Data() / "PlatformStore.txt");
  const size_t uAppId = strStore.find("app_id = 480;");
  ASSERT_NE(uAppId, std::string::npos);
  char szUser[32];
  std::snprintf(szUser, sizeof szUser, "0x%016llX", static_cast<unsigned long long>(kProgramUser));
  strStore.insert(uAppId, std::string("store_user_id = ") + szUser + ";\n  ");
  data.Write("PlatformStore.txt", strStore);
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + service.GetSocket()};
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  const std::string kSynced = "UGCStartupSync: the unsubscribed levels are ";
  const std::string kCloudSave = "wrote the cloud file \"MainData.dat\"";
  // Each run is stopped (SIGTERM, through the game's clean shutdown) once
  // the sync is over and the match has begun its first turn; the first once
  // the service also holds the player's save. The match itself is the
  // first match, which plays on for minutes and shows nothing more here.
  const auto RunToTheMatch = [&](std::vector<std::string> args, bool bCloudSave) {
    const RunResult run = data.RunUntil(args, env, 240.0 * dFactor, [&](const std::string& strOutput) {
      return strOutput.find(kSynced) != std::string::npos && strOutput.find("round 1 starts") != std::string::npos &&
             strOutput.find("TurnLogic: turn 1,") != std::string::npos &&
             (!bCloudSave || service.GetLog().find(kCloudSave) != std::string::npos);
    });
    EXPECT_NE(run.strOutput.find(kSynced), std::string::npos) << run.strOutput;
    EXPECT_NE(run.strOutput.find("TurnLogic: turn 1,"), std::string::npos) << run.HowFar();
    EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
    return run;
  };
  const fs::path levels = data.Data() / "WorkshopLevels";
  const fs::path landscape = data.Data() / "SubscribedLandscapes" / "101.ugc";

  // 1. The sync: list, download both, remove nothing.
  const RunResult sync = RunToTheMatch({"/WORKSHOPSYNC"}, true);
  ASSERT_FALSE(sync.bHung) << sync.HowFar() << sync.strOutput;
  shelltest::ExpectInOrder(sync.strOutput,
                           {"UGCStartupSync: listing the subscribed items (/WORKSHOPSYNC",
                            "UGCStartupSync: 2 subscribed items listed", "UGCStartupSync: downloading 2 item(s)",
                            "UGCStartupSync: the downloads are finished, every item installed",
                            kSynced + "removed"});
  EXPECT_NE(sync.strOutput.find("UGCDownloadHandler: item 101, a landscape, installed as root:/SubscribedLandscapes/101.ugc"),
            std::string::npos);
  EXPECT_NE(sync.strOutput.find("UGCDownloadHandler: item 202 installed in userLevels:/202 (its groups loaded)"),
            std::string::npos);
  EXPECT_EQ(sync.strOutput.find("UGCManager: the unsubscribed level"), std::string::npos);
  EXPECT_EQ(ReadFile(landscape), std::string("LAND\x05\0\0\0", 8) + "Dunes" + "heights");
  EXPECT_TRUE(fs::exists(levels / "202" / "CustomUGC.udf"));
  // The player's save is the store's user's: its files are the service's
  // cloud files, none in the local folder.
  const fs::path cloud = fs::path(service.GetFolder()) / "users" / std::to_string(kProgramUser) / "remote";
  std::string strCloud;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(cloud, ec)) strCloud += entry.path().filename().string() + " ";
  std::string strLocal;
  for (const auto& entry : fs::recursive_directory_iterator(data.User() / "zarns/users", ec))
    strLocal += entry.path().string() + " ";
  EXPECT_NE(strCloud.find("MainData.dat"), std::string::npos) << "cloud: " << strCloud << " local: " << strLocal;
  EXPECT_NE(strCloud.find("version.dat"), std::string::npos) << strCloud;
  EXPECT_EQ(strLocal.find("MainData.dat"), std::string::npos) << strLocal;
  EXPECT_NE(service.GetLog().find(kCloudSave), std::string::npos) << service.GetLog();

  // 2. A plain start: the level is loaded once at boot, nothing is
  // downloaded or removed, and the AutoExec match plays.
  const RunResult next = RunToTheMatch({}, false);
  ASSERT_FALSE(next.bHung) << next.HowFar() << next.strOutput;
  EXPECT_EQ(shelltest::CountIn(next.strOutput, "UGCManager: the user content of userLevels:/202 is loaded"), 1u) << next.strOutput;
  shelltest::ExpectInOrder(next.strOutput, {"UGCStartupSync: listing the subscribed items",
                                            "UGCManager: the user content of userLevels:/202 is loaded",
                                            "UGCStartupSync: 2 subscribed items listed", kSynced + "removed"});
  EXPECT_EQ(next.strOutput.find("(/WORKSHOPSYNC"), std::string::npos);
  // The save the first run left in the cloud is the one this run loads.
  EXPECT_NE(next.strOutput.find("SaveGameMan: gamer " + std::to_string(kProgramUser) + " loaded, version "),
            std::string::npos)
      << next.strOutput;
  EXPECT_FALSE(fs::exists(data.User() / "zarns/users" / std::to_string(kProgramUser) / "remote" / "MainData.dat"));
  EXPECT_EQ(next.strOutput.find("UGCStartupSync: downloading"), std::string::npos);
  EXPECT_EQ(next.strOutput.find("UGCManager: the unsubscribed level"), std::string::npos);
  EXPECT_NE(next.strOutput.find("round 1 starts"), std::string::npos) << next.HowFar();
  EXPECT_TRUE(fs::exists(levels / "202.ugc"));

  // 3. Unsubscribed from the level: the next start removes it, package,
  // folder and group, and keeps the landscape.
  WriteServiceFile(service, strSubscribed, "101\n");
  const RunResult after = RunToTheMatch({}, false);
  ASSERT_FALSE(after.bHung) << after.HowFar() << after.strOutput;
  shelltest::ExpectInOrder(after.strOutput, {"UGCStartupSync: 1 subscribed item listed",
                                             "UGCManager: the unsubscribed level 202.ugc is removed with its folder "
                                             "and its group",
                                             kSynced + "removed"});
  EXPECT_FALSE(fs::exists(levels / "202.ugc"));
  EXPECT_FALSE(fs::exists(levels / "202"));
  EXPECT_TRUE(fs::exists(landscape));
}

// Without a store service the option has nothing to ask: it says so, and
// the AutoExec match plays as before.
TEST(ZarnsWorkshopTest, WithoutAStoreTheWorkshopSyncIsIgnoredAndTheMatchPlays) {
  ScratchData data("workshop_sync_offline", ScratchData::Copy::kHardLinks);
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  // Stopped once the match has begun its first turn: the option is one of
  // the start-up's, and the rest of the first match shows nothing more.
  const RunResult run = data.RunUntil({"/WORKSHOPSYNC"},
                                      {"ZARNS_STORE_SOCKET=" + (data.Root() / "nobody.sock").string()},
                                      240.0 * dFactor, [](const std::string& strOutput) {
                                        return strOutput.find("round 1 starts") != std::string::npos &&
                                               strOutput.find("TurnLogic: turn 1,") != std::string::npos;
                                      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_NE(run.strOutput.find("The argument \"/WORKSHOPSYNC\" is ignored: the store is offline"), std::string::npos)
      << run.strOutput;
  EXPECT_EQ(run.strOutput.find("UGCStartupSync:"), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("round 1 starts"), std::string::npos) << run.HowFar();
}

}  // namespace
