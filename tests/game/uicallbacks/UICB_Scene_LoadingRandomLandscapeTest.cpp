// The multiplayer loading screen: its record as static storage builds it
// and as every reset leaves it; its loading states over a lobby's match
// (the fade-in, the match set-up built or received and its landscape
// fields checked, the wait for the world and the round, the fade-off); and
// a failed load, which plays the fade-off once and goes no further.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "LobbyFieldsTestSupport.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DTex.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_LoadingRandomLandscape.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/world/RLGRules.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XGoogleAnalyticsManagerImpl.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/support/FakeWebClient.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ThemeGroups.h"

namespace {

namespace scene = UICB_Scene_LoadingRandomLandscape;

void ExpectStartUpRecord(const UICB_LoadingRandomLandscapeData& data, const char* pszWhen) {
  EXPECT_STREQ(data.m_LevelName.c_str(), "Zoru2Zarovu") << pszWhen;
  EXPECT_TRUE(data.m_Path.IsEmpty()) << pszWhen;
  EXPECT_EQ(data.m_pFlowScene, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pScene, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pCaller, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pFadePoly, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pLoadingTexture, nullptr) << pszWhen;
  EXPECT_EQ(data.m_pDownloadHandler, nullptr) << pszWhen;
  EXPECT_EQ(data.m_uLevelId, 0u) << pszWhen;
  EXPECT_EQ(data.m_iMatchSpecResult, UICB_LoadingRandomLandscapeData::kMatchSpec_Waiting) << pszWhen;
  for (bool bFlag :
       {data.m_bMatchSpecApplied, data.m_bWorldLoadStarted, data.m_bWaterReleased, data.m_bGenerationKicked,
        data.m_bLoadingAdvanced, data.m_bWorldReady, data.m_bFadeOffStarted, data.m_bInMatchRequested})
    EXPECT_FALSE(bFlag) << pszWhen;
}

// A lobby of two computer players over the jungle theme, whose rules the
// match set-up takes; the scene with its fade and loading picture.
class RandomLandscapeLoadingTest : public uicbtest::LobbyFieldsTest {
 protected:
  void SetUp() override {
    uicbtest::LobbyFieldsTest::SetUp();
    m_Themes.Add("jungle", {{"jungle_isle_a", "jungle_isle_b"}, {"jungle_cave_a"}});
    m_pFade = Item("Fade_Poly");
    Event(m_pFade, UICB_SceneSupport::kEvent_User1);
    Event(m_pFade, UICB_SceneSupport::kEvent_User2);
    Item("TEX_Loading_01", nullptr, VI2UI_TYPE_TEXTURE);
    Net().SetCurrentOptionList(1);
    for (int i = 0; i < 2; ++i) ASSERT_GE(Net().AddLocalCpuPlayer(), 0);
    Net().SelectOption(static_cast<uint32_t>(Net().GetLobbyPlayerOptionId(1)), 1);
    Net().SetLobbyType(NetSetup::kLobbyType_Local);
    RLGRules& rules = *RLGRules::GetInstance();
    rules.SetTheme(XString("jungle"));
    rules.SetThemeTemplate(XString("jungle_isle_b"));
    rules.SetWorldSeed(1234u);
    rules.SetWorldOptions(true, 1);
    scene::Reset();
  }
  void TearDown() override {
    scene::Reset();
    MatchSpec::Kill();
    uicbtest::LobbyFieldsTest::TearDown();
  }
  void Send(int32_t iMessage) {
    EXPECT_EQ(UICBInterface_ALL_SCENE::UICallback_LoadingRandomLandscape(Caller(), iMessage), 1);
  }
  void SetFade(int32_t iEvent, float fTime) {
    m_pFade->GetEventSystem()->HandlerGet(iEvent)->SetTimes(fTime, fTime - 1.0f);
  }
  bool FadeRunning(int32_t iEvent) const { return UICB_SceneSupport::GetEvent(m_pFade, iEvent)->IsActive(); }
  uint32_t State() const { return Cache()->GetLoadingState(); }

  theme_test::ThemeGroups m_Themes;
  cVI2_2DP* m_pFade = nullptr;
};

}  // namespace

TEST(UICB_LoadingRandomLandscapeDataTest, StartsWithTheDefaultLevelNameAndEverythingElseClear) {
  ExpectStartUpRecord(UICB_LoadingRandomLandscapeData{}, "a new record");
}

