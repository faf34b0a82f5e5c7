/*
 * Runs the login flow against a fake web service under a fake clock. Login records a user;
 * stepping the client with Settle then asks the directory for the game address, posts to auth
 * under it, and posts to user when auth answers 401. A test begins with Start, may queue prepared
 * answers with Push before stepping, and reads the result from the status, token and entry count.
 * Tests that run a table of cases through the service call Restart after each row, because the
 * directory result stays with the login object. The last tests cover what may be printed and which
 * addresses may receive credentials.
 */
#include "qeb/xnet/XHttpLoginQuorla.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/QebBase64.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xnet/XHttpManagerCoreSteam.h"
#include "qeb/xnet/XHttpRequestSteam.h"
#include "qeb/xnet/XHttpRequestWinHttp.h"
#include "sys/http/SysHttpTransfer.h"
#include "tests/support/FakeWebClient.h"
#include "tests/support/FakeWebService.h"

namespace {

// A global, because SetClock takes a plain function pointer that can carry no state of its own.
// Tests set it to move time in seconds without waiting.
float g_fLoginNow = 0.0f;
float LoginTestClock() { return g_fLoginNow; }

constexpr uint32_t kUser = 1001;
constexpr uint32_t kOtherUser = 1002;

class XHttpLoginQuorlaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    g_fLoginNow = 0.0f;
    XHttpLoginQuorla::SetClock(&LoginTestClock);
    // Any ticket will do for these tests, the empty one of a core without
    // a store included.
    m_Service.SetTicketCheck([](const std::string&, const std::string&) { return true; });
  }
  // The login comes from the client, so its pointer is cleared as soon as the client goes. The
  // clock is removed after that, when this login is no longer there to use it.
  void TearDown() override {
    m_pClient.reset();
    m_pLogin = nullptr;
    XHttpLoginQuorla::SetClock(nullptr);
    QebScript::Datum::ShutdownSystem();
  }
  // A fresh manager and login; the service forgets what it saw.
  void Restart() {
    // Going through TearDown and SetUp keeps the Datum system's start and shutdown paired: after
    // the last row the fixture is set up again, and the test's own TearDown closes it.
    TearDown();
    SetUp();
    m_Service.Clear();
  }

  // Builds the client but requests nothing by itself, so answers can still be pushed after it. The
  // returned pointer holds until the next Restart, TearDown or Start.
  XHttpLoginQuorla* Start(bool bSecure = false,
                          const std::string& directory = FakeWebService::Url(FakeWebService::kDirectoryPath)) {
    m_pClient = std::make_unique<FakeWebClient>(m_Service, bSecure, directory);
    m_pManager = m_pClient->Manager();
    m_pLogin = m_pClient->Login();
    EXPECT_NE(m_pLogin, nullptr);
    return m_pLogin;
  }
  void Settle() { m_pClient->Settle(); }
  int32_t Status(uint32_t uUser = kUser) { return m_pLogin->GetLoginStatus(uUser, 0); }

  FakeWebService m_Service;
  std::unique_ptr<FakeWebClient> m_pClient;
  XHttpManager* m_pManager = nullptr;
  XHttpLoginQuorla* m_pLogin = nullptr;
};

}  // namespace

