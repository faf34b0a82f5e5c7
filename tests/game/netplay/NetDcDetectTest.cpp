// Match tracking against the fake web service, with two devices of one
// confab session in this process: the master's record, the other device's
// report, the end of a match and the time-out steps of a lost one.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/netplay/NetDcDetect.h"
#include "game/netplay/NetHelper.h"
#include "game/netplay/NetServer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "tests/support/FakeWebClient.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ScopedBootScripts.h"

namespace dc_detect_test {

class NetDcDetectTest : public ::testing::Test {
 protected:
  static inline float g_fNow = 500.0f;
  static float TestClock() { return g_fNow; }
  static constexpr uint64_t kUniqueId = 0x0000000500000009ull;
  static inline const std::string kBase = std::string(FakeWebService::kGamePath) + FakeWebService::kBasePath;

  void SetUp() override {
    g_fNow = 500.0f;
    NetServer::SetClock(&TestClock);
    NetDcDetect::SetClock(&TestClock);
    m_Service.SetTicketCheck([](const std::string&, const std::string&) { return true; });
    m_pClient = std::make_unique<FakeWebClient>(m_Service);
    m_pServer = new NetServer;
    m_pTracking = new NetDcDetect;
  }
  void TearDown() override {
    m_pTracking = nullptr;
    m_pServer = nullptr;
    m_pClient.reset();
    NetDcDetect::SetClock(nullptr);
    NetServer::SetClock(nullptr);
  }
  void LogIn() {
    m_pServer->SetGamer(kUniqueId, 77);
    m_pClient->Settle();
    ASSERT_EQ(m_pServer->GetLoginState(), NetServer::kLoginState_LoggedIn);
  }
  // Ticks (the HTTP manager, then the tracking) until the condition holds
  // (two seconds of real time at most).
  bool TickUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
      m_pClient->Update();
      m_pTracking->LogicalUpdate(1.0f / 60.0f);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  bool TickUntilState(int32_t iState) {
    return TickUntil([&] { return m_pTracking->GetState() == iState; });
  }
  // The master's record made on device 0; the tracking in state 3.
  void MasterCreates(int32_t iLobbyType) {
    m_Devices.Play(0);
    m_pTracking->StartTracking(iLobbyType);
    ASSERT_TRUE(TickUntilState(NetDcDetect::kState_InMatch));
  }
  // The other device (a tracking of its own) starts tracking the same
  // match: it waits 2 s before it takes the master's ids.
  void MemberStarts(int32_t iLobbyType) {
    m_pTracking = nullptr;
    m_pTracking = new NetDcDetect;
    m_Devices.Play(1);
    m_pTracking->StartTracking(iLobbyType);
    m_pTracking->LogicalUpdate(0.0f);
  }
  std::string Member(const FakeWebService::Request& request, const char* pszName) {
    return FakeWebService::Member(request.body, pszName);
  }

  // At the program's end, within the call (the web client pumped by it),
  // the record at the path gets these updates, the last one "FINISHED",
  // and the tracking ends idle with the match ended.
  void ExpectTheEndReportedAtExit(const std::string& path, const std::vector<std::string>& types) {
    int iPumps = 0;
    EXPECT_TRUE(m_pTracking->ReportEndBeforeExit(
        [&] {
          ++iPumps;
          m_pClient->Update();
        },
        5.0f));
    EXPECT_GT(iPumps, 0);
    const auto updates = m_Service.Find("PUT", path);
    ASSERT_EQ(updates.size(), types.size());
    for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(Member(updates[i], "type"), types[i]) << i;
    EXPECT_EQ(m_pTracking->GetState(), NetDcDetect::kState_Idle);
    EXPECT_EQ(m_pTracking->GetResult(), NetDcDetect::kResult_Ended);
  }

  test_support::ScopedBootScripts m_Scripts;
  lobby_support::Devices m_Devices{{1, 1}};
  FakeWebService m_Service;
  std::unique_ptr<FakeWebClient> m_pClient;
  QebPtr<NetServer> m_pServer;
  QebPtr<NetDcDetect> m_pTracking;
};

}  // namespace dc_detect_test

using dc_detect_test::NetDcDetectTest;

