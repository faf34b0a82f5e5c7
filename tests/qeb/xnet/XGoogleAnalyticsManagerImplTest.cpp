/*
 * Drives the analytics manager against a fake web service and compares the HTTP batches that
 * arrive. A test builds a configuration text, passes the parsed Datum to Initialise, queues hits
 * with the manager's Send calls, and then uses the fixture's own Send to step the manager and the
 * HTTP client until nothing is in flight. Batches returns what the service recorded. Bad hits are
 * refused with E_FAIL when they are queued, not later, so the tests check return values, the queue
 * count and captured asserts as well as the bodies sent.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/XGoogleAnalyticsManagerImpl.h"
#include "tests/support/FakeWebClient.h"
#include "tests/support/FakeWebService.h"

namespace google_analytics_test {

constexpr uint64_t kA = 1001;
constexpr uint64_t kB = 2002;

std::string CollectUrl() { return FakeWebService::Url(FakeWebService::kCollectPath); }

// "AnalyticsConfig.txt" with a "Google" block of these entries.
QebScript::Datum* Config(const std::string& entries) {
  // Detach takes the reference out of the temporary QebPtr, which would otherwise drop it on
  // return; the tests hand the raw pointer straight to Initialise.
  const std::string text = "AnalyticsConfig = { Google = { " + entries + " } }\n";
  return QebScript::Datum::Parse("AnalyticsConfig.txt", text.c_str(), text.c_str() + text.size()).Detach();
}

// MainUrl and CollectionUrl are the same address, so the manager's switch to the collection
// address once a login exists does not show in the tests that use this. The extra text goes last
// and must be complete entries, such as "MaxMetricsPerSend = 2;".
std::string Entries(const std::string& extra = "", const std::string& name = "Zarns") {
  return "MainUrl = \"" + CollectUrl() + "\"; CollectionUrl = \"" + CollectUrl() + "\"; AppName = \"" + name +
         "\"; AppID = \"UA-1\"; SendWait = 30; Steam = true; " + extra;
}

class XGoogleAnalyticsTest : public ::testing::Test {
 protected:
  // The TEST_F bodies stand outside the namespace and only the fixture is brought in with using,
  // so these members make the helpers visible to them by plain name.
  static constexpr uint64_t kA = google_analytics_test::kA;
  static constexpr uint64_t kB = google_analytics_test::kB;
  static std::string CollectUrl() { return google_analytics_test::CollectUrl(); }
  static QebScript::Datum* Config(const std::string& entries) {
    return google_analytics_test::Config(entries);
  }
  static std::string Entries(const std::string& extra = "", const std::string& name = "Zarns") {
    return google_analytics_test::Entries(extra, name);
  }
  void SetUp() override {
    QebScript::Datum::InitSystem();
    m_pClient = std::make_unique<FakeWebClient>(m_Service);
    m_pTarget = new XGoogleAnalyticsManagerImpl;
  }
  // Undoes SetUp in reverse: the target goes before the client whose HTTP manager it sends
  // through, and the Datum system goes last.
  void TearDown() override {
    m_pTarget.Release();
    m_pClient.reset();
    QebScript::Datum::ShutdownSystem();
  }
  // One frame of the target, then frames of the HTTP manager and the
  // target until no batch is in flight (two seconds at most).
  void Send() {
    m_pTarget->Update(0.016f);
    for (int i = 0; i < 2000 && m_pTarget->GetSendingCount() > 0; ++i) {
      m_pClient->Update();
      // A step of zero keeps the SendWait time from running while the loop waits for answers.
      m_pTarget->Update(0.0f);
      if (m_pTarget->GetSendingCount() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::vector<FakeWebService::Request> Batches() {
    return m_Service.Find("POST", std::string(FakeWebService::kCollectPath) + "batch");
  }

  FakeWebService m_Service;
  std::unique_ptr<FakeWebClient> m_pClient;
  QebPtr<XGoogleAnalyticsManagerImpl> m_pTarget;
};

}  // namespace google_analytics_test

using google_analytics_test::XGoogleAnalyticsTest;

TEST_F(XGoogleAnalyticsTest, EachHitIsOneLineOfItsParametersInOrder) {
  ASSERT_EQ(m_pTarget->Initialise(Config(Entries())), 0);
  EXPECT_EQ(m_pTarget->SendGameBooted(kA), 0);
  Send();
  // Set after the first send, so the first batch carries no vp parameter and the later ones do.
  m_pTarget->SetViewport(1280, 720);
  EXPECT_EQ(m_pTarget->SendEvent(kA, "Start", "Match", "Lobby", 5), 0);
  // A null label and a value of -1 leave out el and ev.
  EXPECT_EQ(m_pTarget->SendEvent(kA, "Quit", "Match", nullptr, -1), 0);
  EXPECT_EQ(m_pTarget->SendScreenView(kA, "Home"), 0);
  EXPECT_EQ(m_pTarget->SendAchievement(kA, "Winner"), 0);
  EXPECT_EQ(m_pTarget->SendException(""), 0);
  EXPECT_EQ(m_pTarget->SendException("bad & worse=1\nnext"), 0);
  // Thirty seconds after the first send.
  m_pTarget->Update(30.0f);
  Send();

  const auto batches = Batches();
  // One batch comes from the first send and two from the second, since the hits of client 1001 and
  // the exceptions under client 1 are not mixed.
  ASSERT_EQ(batches.size(), 3u);
  const std::string tail = "&an=Zarns&tid=UA-1&v=1&cid=1001&av=Steam&ua=Zarns%2fSteam";
  // The z parameter counts this manager's batches from 1, across clients.
  EXPECT_EQ(batches[0].path, "/collect/batch?z=1");
  EXPECT_EQ(batches[0].body, "t=event&ea=GameBooted&ec=Game" + tail);
  EXPECT_EQ(batches[0].Header("user-agent"), "user_agent_string");
  EXPECT_EQ(batches[1].path, "/collect/batch?z=2");
  EXPECT_EQ(batches[1].body, "t=event&ea=Start&ec=Match&el=Lobby&ev=5" + tail + "&vp=1280x720\n" +
                                 "t=event&ea=Quit&ec=Match" + tail + "&vp=1280x720\n" +
                                 "t=screenview&cd=Home" + tail + "&vp=1280x720\n" +
                                 "ec=AchievementAwarded&ea=Winner&t=event" + tail + "&vp=1280x720");
  // Exceptions go under client id 1; every value is percent-encoded, so a
  // value's "&", "=" or line break cannot split the batch.
  const std::string exceptionTail = "&an=Zarns&tid=UA-1&v=1&cid=1&av=Steam&ua=Zarns%2fSteam&vp=1280x720";
  EXPECT_EQ(batches[2].body, "t=exception&exd=no%20exception%20data" + exceptionTail + "\n" +
                                 "t=exception&exd=bad%20%26%20worse%3d1%0anext" + exceptionTail);
  EXPECT_EQ(m_pTarget->GetSendingCount(), 0u);
}

TEST_F(XGoogleAnalyticsTest, AnApplicationNameWithASpaceIsEncodedInTheUserAgent) {
  ASSERT_EQ(m_pTarget->Initialise(Config(Entries("", "My Game"))), 0);
  EXPECT_EQ(m_pTarget->SendGameBooted(kA), 0);
  Send();
  const auto batches = Batches();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_NE(batches[0].body.find("&an=My%20Game&"), std::string::npos) << batches[0].body;
  EXPECT_NE(batches[0].body.find("&ua=My%20Game%2fSteam"), std::string::npos) << batches[0].body;
}

TEST_F(XGoogleAnalyticsTest, RefusedHits) {
  struct Case {
    const char* pszEntries;  // after the usual ones, or the whole block
    bool bWhole;
    uint64_t uClient;
    const char* pszAssert;  // null: refused without one
  };
  // Client ids 0 and all ones are refused with an assert, and so is a missing AppID. A missing
  // platform entry or AppName is refused silently, so those rows have a null assert.
  const Case kCases[] = {
      {"", false, 0, "Invalid parameter"},
      {"", false, ~uint64_t(0), "Invalid parameter"},
      {"MainUrl = \"x\"; AppName = \"Zarns\"; SendWait = 30; Steam = true;", true, kA,
       "AppID NOT SET IN ANALYTICS."},
      {"MainUrl = \"x\"; AppName = \"Zarns\"; AppID = \"UA-1\"; SendWait = 30;", true, kA, nullptr},
      {"MainUrl = \"x\"; AppID = \"UA-1\"; SendWait = 30; Steam = true;", true, kA, nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszEntries);
    QebPtr<XGoogleAnalyticsManagerImpl> pTarget = new XGoogleAnalyticsManagerImpl;
    ASSERT_EQ(pTarget->Initialise(Config(c.bWhole ? std::string(c.pszEntries) : Entries(c.pszEntries))), 0);
    // Capturing starts after Initialise, so an assert found here comes from the send itself.
    QebAssertCapture asserts;
    EXPECT_EQ(pTarget->SendGameBooted(c.uClient), E_FAIL);
    EXPECT_EQ(pTarget->GetQueuedCount(), 0u);
    if (c.pszAssert != nullptr) {
      EXPECT_TRUE(asserts.HasExpression(c.pszAssert));
    }
  }
  // The operations' own checks.
  ASSERT_EQ(m_pTarget->Initialise(Config(Entries())), 0);
  // One capture serves the checks below, which works because the three asserts looked for are
  // worded differently.
  QebAssertCapture asserts;
  EXPECT_EQ(m_pTarget->SendEvent(kA, nullptr, "Match", nullptr, -1), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("Invalid Parameter"));
  EXPECT_EQ(m_pTarget->SendAchievement(kA, ""), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("Invalid Parameters."));
  EXPECT_EQ(m_pTarget->SendScreenView(0, "Home"), E_FAIL);
  EXPECT_EQ(m_pTarget->SendScreenView(kA, ""), E_FAIL);
  EXPECT_TRUE(asserts.HasExpression("Invalid Param."));
  EXPECT_EQ(m_pTarget->SendHit(kA, nullptr), E_FAIL);
  EXPECT_EQ(m_pTarget->GetQueuedCount(), 0u);
  // A configuration without the block leaves the target inert.
  QebPtr<XGoogleAnalyticsManagerImpl> pInert = new XGoogleAnalyticsManagerImpl;
  const std::string text = "AnalyticsConfig = { Quorla = { SendWait = 1; } }\n";
  EXPECT_EQ(
      pInert->Initialise(QebScript::Datum::Parse("a", text.c_str(), text.c_str() + text.size()).Detach()),
      E_FAIL);
  EXPECT_EQ(pInert->SendGameBooted(kA), E_FAIL);
}

TEST_F(XGoogleAnalyticsTest, BatchesHoldOneClientEachAndAtMostTheLimit) {
  ASSERT_EQ(m_pTarget->Initialise(Config(Entries())), 0);
  m_pTarget->SendEvent(kA, "One", "C", nullptr, -1);
  m_pTarget->SendEvent(kB, "Two", "C", nullptr, -1);
  m_pTarget->SendEvent(kA, "Three", "C", nullptr, -1);
  Send();
  auto batches = Batches();
  // The hits of kA join one batch although the hit of kB was queued between them, and the batches
  // follow the order in which each client first appeared.
  ASSERT_EQ(batches.size(), 2u);
  EXPECT_NE(batches[0].body.find("ea=One"), std::string::npos);
  EXPECT_NE(batches[0].body.find("\nt=event&ea=Three"), std::string::npos);
  EXPECT_EQ(batches[0].body.find("cid=2002"), std::string::npos);
  EXPECT_NE(batches[1].body.find("ea=Two"), std::string::npos);
  EXPECT_EQ(batches[1].body.find('\n'), std::string::npos);

  m_Service.Clear();
  m_pTarget.Release();
  // A new manager starts its z count at 1 again, which the paths below rely on.
  m_pTarget = new XGoogleAnalyticsManagerImpl;
  ASSERT_EQ(m_pTarget->Initialise(Config(Entries("MaxMetricsPerSend = 2;"))), 0);
  for (int i = 0; i < 5; ++i) m_pTarget->SendEvent(kA, "Hit", "C", nullptr, i);
  // A single Send brings out all five hits as 2, 2 and 1: the limit splits the queue into batches
  // without a SendWait between them.
  Send();
  batches = Batches();
  ASSERT_EQ(batches.size(), 3u);
  const char* kPaths[] = {"/collect/batch?z=1", "/collect/batch?z=2", "/collect/batch?z=3"};
  const char* kFirst[] = {"ev=0", "ev=2", "ev=4"};
  const size_t kLines[] = {2, 2, 1};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(batches[i].path, kPaths[i]);
    EXPECT_NE(batches[i].body.find(kFirst[i]), std::string::npos);
    // Line breaks stand between hits, not after the last, so the number of hits is one more than
    // the number of breaks.
    EXPECT_EQ(static_cast<size_t>(std::count(batches[i].body.begin(), batches[i].body.end(), '\n')) + 1,
              kLines[i]);
  }
}

TEST_F(XGoogleAnalyticsTest, PausedTargetsSendNothingUntilEveryPauseIsResumed) {
  ASSERT_EQ(m_pTarget->Initialise(Config(Entries())), 0);
  m_pTarget->Pause();
  m_pTarget->Pause();
  // A paused manager still accepts hits; they stay queued until the count of pauses is back to
  // zero.
  m_pTarget->SendGameBooted(kA);
  Send();
  m_pTarget->Resume();
  Send();
  EXPECT_TRUE(Batches().empty());
  EXPECT_EQ(m_pTarget->GetQueuedCount(), 1u);
  m_pTarget->Resume();
  Send();
  EXPECT_EQ(Batches().size(), 1u);
  QebAssertCapture asserts;
  m_pTarget->Resume();
  EXPECT_TRUE(asserts.HasExpression("m_PauseRefCount>0"));
}

TEST_F(XGoogleAnalyticsTest, TheLoginBringsTheCollectionAddressAndThePlatformsValuesApply) {
  // The platform's entries take effect; the other platform's are dropped.
  const std::string text =
      "AnalyticsConfig = { target_vector = { __target_Steam__; __target_Other__; }\n"
      "  Google = { MainUrl = \"" +
      CollectUrl() +
      "\"; AppName = \"Zarns\"; SendWait = 30; Steam = true;\n"
      "    __target_Steam__ = { AppID = \"UA-STEAM\"; } __target_Other__ = { AppID = \"UA-OTHER\"; } } }\n";
  ASSERT_EQ(
      m_pTarget->Initialise(QebScript::Datum::Parse("a", text.c_str(), text.c_str() + text.size()).Detach()),
      0);
  // This hit is accepted because AppID reached the block from __target_Steam__: the block itself
  // has none, and a hit without AppID is refused.
  m_pTarget->SendGameBooted(kA);
  // No login yet: the configured address serves.
  Send();
  ASSERT_EQ(Batches().size(), 1u);
  EXPECT_NE(Batches()[0].body.find("tid=UA-STEAM"), std::string::npos) << Batches()[0].body;
  // Once the login exists the collection address replaces it: this
  // configuration has none, so the target stops.
  EXPECT_EQ(m_pTarget->GetBaseUrl(), "");
  // An empty address disables the manager, so the next hit is refused with E_FAIL.
  EXPECT_FALSE(m_pTarget->IsEnabled());
  EXPECT_EQ(m_pTarget->SendGameBooted(kA), E_FAIL);
}
