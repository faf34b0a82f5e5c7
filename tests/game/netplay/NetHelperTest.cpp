#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/netplay/NetHelper.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(NetHelperTest, UnitToUint16ScalesTruncatesAndSendsEverythingOutOfRangeTo65535) {
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float fIn;
    uint16_t uOut;
  };
  const Case kCases[] = {
      {0.0f, 0},         {0.5f, 32767},  {1.0f, 65535},   {-0.1f, 65535}, {2.0f, 65535},
      {0.99999f, 65534}, {-1e-6f, 0},    {1e-5f, 0},      {kNaN, 65535},  {kInf, 65535},
      {-kInf, 65535},    {3e38f, 65535}, {-3e38f, 65535},
  };
  for (const Case& c : kCases) EXPECT_EQ(NetHelper::UnitToUint16(c.fIn), c.uOut) << c.fIn;
  EXPECT_FLOAT_EQ(NetHelper::Uint16ToUnit(65535), 1.0f);
  EXPECT_FLOAT_EQ(NetHelper::Uint16ToUnit(0), 0.0f);
}

TEST(NetHelperTest, CoordinatesKeepTheLow16BitsOfTheTruncationForEveryFiniteValue) {
  struct Case {
    float fIn;
    uint16_t uOut;
  };
  const Case kCases[] = {
      {-3.7f, 0xFFFD},
      {3.7f, 3},
      {70000.9f, static_cast<uint16_t>(70000 & 0xFFFF)},
      {-65536.5f, 0},
      {4294967296.0f + 65536.0f * 4096.0f, 0},  // above 2^32: still the low bits of the integer
      {4294967808.0f, 512},                     // 2^32 + 512
      {1e30f, 0},
      {-1e30f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(NetHelper::TruncateToUint16(c.fIn), c.uOut) << c.fIn;
}

TEST(NetHelperTest, EveryItemKindReadsBackWhatWasWritten) {
  uint8_t buffer[64] = {};
  uint8_t* const pEnd = buffer + sizeof(buffer);
  const uint8_t block[3] = {9, 8, 7};
  uint8_t* p = NetHelper::WriteUint32(buffer, pEnd, 0x11223344u);
  p = NetHelper::WriteUint64(p, pEnd, 0x0102030405060708ull);
  p = NetHelper::WriteByte(p, pEnd, 0xAB);
  p = NetHelper::WriteBool(p, pEnd, true);
  p = NetHelper::WriteBool(p, pEnd, false);
  p = NetHelper::WriteString(p, pEnd, "Zarn");
  p = NetHelper::WriteBlock(p, pEnd, block, 3, 2);  // at most 2 bytes copied
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p - buffer, 4 + 8 + 1 + 1 + 1 + 5 + 4 + 2);
  // Little-endian, booleans 0x33 and 0x55.
  EXPECT_EQ(buffer[0], 0x44);
  EXPECT_EQ(buffer[4], 0x08);
  EXPECT_EQ(buffer[13], 0x33);
  EXPECT_EQ(buffer[14], 0x55);

  const uint8_t* const pData = buffer;
  const uint8_t* const pDataEnd = p;
  uint32_t u32 = 0;
  uint64_t u64 = 0;
  uint8_t u8 = 0;
  bool bTrue = false, bFalse = true;
  char szName[8] = {};
  uint8_t got[4] = {};
  uint32_t uSize = 0;
  const uint8_t* r = NetHelper::ReadUint32(pData, pDataEnd, u32);
  r = NetHelper::ReadUint64(r, pDataEnd, u64);
  r = NetHelper::ReadByte(r, pDataEnd, u8);
  r = NetHelper::ReadBool(r, pDataEnd, bTrue);
  r = NetHelper::ReadBool(r, pDataEnd, bFalse);
  r = NetHelper::ReadString(r, pDataEnd, szName, sizeof(szName));
  r = NetHelper::ReadBlock(r, pDataEnd, got, sizeof(got), uSize);
  ASSERT_EQ(r, pDataEnd);
  EXPECT_EQ(u32, 0x11223344u);
  EXPECT_EQ(u64, 0x0102030405060708ull);
  EXPECT_EQ(u8, 0xAB);
  EXPECT_TRUE(bTrue);
  EXPECT_FALSE(bFalse);
  EXPECT_STREQ(szName, "Zarn");
  EXPECT_EQ(uSize, 2u);
  EXPECT_EQ(got[0], 9);
  EXPECT_EQ(got[1], 8);
}

TEST(NetHelperTest, BadBytesAreRefusedWithoutReadingOrWritingPastTheEnd) {
  QebAssertCapture asserts;
  // A bool byte other than 0x33 or 0x55 reports and leaves the destination.
  const uint8_t bad[1] = {0x01};
  bool bValue = true;
  EXPECT_EQ(NetHelper::ReadBool(bad, bad + 1, bValue), bad + 1);
  EXPECT_TRUE(bValue);
  EXPECT_TRUE(asserts.HasExpression("false"));

  // Short items answer null and leave the destination.
  const uint8_t three[3] = {1, 2, 3};
  uint32_t u32 = 77;
  EXPECT_EQ(NetHelper::ReadUint32(three, three + 3, u32), nullptr);
  EXPECT_EQ(u32, 77u);
  uint64_t u64 = 5;
  EXPECT_EQ(NetHelper::ReadUint64(three, three + 3, u64), nullptr);
  uint8_t u8 = 0;
  EXPECT_EQ(NetHelper::ReadByte(three, three, u8), nullptr);
  // A string without its 0 and a block whose length passes the end.
  char sz[4] = {'x', 0, 0, 0};
  EXPECT_EQ(NetHelper::ReadString(three, three + 3, sz, sizeof(sz)), nullptr);
  EXPECT_EQ(sz[0], 'x');
  const uint8_t block[6] = {0xFF, 0xFF, 0xFF, 0x7F, 1, 2};
  uint8_t out[8] = {};
  uint32_t uSize = 99;
  EXPECT_EQ(NetHelper::ReadBlock(block, block + 6, out, sizeof(out), uSize), nullptr);
  EXPECT_EQ(uSize, 99u);
  // A longer string is cut to the space given and consumed whole.
  const uint8_t text[] = {'a', 'b', 'c', 'd', 'e', 0, 'z'};
  EXPECT_EQ(NetHelper::ReadString(text, text + sizeof(text), sz, sizeof(sz)), text + 6);
  EXPECT_STREQ(sz, "abc");
  // Writers without room write nothing.
  uint8_t small[3] = {0xEE, 0xEE, 0xEE};
  EXPECT_EQ(NetHelper::WriteUint32(small, small + 3, 1), nullptr);
  EXPECT_EQ(NetHelper::WriteString(small, small + 3, "abc"), nullptr);
  EXPECT_EQ(NetHelper::WriteBlock(small, small + 3, text, 1, 1), nullptr);
  EXPECT_EQ(small[0], 0xEE);
}

TEST(NetHelperTest, BufferMessagesNeedAConfab) {
  Platform::SetConfab(QebPlatform::Confab());
  const uint8_t bytes[2] = {1, 2};
  EXPECT_FALSE(NetHelper::SendBuffer("HostLobbyOptions", bytes, 2));
  EXPECT_FALSE(NetHelper::SendBufferTo("FriendlyKickMessage", bytes, 2, 42));
  uint32_t uSize = 7;
  EXPECT_EQ(NetHelper::ReceiveBuffer("HostLobbyOptions", uSize), nullptr);
  EXPECT_EQ(uSize, 0u);
}

// Reads every pending page of that name on device d as byte vectors.
std::vector<std::vector<uint8_t>> ReceiveAll(lobby_support::Devices& devices, uint32_t d, const char* pszName) {
  devices.Play(d);
  std::vector<std::vector<uint8_t>> pages;
  uint32_t uSize = 0;
  while (uint8_t* p = NetHelper::ReceiveBuffer(pszName, uSize)) {
    pages.emplace_back(p, p + uSize);
    delete[] p;
  }
  return pages;
}

TEST(NetHelperTest, BufferPagesReachEveryDeviceTheSenderIncludedInOrder) {
  lobby_support::Devices devices({1, 2, 1});
  ASSERT_TRUE(devices.AllKnow());
  devices.Play(1);
  const uint8_t first[3] = {1, 2, 3};
  const uint8_t second[1] = {9};
  ASSERT_TRUE(NetHelper::SendBuffer("HostLobbyOptions", first, 3));
  ASSERT_TRUE(NetHelper::SendBuffer("LobbyPlayerOptions", second, 1));
  ASSERT_TRUE(NetHelper::SendBuffer("HostLobbyOptions", second, 1));
  const std::vector<std::vector<uint8_t>> kHost = {{1, 2, 3}, {9}};
  for (uint32_t d = 0; d < 3; ++d) {
    EXPECT_EQ(ReceiveAll(devices, d, "HostLobbyOptions"), kHost) << d;
    EXPECT_EQ(ReceiveAll(devices, d, "LobbyPlayerOptions"), (std::vector<std::vector<uint8_t>>{{9}})) << d;
    EXPECT_EQ(devices.confabs[d].GetPendingCount(), 0u);
  }
  // A page to one rival reaches only that rival's device (its second gamer
  // here); an unknown rival or a form that does not exist sends nothing.
  devices.Play(0);
  EXPECT_TRUE(NetHelper::SendBufferTo("FriendlyKickMessage", first, 2, lobby_support::Devices::Code(1, 1)));
  EXPECT_FALSE(NetHelper::SendBufferTo("FriendlyKickMessage", first, 2, 0xBAD));
  EXPECT_FALSE(NetHelper::SendBuffer("NoSuchLobbyMessage", first, 2));
  EXPECT_TRUE(ReceiveAll(devices, 0, "FriendlyKickMessage").empty());
  EXPECT_EQ(ReceiveAll(devices, 1, "FriendlyKickMessage"), (std::vector<std::vector<uint8_t>>{{1, 2}}));
  EXPECT_TRUE(ReceiveAll(devices, 2, "FriendlyKickMessage").empty());
}

TEST(NetHelperTest, EachPageNamesItsSendingDeviceAndTheConfabKnowsWhoPlaysWhom) {
  using Devices = lobby_support::Devices;
  Devices devices({1, 2, 1});
  ASSERT_TRUE(devices.AllKnow());
  const uint8_t bytes[1] = {5};
  // Device 1 sends to all, device 2 to device 0's gamer; each receiver sees
  // the sending device, whatever page it takes first.
  devices.Play(1);
  ASSERT_TRUE(NetHelper::SendBuffer("HostLobbyOptions", bytes, 1));
  devices.Play(2);
  ASSERT_TRUE(NetHelper::SendBufferTo("HostLobbyOptions", bytes, 1, Devices::Code(0, 0)));
  devices.Play(0);
  ASSERT_TRUE(NetHelper::SendBuffer("PlayerRankInfo", bytes, 1));
  const auto Sender = [&devices](uint32_t d, const char* pszName) {
    devices.Play(d);
    uint32_t uSize = 0;
    uint64_t uSender = 77;
    uint8_t* p = NetHelper::ReceiveBuffer(pszName, uSize, uSender);
    delete[] p;
    return p != nullptr ? uSender : ~0ull;
  };
  EXPECT_EQ(Sender(0, "PlayerRankInfo"), Devices::DeviceCode(0));
  EXPECT_EQ(Sender(0, "HostLobbyOptions"), Devices::DeviceCode(1));
  EXPECT_EQ(Sender(0, "HostLobbyOptions"), Devices::DeviceCode(2));
  EXPECT_EQ(Sender(1, "HostLobbyOptions"), Devices::DeviceCode(1));
  EXPECT_EQ(Sender(2, "PlayerRankInfo"), Devices::DeviceCode(0));
  EXPECT_EQ(Sender(2, "HostLobbyOptions"), Devices::DeviceCode(1));
  EXPECT_EQ(Sender(2, "HostLobbyOptions"), ~0ull) << "nothing pending";
  uint32_t uSize = 0;
  uint64_t uSender = 77;
  EXPECT_EQ(NetHelper::ReceiveBuffer("HostLobbyOptions", uSize, uSender), nullptr);
  EXPECT_EQ(uSender, 0u) << "no page, no sender";
  // Whoever asks, device 0 leads and device 1 plays both its gamers.
  EXPECT_EQ(devices.confabs[1].GetSenderCode(), Devices::DeviceCode(1));
  for (const QebPlatform::Confab& confab : devices.confabs) {
    EXPECT_TRUE(confab.IsMasterDevice(Devices::DeviceCode(0)));
    EXPECT_FALSE(confab.IsMasterDevice(Devices::DeviceCode(1)));
    EXPECT_FALSE(confab.IsMasterDevice(Devices::DeviceCode(2)));
    EXPECT_FALSE(confab.IsMasterDevice(Devices::Code(0, 0))) << "a gamer is no device";
    EXPECT_FALSE(confab.IsMasterDevice(0));
    EXPECT_TRUE(confab.IsSameDevice(Devices::DeviceCode(1), Devices::Code(1, 1)));
    EXPECT_FALSE(confab.IsSameDevice(Devices::DeviceCode(2), Devices::Code(1, 0)));
    EXPECT_TRUE(confab.IsSameDevice(Devices::Code(1, 0), Devices::Code(1, 1)));
    EXPECT_TRUE(confab.IsSameDevice(Devices::Code(2, 0), Devices::Code(2, 0)));
    EXPECT_FALSE(confab.IsSameDevice(Devices::Code(1, 0), Devices::Code(2, 0)));
    EXPECT_FALSE(confab.IsSameDevice(Devices::Code(1, 0), Devices::Code(0, 0)));
    EXPECT_FALSE(confab.IsSameDevice(Devices::Code(1, 0), 0xBAD));
    EXPECT_FALSE(confab.IsSameDevice(0, 0));
  }
  // A device alone (no session) only ever hears itself: it leads.
  QebPlatform::Confab alone = QebPlatform::Confab::Open(QebPlatform::kResult_Running);
  EXPECT_EQ(alone.GetSenderCode(), 0u);
  EXPECT_TRUE(alone.IsMasterDevice(0));
}

TEST(NetHelperTest, AnEmptyBufferIsTakenAndGivesNull) {
  lobby_support::Devices devices({1});
  ASSERT_TRUE(devices.AllKnow());
  devices.Play(0);
  ASSERT_TRUE(NetHelper::SendBuffer("AllianceSyncMessage", nullptr, 0));
  const uint8_t bytes[1] = {7};
  ASSERT_TRUE(NetHelper::SendBuffer("AllianceSyncMessage", bytes, 1));
  devices.Play(0);
  uint32_t uSize = 5;
  EXPECT_EQ(NetHelper::ReceiveBuffer("AllianceSyncMessage", uSize), nullptr);
  EXPECT_EQ(uSize, 0u);
  uint8_t* p = NetHelper::ReceiveBuffer("AllianceSyncMessage", uSize);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(uSize, 1u);
  EXPECT_EQ(p[0], 7);
  delete[] p;
}

TEST(NetHelperTest, ADeviceThatNeverReadsKeepsABoundedInbox) {
  lobby_support::Devices devices({1, 1});
  ASSERT_TRUE(devices.AllKnow());
  devices.Play(0);
  const uint8_t bytes[1] = {1};
  for (uint32_t i = 0; i <= QebPlatform::Confab::kMaxPendingPages; ++i)
    ASSERT_TRUE(NetHelper::SendBufferTo("PlayerRankInfo", bytes, 1, lobby_support::Devices::Code(1, 0)));
  EXPECT_EQ(devices.confabs[1].GetPendingCount(), QebPlatform::Confab::kMaxPendingPages);
  // Reading makes room again.
  devices.Play(1);
  uint32_t uSize = 0;
  delete[] NetHelper::ReceiveBuffer("PlayerRankInfo", uSize);
  devices.Play(0);
  ASSERT_TRUE(NetHelper::SendBufferTo("PlayerRankInfo", bytes, 1, lobby_support::Devices::Code(1, 0)));
  EXPECT_EQ(devices.confabs[1].GetPendingCount(), QebPlatform::Confab::kMaxPendingPages);
  // A device that left is sent nothing.
  devices.Leave(1);
  EXPECT_FALSE(NetHelper::SendBufferTo("PlayerRankInfo", bytes, 1, lobby_support::Devices::Code(1, 0)));
}

}  // namespace

