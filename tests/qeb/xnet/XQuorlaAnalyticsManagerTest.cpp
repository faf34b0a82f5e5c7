#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/XQuorlaAnalyticsManager.h"
#include "tests/support/FakeWebClient.h"
#include "tests/support/FakeWebService.h"

namespace quorla_analytics_test {

constexpr uint64_t kPlayer = 42;

QebScript::Datum* QuorlaConfig(const std::string& entries) {
  const std::string text =
      "AnalyticsConfig = { Quorla = { SubPath = \"stats/\"; SendWait = 30; " + entries + " } }\n";
  return QebScript::Datum::Parse("AnalyticsConfig.txt", text.c_str(), text.c_str() + text.size()).Detach();
}

// The compact form of a styled JSON text: no spaces or line breaks outside
// strings (the records' strings here hold none).
std::string Compact(const std::string& json) {
  std::string out;
  for (char c : json)
    if (c != ' ' && c != '\n' && c != '\r') out += c;
  return out;
}

class XQuorlaAnalyticsTest : public ::testing::Test {
 protected:
  static constexpr uint64_t kPlayer = quorla_analytics_test::kPlayer;
  static QebScript::Datum* QuorlaConfig(const std::string& entries) {
    return quorla_analytics_test::QuorlaConfig(entries);
  }
  static std::string Compact(const std::string& json) { return quorla_analytics_test::Compact(json); }
  void SetUp() override {
    QebScript::Datum::InitSystem();
    m_Service.SetTicketCheck([](const std::string&, const std::string&) { return true; });
    m_pTarget = new XQuorlaAnalyticsManager;
  }
  void TearDown() override {
    m_pTarget.Release();
    m_pClient.reset();
    QebScript::Datum::ShutdownSystem();
  }
  // The HTTP manager and the login, until the login knows its addresses.
  void Connect() {
    m_pClient = std::make_unique<FakeWebClient>(m_Service);
    XHttpLoginQuorla* pLogin = m_pClient->Login();
    ASSERT_NE(pLogin, nullptr);
    pLogin->Login(static_cast<uint32_t>(kPlayer), 0, "");
    m_pClient->PollUntilDone(
        [pLogin] { return pLogin->GetLoginStatus(static_cast<uint32_t>(kPlayer), 0) == 4 ? 0 : 1; });
    m_pTarget->Update(0.0f);
  }
  // A flush; frames of the HTTP manager and the target until no batch is
  // in flight (two seconds at most).
  void FlushAndSettle() {
    m_pTarget->Flush();
    Settle();
  }
  void Settle() {
    for (int i = 0; i < 2000 && m_pTarget->IsBusy(); ++i) {
      m_pClient->Update();
      m_pTarget->Update(0.0f);
      if (m_pTarget->IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::vector<FakeWebService::Request> Posts() {
    return m_Service.Find("POST", std::string(FakeWebService::kAnalyticsPath));
  }

  FakeWebService m_Service;
  std::unique_ptr<FakeWebClient> m_pClient;
  QebPtr<XQuorlaAnalyticsManager> m_pTarget;
};

}  // namespace quorla_analytics_test

using quorla_analytics_test::XQuorlaAnalyticsTest;

TEST_F(XQuorlaAnalyticsTest, RecordsHoldTheirMembersInNameOrder) {
  ASSERT_EQ(m_pTarget->Initialise(QuorlaConfig("")), 0);
  struct Case {
    HRESULT hrExpected;
    std::string json;  // compact; "" when nothing is recorded
  };
  QebPtr<QebScript::Datum> pValues = new QebScript::Datum;
  pValues->Insert("map", "Moon");
  pValues->Insert("mode", "Duel");
  QebAssertCapture asserts;
  const std::vector<std::pair<HRESULT, Case>> kCases = {
      {m_pTarget->RecordValue(kPlayer, "kills", nullptr, 0, 0), {E_FAIL, ""}},
      {m_pTarget->RecordValue(kPlayer, "kills", nullptr, 3, 0),
       {0, R"({"stat-name":"kills","type":"increment","value":3})"}},
      {m_pTarget->RecordValue(kPlayer, "best", "score", 0, 1),
       {0, R"({"group":"score","stat-name":"best","type":"keep-highest","value":0})"}},
      {m_pTarget->RecordMissionText(kPlayer, "M1", "ending", "a/b", "won"),
       {0,
        R"({"group":"a","mission":"M1","stat-name":"ending","subgroup":"b","type":"text","value":"won"})"}},
      {m_pTarget->RecordWeaponValue(kPlayer, "Bazooka", "shots", "/b/", -7, 3),
       {0, R"({"stat-name":"shots","subgroup":"b","type":"replace","value":-7,"weapon":"Bazooka"})"}},
      {m_pTarget->RecordIncrement(kPlayer, "boots", "a/b/c"),
       {0, R"({"group":"a","stat-name":"boots","subgroup":"b","subgroup2":"c","type":"increment"})"}},
      {m_pTarget->RecordValues(kPlayer, pValues.Get()), {0, R"({"map":"Moon","mode":"Duel"})"}},
      {m_pTarget->RecordText(kPlayer, nullptr, nullptr, "x"), {E_FAIL, ""}},
      {m_pTarget->RecordWeaponText(kPlayer, nullptr, "s", nullptr, "x"), {E_FAIL, ""}},
      {m_pTarget->RecordValue(kPlayer, "s", nullptr, 1, 4), {E_FAIL, ""}},
      {m_pTarget->RecordValues(kPlayer, nullptr), {E_FAIL, ""}},
  };
  uint32_t uQueued = 0;
  for (size_t i = 0; i < kCases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kCases[i].first, kCases[i].second.hrExpected);
    if (kCases[i].second.json.empty()) continue;
    EXPECT_EQ(Compact(m_pTarget->GetQueuedJson(uQueued++)), kCases[i].second.json);
  }
  EXPECT_EQ(m_pTarget->GetQueuedCount(), uQueued);
  EXPECT_TRUE(asserts.HasExpression("Only one sub-group is currently supported"));
  EXPECT_TRUE(asserts.HasExpression("Invalid parameter"));
  EXPECT_TRUE(asserts.HasExpression("Unhandled storage method type"));
  // The mission record's members, styled as the service reads them.
  EXPECT_EQ(m_pTarget->GetQueuedJson(2),
            "{\n   \"group\" : \"a\",\n   \"mission\" : \"M1\",\n   \"stat-name\" : \"ending\",\n"
            "   \"subgroup\" : \"b\",\n   \"type\" : \"text\",\n   \"value\" : \"won\"\n}\n");

  // The hit operations are not this target's.
  EXPECT_EQ(m_pTarget->SendGameBooted(kPlayer), E_NOTIMPL);
  EXPECT_EQ(m_pTarget->SendEvent(kPlayer, "a", "b", nullptr, -1), E_NOTIMPL);
}

TEST_F(XQuorlaAnalyticsTest, BatchesGoNewestFirstToTheLoginsAnalyticsAddress) {
  ASSERT_EQ(m_pTarget->Initialise(QuorlaConfig("MaxMetricsPerSend = 2;")), 0);
  for (const char* pszStat : {"r1", "r2", "r3"}) m_pTarget->RecordIncrement(kPlayer, pszStat, nullptr);
  // Nothing is posted before the login knows the address: the records wait.
  m_pTarget->Update(31.0f);
  EXPECT_EQ(m_pTarget->GetQueuedCount(), 3u);
  Connect();
  EXPECT_EQ(std::string(m_pTarget->GetBaseUrl().c_str()),
            FakeWebService::Url(FakeWebService::kAnalyticsPath));
  FlushAndSettle();
  auto posts = Posts();
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].path, "/analytics/stats/42?batch=1");
  EXPECT_EQ(posts[0].Header("Content-type"), "application/json");
  EXPECT_EQ(Compact(posts[0].body),
            R"([{"stat-name":"r3","type":"increment"},{"stat-name":"r2","type":"increment"}])");
  EXPECT_EQ(posts[1].path, "/analytics/stats/42?batch=2");
  EXPECT_EQ(Compact(posts[1].body), R"([{"stat-name":"r1","type":"increment"}])");
  EXPECT_FALSE(m_pTarget->IsBusy());
}

