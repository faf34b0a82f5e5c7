// The web-service client against the fake web service: slots and keys,
// the bearer token, the renewal of a login after a 401 and the back-off of
// failed requests.
#include "game/netplay/NetServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/app/GameApp.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/saves/SaveGame.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/FakeWebClient.h"
#include "tests/support/FakeWebService.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/ScopedBootScripts.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/StoreTicketCheck.h"
#include "sys/store/SysStore.h"

namespace {

float g_fServerNow = 1000.0f;
float ServerTestClock() { return g_fServerNow; }

constexpr uint64_t kUniqueId = 0x0000000500000007ull;
const std::string kId = std::to_string(kUniqueId);
const std::string kBase = std::string(FakeWebService::kGamePath) + FakeWebService::kBasePath;

class NetServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fServerNow = 1000.0f;
    NetServer::SetClock(&ServerTestClock);
    m_Service.SetTicketCheck([](const std::string&, const std::string&) { return true; });
    m_pClient = std::make_unique<FakeWebClient>(m_Service);
    m_pServer = new NetServer;
  }
  void TearDown() override {
    m_pServer = nullptr;
    m_pClient.reset();
    NetServer::SetClock(nullptr);
  }
  // The gamer logged in to the fake service.
  void LogIn() {
    m_pServer->SetGamer(kUniqueId, 77);
    m_pClient->Settle();
    ASSERT_EQ(m_pServer->GetLoginState(), NetServer::kLoginState_LoggedIn);
  }
  int32_t Article(const char* pszId, QebScript::Datum* pAnswer = nullptr) {
    return m_pServer->RequestWithPairs(kUniqueId, "GetNewsArticle", "<id>", pszId, nullptr, nullptr, nullptr, "GET",
                                       pAnswer);
  }
  int32_t Config(QebScript::Datum* pAnswer = nullptr) {
    return m_pServer->RequestById(kUniqueId, "GameConfig", nullptr, nullptr, "GET", pAnswer);
  }
  int32_t FinishConfig(QebScript::Datum* pAnswer = nullptr) {
    return m_pClient->PollUntilDone([&] { return Config(pAnswer); });
  }

  test_support::ScopedBootScripts m_Scripts;
  FakeWebService m_Service;
  std::unique_ptr<FakeWebClient> m_pClient;
  QebPtr<NetServer> m_pServer;
};

}  // namespace

TEST_F(NetServerTest, TheLoginStartsForTheGamerAndTheRequestsCarryItsToken) {
  ASSERT_NE(m_pServer->GetServerConfig(), nullptr) << QebScript::Datum::GetLastLoadFailure().c_str();
  EXPECT_EQ(m_pServer->GetLoginState(), NetServer::kLoginState_NoClient);  // no gamer yet
  EXPECT_EQ(m_pServer->GetServerAddress(), "");
  LogIn();
  EXPECT_TRUE(m_pServer->IsLoginStarted());
  EXPECT_EQ(m_pServer->GetServerAddress(), FakeWebService::BaseUrl());
  const auto logins = m_Service.Find("POST", kBase + "auth");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(FakeWebService::Member(logins[0].body, "identifier"), kId);

  QebPtr<QebScript::Datum> pAnswer = new QebScript::Datum;
  m_Service.SetGameConfig(R"({"motd": "hello", "limits": {"lobby": 8}})");
  EXPECT_EQ(FinishConfig(pAnswer.Get()), NetServer::kResult_Done);
  ASSERT_NE(pAnswer->FindChild("motd"), nullptr);
  EXPECT_STREQ(pAnswer->FindChild("motd")->GetValueText(), "hello");
  const auto sent = m_Service.Find("GET", kBase + "config");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Header("Authorization"), "Bearer {" + FakeWebService::TokenOf(kId, 1) + "}");
  EXPECT_EQ(sent[0].Header("Content-type"), "application/json");
  // A token that the path does not hold leaves it as it is.
  EXPECT_EQ(m_pClient->PollUntilDone([&] {
    return m_pServer->RequestWithPairs(kUniqueId, "GameConfig", "<id>", "5", "<match_id>", "6", nullptr, "GET",
                                       nullptr);
  }),
            NetServer::kResult_Done);
  ASSERT_EQ(m_Service.Find("GET", kBase + "config").size(), 2u);
  EXPECT_EQ(m_Service.Find("GET", kBase + "config")[1].path, kBase + "config");
  // A finished request frees its slot.
  for (int32_t i = 0; i < NetServer::kMaxRequests; ++i) EXPECT_TRUE(m_pServer->IsSlotFree(i));

  m_pServer->Reset();
  EXPECT_EQ(m_pServer->GetUniqueId(), 0u);
  EXPECT_FALSE(m_pServer->IsLoginStarted());
}

