#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformSwitchImpl.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using namespace QebPlatform;

std::string ReadSource(const std::string& strName) {
  std::ifstream file(test_support::SourceDataFolder() + "/" + strName);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The online part over a store service of the test's own: the part is one
// store user; the test acts as another through its own client.
class QebPlatformOnlineSteamLobbyTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    ASSERT_TRUE(m_Service.IsReady());
    m_StoreSocket.emplace("ZARNS_STORE_SOCKET", m_Service.GetSocket());
    // The store target's own forms, as the program has them, and a game's
    // finder forms with one attribute each.
    m_Store = QebPlatformTest::ParseTree(ReadSource("PlatformStore.txt").c_str());
    ASSERT_TRUE(m_Store);
    Import("Applet",
           "data_forms = { AppletMsg = { Text = kClassId_String; }\n"
           "  DialogReq = AppletMsg { DialogCode = kClassId_Uint32; TitleIdent = kClassId_String;"
           " Highlight = kClassId_String; Pri = kClassId_Uint32; }\n"
           "  GopherAnswer = { Gophid = kClassId_Uint32; Result = kClassId_Uint32; Answer = kClassId_Vector; }\n"
           "  AppletMatchData = { LobbyID = kClassId_Uint64; } TargetMatchData = { ConfabCode = kClassId_Uint64; } }\n");
    // The file's one top-level block is the tree's root.
    ASSERT_NE(m_Store->GetChild("data_forms", nullptr), nullptr);
    m_Dict->ImportForms("Target", *m_Store->GetChild("data_forms", nullptr));
    Import("Game",
           "data_forms = { HostGame = FinderAnnounceReq { NumPlayers = kClassId_Sint32; }\n"
           "  FindGame = FinderDiscoverReq { NumPlayers = kClassId_Sint32; Scheme = kClassId_Sint32; }\n"
           "  Unlisted = FinderDiscoverReq { NumPlayers = kClassId_Sint32; }\n"
           "  QuickGame = FinderTrueMatchReq { NumPlayers = kClassId_Sint32; } }\n");
    const std::string text =
        "Target = { app_id = 480; overlay = top_left;"
        " finder_operations = { FindGame = { NumPlayers = \"==\"; Scheme = \">=\"; } QuickGame = { NumPlayers = \"==\"; } }"
        " dialogs = { SteamNotRunning = { TitleIdent = \"Steam\"; } FailedToAnnounceMatch = { TitleIdent = \"Online\"; }"
        " MatchNotFound = { TitleIdent = \"Online\"; } }"
        // The peer sockets' sizes and times, as the program's store file has them.
        " socket_packet_size = 1200; ib_send_window_size = 256; ib_recv_window_size = 256;"
        " sb_send_window_size = 4; sb_recv_window_size = 4; socket_recv_death = 10000; socket_lock_death = 15000;"
        " socket_sync_delay = 250; socket_lock_delay = 250; socket_send_delay = 30; socket_send_retry = 120;"
        " socket_send_preempt = true; socket_send_unack_max = 64; socket_send_sb_at_size = 0; }";
    m_Config = QebPlatformTest::ParseTree(text.c_str());
    ASSERT_TRUE(m_Config);
    m_Switch = new QebPlatformTest::PumplessSwitch(m_Config.Get(), m_Dict.Get());
    m_Online = new OnlineSteam;
    m_Settings = new QebScript::Datum;
    m_Online->Setup(m_Config.Get(), m_Dict.Get(), m_Settings.Get(), m_Switch.Get());
    ASSERT_TRUE(sys::IsStoreOnline());
    ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("BridgeOpenReq").Get()));
    Drain();
    ASSERT_TRUE(m_Other.Connect(m_Service.GetSocket(), 0, "Other", 5000));
  }
  void TearDown() override {
    // The part leaves its lobby before it goes.
    if (m_Online) {
      m_Online->HandlePage(m_Switch->CreatePage("FinderKillReq").Get());
      m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get());
      m_Online->Update();
    }
    m_Online.Reset();
    m_Switch.Reset();
    m_Config.Release();
    m_Settings.Release();
    m_Store.Release();
    sys::StoreShutdown();
    m_StoreSocket.reset();
    PlatformDataFixture::TearDown();
  }
  std::vector<ImplPtr<DataPageImpl>> Drain() {
    std::vector<ImplPtr<DataPageImpl>> pages;
    ImplPtr<DataPageImpl> page;
    while (m_Switch->PopMain(page)) pages.push_back(page);
    return pages;
  }
  // Pump passes (and the other user's polls) until a page of the form was
  // posted, at most 5 s; every page posted on the way is kept.
  ImplPtr<DataPageImpl> WaitForPage(const char* pszForm) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      for (size_t i = 0; i < m_Posted.size(); ++i) {
        if (m_Posted[i]->GetCode() != FieldKey(pszForm)) continue;
        ImplPtr<DataPageImpl> page = m_Posted[i];
        m_Posted.erase(m_Posted.begin() + static_cast<ptrdiff_t>(i));
        return page;
      }
      if (std::chrono::steady_clock::now() > deadline) return nullptr;
      Pass();
    }
  }
  // The answers to a lobby of this device's own: the open answer (running)
  // and the match page of the new lobby, whose code it gives (0 when either
  // did not come).
  uint64_t WaitForOwnLobby() {
    ImplPtr<DataPageImpl> ack = WaitForPage("FinderOpenAck");
    if (!ack || ResultOf(ack) != kResult_Running) return 0;
    ImplPtr<DataPageImpl> own = WaitForPage("FinderInsertMatch");
    return own ? CodeOf(own) : 0;
  }
  // This device hosts a public lobby of two that lists its own gamer, and
  // waits for it: the lobby's code (0 when it did not come).
  uint64_t HostPublicLobbyOfTwo() {
    ImplPtr<DataPageImpl> host = PublicLobbyOfTwo();
    if (!m_Online->HandlePage(host.Get())) {
      ADD_FAILURE() << "the online part does not take the host's announcement";
      return 0;
    }
    return WaitForOwnLobby();
  }
  // The announcement of a public lobby of two that lists this device's gamer.
  ImplPtr<DataPageImpl> PublicLobbyOfTwo() {
    ImplPtr<DataPageImpl> host = m_Switch->CreatePage("HostGame");
    host->Set("PubSlots", int32_t(2));
    host->Set("PriSlots", int32_t(0));
    host->Set("Mode", XtsString("Public"));
    host->Set("NumPlayers", int32_t(2));
    ImplPtr<DataPageImpl> gamer = m_Switch->CreatePage("FinderGamerElem");
    gamer->MustSetUint64("GamerCode", m_Online->GetRivalId());
    gamer->Set("GamerName", XtsString("Host"));
    DataVector gamers;
    gamers.SetCount(1);
    gamers.GetMutable(0) = Object(gamer.Get());
    host->Set("GamerList", gamers);
    return host;
  }
  void Pass() {
    m_Online->Update();
    m_Other.Poll(m_OtherEvents);
    for (const ImplPtr<DataPageImpl>& page : Drain()) m_Posted.push_back(page);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void Settle(int iMs = 100) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
    while (std::chrono::steady_clock::now() < end) Pass();
  }
  size_t CountPosted(const char* pszForm) const {
    size_t uCount = 0;
    for (const ImplPtr<DataPageImpl>& page : m_Posted) uCount += page->GetCode() == FieldKey(pszForm) ? 1 : 0;
    return uCount;
  }
  size_t CountInServiceLog(const std::string& strText) const {
    const std::string strLog = m_Service.GetLog();
    size_t uCount = 0;
    for (size_t uAt = strLog.find(strText); uAt != std::string::npos; uAt = strLog.find(strText, uAt + 1))
      ++uCount;
    return uCount;
  }
  static uint32_t ResultOf(const ImplPtr<DataPageImpl>& page) {
    uint32_t uResult = 0;
    page->Get("Result", uResult);
    return uResult;
  }
  static uint64_t CodeOf(const ImplPtr<DataPageImpl>& page) {
    uint64_t uCode = 0;
    page->Get("ConfabCode", uCode);
    return uCode;
  }
  // A lobby of the other user, with the data of an advertised match.
  uint64_t OtherLobby(const std::vector<std::pair<std::string, std::string>>& data) {
    return LobbyOf(m_Other, data);
  }
  // A public lobby of four that the client makes and enters, with the data.
  static uint64_t LobbyOf(sys::StoreClient& client,
                          const std::vector<std::pair<std::string, std::string>>& data) {
    client.CreateLobby(2, 4);
    uint64_t uLobby = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (uLobby == 0 && std::chrono::steady_clock::now() < deadline) {
      std::vector<sys::StoreEvent> events;
      client.Poll(events);
      for (const sys::StoreEvent& e : events)
        if (e.iId == sys::kStoreCallback_LobbyEnter) uLobby = e.uLobby;
    }
    for (const auto& [key, value] : data) client.SetLobbyData(uLobby, key, value);
    return uLobby;
  }
  // The part opens the confab of a lobby of the other user and enters the
  // lobby; 0 when it is not in it after the passes.
  uint64_t EnterOtherLobby() {
    const uint64_t uLobby = OtherLobby({{"_NumSlots", "4"}});
    Settle();
    ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
    open->Set("ConfabCode", uLobby);
    if (!m_Online->HandlePage(open.Get())) return 0;
    Settle();
    return m_Online->IsInLobby() ? uLobby : 0;
  }
  // The other user is the lobby's one member.
  void ExpectTheOtherAloneIn(uint64_t uLobby) {
    ASSERT_NE(m_Other.FindLobby(uLobby), nullptr);
    EXPECT_EQ(m_Other.FindLobby(uLobby)->members, std::vector<uint64_t>{m_Other.GetUserId()});
  }
  ImplPtr<DataPageImpl> Find(int32_t iNumPlayers, int32_t iScheme) {
    ImplPtr<DataPageImpl> page = m_Switch->CreatePage("FindGame");
    page->Set("MinSlots", int32_t(2));
    page->Set("MaxSlots", int32_t(6));
    page->Set("Mode", XtsString("Public"));
    page->Set("NumPlayers", iNumPlayers);
    page->Set("Scheme", iScheme);
    return page;
  }
  ImplPtr<DataPageImpl> QuickGame() {
    ImplPtr<DataPageImpl> quick = m_Switch->CreatePage("QuickGame");
    quick->Set("MinSlots", int32_t(2));
    quick->Set("MaxSlots", int32_t(6));
    quick->Set("PubSlots", int32_t(4));
    quick->Set("PriSlots", int32_t(0));
    quick->Set("Mode", XtsString("Public"));
    quick->Set("NumPlayers", int32_t(4));
    return quick;
  }
  static std::string AttributeKey(const char* pszField) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "0x%.8X", FieldKey(pszField));
    return sz;
  }

  test_support::StoreServiceProcess m_Service;
  std::optional<test_support::ScopedEnvironment> m_StoreSocket;
  sys::StoreClient m_Other;
  std::vector<sys::StoreEvent> m_OtherEvents;
  QebPtr<QebScript::Datum> m_Store;
  QebPtr<QebScript::Datum> m_Config;
  QebPtr<QebScript::Datum> m_Settings;
  ImplPtr<QebPlatformTest::PumplessSwitch> m_Switch;
  ImplPtr<OnlineSteam> m_Online;
  std::vector<ImplPtr<DataPageImpl>> m_Posted;
};