TEST(UICB_LoadingRandomLandscapeDataTest, AResetLeavesTheStartUpRecordAndClearsTheErrorFlag) {
  UICB_LoadingRandomLandscapeData& data = gUICB_LoadingRandomLandscape_DATA;
  data.m_LevelName = "Elsewhere";
  data.m_Path = "level:/Elsewhere.bkw";
  data.m_pFadePoly = reinterpret_cast<cVI2_2DP*>(&data);
  data.m_iMatchSpecResult = UICB_LoadingRandomLandscapeData::kMatchSpec_Failed;
  data.m_uLevelId = 0x1234567890ull;
  data.m_bWorldReady = true;
  data.m_bInMatchRequested = true;
  gUICB_bLoadingScreenError = true;
  UICB_Scene_LoadingRandomLandscape::Reset();
  ExpectStartUpRecord(data, "after a reset");
  EXPECT_FALSE(gUICB_bLoadingScreenError);
}

// A local match (lobby type 5) never waits for a received set-up: without
// any session a receive would fail, yet state 2 builds the lobby's match,
// whose landscape is the local rules', and moves on.
TEST_F(RandomLandscapeLoadingTest, ALocalMatchBuildsItsSetUpFromTheLobbyAfterTheFadeIn) {
  Send(VI2CB_MSG_ENTER);
  EXPECT_EQ(State(), NUI_Cache::kLoading_Started);
  EXPECT_TRUE(FadeRunning(UICB_SceneSupport::kEvent_User1));
  EXPECT_TRUE(Platform::IsLoadingScreenUp());
  SetFade(UICB_SceneSupport::kEvent_User1, 109.5f);
  Send(VI2CB_MSG_UPDATE);
  EXPECT_EQ(State(), NUI_Cache::kLoading_Started) << "the fade-in has not covered the screen";
  SetFade(UICB_SceneSupport::kEvent_User1, 110.0f);
  Send(VI2CB_MSG_UPDATE);
  EXPECT_EQ(State(), NUI_Cache::kLoading_Match);
  Send(VI2CB_MSG_UPDATE);
  EXPECT_FALSE(gUICB_bLoadingScreenError);
  EXPECT_EQ(State(), NUI_Cache::kLoading_WaitRound);
  const UICB_LoadingRandomLandscapeData& data = gUICB_LoadingRandomLandscape_DATA;
  EXPECT_TRUE(data.m_bMatchSpecApplied);
  EXPECT_TRUE(data.m_bLoadingAdvanced);
  EXPECT_EQ(data.m_iMatchSpecResult, UICB_LoadingRandomLandscapeData::kMatchSpec_Waiting);
  EXPECT_TRUE(Cache()->IsGameLogicActive());
  EXPECT_EQ(MatchSpec::GetNumTeams(), 2u);
  EXPECT_STREQ(MatchSpec::GetWorldTheme().c_str(), "jungle");
  EXPECT_STREQ(MatchSpec::GetWorldThemeTemplate().c_str(), "jungle_isle_b");
  EXPECT_EQ(MatchSpec::GetWorldSeed(), 1234u);
  EXPECT_EQ(MatchSpec::GetWorldSize(), 1u);
  EXPECT_TRUE(MatchSpec::GetWorldBuildings());
  // The match is not asked for before the world is ready.
  Send(VI2CB_MSG_UPDATE);
  EXPECT_FALSE(Requested(kGameState_InMatch));
}

std::vector<std::string>* g_pLoadingLog = nullptr;
void CaptureLoadingLog(int32_t, const char* pszCategory, const char* pszText) {
  if (g_pLoadingLog != nullptr) g_pLoadingLog->push_back(std::string(pszCategory) + ": " + pszText);
}

