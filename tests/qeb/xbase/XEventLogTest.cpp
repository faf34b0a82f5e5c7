/*
 * Feeds the event log and inspects what arrives at a recording receiver. Names turn into numeric
 * tokens, posts pass a token and optional bytes to the installed callback, and building or
 * shutting down the log adds events of its own. The callback, the clock and the running state
 * belong to the process and not to a log object, so each test must undo what it sets. Time stamp
 * pacing and the decoding of buffered records are checked as well.
 */
#include "qeb/xbase/XEventLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XConfigDb.h"

namespace {

// Holds a copy of the bytes, so it stays valid after the callback returns. bNullData keeps a null
// pointer distinct from empty data.
struct XEvent {
  uint16_t uToken;
  std::string strData;
  bool bNullData;
  uint32_t uLength;
};

class XReceiver : public IXLogEventCallback {
 public:
  void OnEvent(uint16_t uToken, const void* pData, uint32_t uLength) override {
    const bool bNull = pData == nullptr;
    // The closing call passes kClosingLength as a marker, not as a byte count, so nothing may be
    // copied for it.
    const uint32_t uCopy = (bNull || uLength == XEventLog::kClosingLength) ? 0 : uLength;
    m_Events.push_back({uToken, std::string(static_cast<const char*>(pData), bNull ? 0 : uCopy), bNull, uLength});
  }
  std::vector<XEvent> m_Events;
};

// Each test installs its own receiver and ends the event log it built.
class XEventLogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Must come before Shutdown, which sends a closing call to any installed receiver; by now the
    // receiver has been destroyed.
    XEventLog::SetCallback(nullptr);  // the receivers lived in the test bodies
    XEventLog::Shutdown();
  }
};

}  // namespace

TEST_F(XEventLogTest, NamesAreRegisteredOnce) {
  const uint16_t uMarker = XEventLog::RegisterEvent("EventLog.Marker");
  EXPECT_EQ(XEventLog::RegisterEvent("EventLog.Marker"), uMarker);
  const uint32_t uCount = XEventLog::GetEventCount();
  // Static because the name has to outlive the test: the process-wide table still refers to it
  // later.
  static const char kNewName[] = "Test.EventLog.NewName";
  const uint16_t uNew = XEventLog::RegisterEvent(kNewName);
  // Tokens are handed out in sequence, so a new name receives the count from before its
  // registration.
  EXPECT_EQ(uNew, uCount);
  EXPECT_EQ(XEventLog::GetEventCount(), uCount + 1);
  EXPECT_STREQ(XEventLog::GetEventName(uNew), kNewName);

  QebAssertCapture capture;
  // The count is one past the last valid token.
  EXPECT_EQ(XEventLog::GetEventName(static_cast<uint16_t>(XEventLog::GetEventCount())), nullptr);
  EXPECT_TRUE(capture.HasExpression("uEventToken < s_LogData.m_uRegisteredEventCount"));
}

TEST_F(XEventLogTest, PostsReachTheReceiverOnlyWhileTheLogRuns) {
  XReceiver receiver;
  XEventLog::SetTimeStamp(0);  // no pacing stamp falls into this test
  XEventLog::SetCallback(&receiver);
  XEventLog::Marker("before");  // nothing builds the log yet: posts do nothing
  EXPECT_TRUE(receiver.m_Events.empty());

  // Construction starts the log and posts the start event, which carries no data.
  XEventLog log;
  EXPECT_EQ(log.GetHeader()[0], 0xBEEF1024u);
  EXPECT_EQ(log.GetHeader()[1], 0xDEAFBABEu);
  EXPECT_EQ(log.GetHeader()[3], 0x98761234u);
  EXPECT_EQ(log.GetEnableSetting(), 1);
  EXPECT_EQ(log.GetBufferSizeSetting(), 65536);
  EXPECT_EQ(log.GetUseHighMemorySetting(), 1);
  ASSERT_EQ(receiver.m_Events.size(), 1u);
  EXPECT_EQ(receiver.m_Events[0].uToken, XEventLog::GetStartToken());
  EXPECT_TRUE(receiver.m_Events[0].bNullData);

  XEventLog::Marker("mark");
  XEventLog::OpenBracket("open");
  // The two pieces arrive as one event, "abcd" with length 4.
  XEventLog::PostDataText(XEventLog::GetCloseBracketToken(), "ab", 2, "cd");
  // In buffered records bit 15 of the token says that data follows, so it cannot be part of a
  // token's number.
  XEventLog::PostData(0x8000u | XEventLog::GetMarkerToken(), "x", 1);  // bit 15 is cleared
  ASSERT_EQ(receiver.m_Events.size(), 5u);
  EXPECT_EQ(receiver.m_Events[1].uToken, XEventLog::GetMarkerToken());
  EXPECT_EQ(receiver.m_Events[1].strData, "mark");
  EXPECT_EQ(receiver.m_Events[2].uToken, XEventLog::GetOpenBracketToken());
  EXPECT_EQ(receiver.m_Events[3].strData, "abcd");
  EXPECT_EQ(receiver.m_Events[3].uLength, 4u);
  EXPECT_EQ(receiver.m_Events[4].uToken, XEventLog::GetMarkerToken());

  XEventLog::Shutdown();
  // Five events so far, then the end event and the closing call.
  ASSERT_EQ(receiver.m_Events.size(), 7u);
  EXPECT_EQ(receiver.m_Events[5].uToken, XEventLog::GetEndToken());
  EXPECT_EQ(receiver.m_Events[6].uToken, 0xFFFF);
  EXPECT_TRUE(receiver.m_Events[6].bNullData);
  EXPECT_EQ(receiver.m_Events[6].uLength, 0xDEADu);
  XEventLog::Marker("after");
  EXPECT_EQ(receiver.m_Events.size(), 7u);
}

