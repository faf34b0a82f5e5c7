// The online part's social component over a store service of the test's
// own: presence, the invitation check and its answer, avatars and lobby
// chat. The part is one store user; the test acts as another.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qeb/qebplatform/QebPlatformLobbyBlob.h"
#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "sys/store/SysStoreMuLaw.h"
#include "sys/store/SysStoreSocial.h"
#include "sys/store/SysStoreVoice.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreServiceProcess.h"
#include "tools/storeservice/StoreAvatarRole.h"

namespace {

using namespace QebPlatform;

// Drives the part by pages and looks at what it posts back. A request goes straight into
// HandlePage; Pass runs the part and the other user and moves the posted pages into m_Posted,
// where Answer finds one by its gopher id. The part acts through the process-wide store functions
// in sys, while the other user is a client object of its own, so two users meet at one service
// from a single process. SetUp has to bring the service, the store and the part up in that order,
// and TearDown takes the part down before what it points to.
class QebPlatformOnlineSteamSocialTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  // Extra arguments of the test's service.
  explicit QebPlatformOnlineSteamSocialTest(std::vector<std::string> serviceArgs = {})
      : m_Service(test_support::StoreServiceProcess::DefaultProgram(), std::move(serviceArgs)) {}
  void SetUp() override {
    // The base comes first: the dictionary used below for the forms belongs to it.
    PlatformDataFixture::SetUp();
    ASSERT_TRUE(m_Service.IsReady());
    // The socket has to be in the environment before the part's Setup, after which the store is
    // expected online. TearDown removes it again so that it does not leak into another test of the
    // process.
    setenv("ZARNS_STORE_SOCKET", m_Service.GetSocket().c_str(), 1);
    Import("Applet",
           "data_forms = { GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; }\n"
           "  AppletMatchData = { LobbyID = kClassId_Uint64; } TargetMatchData = { ConfabCode = kClassId_Uint64; }\n"
           "  InviteCheck = { Gophid = kClassId_Uint32; LobbyID = kClassId_Uint64; } }\n");
    // The store target's own file is the part's configuration: its forms
    // and its "PresenceInfo" as the program has them.
    std::ifstream file(test_support::SourceDataFolder() + "/PlatformStore.txt");
    std::ostringstream text;
    text << file.rdbuf();
    m_Config = QebPlatformTest::ParseTree(text.str().c_str());
    ASSERT_TRUE(m_Config);
    m_Dict->ImportForms("Target", *m_Config->GetChild("data_forms", nullptr));
    // The part is given raw pointers to the switch, the configuration, the settings and the
    // dictionary, so they must live as long as it does.
    m_Switch = new QebPlatformTest::PumplessSwitch(m_Config.Get(), m_Dict.Get());
    m_Online = new OnlineSteam;
    m_Settings = new QebScript::Datum;
    m_Online->Setup(m_Config.Get(), m_Dict.Get(), m_Settings.Get(), m_Switch.Get());
    ASSERT_TRUE(sys::IsStoreOnline());
    ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("BridgeOpenReq").Get()));
    // Pages posted while the bridge opens are thrown away here, so a test does not find them in
    // m_Posted.
    Drain();
    ASSERT_TRUE(m_Other.Connect(m_Service.GetSocket(), 0, "Other", 5000));
    // Gives both users some passes to learn of each other before the test body starts. Unlike
    // those of the Drain above, pages posted now are kept.
    Settle(50);
  }
  // GoogleTest calls this even after a failed assertion in SetUp, so the part may not exist yet.
  void TearDown() override {
    if (m_Online) {
      m_Online->HandlePage(m_Switch->CreatePage("FinderKillReq").Get());
      m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get());
      // One more update after the two kill requests, while the switch and the store are still
      // there for the part to use.
      m_Online->Update();
    }
    // The part goes first because it was set up with pointers to the objects released after it.
    // The store is shut down once the part is gone.
    m_Online.Reset();
    m_Switch.Reset();
    m_Config.Release();
    m_Settings.Release();
    sys::StoreShutdown();
    unsetenv("ZARNS_STORE_SOCKET");
    PlatformDataFixture::TearDown();
  }
  // Empties the switch's main queue, oldest page first. A page can be popped once, so a caller
  // that drops the result loses those pages.
  std::vector<ImplPtr<DataPageImpl>> Drain() {
    std::vector<ImplPtr<DataPageImpl>> pages;
    ImplPtr<DataPageImpl> page;
    while (m_Switch->PopMain(page)) pages.push_back(page);
    return pages;
  }
  // One step of the whole scene: the part, the other user, then the pages posted so far. The short
  // sleep gives the service process time to answer and keeps the waiting loops from spinning.
  void Pass() {
    m_Online->Update();
    m_Other.Poll(m_OtherEvents);
    for (const ImplPtr<DataPageImpl>& page : Drain()) m_Posted.push_back(page);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Passes for a fixed time whatever happens. The tests use it before checking that something did
  // not occur, where there is no condition to wait for.
  void Settle(int iMs = 100) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < end) Pass();
  }
  // The condition is tested before the first pass and again after each one, so one that already
  // holds costs nothing. After about 5 s without it the result is false, which the caller has to
  // check.
  bool PassUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Pass();
    }
    return true;
  }
  // The gopher answer of that id, taken from the posted pages (null when
  // none came within 5 s, or at once with iWaitMs 0).
  ImplPtr<DataPageImpl> Answer(uint32_t uGophid, int iWaitMs = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iWaitMs);
    for (;;) {
      // Pages already collected are searched before another pass is made, since an answer may have
      // arrived during an earlier Settle or while waiting for another id.
      for (size_t i = 0; i < m_Posted.size(); ++i) {
        uint32_t uId = 0;
        if (m_Posted[i]->GetCode() != FieldKey("GopherAnswer") || m_Posted[i]->Get("Gophid", uId) != kResult_Success ||
            uId != uGophid)
          continue;
        ImplPtr<DataPageImpl> page = m_Posted[i];
        // Taking the page out lets a test ask for the same id again without meeting the old
        // answer. The other pages keep their order.
        m_Posted.erase(m_Posted.begin() + static_cast<ptrdiff_t>(i));
        return page;
      }
      // The time is looked at after the search, so a wait of 0 searches once and runs no pass: it
      // tells whether the answer has already been collected.
      if (std::chrono::steady_clock::now() >= deadline) return nullptr;
      Pass();
    }
  }
  // The page must not be null; the tests check the answer before they come here.
  static uint32_t ResultOf(const ImplPtr<DataPageImpl>& page) {
    uint32_t uResult = 0;
    page->Get("Result", uResult);
    return uResult;
  }
  // Null past the end of the list lets callers loop until null or prove a list empty with index 0.
  // The pointer is raw, so keep the answer page alive while using it.
  static DataPageImpl* AnswerPage(const ImplPtr<DataPageImpl>& page, uint32_t uIndex) {
    DataVector answers;
    page->Get("Answer", answers);
    return uIndex < answers.GetCount() ? static_cast<DataPageImpl*>(answers[uIndex].GetImpl()) : nullptr;
  }
  // The gopher id is what ties an answer to its request, so requests whose answers are told apart
  // need different ids.
  ImplPtr<DataPageImpl> Request(const char* pszForm, uint32_t uGophid) {
    ImplPtr<DataPageImpl> page = m_Switch->CreatePage(pszForm);
    page->Set("Gophid", uGophid);
    return page;
  }
  // Checks just that the part takes the page; the result comes later through Answer with the same
  // id. A failed ASSERT here leaves this helper, not the calling test.
  void SetPresence(const char* pszMode, uint32_t uGophid) {
    ImplPtr<DataPageImpl> page = Request("PortalSetOnlinePresence", uGophid);
    page->Set("PresenceMode", XtsString(pszMode));
    ASSERT_TRUE(m_Online->HandlePage(page.Get()));
  }
  void InviteCheck(uint64_t uLobby, uint32_t uGophid) {
    ImplPtr<DataPageImpl> page = Request("InviteCheck", uGophid);
    page->Set("LobbyID", uLobby);
    ASSERT_TRUE(m_Online->HandlePage(page.Get()));
  }
  // A lobby of the other user carrying an encoded match page.
  uint64_t OtherLobby() {
    // The lobby's id is not known until the enter event arrives. If none comes in time the id
    // stays 0.
    m_Other.CreateLobby(2, 4);
    uint64_t uLobby = 0;
    PassUntil([&] {
      for (const sys::StoreEvent& e : m_OtherEvents)
        if (e.iId == sys::kStoreCallback_LobbyEnter) uLobby = e.uLobby;
      return uLobby != 0;
    });
    // Encoded with the same dictionary the part was set up with, so both sides agree on the forms.
    DataBuffImpl codec(m_Dict.Get());
    ImplPtr<DataPageImpl> applet = m_Switch->CreatePage("AppletMatchData");
    // A value unlike the store's lobby id, so a test can tell the decoded page's LobbyID from the
    // lobby the invitation names.
    applet->Set("LobbyID", uint64_t(0xA11CEull));
    std::string digits;
    EXPECT_TRUE(EncodeLobbyBlob(codec, applet.Get(), digits));
    m_Other.SetLobbyData(uLobby, "_Blob", digits);
    return uLobby;
  }
  // The part's own lobby, entered through an announcement.
  uint64_t OwnLobby() {
    ImplPtr<DataPageImpl> host = m_Switch->CreatePage("FinderAnnounceReq");
    host->Set("PubSlots", int32_t(3));
    host->Set("PriSlots", int32_t(0));
    host->Set("Mode", XtsString("Public"));
    EXPECT_TRUE(m_Online->HandlePage(host.Get()));
    // The announcement is answered by the service over several passes, so the id is read after the
    // part says it is in the lobby. A timeout shows as a failed check of the id in the caller.
    PassUntil([&] { return m_Online->IsInLobby(); });
    return m_Online->GetLobbyId();
  }
  void InviteThePart(uint64_t uLobby) {
    // The message carries the lobby first and the invited user second; here that is the part's own
    // store user.
    ASSERT_TRUE(
        m_Other.SendMessage(sys::StoreWireWriter(sys::kStoreMsg_InviteToLobby).U64(uLobby).U64(sys::GetStoreUserId())));
    ASSERT_TRUE(m_Service.WaitForLog(" to lobby "));
  }

  // Declared first, so it is built before the other user's client and destroyed after it.
  test_support::StoreServiceProcess m_Service;
  sys::StoreClient m_Other;
  std::vector<sys::StoreEvent> m_OtherEvents;
  QebPtr<QebScript::Datum> m_Config;
  QebPtr<QebScript::Datum> m_Settings;
  ImplPtr<QebPlatformTest::PumplessSwitch> m_Switch;
  ImplPtr<OnlineSteam> m_Online;
  // Pages the part posted, oldest first. Answer removes the one it returns; pages nobody asks for
  // stay until the test ends.
  std::vector<ImplPtr<DataPageImpl>> m_Posted;
};

