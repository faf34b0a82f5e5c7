#include <gtest/gtest.h>

#include <string>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/XConnectionCloser.h"
#include "qeb/xnet/XIp4Address.h"
#include "qeb/xnet/XTcpConnection.h"
#include "sys/base/SysClock.h"
#include "sys/base/SysGuid.h"
#include "sys/net/SysTcpSocket.h"

namespace {

constexpr int kWaitMs = 5000;

// A listening connection, a raw peer connected to it, and the accepted
// connection (one reference, for the test to hand over).
class XConnectionCloserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    listener = XTcpConnection::Create();
    QebPtr<XIp4Address> at = XIp4Address::Create();
    ASSERT_EQ(at->FromString("127.0.0.1:0"), S_OK);
    ASSERT_EQ(listener->Listen(at), S_OK);
  }

  IXConnection* AcceptPeer(sys::SysTcpSocket& rPeer) {
    EXPECT_TRUE(rPeer.Connect("127.0.0.1", listener->GetLocalPort(), kWaitMs));
    IXConnection* pAccepted = nullptr;
    for (int i = 0; i < 500 && listener->Accept(&pAccepted) != S_OK; ++i) sys::SleepMillis(10);
    EXPECT_NE(pAccepted, nullptr);
    return pAccepted;
  }

  QebPtr<XTcpConnection> listener;
};

TEST_F(XConnectionCloserTest, HandEndsOurSideAtOnceAndReleasesWhenThePeerCloses) {
  XConnectionCloser closer(kWaitMs);
  const uint32_t uLiveBefore = XTcpConnection::c_class.GetInstanceCount();
  sys::SysTcpSocket peer;
  IXConnection* pConnection = AcceptPeer(peer);
  ASSERT_NE(pConnection, nullptr);
  ASSERT_EQ(pConnection->Write("last words", 10, nullptr), S_OK);
  closer.Hand(pConnection);

  // The peer gets everything we sent and then the end of the stream, while
  // the closer still holds the connection for it.
  std::string text;
  char buf[64];
  size_t got = 0;
  while (peer.Receive(buf, sizeof(buf), kWaitMs, &got) == sys::SysNetResult::kOk) text.append(buf, got);
  EXPECT_EQ(text, "last words");
  EXPECT_EQ(closer.GetPendingCount(), 1u);
  EXPECT_EQ(XTcpConnection::c_class.GetInstanceCount(), uLiveBefore + 1);

  peer.Close();
  EXPECT_TRUE(closer.Drain(kWaitMs));
  EXPECT_EQ(closer.GetPendingCount(), 0u);
  EXPECT_EQ(XTcpConnection::c_class.GetInstanceCount(), uLiveBefore);
}

TEST_F(XConnectionCloserTest, ASilentPeerIsCutOffWhenItsTimeIsUp) {
  XConnectionCloser closer(50);
  sys::SysTcpSocket silent[3];
  for (sys::SysTcpSocket& peer : silent) closer.Hand(AcceptPeer(peer));
  closer.Hand(nullptr);  // ignored
  // None of the peers ever closes: each is released once its time is up.
  EXPECT_TRUE(closer.Drain(kWaitMs));
  EXPECT_EQ(closer.GetPendingCount(), 0u);
  for (sys::SysTcpSocket& peer : silent) {
    size_t got = 0;
    char c;
    EXPECT_NE(peer.Receive(&c, 1, kWaitMs, &got), sys::SysNetResult::kOk);  // the end, not data
  }
}

TEST_F(XConnectionCloserTest, DestructionGivesHeldConnectionsTheirTime) {
  sys::SysTcpSocket peer;
  const uint32_t uLiveBefore = XTcpConnection::c_class.GetInstanceCount();
  {
    XConnectionCloser closer(50);
    closer.Hand(AcceptPeer(peer));
    closer.Hand(listener.Detach());  // a listener closes at once
  }
  EXPECT_EQ(XTcpConnection::c_class.GetInstanceCount(), uLiveBefore - 1);
}

TEST(XTcpConnectionClassTest, ClassIdIsTheRegisteredOne) {
  GUID expected{};
  ASSERT_TRUE(sys::GuidFromString("4FAE79CF-45D0-46AD-BEB6-32F659AFA6D6", expected));
  EXPECT_EQ(CLSID_XTcpConnection, expected);
  EXPECT_EQ(*XTcpConnection::c_class.GetClassId(), expected);
  ASSERT_TRUE(sys::GuidFromString("06F98049-462A-44E6-9006-7B159E6A4EE3", expected));
  EXPECT_EQ(*XIp4Address::c_class.GetClassId(), expected);
}

}  // namespace
