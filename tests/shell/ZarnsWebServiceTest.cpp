// The program against the web service of our own (tests/support) and the
// loopback store service: the normal start signs the player in, and at the
// main menu the web-service login is made with the store's ticket, which
// the web service checks with the store service; then the news list and
// each of its articles are fetched, and the remote configuration is held;
// the web analytics target posts the "GameBooted" hit to the service's
// collection address. Neither the token, nor the ticket, nor the
// envelope's keys show in the program's output. (No online match is played
// in this run, so match tracking is not part of it.)
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/WebServiceRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/StoreTicketCheck.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// Enter on the start screen, as the home scene's test presses it.
constexpr const char* kWebStartKeys = "# tick key state\n" ZARNS_START_SCREEN_KEYS;

// The web analytics target configured for the web service's collection
// address, before and after the login.
std::string WebAnalyticsConfig(const FakeWebService& web) {
  const std::string url = web.HostUrl(FakeWebService::kCollectPath);
  return "AnalyticsConfig =\n{\n    Google =\n    {\n        MainUrl = \"" + url + "\";\n        CollectionUrl = \"" +
         url + "\";\n        AppName = \"Zarns Test\";\n        AppID = \"UA-TEST-1\";\n        SendWait = 1;\n"
         "        Steam = true;\n    }\n}\n";
}

// The program's requests go to port 80 of their host: the web service
// listens there on a loopback address of this run's own (false when it
// cannot), names its host in the addresses it gives, and asks the store
// service whether a login's ticket is the user's.
bool ServeForTheStore(FakeWebService& web, const test_support::StoreServiceProcess& store) {
  if (web.GetPort() == 0) return false;
  web.SetHostInUrls(true);
  web.SetTicketCheck([&store](const std::string& identifier, const std::string& ticket) {
    return test_support::StoreTicketBelongs(store.GetSocket(), std::strtoull(identifier.c_str(), nullptr, 10),
                                            ticket);
  });
  return true;
}