TEST_F(QebPlatformOnlineSteamLobbyTest, AnnouncingCreatesAStoreLobbyWithItsDataThatOthersFind) {
  ImplPtr<DataPageImpl> host = m_Switch->CreatePage("HostGame");
  host->Set("PubSlots", int32_t(2));
  host->Set("PriSlots", int32_t(1));
  host->Set("Mode", XtsString("Public"));
  host->Set("NumPlayers", int32_t(7));
  ASSERT_TRUE(m_Online->HandlePage(host.Get()));
  const uint64_t uLobby = WaitForOwnLobby();
  ASSERT_NE(uLobby, 0u);
  EXPECT_EQ(uLobby, m_Online->GetLobbyId());
  Settle();
  EXPECT_TRUE(m_Online->IsInLobby());
  ASSERT_NE(m_Online->GetLobbyConfabData(), nullptr);

  // Another user's search finds it with the data written at creation.
  m_Other.AddLobbyFilter("_NumSlots", 3, 0);
  m_Other.AddLobbyFilter(AttributeKey("NumPlayers"), 7, 0);
  m_Other.RequestLobbyList();
  Settle();
  ASSERT_EQ(m_Other.GetFoundLobbies(), std::vector<uint64_t>{uLobby});
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"_NumSlots", "3"}, {"_PubSlots", "2"}, {"_PrivateSlots", "1"}, {"_OpenPubSlots", "2"},
           {"_OpenPrivateSlots", "1"}, {"_ReservedPubSlots", "0"}, {"_ReservedPrivateSlots", "0"}, {"_Version", "0"}})
    EXPECT_EQ(m_Other.GetLobbyData(uLobby, key), value) << key;

  // The host opens its confab on its own lobby: nothing more is asked of
  // the store, and its confab data names the complement of its id.
  ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
  open->Set("ConfabCode", uLobby);
  ASSERT_TRUE(m_Online->HandlePage(open.Get()));
  ASSERT_NE(m_Online->GetOwnConfabData(), nullptr);
  uint64_t uDevice = 0;
  m_Online->GetOwnConfabData()->Get("DeviceCode", uDevice);
  EXPECT_EQ(uDevice, ~sys::GetStoreUserId());
  bool bInvited = true;
  m_Online->GetOwnConfabData()->Get("Invited", bInvited);
  EXPECT_FALSE(bInvited);  // a public lobby

  // Killing the confab gives the lobby up: the next pass leaves it, and the
  // other user's search no longer finds it.
  ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get()));
  Settle();
  EXPECT_FALSE(m_Online->IsInLobby());
  m_Other.RequestLobbyList();
  Settle();
  EXPECT_TRUE(m_Other.GetFoundLobbies().empty());
  EXPECT_TRUE(m_Service.WaitForLog("left; closed"));
}

// The advert's update (a form derived from the announcement's) rewrites the
// hosted lobby's data and match page; it announces no second lobby.
TEST_F(QebPlatformOnlineSteamLobbyTest, AnUpdateRewritesTheHostedLobbysDataAndAnnouncesNoOther) {
  ImplPtr<DataPageImpl> host = m_Switch->CreatePage("HostGame");
  host->Set("PubSlots", int32_t(2));
  host->Set("PriSlots", int32_t(0));
  host->Set("Mode", XtsString("Public"));
  host->Set("NumPlayers", int32_t(2));
  ASSERT_TRUE(m_Online->HandlePage(host.Get()));
  const uint64_t uLobby = WaitForOwnLobby();
  ASSERT_NE(uLobby, 0u);
  Settle();
  ImplPtr<DataPageImpl> update = m_Switch->CreatePage("FinderUpdateReq");
  ASSERT_TRUE(update);
  update->Set("PubSlots", int32_t(3));
  update->Set("PriSlots", int32_t(1));
  update->Set("Mode", XtsString("Public"));
  ImplPtr<DataPageImpl> applet = m_Switch->CreatePage("AppletMatchData");
  applet->MustSetUint64("LobbyID", uLobby);
  update->SetPage("AppletData", applet.Get());
  ASSERT_TRUE(m_Online->HandlePage(update.Get()));
  Settle();
  EXPECT_EQ(CountPosted("FinderOpenAck"), 0u);
  EXPECT_EQ(CountPosted("FinderInsertMatch"), 0u);
  EXPECT_EQ(m_Online->GetLobbyId(), uLobby);
  EXPECT_EQ(m_Service.GetLog().find("0x0186000000000002 created"), std::string::npos) << m_Service.GetLog();
  EXPECT_EQ(sys::GetStoreLobbyData(uLobby, "_NumSlots"), "4");
  EXPECT_EQ(sys::GetStoreLobbyData(uLobby, "_PrivateSlots"), "1");
  EXPECT_FALSE(sys::GetStoreLobbyData(uLobby, "_Blob").empty());

  // Another user's search finds the one lobby, with the new slots.
  m_Other.RequestLobbyList();
  Settle();
  EXPECT_EQ(m_Other.GetFoundLobbies(), std::vector<uint64_t>{uLobby});
  EXPECT_EQ(m_Other.GetLobbyData(uLobby, "_NumSlots"), "4");
}

TEST_F(QebPlatformOnlineSteamLobbyTest, ARefusedCreationIsAnsweredWithItsDialog) {
  // A private lobby without slots: the store refuses it.
  ImplPtr<DataPageImpl> host = m_Switch->CreatePage("HostGame");
  host->Set("PubSlots", int32_t(0));
  host->Set("PriSlots", int32_t(0));
  host->Set("Mode", XtsString("Private"));
  ASSERT_TRUE(m_Online->HandlePage(host.Get()));
  ImplPtr<DataPageImpl> ack = WaitForPage("FinderOpenAck");
  ASSERT_TRUE(ack);
  EXPECT_EQ(ResultOf(ack), kResult_FailedToAnnounceMatch);
  ImplPtr<DataPageImpl> dialog;
  ASSERT_EQ(ack->GetPage("Dialog", dialog), kResult_Success);
  EXPECT_TRUE(dialog);
  EXPECT_FALSE(m_Online->IsLobbyRequested());
}

