#include "sys/store/SysStorePeerPackets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "sys/base/SysByteOrder.h"
#include "sys/store/SysStoreDropCounter.h"

namespace {

constexpr uint64_t kPeer = 0x0110000100000007ull;
constexpr uint16_t kPeerSendPort = 41000;
constexpr uint16_t kPeerPort = 41001;

std::vector<uint8_t> Secret(uint8_t uSeed) {
  std::vector<uint8_t> secret(sys::kStorePeerSecretSize);
  for (size_t i = 0; i < secret.size(); ++i) secret[i] = static_cast<uint8_t>(uSeed + 31 * i);
  return secret;
}

std::vector<uint8_t> Datagram(uint64_t uSender, const std::vector<uint8_t>& secret, size_t uPayload, uint8_t uFill = 1,
                              uint8_t uChannel = 1) {
  std::vector<uint8_t> bytes(sys::kStorePeerHeaderSize + uPayload, uFill);
  sys::StoreLE64(bytes.data(), uSender);
  std::memcpy(bytes.data() + 8, secret.data(), secret.size());
  bytes[8 + sys::kStorePeerSecretSize] = uChannel;
  return bytes;
}

sys::SysNetAddress From(uint16_t uPort, uint8_t uFirst = 127, uint8_t uLast = 1) {
  return sys::SysNetAddress{{uFirst, 0, 0, uLast}, uPort};
}

class StorePeerPacketsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Packets.SetUser(0x0110000100000001ull);
    m_Packets.SetLink(kPeer, kPeerSendPort, kPeerPort, m_Secret.data());
  }
  sys::StorePeerPackets m_Packets;
  std::vector<uint8_t> m_Secret = Secret(9);
  std::vector<sys::StoreEvent> m_Events;
};

}  // namespace

TEST_F(StorePeerPacketsTest, OnlyADatagramFromTheNamedUsersPortWithThePairsSecretAndAPayloadIsTaken) {
  std::vector<uint8_t> wrongSecret = m_Secret;
  wrongSecret[15] ^= 0x80;
  struct Case {
    const char* pszWhat;
    sys::SysNetAddress from;
    std::vector<uint8_t> bytes;
    bool bTaken;
  };
  const Case cases[] = {
      {"another host", From(kPeerPort, 10, 1), Datagram(kPeer, m_Secret, 10), false},
      {"another loopback address", From(kPeerPort, 127, 2), Datagram(kPeer, m_Secret, 10), false},
      {"another port", From(kPeerPort + 1), Datagram(kPeer, m_Secret, 10), false},
      {"the send port", From(kPeerSendPort), Datagram(kPeer, m_Secret, 10), false},
      {"a flipped secret bit", From(kPeerPort), Datagram(kPeer, wrongSecret, 10), false},
      {"a user without a link", From(kPeerPort), Datagram(kPeer + 1, m_Secret, 10), false},
      {"no payload", From(kPeerPort), Datagram(kPeer, m_Secret, 0), false},
      {"1,201 bytes", From(kPeerPort), Datagram(kPeer, m_Secret, 1201), false},
      {"a short header", From(kPeerPort), std::vector<uint8_t>(8, 0), false},
      {"nothing", From(kPeerPort), {}, false},
      {"one byte", From(kPeerPort), Datagram(kPeer, m_Secret, 1), true},
      {"1,200 bytes", From(kPeerPort), Datagram(kPeer, m_Secret, 1200), true},
  };
  uint64_t uDropped = 0;
  size_t uQueued = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszWhat);
    EXPECT_EQ(m_Packets.Accept(c.from, c.bytes.data(), c.bytes.size(), m_Events), c.bTaken);
    uDropped += c.bTaken ? 0 : 1;
    uQueued += c.bTaken ? 1 : 0;
    EXPECT_EQ(m_Packets.GetDroppedCount(), uDropped);
    EXPECT_EQ(m_Packets.GetQueuedCount(), uQueued);
  }
  uint32_t uSize = 0, uRead = 0;
  uint64_t uFrom = 0;
  ASSERT_TRUE(m_Packets.Peek(1, uSize));
  EXPECT_EQ(uSize, 1u);
  uint8_t buffer[1200];
  ASSERT_TRUE(m_Packets.Read(1, buffer, sizeof buffer, uRead, uFrom));
  EXPECT_EQ(uRead, 1u);
  EXPECT_EQ(uFrom, kPeer);
  ASSERT_TRUE(m_Packets.Read(1, buffer, sizeof buffer, uRead, uFrom));
  EXPECT_EQ(uRead, 1200u);
  EXPECT_FALSE(m_Packets.Read(1, buffer, sizeof buffer, uRead, uFrom));
}

