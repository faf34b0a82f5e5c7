#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"
#include "qeb/qebplatform/QebPlatformLobbyBlob.h"
#include "qeb/qebplatform/QebPlatformOnlineSteamLobbyData.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "tests/qeb/qebplatform/QebPlatformTestSupport.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using namespace QebPlatform;

TEST(QebPlatformLobbyBlobTest, BytesBecomeUpperCaseDigitsAndBadDigitsAreRefused) {
  const uint8_t bytes[] = {0x01, 0xAB, 0xFF};
  EXPECT_EQ(EncodeLobbyBlobBytes(bytes, 3), "01ABFF");
  std::vector<uint8_t> back;
  ASSERT_TRUE(DecodeLobbyBlobBytes("01ABFF", back));
  EXPECT_EQ(back, std::vector<uint8_t>(bytes, bytes + 3));
  ASSERT_TRUE(DecodeLobbyBlobBytes("01abff", back));
  EXPECT_EQ(back, std::vector<uint8_t>(bytes, bytes + 3));
  ASSERT_TRUE(DecodeLobbyBlobBytes(std::string(2048, 'F'), back));
  EXPECT_EQ(back.size(), 1024u);
  for (const std::string& bad : {std::string("01A"), std::string(2050, '0'), std::string("0G"), std::string("0:"),
                                 std::string("0@"), std::string(" 1"), std::string("1\0", 2)}) {
    EXPECT_FALSE(DecodeLobbyBlobBytes(bad, back)) << bad;
    EXPECT_TRUE(back.empty());
  }
}

class QebPlatformLobbyPageTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    Import("Test",
           "data_forms = { AppletMatchData = { LobbyID = kClassId_Uint64; Level = kClassId_String; }\n"
           "  Other = { Big = kClassId_String; } }");
  }
};

TEST_F(QebPlatformLobbyPageTest, APageRoundTripsThroughItsDigitsAndOnlyAPageDecodes) {
  DataBuffImpl codec(m_Dict.Get());
  ImplPtr<DataPageImpl> page = NewPage("AppletMatchData");
  page->Set("LobbyID", uint64_t(0x0186000000000005ull));
  page->Set("Level", XtsString("Grassy"));
  std::string digits;
  ASSERT_TRUE(EncodeLobbyBlob(codec, page.Get(), digits));
  EXPECT_EQ(digits.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  ImplPtr<DataPageImpl> back;
  ASSERT_TRUE(DecodeLobbyBlob(codec, digits, back));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetCode(), FieldKey("AppletMatchData"));
  uint64_t uLobby = 0;
  XtsString level;
  back->Get("LobbyID", uLobby);
  back->Get("Level", level);
  EXPECT_EQ(uLobby, 0x0186000000000005ull);
  EXPECT_STREQ(level.GetText(), "Grassy");

  // Cut, odd, empty or a null object: no page.
  for (const std::string& bad : {digits.substr(0, digits.size() - 2), digits.substr(1), std::string(),
                                 std::string("00000000")}) {
    EXPECT_FALSE(DecodeLobbyBlob(codec, bad, back)) << bad;
    EXPECT_FALSE(back);
  }
  // A page over 1,024 bytes is not encoded.
  ImplPtr<DataPageImpl> big = NewPage("Other");
  big->Set("Big", XtsString(std::string(1100, 'x').c_str()));
  EXPECT_FALSE(EncodeLobbyBlob(codec, big.Get(), digits));
  EXPECT_TRUE(digits.empty());
}