TEST_F(QebPlatformOnlineSteamLobbyTest, ASearchReportsOpenLobbiesAndRemovesFullOrVanishedOnes) {
  const std::vector<std::pair<std::string, std::string>> matching = {
      {"_NumSlots", "4"}, {"_Version", "0"}, {AttributeKey("NumPlayers"), "0x00000004"},
      {AttributeKey("Scheme"), "0x00000003"}};
  const uint64_t uOpen = OtherLobby(matching);
  // A lobby without "_OpenPubSlots" counts one open slot; this one says 1.
  const uint64_t uCounted = OtherLobby(matching);
  m_Other.SetLobbyData(uCounted, "_OpenPubSlots", "1");
  // Filtered out: another number of players, an older scheme, a bad blob.
  auto other = matching;
  other[2].second = "0x00000002";
  OtherLobby(other);
  other = matching;
  other[3].second = "0x00000001";
  OtherLobby(other);
  const uint64_t uBadBlob = OtherLobby(matching);
  m_Other.SetLobbyData(uBadBlob, "_Blob", "0G");
  Settle();

  ASSERT_TRUE(m_Online->HandlePage(Find(4, 2).Get()));
  ImplPtr<DataPageImpl> ack = WaitForPage("FinderOpenAck");
  ASSERT_TRUE(ack);
  EXPECT_EQ(ResultOf(ack), kResult_Running);
  Settle(300);
  EXPECT_EQ(CountPosted("FinderOpenAck"), 0u);  // answered once
  EXPECT_EQ(m_Online->GetSeenLobbies(), (std::vector<uint64_t>{uOpen, uCounted}));
  std::vector<uint64_t> inserted;
  for (const ImplPtr<DataPageImpl>& page : m_Posted)
    if (page->GetCode() == FieldKey("FinderInsertMatch")) inserted.push_back(CodeOf(page));
  EXPECT_EQ(inserted, (std::vector<uint64_t>{uOpen, uCounted}));
  EXPECT_GT(CountPosted("FinderUpdateMatch"), 0u);  // the list refreshes while matches are shown
  m_Posted.clear();

  // Full: removed on the next answer. Gone: removed too.
  m_Other.SetLobbyData(uCounted, "_OpenPubSlots", "0");
  m_Other.LeaveLobby(uOpen);
  Settle(300);
  std::vector<uint64_t> removed;
  for (const ImplPtr<DataPageImpl>& page : m_Posted)
    if (page->GetCode() == FieldKey("FinderRemoveMatch")) removed.push_back(CodeOf(page));
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ(removed, (std::vector<uint64_t>{uOpen, uCounted}));
  EXPECT_TRUE(m_Online->GetSeenLobbies().empty());

  // Stopped: answered, and nothing is reported any more.
  ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("FinderKillReq").Get()));
  ImplPtr<DataPageImpl> killed = WaitForPage("FinderKillAck");
  ASSERT_TRUE(killed);
  EXPECT_EQ(ResultOf(killed), kResult_Success);
  EXPECT_FALSE(m_Online->IsSearchActive());
}

// Lobby data comes in 256-byte buffers: a longer value is read as its first
// 255 characters and nothing past them, so an open count whose digit sits
// beyond the cut reads as 0; a long value of another key changes nothing.
TEST_F(QebPlatformOnlineSteamLobbyTest, ALobbyDataValueLongerThanItsBufferIsCutWhereTheBufferEnds) {
  const std::vector<std::pair<std::string, std::string>> matching = {
      {"_NumSlots", "4"}, {"_Version", "0"}, {AttributeKey("NumPlayers"), "0x00000004"}, {"Note", std::string(8000, 'n')}};
  const uint64_t uFits = OtherLobby(matching);
  m_Other.SetLobbyData(uFits, "_OpenPubSlots", std::string(254, '0') + "2");
  const uint64_t uCut = OtherLobby(matching);
  m_Other.SetLobbyData(uCut, "_OpenPubSlots", std::string(299, '0') + "2");
  Settle();
  ASSERT_TRUE(m_Online->HandlePage(Find(4, -1).Get()));
  ASSERT_TRUE(WaitForPage("FinderOpenAck"));
  Settle(300);
  EXPECT_EQ(m_Online->GetSeenLobbies(), std::vector<uint64_t>{uFits});
}

TEST_F(QebPlatformOnlineSteamLobbyTest, AnAnyValueAddsNoFilterAndAFormWithoutOperationsIsAFault) {
  const uint64_t uLobby = OtherLobby({{"_NumSlots", "4"}, {"_Version", "0"}, {AttributeKey("NumPlayers"), "0x00000004"}});
  Settle();
  // "Scheme" -1 is any: the lobby has no scheme key, and is found.
  ASSERT_TRUE(m_Online->HandlePage(Find(4, -1).Get()));
  ASSERT_TRUE(WaitForPage("FinderInsertMatch"));
  EXPECT_EQ(m_Online->GetSeenLobbies(), std::vector<uint64_t>{uLobby});
  ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("FinderKillReq").Get()));

  QebAssertCapture capture;
  ImplPtr<DataPageImpl> unlisted = m_Switch->CreatePage("Unlisted");
  unlisted->Set("NumPlayers", int32_t(4));
  ASSERT_TRUE(m_Online->HandlePage(unlisted.Get()));
  EXPECT_TRUE(capture.HasExpression("Head != 0"));
}

TEST_F(QebPlatformOnlineSteamLobbyTest, AJoiningDeviceAsksToJoinAndAFailedJoinIsMatchNotFound) {
  // The ledger says three slots are taken and two reserved.
  const uint64_t uLobby = OtherLobby({{"_NumSlots", "4"}, {"_PubSlots", "4"}, {"_PrivateSlots", "0"},
                                      {"_OpenPubSlots", "1"}, {"_OpenPrivateSlots", "0"}, {"_ReservedPubSlots", "2"}});
  Settle();
  ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
  open->Set("ConfabCode", uLobby);
  ASSERT_TRUE(m_Online->HandlePage(open.Get()));
  EXPECT_TRUE(m_Online->IsLobbyRequested());
  Settle();
  ASSERT_TRUE(m_Online->IsInLobby());
  EXPECT_EQ(m_Online->GetLobbyId(), uLobby);
  uint64_t uAddr = 0;
  ImplPtr<DataPageImpl> target;
  ASSERT_NE(m_Online->GetLobbyConfabData(), nullptr);
  m_Online->GetLobbyConfabData()->GetPage("TargetConfabData", target);
  ASSERT_TRUE(target);
  target->Get("ConfabAddr", uAddr);
  EXPECT_EQ(uAddr, m_Other.GetUserId());  // the owner
  ASSERT_NE(m_Other.FindLobby(uLobby), nullptr);
  EXPECT_EQ(m_Other.FindLobby(uLobby)->members, (std::vector<uint64_t>{m_Other.GetUserId(), sys::GetStoreUserId()}));

  // The owner goes: this device owns the lobby and takes its data over:
  // no reservation stands, and the slots no rival holds are open.
  m_Other.LeaveLobby(uLobby);
  Settle();
  EXPECT_EQ(sys::GetStoreLobbyOwner(uLobby), sys::GetStoreUserId());
  EXPECT_TRUE(m_Online->GetLobbyData().IsOwner());
  EXPECT_EQ(sys::GetStoreLobbyData(uLobby, "_ReservedPubSlots"), "0");
  EXPECT_EQ(sys::GetStoreLobbyData(uLobby, "_OpenPubSlots"), "4");

  // Leaving, then joining a lobby that is gone.
  ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get()));
  Settle();
  m_Posted.clear();
  ASSERT_TRUE(m_Online->HandlePage(open.Get()));
  ImplPtr<DataPageImpl> ack = WaitForPage("ConfabOpenAck");
  ASSERT_TRUE(ack);
  EXPECT_EQ(ResultOf(ack), kResult_MatchNotFound);
  ImplPtr<DataPageImpl> dialog;
  ack->GetPage("Dialog", dialog);
  EXPECT_TRUE(dialog);
  EXPECT_FALSE(m_Online->IsLobbyRequested());
}