// -- Ready-up between the devices of one session --------------------------------------
namespace {

std::vector<std::string> g_NetHelperReadyLog;
void NetHelperReadyLogSink(int32_t, const char* pszCategory, const char* pszText) {
  g_NetHelperReadyLog.push_back(std::string(pszCategory) + ": " + pszText);
}

// Each device with its own helper; device 0 is the confab's master.
class NetHelperReadyTest : public ::testing::Test {
 protected:
  explicit NetHelperReadyTest(const std::vector<uint32_t>& gamers = {1, 1}) : devices(gamers), helpers(gamers.size()) {
    g_NetHelperReadyLog.clear();
    GameApp::SetLogSink(&NetHelperReadyLogSink);
  }
  ~NetHelperReadyTest() override { GameApp::SetLogSink(nullptr); }

  QebPlatform::Rival Own(uint32_t d) {
    return devices.confabs[d].FindRival(lobby_support::Devices::Code(d, 0));
  }
  // Every device handles its pages, twice: requests, then the master's
  // answers.
  void Pump() {
    for (int i = 0; i < 2; ++i)
      for (uint32_t d = 0; d < helpers.size(); ++d) {
        devices.Play(d);
        helpers[d].ProcessMessages();
      }
  }
  // A ready page as device d sends it.
  void SendFrom(uint32_t d, const char* pszForm, uint32_t uRevision, uint64_t uCode = 0, bool bReady = true) {
    QebPlatform::Docket page = devices.confabs[d].CreateDocket(pszForm);
    ASSERT_TRUE(page.SetUint32("ReadyRevision", uRevision));
    if (uCode != 0) {
      ASSERT_TRUE(page.SetUint64("RivalCode", uCode));
      ASSERT_TRUE(page.SetBool("ReadyState", bReady));
    }
    ASSERT_TRUE(devices.confabs[d].Send(page));
  }
  bool UpdateOn(uint32_t d) {
    devices.Play(d);
    return helpers[d].Update();
  }