// The part against a service whose text filter names "Badname".
class QebPlatformOnlineSteamTextFilterTest : public QebPlatformOnlineSteamSocialTest {
 protected:
  QebPlatformOnlineSteamTextFilterTest() : QebPlatformOnlineSteamSocialTest({"--reject-text", "Badname"}) {}
};

// The name check answers every entry, in order, from the store's filter: a
// filtered text fails, whatever the case of its letters; another text, an
// empty one and an entry without a text pass. After the service is lost
// the filter still answers.
TEST_F(QebPlatformOnlineSteamTextFilterTest, TheNameCheckFailsTheTextsTheStoresFilterNames) {
  // Waits until the filter is in effect on this side. Before that "Badname" would be accepted and
  // the first check would see a pass too many.
  ASSERT_TRUE(PassUntil([] { return !sys::IsStoreTextAccepted("Badname"); }));
  const auto Verify = [&](uint32_t uGophid) {
    ImplPtr<DataPageImpl> verify = Request("PortalTextVerify", uGophid);
    DataVector texts;
    // The null pointer stands for an entry whose "Text" is not set at all, which is a different
    // case from the empty string before it.
    for (const char* pszText : std::initializer_list<const char*>{"Zed", "Badname", "", "BADNAME", nullptr}) {
      ImplPtr<DataPageImpl> entry = m_Switch->CreatePage("TextVerify");
      if (pszText != nullptr) entry->Set("Text", XtsString(pszText));
      texts.Add(Object(entry.Get()));
    }
    verify->Set("TextList", texts);
    EXPECT_TRUE(m_Online->HandlePage(verify.Get()));
    ImplPtr<DataPageImpl> answer = Answer(uGophid);
    std::vector<bool> passes;
    // A missing or failed answer gives an empty list, which cannot equal the five expected values,
    // so the comparison outside reports it.
    if (!answer || ResultOf(answer) != kResult_Success) return passes;
    // Runs to the end of the answer, not to the five entries asked about, so too few or too many
    // entries also fail the comparison.
    for (uint32_t i = 0; DataPageImpl* pEntry = AnswerPage(answer, i); ++i) {
      bool bPass = false;
      EXPECT_EQ(pEntry->Get("Pass", bPass), kResult_Success) << i;
      passes.push_back(bPass);
    }
    return passes;
  };
  const std::vector<bool> expected = {true, false, true, false, true};
  EXPECT_EQ(Verify(21), expected);
  ASSERT_TRUE(m_Service.Stop());
  // The second check must start with the store known to be offline, or it could still be answered
  // with the service's help.
  ASSERT_TRUE(PassUntil([] { return !sys::IsStoreOnline(); }));
  EXPECT_EQ(Verify(22), expected);
}