// Until a gamer is set the service looks at the primary user each update:
// its gamer is taken once that user is active and the saves know the
// gamer, and the login starts for it then, once. A primary user that is
// not active, or a gamer the saves do not hold, starts nothing.
TEST_F(NetServerTest, ThePrimaryUsersGamerIsTakenOnceTheSavesKnowItAndItsLoginStartsOnce) {
  ASSERT_TRUE(savetest::StartWithProgramTemplate());
  UserMan::Clear();
  const auto Tick = [this] {
    m_pServer->LogicalUpdate(1.0f / 60.0f);
    m_pClient->Settle();
  };
  Tick();
  EXPECT_EQ(m_pServer->GetUniqueId(), 0u) << "nobody plays yet";
  const PeepIndex uPeep = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(kUniqueId), 0));
  ASSERT_LT(uPeep, UserMan::kMaxPeeps);
  UserMan::SetPrimaryPeep(uPeep);
  Tick();
  EXPECT_EQ(m_pServer->GetUniqueId(), 0u) << "the saves do not hold the gamer yet";
  EXPECT_FALSE(m_pServer->IsLoginStarted());
  EXPECT_TRUE(m_Service.Find("POST", kBase + "auth").empty());

  SaveGame::AddGamer(kUniqueId);
  Tick();
  EXPECT_EQ(m_pServer->GetUniqueId(), kUniqueId);
  EXPECT_EQ(m_pServer->GetGamerCode(), kUniqueId);
  EXPECT_TRUE(m_pServer->IsLoginStarted());
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(m_pServer->GetLoginState(), NetServer::kLoginState_LoggedIn);
  const auto logins = m_Service.Find("POST", kBase + "auth");
  ASSERT_EQ(logins.size(), 1u) << "a set gamer is not taken again";
  EXPECT_EQ(FakeWebService::Member(logins[0].body, "identifier"), kId);

  // Signed out: the service forgets the gamer; with the user gone nobody
  // is taken.
  m_pServer->Reset();
  UserMan::Clear();
  Tick();
  EXPECT_EQ(m_pServer->GetUniqueId(), 0u);
  EXPECT_FALSE(m_pServer->IsLoginStarted());
  SaveGame::Shutdown();
}

