#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformSocketSteam.h"
#include "qeb/qebplatform/QebPlatformPersistSteam.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebplatform/QebPlatformSystemSteam.h"
#include "sys/base/SysProcess.h"
#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"

namespace {

using namespace QebPlatform;

class QebPlatformOnlineSteamTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    Import("Bridge", QebPlatformTest::StackForms());
    Import("Applet",
           "data_forms = { AppletMsg = { Text = kClassId_String; }\n"
           "  DialogReq = AppletMsg { DialogCode = kClassId_Uint32; TitleIdent = kClassId_String;"
           " Highlight = kClassId_String; Pri = kClassId_Uint32; }\n"
           "  MatronStopRst = { Result = kClassId_Uint32; Dialog = kClassId_DataPage; }\n"
           "  UmpireOpenReq = { } UmpireOpenAck = { Result = kClassId_Uint32; }\n"
           "  GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; } }\n");
  }
  void TearDown() override {
    m_Online.Reset();
    m_Switch.Reset();
    m_Config.Release();
    m_Settings.Release();
    sys::StoreShutdown();
    PlatformDataFixture::TearDown();
  }
  // The online part over its own switch, set up with the configuration.
  void Start(const std::string& extraKeys = "") {
    const std::string text = "Target = { app_id = 480; overlay = top_left; " + extraKeys +
                             " dialogs = { SteamNotRunning = { TitleIdent = \"Steam\"; } } }";
    m_Config = QebPlatformTest::ParseTree(text.c_str());
    ASSERT_TRUE(m_Config);
    m_Switch = new QebPlatformTest::PumplessSwitch(m_Config.Get(), m_Dict.Get());
    m_Online = new OnlineSteam;
    m_Settings = new QebScript::Datum;
    m_Online->Setup(m_Config.Get(), m_Dict.Get(), m_Settings.Get(), m_Switch.Get());
  }
  // The pages the part posted to the game, oldest first.
  std::vector<ImplPtr<DataPageImpl>> Drain() {
    std::vector<ImplPtr<DataPageImpl>> pages;
    ImplPtr<DataPageImpl> page;
    while (m_Switch->PopMain(page)) pages.push_back(page);
    return pages;
  }
  static std::vector<uint32_t> Codes(const std::vector<ImplPtr<DataPageImpl>>& pages) {
    std::vector<uint32_t> codes;
    for (const ImplPtr<DataPageImpl>& page : pages) codes.push_back(page->GetCode());
    return codes;
  }
  bool Offer(const char* pszForm, uint32_t uGophid = 7) {
    ImplPtr<DataPageImpl> page = m_Switch->CreatePage(pszForm);
    page->Set("Gophid", uGophid);
    return m_Online->HandlePage(page.Get());
  }
  static uint32_t ResultOf(const ImplPtr<DataPageImpl>& page) {
    uint32_t uResult = 0;
    page->Get("Result", uResult);
    return uResult;
  }
  ImplPtr<DataPageImpl> LoginData(uint64_t uCode, const char* pszName) {
    ImplPtr<DataPageImpl> page = NewPage("PortalLoginData");
    page->Set("LoginCode", uCode);
    page->Set("LoginName", XtsString(pszName));
    return page;
  }

  QebPtr<QebScript::Datum> m_Config;
  QebPtr<QebScript::Datum> m_Settings;
  ImplPtr<QebPlatformTest::PumplessSwitch> m_Switch;
  ImplPtr<OnlineSteam> m_Online;
};