// The match's start is reported with the game type of its lobby: a local
// lobby's is local whatever an earlier session left, an online lobby's the
// network game type it set; only a type outside the five is an error.
TEST_F(RandomLandscapeLoadingTest, TheMatchStartIsReportedWithTheLobbysGameType) {
  struct Case {
    NetSetup::LobbyType eLobby;
    uint32_t uNetGameType;
    const char* pszError;  // the analytics error logged, or null
  };
  const Case kCases[] = {
      {NetSetup::kLobbyType_Local, 2, nullptr},
      {NetSetup::kLobbyType_RankedTwoPlayer, 1, nullptr},
      {NetSetup::kLobbyType_Public, 2, nullptr},
      {NetSetup::kLobbyType_Public, 4, nullptr},
      {NetSetup::kLobbyType_Public, 7, "Loading into unknown game time for a random map! Type is 7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "lobby type " << c.eLobby << ", network game type " << c.uNetGameType);
    scene::Reset();
    Net().SetLobbyType(c.eLobby);
    Net().SetNetGameType(c.uNetGameType);
    std::vector<std::string> log;
    g_pLoadingLog = &log;
    GameApp::SetLogSink(&CaptureLoadingLog);
    Send(VI2CB_MSG_ENTER);
    SetFade(UICB_SceneSupport::kEvent_User1, 110.0f);
    Send(VI2CB_MSG_UPDATE);
    GameApp::SetLogSink(nullptr);
    g_pLoadingLog = nullptr;
    EXPECT_EQ(State(), NUI_Cache::kLoading_Match);
    std::vector<std::string> errors;
    for (const std::string& line : log)
      if (line.find("analytics error") != std::string::npos) errors.push_back(line);
    if (c.pszError == nullptr) {
      EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_NE(errors[0].find(c.pszError), std::string::npos) << errors[0];
    }
    Send(VI2CB_MSG_EXIT);
  }
  Net().SetNetGameType(0);
}

// The game's web analytics target posting to the fake web service: what
// the loading step reports reaches it as hits, read back in the order sent.
class LoadingAnalytics {
 public:
  LoadingAnalytics() : m_Client(m_Service) {
    Qebmo::GetInstance()->RegisterClass(&XGoogleAnalyticsManagerImpl::c_class);
    const std::string strUrl = FakeWebService::Url(FakeWebService::kCollectPath);
    const std::string strText =
        "AnalyticsConfig = { Google = { MainUrl = \"" + strUrl + "\"; CollectionUrl = \"" + strUrl +
        "\"; AppName = \"Zarns\"; AppID = \"UA-1\"; SendWait = 30; Steam = true; } }\n";
    m_pConfig =
        QebScript::Datum::Parse("AnalyticsConfig.txt", strText.c_str(), strText.c_str() + strText.size());
    m_bReady = m_App.CreateAnalyticsManager(CLSID_XGoogleAnalyticsManagerImpl, m_pConfig.Get()) == S_OK;
  }
  bool IsReady() const { return m_bReady; }
  // The hits sent since the last call, each as "<ec>/<ea>/<el>" for an
  // event and "screen <cd>" for a screen view.
  std::vector<std::string> Take() {
    auto* pTarget = static_cast<XGoogleAnalyticsManagerImpl*>(m_App.GetAnalyticsManagerObject());
    pTarget->Update(31.0f);
    // The service answers on a thread of its own, which a loaded machine
    // runs late: the batch is awaited by the clock (the ceiling stretched by
    // the load), not by a count of turns.
    const auto end =
        std::chrono::steady_clock::now() +
        std::chrono::milliseconds(static_cast<int64_t>(10000.0 * shelltest::CurrentLoadFactor()));
    while (pTarget->GetSendingCount() > 0 && std::chrono::steady_clock::now() < end) {
      m_Client.Update();
      pTarget->Update(0.0f);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(pTarget->GetSendingCount(), 0u) << "a batch still on its way";
    std::vector<std::string> hits;
    const auto batches = m_Service.Find("POST", std::string(FakeWebService::kCollectPath) + "batch");
    for (size_t b = m_uBatchesRead; b < batches.size(); ++b) {
      std::istringstream lines(batches[b].body);
      for (std::string strLine; std::getline(lines, strLine);) {
        std::map<std::string, std::string> params;
        std::istringstream fields(strLine);
        for (std::string strField; std::getline(fields, strField, '&');) {
          const size_t uEq = strField.find('=');
          if (uEq != std::string::npos) params[strField.substr(0, uEq)] = strField.substr(uEq + 1);
        }
        hits.push_back(params["t"] == "screenview" ? "screen " + params["cd"]
                                                   : params["ec"] + "/" + params["ea"] + "/" + params["el"]);
      }
    }
    m_uBatchesRead = batches.size();
    return hits;
  }

 private:
  FakeWebService m_Service;
  FakeWebClient m_Client;
  GameApp m_App;
  QebPtr<QebScript::Datum> m_pConfig;
  bool m_bReady = false;
  size_t m_uBatchesRead = 0;
};

// The match's start reaches the web analytics service: the game type's
// screen, then by type the ranked find, a search's skill and width against
// the players found (and the players started, from the session's master),
// or the landscape of a local match and of a private lobby's master.
TEST_F(RandomLandscapeLoadingTest, TheMatchStartsAnalyticsReachTheWebAnalyticsServiceByGameType) {
  const PeepIndex uWasPrimary = UserMan::GetPrimaryPeep();
  const PeepIndex uPlayer = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x5EED), 0));
  ASSERT_NE(uPlayer, UserMan::kInvalidPeep);
  UserMan::SetPrimaryPeep(uPlayer);
  LoadingAnalytics analytics;
  ASSERT_TRUE(analytics.IsReady());
  const auto Load = [&](NetSetup::LobbyType eLobby, uint32_t uNetGameType) {
    scene::Reset();
    Net().SetLobbyType(eLobby);
    Net().SetNetGameType(uNetGameType);
    Send(VI2CB_MSG_ENTER);
    SetFade(UICB_SceneSupport::kEvent_User1, 110.0f);
    Send(VI2CB_MSG_UPDATE);
    Send(VI2CB_MSG_EXIT);
    if (Net().IsInMatch()) Net().OnMatchLeft();  // an online lobby's loading entered it
    return analytics.Take();
  };
  const std::string strPlayers = std::to_string(Net().GetNumLobbyPlayers());
  // No landscape service runs here: the landscape is the rules' defaults
  // (a large map of islands with buildings).
  const std::vector<std::string> kLocalLandscape = {"LargeMap/MPGameStarted/Local",
                                                    "Islands/MPGameStarted/Local",
                                                    "Local/MPGameStarted/",
                                                    "BuildingsOn/MPGameStarted/Local",
                                                    strPlayers + "Players/MPGameStarted/Local",
                                                    "LocalMultiplayer%20Game/MPGameStarted/Local"};
  std::vector<std::string> local = {"screen LocalMultiplayer%20Game"};
  local.insert(local.end(), kLocalLandscape.begin(), kLocalLandscape.end());

  NetSetup::MatchStatus& search = Net().EditLobbyState();
  search = NetSetup::MatchStatus();
  search.SchemeIntermediate = search.SchemePro = 1;
  search.NumPlayers4 = search.NumPlayers6 = 1;
  const struct {
    NetSetup::LobbyType eLobby;
    uint32_t uNetGameType;
    std::vector<std::string> hits;
  } kCases[] = {
      {NetSetup::kLobbyType_Local, 0, local},
      {NetSetup::kLobbyType_RankedTwoPlayer,
       1,
       {"screen Ranked%20Game", "RankedFound/MatchmakingSearch/Online"}},
      {NetSetup::kLobbyType_Public,
       2,
       {"screen MatchmakingSearch%20Game", "IntermediateFound/MatchmakingSearch/Online",
        "Searched4Found" + strPlayers + "/MatchmakingSearch/Online"}},
      // Not the session's master: no landscape, no start.
      {NetSetup::kLobbyType_Public, 4, {"screen PrivateLobby%20Game"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "network game type " << c.uNetGameType);
    EXPECT_EQ(Load(c.eLobby, c.uNetGameType), c.hits);
  }
  // Nothing chosen: the skill is missing and the width 0.
  search = NetSetup::MatchStatus();
  EXPECT_EQ(Load(NetSetup::kLobbyType_Public, 3),
            (std::vector<std::string>{"screen MatchmakingQuick%20Game",
                                      "matchmakingSchemeMissing/MatchmakingSearch/Online",
                                      "Searched0Found" + strPlayers + "/MatchmakingSearch/Online"}));

  // As the master of an online session: a search's players started, and a
  // private lobby's landscape, online.
  HostWithFriendsDevice();
  ASSERT_TRUE(NetSetup::IsSessionMaster());
  const std::string strOnline = std::to_string(Net().GetNumLobbyPlayers());
  search.SchemeBeginner = search.NumPlayers2 = 1;
  EXPECT_EQ(
      Load(NetSetup::kLobbyType_Public, 2),
      (std::vector<std::string>{"screen MatchmakingSearch%20Game", "BeginnerFound/MatchmakingSearch/Online",
                                "Searched2Found" + strOnline + "/MatchmakingSearch/Online",
                                strOnline + "Started/MatchmakingSearch/Online"}));
  const std::vector<std::string> privateLobby = Load(NetSetup::kLobbyType_Public, 4);
  ASSERT_EQ(privateLobby.size(), 7u);
  EXPECT_EQ(privateLobby[0], "screen PrivateLobby%20Game");
  EXPECT_EQ(privateLobby[3], "Online/MPGameStarted/");
  EXPECT_EQ(privateLobby[5], strOnline + "Players/MPGameStarted/Online");
  EXPECT_EQ(privateLobby[6], "PrivateLobby%20Game/MPGameStarted/Online");
  Net().SetNetGameType(0);
  UserMan::SetPrimaryPeep(uWasPrimary);
  UserMan::RemovePeep(uPlayer);
}

