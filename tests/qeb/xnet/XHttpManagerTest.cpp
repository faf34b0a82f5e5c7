#include "qeb/xnet/XHttpManager.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "LoopbackHttpServer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/QebBase64.h"
#include "qeb/xnet/QebHttpSign.h"
#include "qeb/xnet/XHttpManagerCoreSteam.h"
#include "qeb/xnet/XHttpRequestInfo.h"
#include "qeb/xnet/XHttpRequestSteam.h"
#include "qeb/xnet/XHttpRequestWinHttp.h"
#include "qeb/xnet/XNetUnit.h"
#include "sys/http/SysHttpTransfer.h"

namespace {

inline constexpr GUID CLSID_TestHttpLogin = {
    0x1F0A5C55, 0x2B3C, 0x4D4E, {0x9F, 0x60, 0x71, 0x82, 0x93, 0xA4, 0xB5, 0xC6}};

// A web-service login that records what the manager hands it.
class TestHttpLogin : public QebObject<IXHttpLogin, QEB::OnHeap> {
  QEB_DECLARE_CLASS(TestHttpLogin)
  QEB_BEGIN_INTERFACE_MAP(TestHttpLogin)
  QEB_INTERFACE_ENTRY(IID_IXHttpLogin, IXHttpLogin)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXHttpLogin)
  QEB_END_INTERFACE_MAP()

 public:
  static inline const char* s_pszName = "TestLogin";
  HRESULT Initialise(QebScript::Datum* pConfig) override {
    ++m_uInitialised;
    QebScript::ToString(pConfig, "AuthUrl", m_AuthUrl);
    return 0;
  }
  HRESULT Shutdown() override { return 0; }
  HRESULT Update(int32_t) override {
    ++m_uUpdates;
    return 0;
  }
  const char* GetName() override { return s_pszName; }
  HRESULT SetCountry(const char*) override { return 0; }
  HRESULT SetExtraParams(QebScript::Datum*) override { return 0; }
  HRESULT Login(uint32_t, uint32_t, const char*) override { return 0; }
  HRESULT Reserved() override { return 0; }
  int32_t GetLoginStatus(uint32_t, uint32_t) override { return 0; }
  const char* GetBasicAuth(uint32_t, uint32_t) override { return ""; }
  int32_t GetPlayerId(uint32_t, uint32_t) override { return 0; }
  const char* GetToken(uint32_t, uint32_t) override { return ""; }
  HRESULT SetDevFlag(uint8_t uFlag) override {
    m_uDevFlag = uFlag;
    return 0;
  }
  HRESULT SetApiVersion(const char*) override { return 0; }
  const char* GetGameUrl() override { return ""; }
  const char* GetAnalyticsUrl() override { return ""; }

  uint32_t m_uInitialised = 0;
  uint32_t m_uUpdates = 0;
  uint8_t m_uDevFlag = 0;
  XString m_AuthUrl;
};

const QebClassInfo s_TestHttpLoginInfo = {
    "TestHttpLogin", 0, sizeof(TestHttpLogin), &CLSID_TestHttpLogin, &g_XNetUnit, 0, 0, 0, nullptr, nullptr};
QebClass TestHttpLogin::c_class(&s_TestHttpLoginInfo, &TestHttpLogin::c_class, &QebCreateTracked<TestHttpLogin>,
                                kCategoryObject, nullptr);

QebPtr<QebScript::Datum> ParseConfig(const std::string& text) {
  return QebScript::Datum::Parse("HttpConfig.txt", text.c_str(), text.c_str() + text.size());
}

std::string ConfigText(bool bAes) {
  return std::string("HttpConfig = {\n") + "  UseSecureConnection = false; UseAESEncryption = " +
         (bAes ? "true" : "false") +
         ";\n"
         "  Servers = { Game = \"http://game.example.invalid/\"; ConnectionTimeout = 2000;"
         " SendTimeout = 2000; ReceiveTimeout = 2000; }\n"
         "  Logins = { TestLogin = { AuthUrl = \"/auth\"; } }\n"
         "}\n";
}

class XHttpManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    Qebmo* pQebmo = Qebmo::GetInstance();
    for (QebClass* pClass : {static_cast<QebClass*>(&XHttpManager::c_class), &XHttpManagerCoreSteam::c_class,
                             &XHttpRequestWinHttp::c_class, &XHttpRequestSteam::c_class, &TestHttpLogin::c_class})
      pQebmo->RegisterClass(pClass);
    sys::SysHttpSetLoopbackOverride(m_Server.GetPort());
  }
  void TearDown() override {
    sys::SysHttpSetLoopbackOverride(0);
    if (m_pManager) {
      Qebmo::GetInstance()->UnregisterObject(CLSID_XHttpManager, m_pManager);
      m_pManager->Release();
    }
    QebHttpSetCredentials("", "");
    QebScript::Datum::ShutdownSystem();
  }

  XHttpManager* Start(bool bAes = false) {
    IXUnknown* pObject = QebCreateObject(CLSID_XHttpManager);
    EXPECT_NE(pObject, nullptr);
    pObject->AddRef();
    m_pManager = static_cast<XHttpManager*>(static_cast<IXHttpManager*>(pObject));
    EXPECT_EQ(QebGetHttpManager(), static_cast<IXHttpManager*>(m_pManager));
    m_pConfig = ParseConfig(ConfigText(bAes));
    EXPECT_EQ(m_pManager->Initialise(m_pConfig.Get()), 0);
    return m_pManager;
  }

  // Frames until the request leaves the busy state (two seconds at most).
  void Drive(IXHttpRequest* pRequest) {
    for (int i = 0; i < 2000 && pRequest->GetState() == kHttpState_Busy; ++i) {
      m_pManager->Update(16);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  QebPtr<IXHttpRequest> Send(const char* pszMethod, const char* pszUrl, uint32_t uFlags = 0,
                             const char* pszBody = nullptr) {
    XHttpRequestInfo info;
    info.Url = pszUrl;
    info.RequestMethod = pszMethod;
    info.Flags = uFlags;
    if (pszBody) info.Body->SetValueText(pszBody);
    QebPtr<IXHttpRequest> pRequest;
    pRequest.Attach(m_pManager->CreateRequest(info));
    return pRequest;
  }

  LoopbackHttpServer m_Server;
  XHttpManager* m_pManager = nullptr;
  QebPtr<QebScript::Datum> m_pConfig;
};

}  // namespace

TEST_F(XHttpManagerTest, ARequestGoesToPort80WithThePlatformHeadersAndReadsItsBodyInOrder) {
  Start();
  std::string body(20000, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('A' + (i * 7) % 53);
  m_Server.SetResponse(LoopbackHttpServer::Response(200, body, "Content-type: text/html\r\n"));

  QebPtr<IXHttpRequest> pRequest = Send("GET", "http://127.0.0.1:8080/v1/ping?x=1");
  ASSERT_TRUE(pRequest);
  EXPECT_EQ(pRequest->GetState(), kHttpState_Busy);
  EXPECT_EQ(m_pManager->GetBusyRequestCount(), 1u);
  Drive(pRequest.Get());
  ASSERT_EQ(pRequest->GetState(), kHttpState_Completed);
  EXPECT_EQ(pRequest->GetStatusCode(), 200);
  EXPECT_STREQ(pRequest->GetContentType()->c_str(), "text/html");
  ASSERT_EQ(pRequest->GetResponseSize(), 20000u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pRequest->GetResponseData()), 20000), body);

  const std::vector<std::string> requests = m_Server.GetRequests();
  ASSERT_EQ(requests.size(), 1u);
  const std::string& raw = requests[0];
  EXPECT_EQ(raw.rfind("GET /v1/ping?x=1 HTTP/1.1\r\n", 0), 0u) << raw;
  EXPECT_NE(raw.find("Host: 127.0.0.1\r\n"), std::string::npos) << raw;  // port 80, not 8080
  EXPECT_NE(raw.find("Api-Platform: steam pc\r\n"), std::string::npos) << raw;
  EXPECT_NE(raw.find("User-Agent: QebPC/0.0\r\n"), std::string::npos) << raw;

  // A completed request stays listed until it is cancelled, no longer busy;
  // the totals grow only when it leaves.
  EXPECT_EQ(m_pManager->GetRequestCount(), 1u);
  m_pManager->Update(16);
  EXPECT_EQ(pRequest->GetState(), kHttpState_Completed);
  EXPECT_EQ(m_pManager->GetBusyRequestCount(), 0u);
  EXPECT_EQ(m_pManager->GetBytesReceived(), 0u);
  pRequest->Cancel();
  const int32_t kStates[3] = {kHttpState_Busy, kHttpState_Busy, kHttpState_Finished};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pRequest->Update(16), i == 2 ? 1 : 0);
    EXPECT_EQ(pRequest->GetState(), kStates[i]);
    EXPECT_EQ(m_pManager->GetBusyRequestCount(), 1u) << "being cancelled";
  }
  m_pManager->Update(16);
  EXPECT_EQ(m_pManager->GetRequestCount(), 0u);
  EXPECT_GT(m_pManager->GetBytesSent(), 40u);
  EXPECT_GT(m_pManager->GetBytesReceived(), 20000u);
}