TEST_F(NetDcDetectTest, ARankedPairIsRecordedConnectedAndFinished) {
  LogIn();
  MasterCreates(1);
  const auto creates = m_Service.Find("POST", kBase + "matches");
  ASSERT_EQ(creates.size(), 1u);
  const uint64_t uGameId = m_pTracking->GetGameId();
  ASSERT_NE(uGameId, 0u);
  EXPECT_EQ(Member(creates[0], "identifier"), std::to_string(uGameId));
  EXPECT_EQ(Member(creates[0], "type"), "one_vs_one");
  EXPECT_EQ(Member(creates[0], "ranking"), "ranked");
  EXPECT_EQ(creates[0].Header("Authorization"),
            "Bearer {" + FakeWebService::TokenOf(std::to_string(kUniqueId), 1) + "}");
  EXPECT_EQ(m_pTracking->GetMatchId(), FakeWebService::kFirstMatchId);

  // The other device: it waits 2 s, takes the master's 16 bytes and
  // reports itself connected under the game id.
  MemberStarts(1);
  EXPECT_EQ(m_pTracking->GetState(), NetDcDetect::kState_Wait);
  g_fNow += NetDcDetect::kWaitSeconds;
  ASSERT_TRUE(TickUntilState(NetDcDetect::kState_InMatch));
  EXPECT_EQ(m_pTracking->GetGameId(), uGameId);
  EXPECT_EQ(m_pTracking->GetMatchId(), FakeWebService::kFirstMatchId);
  const std::string path = kBase + "matches/" + std::to_string(uGameId);
  auto updates = m_Service.Find("PUT", path);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(Member(updates[0], "type"), "CONNECTED");
  EXPECT_EQ(m_pTracking->GetResult(), NetDcDetect::kResult_None);

  // Leaving normally: "FINISHED" with the game id in the path and the body.
  m_pTracking->SetMatchFinished();
  ASSERT_TRUE(TickUntilState(NetDcDetect::kState_Idle));
  updates = m_Service.Find("PUT", path);
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(Member(updates[1], "type"), "FINISHED");
  EXPECT_EQ(Member(updates[1], "identifier"), std::to_string(uGameId));
  EXPECT_EQ(m_pTracking->GetResult(), NetDcDetect::kResult_Ended);
}

TEST_F(NetDcDetectTest, ALostConfabIsWarnedConfirmedAndReadBack) {
  LogIn();
  MasterCreates(3);
  const auto creates = m_Service.Find("POST", kBase + "matches");
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(Member(creates[0], "type"), "free_for_all");
  EXPECT_EQ(Member(creates[0], "ranking"), "unranked");
  const std::string gameId = std::to_string(m_pTracking->GetGameId());
  const std::string path = kBase + "matches/" + std::to_string(FakeWebService::kFirstMatchId);

  m_Devices.confabs[0].Close();
  ASSERT_TRUE(TickUntilState(NetDcDetect::kState_Wait));
  auto updates = m_Service.Find("PUT", path);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(Member(updates[0], "type"), "TIMEOUT_WARNING");
  EXPECT_EQ(Member(updates[0], "match_identifier"), gameId);
  // 8 s after the warning, the confirmation; 2 s after it, the retrieve.
  g_fNow += NetDcDetect::kWarningWaitSeconds - 0.5f;
  for (int i = 0; i < 10; ++i) m_pTracking->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTracking->GetState(), NetDcDetect::kState_Wait);
  g_fNow += 0.5f;
  ASSERT_TRUE(TickUntilState(NetDcDetect::kState_Wait));
  updates = m_Service.Find("PUT", path);
  ASSERT_EQ(updates.size(), 2u);
  EXPECT_EQ(Member(updates[1], "type"), "TIMEOUT_CONFIRMATION");
  EXPECT_EQ(Member(updates[1], "match_identifier"), gameId);
  EXPECT_TRUE(m_Service.Find("GET", path).empty());
  g_fNow += NetDcDetect::kWaitSeconds;
  ASSERT_TRUE(TickUntilState(NetDcDetect::kState_Idle));
  EXPECT_EQ(m_Service.Find("GET", path).size(), 1u);
  EXPECT_EQ(m_pTracking->GetResult(), NetDcDetect::kResult_Ended);
}

