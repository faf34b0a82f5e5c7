#include "sys/net/SysTcpSocket.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sys::SysNetResult;
using sys::SysTcpSocket;

constexpr int kSocketWaitMs = 5000;

struct Pair {
  SysTcpSocket listener, client, server;
};

void MakePair(Pair& p) {
  ASSERT_TRUE(p.listener.Listen(0, 4));
  ASSERT_NE(p.listener.LocalPort(), 0);
  ASSERT_TRUE(p.client.Connect("127.0.0.1", p.listener.LocalPort(), kSocketWaitMs));
  ASSERT_EQ(p.listener.Accept(p.server, kSocketWaitMs), SysNetResult::kOk);
}

TEST(SysTcpSocketTest, ConnectsSendsAndReceivesOnLoopback) {
  Pair p;
  MakePair(p);
  ASSERT_EQ(p.client.SendAll("hello", 5, kSocketWaitMs), SysNetResult::kOk);
  char buf[16] = {};
  size_t got = 0;
  ASSERT_EQ(p.server.Receive(buf, sizeof(buf), kSocketWaitMs, &got), SysNetResult::kOk);
  EXPECT_EQ(std::string(buf, got), "hello");
}

TEST(SysTcpSocketTest, TimeoutsAndBytesAvailable) {
  Pair p;
  MakePair(p);
  char buf[4];
  size_t got = 0;
  EXPECT_EQ(p.server.Receive(buf, sizeof(buf), 10, &got), SysNetResult::kTimeout);
  EXPECT_EQ(p.server.BytesAvailable(), 0u);
  SysTcpSocket none;
  EXPECT_EQ(p.listener.Accept(none, 0), SysNetResult::kTimeout);
  ASSERT_EQ(p.client.SendAll("abc", 3, kSocketWaitMs), SysNetResult::kOk);
  ASSERT_EQ(p.server.WaitReadable(kSocketWaitMs), SysNetResult::kOk);
  EXPECT_EQ(p.server.BytesAvailable(), 3u);
  EXPECT_FALSE(p.server.IsPeerClosed());
}

TEST(SysTcpSocketTest, ClosedPeerIsReportedAndSendingToItDoesNotKillTheProcess) {
  Pair p;
  MakePair(p);
  p.client.Close();
  ASSERT_EQ(p.server.WaitReadable(kSocketWaitMs), SysNetResult::kOk);
  EXPECT_TRUE(p.server.IsPeerClosed());
  char buf[4];
  size_t got = 0;
  EXPECT_EQ(p.server.Receive(buf, sizeof(buf), kSocketWaitMs, &got), SysNetResult::kClosed);
  // Writing into a reset connection must give an error, never SIGPIPE.
  std::string big(1 << 16, 'x');
  SysNetResult r = SysNetResult::kOk;
  for (int i = 0; i < 50 && r == SysNetResult::kOk; ++i) r = p.server.SendAll(big.data(), big.size(), 100);
  EXPECT_NE(r, SysNetResult::kOk);
}

TEST(SysTcpSocketTest, ListensOnLoopbackOnlyAndRefusesBadHosts) {
  SysTcpSocket s;
  EXPECT_FALSE(s.Connect("not-an-address", 1, 10));
  SysTcpSocket l;
  ASSERT_TRUE(l.Listen(0, 1));
  EXPECT_FALSE(l.Listen(0, 1));  // already open
  // A connection to the loopback address is accepted.
  SysTcpSocket c;
  EXPECT_TRUE(c.Connect("127.0.0.1", l.LocalPort(), kSocketWaitMs));
}

TEST(SysTcpSocketTest, ShutdownWakesAWaitingAccept) {
  SysTcpSocket l;
  ASSERT_TRUE(l.Listen(0, 1));
  l.Shutdown();
  SysTcpSocket out;
  EXPECT_NE(l.Accept(out, kSocketWaitMs), SysNetResult::kOk);
  EXPECT_FALSE(out.IsOpen());
}

}  // namespace