  lobby_support::Devices devices;
  std::vector<NetHelper> helpers;
};

TEST_F(NetHelperReadyTest, EveryoneConfirmedFor120UpdatesStartsTheMatchOnThe121st) {
  devices.Play(1);
  helpers[1].SetReady(Own(1));
  EXPECT_TRUE(helpers[1].IsRivalReady(Own(1)));  // shown at once on its own device
  devices.Play(0);
  EXPECT_FALSE(helpers[0].IsRivalReady(Own(0)));
  helpers[0].SetReady(Own(0));
  helpers[0].SetReady(devices.confabs[0].FindRival(lobby_support::Devices::Code(1, 0)));  // not its own: nothing
  EXPECT_FALSE(helpers[0].AreAllReady());
  Pump();
  for (uint32_t d = 0; d < 2; ++d) {
    devices.Play(d);
    EXPECT_TRUE(helpers[d].IsRivalReady(devices.confabs[d].FindRival(lobby_support::Devices::Code(1 - d, 0)))) << d;
    EXPECT_TRUE(helpers[d].AreAllReady()) << d;
    EXPECT_TRUE(helpers[d].TakeChanged()) << d;
    EXPECT_FALSE(helpers[d].TakeChanged()) << d;
  }
  devices.Play(0);
  EXPECT_TRUE(helpers[0].AreOthersReady());
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(UpdateOn(0));
  EXPECT_FALSE(helpers[0].HasStarted());
  // Device 1's player unreadies for one update: the count starts again.
  for (int i = 0; i < 60; ++i) UpdateOn(1);
  devices.Play(1);
  helpers[1].ToggleReady(Own(1));
  Pump();
  EXPECT_FALSE(UpdateOn(0));
  EXPECT_FALSE(UpdateOn(1));
  EXPECT_FALSE(helpers[1].IsRivalReady(Own(1)));
  devices.Play(1);
  helpers[1].ToggleReady(Own(1));
  Pump();
  for (int i = 0; i < 120; ++i) ASSERT_TRUE(UpdateOn(1));
  EXPECT_FALSE(helpers[1].HasStarted());
  EXPECT_TRUE(UpdateOn(1));
  EXPECT_TRUE(helpers[1].HasStarted());
  // A rival that leaves is no longer counted.
  devices.Leave(1);
  EXPECT_FALSE(UpdateOn(0));
  EXPECT_EQ(helpers[0].GetAllReadyCount(), 0u);
}

// Helpers given confabs of their own run the handshake over them, whatever
// the game's confab is (here none).
TEST_F(NetHelperReadyTest, AHelperGivenItsOwnConfabReadiesOverItWithoutTheGamesConfab) {
  Platform::SetConfab(QebPlatform::Confab());
  for (uint32_t d = 0; d < 2; ++d) {
    helpers[d].SetConfab(devices.confabs[d]);
    helpers[d].SetReady(Own(d));
  }
  for (int i = 0; i < 2; ++i)
    for (NetHelper& helper : helpers) helper.ProcessMessages();
  for (uint32_t d = 0; d < 2; ++d) {
    EXPECT_TRUE(helpers[d].AreAllReady()) << d;
    for (int i = 0; i <= 120; ++i) helpers[d].Update();
    EXPECT_TRUE(helpers[d].HasStarted()) << d;
  }
  // Given back to the game's confab: none, so nobody is ready.
  helpers[0].SetConfab(QebPlatform::Confab());
  helpers[0].Clear();
  helpers[0].SetReady(Own(0));
  EXPECT_FALSE(helpers[0].AreAllReady());
}

class NetHelperReadyAloneTest : public NetHelperReadyTest {
 protected:
  NetHelperReadyAloneTest() : NetHelperReadyTest({1}) {}
};

TEST_F(NetHelperReadyAloneTest, OneRivalIsNeverAllReady) {
  devices.Play(0);
  helpers[0].SetReady(Own(0));
  Pump();
  devices.Play(0);
  EXPECT_TRUE(helpers[0].IsRivalReady(Own(0)));
  EXPECT_TRUE(helpers[0].AreOthersReady());
  for (int i = 0; i < 200; ++i) EXPECT_FALSE(UpdateOn(0));
  EXPECT_FALSE(helpers[0].HasStarted());
}

TEST_F(NetHelperReadyTest, PagesOfAnotherRevisionAreIgnored) {
  // A reset from device 1 raises everybody's revision, its own included.
  devices.Play(1);
  helpers[1].ResetReady();
  Pump();
  EXPECT_EQ(helpers[0].GetReadyRevision(), 1u);
  EXPECT_EQ(helpers[1].GetReadyRevision(), 1u);
  SendFrom(0, "ReadyRst", 4);
  Pump();
  ASSERT_EQ(helpers[1].GetReadyRevision(), 4u);
  helpers[0].TakeChanged();
  helpers[1].TakeChanged();
  // A confirmation of revision 3 at revision 4: dropped with the line.
  SendFrom(0, "ReadyAck", 3, lobby_support::Devices::Code(1, 0));
  devices.Play(1);
  helpers[1].ProcessMessages();
  EXPECT_FALSE(helpers[1].IsRivalReady(Own(1)));
  EXPECT_FALSE(helpers[1].TakeChanged());
  EXPECT_EQ(g_NetHelperReadyLog, std::vector<std::string>{"NetHelper: Ignoring ready up due to incorrect revision"});
  // A request of another revision is not relayed.
  SendFrom(1, "ReadyReq", 2, lobby_support::Devices::Code(1, 0));
  Pump();
  EXPECT_FALSE(helpers[1].IsRivalReady(Own(1)));
  // At the right revision both are confirmed; a reset of revision 3 leaves
  // them, one of 4 clears them.
  devices.Play(0);
  helpers[0].SetReady(Own(0));
  devices.Play(1);
  helpers[1].SetReady(Own(1));
  Pump();
  devices.Play(0);
  ASSERT_TRUE(helpers[0].AreAllReady());
  SendFrom(1, "ReadyRst", 3);
  Pump();
  devices.Play(0);
  EXPECT_TRUE(helpers[0].AreAllReady());
  SendFrom(1, "ReadyRst", 4);
  Pump();
  for (uint32_t d = 0; d < 2; ++d) {
    devices.Play(d);
    EXPECT_FALSE(helpers[d].IsRivalReady(Own(d))) << d;
    EXPECT_EQ(helpers[d].GetReadyRevision(), 4u) << d;
  }
}

TEST_F(NetHelperReadyTest, OnlyTheMasterConfirmsAndOnlyARivalsOwnDeviceAsksForIt) {
  // Device 1 forges the master's confirmation of itself.
  SendFrom(1, "ReadyAck", 0, lobby_support::Devices::Code(1, 0));
  // And asks the master to confirm device 0's player.
  SendFrom(1, "ReadyReq", 0, lobby_support::Devices::Code(0, 0));
  SendFrom(1, "EnterAck", 9);
  Pump();
  for (uint32_t d = 0; d < 2; ++d) {
    devices.Play(d);
    EXPECT_FALSE(helpers[d].IsRivalReady(Own(0))) << d;
    EXPECT_FALSE(helpers[d].IsRivalReady(Own(1))) << d;
    EXPECT_EQ(helpers[d].GetReadyRevision(), 0u) << d;
  }
  EXPECT_EQ(g_NetHelperReadyLog.size(), 5u);  // the ack twice, the enter twice, the request once
}

TEST_F(NetHelperReadyTest, ANewcomerLearnsTheRevisionAndTheConfirmedRivals) {
  SendFrom(0, "ReadyRst", 6);
  devices.Play(0);
  helpers[0].ProcessMessages();
  helpers[0].SetReady(Own(0));
  helpers[0].ProcessMessages();
  helpers[0].ProcessMessages();
  ASSERT_TRUE(helpers[0].IsRivalReady(Own(0)));
  // Device 1 had missed it all.
  devices.Play(1);
  helpers[1].Clear();
  while (devices.confabs[1].Receive("ReadyRst").IsValid()) {
  }
  while (devices.confabs[1].Receive("ReadyAck").IsValid()) {
  }
  while (devices.confabs[1].Receive("ReadyReq").IsValid()) {
  }
  ASSERT_TRUE(devices.confabs[1].Send(devices.confabs[1].CreateDocket("EnterReq")));
  Pump();
  EXPECT_EQ(helpers[1].GetReadyRevision(), 6u);
  devices.Play(1);
  EXPECT_TRUE(helpers[1].IsRivalReady(devices.confabs[1].FindRival(lobby_support::Devices::Code(0, 0))));
}

// A member that joined after a reset it never saw: its own reset is older
// than the session's, so it alone sits at a lower revision, and the master
// drops every ready request it sends. Asking for the revision, as a
// search's resend does, brings it back into step, and its next request is
// confirmed on every device. The master asks nothing.
TEST_F(NetHelperReadyTest, AMemberBehindTheSessionsRevisionIsConfirmedOnceItHasAskedForTheRevision) {
  SendFrom(0, "ReadyRst", 2);
  Pump();
  devices.Play(1);
  helpers[1].Clear();       // the join's clear, after the reset had come
  helpers[1].ResetReady();  // its own reset: revision 1, below everybody else's
  Pump();
  ASSERT_EQ(helpers[0].GetReadyRevision(), 2u);
  ASSERT_EQ(helpers[1].GetReadyRevision(), 1u);
  const auto Resend = [&](bool bAsk) {
    devices.Play(1);
    if (bAsk) helpers[1].AskForRevision();
    helpers[1].SendReadyState(Own(1));
    Pump();
    devices.Play(0);
    return helpers[0].IsRivalReady(devices.confabs[0].FindRival(lobby_support::Devices::Code(1, 0)));
  };
  EXPECT_FALSE(Resend(false));
  EXPECT_FALSE(Resend(false));  // resending alone never helps
  Resend(true);                 // this request still goes at the old revision; the answer comes after it
  EXPECT_EQ(helpers[1].GetReadyRevision(), 2u);
  EXPECT_TRUE(Resend(true));
  devices.Play(1);
  EXPECT_TRUE(helpers[1].IsRivalReady(Own(1)));
  devices.Play(0);
  helpers[0].SetReady(Own(0));
  helpers[0].AskForRevision();
  Pump();
  for (uint32_t d = 0; d < 2; ++d) {
    devices.Play(d);
    EXPECT_TRUE(helpers[d].AreAllReady()) << d;
    EXPECT_EQ(helpers[d].GetReadyRevision(), 2u) << d;
  }
  devices.Play(0);
  EXPECT_FALSE(devices.confabs[0].Receive("EnterReq").IsValid());
}

}  // namespace