TEST_F(QebPlatformOnlineSteamTest, TheBridgeOpensWithTheLocalUserAndClosesTheStore) {
  Start("store_user_id = 4242;");
  ASSERT_TRUE(m_Online->IsSteamStarted());
  // The store sockets send through the store's peer packets while it runs.
  EXPECT_EQ(SocketSteam::GetPeerSender(), &sys::SendStoreP2PPacket);
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(Offer("BridgeOpenReq"));
  std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(Codes(pages), (std::vector<uint32_t>{FieldKey("BridgeInsertLogin"), FieldKey("BridgeOpenAck")}));
  uint64_t uLogin = 0;
  XtsString name;
  pages[0]->Get("LoginCode", uLogin);
  pages[0]->Get("LoginName", name);
  EXPECT_EQ(uLogin, 4242u);
  EXPECT_EQ(m_Online->GetRivalId(), 4242u);
  EXPECT_GT(std::string(name.GetText()).size(), 0u);  // from the password database
  EXPECT_EQ(ResultOf(pages[1]), kResult_Running);
  EXPECT_TRUE(Offer("BridgeKillReq"));
  pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ResultOf(pages[0]), kResult_Success);
  EXPECT_FALSE(m_Online->IsSteamStarted());
  EXPECT_FALSE(sys::IsStoreStarted());
  EXPECT_EQ(SocketSteam::GetPeerSender(), nullptr);
}

// The configuration's display name is the local user's name (the bridge's
// login and the store's persona); an empty one, one past 64 bytes or one
// with a control character is refused and the account's name stays.
TEST_F(QebPlatformOnlineSteamTest, TheConfiguredUserNameNamesTheLocalUserAndABadOneKeepsTheAccountsName) {
  std::string strAccount;
  if (!sys::GetUserName(strAccount)) strAccount = "Player";
  struct Case {
    std::string strKeys;
    std::string strName;
  };
  const std::string strLong(65, 'n');
  const Case cases[] = {
      {"", strAccount},
      {"store_user_name = \"Ada Lovelace\";", "Ada Lovelace"},
      {"store_user_name = \"" + std::string(64, 'n') + "\";", std::string(64, 'n')},
      {"store_user_name = \"\";", strAccount},
      {"store_user_name = \"" + strLong + "\";", strAccount},
      {"store_user_name = \"Tab\tName\";", strAccount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strKeys);
    Start(c.strKeys);
    ASSERT_TRUE(m_Online->IsSteamStarted());
    EXPECT_EQ(sys::GetStorePersonaName(), c.strName);
    ASSERT_TRUE(Offer("BridgeOpenReq"));
    const std::vector<ImplPtr<DataPageImpl>> pages = Drain();
    ASSERT_FALSE(pages.empty());
    XtsString name;
    pages[0]->Get("LoginName", name);
    EXPECT_EQ(std::string(name.GetText()), c.strName);
    m_Online.Reset();
    m_Switch.Reset();
    sys::StoreShutdown();
  }
}

// The configuration's retry period is how often the store layer looks
// again for a service that does not answer; one outside its bounds, or not
// a whole number, keeps the shipped period.
TEST_F(QebPlatformOnlineSteamTest, TheConfiguredRetryPeriodIsTheStoresAndABadOneKeepsTheShippedPeriod) {
  struct Case {
    std::string strKeys;
    uint32_t uRetryMs;
  };
  const Case cases[] = {
      {"", sys::kStoreRetryMs},
      {"store_retry_ms = 250;", 250},
      {"store_retry_ms = " + std::to_string(sys::kStoreLeastRetryMs) + ";", sys::kStoreLeastRetryMs},
      {"store_retry_ms = " + std::to_string(sys::kStoreMostRetryMs) + ";", sys::kStoreMostRetryMs},
      {"store_retry_ms = " + std::to_string(sys::kStoreLeastRetryMs - 1) + ";", sys::kStoreRetryMs},
      {"store_retry_ms = " + std::to_string(sys::kStoreMostRetryMs + 1) + ";", sys::kStoreRetryMs},
      {"store_retry_ms = 0;", sys::kStoreRetryMs},
      {"store_retry_ms = -250;", sys::kStoreRetryMs},
      {"store_retry_ms = 99999999999;", sys::kStoreRetryMs},
      {"store_retry_ms = \"fast\";", sys::kStoreRetryMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strKeys);
    Start(c.strKeys);
    EXPECT_TRUE(m_Online->IsSteamStarted());
    EXPECT_EQ(sys::GetStoreSettings().uRetryMs, c.uRetryMs);
    m_Online.Reset();
    m_Switch.Reset();
    sys::StoreShutdown();
  }
}