TEST_F(NetServerTest, KeysAndSlots) {
  EXPECT_EQ(NetServer::RequestKey("", ""), 5381u);
  EXPECT_EQ(NetServer::RequestKey("A", "b"), ((5381u * 33u) ^ 'A') * 33u ^ 'b');
  // Before the login knows the service's address, a new request waits
  // without taking a slot or sending anything.
  m_pServer->SetGamer(kUniqueId, 77);
  EXPECT_EQ(Article("1"), NetServer::kResult_Pending);
  EXPECT_TRUE(m_pServer->IsSlotFree(0));
  m_pClient->Settle();
  EXPECT_TRUE(m_Service.Find("GET", kBase + "news").empty());

  // Two article ids: two keys, two slots; the same call again: the same slot.
  EXPECT_EQ(Article("1"), NetServer::kResult_Pending);
  EXPECT_EQ(Article("2"), NetServer::kResult_Pending);
  EXPECT_EQ(Article("1"), NetServer::kResult_Pending);
  EXPECT_EQ(m_pServer->GetSlotKey(0), NetServer::RequestKey("GetNewsArticle", "news/1"));
  EXPECT_EQ(m_pServer->GetSlotKey(1), NetServer::RequestKey("GetNewsArticle", "news/2"));
  EXPECT_TRUE(m_pServer->IsSlotFree(2));
  // The first finishes; a new key takes the lowest free slot, below the busy one.
  EXPECT_EQ(m_pClient->PollUntilDone([&] { return Article("1"); }), NetServer::kResult_Failed);  // no such article
  EXPECT_FALSE(m_pServer->IsSlotFree(0));  // a failure holds its slot for the back-off
  EXPECT_EQ(m_pClient->PollUntilDone([&] { return Config(); }), NetServer::kResult_Done);
  EXPECT_EQ(Article("3"), NetServer::kResult_Pending);
  EXPECT_EQ(m_pServer->GetSlotKey(2), NetServer::RequestKey("GetNewsArticle", "news/3"));

  // With every slot busy a new request is not possible; the others go on.
  for (int i = 4; i < 4 + NetServer::kMaxRequests; ++i) Article(std::to_string(i).c_str());
  EXPECT_EQ(Article("99"), NetServer::kResult_NotPossible);
  EXPECT_EQ(m_pClient->PollUntilDone([&] { return Article("2"); }), NetServer::kResult_Failed);

  // An unknown data name sends nothing.
  m_pClient->Settle();
  const size_t uSent = m_Service.GetRequests().size();
  {
    QebAssertCapture asserts;
    EXPECT_EQ(m_pServer->RequestById(kUniqueId, "NoSuchRequest", "1", nullptr, "GET", nullptr),
              NetServer::kResult_NotPossible);
    EXPECT_TRUE(asserts.HasExpression("NetServer message doesn't exist in ServerDataConfig"));
    EXPECT_EQ(m_pServer->Request(kUniqueId, "GameConfig", nullptr, nullptr, "GET", nullptr),
              NetServer::kResult_NotPossible);
    EXPECT_TRUE(asserts.HasExpression("FindReplace"));
  }
  m_pClient->Settle();
  EXPECT_EQ(m_Service.GetRequests().size(), uSent);
}

TEST_F(NetServerTest, A401RenewsTheLoginAndSendsTheSameRequestWithTheNewToken) {
  LogIn();
  m_Service.Push("POST", kBase + "matches", 401, "{}");
  QebPtr<QebScript::Datum> pBody = new QebScript::Datum;
  pBody->Insert("type", "one_vs_one");
  QebPtr<QebScript::Datum> pAnswer = new QebScript::Datum;
  int iPendings = 0;
  const int32_t iResult = m_pClient->PollUntilDone([&] {
    const int32_t i = m_pServer->RequestById(kUniqueId, "MultiplayerMatchCreate", nullptr, pBody.Get(), "POST",
                                             pAnswer.Get());
    iPendings += i == NetServer::kResult_Pending;
    return i;
  });
  EXPECT_GT(iPendings, 2);
  // After the renewal the service records the match and names it.
  EXPECT_EQ(iResult, NetServer::kResult_Done);
  ASSERT_NE(pAnswer->FindChild("identifier"), nullptr);
  EXPECT_STREQ(pAnswer->FindChild("identifier")->GetValueText(), std::to_string(FakeWebService::kFirstMatchId).c_str());
  const auto sent = m_Service.Find("POST", kBase + "matches");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Header("Authorization"), "Bearer {" + FakeWebService::TokenOf(kId, 1) + "}");
  EXPECT_EQ(sent[1].Header("Authorization"), "Bearer {" + FakeWebService::TokenOf(kId, 2) + "}");
  EXPECT_EQ(sent[0].body, sent[1].body);
  EXPECT_EQ(FakeWebService::Member(sent[1].body, "type"), "one_vs_one");
  EXPECT_EQ(m_Service.Find("POST", kBase + "auth").size(), 2u);

  // At most two fresh logins a request: a third 401 is a failure.
  for (int i = 0; i < 3; ++i) m_Service.Push("GET", kBase + "config", 401, "{}");
  EXPECT_EQ(FinishConfig(), NetServer::kResult_Failed);
  EXPECT_EQ(m_Service.Find("GET", kBase + "config").size(), 3u);
  EXPECT_EQ(Config(), NetServer::kResult_NotPossible);  // held until the slots are freed
}