TEST_F(XHttpManagerTest, AFailedRequestStaysFailedAndIsDroppedOnceCancelled) {
  Start();
  QebPtr<IXHttpRequest> pRequest = Send("GET", "no-scheme-here/x");
  ASSERT_TRUE(pRequest);
  Drive(pRequest.Get());
  EXPECT_EQ(pRequest->GetState(), kHttpState_Failed);
  m_pManager->Update(16);
  EXPECT_EQ(m_pManager->GetRequestCount(), 1u);
  EXPECT_EQ(m_pManager->GetBusyRequestCount(), 0u);
  pRequest->Cancel();
  m_pManager->Update(16);
  EXPECT_EQ(pRequest->GetState(), kHttpState_Failed);
  EXPECT_EQ(m_pManager->GetRequestCount(), 0u);

  // A body announced above the cap fails before any of it is buffered.
  m_Server.SetResponse("HTTP/1.1 200 OK\r\nContent-Length: 16777217\r\nConnection: close\r\n\r\nabc");
  QebPtr<IXHttpRequest> pLarge = Send("GET", "http://127.0.0.1/big");
  Drive(pLarge.Get());
  EXPECT_EQ(pLarge->GetState(), kHttpState_Failed);
  EXPECT_EQ(pLarge->GetResponseSize(), 0u);
}

// The store's HTTP request: GET and POST go out with the info's parameters
// (a GET's in its query, a POST's as its form body unless a raw body is
// given), its headers and body; the answer is read whole. Any other method,
// or a header that would split into two, fails at the first update.
TEST_F(XHttpManagerTest, StoreRequestsSendGetAndPostWithTheirParametersAndOtherMethodsFail) {
  Start();
  m_Server.SetResponse(LoopbackHttpServer::Response(201, "stored", "Content-type: text/plain\r\n"));
  struct Case {
    const char* pszMethod;
    const char* pszUrl;
    const char* pszBody;            // null: none
    const char* pszHeader;          // a header's value, null: none
    const char* pszRequestLine;     // null: the request fails without sending
    const char* pszSentBody;        // what the server sees after the blank line
  };
  const Case kCases[] = {
      {"GET", "http://127.0.0.1/store/get?z=0", nullptr, "yes", "GET /store/get?z=0&a=1%202&b=x%26y HTTP/1.1", ""},
      {"POST", "http://127.0.0.1/store/post", nullptr, nullptr, "POST /store/post HTTP/1.1", "a=1%202&b=x%26y"},
      {"POST", "http://127.0.0.1/store/raw", "raw body", nullptr, "POST /store/raw HTTP/1.1", "raw body"},
      {"PUT", "http://127.0.0.1/store/put", nullptr, nullptr, nullptr, ""},
      {"GET", "http://127.0.0.1/store/split", nullptr, "a\r\nInjected: 1", nullptr, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.pszMethod << " " << c.pszUrl);
    const size_t uBefore = m_Server.GetRequests().size();
    QebPtr<XHttpRequestSteam> pRequest = new XHttpRequestSteam;
    XHttpRequestInfo info;
    info.Url = c.pszUrl;
    info.RequestMethod = c.pszMethod;
    info.Parameters->Insert("a", "1 2");
    info.Parameters->Insert("b", "x&y");
    if (c.pszHeader) info.Headers->Insert("X-Test", c.pszHeader);
    if (c.pszBody) info.Body->SetValueText(c.pszBody);
    EXPECT_EQ(pRequest->GetState(), kHttpState_NotStarted);
    EXPECT_EQ(pRequest->Start(info, m_pManager->GetCore()), 0);
    for (int i = 0; i < 2000 && pRequest->GetState() != kHttpState_Completed && pRequest->GetState() != kHttpState_Failed;
         ++i) {
      pRequest->Update(16);
      m_pManager->Update(16);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (c.pszRequestLine == nullptr) {
      EXPECT_EQ(pRequest->GetState(), kHttpState_Failed);
      EXPECT_EQ(m_Server.GetRequests().size(), uBefore) << "nothing was sent";
      pRequest->Cancel();
      EXPECT_EQ(pRequest->Update(16), 1) << "a failed request may be dropped once cancelled";
      EXPECT_EQ(pRequest->GetState(), kHttpState_Failed);
      continue;
    }
    ASSERT_EQ(pRequest->GetState(), kHttpState_Completed);
    EXPECT_EQ(pRequest->GetStatusCode(), 201);
    EXPECT_STREQ(pRequest->GetContentType()->c_str(), "text/plain");
    ASSERT_EQ(pRequest->GetResponseSize(), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pRequest->GetResponseData()), 6), "stored");
    const std::vector<std::string> requests = m_Server.GetRequests();
    ASSERT_EQ(requests.size(), uBefore + 1);
    const std::string& strSent = requests.back();
    EXPECT_EQ(strSent.compare(0, std::strlen(c.pszRequestLine), c.pszRequestLine), 0) << strSent;
    EXPECT_EQ(strSent.substr(strSent.find("\r\n\r\n") + 4), c.pszSentBody) << strSent;
    if (c.pszHeader) {
      EXPECT_NE(strSent.find("X-Test: yes\r\n"), std::string::npos) << strSent;
    }
    const bool bForm = strSent.find("Content-Type: application/x-www-form-urlencoded") != std::string::npos;
    EXPECT_EQ(bForm, std::string(c.pszMethod) == "POST" && c.pszBody == nullptr) << strSent;
    // Done with it: cancelled, then finished.
    pRequest->Cancel();
    EXPECT_EQ(pRequest->Update(16), 0);
    EXPECT_EQ(pRequest->Update(16), 0);
    EXPECT_EQ(pRequest->Update(16), 1);
    EXPECT_EQ(pRequest->GetState(), kHttpState_Finished);
  }
}

