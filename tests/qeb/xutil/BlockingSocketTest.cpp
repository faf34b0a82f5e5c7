/*
 * Runs real sockets against each other over the loopback address and checks both the data and the
 * way failures are told. Each test creates and binds its sockets, asks the system which port it
 * got and hands that address to the other side. Expected failures go through one helper that turns
 * the exception into the name of the operation that failed, so a test can compare plain strings.
 * Misuse is also reported through the assert hook, which the test swaps for a recorder and puts
 * back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xutil/BlockingSocket.h"

namespace {

std::vector<std::string> g_SocketAsserts;
// Returning from the hook lets the socket code run on after the assert, so the exception that
// follows can be checked too.
void CaptureSocketAssert(const char*, const char*, int32_t, const char* pszExpression) {
  g_SocketAsserts.push_back(pszExpression);
}

// The operation name an exception carries, or "" when none was thrown.
template <class F>
std::string Failure(F f) {
  // Only the socket's own exception is caught. Any other passes through and fails the test.
  try {
    f();
  } catch (const XBlockingSocketException& e) {
    return e.what();
  }
  return "";
}

TEST(BlockingSocketTest, DatagramsBetweenTwoLoopbackSockets) {
  BlockingSocket a, b;
  a.Create(BlockingSocket::kDatagram);
  b.Create(BlockingSocket::kDatagram);
  a.Bind(sys::kSysLoopback);
  b.Bind(sys::kSysLoopback);
  const sys::SysNetAddress addrA = a.GetSockName();
  const sys::SysNetAddress addrB = b.GetSockName();
  EXPECT_EQ(addrB.auOctets[0], 127);
  // A port of 0 would mean that the socket was not bound and could not be sent to.
  ASSERT_NE(addrB.uPort, 0);

  EXPECT_EQ(a.SendDatagram("hello", 5, addrB, 2), 5u);
  char buf[16] = {};
  sys::SysNetAddress from;
  const size_t got = b.ReceiveDatagram(buf, sizeof(buf), from, 2);
  EXPECT_EQ(std::string(buf, got), "hello");
  EXPECT_EQ(from, addrA);

  EXPECT_EQ(Failure([&] { b.ReceiveDatagram(buf, sizeof(buf), from, 0); }), "Receive timeout");
  // This socket is never created, so both calls fail for want of a handle, under their own names.
  BlockingSocket stream;
  EXPECT_EQ(Failure([&] { stream.SendDatagram("x", 1, addrB, 1); }), "SendDatagram");
  EXPECT_EQ(Failure([&] { stream.ReceiveDatagram(buf, 1, from, 1); }), "ReceiveDatagram");
}

TEST(BlockingSocketTest, ListenAcceptConnectAndNames) {
  BlockingSocket listener;
  listener.Create(BlockingSocket::kStream);
  listener.Bind(sys::kSysLoopback);
  listener.Listen();
  const sys::SysNetAddress at = listener.GetSockName();
  ASSERT_NE(at.uPort, 0);

  BlockingSocket client;
  client.Create(BlockingSocket::kStream);
  client.Connect(at);
  BlockingSocket server;
  ASSERT_TRUE(listener.Accept(server));
  EXPECT_EQ(server.GetPeerName(), client.GetSockName());
  EXPECT_EQ(client.GetPeerName(), at);

  server.WriteLine("line");
  char buf[16] = {};
  EXPECT_EQ(client.ReadResponse(buf, 6, 2), 6u);
  EXPECT_EQ(std::string(buf, 6), "line\r\n");

  // A cancelled wait for a connection answers false instead of blocking.
  std::atomic<bool> cancel{true};
  // The flag is already set when Accept is called, and no client is waiting, so the call has
  // nothing to return but the cancellation.
  listener.SetCancelFlag(&cancel);
  BlockingSocket none;
  EXPECT_FALSE(listener.Accept(none));

  BlockingSocket unbound;
  unbound.Create(BlockingSocket::kStream);
  EXPECT_EQ(Failure([&] { unbound.GetPeerName(); }), "GetPeerName");
  EXPECT_EQ(Failure([&] { unbound.Listen(); }), "Listen");
  // An address already taken cannot be bound.
  BlockingSocket taken;
  taken.Create(BlockingSocket::kStream);
  taken.Bind(at);
  // Bind itself did not throw for the taken address: the failure comes out of Listen, yet carries
  // the name Bind. A caller must expect it there.
  EXPECT_EQ(Failure([&] { taken.Listen(); }), "Bind");
  // Nobody listens on a closed port.
  sys::SysNetAddress closed = at;
  listener.Close();
  BlockingSocket refused;
  refused.Create(BlockingSocket::kStream);
  EXPECT_EQ(Failure([&] { refused.Connect(closed); }), "Connect");
}

TEST(BlockingSocketTest, MisuseIsReported) {
  QebAssertHook previous = QebSetAssertHook(&CaptureSocketAssert);
  g_SocketAsserts.clear();
  BlockingSocket s;
  s.Create(BlockingSocket::kDatagram);
  EXPECT_EQ(Failure([&] { s.Create(BlockingSocket::kStream); }), "Create");
  BlockingSocket notListening;
  BlockingSocket target;
  EXPECT_EQ(Failure([&] { notListening.Accept(target); }), "Accept");
  s.Close();
  s.Close();
  QebSetAssertHook(previous);
  // In order: the second Create finds a handle, Accept finds none, and the second Close finds
  // none. The first Close is correct and adds nothing.
  EXPECT_EQ(g_SocketAsserts, (std::vector<std::string>{"m_hSocket == 0", "m_hSocket != 0", "m_hSocket != 0"}));
}

TEST(BlockingSocketTest, HostNamesResolveLocally) {
  const sys::SysNetAddress a = BlockingSocket::GetHostByName("localhost", 23);
  EXPECT_EQ(a.auOctets[0], 127);
  EXPECT_EQ(a.uPort, 23);
  EXPECT_EQ(Failure([] { BlockingSocket::GetHostByName("", 1); }), "GetHostByName");
  // Every machine names its loopback address in its hosts file.
  sys::SysNetAddress loop = sys::kSysLoopback;
  std::string name;
  EXPECT_EQ(Failure([&] { name = BlockingSocket::GetHostByAddr(loop); }), "");
  EXPECT_FALSE(name.empty());
}

}  // namespace