TEST_F(XHttpLoginQuorlaTest, EntriesCountryAndTheLoginBody) {
  XHttpLoginQuorla* pLogin = Start();
  EXPECT_STREQ(pLogin->GetName(), "Quorla");
  EXPECT_EQ(pLogin->Login(0, 0, "nobody"), E_FAIL);
  EXPECT_EQ(pLogin->GetEntryCount(), 0u);
  EXPECT_EQ(pLogin->Login(kUser, 0, "Ann"), 0);
  // A repeated Login for a user with an entry succeeds without adding one, and later yields a
  // single auth post.
  EXPECT_EQ(pLogin->Login(kUser, 0, "Ann"), 0);
  EXPECT_EQ(pLogin->GetEntryCount(), 1u);
  EXPECT_EQ(pLogin->SetCountry("GBR"), E_FAIL);
  EXPECT_EQ(pLogin->SetCountry("GB"), 0);
  pLogin->SetApiVersion("1234");
  EXPECT_EQ(Status(), kLoginStatus_NotReady);

  Settle();
  EXPECT_EQ(pLogin->GetDirectoryState(), XHttpLoginQuorla::kDirectory_Ready);
  EXPECT_STREQ(pLogin->GetGameUrl(), "http://127.0.0.1/game/v1/");
  EXPECT_STREQ(pLogin->GetAnalyticsUrl(), "http://127.0.0.1/analytics/");
  EXPECT_EQ(Status(), kLoginStatus_LoggedIn);
  EXPECT_STREQ(pLogin->GetToken(kUser, 0), "tok-1001-1");
  EXPECT_EQ(pLogin->GetPlayerId(kUser, 0), 42);
  EXPECT_EQ(pLogin->GetToken(kOtherUser, 0), nullptr);
  EXPECT_EQ(pLogin->GetPlayerId(kOtherUser, 0), 0);

  const auto directory = m_Service.Find("GET", "/directory");
  ASSERT_EQ(directory.size(), 1u);
  EXPECT_EQ(directory[0].Header("Api-Title"), "zarns");
  EXPECT_EQ(directory[0].Header("Api-Version"), "1234");
  const auto logins = m_Service.Find("POST", "/game/v1/auth");
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(FakeWebService::Member(logins[0].body, "identifier"), "1001");
  EXPECT_EQ(FakeWebService::Member(logins[0].body, "country"), "GB");
  EXPECT_NE(logins[0].body.find("\"ticket\""), std::string::npos);
  EXPECT_EQ(logins[0].Header("Accept"), "application/json");

  // The Basic credential is the id and the token.
  EXPECT_EQ(QebBase64Decode(pLogin->GetBasicAuth(kUser, 0)), "1001:tok-1001-1");
  EXPECT_EQ(pLogin->GetBasicAuth(kOtherUser, 0), nullptr);

  // The directory is asked once a run: a second user goes straight to the login.
  EXPECT_EQ(pLogin->Login(kOtherUser, 0, ""), 0);
  Settle();
  EXPECT_EQ(Status(kOtherUser), kLoginStatus_LoggedIn);
  EXPECT_EQ(m_Service.Find("GET", "/directory").size(), 1u);
}