TEST_F(QebPlatformOnlineSteamTest, WithoutAStoreTheBridgeIsRefusedWithItsDialog) {
  Start("store_not_running = true;");
  EXPECT_FALSE(m_Online->IsSteamStarted());
  // Set-up shows the dialog at once.
  EXPECT_EQ(Codes(Drain()), std::vector<uint32_t>{FieldKey("DialogReq")});
  EXPECT_TRUE(Offer("BridgeOpenReq"));
  const std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(Codes(pages), std::vector<uint32_t>{FieldKey("BridgeOpenAck")});
  EXPECT_EQ(ResultOf(pages[0]), kResult_Steam_ClientNotRunning);
  ImplPtr<DataPageImpl> dialog;
  ASSERT_EQ(pages[0]->GetPage("Dialog", dialog), kResult_Success);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->GetCode(), FieldKey("DialogReq"));
}

TEST_F(QebPlatformOnlineSteamTest, TheStoresShutdownStopsTheMatronUntilTheBridgeIsKilled) {
  Start();
  sys::RaiseStoreCallback(sys::kStoreCallback_SteamShutdown);
  EXPECT_TRUE(Drain().empty());  // callbacks run only in the pump's update
  m_Online->Update();
  std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(Codes(pages), std::vector<uint32_t>{FieldKey("MatronStopRst")});
  EXPECT_EQ(ResultOf(pages[0]), kResult_Steam_Shutdown);
  // After the bridge kill no store callback runs.
  sys::RaiseStoreCallback(sys::kStoreCallback_SteamShutdown);
  EXPECT_TRUE(Offer("BridgeKillReq"));
  Drain();
  sys::StoreInit();  // even a store started again by someone else
  sys::RaiseStoreCallback(sys::kStoreCallback_SteamShutdown);
  m_Online->Update();
  EXPECT_TRUE(Drain().empty());
  // A part that is gone is never called back.
  m_Online.Reset();
  sys::RunStoreCallbacks();
  EXPECT_EQ(sys::GetQueuedStoreCallbackCount(), 0u);
}

TEST_F(QebPlatformOnlineSteamTest, ThePortalOpenInsertsAGamerAndAPadBindingPerLogin) {
  Start();
  ImplPtr<DataPageImpl> request = m_Switch->CreatePage("PortalOpenReq");
  DataVector logins;
  logins.Add(Object(LoginData(11, "Ann").Get()));
  logins.Add(Object(LoginData(22, "Bob").Get()));
  request->Set("LoginList", logins);
  EXPECT_TRUE(m_Online->HandlePage(request.Get()));
  std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  const uint32_t kInsert = FieldKey("PortalInsertGamer");
  const uint32_t kBinding = FieldKey("PadBinding");
  ASSERT_EQ(Codes(pages), (std::vector<uint32_t>{kInsert, kBinding, kInsert, kBinding, FieldKey("PortalOpenAck")}));
  uint64_t uGamer = 0;
  uint64_t uLogin = 0;
  pages[2]->Get("GamerCode", uGamer);
  pages[2]->Get("LoginCode", uLogin);
  EXPECT_EQ(uGamer, 22u);
  EXPECT_EQ(uLogin, 22u);
  EXPECT_EQ(ResultOf(pages[2]), kResult_Running);
  ImplPtr<DataPageImpl> gamerData;
  EXPECT_EQ(pages[2]->GetPage("TargetGamerData", gamerData), kResult_Success);
  EXPECT_TRUE(gamerData);
  // No pad: all bits set in the field's unsigned type, which the reader gets.
  uint32_t uPad = 0;
  XtsString operation;
  EXPECT_EQ(pages[1]->Get("PadIndex", uPad), kResult_Success);
  pages[1]->Get("Operation", operation);
  EXPECT_EQ(uPad, 0xFFFFFFFFu);
  EXPECT_STREQ(operation.GetText(), "Insert");
  EXPECT_EQ(ResultOf(pages[4]), kResult_Running);
  // An empty list answers only the acknowledgement.
  request = m_Switch->CreatePage("PortalOpenReq");
  EXPECT_TRUE(m_Online->HandlePage(request.Get()));
  pages = Drain();
  ASSERT_EQ(Codes(pages), std::vector<uint32_t>{FieldKey("PortalOpenAck")});
  EXPECT_EQ(ResultOf(pages[0]), kResult_Running);
}