TEST_F(QebPlatformOnlineSteamLobbyTest, AQuickMatchThatFindsALobbyStopsSearchingAndAnswersOnce) {
  const uint64_t uLobby = OtherLobby({{"_NumSlots", "4"}, {"_Version", "0"}, {AttributeKey("NumPlayers"), "0x00000004"}});
  Settle();
  ImplPtr<DataPageImpl> quick = QuickGame();
  const float fBefore = QebGetTimeSeconds();
  ASSERT_TRUE(m_Online->HandlePage(quick.Get()));
  // The whole match must gather within twice the search time (5 to 13 s).
  EXPECT_GE(m_Online->GetMatchDeadline(), fBefore + 10.0f);
  EXPECT_LE(m_Online->GetMatchDeadline(), QebGetTimeSeconds() + 26.0f);
  ImplPtr<DataPageImpl> ack = WaitForPage("FinderOpenAck");
  ASSERT_TRUE(ack);
  EXPECT_EQ(ResultOf(ack), kResult_Running);
  ImplPtr<DataPageImpl> found = WaitForPage("FinderInsertMatch");
  ASSERT_TRUE(found);
  EXPECT_EQ(CodeOf(found), uLobby);
  // Found: no more searching, no second answer, no deadline, no lobby of its own.
  EXPECT_FALSE(m_Online->IsSearchActive());
  EXPECT_LT(m_Online->GetMatchDeadline(), 0.0f);
  Settle(300);
  EXPECT_EQ(CountPosted("FinderOpenAck"), 0u);
  EXPECT_FALSE(m_Online->IsLobbyRequested());
  EXPECT_FALSE(m_Online->GetRestartMatchMaking());
}

// A quick match on a clock of the test's own: it searches until its search
// end (5 to 13 s), then hosts; the hosted match must gather a second rival
// by twice that time, tested on every pass while it has fewer.
TEST_F(QebPlatformOnlineSteamLobbyTest, AQuickMatchThatFindsNothingHostsAndMustGatherByItsDeadline) {
  float fNow = 100.0f;
  m_Online->SetClock([&fNow] { return fNow; });
  ASSERT_TRUE(m_Online->HandlePage(QuickGame().Get()));
  const float fSearch = m_Online->GetQuickMatchSearchEnd() - 100.0f;
  EXPECT_GE(fSearch, 5.0f);
  EXPECT_LE(fSearch, 13.0f);
  EXPECT_FLOAT_EQ(m_Online->GetMatchDeadline(), 100.0f + 2.0f * fSearch);

  // Before the search end every empty answer asks again; nothing is hosted.
  Settle(300);
  EXPECT_EQ(CountPosted("FinderOpenAck"), 0u);
  EXPECT_TRUE(m_Online->IsSearchActive());
  EXPECT_FALSE(m_Online->IsLobbyRequested());

  // Past it, the next empty answer hosts: one open answer and its own lobby.
  fNow = m_Online->GetQuickMatchSearchEnd() + 0.01f;
  const uint64_t uLobby = WaitForOwnLobby();
  ASSERT_NE(uLobby, 0u);
  EXPECT_EQ(m_Online->GetLobbyId(), uLobby);
  EXPECT_FALSE(m_Online->IsSearchActive());
  EXPECT_TRUE(m_Online->IsLobbyRequested());
  Settle(100);
  EXPECT_EQ(CountPosted("FinderOpenAck"), 0u);
  m_Other.RequestLobbyList();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (m_Other.GetLobbyData(uLobby, "_NumSlots") != "4" && std::chrono::steady_clock::now() < deadline) {
    Pass();
    if (m_Other.GetFoundLobbies().empty()) m_Other.RequestLobbyList();
  }
  EXPECT_EQ(m_Other.GetLobbyData(uLobby, "_NumSlots"), "4");

  // Hosting keeps the deadline. Past it with two rivals nothing changes and
  // it is tested again; with one left the restart is raised, once.
  EXPECT_FLOAT_EQ(m_Online->GetMatchDeadline(), 100.0f + 2.0f * fSearch);
  for (uint64_t uRival : {sys::GetStoreUserId(), m_Other.GetUserId()}) {
    ImplPtr<DataPageImpl> insert = m_Switch->CreatePage("TargetInsertRival");
    insert->Set("RivalCode", uRival);
    ASSERT_TRUE(m_Online->HandlePage(insert.Get()));
  }
  fNow = 100.0f + 2.0f * fSearch - 0.01f;
  Pass();
  EXPECT_FALSE(m_Online->GetRestartMatchMaking());
  fNow = 100.0f + 2.0f * fSearch + 0.01f;
  Pass();
  EXPECT_FALSE(m_Online->GetRestartMatchMaking());
  EXPECT_GT(m_Online->GetMatchDeadline(), 0.0f);
  ImplPtr<DataPageImpl> remove = m_Switch->CreatePage("TargetRemoveRival");
  remove->Set("RivalCode", m_Other.GetUserId());
  ASSERT_TRUE(m_Online->HandlePage(remove.Get()));
  Pass();
  EXPECT_TRUE(m_Online->GetRestartMatchMaking());
  EXPECT_LT(m_Online->GetMatchDeadline(), 0.0f);
}

// The deadline ends early: a rival joining the lobby of another device (this
// one not its owner) switches it off, so it never raises a restart; a
// deadline that was never set raises nothing.
TEST_F(QebPlatformOnlineSteamLobbyTest, ARivalJoiningAnotherDevicesLobbyEndsTheDeadline) {
  float fNow = 100.0f;
  m_Online->SetClock([&fNow] { return fNow; });
  fNow = 1000.0f;
  Pass();
  EXPECT_FALSE(m_Online->GetRestartMatchMaking());
  fNow = 100.0f;
  ASSERT_TRUE(m_Online->HandlePage(QuickGame().Get()));
  ASSERT_GT(m_Online->GetMatchDeadline(), 100.0f);
  ImplPtr<DataPageImpl> insert = m_Switch->CreatePage("TargetInsertRival");
  insert->Set("RivalCode", m_Other.GetUserId());
  ASSERT_TRUE(m_Online->HandlePage(insert.Get()));
  EXPECT_LT(m_Online->GetMatchDeadline(), 0.0f);
  fNow = 1000.0f;
  Pass();
  EXPECT_FALSE(m_Online->GetRestartMatchMaking());
}