TEST_F(NetDcDetectTest, WithoutALoginOrARunningConfabTrackingFails) {
  // Not logged in: the master waits in state 1 until the limit.
  m_Devices.Play(0);
  m_pTracking->StartTracking(1);
  for (int i = 0; i < 5; ++i) m_pTracking->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTracking->GetState(), NetDcDetect::kState_Creating);
  g_fNow += NetDcDetect::kLimitSeconds + 1.0f;
  m_pTracking->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTracking->GetState(), NetDcDetect::kState_Idle);
  EXPECT_EQ(m_pTracking->GetResult(), NetDcDetect::kResult_Failed);
  // So does the other device in state 2.
  m_Devices.Play(1);
  m_pTracking->StartTracking(1);
  m_pTracking->LogicalUpdate(0.0f);
  g_fNow += NetDcDetect::kWaitSeconds;
  m_pTracking->LogicalUpdate(0.0f);
  m_pTracking->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTracking->GetState(), NetDcDetect::kState_Connecting);
  EXPECT_EQ(m_pTracking->GetResult(), NetDcDetect::kResult_None);
  g_fNow += NetDcDetect::kLimitSeconds;
  m_pTracking->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTracking->GetResult(), NetDcDetect::kResult_Failed);
  // No confab running when the match starts: the result at once.
  Platform::SetConfab(QebPlatform::Confab());
  m_pTracking->StartTracking(1);
  m_pTracking->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTracking->GetState(), NetDcDetect::kState_Idle);
  EXPECT_EQ(m_pTracking->GetResult(), NetDcDetect::kResult_Failed);
  EXPECT_TRUE(m_Service.Find("POST", kBase + "matches").empty());
}

TEST_F(NetDcDetectTest, AWrongSizedHostGameIdIsIgnoredAndACorrectOneTaken) {
  LogIn();
  m_Devices.Play(1);
  m_pTracking->StartTracking(2);
  m_pTracking->LogicalUpdate(0.0f);
  g_fNow += NetDcDetect::kWaitSeconds;
  m_Devices.Play(0);
  const std::vector<uint8_t> shortBlock(8, 0x11);
  ASSERT_TRUE(NetHelper::SendBuffer("HostGameId", shortBlock.data(), 8));
  m_Devices.Play(1);
  QebAssertCapture asserts;
  m_pTracking->LogicalUpdate(0.0f);
  m_pTracking->LogicalUpdate(0.0f);
  EXPECT_TRUE(asserts.HasExpression("dataSize==sizeof(matchIds)"));
  EXPECT_EQ(m_pTracking->GetState(), NetDcDetect::kState_Connecting);
  EXPECT_EQ(m_pTracking->GetGameId(), 0u);

  uint8_t bytes[NetDcDetect::kHostGameIdSize];
  NetDcDetect::WriteHostGameId(bytes, 0x0102030405060708ull, 77);
  EXPECT_EQ(bytes[0], 0x08);
  EXPECT_EQ(bytes[7], 0x01);
  EXPECT_EQ(bytes[8], 77);
  m_Devices.Play(0);
  ASSERT_TRUE(NetHelper::SendBuffer("HostGameId", bytes, sizeof(bytes)));
  m_Devices.Play(1);
  ASSERT_TRUE(TickUntilState(NetDcDetect::kState_InMatch));
  EXPECT_EQ(m_pTracking->GetGameId(), 0x0102030405060708ull);
  EXPECT_EQ(m_pTracking->GetMatchId(), 77u);
  EXPECT_EQ(m_Service.Find("PUT", kBase + "matches/" + std::to_string(0x0102030405060708ull)).size(), 1u);
}