TEST_F(QebPlatformOnlineSteamSocialTest, PresenceIsAnsweredWithSuccessAndOnlyAModeWithContextsAcceptsInvitations) {
  const OnlineSteamSocial& social = m_Online->GetSocial();
  // The mode names belong to the store target's file. "Idle" is a mode without contexts there and
  // "FrontendMenu" is one with them.
  SetPresence("Idle", 11);
  ImplPtr<DataPageImpl> answer = Answer(11);
  ASSERT_TRUE(answer);
  EXPECT_EQ(ResultOf(answer), kResult_Success);
  EXPECT_FALSE(social.HasPresenceContexts());
  // Friends see the mode.
  EXPECT_TRUE(PassUntil([&] { return m_Other.GetSocial().GetFriendPresence(sys::GetStoreUserId(), "status") == "Idle"; }));
  // A mode the file does not have still gets an answer, but it does not open the way for
  // invitations.
  SetPresence("NoSuchMode", 12);
  ASSERT_TRUE(Answer(12));
  EXPECT_FALSE(social.HasPresenceContexts());
  SetPresence("FrontendMenu", 13);
  ASSERT_TRUE(Answer(13));
  EXPECT_TRUE(social.HasPresenceContexts());
  // Nothing sets it back.
  SetPresence("Idle", 14);
  ASSERT_TRUE(Answer(14));
  EXPECT_TRUE(social.HasPresenceContexts());
}