// An online lobby waits for the session's set-up; with no session the
// receive fails: the error flag is raised, the fade-off plays once and the
// loading state stays where it was.
TEST_F(RandomLandscapeLoadingTest, AFailedReceivePlaysTheFadeOffOnceAndGoesNoFurther) {
  Net().SetLobbyType(NetSetup::kLobbyType_Public);
  Send(VI2CB_MSG_ENTER);
  SetFade(UICB_SceneSupport::kEvent_User1, 110.0f);
  Send(VI2CB_MSG_UPDATE);
  Send(VI2CB_MSG_UPDATE);
  EXPECT_TRUE(gUICB_bLoadingScreenError);
  EXPECT_EQ(gUICB_LoadingRandomLandscape_DATA.m_iMatchSpecResult,
            UICB_LoadingRandomLandscapeData::kMatchSpec_Failed);
  EXPECT_FALSE(gUICB_LoadingRandomLandscape_DATA.m_bMatchSpecApplied);
  const size_t uAsserts = m_Asserts.Count();
  for (int i = 0; i < 3; ++i) Send(VI2CB_MSG_UPDATE);
  EXPECT_TRUE(FadeRunning(UICB_SceneSupport::kEvent_User2));
  EXPECT_TRUE(gUICB_LoadingRandomLandscape_DATA.m_bFadeOffStarted);
  EXPECT_EQ(m_Asserts.Count(), uAsserts) << "the fade-off is started once only";
  EXPECT_EQ(State(), NUI_Cache::kLoading_Match);
  Send(VI2CB_MSG_RENDER);
  EXPECT_FALSE(gUICB_LoadingRandomLandscape_DATA.m_bWorldLoadStarted);
  EXPECT_FALSE(Requested(kGameState_InMatch));
}