TEST_F(QebPlatformOnlineSteamTest, PortalQuestionsAreAnsweredThroughGophers) {
  Start();
  // Three texts come back, each passed.
  ImplPtr<DataPageImpl> verify = m_Switch->CreatePage("PortalTextVerify");
  verify->Set("Gophid", 5u);
  DataVector texts;
  for (int i = 0; i < 3; ++i) texts.Add(Object(NewPage("TextData").Get()));
  verify->Set("TextList", texts);
  EXPECT_TRUE(m_Online->HandlePage(verify.Get()));
  std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(Codes(pages), std::vector<uint32_t>{FieldKey("GopherAnswer")});
  EXPECT_EQ(ResultOf(pages[0]), kResult_Success);
  DataVector answers;
  pages[0]->Get("Answer", answers);
  ASSERT_EQ(answers.GetCount(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    bool bPass = false;
    static_cast<DataPageImpl*>(answers[i].GetImpl())->Get("Pass", bPass);
    EXPECT_TRUE(bPass) << i;
  }
  // Logged off: the plain access question fails quietly, the multiplayer
  // one shows the dialog first.
  EXPECT_TRUE(Offer("PortalOnlineAccessReq"));
  pages = Drain();
  ASSERT_EQ(Codes(pages), std::vector<uint32_t>{FieldKey("GopherAnswer")});
  EXPECT_EQ(ResultOf(pages[0]), kResult_Failure);
  EXPECT_TRUE(Offer("PortalOnlineMultiAccessReq", 9));
  pages = Drain();
  ASSERT_EQ(Codes(pages), (std::vector<uint32_t>{FieldKey("DialogReq"), FieldKey("GopherAnswer")}));
  uint32_t uGophid = 0;
  pages[1]->Get("Gophid", uGophid);
  EXPECT_EQ(uGophid, 9u);
  EXPECT_EQ(ResultOf(pages[1]), kResult_Failure);
  // Privileges are all granted; the statistics reset resets nothing.
  EXPECT_TRUE(Offer("PortalUserPrivilegesReq"));
  EXPECT_EQ(ResultOf(Drain().at(0)), kResult_Success);
  EXPECT_TRUE(Offer("ResetUserStats"));
  pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ResultOf(pages[0]), 0xFFFFFFFFu);
  EXPECT_STREQ(GetResultName(ResultOf(pages[0])), "[Invalid Result]");
}

TEST_F(QebPlatformOnlineSteamTest, InvolvementAndUnknownPagesAreLeftToOthers) {
  Start();
  ImplPtr<DataPageImpl> involved = m_Switch->CreatePage("TargetUpdateInvolved");
  involved->Set("Involved", 0x5u);
  involved->Set("GamerCode", sys::GetStoreUserId());
  EXPECT_FALSE(m_Online->HandlePage(involved.Get()));
  EXPECT_EQ(m_Online->GetLeaderboard().GetInvolvedPages(), 1u);
  EXPECT_EQ(m_Online->GetLeaderboard().GetInvolved(), 0x5u);
  // The system part takes it.
  ImplPtr<SystemSteam> system = new SystemSteam;
  system->Initialise(m_Config.Get(), m_Dict.Get(), m_Settings.Get(), m_Switch.Get());
  EXPECT_TRUE(system->HandlePage(involved.Get()));
  EXPECT_EQ(system->GetInvolvement(), 0x5u);
  // A form no handler knows, with no confab target: not taken.
  EXPECT_FALSE(m_Online->HandlePage(NewPage("TextData").Get()));
  EXPECT_TRUE(Drain().empty());
  // Leaderboard requests go to the leaderboard component: this
  // configuration has no boards to enumerate.
  EXPECT_TRUE(Offer("LeaderboardsEnumReq", 3));
  const std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(ResultOf(pages[0]), kResult_Success);
  DataVector boards;
  pages[0]->Get("Answer", boards);
  EXPECT_EQ(boards.GetCount(), 0u);
}

}  // namespace