TEST_F(XQuorlaAnalyticsTest, AFailedBatchComesBackMergedAndAt401TheUserLogsInAgain) {
  ASSERT_EQ(m_pTarget->Initialise(QuorlaConfig("")), 0);
  Connect();
  m_pTarget->RecordIncrement(kPlayer, "r1", nullptr);
  m_pTarget->RecordIncrement(kPlayer, "r2", nullptr);
  m_Service.Push("POST", FakeWebService::kAnalyticsPath, 500, "{}");
  m_pTarget->Flush();
  EXPECT_TRUE(m_pTarget->IsBusy());
  Settle();
  EXPECT_FALSE(m_pTarget->IsBusy());
  ASSERT_EQ(m_pTarget->GetQueuedCount(), 1u);
  m_pTarget->RecordIncrement(kPlayer, "r3", nullptr);
  const size_t uLoginsBefore = m_Service.Find("POST", "/game/v1/auth").size();
  m_Service.Push("POST", FakeWebService::kAnalyticsPath, 401, "{}");
  FlushAndSettle();
  m_pClient->Settle();
  EXPECT_EQ(m_Service.Find("POST", "/game/v1/auth").size(), uLoginsBefore + 1);
  FlushAndSettle();
  const auto posts = Posts();
  ASSERT_EQ(posts.size(), 3u);
  const std::string merged =
      R"([{"stat-name":"r3","type":"increment"},{"stat-name":"r2","type":"increment"},)"
      R"({"stat-name":"r1","type":"increment"}])";
  EXPECT_EQ(Compact(posts[1].body), merged);
  EXPECT_EQ(Compact(posts[2].body), merged);
  EXPECT_EQ(posts[2].path, "/analytics/stats/42?batch=3");
  EXPECT_EQ(m_pTarget->GetQueuedCount(), 0u);
}