TEST_F(StorePeerPacketsTest, TheFirstPacketOfAPeerRaisesOneSessionRequestAndAnAnsweredPeerNone) {
  const std::vector<uint8_t> packet = Datagram(kPeer, m_Secret, 4);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(m_Packets.Accept(From(kPeerPort), packet.data(), packet.size(), m_Events));
  ASSERT_EQ(m_Events.size(), 1u);
  EXPECT_EQ(m_Events[0].iId, sys::kStoreCallback_P2PSessionRequest);
  EXPECT_EQ(m_Events[0].uUser, kPeer);

  // A peer this side accepted (or sent to) first raises none.
  m_Events.clear();
  const uint64_t uOther = kPeer + 5;
  const std::vector<uint8_t> otherSecret = Secret(40);
  m_Packets.SetLink(uOther, 42000, 42001, otherSecret.data());
  m_Packets.AcceptSession(uOther);
  const std::vector<uint8_t> other = Datagram(uOther, otherSecret, 4);
  ASSERT_TRUE(m_Packets.Accept(From(42001), other.data(), other.size(), m_Events));
  EXPECT_TRUE(m_Events.empty());

  // A link the service withdrew takes nothing more.
  m_Packets.SetLink(kPeer, 0, 0, m_Secret.data());
  EXPECT_FALSE(m_Packets.HasLink(kPeer));
  EXPECT_FALSE(m_Packets.Accept(From(kPeerPort), packet.data(), packet.size(), m_Events));
}

TEST_F(StorePeerPacketsTest, TheQueueHoldsTheNewestPacketsAndReadsEachChannelInOrder) {
  for (uint32_t i = 0; i < sys::StorePeerPackets::kQueueMax + 3; ++i) {
    std::vector<uint8_t> packet = Datagram(kPeer, m_Secret, 4, 0, i % 2 == 0 ? 1 : 2);
    sys::StoreLE32(packet.data() + sys::kStorePeerHeaderSize, i);
    ASSERT_TRUE(m_Packets.Accept(From(kPeerPort), packet.data(), packet.size(), m_Events));
  }
  EXPECT_EQ(m_Packets.GetQueuedCount(), sys::StorePeerPackets::kQueueMax);
  EXPECT_EQ(m_Packets.GetOverflowCount(), 3u);
  uint8_t buffer[4];
  uint32_t uRead = 0;
  uint64_t uFrom = 0;
  // Packets 0 to 2 went; channel 1 holds the even ones from 4, channel 2
  // the odd ones from 3.
  ASSERT_TRUE(m_Packets.Read(2, buffer, sizeof buffer, uRead, uFrom));
  EXPECT_EQ(sys::LoadLE32(buffer), 3u);
  ASSERT_TRUE(m_Packets.Read(1, buffer, sizeof buffer, uRead, uFrom));
  EXPECT_EQ(sys::LoadLE32(buffer), 4u);
  ASSERT_TRUE(m_Packets.Read(1, buffer, sizeof buffer, uRead, uFrom));
  EXPECT_EQ(sys::LoadLE32(buffer), 6u);
  // A short reader gets the front of the packet, and the packet is gone.
  ASSERT_TRUE(m_Packets.Read(2, buffer, 2, uRead, uFrom));
  EXPECT_EQ(uRead, 2u);
  EXPECT_EQ(buffer[0], 5u);
}

TEST_F(StorePeerPacketsTest, ASendNeedsALinkAndAPayloadOfOneTo1200Bytes) {
  ASSERT_TRUE(m_Packets.Open());
  sys::StorePeerPackets receiver;
  ASSERT_TRUE(receiver.Open());
  receiver.SetUser(kPeer);
  // Each end sends to the other's own port (no relay).
  m_Packets.SetLink(kPeer, receiver.GetPort(), receiver.GetPort(), m_Secret.data());
  receiver.SetLink(0x0110000100000001ull, m_Packets.GetPort(), m_Packets.GetPort(), m_Secret.data());
  const std::vector<uint8_t> payload(1201, 7);
  EXPECT_FALSE(m_Packets.Send(kPeer, payload.data(), 0, 1));
  EXPECT_FALSE(m_Packets.Send(kPeer, payload.data(), 1201, 1));
  EXPECT_FALSE(m_Packets.Send(kPeer + 1, payload.data(), 10, 1));
  ASSERT_TRUE(m_Packets.Send(kPeer, payload.data(), 1200, 1));
  std::vector<sys::StoreEvent> events;
  uint32_t uSize = 0;
  for (int i = 0; i < 500 && !receiver.Peek(1, uSize); ++i) {
    receiver.Receive(events);
    if (!receiver.Peek(1, uSize)) usleep(1000);
  }
  EXPECT_EQ(uSize, 1200u);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].iId, sys::kStoreCallback_P2PSessionRequest);
  EXPECT_EQ(receiver.GetDroppedCount(), 0u);
}

TEST(StoreDropCounterTest, AFloodOfDropsGetsOneLineASecondAndEveryDropIsCounted) {
  sys::StoreDropCounter counter;
  int iLines = 0;
  for (int i = 0; i < 1000; ++i) iLines += counter.Count() ? 1 : 0;
  EXPECT_EQ(iLines, 1);
  EXPECT_EQ(counter.GetTotal(), 1000u);
}