TEST_F(XEventLogTest, ShutdownAlwaysSendsTheClosingCall) {
  XReceiver receiver;
  XEventLog::SetCallback(&receiver);
  // The closing call comes even so, but without an end event before it.
  XEventLog::Shutdown();  // no log was ever started
  ASSERT_EQ(receiver.m_Events.size(), 1u);
  EXPECT_EQ(receiver.m_Events[0].uToken, 0xFFFF);
  EXPECT_EQ(receiver.m_Events[0].uLength, 0xDEADu);
}

TEST_F(XEventLogTest, TimeStampsArePacedEveryHundredPosts) {
  // Static because the clock function captures nothing and can reach only static storage.
  static uint32_t s_uClock = 0;
  XEventLog::SetClock([] { return s_uClock; });
  XReceiver receiver;
  XEventLog log;
  // Installed after the log is built, so the start event is not recorded.
  XEventLog::SetCallback(&receiver);
  auto stamps = [&] {
    std::vector<uint32_t> times;
    for (const XEvent& event : receiver.m_Events)
      if (event.uToken == XEventLog::GetTimeStampToken()) {
        const auto* p = reinterpret_cast<const uint8_t*>(event.strData.data());
        // Rebuilds the time from four bytes, lowest first: 1000 arrives as E8 03 00 00. The top
        // byte is cast before its shift because a promoted int would be shifted into its sign bit
        // from 128 up.
        times.push_back(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
      }
    return times;
  };

  // The 100th post after a stamp brings a new stamp first.
  s_uClock = 1000;
  // Sets the last stamp to 990 and restarts the count. The 100th post then finds the clock at
  // 1000, 10 ms on, and sends the new stamp ahead of itself.
  XEventLog::SetTimeStamp(990);
  for (int i = 0; i < 99; ++i) XEventLog::PostToken(XEventLog::GetMarkerToken());
  EXPECT_TRUE(stamps().empty());
  receiver.m_Events.clear();
  XEventLog::PostToken(XEventLog::GetMarkerToken());
  ASSERT_EQ(receiver.m_Events.size(), 2u);
  EXPECT_EQ(receiver.m_Events[0].uToken, XEventLog::GetTimeStampToken());
  EXPECT_EQ(stamps(), std::vector<uint32_t>{1000});
  EXPECT_EQ(receiver.m_Events[1].uToken, XEventLog::GetMarkerToken());

  // Less than 3 ms later: no stamp, and the next try comes 50 posts later.
  receiver.m_Events.clear();
  s_uClock = 1002;
  // The 100th of these posts tries for a stamp but is only 2 ms past 1000. The retry falls on the
  // 50th post after it, where 1003 is exactly 3 ms on and is enough.
  for (int i = 0; i < 100; ++i) XEventLog::PostToken(XEventLog::GetMarkerToken());
  EXPECT_TRUE(stamps().empty());
  s_uClock = 1003;
  for (int i = 0; i < 49; ++i) XEventLog::PostToken(XEventLog::GetMarkerToken());
  EXPECT_TRUE(stamps().empty());
  XEventLog::PostToken(XEventLog::GetMarkerToken());
  EXPECT_EQ(stamps(), std::vector<uint32_t>{1003});

  // An explicit request ignores the pacing and repeats the same time.
  XEventLog::PostTimeStamp();
  EXPECT_EQ(stamps(), (std::vector<uint32_t>{1003, 1003}));
  // Puts the default clock back, since the replacement would otherwise stay for later tests.
  XEventLog::SetClock(nullptr);
}

TEST_F(XEventLogTest, BufferedRecordsDecodeAndTruncatedOnesAreDropped) {
  XReceiver receiver;
  // Each record starts with a two-byte token, low byte first. A set top bit announces a length
  // byte and data, so 06 80 is token 6 with data; a length byte of FF means that a two-byte length
  // follows.
  const uint8_t records[] = {
      0x05, 0x00,                    // token 5, no data
      0x06, 0x80, 0x02, 'h', 'i',    // token 6, 2 bytes
      0x07, 0x80, 0xFF, 0x03, 0x00,  // token 7, long length 3
      'a',  'b',  'c',
      0x08, 0x80, 0x09, 'x',         // token 8 claims 9 bytes: truncated
  };
  const uint32_t uDecoded = XEventLog::DecodeRecords(records, sizeof(records), &receiver);
  // The result is the number of bytes consumed by whole records, 2 + 5 + 8; the four bytes of the
  // truncated one are not counted.
  EXPECT_EQ(uDecoded, 15u);
  ASSERT_EQ(receiver.m_Events.size(), 3u);
  EXPECT_EQ(receiver.m_Events[0].uToken, 5);
  EXPECT_TRUE(receiver.m_Events[0].bNullData);
  EXPECT_EQ(receiver.m_Events[1].strData, "hi");
  EXPECT_EQ(receiver.m_Events[2].uToken, 7);
  EXPECT_EQ(receiver.m_Events[2].strData, "abc");
  // One byte cannot hold a token, so nothing is consumed.
  EXPECT_EQ(XEventLog::DecodeRecords(records, 1, &receiver), 0u);
}