// An online lobby's match is entered as its loading begins: the lock-step
// layer takes the session (so the set-up can be received at all, 2 without
// it), each lobby slot's rival plays the team of its index, and the
// master's set-up, built with the session's two players, goes to the other
// device. Leaving the match lets the session and the teams go again.
TEST_F(RandomLandscapeLoadingTest, AnOnlineLobbysLoadingEntersTheMatchAndTheMasterShipsItsSetUp) {
  Net().ClearPlayerOptionTracking();
  Net().ClearLobbyPlayerNames();
  Net().SetLobbyType(NetSetup::kLobbyType_RankedTwoPlayer);
  const PeepIndex uUser = UserMan::AddPeep();
  ASSERT_LT(uUser, UserMan::kMaxPeeps);
  const PeepIndex uWasPrimary = UserMan::GetPrimaryPeep();
  UserMan::SetPrimaryPeep(uUser);
  HostWithFriendsDevice();
  ASSERT_EQ(Net().GetNumOccupiedSlots(), 2u);
  ASSERT_EQ(Net().GetNumLobbyPlayers(), 2u);
  while (m_FriendsConfab.Receive("MatchSpec").IsValid()) {
  }
  Send(VI2CB_MSG_ENTER);
  ASSERT_TRUE(Net().IsInMatch());
  EXPECT_TRUE(NetGame::HasConfab());
  for (uint32_t uTeam = 0; uTeam < 2; ++uTeam) {
    const PeepIndex uPeep = UserMan::GetTeamPeep(uTeam);
    ASSERT_LT(uPeep, UserMan::kMaxPeeps) << uTeam;
    EXPECT_EQ(UserMan::GetPeepRivalCode(uPeep), Net().GetLobbyPlayerCode(uTeam)) << uTeam;
    EXPECT_EQ(uPeep == UserMan::GetPrimaryPeep(), Net().GetLobbyPlayerCode(uTeam) != kFriendCode) << uTeam;
  }
  // This device's rank information went round at the entry.
  EXPECT_TRUE(m_FriendsConfab.Receive("PlayerRankInfo").IsValid());
  // A second entry while in the match changes nothing.
  Send(VI2CB_MSG_ENTER);
  SetFade(UICB_SceneSupport::kEvent_User1, 110.0f);
  Send(VI2CB_MSG_UPDATE);
  Send(VI2CB_MSG_UPDATE);
  // A ranked lobby's set-up has the landscape its devices grew (the
  // lobby's landscape options name none here).
  EXPECT_FALSE(gUICB_bLoadingScreenError);
  EXPECT_TRUE(gUICB_LoadingRandomLandscape_DATA.m_bMatchSpecApplied);
  EXPECT_EQ(MatchSpec::GetNumTeams(), 2u);
  EXPECT_TRUE(MatchSpec::GetIsNetworkGame());
  EXPECT_STREQ(MatchSpec::GetWorldTheme().c_str(), "jungle");
  EXPECT_EQ(MatchSpec::GetWorldSeed(), 1234u);
  EXPECT_TRUE(m_FriendsConfab.Receive("MatchSpec").IsValid())
      << "the master's set-up reached the other device";
  Net().OnMatchLeft();
  EXPECT_FALSE(Net().IsInMatch());
  EXPECT_FALSE(NetGame::HasConfab());
  for (uint32_t uTeam = 0; uTeam < 2; ++uTeam)
    EXPECT_EQ(UserMan::GetTeamPeep(uTeam), UserMan::kNoPeep) << uTeam;
  EXPECT_EQ(UserMan::GetPeepRivalCode(uUser), 0u);
  UserMan::SetPrimaryPeep(uWasPrimary);
  UserMan::RemovePeep(uUser);
}