TEST_F(QebPlatformOnlineSteamSocialTest, AnAcceptedInvitationIsAnsweredOnceThePresenceHasContextsAndTheLobbyDataCame) {
  const OnlineSteamSocial& social = m_Online->GetSocial();
  const uint64_t uLobby = OtherLobby();
  ASSERT_NE(uLobby, 0u);
  // An overlay join before any check is ignored.
  InviteThePart(uLobby);
  Settle(50);
  ASSERT_TRUE(sys::AcceptStoreInvite(uLobby));
  // Time enough for the join to arrive and be wrongly taken up, before the check that it was not.
  Settle(100);
  EXPECT_FALSE(social.IsInviteReady());
  // A check with lobby 0 keeps its gopher only.
  InviteCheck(0, 21);
  EXPECT_EQ(social.GetInviteGophid(), 21u);
  EXPECT_FALSE(social.IsInvitePending());
  EXPECT_EQ(social.GetInviteLobbyId(), 0u);
  // The same invitation again, this time after a check has left its gopher id. Now the accepted
  // join makes the invitation ready.
  InviteThePart(uLobby);
  Settle(50);
  ASSERT_TRUE(sys::AcceptStoreInvite(uLobby));
  ASSERT_TRUE(PassUntil([&] { return social.IsInviteReady(); }));
  EXPECT_EQ(social.GetInviteLobbyId(), uLobby);
  EXPECT_EQ(social.GetInviteFriendId(), m_Other.GetUserId());
  // Not answered while the presence mode lacks contexts; the data is not asked for.
  SetPresence("Idle", 22);
  Settle(100);
  EXPECT_FALSE(social.IsInviteDataRequested());
  // A wait of 0 looks at what the passes above collected, without running the part further.
  EXPECT_FALSE(Answer(21, 0));
  SetPresence("FrontendMenu", 23);
  // The mode change is request 23, but what it releases is the answer to the check, so it comes
  // under 21.
  ImplPtr<DataPageImpl> answer = Answer(21);
  ASSERT_TRUE(answer);
  EXPECT_EQ(ResultOf(answer), kResult_Success);
  DataPageImpl* pData = AnswerPage(answer, 0);
  DataPageImpl* pMatch = AnswerPage(answer, 1);
  ASSERT_NE(pData, nullptr);
  ASSERT_NE(pMatch, nullptr);
  EXPECT_EQ(pData->GetCode(), FieldKey("InviteData"));
  EXPECT_EQ(pMatch->GetCode(), FieldKey("FinderInsertMatch"));
  uint64_t uCode = 0;
  pData->Get("GamerCode", uCode);
  EXPECT_EQ(uCode, sys::GetStoreUserId());
  pMatch->Get("InvitedGamerCode", uCode);
  EXPECT_EQ(uCode, sys::GetStoreUserId());
  // ConfabCode is the store's lobby the part is to enter, while the applet page below carries
  // whatever the lobby's owner encoded.
  pMatch->Get("ConfabCode", uCode);
  EXPECT_EQ(uCode, uLobby);
  ImplPtr<DataPageImpl> applet;
  ASSERT_EQ(pMatch->GetPage("AppletMatchData", applet), kResult_Success);
  ASSERT_TRUE(applet);
  applet->Get("LobbyID", uCode);
  EXPECT_EQ(uCode, 0xA11CEull);  // decoded from the lobby's "_Blob"
  // Answering uses up the invitation but not the gopher id, so a later accepted join can be
  // answered under it without a new check.
  EXPECT_FALSE(social.IsInviteReady());
  EXPECT_EQ(social.GetInviteGophid(), 21u);  // kept for later invitations
}

TEST_F(QebPlatformOnlineSteamSocialTest, OnlyTheInvitedLobbysDataUpdateAnswersALaunchInvitation) {
  const OnlineSteamSocial& social = m_Online->GetSocial();
  const uint64_t uOther = OtherLobby();
  // The presence gets its contexts first, so that from here on the lobby data alone decides
  // whether an invitation is answered.
  SetPresence("FrontendMenu", 30);
  ASSERT_TRUE(Answer(30));
  // A launch lobby the store knows nothing of: its data never comes.
  const uint64_t uGone = uOther + 1000;
  InviteCheck(uGone, 31);
  // A check that names a lobby makes the invitation pending at once, with no overlay join needed.
  EXPECT_TRUE(social.IsInvitePending());
  ASSERT_TRUE(PassUntil([&] { return social.IsInviteDataRequested(); }));
  // Another lobby's data arriving is no answer to it.
  ASSERT_TRUE(sys::RequestStoreLobbyData(uOther));
  Settle(200);
  EXPECT_FALSE(Answer(31, 0));
  // The invitation is still waiting: the other lobby's data neither answered nor cancelled it.
  EXPECT_TRUE(social.IsInviteReady());
  // A launch into the real lobby is answered.
  InviteCheck(uOther, 32);
  // The new check takes over from the one still waiting, and its answer comes under its own id.
  ImplPtr<DataPageImpl> answer = Answer(32);
  ASSERT_TRUE(answer);
  EXPECT_EQ(ResultOf(answer), kResult_Success);
}