TEST_F(NetServerTest, AFailedRequestBacksOff) {
  LogIn();
  m_Service.Push("GET", kBase + "config", 500, "{}");
  EXPECT_EQ(FinishConfig(), NetServer::kResult_Failed);
  g_fServerNow += 0.25f;
  // The next call sends again at once, with a back-off of 30 s.
  m_Service.Push("GET", kBase + "config", 503, "{}");
  EXPECT_EQ(Config(), NetServer::kResult_Pending);
  EXPECT_EQ(m_pServer->GetSlotBackOff(0), 30.0f);
  EXPECT_EQ(FinishConfig(), NetServer::kResult_Failed);
  g_fServerNow += 29.5f;
  EXPECT_EQ(Config(), NetServer::kResult_NotPossible);
  g_fServerNow += 1.0f;
  m_Service.Push("GET", kBase + "config", 500, "{}");
  EXPECT_EQ(Config(), NetServer::kResult_Pending);
  EXPECT_EQ(m_pServer->GetSlotBackOff(0), 60.0f);
  EXPECT_EQ(FinishConfig(), NetServer::kResult_Failed);
  // Doubling to an hour at most.
  for (int i = 0; i < 8; ++i) {
    g_fServerNow += 4000.0f;
    m_Service.Push("GET", kBase + "config", 500, "{}");
    EXPECT_EQ(Config(), NetServer::kResult_Pending);
    EXPECT_EQ(FinishConfig(), NetServer::kResult_Failed);
  }
  EXPECT_EQ(m_pServer->GetSlotBackOff(0), 3600.0f);
  g_fServerNow += 4000.0f;
  EXPECT_EQ(Config(), NetServer::kResult_Pending);
  EXPECT_EQ(FinishConfig(), NetServer::kResult_Done);
  EXPECT_TRUE(m_pServer->IsSlotFree(0));
}

TEST_F(NetServerTest, WithoutAnHttpManagerNothingIsPossible) {
  m_pServer = nullptr;
  m_pClient.reset();
  QebAssertCapture asserts;
  m_pServer = new NetServer;
  m_pServer->SetGamer(kUniqueId, 77);
  EXPECT_EQ(m_pServer->GetLoginState(), NetServer::kLoginState_NoClient);
  EXPECT_EQ(Config(), NetServer::kResult_NotPossible);
  EXPECT_TRUE(asserts.HasExpression("Http manager doesn't exist"));
}

TEST_F(NetServerTest, DevServerSelectsTheDevelopmentLogin) {
  m_pServer = nullptr;
  m_pClient.reset();
  m_pClient = std::make_unique<FakeWebClient>(m_Service);
  NetServer::SetDevServer(true);
  m_pServer = new NetServer;
  NetServer::SetDevServer(false);
  EXPECT_TRUE(m_pServer->IsDevServer());
  EXPECT_EQ(m_pClient->Manager()->GetFlag(), 1);
  EXPECT_EQ(m_pClient->Manager()->GetDevFlag(), 1);
  XHttpLoginQuorla* pLogin = m_pClient->Login();
  ASSERT_NE(pLogin, nullptr);
  EXPECT_STREQ(pLogin->GetName(), "QuorlaDev");
  EXPECT_STREQ(XHttpLoginApiVersion(), std::to_string(GameApp::kBuildNumber).c_str());
  pLogin->SetDevFlag(0);
}