TEST_F(XHttpLoginQuorlaTest, DirectoryAnswers) {
  struct Case {
    int iStatus;
    const char* pszBody;
    bool bReady;
    const char* pszAnalytics;
  };
  // Statuses 200 and 300 count as success, 301 does not. A body must parse, be an object and hold
  // a string url inside game; the analytics address may be missing and is then empty.
  const Case cases[] = {
      {200, R"({"game": {"url": "http://127.0.0.1/game/"}, "analytics": {"url": "http://a/"}})", true, "http://a/"},
      {300, R"({"game": {"url": "http://127.0.0.1/game/"}})", true, ""},  // no analytics: ready all the same
      {301, R"({"game": {"url": "http://127.0.0.1/game/"}})", false, ""},
      {200, R"({"game": {"address": "http://127.0.0.1/game/"}})", false, ""},  // "game" without "url"
      {200, R"({"game": {"url": 7}})", false, ""},
      {200, R"([1, 2])", false, ""},
      {200, R"({"game": )", false, ""},
      {500, R"({"game": {"url": "http://127.0.0.1/game/"}})", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.iStatus) + " " + c.pszBody);
    // Starting at 100 and not 0 shows that the 30 seconds count from the failed attempt: the next
    // one is due after 130.
    g_fLoginNow = 100.0f;
    XHttpLoginQuorla* pLogin = Start();
    // Serves one request; the retry below gets the service's usual answer, which is why it ends in
    // the ready state.
    m_Service.Push("GET", "/directory", c.iStatus, c.pszBody);
    pLogin->Login(kUser, 0, "Ann");
    Settle();
    if (c.bReady) {
      EXPECT_EQ(pLogin->GetDirectoryState(), XHttpLoginQuorla::kDirectory_Ready);
      // The login appends "v1/" to the address from the directory, so /game/ becomes /game/v1/ and
      // the auth posts go there.
      EXPECT_STREQ(pLogin->GetGameUrl(), "http://127.0.0.1/game/v1/");
      EXPECT_STREQ(pLogin->GetAnalyticsUrl(), c.pszAnalytics);
      EXPECT_EQ(Status(), kLoginStatus_LoggedIn);
    } else {
      // Tried again only once 30 s have passed.
      EXPECT_EQ(pLogin->GetDirectoryState(), XHttpLoginQuorla::kDirectory_Retry);
      EXPECT_EQ(Status(), kLoginStatus_NotReady);
      // Exactly 30 seconds is still too early: the wait must be exceeded, so 130.0 sends nothing
      // and 130.5 sends the second request.
      g_fLoginNow = 130.0f;
      Settle();
      EXPECT_EQ(m_Service.Find("GET", "/directory").size(), 1u);
      g_fLoginNow = 130.5f;
      Settle();
      EXPECT_EQ(m_Service.Find("GET", "/directory").size(), 2u);
      EXPECT_EQ(pLogin->GetDirectoryState(), XHttpLoginQuorla::kDirectory_Ready);
      EXPECT_EQ(Status(), kLoginStatus_LoggedIn);
    }
    Restart();
  }
}

TEST_F(XHttpLoginQuorlaTest, LoginAnswersAreReadAtTheTopOrInsideResult) {
  struct Case {
    const char* pszBody;
    const char* pszToken;
    int32_t iPlayerId;
  };
  // The player id may be an integer, a string of digits or a boolean, with true read as 1.
  // 4294967295 is 2^32 - 1, which becomes -1 in 32 signed bits. A token that is not a string is
  // ignored, and an array at the top parses but yields nothing.
  const Case cases[] = {
      {R"({"token": "t1", "player_id": 42})", "t1", 42},
      {R"({"result": {"token": "t2", "player_id": "42"}})", "t2", 42},
      {R"({"result": {"token": "t3", "player_id": 4.5}})", "t3", 0},  // a real number is ignored
      {R"({"player_id": true})", "", 1},
      {R"({"token": 5, "player_id": 4294967295})", "", -1},
      {R"([{"token": "t4"}])", "", 0},
      {R"(// a comment
          {"token": "t5"})", "t5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszBody);
    XString token;
    int32_t iPlayerId = 0;
    EXPECT_TRUE(XHttpLoginQuorla::ReadLoginAnswer(c.pszBody, static_cast<uint32_t>(std::strlen(c.pszBody)), token,
                                                  iPlayerId));
    EXPECT_STREQ(token.c_str(), c.pszToken);
    EXPECT_EQ(iPlayerId, c.iPlayerId);
  }
  // The outputs hold values beforehand to show that a failed parse leaves them untouched. The text
  // is 10 characters long and ends where the token's value would begin.
  XString token = "kept";
  int32_t iPlayerId = 7;
  EXPECT_FALSE(XHttpLoginQuorla::ReadLoginAnswer("{\"token\": ", 10, token, iPlayerId));
  EXPECT_STREQ(token.c_str(), "kept");
  EXPECT_EQ(iPlayerId, 7);
}

TEST_F(XHttpLoginQuorlaTest, A401SendsTheSecondRequestAndASecond401DropsTheEntry) {
  XHttpLoginQuorla* pLogin = Start();
  m_Service.Push("POST", "/game/v1/auth", 401, "{}");
  m_Service.Push("POST", "/game/v1/user", 401, "{}");
  pLogin->Login(kUser, 0, "Ann");
  Settle();
  const auto second = m_Service.Find("POST", "/game/v1/user");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(FakeWebService::Member(second[0].body, "identifier"), "1001");
  EXPECT_EQ(second[0].body.find("ticket"), std::string::npos);
  EXPECT_EQ(pLogin->GetEntryCount(), 0u);
  EXPECT_EQ(Status(), kLoginStatus_NotReady);
  // A later Login starts afresh.
  EXPECT_EQ(pLogin->Login(kUser, 0, "Ann"), 0);
  Settle();
  EXPECT_EQ(Status(), kLoginStatus_LoggedIn);

  // A 401 then a token from the second request: logged in.
  m_Service.Push("POST", "/game/v1/auth", 401, "{}");
  // A 201 is a success here too, and the second request's token becomes the user's token.
  m_Service.Push("POST", "/game/v1/user", 201, R"({"token": "second"})");
  pLogin->Login(kOtherUser, 0, "Bob");
  Settle();
  EXPECT_EQ(Status(kOtherUser), kLoginStatus_LoggedIn);
  EXPECT_STREQ(pLogin->GetToken(kOtherUser, 0), "second");
}

TEST_F(XHttpLoginQuorlaTest, BadRequestAndForbiddenKeepTheirMarks) {
  XHttpLoginQuorla* pLogin = Start();
  pLogin->Login(kOtherUser, 0, "Bob");
  Settle();
  ASSERT_EQ(Status(kOtherUser), kLoginStatus_LoggedIn);

  // 400: every user answers 11 until the next login request is posted.
  m_Service.Push("POST", "/game/v1/auth", 400, "{}");
  pLogin->Login(kUser, 0, "Ann");
  Settle();
  EXPECT_EQ(Status(), kLoginStatus_BadRequest);
  EXPECT_EQ(Status(kOtherUser), kLoginStatus_BadRequest);
  EXPECT_EQ(pLogin->GetEntryCount(), 2u);
  EXPECT_EQ(pLogin->Login(kUser, 0, "Ann"), E_FAIL);  // the forbidden mark stays

  m_Service.Push("POST", "/game/v1/auth", 403, "{}");
  pLogin->Login(1003, 0, "Cy");
  Settle();
  // The new request cleared the flag; 403 marks its user only.
  EXPECT_EQ(Status(kOtherUser), kLoginStatus_LoggedIn);
  // The shared flag is gone, but this user's own mark remains, so the 400 still shows for the user
  // who caused it.
  EXPECT_EQ(Status(), kLoginStatus_BadRequest);
  EXPECT_EQ(Status(1003), kLoginStatus_NotReady);
  EXPECT_EQ(pLogin->Login(1003, 0, "Cy"), E_FAIL);

  // Any other status, or no answer at all, drops the entry.
  m_Service.Push("POST", "/game/v1/auth", 503, "{}");
  pLogin->Login(1004, 0, "Di");
  Settle();
  EXPECT_EQ(pLogin->GetEntryCount(), 3u);
  // A dropped entry leaves no mark, so this user may try again, unlike those answered 400 or 403.
  EXPECT_EQ(pLogin->Login(1004, 0, "Di"), 0);
}

TEST_F(XHttpLoginQuorlaTest, TokensAndTicketsAreNeverPrinted) {
  XHttpLoginQuorla* pLogin = Start();
  m_Service.Push("POST", "/game/v1/auth", 200, R"({"token": "secret-token-value", "player_id": 3})");
  testing::internal::CaptureStdout();
  pLogin->Login(kUser, 0, "Ann");
  Settle();
  const char* pszAuth = pLogin->GetBasicAuth(kUser, 0);
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  // These asserts wait until the capture has ended, since a failed ASSERT returns at once and
  // would leave it running.
  ASSERT_EQ(Status(), kLoginStatus_LoggedIn);
  ASSERT_NE(pszAuth, nullptr);
  // Proves that the log was captured at all; without it the two checks below could pass on empty
  // output.
  EXPECT_NE(out.find("successfully logged in"), std::string::npos);
  EXPECT_EQ(out.find("secret-token-value"), std::string::npos) << out;
  EXPECT_EQ(out.find(pszAuth), std::string::npos) << out;
}

TEST_F(XHttpLoginQuorlaTest, PlainHttpCarriesCredentialsOnlyToThisMachine) {
  struct Case {
    bool bSecure;
    const char* pszGame;
    bool bLogsIn;
  };
  const Case cases[] = {
      {false, "http://127.0.0.1/game/", true},
      {false, "http://localhost/game/", true},
      {false, "http://[::1]/game/", true},
      {false, "http://game.example.invalid/game/", false},
      {false, "http://127.0.0.1.example.invalid/game/", false},
      {true, "http://game.example.invalid/game/", true},  // the transport goes over TLS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszGame);
    XHttpLoginQuorla* pLogin = Start(c.bSecure);
    m_Service.Push("GET", "/directory", 200, std::string("{\"game\": {\"url\": \"") + c.pszGame + "\"}}");
    testing::internal::CaptureStdout();
    pLogin->Login(kUser, 0, "Ann");
    Settle();
    // The second login shows that the refusal is printed once a run and not once a user.
    pLogin->Login(kOtherUser, 0, "Bob");
    Settle();
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t uRefusals = [&] {
      size_t n = 0;
      for (size_t at = out.find("no login over plain HTTP"); at != std::string::npos;
           at = out.find("no login over plain HTTP", at + 1))
        ++n;
      return n;
    }();
    // Over TLS the loopback test service cannot answer: the request fails,
    // but it was made.
    if (c.bLogsIn && !c.bSecure) {
      EXPECT_EQ(Status(), kLoginStatus_LoggedIn);
    }
    if (!c.bLogsIn) {
      EXPECT_EQ(uRefusals, 1u) << out;
      EXPECT_TRUE(m_Service.Find("POST", "/game/v1/auth").empty());
      EXPECT_EQ(Status(), kLoginStatus_NotReady);
    } else {
      EXPECT_EQ(uRefusals, 0u) << out;
    }
    Restart();
  }
}

// The host must be localhost regardless of case, ::1 in brackets or an address that starts with
// 127, with or without a port. An address without a scheme and a null pointer give false.
TEST(XHttpLoopbackUrl, OnlyThisMachine) {
  EXPECT_TRUE(XHttpIsLoopbackUrl("http://127.0.0.1/x"));
  EXPECT_TRUE(XHttpIsLoopbackUrl("http://127.1.2.3:8080/x"));
  EXPECT_TRUE(XHttpIsLoopbackUrl("http://LocalHost/"));
  EXPECT_TRUE(XHttpIsLoopbackUrl("http://[::1]:80/"));
  EXPECT_FALSE(XHttpIsLoopbackUrl("http://128.0.0.1/"));
  EXPECT_FALSE(XHttpIsLoopbackUrl("http://127.0.0.1.example.invalid/"));
  // Text before the @ is user information, so the host here is example.invalid.
  EXPECT_FALSE(XHttpIsLoopbackUrl("http://user@example.invalid/"));
  EXPECT_FALSE(XHttpIsLoopbackUrl("127.0.0.1/"));
  EXPECT_FALSE(XHttpIsLoopbackUrl(nullptr));
}