// Two quick matches that hosted at nearly the same moment, each joined by
// part of the players: neither lobby fills and no deadline is left to end
// the wait. From its deadline on, a device in a lobby that lacks players
// moves to an older open lobby of its search: it raises the restart (its
// new search joins the oldest), a member at once, an owner only once its
// members have gone; another search's lobby, or none older, keeps it.
TEST_F(QebPlatformOnlineSteamLobbyTest, AQuickMatchsLobbyThatLacksPlayersMovesToAnOlderOpenLobbyOfItsSearch) {
  const std::vector<std::pair<std::string, std::string>> match = {
      {"_NumSlots", "4"}, {"_Version", "0"}, {AttributeKey("NumPlayers"), "0x00000004"}};
  const std::vector<std::pair<std::string, std::string>> otherSearch = {
      {"_NumSlots", "4"}, {"_Version", "0"}, {AttributeKey("NumPlayers"), "0x00000002"}};
  struct Row {
    const char* pszName;
    bool bOwner;      // this device hosts the newer lobby (with the third user in it), else joins the third's
    bool bOlderOpen;  // the older lobby gets the data of this search, else of another
  };
  for (const Row& row : {Row{"member, an older lobby of the search", false, true},
                         Row{"member, only another search's lobby older", false, false},
                         Row{"owner, an older lobby of the search", true, true}}) {
    SCOPED_TRACE(row.pszName);
    sys::StoreClient third;
    std::vector<sys::StoreEvent> thirdEvents;
    ASSERT_TRUE(third.Connect(m_Service.GetSocket(), 0, "Third", 5000));
    float fNow = 100.0f;
    m_Online->SetClock([&fNow] { return fNow; });
    // The older lobby, made first; its data comes only once the newer one
    // is gathering (as a host's data follows its lobby's creation).
    const uint64_t uOlder = OtherLobby({});
    ASSERT_NE(uOlder, 0u);
    uint64_t uNewer = 0;
    ASSERT_TRUE(m_Online->HandlePage(QuickGame().Get()));
    if (row.bOwner) {
      fNow = m_Online->GetQuickMatchSearchEnd() + 0.01f;
      uNewer = WaitForOwnLobby();
      ASSERT_NE(uNewer, 0u);
      ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
      open->Set("ConfabCode", uNewer);
      ASSERT_TRUE(m_Online->HandlePage(open.Get()));
      Settle();
      // Two rivals in the ledger: the lone host's deadline has nothing to do.
      for (uint64_t uRival : {sys::GetStoreUserId(), third.GetUserId()}) {
        ImplPtr<DataPageImpl> insert = m_Switch->CreatePage("TargetInsertRival");
        insert->Set("RivalCode", uRival);
        ASSERT_TRUE(m_Online->HandlePage(insert.Get()));
      }
      third.JoinLobby(uNewer);
    } else {
      uNewer = LobbyOf(third, match);
      ImplPtr<DataPageImpl> found = WaitForPage("FinderInsertMatch");
      ASSERT_TRUE(found);
      ASSERT_EQ(CodeOf(found), uNewer);
      ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
      open->Set("ConfabCode", uNewer);
      ASSERT_TRUE(m_Online->HandlePage(open.Get()));
    }
    ASSERT_GT(uNewer, uOlder);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((!m_Online->IsInLobby() || third.FindLobby(uNewer) == nullptr ||
            third.FindLobby(uNewer)->members.size() != 2) &&
           std::chrono::steady_clock::now() < deadline) {
      Pass();
      third.Poll(thirdEvents);
    }
    ASSERT_TRUE(m_Online->IsInLobby());
    ASSERT_EQ(m_Online->GetLobbyId(), uNewer);
    for (const auto& [key, value] : row.bOlderOpen ? match : otherSearch)
      m_Other.SetLobbyData(uOlder, key, value);
    Settle();
    // Before the deadline nothing is asked.
    const float fCheck = m_Online->GetOlderLobbyCheck();
    ASSERT_GT(fCheck, 100.0f);
    fNow = fCheck - 0.01f;
    Settle(200);
    EXPECT_FALSE(m_Online->GetRestartMatchMaking());
    // Past it, checked again and again.
    for (int i = 1; i <= 3; ++i) {
      fNow = fCheck + static_cast<float>(i) * 2.5f;
      Settle(200);
    }
    EXPECT_EQ(m_Online->GetRestartMatchMaking(), row.bOlderOpen && !row.bOwner);
    if (row.bOwner) {
      // Its member gone, the owner moves too.
      third.LeaveLobby(uNewer);
      for (int i = 4; i <= 6 && !m_Online->GetRestartMatchMaking(); ++i) {
        fNow = fCheck + static_cast<float>(i) * 2.5f;
        Settle(200);
      }
      EXPECT_TRUE(m_Online->GetRestartMatchMaking());
    }
    if (!row.bOlderOpen) EXPECT_GT(m_Online->GetOlderLobbyCheck(), fCheck);
    // Left: the next row starts anew.
    ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("FinderKillReq").Get()));
    ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get()));
    Settle();
    third.LeaveLobby(uNewer);
    m_Other.LeaveLobby(uOlder);
    third.Poll(thirdEvents);
    Settle();
    EXPECT_LT(m_Online->GetOlderLobbyCheck(), 0.0f);
    m_Posted.clear();
  }
}

// A join that finds the quick match's lobby gone only asks for the match
// making to start again: no answer, no dialog.
TEST_F(QebPlatformOnlineSteamLobbyTest, AQuickMatchsLobbyThatVanishedBeforeTheJoinOnlyRestartsTheMatchMaking) {
  const uint64_t uLobby = OtherLobby({{"_NumSlots", "4"}, {"_Version", "0"}, {AttributeKey("NumPlayers"), "0x00000004"}});
  Settle();
  ASSERT_TRUE(m_Online->HandlePage(QuickGame().Get()));
  ImplPtr<DataPageImpl> found = WaitForPage("FinderInsertMatch");
  ASSERT_TRUE(found);
  ASSERT_EQ(CodeOf(found), uLobby);
  m_Other.LeaveLobby(uLobby);  // its only member: the lobby is gone
  Settle();
  m_Posted.clear();
  ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
  open->Set("ConfabCode", uLobby);
  ASSERT_TRUE(m_Online->HandlePage(open.Get()));
  Settle(300);
  EXPECT_TRUE(m_Online->GetRestartMatchMaking());
  EXPECT_EQ(CountPosted("ConfabOpenAck"), 0u);
  EXPECT_FALSE(m_Online->IsInLobby());

  // The restart closes the confab: its open, which nothing answered, is
  // aborted, so the closing confab does not await it for its whole ticker.
  ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get()));
  ImplPtr<DataPageImpl> aborted = WaitForPage("ConfabOpenAck");
  ASSERT_TRUE(aborted);
  EXPECT_EQ(ResultOf(aborted), kResult_Aborted);
  EXPECT_TRUE(WaitForPage("ConfabKillAck"));
  EXPECT_FALSE(m_Online->IsLobbyRequested());
}

// The host opens its confab on its own lobby: a private or friends-only
// lobby marks both confab data pages invited, a public one neither.
TEST_F(QebPlatformOnlineSteamLobbyTest, TheHostsConfabOnAPrivateOrFriendsOnlyLobbyIsInvited) {
  struct Row {
    const char* pszMode;
    int32_t iPublic;
    bool bInvited;
  } const kRows[] = {{"Private", 0, true}, {"Public", 0, true}, {"Public", 2, false}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.pszMode) + " " + std::to_string(row.iPublic));
    ImplPtr<DataPageImpl> host = m_Switch->CreatePage("HostGame");
    host->Set("PubSlots", row.iPublic);
    host->Set("PriSlots", int32_t(2));
    host->Set("Mode", XtsString(row.pszMode));
    host->Set("NumPlayers", int32_t(4));
    ASSERT_TRUE(m_Online->HandlePage(host.Get()));
    const uint64_t uLobby = WaitForOwnLobby();
    ASSERT_NE(uLobby, 0u);
    Settle();
    ASSERT_TRUE(m_Online->IsInLobby());
    ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
    open->Set("ConfabCode", uLobby);
    ASSERT_TRUE(m_Online->HandlePage(open.Get()));
    for (DataPageImpl* pData : {m_Online->GetOwnConfabData(), m_Online->GetLobbyConfabData()}) {
      ASSERT_NE(pData, nullptr);
      bool bInvited = !row.bInvited;
      pData->Get("Invited", bInvited);
      EXPECT_EQ(bInvited, row.bInvited);
    }
    ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get()));
    Settle();
    ASSERT_FALSE(m_Online->IsInLobby());
    m_Posted.clear();
  }
}

// The host's confab target opens over its looper as soon as it asks for
// the confab of its own lobby: the master, with its own rival, and its
// match messages come back to it.
TEST_F(QebPlatformOnlineSteamLobbyTest, TheHostsConfabOpensAsMasterWithItsRivalAndHearsItsOwnMessages) {
  // The peer sockets' crypto classes, as the program registers them.
  for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                      &XCryptPubKey::c_class, &XCryptPriKey::c_class})
    if (!Qebmo::GetInstance()->FindClass(*p->GetClassId())) Qebmo::GetInstance()->RegisterClass(p);
  // The confab target offers its pages to the target, as the program's
  // switch does: here a target whose online part is this one.
  ImplPtr<TargetImpl> target = new TargetImpl;
  target->Initialise(m_Config.Get(), m_Dict.Get(), m_Online.Get(), nullptr, nullptr, m_Settings.Get(), nullptr);
  m_Switch->SetTarget(target.Get());
  const uint64_t uLobby = HostPublicLobbyOfTwo();
  ASSERT_NE(uLobby, 0u);
  // Every field of the rival pages is read where the confab takes them
  // (this fixture's settings have no socket sizes, which its looper's
  // socket reports).
  QebAssertCapture capture;
  ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
  open->Set("ConfabCode", uLobby);
  ASSERT_TRUE(m_Online->HandlePage(open.Get()));
  ASSERT_NE(m_Online->GetPeers().GetConfab(), nullptr);
  ImplPtr<DataPageImpl> ack = WaitForPage("ConfabOpenAck");
  ASSERT_TRUE(ack);
  EXPECT_EQ(ResultOf(ack), kResult_Running);
  bool bMaster = false;
  ack->Get("Master", bMaster);
  EXPECT_TRUE(bMaster);
  uint64_t uDevice = 0;
  ack->Get("DeviceCode", uDevice);
  EXPECT_EQ(uDevice, ~m_Online->GetRivalId());
  ImplPtr<DataPageImpl> insert = WaitForPage("ConfabInsertRival");
  ASSERT_TRUE(insert);
  uint64_t uRival = 0;
  insert->Get("RivalCode", uRival);
  EXPECT_EQ(uRival, m_Online->GetRivalId());
  // The name the gamer list gave is no real name, and the rival's gamer
  // data is a page of its own.
  bool bRealName = true;
  XtsString name;
  XtsString realName;
  ImplPtr<DataPageImpl> gamerData;
  EXPECT_EQ(insert->Get("IsRealName", bRealName), kResult_Success);
  EXPECT_FALSE(bRealName);
  insert->Get("RivalName", name);
  insert->Get("RivalRealName", realName);
  EXPECT_STREQ(name.GetText(), "Host");
  EXPECT_STREQ(realName.GetText(), "");
  EXPECT_EQ(insert->GetPage("TargetGamerData", gamerData), kResult_Success);
  EXPECT_TRUE(gamerData && gamerData->GetCode() == FieldKey("TargetGamerData"));
  for (const QebAssertRecord& record : capture.Records())
    EXPECT_NE(record.strFile, "QebPlatformRemoteTarg.cpp") << record.strReport;
  // No socket to anyone: the host's own remote is its looper.
  EXPECT_TRUE(m_Online->GetPeers().GetSockets().empty());

  ImplPtr<DataPageImpl> message = m_Switch->CreatePage("ConfabMatchMessage");
  ImplPtr<DataPageImpl> inner = m_Switch->CreatePage("TargetGamerData");
  message->SetPage("Message", inner.Get());
  ASSERT_TRUE(m_Online->HandlePage(message.Get()));
  EXPECT_TRUE(WaitForPage("ConfabMatchMessage"));

  // Closing a running confab answers only the kill.
  ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get()));
  EXPECT_TRUE(WaitForPage("ConfabKillAck"));
  EXPECT_EQ(CountPosted("ConfabOpenAck"), 0u);
  EXPECT_EQ(m_Online->GetPeers().GetConfab(), nullptr);
}