TEST_F(XQuorlaAnalyticsTest, ABatchIsTriedSixTimesAtMost) {
  ASSERT_EQ(m_pTarget->Initialise(QuorlaConfig("")), 0);
  Connect();
  m_pTarget->RecordIncrement(kPlayer, "r1", nullptr);
  for (int i = 0; i < 8; ++i) {
    m_Service.Push("POST", FakeWebService::kAnalyticsPath, 503, "{}");
    FlushAndSettle();
  }
  EXPECT_EQ(Posts().size(), 1u + XQuorlaAnalyticsManager::kMaxRequeues);
  EXPECT_EQ(m_pTarget->GetQueuedCount(), 0u);
}

TEST_F(XQuorlaAnalyticsTest, TheQueueKeepsTheNewestRecordsAndDisabledTargetsRecordNothing) {
  ASSERT_EQ(m_pTarget->Initialise(QuorlaConfig("")), 0);
  for (size_t i = 0; i <= XQuorlaAnalyticsManager::kMaxQueued; ++i)
    m_pTarget->RecordIncrement(kPlayer, std::to_string(i).c_str(), nullptr);
  EXPECT_EQ(m_pTarget->GetQueuedCount(), XQuorlaAnalyticsManager::kMaxQueued);
  EXPECT_EQ(Compact(m_pTarget->GetQueuedJson(0)), R"({"stat-name":"1","type":"increment"})");

  QebPtr<XQuorlaAnalyticsManager> pTarget = new XQuorlaAnalyticsManager;
  ASSERT_EQ(pTarget->Initialise(QuorlaConfig("")), 0);
  EXPECT_EQ(pTarget->RecordIncrement(kPlayer, "kept", nullptr), 0);
  EXPECT_EQ(pTarget->SetDisabled(1), 0);
  QebPtr<QebScript::Datum> pValues = new QebScript::Datum;
  const HRESULT kResults[] = {
      pTarget->RecordIncrement(kPlayer, "s", nullptr),
      pTarget->RecordValues(kPlayer, pValues.Get()),
      pTarget->RecordText(kPlayer, "s", nullptr, "t"),
      pTarget->RecordValue(kPlayer, "s", nullptr, 1, 3),
      pTarget->RecordWeaponText(kPlayer, "w", "s", nullptr, "t"),
      pTarget->RecordWeaponValue(kPlayer, "w", "s", nullptr, 1, 3),
      pTarget->RecordMissionText(kPlayer, "m", "s", nullptr, "t"),
      pTarget->RecordMissionValue(kPlayer, "m", "s", nullptr, 1, 3),
  };
  for (HRESULT hr : kResults) EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(pTarget->GetQueuedCount(), 1u);
  // What is queued still goes out.
  m_pTarget.Release();
  m_pTarget = pTarget;
  Connect();
  FlushAndSettle();
  ASSERT_EQ(Posts().size(), 1u);
  EXPECT_EQ(Compact(Posts()[0].body), R"([{"stat-name":"kept","type":"increment"}])");
  // Shut down, nothing is left.
  m_pTarget->RecordIncrement(kPlayer, "late", nullptr);
  EXPECT_EQ(m_pTarget->Shutdown(), 0);
  EXPECT_EQ(m_pTarget->GetQueuedCount(), 0u);
}