TEST_F(QebPlatformOnlineSteamSocialTest, AvatarsComeInTheAskedSizeAndAnUnknownSizeIsTheLargeOne) {
  struct Row {
    const char* pszSize;
    uint32_t uEdge;
  };
  uint32_t uGophid = 40;
  for (const Row& row : {Row{"Small", 32}, Row{"Medium", 64}, Row{"Large", 184}, Row{"Huge", 184}}) {
    ImplPtr<DataPageImpl> answer;
    // The first ask fails while the picture is on its way; a later one has it.
    for (int iTry = 0; iTry < 200 && (!answer || ResultOf(answer) != kResult_Success); ++iTry) {
      // A new id for each try keeps a late answer to an earlier ask from being taken for this one.
      ImplPtr<DataPageImpl> request = Request("GamerAvatarReq", ++uGophid);
      request->Set("GamerCode", m_Other.GetUserId());
      request->Set("Size", XtsString(row.pszSize));
      ASSERT_TRUE(m_Online->HandlePage(request.Get()));
      answer = Answer(uGophid);
      Settle(5);
    }
    ASSERT_TRUE(answer) << row.pszSize;
    ASSERT_EQ(ResultOf(answer), kResult_Success) << row.pszSize;
    DataPageImpl* pPicture = AnswerPage(answer, 0);
    ASSERT_NE(pPicture, nullptr);
    EXPECT_EQ(pPicture->GetCode(), FieldKey("GamerAvatarAnswer"));
    uint32_t uWidth = 0, uHeight = 0;
    DataBuffer bytes;
    pPicture->Get("ImageWidth", uWidth);
    pPicture->Get("ImageHeight", uHeight);
    pPicture->Get("ImageData", bytes);
    EXPECT_EQ(uWidth, row.uEdge) << row.pszSize;
    EXPECT_EQ(uHeight, row.uEdge);
    // The picture is made again here for the same user and compared byte for byte. Edges 32, 64
    // and 184 are picture sizes 0, 1 and 2.
    const std::vector<uint8_t> expected =
        tools::StoreAvatarRole::MakePicture(m_Other.GetUserId(), row.uEdge == 32 ? 0 : row.uEdge == 64 ? 1 : 2);
    // The length has to match first, since the comparison below reads as many bytes as the
    // expected picture has.
    ASSERT_EQ(bytes.GetCount(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), &bytes[0]));
  }
  // An empty size is a fault of the caller and is the large picture.
  QebAssertCapture capture;
  ImplPtr<DataPageImpl> request = Request("GamerAvatarReq", 99);
  request->Set("GamerCode", m_Other.GetUserId());
  ASSERT_TRUE(m_Online->HandlePage(request.Get()));
  EXPECT_TRUE(capture.HasExpression("strAvatarSize.IsEmpty() == false && \"Please set the avatar image size.\""));
  ImplPtr<DataPageImpl> answer = Answer(99);
  ASSERT_TRUE(answer);
  // A single ask is enough now: the loop above has already brought in this user's large picture.
  EXPECT_EQ(ResultOf(answer), kResult_Success);
}

TEST_F(QebPlatformOnlineSteamSocialTest, ChatEntriesQueueUntilReadAndALongOneIsCutTo255Bytes) {
  // An empty queue answers an empty list.
  ASSERT_TRUE(m_Online->HandlePage(Request("RecvRoomMessageReq", 50).Get()));
  ImplPtr<DataPageImpl> empty = Answer(50);
  ASSERT_TRUE(empty);
  EXPECT_EQ(ResultOf(empty), kResult_Success);
  EXPECT_EQ(AnswerPage(empty, 0), nullptr);

  const uint64_t uLobby = OwnLobby();
  ASSERT_NE(uLobby, 0u);
  m_Other.JoinLobby(uLobby);
  // Both members must be visible to the other user before anything is said. FindLobby gives null
  // until the join is through, hence the test before the member count.
  ASSERT_TRUE(PassUntil([&] { return m_Other.FindLobby(uLobby) != nullptr && m_Other.FindLobby(uLobby)->members.size() == 2; }));
  ImplPtr<DataPageImpl> send = Request("SendRoomMessageReq", 51);
  send->Set("MsgData", XtsString("hello"));
  ASSERT_TRUE(m_Online->HandlePage(send.Get()));
  ImplPtr<DataPageImpl> sent = Answer(51);
  ASSERT_TRUE(sent);
  EXPECT_EQ(ResultOf(sent), kResult_Success);
  const std::string longest(300, 'z');
  ASSERT_TRUE(m_Other.SendMessage(sys::StoreWireWriter(sys::kStoreMsg_SendLobbyChat).U64(uLobby).Text(longest)));
  // Two entries are expected because the part's own "hello" comes back to it as well as the other
  // user's text.
  ASSERT_TRUE(PassUntil([&] { return m_Online->GetSocial().GetChatQueue().size() == 2; }));
  ASSERT_TRUE(m_Online->HandlePage(Request("RecvRoomMessageReq", 52).Get()));
  ImplPtr<DataPageImpl> read = Answer(52);
  ASSERT_TRUE(read);
  EXPECT_EQ(ResultOf(read), kResult_Success);
  const uint64_t aSenders[2] = {sys::GetStoreUserId(), m_Other.GetUserId()};
  // The 300 letters sent arrive as 255, and the entries are read in the order they were said.
  const std::string aTexts[2] = {"hello", std::string(255, 'z')};
  for (uint32_t i = 0; i < 2; ++i) {
    DataPageImpl* pMessage = AnswerPage(read, i);
    ASSERT_NE(pMessage, nullptr);
    uint64_t uSender = 0;
    XtsString text;
    pMessage->Get("FromGamerCode", uSender);
    pMessage->Get("ChatMsg", text);
    EXPECT_EQ(uSender, aSenders[i]);
    EXPECT_EQ(std::string(text.GetText()), aTexts[i]);
  }
  // One read took both entries, so the queue does not hand them out a second time.
  EXPECT_TRUE(m_Online->GetSocial().GetChatQueue().empty());
  // A message to no lobby is refused, with its fault.
  ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get()));
  Settle(50);
  QebAssertCapture capture;
  ImplPtr<DataPageImpl> lost = Request("SendRoomMessageReq", 53);
  lost->Set("MsgData", XtsString("anyone?"));
  ASSERT_TRUE(m_Online->HandlePage(lost.Get()));
  EXPECT_TRUE(capture.HasExpression("bSent && \"Failed to send lobby message for some reason!\""));
  ImplPtr<DataPageImpl> refused = Answer(53);
  // The failed send is answered too, so the asker is not left waiting for its gopher.
  ASSERT_TRUE(refused);
  EXPECT_EQ(ResultOf(refused), kResult_Failure);
}