// The set-up's theme, template (its land type and variation) and size are
// checked before they reach the generator: a field out of range fails the
// load with its reason and nothing is applied.
TEST_F(RandomLandscapeLoadingTest, ALandscapeFieldOutOfRangeFailsTheLoad) {
  struct Case {
    const char* pszTheme;
    const char* pszTemplate;
    uint32_t uSize;
    bool bGood;
  };
  for (const Case& c : {Case{"jungle", "jungle_cave_a", 2, true}, Case{"jungle", "jungle_isle_a", 0, true},
                        Case{"nowhere", "jungle_isle_a", 1, false}, Case{"", "jungle_isle_a", 1, false},
                        Case{"jungle", "desert_isle_a", 1, false}, Case{"jungle", "", 1, false},
                        Case{"jungle", "jungle_isle_a", 3, false}}) {
    SCOPED_TRACE(std::string(c.pszTheme) + "/" + c.pszTemplate + "/" + std::to_string(c.uSize));
    MatchSpec::Kill();
    MatchSpec::Initialise();
    MatchSpec::OpenMatch();
    MatchSpec::SetWorldTheme(XString(c.pszTheme));
    MatchSpec::SetWorldThemeTemplate(XString(c.pszTemplate));
    MatchSpec::SetWorldSeed(0xFFFFFFFFu);
    MatchSpec::SetWorldSize(c.uSize);
    MatchSpec::SetWorldBuildings(false);
    RLGRules rules;
    XString strWhy;
    EXPECT_EQ(scene::ReadMatchSpecRules(rules, strWhy), c.bGood) << strWhy.c_str();
    if (c.bGood) {
      EXPECT_STREQ(rules.GetThemeName().c_str(), c.pszTheme);
      EXPECT_STREQ(rules.GetThemeTemplate().c_str(), c.pszTemplate);
      EXPECT_EQ(rules.GetWorldSeed(), 0xFFFFFFFFu);
      EXPECT_EQ(rules.GetWorldSize(), static_cast<int32_t>(c.uSize));
    } else {
      EXPECT_FALSE(strWhy.IsEmpty());
    }
  }
  // Through the scene: the lobby's rules name a theme nobody has.
  RLGRules::GetInstance()->SetTheme(XString("nowhere"));
  Send(VI2CB_MSG_ENTER);
  SetFade(UICB_SceneSupport::kEvent_User1, 110.0f);
  Send(VI2CB_MSG_UPDATE);
  Send(VI2CB_MSG_UPDATE);
  EXPECT_TRUE(gUICB_bLoadingScreenError);
  EXPECT_FALSE(gUICB_LoadingRandomLandscape_DATA.m_bMatchSpecApplied);
  EXPECT_EQ(State(), NUI_Cache::kLoading_Match);
  Send(VI2CB_MSG_UPDATE);
  EXPECT_TRUE(FadeRunning(UICB_SceneSupport::kEvent_User2));
}

// State 3 asks for the match once the world is ready and the set-up
// advanced the state, and fades off when the round opens; state 4 ends
// once the fade-off has passed 110.0; leaving marks the load done.
TEST_F(RandomLandscapeLoadingTest, TheWorldAndTheRoundLeadThroughTheFadeOffToDone) {
  Send(VI2CB_MSG_ENTER);
  Cache()->SetLoadingState(NUI_Cache::kLoading_WaitRound);
  UICB_LoadingRandomLandscapeData& data = gUICB_LoadingRandomLandscape_DATA;
  data.m_bLoadingAdvanced = true;
  Send(VI2CB_MSG_UPDATE);
  EXPECT_FALSE(Requested(kGameState_InMatch)) << "the world is not ready";
  data.m_bWorldReady = true;
  Cache()->m_bRoundReady = false;
  Send(VI2CB_MSG_UPDATE);
  EXPECT_TRUE(Requested(kGameState_InMatch));
  EXPECT_TRUE(data.m_bInMatchRequested);
  EXPECT_EQ(State(), NUI_Cache::kLoading_WaitRound) << "the round has not opened";
  EXPECT_FALSE(FadeRunning(UICB_SceneSupport::kEvent_User2));
  Cache()->m_bRoundReady = true;
  Send(VI2CB_MSG_UPDATE);
  EXPECT_EQ(State(), NUI_Cache::kLoading_FadingOut);
  EXPECT_TRUE(FadeRunning(UICB_SceneSupport::kEvent_User2));
  SetFade(UICB_SceneSupport::kEvent_User2, 110.0f);
  Send(VI2CB_MSG_UPDATE);
  EXPECT_EQ(State(), NUI_Cache::kLoading_FadingOut);
  SetFade(UICB_SceneSupport::kEvent_User2, 110.5f);
  Send(VI2CB_MSG_UPDATE);
  EXPECT_EQ(State(), NUI_Cache::kLoading_Loaded);
  Cache()->SetLoadingState(NUI_Cache::kLoading_FadingOut);
  Send(VI2CB_MSG_LEAVE);
  EXPECT_EQ(State(), NUI_Cache::kLoading_Loaded);
  EXPECT_FALSE(Platform::IsLoadingScreenUp());
  Send(VI2CB_MSG_EXIT);
  ExpectStartUpRecord(data, "after the exit");
}