TEST(ZarnsWebServiceTest, AtTheMenuThePlayerIsLoggedInTheNewsIsFetchedAndTheRemoteConfigurationHeld) {
  test_support::StoreServiceProcess store;
  ASSERT_TRUE(store.IsReady());
  FakeWebService web(shelltest::WebServiceAddress(), 80);
  if (!ServeForTheStore(web, store)) GTEST_SKIP() << "port 80 of " << web.HostUrl("") << " cannot be listened on here";
  web.SetNews("en", {{11, 1900000000, "Eleven", "[layout]1\\n[title]Eleven"},
                     {12, 1800000000, "Twelve", "[title]Twelve"},
                     {13, 1700000000, "Thirteen", "[title]Thirteen"}});
  web.SetGameConfig(R"({"motd": "from the test service"})");

  ScratchData data("web_service");
  shelltest::PrepareNormalStart(data, kWebStartKeys);
  data.Write("HttpConfig.txt", shelltest::WebHttpConfig(web));
  data.Write("AnalyticsConfig.txt", WebAnalyticsConfig(web));
  const int iSeconds = static_cast<int>(45.0 * shelltest::LoadFactor());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  const std::vector<std::string> kLines = {
      "NetServer: logged in to the web service", "NewsMan: the news list has 3 articles from the web service",
      "NewsMan: article 11 fetched", "NewsMan: article 12 fetched", "NewsMan: article 13 fetched",
      "RemoteConfig: the remote configuration is held"};
  const std::string kBootHit = "t=event&ea=GameBooted&ec=Game&an=Zarns%20Test&tid=UA-TEST-1&v=1&cid=";
  const auto batches = [&web] { return web.Find("POST", std::string(FakeWebService::kCollectPath) + "batch?z="); };
  // The run is asked to stop (SIGTERM, the program's own way out) once it
  // has logged every line below and the service has the boot's hit; the
  // wait's limit ends a run that never gets there.
  const RunResult run = data.RunUntil(
      {}, {"ZARNS_STORE_SOCKET=" + store.GetSocket()}, 3.0 * iSeconds, [&](const std::string& strOutput) {
        for (const std::string& strLine : kLines)
          if (strOutput.find(strLine) == std::string::npos) return false;
        for (const FakeWebService::Request& batch : batches())
          if (batch.body.find(kBootHit) != std::string::npos) return true;
        return false;
      });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_NE(run.strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << run.strOutput;
  const std::string& out = run.strOutput;
  for (const std::string& strLine : kLines) EXPECT_NE(out.find(strLine), std::string::npos) << strLine << "\n" << out;

  // What the web service saw: the directory, the login with the store's
  // ticket, the list, the three articles and the configuration.
  const std::string base = std::string(FakeWebService::kGamePath) + FakeWebService::kBasePath;
  EXPECT_EQ(web.Find("GET", FakeWebService::kDirectoryPath).size(), 1u);
  const auto logins = web.Find("POST", base + FakeWebService::kAuthPath);
  ASSERT_FALSE(logins.empty());
  const std::string ticket = FakeWebService::Member(logins.back().body, "ticket");
  EXPECT_EQ(ticket.size(), 2u * sys::kStoreTicketSize);
  EXPECT_EQ(web.Find("GET", base + "news?language=en").size(), 1u);
  for (const char* psz : {"news/11", "news/12", "news/13"}) {
    EXPECT_FALSE(web.Find("GET", base + psz).empty()) << psz;
  }
  EXPECT_EQ(web.Find("GET", base + "config").size(), 1u);

  // The analytics: the boot's hit, under the signed-in player's id, with
  // the protocol's parameters in order and every value encoded.
  bool bBooted = false;
  for (const FakeWebService::Request& batch : batches()) {
    const size_t uAt = batch.body.find(kBootHit);
    if (uAt == std::string::npos) continue;
    bBooted = true;
    const std::string line = batch.body.substr(uAt, batch.body.find('\n', uAt) - uAt);
    const size_t uCid = line.find("&cid=") + 5;
    const std::string cid = line.substr(uCid, line.find('&', uCid) - uCid);
    EXPECT_NE(cid, "0") << line;
    EXPECT_EQ(line.substr(line.find('&', uCid)).rfind("&av=Steam&ua=Zarns%20Test%2fSteam", 0), 0u) << line;
    EXPECT_EQ(batch.Header("user-agent"), "user_agent_string");
  }
  EXPECT_TRUE(bBooted) << "no GameBooted hit among " << web.GetRequests().size() << " requests\n" << out;

  // Secrets stay out of the output.
  const std::string identifier = FakeWebService::Member(logins.back().body, "identifier");
  EXPECT_EQ(out.find(FakeWebService::TokenOf(identifier, 1)), std::string::npos);
  EXPECT_EQ(out.find("tok-"), std::string::npos);
  if (!ticket.empty()) {
    EXPECT_EQ(out.find(ticket), std::string::npos);
  }
  for (const char* pszKey : {"QebEnvelopeCipherKeyForZarns2026", "QebEnvelopeAuthKeyForZarnsWeb026"}) {
    EXPECT_EQ(out.find(pszKey), std::string::npos) << pszKey;
  }
}

// The main menu's News in a window, against the web service: the news list
// is asked for and received with its three articles, and the page shows
// their titles, newest first (before the two default articles, which are
// older), as the golden picture
// tests/shell/golden/NewsScene.png shows it. Enter on the first row follows
// its https link: the platform's "CommunityPlaceReq" reaches the shell,
// which hands the address to the desktop (here the test's hook records it,
// ZARNS_RECORD_OPENED_LINKS). The second row's plain http link and the
// third's, longer than a line of the article may be, are refused, each with
// a log line, and neither reaches the desktop.
TEST(ZarnsWebServiceTest, InAWindowTheMainMenusNewsShowsTheArticlesAsTheGoldenPictureAndOpensOnlyTheHttpsLink) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::StoreServiceProcess store;
  ASSERT_TRUE(store.IsReady());
  FakeWebService web(shelltest::WebServiceAddress(), 80);
  if (!ServeForTheStore(web, store)) GTEST_SKIP() << "port 80 of " << web.HostUrl("") << " cannot be listened on here";
  const std::string kOpened = "https://news.example.com/tournament?from=zarns";
  const std::string kTooLong = "https://news.example.com/" + std::string(2100, 'a');
  web.SetNews("en", {{21, 1900000000, "Tournament Weekend", "[layout]1\\n[title]Tournament Weekend\\n[link]" + kOpened},
                     {22, 1800000000, "Patch Notes", "[title]Patch Notes\\n[link]http://news.example.com/patch"},
                     {23, 1790000000, "Long Story", "[title]Long Story\\n[link]" + kTooLong}});

  ScratchData data("web_news_scene");
  std::string strKeys = kWebStartKeys;
  const auto press = [&strKeys](uint32_t uTick, std::initializer_list<uint32_t> keys) {
    shelltest::AddKeyPresses(strKeys, uTick, keys);
  };
  constexpr uint32_t kDown = 0xD0, kUp = 0xC8, kRight = 0xCD, kEnter = 0x1C;
  press(2200, {kDown, kDown, kDown, kRight, kEnter});  // to News, Enter
  press(2600, {kUp, kEnter});                          // the first row: its https link
  press(2700, {kDown, kEnter});                        // the second: http
  press(2800, {kDown, kEnter});                        // the third: cut short
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  data.Write("HttpConfig.txt", shelltest::WebHttpConfig(web));
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() +
                                "\n");
  const std::filesystem::path opened = data.Root() / "opened_links.txt";
  const std::filesystem::path picture = data.Root() / "user" / "zarns" / "Screenshots" / "Frame002550.png";
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(
      data, server.GetDisplay(), "2550,3000", "Frame003000.png", bSent, false,
      {"ZARNS_STORE_SOCKET=" + store.GetSocket(), "ZARNS_RECORD_OPENED_LINKS=" + opened.string()});
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  const std::string& out = run.strOutput;

  // The list asked for and received, and each article, before the page
  // opened; the picture after.
  size_t uAt = 0;
  for (const char* pszStep :
       {"NewsMan: the news list is asked for from the web service",
        "NewsMan: the news list has 3 articles from the web service", "Flow scene 'News' entered",
        "as Frame002550.png"}) {
    const size_t uStep = out.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << out;
    uAt = uStep;
  }
  for (const char* pszLine :
       {"NewsMan: article 21 fetched", "NewsMan: article 22 fetched", "NewsMan: article 23 fetched"})
    EXPECT_LT(out.find(pszLine), out.find("Flow scene 'News' entered")) << pszLine << "\n" << out;
  const std::string base = std::string(FakeWebService::kGamePath) + FakeWebService::kBasePath;
  EXPECT_EQ(web.Find("GET", base + "news?language=en").size(), 1u);
  goldentest::ExpectGoldenPicture(picture, "NewsScene.png", "in_a_window", 3, 0.005);

  // Only the https link reached the desktop, once; the others were refused
  // where the article's link is followed, and said so.
  std::ifstream in(opened);
  std::ostringstream record;
  record << in.rdbuf();
  EXPECT_EQ(record.str(), kOpened + "\n") << out;
  EXPECT_NE(out.find("Web page recorded, not opened (ZARNS_RECORD_OPENED_LINKS): " + kOpened), std::string::npos)
      << out;
  for (const char* pszArticle : {"22", "23"})
    EXPECT_NE(out.find(std::string("nds_news: the link of article ") + pszArticle + " is not opened"),
              std::string::npos)
        << pszArticle << "\n" << out;
  EXPECT_EQ(out.find("http://news.example.com/patch"), std::string::npos) << "the refused link is not logged";
  EXPECT_TRUE(store.Stop());
}

}  // namespace