// The store service issues the ticket; the login carries it, current, and
// the web service asks the store service whether it is the user's.
TEST_F(NetServerTest, TheLoginCarriesTheStoreServicesTicket) {
  test_support::StoreServiceProcess store;
  ASSERT_TRUE(store.IsReady());
  const char* pszSocket = std::getenv("ZARNS_STORE_SOCKET");
  const std::string strSocket = pszSocket != nullptr ? pszSocket : "";
  setenv("ZARNS_STORE_SOCKET", store.GetSocket().c_str(), 1);
  sys::StoreShutdown();
  ASSERT_TRUE(sys::StoreInit());
  setenv("ZARNS_STORE_SOCKET", strSocket.c_str(), 1);
  ASSERT_TRUE(sys::IsStoreOnline());
  const uint64_t uUser = sys::GetStoreUserId();
  std::vector<std::string> checked;
  m_Service.SetTicketCheck([&](const std::string& identifier, const std::string& ticket) {
    checked.push_back(ticket);
    return identifier == std::to_string(uUser) && test_support::StoreTicketBelongs(store.GetSocket(), uUser, ticket);
  });
  m_pServer->SetGamer(uUser, uUser);
  for (int i = 0; i < 2000 && m_pServer->GetLoginState() != NetServer::kLoginState_LoggedIn; ++i) {
    sys::RunStoreCallbacks();
    m_pClient->Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(m_pServer->GetLoginState(), NetServer::kLoginState_LoggedIn);
  ASSERT_FALSE(checked.empty());
  EXPECT_EQ(checked.back().size(), 2u * sys::kStoreTicketSize);
  // A ticket of another user, or made up, is not taken.
  EXPECT_FALSE(test_support::StoreTicketBelongs(store.GetSocket(), uUser + 1, checked.back()));
  EXPECT_FALSE(test_support::StoreTicketBelongs(store.GetSocket(), uUser, std::string(128, '0')));
  sys::StoreShutdown();
}

namespace {

// The retry test of a slot, on the test clock.
TEST(NetServerRetryTest, AFreeOrWellEndedSlotIsDueAndAFailedOneOnceItsDelayIsOver) {
  NetServer::SetClock(&ServerTestClock);
  const struct {
    bool bFree;
    int32_t iStatus;
    float fStart, fDelay, fNow;
    bool bDue;
  } kCases[] = {
      {true, -1, 500.0f, 3600.0f, 100.0f, true},   // free: always due
      {false, 0, 500.0f, 3600.0f, 100.0f, true},   // ended well
      {false, -1, 100.0f, 30.0f, 130.0f, false},   // equal is not later
      {false, -1, 100.0f, 30.0f, 130.5f, true},
      {false, -1, 100.0f, 0.0f, 100.0f, false},    // no delay: once the clock moved
      {false, -1, 100.0f, 0.0f, 100.01f, true},
      {false, -2, 100.0f, 30.0f, 129.0f, false},
      {false, 1, 100.0f, 30.0f, 131.0f, true},
  };
  for (const auto& c : kCases) {
    NetServer::RequestSlot slot;
    slot.bFree = c.bFree;
    slot.iStatus = c.iStatus;
    slot.fStartTime = c.fStart;
    slot.fBackOff = c.fDelay;
    g_fServerNow = c.fNow;
    EXPECT_EQ(slot.IsRetryDue(), c.bDue) << c.bFree << " " << c.iStatus << " " << c.fStart << "+" << c.fDelay
                                         << " at " << c.fNow;
  }
  NetServer::SetClock(nullptr);
}

}  // namespace