// A baked landscape without land holds no match: the load fails with its
// reason before the match is asked for, and only the fade-off plays.
TEST_F(RandomLandscapeLoadingTest, ALandscapeBakedWithoutLandFailsTheLoadBeforeTheMatchIsAskedFor) {
  WS_System::GetInstance();
  Send(VI2CB_MSG_ENTER);
  UICB_LoadingRandomLandscapeData& data = gUICB_LoadingRandomLandscape_DATA;
  scene::SetUpGeneratedWorld();
  scene::OnBakeProgress(1.0f, true, true);
  EXPECT_EQ(WS_System::GetInstance()->GetCollisionManager().GetSolidPixelCount(), 0u);
  EXPECT_TRUE(data.m_bWorldReady);
  EXPECT_TRUE(gUICB_bLoadingScreenError);
  data.m_bLoadingAdvanced = true;
  Cache()->SetLoadingState(NUI_Cache::kLoading_WaitRound);
  Send(VI2CB_MSG_UPDATE);
  EXPECT_FALSE(Requested(kGameState_InMatch));
  EXPECT_FALSE(data.m_bInMatchRequested);
  EXPECT_TRUE(FadeRunning(UICB_SceneSupport::kEvent_User2));
  WS_System::DestroyInstance();
}

// An online quick lobby's user-made level (option 55): one installed here
// (its item finished) is not downloaded again; another is, and the load
// waits on it without going further; a download that fails fails the load
// with its reason and only the fade-off plays.
TEST_F(RandomLandscapeLoadingTest,
       AnOnlineLobbysUserLevelIsDownloadedUnlessInstalledAndAFailedDownloadFailsTheLoad) {
  StartOnlineSession();
  ASSERT_TRUE(NetSetup::IsSessionActive());
  Net().SetLobbyType(NetSetup::kLobbyType_Public);
  UGCManager& ugc = UGCManager::GetInstance();
  UGCStore::DetailsAnswer gone;
  gone.iResult = 9;  // unsubscribed: finished, nothing to fetch
  UGCDownloadHandler* pInstalled = ugc.AddDownload(0x5150u);
  pInstalled->OnDetails(gone);
  ASSERT_EQ(pInstalled->GetState(), UGCDownloadHandler::kState_Finished);
  UICB_LoadingRandomLandscapeData& data = gUICB_LoadingRandomLandscape_DATA;
  const auto CheckLevel = [&](uint64_t uLevel) {
    scene::Reset();
    Net().SetCurrentOptionList(0);
    Net().SetSelectedOptionValue(NetSetup::kOption_LandscapeChanged, uLevel);
    scene::CheckUserLevel();
  };
  const size_t uHandlers = ugc.GetDownloadHandlers().size();
  CheckLevel(0x5150u);
  EXPECT_EQ(data.m_uLevelId, 0x5150u);
  EXPECT_EQ(data.m_pDownloadHandler, nullptr);
  EXPECT_EQ(ugc.GetDownloadHandlers().size(), uHandlers) << "installed: not downloaded again";
  CheckLevel(0x6160u);
  ASSERT_NE(data.m_pDownloadHandler, nullptr);
  EXPECT_EQ(data.m_pDownloadHandler->GetId(), 0x6160u);
  EXPECT_EQ(ugc.GetDownloadHandlers().size(), uHandlers + 1);
  // Waiting for the item's details: the frame ends there.
  EXPECT_TRUE(scene::UserLevelDownloadDecides(&Net()));
  EXPECT_FALSE(gUICB_bLoadingScreenError);
  UGCStore::DetailsAnswer broken;
  broken.iResult = 2;
  data.m_pDownloadHandler->OnDetails(broken);
  ASSERT_EQ(data.m_pDownloadHandler->GetState(), UGCDownloadHandler::kState_Failed);
  Send(VI2CB_MSG_ENTER);
  data.m_uLevelId = 0x6160u;
  data.m_pDownloadHandler = ugc.GetDownloadHandlers().back().get();
  Send(VI2CB_MSG_RENDER);
  EXPECT_TRUE(gUICB_bLoadingScreenError);
  EXPECT_FALSE(data.m_bWaterReleased) << "the load went no further";
  Cache()->SetLoadingState(NUI_Cache::kLoading_Match);
  Send(VI2CB_MSG_UPDATE);
  EXPECT_TRUE(FadeRunning(UICB_SceneSupport::kEvent_User2));
  // A lobby with no level in option 55 has nothing to download.
  CheckLevel(0);
  EXPECT_EQ(data.m_pDownloadHandler, nullptr);
  EXPECT_FALSE(scene::UserLevelDownloadDecides(&Net()));
  Net().OnMatchLeft();
}