TEST_F(XHttpManagerTest, LoginsAreMadeOnceFromTheirConfiguration) {
  Start();
  m_pManager->SetDevFlag(1);
  IXHttpLogin* pFirst = m_pManager->GetLogin(CLSID_TestHttpLogin);
  ASSERT_NE(pFirst, nullptr);
  IXHttpLogin* pSecond = m_pManager->GetLogin(CLSID_TestHttpLogin);
  EXPECT_EQ(pFirst, pSecond);
  auto* pLogin = static_cast<TestHttpLogin*>(pFirst);
  EXPECT_EQ(pLogin->m_uInitialised, 1u);
  EXPECT_EQ(pLogin->m_uDevFlag, 1);
  EXPECT_STREQ(pLogin->m_AuthUrl.c_str(), "/auth");
  m_pManager->Update(16);
  EXPECT_EQ(pLogin->m_uUpdates, 1u);
  pFirst->Release();
  pSecond->Release();

  // A login without configuration, or a class that is no login: none.
  m_pManager->Shutdown();
  QebAssertCapture asserts;
  EXPECT_EQ(m_pManager->GetLogin(CLSID_TestHttpLogin), nullptr);
  EXPECT_TRUE(asserts.HasExpression("loginConfig != NULL"));
  EXPECT_EQ(m_pManager->GetLogin(CLSID_XHttpRequestSteam), nullptr);
  EXPECT_TRUE(asserts.HasExpression("login != 0"));
}