// The confab's sockets as the voice step sees them, and what it sent.
class FakeVoiceSockets : public VoiceSockets {
 public:
  std::vector<Peer> peers;
  std::vector<std::pair<uint64_t, std::vector<uint8_t>>> sent;
  std::vector<Peer> GetVoicePeers() const override { return peers; }
  void SendVoice(uint64_t uRemote, const uint8_t* pBytes, uint32_t uSize) override {
    // The bytes are copied because the caller's buffer need not outlive the call.
    sent.emplace_back(uRemote, std::vector<uint8_t>(pBytes, pBytes + uSize));
  }
};

// Puts fake sockets and a clock set by hand under the part's voice step. Poll moves the time and
// runs that step alone, and the tests here make no Pass, so delays of seconds are tested without
// waiting for them.
class QebPlatformOnlineSteamVoiceTest : public QebPlatformOnlineSteamSocialTest {
 protected:
  void SetUp() override {
    QebPlatformOnlineSteamSocialTest::SetUp();
    // The store's voice state is process-wide, so it is cleared before and after each test to keep
    // recordings and samples from crossing over.
    sys::ResetStoreVoice();
    m_Sockets.peers = {{kAnn, true}, {kBob, true}, {kCy, false}};
    m_Online->GetVoice().SetSockets(&m_Sockets);
    m_Online->GetVoice().SetClock([this] { return m_fNow; });
  }
  void TearDown() override {
    // The base's TearDown still updates the part, so the fake sockets are taken away before it
    // runs.
    if (m_Online) m_Online->GetVoice().SetSockets(nullptr);
    sys::ResetStoreVoice();
    QebPlatformOnlineSteamSocialTest::TearDown();
  }
  // A voice request for a rival (the local user unless named).
  void Voice(const char* pszForm, const char* pszField = nullptr, int32_t iValue = 0, uint64_t uRival = 0) {
    ImplPtr<DataPageImpl> page = m_Switch->CreatePage(pszForm);
    ASSERT_TRUE(page) << pszForm;
    page->Set("RivalCode", uRival != 0 ? uRival : sys::GetStoreUserId());
    // The field's name decides the type set: a number for MicMode and Milliseconds, a bool for
    // OnOff and YesNo. Any other name is left out of the page without a word, so a new field needs
    // a branch here.
    if (pszField != nullptr && std::string(pszField) == "MicMode") page->Set(pszField, iValue);
    if (pszField != nullptr && std::string(pszField) == "Milliseconds") page->Set(pszField, iValue);
    if (pszField != nullptr && (std::string(pszField) == "OnOff" || std::string(pszField) == "YesNo"))
      page->Set(pszField, iValue != 0);
    ASSERT_TRUE(m_Online->HandlePage(page.Get()));
  }
  // One voice poll at the time, with a tenth of a second of voice or none.
  void Poll(float fNow, bool bVoice) {
    m_fNow = fNow;
    if (bVoice) {
      // Every sample has the same value, so a test can work out the first encoded byte of a
      // packet.
      std::vector<int16_t> samples(1103, 1000);
      sys::InjectStoreVoiceSamples(samples.data(), samples.size());
    }
    m_Online->GetVoice().Update();
  }
  // Counts all pages of that form since the test began, and takes none out. A count that is still
  // 1 later on means nothing new was posted.
  size_t PostedCount(const char* pszForm) {
    for (const ImplPtr<DataPageImpl>& page : Drain()) m_Posted.push_back(page);
    size_t uCount = 0;
    for (const ImplPtr<DataPageImpl>& page : m_Posted) uCount += page->GetCode() == FieldKey(pszForm) ? 1 : 0;
    return uCount;
  }
  static constexpr uint64_t kAnn = 0x0110000100000A01ull;
  static constexpr uint64_t kBob = 0x0110000100000B02ull;
  static constexpr uint64_t kCy = 0x0110000100000C03ull;
  FakeVoiceSockets m_Sockets;
  float m_fNow = 1.0f;
};