// The ledger against a real store lobby: the test owns a lobby of a store
// service of its own, and a second store user, a member, reads what the
// store holds (not the owner's cache).
class QebPlatformOnlineSteamLobbyDataTest : public QebPlatformTest::PlatformDataFixture {
 protected:
  void SetUp() override {
    PlatformDataFixture::SetUp();
    ASSERT_TRUE(m_Service.IsReady());
    m_StoreSocket.emplace("ZARNS_STORE_SOCKET", m_Service.GetSocket());
    sys::SetStoreSettings(sys::StoreSettings());
    ASSERT_TRUE(sys::StoreInit());
    ASSERT_TRUE(sys::IsStoreOnline());
    m_uEnter = sys::RegisterStoreCallback(sys::kStoreCallback_LobbyEnter, this, &OnEnter);
    ASSERT_NE(sys::CreateStoreLobby(2, 8), 0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (m_uLobby == 0 && std::chrono::steady_clock::now() < deadline) {
      sys::RunStoreCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(m_uLobby, 0u);
    m_Data.SetLobby(m_uLobby);
    m_Data.SetRival(sys::GetStoreUserId());
    m_Data.SetOwner(sys::GetStoreLobbyOwner(m_uLobby));
    ASSERT_TRUE(m_Member.Connect(m_Service.GetSocket(), 0, "Member", 5000));
    m_Member.JoinLobby(m_uLobby);
    Import("Finder",
           "data_forms = { AppletMatchData = { Level = kClassId_String; }\n"
           "  FinderAnnounceReq = { Gophid = kClassId_Uint32; PubSlots = kClassId_Sint32; PriSlots = kClassId_Sint32;"
           " Mode = kClassId_String; AppletData = kClassId_DataPage; NumPlayers = kClassId_Sint32;"
           " Scheme = kClassId_Sint32; }\n"
           "  FinderUpdateReq = FinderAnnounceReq { } }");
  }
  void TearDown() override {
    sys::UnregisterStoreCallback(m_uEnter);
    sys::StoreShutdown();
    m_StoreSocket.reset();
    PlatformDataFixture::TearDown();
  }
  static void OnEnter(void* pContext, int32_t, const void* pData) {
    const auto* pEvent = static_cast<const sys::StoreEvent*>(pData);
    if (pEvent && pEvent->uValue == sys::kStoreEnter_Success) static_cast<QebPlatformOnlineSteamLobbyDataTest*>(pContext)->m_uLobby = pEvent->uLobby;
  }
  // What the store holds for the key, as the member sees it once what was
  // sent arrived.
  std::string Stored(const std::string& strKey) {
    Settle();
    return m_Member.GetLobbyData(m_uLobby, strKey);
  }
  void Settle() {
    std::vector<sys::StoreEvent> events;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    while (std::chrono::steady_clock::now() < end) {
      m_Member.Poll(events);
      sys::RunStoreCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // The number of lobby data changes the member was told of since the last call.
  size_t DataUpdates() {
    std::vector<sys::StoreEvent> events;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(60);
    while (std::chrono::steady_clock::now() < end) {
      m_Member.Poll(events);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    size_t uCount = 0;
    for (const sys::StoreEvent& e : events) uCount += e.iId == sys::kStoreCallback_LobbyDataUpdate ? 1 : 0;
    return uCount;
  }
  ImplPtr<DataPageImpl> Announce(int32_t iPublic, int32_t iPrivate) {
    ImplPtr<DataPageImpl> page = NewPage("FinderAnnounceReq");
    page->Set("Gophid", uint32_t(3));
    page->Set("PubSlots", iPublic);
    page->Set("PriSlots", iPrivate);
    page->Set("NumPlayers", int32_t(7));
    page->Set("Scheme", int32_t(2));
    return page;
  }

  test_support::StoreServiceProcess m_Service;
  std::optional<test_support::ScopedEnvironment> m_StoreSocket;
  sys::StoreClient m_Member;
  uint32_t m_uEnter = 0;
  uint64_t m_uLobby = 0;
  OnlineSteamLobbyData m_Data;
};

std::string AttributeKey(const char* pszField) {
  char sz[16];
  std::snprintf(sz, sizeof sz, "0x%.8X", FieldKey(pszField));
  return sz;
}

TEST_F(QebPlatformOnlineSteamLobbyDataTest, CreationWritesTheSlotsTheVersionTheAttributesAndTheBlob) {
  ImplPtr<DataPageImpl> request = Announce(2, 1);
  ImplPtr<DataPageImpl> applet = NewPage("AppletMatchData");
  applet->Set("Level", XtsString("Moon"));
  request->SetPage("AppletData", applet.Get());
  DataBuffImpl codec(m_Dict.Get());
  const uint8_t digest[] = {0x10, 0x00, 0x00, 0x01, 0xEE};
  const uint32_t uVersion = OnlineSteamLobbyData::LobbyVersion(digest, sizeof digest, 5);
  EXPECT_EQ(uVersion, 0x01000015u);
  EXPECT_EQ(OnlineSteamLobbyData::LobbyVersion(digest, 1, 0xFFFFFFFFu), 0x0Fu);  // missing bytes 0, modulo 2^32
  m_Data.WriteCreationValues(*request, uVersion, &codec);
  const std::pair<const char*, const char*> expected[] = {
      {"_NumSlots", "3"}, {"_PubSlots", "2"}, {"_PrivateSlots", "1"}, {"_OpenPubSlots", "2"},
      {"_OpenPrivateSlots", "1"}, {"_ReservedPubSlots", "0"}, {"_ReservedPrivateSlots", "0"},
      {"_Version", "16777237"}};
  Settle();
  for (const auto& [key, value] : expected) EXPECT_EQ(m_Member.GetLobbyData(m_uLobby, key), value) << key;
  EXPECT_EQ(m_Member.GetLobbyData(m_uLobby, AttributeKey("NumPlayers")), "0x00000007");
  EXPECT_EQ(m_Member.GetLobbyData(m_uLobby, AttributeKey("Scheme")), "0x00000002");
  // A creation writes no key for the fixed fields, but does for "Gophid".
  EXPECT_EQ(m_Member.GetLobbyData(m_uLobby, AttributeKey("PubSlots")), "");
  EXPECT_EQ(m_Member.GetLobbyData(m_uLobby, AttributeKey("Gophid")), "0x00000003");
  ImplPtr<DataPageImpl> decoded;
  ASSERT_TRUE(DecodeLobbyBlob(codec, m_Member.GetLobbyData(m_uLobby, "_Blob"), decoded));
  XtsString level;
  decoded->Get("Level", level);
  EXPECT_STREQ(level.GetText(), "Moon");

  // An update starts the counts over and writes the slot fields as
  // attributes too, but not "Gophid".
  ImplPtr<DataPageImpl> update = NewPage("FinderUpdateReq");
  update->Set("PubSlots", int32_t(4));
  update->Set("PriSlots", int32_t(0));
  update->Set("Gophid", uint32_t(9));
  m_Data.SetLobbyDataAsInt("_ReservedPubSlots", 2);
  ASSERT_TRUE(m_Data.WriteUpdateValues(*update, &codec));
  EXPECT_EQ(Stored("_NumSlots"), "4");
  EXPECT_EQ(Stored("_ReservedPubSlots"), "0");
  EXPECT_EQ(Stored(AttributeKey("PubSlots")), "0x00000004");
  EXPECT_EQ(Stored(AttributeKey("Gophid")), "0x00000003");
}

TEST_F(QebPlatformOnlineSteamLobbyDataTest, OnlyTheOwnerWritesAndAnUnchangedNumberIsNotWritten) {
  m_Data.SetLobbyDataAsInt("_OpenPubSlots", 2);
  EXPECT_EQ(Stored("_OpenPubSlots"), "2");
  DataUpdates();
  m_Data.SetLobbyDataAsInt("_OpenPubSlots", 2);
  EXPECT_EQ(DataUpdates(), 0u);
  m_Data.IncrementLobbyData("_OpenPubSlots");
  EXPECT_EQ(DataUpdates(), 1u);
  EXPECT_EQ(m_Data.GetLobbyDataAsInt("_OpenPubSlots"), 3);
  // Not the owner: nothing is written, and the cache keeps its value.
  m_Data.SetOwner(m_Member.GetUserId());
  EXPECT_FALSE(m_Data.SetLobbyData("_OpenPubSlots", "9"));
  m_Data.SetLobbyDataAsInt("_OpenPubSlots", 8);
  EXPECT_EQ(DataUpdates(), 0u);
  EXPECT_EQ(Stored("_OpenPubSlots"), "3");
  EXPECT_EQ(m_Data.GetLobbyData("_OpenPubSlots"), "3");
  // A missing key reads as 0; deleting removes it from cache and store.
  m_Data.SetOwner(sys::GetStoreUserId());
  EXPECT_EQ(m_Data.GetLobbyDataAsInt("_Nothing"), 0);
  m_Data.DeleteLobbyData("_OpenPubSlots");
  EXPECT_EQ(m_Data.GetLobbyData("_OpenPubSlots"), "");
  EXPECT_EQ(Stored("_OpenPubSlots"), "");
}

TEST_F(QebPlatformOnlineSteamLobbyDataTest, ReservationsFallBackToPublicSlotsAndInsertionsUseThem) {
  DataBuffImpl codec(m_Dict.Get());
  m_Data.WriteCreationValues(*Announce(1, 1), 0, &codec);
  const uint64_t uFirst = 0x0110000100000101ull;
  const uint64_t uSecond = 0x0110000100000102ull;
  const uint64_t uThird = 0x0110000100000103ull;
  // An invited rival takes the private slot.
  ASSERT_TRUE(m_Data.Reserve(true, uFirst));
  EXPECT_EQ(Stored("_ReservedPrivateSlots"), "1");
  EXPECT_EQ(Stored(OnlineSteamLobbyData::SlotTypeKey(uFirst)), "ReservedPrivate");
  EXPECT_EQ(OnlineSteamLobbyData::SlotTypeKey(uFirst), "0x0110000100000101_SlotType");
  // The next invited one finds "_OpenPrivateSlots" = "_ReservedPrivateSlots": public.
  ASSERT_TRUE(m_Data.Reserve(true, uSecond));
  EXPECT_EQ(Stored(OnlineSteamLobbyData::SlotTypeKey(uSecond)), "ReservedPublic");
  // Nothing free of either kind: refused, nothing written.
  DataUpdates();
  EXPECT_FALSE(m_Data.Reserve(true, uThird));
  EXPECT_FALSE(m_Data.Reserve(false, uThird));
  EXPECT_EQ(DataUpdates(), 0u);
  EXPECT_EQ(Stored(OnlineSteamLobbyData::SlotTypeKey(uThird)), "");

  // The first comes in: its reservation is used.
  ASSERT_TRUE(m_Data.InsertRival(true, uFirst));
  EXPECT_EQ(Stored("_ReservedPrivateSlots"), "0");
  EXPECT_EQ(Stored("_OpenPrivateSlots"), "0");
  EXPECT_EQ(Stored(OnlineSteamLobbyData::SlotTypeKey(uFirst)), "Private");
  // The second gives its reservation back.
  m_Data.ReleaseReservation(uSecond);
  EXPECT_EQ(Stored("_ReservedPubSlots"), "0");
  EXPECT_EQ(Stored(OnlineSteamLobbyData::SlotTypeKey(uSecond)), "");
  // The first leaves: its private slot is open again.
  m_Data.RemoveRival(uFirst);
  EXPECT_EQ(Stored("_OpenPrivateSlots"), "1");
  EXPECT_EQ(Stored(OnlineSteamLobbyData::SlotTypeKey(uFirst)), "");
  EXPECT_TRUE(m_Data.GetRivalCodes().empty());
}

TEST_F(QebPlatformOnlineSteamLobbyDataTest, RemovingAPublicRivalNeverOpensMoreThanThePublicSlots) {
  DataBuffImpl codec(m_Dict.Get());
  m_Data.WriteCreationValues(*Announce(2, 0), 0, &codec);
  const uint64_t uRival = 0x0110000100000201ull;
  // The ledger says every public slot is open while the rival still holds one.
  m_Data.SetLobbyData(OnlineSteamLobbyData::SlotTypeKey(uRival), "Public");
  DataUpdates();
  m_Data.RemoveRival(uRival);
  EXPECT_EQ(Stored("_OpenPubSlots"), "2");
  EXPECT_EQ(Stored("_OpenPrivateSlots"), "0");
  // Only the key of the rival changed.
  EXPECT_EQ(DataUpdates(), 0u);
  EXPECT_EQ(Stored(OnlineSteamLobbyData::SlotTypeKey(uRival)), "");
  // A non-owner only forgets the code.
  m_Data.InsertRival(false, uRival);
  m_Data.SetOwner(m_Member.GetUserId());
  EXPECT_FALSE(m_Data.InsertRival(false, uRival));
  m_Data.RemoveRival(uRival);
  EXPECT_TRUE(m_Data.GetRivalCodes().empty());
}

TEST_F(QebPlatformOnlineSteamLobbyDataTest, ATakeOverFreesTheSlotsNoRivalHoldsPublicFirst) {
  struct Case {
    int32_t iOpenPublic, iOpenPrivate, iRivals;
    int32_t iWantPublic, iWantPrivate;
  };
  // 2 public and 2 private slots.
  const Case cases[] = {
      {1, 0, 1, 2, 1},  // 3 taken, one rival: two freed, public first
      {2, 1, 1, 2, 1},  // 1 taken, one rival: as it is
      {2, 2, 2, 2, 0},  // none taken, two rivals: private ones taken first
      {0, 0, 0, 2, 2},  // all taken, nobody: all open
  };
  for (const Case& c : cases) {
    m_Data.ClearRivals();
    m_Data.ClearCache();
    m_Data.SetOwner(m_Member.GetUserId());  // rivals seen while another device owned the lobby
    for (int32_t i = 0; i < c.iRivals; ++i) m_Data.InsertRival(false, 0x500u + static_cast<uint64_t>(i));
    m_Data.SetOwner(sys::GetStoreUserId());
    for (const auto& [key, value] : std::initializer_list<std::pair<const char*, int32_t>>{
             {"_NumSlots", 4}, {"_PubSlots", 2}, {"_PrivateSlots", 2}, {"_OpenPubSlots", c.iOpenPublic},
             {"_OpenPrivateSlots", c.iOpenPrivate}, {"_ReservedPubSlots", 1}})
      m_Data.SetLobbyData(key, std::to_string(value));
    Settle();
    // What the store holds is what the new owner reads.
    m_Data.ClearCache();
    m_Data.TakeOver();
    EXPECT_EQ(Stored("_OpenPubSlots"), std::to_string(c.iWantPublic)) << c.iOpenPublic << c.iOpenPrivate << c.iRivals;
    EXPECT_EQ(Stored("_OpenPrivateSlots"), std::to_string(c.iWantPrivate)) << c.iOpenPublic << c.iOpenPrivate << c.iRivals;
    EXPECT_EQ(Stored("_ReservedPubSlots"), "0");
  }
}

}  // namespace
