#include <gtest/gtest.h>

#include <string>

#include "sys/net/SysNetAddress.h"
#include "sys/net/SysTcpSocket.h"
#include "sys/net/SysUdpSocket.h"

namespace {

using sys::SysNetAddress;
using sys::SysNetResult;

constexpr int kWaitMs = 5000;

TEST(SysNetAddressTest, ParsesOnlyStrictDottedQuads) {
  struct Case {
    const char* text;
    bool ok;
    uint8_t octets[4];
  } cases[] = {
      {"10.0.0.2", true, {10, 0, 0, 2}},
      {"255.255.255.255", true, {255, 255, 255, 255}},
      {"0.0.0.0", true, {0, 0, 0, 0}},
      {"256.0.0.1", false, {}},
      {"1.2.3", false, {}},
      {"1.2.3.4.5", false, {}},
      {"1.2.3.4 ", false, {}},
      {"", false, {}},
      {"a.b.c.d", false, {}},
  };
  for (const Case& c : cases) {
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_EQ(sys::SysParseIpv4(c.text, out), c.ok) << c.text;
    if (c.ok)
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4),
                std::string(reinterpret_cast<const char*>(c.octets), 4));
    else
      EXPECT_EQ(out[0], 9) << c.text;
  }
  EXPECT_FALSE(sys::SysParseIpv4(nullptr, nullptr));
}

TEST(SysNetAddressTest, ResolvesLocalNamesAndRefusesEmptyOnes) {
  uint8_t out[4] = {};
  ASSERT_TRUE(sys::SysResolveHostName("localhost", out));
  EXPECT_EQ(out[0], 127);
  ASSERT_TRUE(sys::SysResolveHostName("127.0.0.1", out));
  EXPECT_EQ(sys::SysFormatIpv4(out), "127.0.0.1");
  EXPECT_FALSE(sys::SysResolveHostName("", out));
  EXPECT_FALSE(sys::SysResolveHostName(std::string(300, 'a').c_str(), out));
  EXPECT_FALSE(sys::SysLocalHostName().empty());
}

TEST(SysNetAddressTest, NonBlockingConnectAndAddressesOnLoopback) {
  sys::SysTcpSocket listener;
  ASSERT_TRUE(listener.ListenOn(sys::kSysLoopback, 2));
  SysNetAddress bound;
  ASSERT_TRUE(listener.GetLocalAddress(bound));
  EXPECT_EQ(bound.auOctets[0], 127);
  ASSERT_NE(bound.uPort, 0);

  sys::SysTcpSocket client;
  SysNetResult r = client.StartConnect(bound);
  ASSERT_NE(r, SysNetResult::kError);
  ASSERT_EQ(client.WaitWritable(kWaitMs), SysNetResult::kOk);
  EXPECT_EQ(client.PendingError(), 0);

  sys::SysTcpSocket server;
  ASSERT_EQ(listener.Accept(server, kWaitMs), SysNetResult::kOk);
  SysNetAddress peer, local;
  ASSERT_TRUE(server.GetPeerAddress(peer));
  ASSERT_TRUE(client.GetLocalAddress(local));
  EXPECT_EQ(peer, local);

  bool readable, writable, error;
  server.PollNow(readable, writable, error);
  EXPECT_FALSE(readable);
  EXPECT_TRUE(writable);
  EXPECT_FALSE(error);
  client.ShutdownSend();
  ASSERT_EQ(server.WaitReadable(kWaitMs), SysNetResult::kOk);
  EXPECT_TRUE(server.IsPeerClosed());
}

TEST(SysNetAddressTest, ConnectToAClosedPortFails) {
  sys::SysTcpSocket probe;
  ASSERT_TRUE(probe.ListenOn(sys::kSysLoopback, 1));
  SysNetAddress closed;
  ASSERT_TRUE(probe.GetLocalAddress(closed));
  probe.Close();
  sys::SysTcpSocket client;
  SysNetResult r = client.StartConnect(closed);
  if (r == SysNetResult::kTimeout) {
    ASSERT_EQ(client.WaitWritable(kWaitMs), SysNetResult::kOk);
    EXPECT_NE(client.PendingError(), 0);
  } else {
    EXPECT_EQ(r, SysNetResult::kError);
  }
}

TEST(SysUdpSocketTest, DatagramsTravelOnLoopbackAndAreCutToTheBuffer) {
  sys::SysUdpSocket a, b;
  ASSERT_TRUE(a.Open());
  ASSERT_FALSE(a.Open());
  ASSERT_TRUE(b.Open());
  ASSERT_TRUE(a.Bind(sys::kSysLoopback));
  ASSERT_TRUE(b.Bind(sys::kSysLoopback));
  SysNetAddress addrA, addrB;
  ASSERT_TRUE(a.GetLocalAddress(addrA));
  ASSERT_TRUE(b.GetLocalAddress(addrB));

  char buf[8] = {};
  size_t got = 0;
  EXPECT_EQ(b.ReceiveFrom(buf, sizeof(buf), nullptr, 0, &got), SysNetResult::kTimeout);

  size_t sent = 0;
  ASSERT_EQ(a.SendTo("datagram!", 9, addrB, kWaitMs, &sent), SysNetResult::kOk);
  EXPECT_EQ(sent, 9u);
  SysNetAddress from;
  ASSERT_EQ(b.ReceiveFrom(buf, 4, &from, kWaitMs, &got), SysNetResult::kOk);
  EXPECT_EQ(std::string(buf, got), "data");
  EXPECT_EQ(from, addrA);
  // The rest of the datagram is gone: the next receive finds nothing.
  EXPECT_EQ(b.ReceiveFrom(buf, sizeof(buf), nullptr, 0, &got), SysNetResult::kTimeout);

  sys::SysUdpSocket closed;
  EXPECT_EQ(closed.SendTo("x", 1, addrB, 0, &sent), SysNetResult::kClosed);
}

}  // namespace