TEST_F(QebPlatformOnlineSteamVoiceTest, TheMicrophoneModesSetTransmittingAsTheirTableSays) {
  struct Row {
    int32_t iMode;
    bool bButtonBefore;    // the microphone button when the mode is set
    bool bAfterMode;       // transmitting after the mode
    bool bOnOff;           // then an activation
    bool bAfterActivation;
  };
  // The order matters for the last row: a mode that does not exist leaves transmitting as it was,
  // and the mode 5 row before it ended with transmitting off.
  const Row rows[] = {
      {0, false, true, true, true},    // open: the button changes nothing
      {1, true, false, false, true},   // a release toggles
      {1, false, false, true, false},  // a press does not
      {2, true, false, false, true},   // the button mutes
      {3, false, false, true, true},   // the button talks
      {4, false, false, true, true},   // a press starts transmitting
      {5, true, false, true, false},   // off
      {9, false, false, true, false},  // no such mode: nothing changes
  };
  for (const Row& row : rows) {
    Voice("ConfabVoiceEnable");
    // The button is set before the mode because setting the mode takes it into account. In mode 2
    // a button held down gives no transmitting, and letting it go turns it on.
    Voice("ConfabVoiceActivateMicrophone", "OnOff", row.bButtonBefore);
    Voice("ConfabVoiceSetMicMode", "MicMode", row.iMode);
    EXPECT_EQ(m_Online->GetVoice().IsTransmitting(), row.bAfterMode) << "mode " << row.iMode;
    Voice("ConfabVoiceActivateMicrophone", "OnOff", row.bOnOff);
    EXPECT_EQ(m_Online->GetVoice().IsTransmitting(), row.bAfterActivation) << "mode " << row.iMode;
    EXPECT_EQ(m_Online->GetVoice().IsMicButton(), row.bOnOff);
  }
  // Another rival's request is not this device's.
  Voice("ConfabVoiceSetMicMode", "MicMode", 0, kAnn);
  // Still 9 from the last row: an unknown mode is remembered although it changes nothing, and the
  // rival's mode 0 was not taken.
  EXPECT_EQ(m_Online->GetVoice().GetMicMode(), 9);
}

TEST_F(QebPlatformOnlineSteamVoiceTest, VoiceGoesToEveryRunningSocketButAMutedRivalsAndIsPolledEveryTenthOfASecond) {
  Voice("ConfabVoiceEnable");
  Voice("ConfabVoiceSetMicMode", "MicMode", 0);
  // Muted twice and then unmuted once, to show that a single unmute clears a repeated mute.
  Voice("ConfabVoiceUseSpeakers", "YesNo", 0, kBob);
  Voice("ConfabVoiceUseSpeakers", "YesNo", 0, kBob);
  Voice("ConfabVoiceUseSpeakers", "YesNo", 1, kBob);
  EXPECT_TRUE(m_Online->GetVoice().GetMutedRivals().empty());  // every occurrence goes
  Voice("ConfabVoiceUseSpeakers", "YesNo", 0, kBob);
  Poll(1.0f, false);  // recording starts; nothing captured yet
  EXPECT_TRUE(m_Online->GetVoice().IsRecording());
  EXPECT_TRUE(m_Sockets.sent.empty());
  Poll(1.05f, true);  // too early for the next poll
  EXPECT_TRUE(m_Sockets.sent.empty());
  Poll(1.1f, true);
  ASSERT_EQ(m_Sockets.sent.size(), 1u);  // Bob is muted, Cy's socket is not running
  EXPECT_EQ(m_Sockets.sent[0].first, kAnn);
  const std::vector<uint8_t>& packet = m_Sockets.sent[0].second;
  ASSERT_LE(packet.size(), OnlineSteamVoice::kPacketSize);
  ASSERT_GT(packet.size(), OnlineSteamVoice::kHeaderSize);
  EXPECT_EQ(packet[0], 3);
  uint64_t uSender = 0;
  // The sender's id sits in bytes 1 to 8, lowest byte first: packet[1] gives bits 0 to 7 and
  // packet[8] gives bits 56 to 63.
  for (int i = 0; i < 8; ++i) uSender |= static_cast<uint64_t>(packet[1 + i]) << (8 * i);
  EXPECT_EQ(uSender, sys::GetStoreUserId());
  EXPECT_EQ(packet[OnlineSteamVoice::kHeaderSize], sys::EncodeMuLaw(int16_t(1000)));
  EXPECT_TRUE(sys::IsStoreInGameVoiceSpeaking());
  EXPECT_EQ(PostedCount("ConfabVoiceData"), 1u);
  // Counts a page the part itself posted with the voice data. The mode request made by Voice went
  // directly to HandlePage and does not pass through the switch.
  EXPECT_EQ(PostedCount("ConfabVoiceSetMicMode"), 1u);
}