TEST_F(XHttpManagerTest, ServersUserAgentAndSignatureHeaders) {
  Start();
  XString strUrl = "unchanged";
  EXPECT_EQ(m_pManager->GetServerUrl("Game", &strUrl), 0);
  EXPECT_STREQ(strUrl.c_str(), "http://game.example.invalid/");
  strUrl = "unchanged";
  EXPECT_EQ(m_pManager->GetServerUrl("Directory", &strUrl), E_FAIL);
  EXPECT_STREQ(strUrl.c_str(), "unchanged");

  EXPECT_TRUE(m_pManager->IsReady());
  EXPECT_STREQ(m_pManager->GetCore()->GetUserAgent(), "QebPC/0.0");
  EXPECT_EQ(m_pManager->SetUserAgent("ZarnsPQX", nullptr), E_FAIL);
  EXPECT_EQ(m_pManager->SetUserAgent("ZarnsPQX", "1058"), 0);
  EXPECT_STREQ(m_pManager->GetCore()->GetUserAgent(), "ZarnsPQX-PC(Steam)/1058");
  const uint8_t* pTicket = nullptr;
  uint32_t uLength = 99;
  EXPECT_EQ(m_pManager->GetAuthTicket(0, 0, &pTicket, &uLength, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(uLength, 0u);  // offline: no store ticket
  EXPECT_EQ(m_pManager->GetAuthTicket(0, 0, nullptr, &uLength, 0, 0, 0, 0, 0), 2);

  // Both signature flags: the body signature's headers come first.
  XHttpRequestInfo info;
  info.Url = "http://127.0.0.1/v2/score?a=b";
  info.RequestMethod = "POST";
  info.Body->SetValueText("{}");
  info.Flags = kHttpFlag_SignBody | kHttpFlag_SignRequest;
  QebPtr<IXHttpRequest> pRequest;
  pRequest.Attach(m_pManager->CreateRequest(info));
  const char* kNames[] = {"Api-Client", "Api_Timestamp", "Api-Signature", "Api-Client", "Api-Timestamp",
                          "Api-Signature", "Api-Platform", "User-Agent"};
  Drive(pRequest.Get());
  ASSERT_EQ(info.Headers->GetChildCount(), 8u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_STREQ(info.Headers->GetChild(i)->GetNameText(), kNames[i]) << i;
  const std::vector<std::string> requests = m_Server.GetRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_LT(requests[0].find("Api_Timestamp: "), requests[0].find("Api-Timestamp: "));
  EXPECT_NE(requests[0].find("\r\n\r\n{}"), std::string::npos);
  pRequest->Cancel();
}

TEST_F(XHttpManagerTest, CredentialsAreTakenOnlyAsAPair) {
  const struct {
    const char* pszText;
    bool bExpected;
  } kCases[] = {
      {"HttpConfig = { ClientId = \"zarns\"; ClientSecret = \"\"; }", false},
      {"HttpConfig = { ClientId = \"zarns\"; }", false},
      {"HttpConfig = { ClientSecret = \"x\"; }", false},
      {"HttpConfig = { ClientId = \"zarns\"; ClientSecret = \"x\"; }", true},
  };
  for (const auto& c : kCases) {
    QebHttpSetCredentials("", "");
    QebPtr<QebScript::Datum> pConfig = ParseConfig(c.pszText);
    ASSERT_TRUE(pConfig) << c.pszText;
    QebPtr<XHttpManager> pHttp = new XHttpManager;
    pHttp->Initialise(pConfig.Get());
    EXPECT_EQ(QebHttpHasClientSecret(), c.bExpected) << c.pszText;
    EXPECT_STREQ(QebHttpGetClientId().c_str(), c.bExpected ? "zarns" : "") << c.pszText;
  }
}

TEST_F(XHttpManagerTest, TheWindowsAlternativesApply) {
  QebPtr<QebScript::Datum> pConfig = ParseConfig(
      "HttpConfig = {\n"
      "  __switch_Mswin__ = { UseSecureConnection = true; }\n"
      "  __switch_Xb360__ = { UseSecureConnection = false; }\n"
      "  switch_vector = { __switch_Mswin__; __switch_Xb360__; }\n"
      "}\n");
  QebPtr<XHttpManager> pHttp = new XHttpManager;
  ASSERT_EQ(pHttp->Initialise(pConfig.Get()), 0);
  EXPECT_EQ(pConfig->FindChild("switch_vector"), nullptr);
  EXPECT_EQ(pConfig->FindChild("__switch_Xb360__"), nullptr);
  bool bSecure = false;
  EXPECT_GE(QebScript::ToBool(pConfig.Get(), "UseSecureConnection", bSecure), 0);
  EXPECT_TRUE(bSecure);
}

TEST_F(XHttpManagerTest, TheEnvelopeWrapsAndUnwrapsBodies) {
  Start();
  EXPECT_EQ(m_pManager->GetAESEncodedJSON(""), "");

  // 15 bytes: 20 characters of base64 and a zero, 32 bytes of ciphertext.
  const std::string message = "{\"score\":12345}";
  ASSERT_EQ(message.size(), 15u);
  const std::string envelope = m_pManager->GetAESEncodedJSON(message);
  Json::Value root;
  ASSERT_TRUE(Json::Reader().parse(QebBase64Decode(envelope), root));
  EXPECT_EQ(QebBase64Decode(root["value"].asString()).size(), 32u);
  EXPECT_EQ(QebBase64Decode(root["iv"].asString()).size(), 16u);
  EXPECT_EQ(m_pManager->GetAESDecodedJSON(envelope), message);

  // An envelope made by another AES-CBC implementation under the default
  // keys reads the same.
  const std::string foreign =
      "ewogICAiaXYiOiAiQUFFQ0F3UUZCZ2NJQ1FvTERBME9Edz09IiwKICAgIm1hYyI6ICJESjBpSWZEcUNVWitORHkzYWx3VmYzck16NkZ6Q2"
      "12M25xT2w4NnpVcEVnPSIsCiAgICJ2YWx1ZSI6ICJmdkYxaFJCL2xwNmFhSDBySGY3V1ZTclRQWDhsTUcrRXhxV2QxeEM2eVhjPSIKfQ==";
  EXPECT_EQ(m_pManager->GetAESDecodedJSON(foreign), "{\"ok\":\"yes\"}");

  // Inside "result" alike.
  Json::Value wrapped;
  wrapped["result"] = root;
  const std::string wrappedText = QebBase64Encode(Json::FastWriter().write(wrapped));
  EXPECT_EQ(m_pManager->GetAESDecodedJSON(wrappedText), message);

  // Anything that is not a valid envelope comes back as it came.
  std::string tampered = root["mac"].asString();
  tampered[3] = tampered[3] == 'A' ? 'B' : 'A';
  Json::Value bad = root;
  bad["mac"] = tampered;
  const std::string badText = QebBase64Encode(Json::FastWriter().write(bad));
  testing::internal::CaptureStdout();
  EXPECT_EQ(m_pManager->GetAESDecodedJSON(badText), badText);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("GetAESDecodedJSON::  MISMATCHING MAC HASH!\n"),
            std::string::npos);
  Json::Value empty = root;
  empty["value"] = "";
  const std::string emptyText = QebBase64Encode(Json::FastWriter().write(empty));
  const std::string kUnchanged[] = {"{\"error\":\"not found\"}", emptyText, QebBase64Encode(std::string("[1,2]")),
                                    QebBase64Encode(std::string("\"text\"")),
                                    QebBase64Encode(std::string("{\"result\":5}"))};
  for (const std::string& text : kUnchanged) EXPECT_EQ(m_pManager->GetAESDecodedJSON(text), text) << text;

  // The cipher refuses a short IV and a broken ciphertext with an empty text.
  IXHttpManagerCore* pCore = m_pManager->GetCore();
  const std::string cipher = QebBase64Decode(root["value"].asString());
  const std::string iv = QebBase64Decode(root["iv"].asString());
  EXPECT_EQ(pCore->Decrypt(cipher, iv.substr(0, 8)), "");
  EXPECT_EQ(pCore->Decrypt(cipher.substr(0, 31), iv), "");
  EXPECT_EQ(pCore->Decrypt(cipher, iv), message);
}

TEST_F(XHttpManagerTest, AnEncryptedRequestSendsAndReadsTheEnvelope) {
  Start(true);
  const std::string reply = "{\"ok\":\"yes\"}";
  m_Server.SetResponse(LoopbackHttpServer::Response(200, m_pManager->GetAESEncodedJSON(reply)));
  XHttpRequestInfo info;
  info.Url = "http://127.0.0.1/v1/submit";
  info.RequestMethod = "POST";
  info.Flags = kHttpFlag_JsonBody;
  info.Body->Insert("name", "zarn");
  QebScript::Datum* pNested = info.Body->Insert("team", "");
  pNested->Insert("colour", "red");
  QebPtr<IXHttpRequest> pRequest;
  pRequest.Attach(m_pManager->CreateRequest(info));
  Drive(pRequest.Get());
  ASSERT_EQ(pRequest->GetState(), kHttpState_Completed);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pRequest->GetResponseData()), pRequest->GetResponseSize()),
            reply);

  const std::vector<std::string> requests = m_Server.GetRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].find("Content-type: text/plain\r\n"), std::string::npos);
  const std::string sent = requests[0].substr(requests[0].find("\r\n\r\n") + 4);
  Json::Value body;
  ASSERT_TRUE(Json::Reader().parse(m_pManager->GetAESDecodedJSON(sent), body));
  EXPECT_EQ(body["name"].asString(), "zarn");
  EXPECT_EQ(body["team"]["colour"].asString(), "red");
  pRequest->Cancel();
}