// A confab closed before it runs (its master never answered): the game hears
// its open was aborted, then the kill's answer, and the lobby is left.
TEST_F(QebPlatformOnlineSteamLobbyTest, AConfabClosedBeforeItRunsAnswersItsOpenAborted) {
  const uint64_t uLobby = EnterOtherLobby();
  ASSERT_NE(uLobby, 0u);
  ASSERT_NE(m_Online->GetPeers().GetConfab(), nullptr);
  ASSERT_FALSE(m_Online->GetPeers().GetConfab()->IsRunning());
  ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get()));
  ImplPtr<DataPageImpl> ack = WaitForPage("ConfabOpenAck");
  ASSERT_TRUE(ack);
  EXPECT_EQ(ResultOf(ack), kResult_Aborted);
  ImplPtr<DataPageImpl> kill = WaitForPage("ConfabKillAck");
  ASSERT_TRUE(kill);
  EXPECT_EQ(ResultOf(kill), kResult_Success);
  EXPECT_EQ(m_Online->GetPeers().GetConfab(), nullptr);
  Settle();
  EXPECT_FALSE(m_Online->IsInLobby());
  ExpectTheOtherAloneIn(uLobby);
}

// A confab killed while the store still works on its join: a starved pump
// thread takes the open, the kill and the next confab's open in one pass.
// The game hears the open was aborted before the kill's answer (also when
// the whole online part ends); the store's late answer to the join given
// up neither answers the next open nor takes the place of its lobby, and a
// lobby it entered is left. The next join enters its own lobby and makes
// its confab there.
TEST_F(QebPlatformOnlineSteamLobbyTest, AConfabKilledWhileItsJoinIsOnItsWayIsAbortedAndTheLateEntryIsLeft) {
  using Answers = std::vector<std::pair<std::string, uint32_t>>;
  const Answers kAbortedAndKilled = {{"ConfabOpenAck", kResult_Aborted}, {"ConfabKillAck", kResult_Success}};
  struct Row {
    const char* pszKill;
    bool bFirstThere;   // else the first lobby is gone: the store refuses its join
    bool bJoinAnother;  // a second open follows the kill
    Answers expected;   // the open and kill answers, in the order posted
  } const kRows[] = {{"ConfabKillReq", true, false, kAbortedAndKilled},
                     {"ConfabKillReq", true, true, kAbortedAndKilled},
                     {"ConfabKillReq", false, true, kAbortedAndKilled},
                     // The online part's end answers no kill.
                     {"OnlineKillReq", true, false, {{"ConfabOpenAck", kResult_Aborted}}}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.pszKill) + (row.bFirstThere ? "" : " of a vanished lobby's join") +
                 (row.bJoinAnother ? ", then another join" : ""));
    const uint64_t uFirst = OtherLobby({{"_NumSlots", "4"}});
    if (!row.bFirstThere) m_Other.LeaveLobby(uFirst);
    const uint64_t uSecond = OtherLobby({{"_NumSlots", "4"}});
    ASSERT_NE(uFirst, 0u);
    ASSERT_NE(uSecond, 0u);
    Settle();
    m_Posted.clear();
    ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
    open->Set("ConfabCode", uFirst);
    ASSERT_TRUE(m_Online->HandlePage(open.Get()));
    ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage(row.pszKill).Get()));
    if (row.bJoinAnother) {
      ImplPtr<DataPageImpl> next = m_Switch->CreatePage("ConfabOpenReq");
      next->Set("ConfabCode", uSecond);
      ASSERT_TRUE(m_Online->HandlePage(next.Get()));
    }
    Settle(300);

    Answers answers;
    for (const ImplPtr<DataPageImpl>& page : m_Posted)
      for (const char* pszForm : {"ConfabOpenAck", "ConfabKillAck"})
        if (page->GetCode() == FieldKey(pszForm)) answers.emplace_back(pszForm, ResultOf(page));
    EXPECT_EQ(answers, row.expected);
    if (row.bJoinAnother) {
      EXPECT_TRUE(m_Online->IsInLobby());
      EXPECT_EQ(m_Online->GetLobbyId(), uSecond);
      uint64_t uConfabCode = 0;
      ASSERT_NE(m_Online->GetLobbyConfabData(), nullptr);
      m_Online->GetLobbyConfabData()->Get("ConfabCode", uConfabCode);
      EXPECT_EQ(uConfabCode, uSecond);
      EXPECT_NE(m_Online->GetPeers().GetConfab(), nullptr);
      ASSERT_NE(m_Other.FindLobby(uSecond), nullptr);
      EXPECT_EQ(m_Other.FindLobby(uSecond)->members,
                (std::vector<uint64_t>{m_Other.GetUserId(), sys::GetStoreUserId()}));
    } else {
      EXPECT_FALSE(m_Online->IsInLobby());
      EXPECT_FALSE(m_Online->IsLobbyRequested());
      EXPECT_EQ(m_Online->GetPeers().GetConfab(), nullptr);
    }
    if (row.bFirstThere) ExpectTheOtherAloneIn(uFirst);

    ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get()));
    Settle();
    ASSERT_FALSE(m_Online->IsInLobby());
    if (row.bFirstThere) m_Other.LeaveLobby(uFirst);
    m_Other.LeaveLobby(uSecond);
    Settle();
  }
}

// A host's finder stopped while the store still creates its lobby: the
// announcement, the stop (the finder's kill, or the whole online part's
// end) and, in some rows, the next finder's announcement reach the part in
// one pass, before the store's first answer. The late creation answers
// nobody and its lobby is left at once: the device is in at most one lobby,
// the newer finder's, and only that finder hears an open answer and a match.
TEST_F(QebPlatformOnlineSteamLobbyTest, ALobbyCreatedForAFinderStoppedSinceIsLeftAndAnswersNobody) {
  using Answers = std::vector<std::pair<std::string, uint32_t>>;
  struct Row {
    const char* pszKill;
    bool bAnnounceAgain;
    Answers expected;  // the finder answers, in the order posted
  } const kRows[] = {
      {"FinderKillReq", false, {{"FinderKillAck", kResult_Success}}},
      {"FinderKillReq", true, {{"FinderKillAck", kResult_Success}, {"FinderOpenAck", kResult_Running}}},
      // The online part's end answers no kill.
      {"OnlineKillReq", false, {}}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(row.pszKill) + (row.bAnnounceAgain ? ", then another announcement" : ""));
    m_Posted.clear();
    const size_t uCreatedBefore = CountInServiceLog(" created; owner");
    const size_t uClosedBefore = CountInServiceLog("left; closed");
    ASSERT_TRUE(m_Online->HandlePage(PublicLobbyOfTwo().Get()));
    ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage(row.pszKill).Get()));
    if (row.bAnnounceAgain) {
      ASSERT_TRUE(m_Online->HandlePage(PublicLobbyOfTwo().Get()));
    }
    // Every creation answered, and the given-up lobby closed.
    const size_t uCreations = row.bAnnounceAgain ? 2 : 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((CountInServiceLog(" created; owner") < uCreatedBefore + uCreations ||
            CountInServiceLog("left; closed") == uClosedBefore) &&
           std::chrono::steady_clock::now() < deadline)
      Pass();
    Settle(300);
    EXPECT_EQ(CountInServiceLog(" created; owner"), uCreatedBefore + uCreations) << m_Service.GetLog();

    Answers answers;
    std::vector<uint64_t> matches;
    for (const ImplPtr<DataPageImpl>& page : m_Posted) {
      for (const char* pszForm : {"FinderOpenAck", "FinderKillAck"})
        if (page->GetCode() == FieldKey(pszForm)) answers.emplace_back(pszForm, ResultOf(page));
      if (page->GetCode() == FieldKey("FinderInsertMatch")) matches.push_back(CodeOf(page));
    }
    EXPECT_EQ(answers, row.expected);
    // Another user's search lists the lobbies the device is in.
    m_Other.RequestLobbyList();
    Settle();
    if (row.bAnnounceAgain) {
      EXPECT_TRUE(m_Online->IsInLobby());
      EXPECT_EQ(matches, std::vector<uint64_t>{m_Online->GetLobbyId()});
      EXPECT_EQ(m_Other.GetFoundLobbies(), std::vector<uint64_t>{m_Online->GetLobbyId()});
    } else {
      EXPECT_FALSE(m_Online->IsInLobby());
      EXPECT_FALSE(m_Online->IsLobbyRequested());
      EXPECT_TRUE(matches.empty());
      EXPECT_TRUE(m_Other.GetFoundLobbies().empty());
    }
    EXPECT_EQ(CountInServiceLog("left; closed"), uClosedBefore + 1) << m_Service.GetLog();

    ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("FinderKillReq").Get()));
    ASSERT_TRUE(m_Online->HandlePage(m_Switch->CreatePage("ConfabKillReq").Get()));
    Settle();
    ASSERT_FALSE(m_Online->IsInLobby());
  }
}