TEST_F(QebPlatformOnlineSteamVoiceTest, PushToTalkWithADelayKeepsSendingThroughShortPausesAndStopsAfterALongOne) {
  Voice("ConfabVoiceEnable");
  Voice("ConfabVoiceSetMicMode", "MicMode", 4);
  Voice("ConfabVoiceSetMicOffDelay", "Milliseconds", 1500);
  Voice("ConfabVoiceActivateMicrophone", "OnOff", 1);
  Voice("ConfabVoiceActivateMicrophone", "OnOff", 0);
  // In this mode letting the button go does not stop transmitting; a long enough silence does.
  EXPECT_TRUE(m_Online->GetVoice().IsTransmitting());
  // The first poll starts recording and finds nothing yet: the press ends.
  Poll(10.0f, false);
  EXPECT_FALSE(m_Online->GetVoice().IsTransmitting());
  // Pressed again while the store still records (its capture running on).
  sys::StartStoreVoiceRecording();
  Voice("ConfabVoiceActivateMicrophone", "OnOff", 1);
  ASSERT_TRUE(m_Online->GetVoice().IsTransmitting());
  Poll(10.2f, true);
  const size_t uFirst = m_Sockets.sent.size();
  EXPECT_GT(uFirst, 0u);
  // A pause of 1.4 s: still transmitting, and the voice after it is sent.
  for (int i = 1; i <= 14; ++i) Poll(10.2f + 0.1f * static_cast<float>(i) + 0.01f, false);
  EXPECT_TRUE(m_Online->GetVoice().IsTransmitting());
  // This is 1.55 s after the voice at 10.2, past the 1.5 s delay, yet it is sent because the stop
  // is decided at a silent poll. The pause is counted anew from here.
  Poll(11.75f, true);
  EXPECT_GT(m_Sockets.sent.size(), uFirst);
  // A pause longer than the delay stops it at the first silent poll past it.
  Poll(13.1f, false);
  // 13.1 is 1.35 s after the voice at 11.75, still within the delay.
  EXPECT_TRUE(m_Online->GetVoice().IsTransmitting());
  // 13.3 is 1.55 s after the last voice and silent, so transmitting ends, and the store's
  // recording and speaking state end with it.
  Poll(13.3f, false);
  EXPECT_FALSE(m_Online->GetVoice().IsTransmitting());
  EXPECT_FALSE(m_Online->GetVoice().IsRecording());
  EXPECT_FALSE(sys::IsStoreVoiceRecording());
  EXPECT_FALSE(sys::IsStoreInGameVoiceSpeaking());
}

TEST_F(QebPlatformOnlineSteamVoiceTest, APacketFromARunningSocketIsDecompressedAndAMutedOrUnknownSendersPostsNothing) {
  uint8_t data[200];
  // Each byte differs from the others, so a sample decoded from the wrong place shows up below.
  for (size_t i = 0; i < sizeof data; ++i) data[i] = static_cast<uint8_t>(i);
  uint8_t packet[OnlineSteamVoice::kPacketSize];
  // Builds a packet as a sender would and hands it to the part directly, without the sockets. The
  // buffer is shared by all calls and keeps the last packet built.
  const auto Receive = [&](uint64_t uSender, uint32_t uSize) {
    const uint32_t uPacket = OnlineSteamVoice::BuildPacket(uSender, data, uSize, packet);
    m_Online->GetVoice().ReceivePacket(packet, uPacket);
  };
  Receive(kAnn, sizeof data);
  ASSERT_EQ(PostedCount("ConfabVoiceData"), 1u);
  EXPECT_EQ(PostedCount("ConfabVoiceSetMicMode"), 1u);
  ImplPtr<DataPageImpl> voice;
  for (const ImplPtr<DataPageImpl>& page : m_Posted)
    if (page->GetCode() == FieldKey("ConfabVoiceData")) voice = page;
  uint64_t uRival = 0;
  DataBuffer pcm;
  voice->Get("RivalCode", uRival);
  voice->Get("VoiceData", pcm);
  EXPECT_EQ(uRival, kAnn);
  // Each payload byte becomes one 16-bit sample, so 200 bytes give 400.
  ASSERT_EQ(pcm.GetCount(), 2u * sizeof data);
  // Samples are stored low byte first: bytes 0x34 and 0x12 would read as 0x1234.
  for (uint32_t i = 0; i < sizeof data; ++i)
    ASSERT_EQ(static_cast<int16_t>(pcm[2 * i] | pcm[2 * i + 1] << 8), sys::DecodeMuLaw(data[i])) << i;
  // Muted, a socket not running, no socket, nothing after the header, a packet too short.
  Voice("ConfabVoiceUseSpeakers", "YesNo", 0, kBob);
  Receive(kBob, sizeof data);
  Receive(kCy, sizeof data);
  Receive(0x0110000100000D04ull, sizeof data);
  Receive(kAnn, 0);
  // Eight bytes end inside the sender's id, which reaches to byte 8, so there is no whole header
  // to read.
  m_Online->GetVoice().ReceivePacket(packet, 8);
  // Both counts are unchanged since the first packet, which covers all five packets above in one
  // check.
  EXPECT_EQ(PostedCount("ConfabVoiceData"), 1u);
  EXPECT_EQ(PostedCount("ConfabVoiceSetMicMode"), 1u);
  // The header takes more than 8 bytes, so a payload of kPacketSize - 8 does not fit, and the size
  // 0 tells the caller that no packet was built.
  EXPECT_EQ(OnlineSteamVoice::BuildPacket(kAnn, data, OnlineSteamVoice::kPacketSize - 8, packet), 0u);  // too big
}

}  // namespace
