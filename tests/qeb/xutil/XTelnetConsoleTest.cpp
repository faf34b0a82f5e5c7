#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qeb/xutil/BlockingSocket.h"
#include "qeb/xutil/XTelnetConsole.h"
#include "sys/base/SysClock.h"
#include "tests/qeb/xutil/NetTestSupport.h"

namespace {

const char kBanner[] = "QEB Telnet Server V0.0.1\r\n\r\n\r\n";

bool WaitForClient(const XTelnetConsole& c, bool bWanted) {
  for (int i = 0; i < 500; ++i) {
    if (c.HasClient() == bWanted) return true;
    sys::SleepMillis(10);
  }
  return false;
}

class XTelnetConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(console, nullptr);
    console->AddRef();
    ASSERT_EQ(console->Start(0), S_OK);
  }
  void TearDown() override { console->Release(); }

  void Connect(sys::SysTcpSocket& s) {
    ASSERT_TRUE(s.Connect("127.0.0.1", console->GetPort(), nettest::kWaitMs));
    std::string text;
    nettest::ReadUntil(s, ">", &text);
    EXPECT_EQ(text, std::string(kBanner) + ">");
  }

  void SendLine(sys::SysTcpSocket& s, const std::string& line) {
    ASSERT_EQ(s.SendAll(line.data(), line.size(), nettest::kWaitMs), sys::SysNetResult::kOk);
  }

  XTelnetConsole* console = XTelnetConsole::Create();
};

TEST_F(XTelnetConsoleTest, WritesReachTheClientOnlyWhileConnected) {
  uint32_t written = 7;
  EXPECT_EQ(console->Write("x", 1, &written), E_FAIL);
  EXPECT_EQ(written, 0u);
  sys::SysTcpSocket s;
  Connect(s);
  ASSERT_TRUE(WaitForClient(*console, true));
  EXPECT_EQ(console->Write("log text", 8, &written), S_OK);
  EXPECT_EQ(written, 8u);
  EXPECT_EQ(nettest::ReadUntil(s, "log text"), "log text");
  uint32_t read = 3;
  char buf[4];
  EXPECT_EQ(console->Read(buf, 4, &read), E_NOTIMPL);
}

TEST_F(XTelnetConsoleTest, ExitEndsTheSessionButCapitalsDoNot) {
  sys::SysTcpSocket s;
  Connect(s);
  SendLine(s, "EXIT\r\n");
  // The line is echoed and a new prompt follows.
  EXPECT_EQ(nettest::ReadUntil(s, "EXIT\r\n>"), "EXIT\r\n>");
  SendLine(s, "look\n");  // a bare line feed ends a line too
  EXPECT_EQ(nettest::ReadUntil(s, "look\n>"), "look\n>");
  SendLine(s, "exit now\r\n");
  EXPECT_EQ(nettest::ReadAll(s), "exit now\r\n");  // echo, then the console closes
  ASSERT_TRUE(WaitForClient(*console, false));
  // The next client is accepted.
  sys::SysTcpSocket next;
  Connect(next);
}

TEST_F(XTelnetConsoleTest, AClientThatLeavesIsDropped) {
  {
    sys::SysTcpSocket s;
    Connect(s);
    ASSERT_TRUE(WaitForClient(*console, true));
  }
  ASSERT_TRUE(WaitForClient(*console, false));
  sys::SysTcpSocket next;
  Connect(next);
}

TEST(BlockingSocketTest, ReadLineKeepsTheRestAndCutsLongLines) {
  sys::SysTcpSocket listener, client, accepted;
  ASSERT_TRUE(listener.Listen(0, 1));
  ASSERT_TRUE(client.Connect("127.0.0.1", listener.LocalPort(), nettest::kWaitMs));
  ASSERT_EQ(listener.Accept(accepted, nettest::kWaitMs), sys::SysNetResult::kOk);
  BlockingSocket b(std::move(accepted));
  std::string text = "first\r\nsecond line\nthird";
  ASSERT_EQ(client.SendAll(text.data(), text.size(), nettest::kWaitMs), sys::SysNetResult::kOk);
  char line[8];
  EXPECT_EQ(b.ReadLine(line, sizeof(line), 5), 5u);
  EXPECT_STREQ(line, "first");
  EXPECT_EQ(b.ReadLine(line, sizeof(line), 5), 7u);  // cut to the buffer
  EXPECT_STREQ(line, "second ");
  EXPECT_THROW(b.ReadLine(line, sizeof(line), 0), XBlockingSocketException);  // "third" has no end yet
  char rest[16] = {};
  client.Close();
  EXPECT_EQ(b.ReadResponse(rest, sizeof(rest), 1), 5u);
  EXPECT_EQ(std::string(rest, 5), "third");
  try {
    b.Receive(rest, 1, 0);
    b.ReadLine(line, sizeof(line), 1);
    FAIL() << "a closed peer must raise";
  } catch (const XBlockingSocketException& e) {
    EXPECT_STREQ(e.what(), "ReadHeaderLine");
  }
}

TEST(BlockingSocketTest, AnEmptyLineEndedByABareLineFeedIsEmpty) {
  sys::SysTcpSocket listener, client, accepted;
  ASSERT_TRUE(listener.Listen(0, 1));
  ASSERT_TRUE(client.Connect("127.0.0.1", listener.LocalPort(), nettest::kWaitMs));
  ASSERT_EQ(listener.Accept(accepted, nettest::kWaitMs), sys::SysNetResult::kOk);
  BlockingSocket b(std::move(accepted));
  const std::string text = "\n\r\nnext\n";
  ASSERT_EQ(client.SendAll(text.data(), text.size(), nettest::kWaitMs), sys::SysNetResult::kOk);
  char line[16];
  std::memset(line, 'x', sizeof(line));
  EXPECT_EQ(b.ReadLine(line, sizeof(line), 5), 0u);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(b.ReadLine(line, sizeof(line), 5), 0u);
  EXPECT_EQ(b.ReadLine(line, sizeof(line), 5), 4u);
  EXPECT_STREQ(line, "next");
}

}  // namespace
