/*
 * Drives the telnet console through real loopback connections, with server and client on the same
 * thread. The server moves only when it is polled, so the helpers alternate polling with short
 * reads or sleeps, up to a fixed number of rounds. A test registers services, connects, picks one
 * from the menu by its key and then uses the static calls with the service's id. All server state
 * is static, so the fixture starts and stops it around each test and takes back the services it
 * registered.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qeb/xnet/XConnectionCloser.h"
#include "qeb/xutil/TelnetObject.h"
#include "sys/base/SysClock.h"
#include "tests/qeb/xutil/NetTestSupport.h"

namespace {

// Two telnet requests of three bytes each: do suppress go-ahead, and will echo. The server sends
// them ahead of any text.
const std::string kNegotiation = "\xff\xfd\x03\xff\xfb\x01";

class TelnetObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system choose a free one, so a test does not collide with a server already
    // running. GetPort tells the real number once started.
    TelnetObject::SetPort(0);
    TelnetObject::Start();
    ASSERT_TRUE(TelnetObject::IsStarted());
    ASSERT_NE(TelnetObject::GetPort(), 0);
  }
  void TearDown() override {
    // The service table is static too. Services left in it would shift the ids and menu keys that
    // the next test counts on.
    for (int32_t id : ids) TelnetObject::UnregisterService(static_cast<uint32_t>(id));
    TelnetObject::Stop();
    TelnetObject::SetPort(TelnetObject::kDefaultPort);
  }

  int32_t Register(const char* name) {
    int32_t id = TelnetObject::RegisterService(name);
    ids.push_back(id);
    return id;
  }

  // Polls until the client has received text holding `wanted`.
  std::string PollUntil(sys::SysTcpSocket& s, const std::string& wanted, std::string* pSoFar = nullptr) {
    // Text is added to what the caller passes in, and the search covers all of it. A string that
    // already holds the wanted text returns without polling, so it must be cleared before waiting
    // for the same words again.
    std::string local;
    std::string& out = pSoFar ? *pSoFar : local;
    // 500 rounds of at most 10 ms in Receive bound the wait to about five seconds.
    for (int i = 0; i < 500 && out.find(wanted) == std::string::npos; ++i) {
      TelnetObject::Poll();
      char buf[4096];
      size_t got = 0;
      if (s.Receive(buf, sizeof(buf), 10, &got) == sys::SysNetResult::kOk) out.append(buf, got);
    }
    return out;
  }

  std::unique_ptr<sys::SysTcpSocket> Connect() {
    auto s = std::make_unique<sys::SysTcpSocket>();
    EXPECT_TRUE(s->Connect("127.0.0.1", TelnetObject::GetPort(), nettest::kWaitMs));
    // Waits for the last line of the menu, so that a later search does not find this first menu.
    std::string text = PollUntil(*s, "Q. Disconnect");
    EXPECT_EQ(text.substr(0, kNegotiation.size()), kNegotiation);
    return s;
  }

  void Type(sys::SysTcpSocket& s, const std::string& text) {
    ASSERT_EQ(s.SendAll(text.data(), text.size(), nettest::kWaitMs), sys::SysNetResult::kOk);
  }

  template <typename F>
  bool PollFor(F done) {
    // The server is polled before each check, and the condition may itself call the server. A
    // condition that stays false gives up after 500 rounds.
    for (int i = 0; i < 500; ++i) {
      TelnetObject::Poll();
      if (done()) return true;
      sys::SleepMillis(5);
    }
    return false;
  }

  std::vector<int32_t> ids;
};

TEST_F(TelnetObjectTest, MenuListsServicesAndALetterAttaches) {
  std::vector<int32_t> all;
  // Keys 0 to 9 pick the first ten services and letters follow, so eleven are needed to reach the
  // key a, which is id 10.
  for (int i = 0; i < 11; ++i) all.push_back(Register(("svc" + std::to_string(i)).c_str()));
  ASSERT_EQ(all[10], 10);
  auto s = Connect();
  std::string text;
  Type(*s, "g");  // not a key: the menu is drawn again
  PollUntil(*s, "a. svc10", &text);
  EXPECT_NE(text.find("You are connected to the Quorla telnet server V0.1"), std::string::npos);
  EXPECT_NE(text.find("\x1b[1;37ma. svc10\r\n\x1b[m"), std::string::npos);
  EXPECT_NE(text.find("\x1b[0;37mb. <no service available>\r\n\x1b[m"), std::string::npos);
  // The capital picks the same service as the small letter shown in the menu.
  Type(*s, "A");
  text.clear();
  PollUntil(*s, "Press Ctrl+C", &text);
  EXPECT_NE(text.find("You have connected to the service : "), std::string::npos);
  EXPECT_NE(text.find("svc10\r\n"), std::string::npos);
  EXPECT_TRUE(TelnetObject::HasClient(10));
  // The news of a connection is handed out once: the first call takes it and the second finds
  // nothing.
  EXPECT_TRUE(TelnetObject::TakeConnected(10));
  EXPECT_FALSE(TelnetObject::TakeConnected(10));
  EXPECT_TRUE(TelnetObject::GetScreenFlag(10));

  // Line editing: 'ls', backspace, 'a', Enter queues "la".
  Type(*s,
       "ls\x08"
       "a\r\n");
  ASSERT_TRUE(PollFor([] { return TelnetObject::HasCommand(10); }));
  EXPECT_EQ(TelnetObject::PopCommand(10), std::optional<std::string>("la"));
  EXPECT_EQ(TelnetObject::PopCommand(10), std::nullopt);

  // The 2 is the colour, not a length, and appears as 32 in the escape sequence. The line feed in
  // the text becomes a full line end and SendLine adds another.
  TelnetObject::SendLine(10, "hi\n", 2);
  EXPECT_NE(PollUntil(*s, "\x1b[1;32mhi\r\n\r\n\x1b[m").find("\x1b[1;32mhi\r\n\r\n\x1b[m"),
            std::string::npos);

  // Ctrl+C returns to the menu.
  Type(*s, "\x03");
  // Leaving for the menu frees the service but keeps the connection, which the menu drawn next
  // proves.
  ASSERT_TRUE(PollFor([] { return !TelnetObject::HasClient(10); }));
  EXPECT_FALSE(TelnetObject::GetScreenFlag(10));
  PollUntil(*s, "Q. Disconnect");
  // 'q' says goodbye and disconnects.
  Type(*s, "q");
  text.clear();
  PollUntil(*s, "goodbye", &text);
  EXPECT_NE(text.find("Server shutting down - goodbye!"), std::string::npos);
  // Reads until the server closes, to be sure that no menu follows the goodbye.
  EXPECT_EQ(nettest::ReadAll(*s, 2000).find("Q. Disconnect"), std::string::npos);
}

// A peer that sends many keys that pick nothing gets the menu once for them,
// not once per key: what it receives stays within a bound of what it sent.
TEST_F(TelnetObjectTest, KeysThatPickNothingGetTheMenuOncePerRead) {
  Register("svc");
  auto s = Connect();
  Type(*s, std::string(200, 'g'));
  std::string text;
  PollUntil(*s, "Q. Disconnect", &text);
  // Whatever is still on its way arrives within a few more polls.
  for (int i = 0; i < 20; ++i) {
    TelnetObject::Poll();
    char buf[4096];
    size_t got = 0;
    if (s->Receive(buf, sizeof(buf), 10, &got) == sys::SysNetResult::kOk) text.append(buf, got);
  }
  size_t uMenus = 0;
  // Counts every menu by its last line. The search resumes one character on, so the same match is
  // not found twice.
  for (size_t at = text.find("Q. Disconnect"); at != std::string::npos;
       at = text.find("Q. Disconnect", at + 1))
    ++uMenus;
  EXPECT_GE(uMenus, 1u);
  // 200 keys arrive in at most a couple of reads.
  EXPECT_LE(uMenus, 2u) << text.size() << " bytes back for 200";
}

TEST_F(TelnetObjectTest, TheSeventeenthClientIsTurnedAway) {
  std::vector<std::unique_ptr<sys::SysTcpSocket>> clients;
  // The vector keeps all the connections open, so each place stays taken when the extra client
  // arrives.
  for (uint32_t i = 0; i < TelnetObject::kMaxServices; ++i) clients.push_back(Connect());
  sys::SysTcpSocket extra;
  ASSERT_TRUE(extra.Connect("127.0.0.1", TelnetObject::GetPort(), nettest::kWaitMs));
  std::string text = PollUntil(extra, "Access Denied");
  EXPECT_EQ(text, kNegotiation + "\x1b[1;31m** ERROR ** Access Denied\r\n\x1b[m");
  EXPECT_EQ(nettest::ReadAll(extra, 2000), "");  // and closed
}

TEST_F(TelnetObjectTest, OverlongLinesReportTheCut) {
  int32_t id = Register("long");
  auto s = Connect();
  // The id doubles as the menu key, which holds for ids below 10.
  Type(*s, std::to_string(id));
  ASSERT_TRUE(PollFor([id] { return TelnetObject::HasClient(static_cast<uint32_t>(id)); }));
  // 300 characters exceed the 255 that a command can hold. The cut command is still delivered, and
  // the client is told about it.
  Type(*s, std::string(300, 'z') + "\r\n");
  ASSERT_TRUE(PollFor([id] { return TelnetObject::HasCommand(static_cast<uint32_t>(id)); }));
  std::optional<std::string> c = TelnetObject::PopCommand(static_cast<uint32_t>(id));
  ASSERT_TRUE(c);
  EXPECT_LE(c->size(), 255u);
  std::string text = PollUntil(*s, "did not fit in the buffer.");
  EXPECT_NE(text.find("The last command received was too big to fit in the receive buffer."),
            std::string::npos);
  EXPECT_NE(text.find("A spurious command may now be processed."), std::string::npos);
}

TEST_F(TelnetObjectTest, ClientsThatLeaveAreDroppedAndQueriesBeforeStartDoNothing) {
  int32_t id = Register("drop");
  {
    auto s = Connect();
    Type(*s, std::to_string(id));
    ASSERT_TRUE(PollFor([id] { return TelnetObject::HasClient(static_cast<uint32_t>(id)); }));
  }
  ASSERT_TRUE(PollFor([id] {
    // HasInput is called for its reading of the connection, through which the closed end is
    // noticed. Its answer does not matter here.
    TelnetObject::HasInput(static_cast<uint32_t>(id));
    return !TelnetObject::HasClient(static_cast<uint32_t>(id));
  }));
  // Ids beyond the last service are answered with false or 0 instead of reaching outside the
  // table.
  EXPECT_FALSE(TelnetObject::HasClient(16));
  EXPECT_EQ(TelnetObject::GetKey(99), 0);
  TelnetObject::Stop();
  EXPECT_EQ(TelnetObject::RegisterService("late"), -1);
  EXPECT_FALSE(TelnetObject::HasCommand(static_cast<uint32_t>(id)));
  // Started again so that the fixture's clean-up finds the running server it expects.
  TelnetObject::Start();
}

TEST_F(TelnetObjectTest, WhatIsTypedRightAfterThePickReachesTheService) {
  for (int i = 0; i < 11; ++i) Register(("svc" + std::to_string(i)).c_str());
  auto s = Connect();
  Type(*s, "als -l\r\n");  // 'a' picks service 10, the rest is its first command
  ASSERT_TRUE(PollFor([] { return TelnetObject::HasCommand(10); }));
  EXPECT_EQ(TelnetObject::PopCommand(10), std::optional<std::string>("ls -l"));
}

TEST_F(TelnetObjectTest, EveryHundredthReadSendsTheKeepAlive) {
  int32_t id = Register("alive");
  auto s = Connect();
  Type(*s, std::to_string(id));
  ASSERT_TRUE(PollFor([id] { return TelnetObject::HasClient(static_cast<uint32_t>(id)); }));
  PollUntil(*s, "Press Ctrl+C to return to the menu");
  char buf[64];
  size_t got = 0;
  // Each HasInput counts as one read. The short time-out after 99 of them shows that nothing was
  // sent yet, and the hundredth call brings the three bytes.
  for (int i = 0; i < 99; ++i) EXPECT_FALSE(TelnetObject::HasInput(static_cast<uint32_t>(id)));
  EXPECT_EQ(s->Receive(buf, sizeof(buf), 50, &got), sys::SysNetResult::kTimeout);
  EXPECT_FALSE(TelnetObject::HasInput(static_cast<uint32_t>(id)));
  std::string text;
  nettest::ReadUntil(*s, "\xff\xfb\x01", &text);
  EXPECT_EQ(text, "\xff\xfb\x01");
}

TEST_F(TelnetObjectTest, AClientThatLingersAfterLeavingDoesNotHoldUpTheOthers) {
  XConnectionCloser& closer = XConnectionCloser::GetInstance();
  // The closer is shared by the whole program. Connections left by earlier tests must be gone
  // first, or the count of 1 below would not hold.
  ASSERT_TRUE(closer.Drain(nettest::kWaitMs));
  int32_t id = Register("busy");
  // This client says goodbye but never closes its end.
  auto lingering = Connect();
  Type(*lingering, "q");
  PollUntil(*lingering, "goodbye");
  EXPECT_EQ(nettest::ReadAll(*lingering, 2000).find("Q. Disconnect"), std::string::npos);  // our end came
  // Its connection waits for it with the closer, not in the console's poll.
  EXPECT_EQ(closer.GetPendingCount(), 1u);

  // Meanwhile another client is served.
  auto s = Connect();
  Type(*s, std::to_string(id));
  ASSERT_TRUE(PollFor([id] { return TelnetObject::HasClient(static_cast<uint32_t>(id)); }));
  Type(*s, "status\r");
  ASSERT_TRUE(PollFor([id] { return TelnetObject::HasCommand(static_cast<uint32_t>(id)); }));
  EXPECT_EQ(TelnetObject::PopCommand(static_cast<uint32_t>(id)), std::optional<std::string>("status"));
  // Serving the second client neither waited for the lingering one nor dropped it.
  EXPECT_EQ(closer.GetPendingCount(), 1u);

  // Once the client closes its end, the closer can let go of the connection and the drain
  // succeeds.
  lingering->Close();
  EXPECT_TRUE(closer.Drain(nettest::kWaitMs));
}

TEST(TelnetObjectTextTest, ColourTextAndBuilders) {
  // A lone line feed gains its carriage return, while one that already has it is not doubled.
  // Colour 3 gives 33.
  EXPECT_EQ(TelnetObject::ColourText("a\nb\r\nc", 3), "\x1b[1;33ma\r\nb\r\nc\x1b[m");
  std::string s;
  // Colour 9 gives the plain reset instead of a colour code, and the last argument adds the line
  // end.
  TelnetObject::AppendInt(s, -5, 9, true);
  EXPECT_EQ(s, "\x1b[m-5\r\n\x1b[m");
  s.clear();
  TelnetObject::AppendVector(s, 1.0f, 2.0f, 3.5f, 0);
  EXPECT_EQ(s, "\x1b[0;30m(1.000000,2.000000,3.500000)\x1b[m");
  s.clear();
  // Takes the column first and counts from 0, whereas the terminal wants the row first and counts
  // from 1: column 0, row 4 becomes 5;1.
  TelnetObject::AppendCursor(s, 0, 4);
  EXPECT_EQ(s, "\x1b[5;1H");
}

}  // namespace
