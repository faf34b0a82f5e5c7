// The workshop as `zarns` reaches it: the normal start, headless, against a
// loopback store service of the test's own whose workshop holds a landscape
// and a level the program's store user is subscribed to. The main menu's
// Workshop and its "Check for Updates" list the subscriptions and find
// both out of date; Yes downloads them: the landscape is written with its
// title in its header, the level's package is unpacked into its folder, its
// description patched with the store's ids and its group loaded, and the
// dialog says the downloads are complete; OK closes it.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/game/netplay/UGCTestSupport.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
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
  // At the menu: Down, Left to Workshop, Enter; "Check for Updates"; then,
  // the check long done, Left to Yes and Enter; the downloads long done,
  // OK. The service answers in wall-clock time while the headless frames
  // run as fast as they can: the waits, in frames, stretch with the load.
  const uint32_t uWait = static_cast<uint32_t>(4000.0 * shelltest::LoadFactor());
  std::string strKeys = "# tick key state\n900 28 down\n910 28 up\n";
  shelltest::AddKeyPresses(strKeys, 4000, {208, 203, 28});
  shelltest::AddKeyPresses(strKeys, 4300, {28});
  shelltest::AddKeyPresses(strKeys, 4300 + uWait, {203, 28});
  shelltest::AddKeyPresses(strKeys, 4300 + 2 * uWait, {28});
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  const int iSeconds = static_cast<int>(90.0 * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + std::to_string(iSeconds) +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  const std::string strComplete = std::string(kDialog) + "\"FE.Downloading.Completed.Title\"";
  const std::string strClosed = std::string(kDialog) + "\"FE.Title.Updating\"";
  const RunResult run = data.RunUntil({}, {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 3.0 * iSeconds,
                                      [&](const std::string& strOutput) {
                                        const size_t uAt = strOutput.find(strComplete);
                                        return uAt != std::string::npos && strOutput.find(strClosed, uAt) != std::string::npos;
                                      });
  ASSERT_FALSE(run.bHung) << run.strOutput;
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

}  // namespace
