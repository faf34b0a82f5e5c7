/*
 * Runs a listening connection over loopback against two kinds of peer, a second connection of the
 * same class and a plain socket, and checks states, byte counts and message framing. SetUp starts
 * the listener and stores the port it got, which the tests then connect to. Bytes and state
 * changes arrive some time after the call that causes them, so the tests poll with Eventually
 * before they check a result. The raw socket is used where the test must decide exactly which
 * bytes arrive and when.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/XIp4Address.h"
#include "qeb/xnet/XTcpConnection.h"
#include "sys/base/SysClock.h"
#include "sys/net/SysTcpSocket.h"

namespace {

constexpr int kPolls = 500;  // 10 ms apart: at most 5 s for any network step

// Polls until the predicate holds (bounded); false when it never did.
template <class F>
bool Eventually(F f) {
  for (int i = 0; i < kPolls; ++i) {
    if (f()) return true;
    sys::SleepMillis(10);
  }
  // One more try after the last sleep, so a condition that came true during it still counts.
  return f();
}

class XTcpConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    listener = XTcpConnection::Create();
    QebPtr<XIp4Address> at = XIp4Address::Create();
    // Port 0 asks the system for a free port, so the fixture cannot collide with a port already in
    // use. The real number is known only after Listen, hence the read of GetLocalPort below.
    ASSERT_EQ(at->FromString("127.0.0.1:0"), S_OK);
    ASSERT_EQ(listener->Listen(at), S_OK);
    port = listener->GetLocalPort();
    ASSERT_NE(port, 0);
  }

  // A raw peer connected to the listener, and the accepted connection.
  void AcceptRawPeer() {
    ASSERT_TRUE(peer.Connect("127.0.0.1", port, 5000));
    IXConnection* pAccepted = nullptr;
    // Accept fails while no connection is pending, so it is simply repeated until the peer's
    // connection has come through.
    ASSERT_TRUE(Eventually([&] { return listener->Accept(&pAccepted) == S_OK; }));
    // The assignment must come before the Release below: the pointer takes its own reference
    // first, and only then is the one handed out by Accept given back.
    accepted = static_cast<XTcpConnection*>(pAccepted);
    pAccepted->Release();  // the QebPtr holds it
  }

  void SendRaw(const void* p, size_t n) { ASSERT_EQ(peer.SendAll(p, n, 5000), sys::SysNetResult::kOk); }

  void TearDown() override {
    peer.Close();  // lets the accepted connection see the end at once
    // Null in the tests that never call AcceptRawPeer. The result of the wait is not checked, so a
    // slow close delays the teardown but does not fail the test.
    if (accepted)
      Eventually([&] {
        return accepted->GetState() == kConnection_Closing || accepted->GetState() == kConnection_Closed;
      });
  }

  QebPtr<XTcpConnection> listener;
  QebPtr<XTcpConnection> accepted;
  sys::SysTcpSocket peer;
  uint16_t port = 0;
};

TEST_F(XTcpConnectionTest, AcceptWithNothingPendingAndCloseStates) {
  // Starts as a non-null pointer that is never followed, so the null seen afterwards must have
  // been written by the failing Accept.
  IXConnection* pOut = reinterpret_cast<IXConnection*>(this);
  EXPECT_EQ(listener->Accept(&pOut), E_FAIL);
  EXPECT_EQ(pOut, nullptr);
  EXPECT_EQ(listener->GetState(), kConnection_Listening);
  // Listening a second time is refused; reading is not possible while listening.
  QebPtr<XIp4Address> at = XIp4Address::Create();
  EXPECT_EQ(listener->Listen(at), E_FAIL);
  // Starts at 7 so that the 0 checked below proves a failing Read sets the count.
  uint32_t got = 7;
  char buf[4];
  EXPECT_EQ(listener->Read(buf, sizeof(buf), &got), E_FAIL);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(listener->GetAvailable(), 0u);
  EXPECT_EQ(listener->Close(), S_OK);
  EXPECT_EQ(listener->GetState(), kConnection_Closed);
  // Close succeeds once; on a connection that is already closed it fails, and so does Accept.
  EXPECT_EQ(listener->Close(), E_FAIL);
  EXPECT_EQ(listener->Accept(&pOut), E_FAIL);
}

TEST_F(XTcpConnectionTest, ConnectsAcceptsAndCarriesBytesBothWays) {
  QebPtr<XTcpConnection> client = XTcpConnection::Create();
  QebPtr<XIp4Address> to = XIp4Address::Create();
  ASSERT_EQ(to->FromString(("127.0.0.1:" + std::to_string(port)).c_str()), S_OK);
  ASSERT_EQ(client->Connect(to), S_OK);
  EXPECT_EQ(client->Connect(to), E_FAIL);  // not closed any more
  ASSERT_TRUE(Eventually([&] { return client->GetState() == kConnection_Connected; }));
  EXPECT_STREQ(client->GetAddress()->ToString(2), ("127.0.0.1:" + std::to_string(port)).c_str());

  IXConnection* pAccepted = nullptr;
  ASSERT_TRUE(Eventually([&] { return listener->Accept(&pAccepted) == S_OK; }));
  QebPtr<XTcpConnection> server = static_cast<XTcpConnection*>(pAccepted);
  pAccepted->Release();
  EXPECT_EQ(server->GetState(), kConnection_Connected);
  // The client's own port is picked by the system and unknown here, so only the address is
  // compared. Format 0 leaves the port out, format 2 used above includes it.
  EXPECT_STREQ(server->GetAddress()->ToString(0), "127.0.0.1");

  uint32_t written = 0;
  ASSERT_EQ(client->Write("ping", 4, &written), S_OK);
  EXPECT_EQ(written, 4u);
  // TCP may deliver the four bytes in pieces, so the test waits for the full count before it looks
  // at sizes or reads.
  ASSERT_TRUE(Eventually([&] { return server->GetAvailable() == 4; }));
  XStreamStats stats;
  ASSERT_EQ(server->Stat(&stats), S_OK);
  EXPECT_EQ(stats.uSize, 4u);
  char buf[8] = {};
  uint32_t got = 0;
  EXPECT_EQ(server->Read(buf, 8, &got), S_FALSE);  // fewer than asked
  EXPECT_EQ(std::string(buf, got), "ping");

  ASSERT_EQ(server->Write("pong!", 5, &written), S_OK);
  ASSERT_TRUE(Eventually([&] { return client->GetAvailable() == 5; }));
  // Exactly as many bytes as asked gives S_OK, where the shorter read above gave S_FALSE.
  EXPECT_EQ(client->Read(buf, 5, &got), S_OK);
  EXPECT_EQ(std::string(buf, got), "pong!");

  // Our close: closing until the peer closes too, then closed on both sides.
  EXPECT_EQ(client->Close(), S_OK);
  EXPECT_EQ(client->GetState(), kConnection_Closing);
  EXPECT_EQ(client->Write("x", 1, &written), E_FAIL);
  // Nobody calls Close on the server: it sees the client's end, goes to closing and then reaches
  // closed without help. The client can finish only after that, which is why it is still closing
  // right after its own Close.
  ASSERT_TRUE(Eventually([&] { return server->GetState() == kConnection_Closing; }));
  ASSERT_TRUE(Eventually([&] { return client->GetState() == kConnection_Closed; }));
  ASSERT_TRUE(Eventually([&] { return server->GetState() == kConnection_Closed; }));
  EXPECT_EQ(client->Close(), E_FAIL);
}

TEST_F(XTcpConnectionTest, ConnectToAPortNobodyListensOnEndsClosed) {
  // This port was bound by the listener a moment ago, so once the listener is closed a connection
  // to it should be refused.
  const uint16_t closedPort = port;
  listener->Close();
  QebPtr<XTcpConnection> client = XTcpConnection::Create();
  QebPtr<XIp4Address> to = XIp4Address::Create();
  to->SetOctets(127, 0, 0, 1);
  to->SetPort(closedPort);
  // A refusal may show at once as a failed Connect, or later as a state that falls back to closed.
  // Both are accepted.
  HRESULT hr = client->Connect(to);
  if (hr == S_OK)
    ASSERT_TRUE(Eventually([&] { return client->GetState() == kConnection_Closed; }));
  else
    EXPECT_EQ(hr, E_FAIL);
}

TEST_F(XTcpConnectionTest, MessagesBecomeReadyOnlyWhenWhole) {
  AcceptRawPeer();
  uint32_t len = 99;
  EXPECT_FALSE(accepted->IsMessageReady(&len));
  EXPECT_EQ(len, 0u);

  // A message starts with its length in four bytes, lowest first, and the length does not count
  // those four. Here 10 means 14 bytes in all.
  const uint8_t prefix[4] = {10, 0, 0, 0};
  // With three of the four length bytes the length is still unknown, so it is reported as 0.
  SendRaw(prefix, 3);
  ASSERT_TRUE(Eventually([&] { return accepted->GetAvailable() == 3; }));
  EXPECT_FALSE(accepted->IsMessageReady(&len));
  EXPECT_EQ(len, 0u);

  SendRaw(prefix + 3, 1);
  SendRaw("123456789", 9);
  // Four length bytes and nine of the ten body bytes: the length is now known and reported, but
  // the message is not ready.
  ASSERT_TRUE(Eventually([&] { return accepted->GetAvailable() == 13; }));
  EXPECT_FALSE(accepted->IsMessageReady(&len));
  EXPECT_EQ(len, 10u);

  SendRaw("0", 1);
  ASSERT_TRUE(Eventually([&] { return accepted->IsMessageReady(&len); }));
  EXPECT_EQ(len, 10u);
  char body[14];
  uint32_t got = 0;
  // IsMessageReady took nothing out, so the read returns the length bytes too and the text starts
  // at offset 4.
  EXPECT_EQ(accepted->Read(body, 14, &got), S_OK);
  EXPECT_EQ(std::string(body + 4, 10), "1234567890");

  // The regions and Skip work on what is buffered.
  SendRaw("abc", 3);
  ASSERT_TRUE(Eventually([&] { return accepted->GetAvailable() == 3; }));
  const void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // The buffered bytes may come as two separate pieces, so only the sum of their sizes is checked.
  ASSERT_GE(accepted->GetReadRegions(&p1, &n1, &p2, &n2), 0);
  EXPECT_EQ(n1 + n2, 3u);
  uint32_t skipped = 0;
  accepted->Skip(2, &skipped);
  EXPECT_EQ(skipped, 2u);
  EXPECT_EQ(accepted->GetAvailable(), 1u);
}

TEST_F(XTcpConnectionTest, AMessageLongerThanTheBufferNeverBecomesReady) {
  AcceptRawPeer();
  // With its length bytes the message takes 9004 bytes, more than the 8192 the connection holds at
  // once, so it can never be buffered whole.
  const uint32_t n = 9000;
  std::vector<uint8_t> message(4 + n, 'x');
  std::memcpy(message.data(), &n, 4);
  // The socket takes what the connection does not: send it all from the peer.
  SendRaw(message.data(), message.size());
  ASSERT_TRUE(Eventually([&] { return accepted->GetAvailable() == 8192; }));
  uint32_t len = 0;
  // Asking again must not change the answer or take bytes out; the length itself is still
  // reported.
  for (int i = 0; i < 20; ++i) EXPECT_FALSE(accepted->IsMessageReady(&len));
  EXPECT_EQ(len, n);
  EXPECT_EQ(accepted->GetAvailable(), 8192u);
  // Taking bytes out lets the rest in.
  uint32_t skipped = 0;
  accepted->Skip(8192, &skipped);
  EXPECT_EQ(skipped, 8192u);
  // 9004 - 8192 leaves 812 bytes, which come in only once there is room.
  ASSERT_TRUE(Eventually([&] { return accepted->GetAvailable() == 4 + n - 8192; }));
}

TEST_F(XTcpConnectionTest, PeerCloseIsSeenAndWritesAfterAResetFail) {
  AcceptRawPeer();
  SendRaw("bye", 3);
  peer.Close();
  // The three bytes are never read, and that does not keep the connection from reaching closed.
  ASSERT_TRUE(Eventually([&] { return accepted->GetState() != kConnection_Connected; }));
  ASSERT_TRUE(Eventually([&] { return accepted->GetState() == kConnection_Closed; }));
  // Starts at 1 so that the 0 below proves the failing Write sets the count.
  uint32_t written = 1;
  EXPECT_EQ(accepted->Write("x", 1, &written), E_FAIL);
  EXPECT_EQ(written, 0u);
}

}  // namespace