// A user-made level no installed description names (no "UGC_<id>" group)
// fails the load with its reason instead of baking something else.
TEST_F(RandomLandscapeLoadingTest, AUserLevelThatIsNotInstalledFailsTheLoadWithItsReason) {
  std::vector<std::string> log;
  g_pLoadingLog = &log;
  GameApp::SetLogSink(&CaptureLoadingLog);
  WS_System* pWorld = WS_System::GetInstance();
  gUICB_LoadingRandomLandscape_DATA.m_uLevelId = 0x7170u;
  EXPECT_FALSE(scene::LoadUserLevel(*pWorld));
  GameApp::SetLogSink(nullptr);
  g_pLoadingLog = nullptr;
  EXPECT_TRUE(gUICB_bLoadingScreenError);
  EXPECT_FALSE(gUICB_LoadingRandomLandscape_DATA.m_bWorldReady);
  const bool bReason = std::any_of(log.begin(), log.end(), [](const std::string& s) {
    return s.find("UGC_29040") != std::string::npos ||
           s.find("no user-made levels are known") != std::string::npos;
  });
  EXPECT_TRUE(bReason) << (log.empty() ? std::string("no log") : log.back());
  WS_System::DestroyInstance();
}

// A local lobby's user-made level while the random generator still has a
// world to grow (its regenerate mark, set on the way back from a match):
// the first try grows that world into the level's scene graph and ends the
// frame with the level unread; once the generator is idle the next try
// hands the grown world over and only then reads the level (here none is
// installed, so the load fails with its reason). A mark the generator
// cannot take (no theme) is dropped and the level is read at once.
TEST_F(RandomLandscapeLoadingTest, AUserLevelWaitsForTheGeneratorsPendingWorldToBeGrownAndHandedOverFirst) {
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  WS_RandomGenerator& g = pWorld->GetRandomGenerator();
  const auto settle = [&g] {
    for (int i = 0; i < 50 && g.GetState() != WS_RandomGenerator::WS_RG_IDLE; ++i) {
      g.WaitForRun();
      g.Update();
    }
    g.WaitForRun();
    ASSERT_EQ(g.GetState(), WS_RandomGenerator::WS_RG_IDLE);
  };
  UICB_LoadingRandomLandscapeData& data = gUICB_LoadingRandomLandscape_DATA;
  // Everything before the world's load is done: the fade-in, the set-up,
  // the water, a ready baker.
  const auto readyToLoad = [&] {
    scene::Reset();
    Send(VI2CB_MSG_ENTER);
    SetFade(UICB_SceneSupport::kEvent_User1, 110.5f);
    data.m_bMatchSpecApplied = true;
    data.m_bGenerationKicked = true;
    data.m_bWaterReleased = true;
    data.m_uLevelId = 0x7170u;
    for (int i = 0; i < 3 && !pWorld->GetBaker()->IsReady(); ++i) pWorld->Update(1.0f / 60.0f);
    ASSERT_TRUE(pWorld->GetBaker()->IsReady());
  };

  for (const bool bWithTheme : {true, false}) {
    SCOPED_TRACE(bWithTheme ? "a theme to grow" : "no theme");
    g.Reset();
    if (bWithTheme) {
      g.SetTheme("china");  // the first theme starts the preload; the theme follows
      settle();
      g.Update();
      settle();
      ASSERT_STREQ(g.GetCurrentTheme().c_str(), "china");
    }
    readyToLoad();
    g.SetRegenerateRequested(true);
    const uint32_t uHandOvers = g.GetResourceManager().GetHandOverCount();
    Send(VI2CB_MSG_RENDER);
    EXPECT_FALSE(g.IsRegenerateRequested());
    if (bWithTheme) {
      EXPECT_NE(g.GetState(), WS_RandomGenerator::WS_RG_IDLE) << "the pending world is being grown";
      EXPECT_EQ(g.GetRequestedSceneGraph(), &pWorld->GetLevelSceneGraph());
      EXPECT_TRUE(g.HasPendingWorld());
      EXPECT_FALSE(data.m_bWorldLoadStarted);
      EXPECT_FALSE(gUICB_bLoadingScreenError) << "the level is not read yet";
      Send(VI2CB_MSG_RENDER);  // still growing: nothing
      EXPECT_FALSE(gUICB_bLoadingScreenError);
      settle();
      Send(VI2CB_MSG_RENDER);
      EXPECT_FALSE(g.HasPendingWorld());
      EXPECT_EQ(g.GetResourceManager().GetHandOverCount(), uHandOvers + 1) << "handed over before the level";
    } else {
      EXPECT_EQ(g.GetState(), WS_RandomGenerator::WS_RG_IDLE);
      EXPECT_EQ(g.GetResourceManager().GetHandOverCount(), uHandOvers);
    }
    EXPECT_TRUE(data.m_bWorldLoadStarted);
    EXPECT_TRUE(gUICB_bLoadingScreenError) << "the (missing) level was read";
  }
  g.Reset();
  pWorld->Shutdown();
  WS_System::DestroyInstance();
}