TEST_F(QebPlatformOnlineSteamLobbyTest, AKickedDeviceGivesTheLobbyUpAndLeavesItOnTheNextPass) {
  const uint64_t uLobby = EnterOtherLobby();
  ASSERT_NE(uLobby, 0u);
  ASSERT_TRUE(m_Other.KickLobbyMember(uLobby, sys::GetStoreUserId()));
  Settle();
  EXPECT_FALSE(m_Online->IsLobbyRequested());
  EXPECT_FALSE(m_Online->IsInLobby());
  ExpectTheOtherAloneIn(uLobby);
  EXPECT_TRUE(m_Service.WaitForLog("was kicked"));
}

// The lobby's owner leaves: the store makes this device the owner, and the
// confab target is told to prefer this device's rival as its next master.
TEST_F(QebPlatformOnlineSteamLobbyTest, AnOwnerChangeNamesTheNewOwnerToTheConfabTarget) {
  const uint64_t uLobby = EnterOtherLobby();
  ASSERT_NE(uLobby, 0u);
  const ConfabTarg* pConfab = m_Online->GetPeers().GetConfab();
  ASSERT_NE(pConfab, nullptr);
  EXPECT_EQ(pConfab->GetNewMaster(), 0u);
  m_Other.LeaveLobby(uLobby);
  Settle();
  ASSERT_EQ(m_Online->GetPeers().GetConfab(), pConfab);
  EXPECT_EQ(sys::GetStoreLobbyOwner(uLobby), sys::GetStoreUserId());
  EXPECT_EQ(pConfab->GetNewMaster(), sys::GetStoreUserId());
}

// The confab target's pages go to the online part as the program's switch
// routes them (its link requests make the store sockets), with the peer
// sockets' crypto classes registered as the program registers them.
class QebPlatformOnlineSteamSocketsTest : public QebPlatformOnlineSteamLobbyTest {
 protected:
  void SetUp() override {
    QebPlatformOnlineSteamLobbyTest::SetUp();
    for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                        &XCryptPubKey::c_class, &XCryptPriKey::c_class})
      if (!Qebmo::GetInstance()->FindClass(*p->GetClassId())) Qebmo::GetInstance()->RegisterClass(p);
    m_Target = new TargetImpl;
    m_Target->Initialise(m_Config.Get(), m_Dict.Get(), m_Online.Get(), nullptr, nullptr, m_Settings.Get(), nullptr);
    m_Switch->SetTarget(m_Target.Get());
  }
  void TearDown() override {
    QebPlatformOnlineSteamLobbyTest::TearDown();
    m_Target.Reset();
  }
  // A guest in the other user's lobby: its confab target's first link is a
  // store socket to the owner (its master to be). Null when there is none.
  ImplPtr<SocketSteam> GuestSocketToTheOwner(uint64_t& uLobby) {
    uLobby = EnterOtherLobby();
    if (uLobby == 0 || m_Online->GetPeers().GetConfab() == nullptr) return nullptr;
    for (const ImplPtr<SocketSteam>& socket : m_Online->GetPeers().GetSockets())
      if (socket->GetRemoteId() == m_Other.GetUserId()) return socket;
    return nullptr;
  }
  static bool IsOpen(const ImplPtr<SocketSteam>& socket) {
    return socket->GetResult() == kResult_Pending || socket->GetResult() == kResult_Running;
  }
  // Passes until the socket has ended, at most 5 s.
  bool PassUntilEnded(const ImplPtr<SocketSteam>& socket) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (IsOpen(socket) && std::chrono::steady_clock::now() < end) Pass();
    return !IsOpen(socket);
  }
  // The store's callback 1203: the peer session with that user failed.
  static void RaiseSessionFailed(uint64_t uUser) {
    sys::StoreEvent event;
    event.iId = sys::kStoreCallback_P2PSessionConnectFail;
    event.uUser = uUser;
    sys::RaiseStoreCallback(sys::kStoreCallback_P2PSessionConnectFail, event);
  }

  ImplPtr<TargetImpl> m_Target;
};

// The owner leaves: the guest's socket to it ends with kResult_SocketShutdown
// (the lobby's change, not the socket's own time-out), and the confab target
// is told to prefer this device, the lobby's new owner, as its master.
TEST_F(QebPlatformOnlineSteamSocketsTest, AGuestsSocketToTheOwnerEndsWhenTheOwnerLeaves) {
  uint64_t uLobby = 0;
  const ImplPtr<SocketSteam> toOwner = GuestSocketToTheOwner(uLobby);
  ASSERT_TRUE(toOwner);
  ASSERT_TRUE(IsOpen(toOwner));
  const ImplPtr<ConfabTarg> confab = m_Online->GetPeers().GetConfab();
  m_Other.LeaveLobby(uLobby);
  ASSERT_TRUE(PassUntilEnded(toOwner));
  EXPECT_EQ(toOwner->GetResult(), kResult_SocketShutdown);
  EXPECT_EQ(confab->GetNewMaster(), sys::GetStoreUserId());
  // The ended socket is dropped from the peers.
  Pass();
  for (const ImplPtr<SocketSteam>& socket : m_Online->GetPeers().GetSockets()) EXPECT_NE(socket.Get(), toOwner.Get());
}

// Callback 1203 for a user: that user's socket ends with
// kResult_SocketShutdown; one for a user without a socket ends nothing.
TEST_F(QebPlatformOnlineSteamSocketsTest, AFailedPeerSessionEndsOnlyThatUsersSocket) {
  uint64_t uLobby = 0;
  const ImplPtr<SocketSteam> toOwner = GuestSocketToTheOwner(uLobby);
  ASSERT_TRUE(toOwner);
  RaiseSessionFailed(m_Other.GetUserId() + 0x100);
  Settle();
  EXPECT_TRUE(IsOpen(toOwner)) << toOwner->GetResult();
  RaiseSessionFailed(m_Other.GetUserId());
  ASSERT_TRUE(PassUntilEnded(toOwner));
  EXPECT_EQ(toOwner->GetResult(), kResult_SocketShutdown);
}