TEST_F(NetDcDetectTest, ALobbyTypeThatIsNotOnlineCreatesWithTheIdentifierOnly) {
  QebPtr<QebScript::Datum> pBody = new QebScript::Datum;
  QebAssertCapture asserts;
  NetDcDetect::FillCreateBody(pBody.Get(), 12, 5);
  EXPECT_TRUE(asserts.HasExpression("Invalid type"));
  ASSERT_EQ(pBody->GetChildCount(), 1u);
  EXPECT_STREQ(pBody->GetChild(0u)->GetNameText(), "identifier");
  EXPECT_STREQ(pBody->GetChild(0u)->GetValueText(), "12");
  const struct {
    int32_t iType;
    const char* pszType;
    const char* pszRanking;
  } kTypes[] = {{1, "one_vs_one", "ranked"},
                {2, "free_for_all", "ranked"},
                {3, "free_for_all", "unranked"},
                {4, "free_for_all", "unranked"}};
  for (const auto& t : kTypes) {
    pBody->ClearChildren();
    NetDcDetect::FillCreateBody(pBody.Get(), 12, t.iType);
    ASSERT_EQ(pBody->GetChildCount(), 3u);
    EXPECT_STREQ(pBody->FindChild("type")->GetValueText(), t.pszType);
    EXPECT_STREQ(pBody->FindChild("ranking")->GetValueText(), t.pszRanking);
  }
}

// The program ending gives the match it has just left one last chance to
// report its end: the report goes out and is answered before the exit goes
// on. With nothing to report (no match, or a match still played) nothing
// is sent and the exit does not wait.
TEST_F(NetDcDetectTest, AtTheProgramsEndTheMatchJustLeftStillReportsItsEnd) {
  LogIn();
  int iPumps = 0;
  const auto pump = [&] {
    ++iPumps;
    m_pClient->Update();
  };
  EXPECT_TRUE(m_pTracking->ReportEndBeforeExit(pump, 5.0f));
  EXPECT_EQ(iPumps, 0);
  MasterCreates(1);
  const std::string path = kBase + "matches/" + std::to_string(m_pTracking->GetGameId());
  EXPECT_TRUE(m_pTracking->ReportEndBeforeExit(pump, 5.0f));
  EXPECT_EQ(iPumps, 0);
  EXPECT_TRUE(m_Service.Find("PUT", path).empty());
  EXPECT_EQ(m_pTracking->GetState(), NetDcDetect::kState_InMatch);

  // Left: the "FINISHED" report is answered within the call, on the
  // program's exit, with no tick of the game after it.
  m_pTracking->SetMatchFinished();
  ExpectTheEndReportedAtExit(path, {"FINISHED"});
}

// A member stopped while its "CONNECTED" report is on its way (sent, not
// yet answered: the service may already hold it) finishes that report at
// the program's end and then reports the match finished, rather than leave
// a record it is connected to looking lost.
TEST_F(NetDcDetectTest, AMemberStoppedWhileReportingItselfConnectedStillReportsTheMatchFinished) {
  LogIn();
  MasterCreates(1);
  const uint64_t uGameId = m_pTracking->GetGameId();
  const std::string path = kBase + "matches/" + std::to_string(uGameId);
  MemberStarts(1);
  g_fNow += NetDcDetect::kWaitSeconds;
  // The tracking's own updates alone: the report is sent once the ids are
  // in, and its answer never comes without the web client's.
  for (int i = 0; i < 100 && m_pTracking->GetGameId() == 0; ++i) m_pTracking->LogicalUpdate(0.0f);
  ASSERT_EQ(m_pTracking->GetState(), NetDcDetect::kState_Connecting);
  ASSERT_EQ(m_pTracking->GetGameId(), uGameId);

  m_pTracking->SetMatchFinished();
  ExpectTheEndReportedAtExit(path, {"CONNECTED", "FINISHED"});
}

// A member still waiting for the master's ids has told the service
// nothing: the program's end sends nothing and does not wait.
TEST_F(NetDcDetectTest, AMemberStoppedBeforeItHasTheMastersIdsReportsNothing) {
  LogIn();
  MasterCreates(1);
  const std::string path = kBase + "matches/" + std::to_string(m_pTracking->GetGameId());
  MemberStarts(1);
  ASSERT_EQ(m_pTracking->GetState(), NetDcDetect::kState_Wait);
  m_pTracking->SetMatchFinished();
  int iPumps = 0;
  EXPECT_TRUE(m_pTracking->ReportEndBeforeExit([&] { ++iPumps; }, 5.0f));
  EXPECT_EQ(iPumps, 0);
  EXPECT_TRUE(m_Service.Find("PUT", path).empty());
}