// The host's side of a kick: the other user joins this device's lobby and
// its first packet (a sync that does not read, dropped) makes its store
// socket; the owner kicks it, and that socket ends with
// kResult_SocketShutdown, not at its time-out (the lobby's change says so;
// were it missed, the link the socket asks again is refused, 1203).
TEST_F(QebPlatformOnlineSteamSocketsTest, TheSocketToAKickedMemberEnds) {
  const uint64_t uLobby = HostPublicLobbyOfTwo();
  ASSERT_NE(uLobby, 0u);
  ImplPtr<DataPageImpl> open = m_Switch->CreatePage("ConfabOpenReq");
  open->Set("ConfabCode", uLobby);
  ASSERT_TRUE(m_Online->HandlePage(open.Get()));
  ImplPtr<DataPageImpl> ack = WaitForPage("ConfabOpenAck");
  ASSERT_TRUE(ack);
  ASSERT_EQ(ResultOf(ack), kResult_Running);
  ASSERT_NE(m_Other.JoinLobby(uLobby), 0u);
  const auto PassUntil = [this](const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition() && std::chrono::steady_clock::now() < end) Pass();
    return condition();
  };
  ASSERT_TRUE(PassUntil([uLobby] { return sys::GetStoreLobbyMemberCount(uLobby) == 2; }));
  const uint8_t sync[] = {SocketTarg::kPrefixSync};
  ImplPtr<SocketSteam> toOther;
  ASSERT_TRUE(PassUntil([&] {
    m_Other.SendPeerPacket(sys::GetStoreUserId(), sync, sizeof sync, 1, SocketSteam::kChannel);
    for (const ImplPtr<SocketSteam>& socket : m_Online->GetPeers().GetSockets())
      if (socket->GetRemoteId() == m_Other.GetUserId()) toOther = socket;
    return toOther.Get() != nullptr;
  }));
  Settle();
  ASSERT_TRUE(IsOpen(toOther)) << toOther->GetResult();
  ASSERT_TRUE(sys::KickStoreLobbyMember(uLobby, m_Other.GetUserId()));
  ASSERT_TRUE(PassUntilEnded(toOther));
  EXPECT_EQ(toOther->GetResult(), kResult_SocketShutdown);
}

TEST_F(QebPlatformOnlineSteamLobbyTest, TheMatchStatusReportsSixEmptySlots) {
  ImplPtr<DataPageImpl> attr = m_Switch->CreatePage("MatchAttr");
  attr->Set("NumPlayers4", true);
  attr->Set("SchemePro", true);
  ASSERT_TRUE(m_Online->HandlePage(attr.Get()));
  ImplPtr<DataPageImpl> status = m_Switch->CreatePage("MatchStatus");
  status->Set("Gophid", uint32_t(12));
  ASSERT_TRUE(m_Online->HandlePage(status.Get()));
  std::vector<ImplPtr<DataPageImpl>> pages = Drain();
  ASSERT_EQ(pages.size(), 1u);
  uint32_t uGophid = 0;
  pages[0]->Get("Gophid", uGophid);
  EXPECT_EQ(uGophid, 12u);
  DataVector answers;
  pages[0]->Get("Answer", answers);
  ASSERT_EQ(answers.GetCount(), 1u);
  DataPageImpl* pAck = static_cast<DataPageImpl*>(answers[0].GetImpl());
  bool bFlag = false;
  pAck->Get("NumPlayers4", bFlag);
  EXPECT_TRUE(bFlag);
  pAck->Get("SchemePro", bFlag);
  EXPECT_TRUE(bFlag);
  pAck->Get("NumPlayers2", bFlag);
  EXPECT_FALSE(bFlag);
  int32_t iVersion = 0;
  pAck->Get("Version", iVersion);
  EXPECT_EQ(iVersion, 1);
  float fTime = 0.0f;
  pAck->Get("Time", fTime);
  EXPECT_EQ(fTime, -1.0f);
  DataVector players;
  pAck->Get("MatchStatusAckPlayerList", players);
  ASSERT_EQ(players.GetCount(), 6u);
  for (uint32_t i = 0; i < 6; ++i) {
    DataPageImpl* pPlayer = static_cast<DataPageImpl*>(players[i].GetImpl());
    ASSERT_NE(pPlayer, nullptr);
    bool bInUse = false;
    bool bFound = true;
    XtsString name;
    uint64_t uCode = 1;
    pPlayer->Get("SlotInUse", bInUse);
    pPlayer->Get("PlayerFound", bFound);
    pPlayer->Get("PlayerName", name);
    pPlayer->Get("ConfabCode", uCode);
    EXPECT_TRUE(bInUse);
    EXPECT_FALSE(bFound);
    EXPECT_STREQ(name.GetText(), "");
    EXPECT_EQ(uCode, 0u);
  }
}

}  // namespace

// In a store lobby the status stands for a matchmaking service's: the slots
// the search wants are in use, the members in joining order are the found
// players (code and name), and the matching is complete once the lobby
// holds the wanted count; a search for any count wants the lobby's slots.
// A member leaving takes the completion back.
TEST_F(QebPlatformOnlineSteamLobbyTest, InAStoreLobbyTheMatchStatusFindsItsMembersAndCompletesAtTheWantedCount) {
  struct Status {
    bool bComplete = false;
    uint32_t uInUse = 0;
    std::vector<uint64_t> found;
    std::vector<std::string> names;
  };
  const auto Ask = [&](const char* pszCount) {
    ImplPtr<DataPageImpl> attr = m_Switch->CreatePage("MatchAttr");
    for (const char* pszFlag : {"NumPlayers2", "NumPlayers4", "NumPlayers6", "NumPlayersAny"})
      attr->Set(pszFlag, std::string(pszFlag) == pszCount);
    EXPECT_TRUE(m_Online->HandlePage(attr.Get()));
    ImplPtr<DataPageImpl> ask = m_Switch->CreatePage("MatchStatus");
    ask->Set("Gophid", uint32_t(7));
    EXPECT_TRUE(m_Online->HandlePage(ask.Get()));
    Status status;
    for (const ImplPtr<DataPageImpl>& page : Drain()) {
      if (page->GetCode() != FieldKey("GopherAnswer")) continue;
      DataVector answers;
      page->Get("Answer", answers);
      if (answers.GetCount() != 1) continue;
      DataPageImpl* pAck = static_cast<DataPageImpl*>(answers[0].GetImpl());
      pAck->Get("MatchingComplete", status.bComplete);
      DataVector players;
      pAck->Get("MatchStatusAckPlayerList", players);
      EXPECT_EQ(players.GetCount(), 6u);
      for (uint32_t i = 0; i < players.GetCount(); ++i) {
        DataPageImpl* pPlayer = static_cast<DataPageImpl*>(players[i].GetImpl());
        bool bInUse = false;
        bool bFound = false;
        uint64_t uCode = 0;
        XtsString name;
        pPlayer->Get("SlotInUse", bInUse);
        pPlayer->Get("PlayerFound", bFound);
        pPlayer->Get("ConfabCode", uCode);
        pPlayer->Get("PlayerName", name);
        status.uInUse += bInUse ? 1 : 0;
        if (!bFound) continue;
        status.found.push_back(uCode);
        status.names.push_back(name.GetText() ? name.GetText() : "");
      }
    }
    return status;
  };
  const uint64_t uLobby = EnterOtherLobby();  // four slots
  ASSERT_NE(uLobby, 0u);
  const std::vector<uint64_t> two = {m_Other.GetUserId(), sys::GetStoreUserId()};
  struct Row {
    const char* pszCount;
    uint32_t uInUse;
    bool bComplete;
  } const kTwoMembers[] = {{"NumPlayers2", 2, true}, {"NumPlayers4", 4, false}, {"NumPlayers6", 6, false},
                           {"NumPlayersAny", 4, false}};
  for (const Row& row : kTwoMembers) {
    SCOPED_TRACE(row.pszCount);
    const Status status = Ask(row.pszCount);
    EXPECT_EQ(status.uInUse, row.uInUse);
    EXPECT_EQ(status.found, two);
    EXPECT_EQ(status.names, (std::vector<std::string>{"Other", sys::GetStorePersonaName()}));
    EXPECT_EQ(status.bComplete, row.bComplete);
  }

  // Four members fill the lobby's slots: a search for any count is complete.
  sys::StoreClient third, fourth;
  ASSERT_TRUE(third.Connect(m_Service.GetSocket(), 0, "Third", 5000));
  ASSERT_TRUE(fourth.Connect(m_Service.GetSocket(), 0, "Fourth", 5000));
  const auto SettleAll = [&] {
    std::vector<sys::StoreEvent> events;
    for (int i = 0; i < 50; ++i) {
      third.Poll(events);
      fourth.Poll(events);
      Settle(4);
    }
  };
  third.JoinLobby(uLobby);
  SettleAll();
  EXPECT_FALSE(Ask("NumPlayers4").bComplete) << "three of four";
  fourth.JoinLobby(uLobby);
  SettleAll();
  const Status full = Ask("NumPlayersAny");
  EXPECT_TRUE(full.bComplete);
  EXPECT_EQ(full.found, (std::vector<uint64_t>{two[0], two[1], third.GetUserId(), fourth.GetUserId()}));
  EXPECT_TRUE(Ask("NumPlayers4").bComplete);
  fourth.LeaveLobby(uLobby);
  SettleAll();
  const Status left = Ask("NumPlayers4");
  EXPECT_FALSE(left.bComplete);
  EXPECT_EQ(left.found.size(), 3u);
}
