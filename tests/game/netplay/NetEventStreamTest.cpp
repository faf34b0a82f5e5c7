// A turn's event stream between two devices of one session: what the
// sender sends tick by tick, and what the receiver keeps, holds back and
// hands out in the frame the events carry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/netplay/NetEventStream.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"

namespace {

using namespace NetEventPacket;

// The log sink is a plain function without a context pointer, so its lines go to a global, which
// the fixture empties before each test.
std::vector<std::string> g_NetEventStreamLog;
void NetEventStreamLogSink(int32_t, const char* pszCategory, const char* pszText) {
  g_NetEventStreamLog.push_back(std::string(pszCategory) + ": " + pszText);
}

struct Applied {
  int32_t iType;
  std::vector<uint8_t> data;
};

class Recorder final : public NetEventStream::Sink {
 public:
  void ApplyEvent(int32_t iType, const uint8_t* pData, uint32_t uLength) override {
    // The bytes are copied so that a test can still compare them after the call has returned. A
    // small event has length 0 and leaves an empty vector.
    events.push_back({iType, std::vector<uint8_t>(pData, pData + uLength)});
  }
  std::vector<Applied> events;
};

// Device 0 sends and device 1 receives, both in this process. The devices are declared before the
// streams, so they exist before the streams are given their confabs and are destroyed after them.
class NetEventStreamTest : public ::testing::Test {
 protected:
  NetEventStreamTest() : devices({1, 1}) {
    sender.SetConfab(devices.confabs[0]);
    receiver.SetConfab(devices.confabs[1]);
    g_NetEventStreamLog.clear();
    GameApp::SetLogSink(&NetEventStreamLogSink);
  }
  // The sink is taken out again so that later tests do not log into this fixture's list.
  ~NetEventStreamTest() override { GameApp::SetLogSink(nullptr); }

  // The pages of that form waiting on the receiving device, taken out.
  std::vector<QebPlatform::Docket> Waiting(const char* pszForm) {
    std::vector<QebPlatform::Docket> pages;
    // Receiving removes the page from the device, and an invalid docket ends the loop. A test can
    // therefore also call this to lose packets before the receiver sees them.
    for (QebPlatform::Docket page = devices.confabs[1].Receive(pszForm); page.IsValid();
         page = devices.confabs[1].Receive(pszForm))
      pages.push_back(page);
    return pages;
  }
  static std::vector<uint8_t> Bytes(const QebPlatform::Docket& page) {
    QebPlatform::DataBuffer buffer;
    EXPECT_TRUE(page.GetBuffer("Data", buffer));
    const QebPlatform::DataBuffer& bytes = buffer;
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + bytes.GetCount());
  }
  // A raw "EventData" page of those bytes, from the sending device.
  void SendRaw(const char* pszForm, const std::vector<uint8_t>& bytes) {
    // The bytes bypass the sender's own writers, so malformed packets can reach the receiver. A
    // failed assertion in here leaves this helper but not the test that called it.
    QebPlatform::Docket page = devices.confabs[0].CreateDocket(pszForm);
    QebPlatform::DataBuffer buffer;
    buffer.SetCount(static_cast<uint32_t>(bytes.size()));
    for (uint32_t i = 0; i < bytes.size(); ++i) buffer.GetMutable(i) = bytes[i];
    ASSERT_TRUE(page.SetBuffer("Data", buffer));
    ASSERT_TRUE(devices.confabs[0].Send(page));
  }

  lobby_support::Devices devices;
  NetEventStream sender;
  NetEventStream receiver;
};

TEST_F(NetEventStreamTest, QuietTicksSendNothingUntilTheThirtySecondSendsAHeartbeat) {
  // Ticks 1 to 31 are counted but send nothing; the 32nd quiet tick sends an input event without
  // payload, which carries the frame and sequence 0.
  for (int32_t iTick = 1; iTick <= 31; ++iTick) sender.SendInputFrame(iTick);
  EXPECT_TRUE(Waiting("EventSmall").empty());
  EXPECT_TRUE(Waiting("EventData").empty());
  sender.SendInputFrame(32);
  std::vector<QebPlatform::Docket> small = Waiting("EventSmall");
  ASSERT_EQ(small.size(), 1u);
  uint64_t uHeader = 0;
  ASSERT_TRUE(small[0].GetUint64("Header", uHeader));
  EXPECT_EQ(uHeader, MakeSmallHeader(kType_Input, 32, 0));
  // A tick with input leaves the count where it was; the next heartbeat
  // follows 31 counted quiet ticks again.
  EXPECT_TRUE(sender.OnLocalInput(3, 1.0f, true));
  sender.SendInputFrame(33);
  EXPECT_EQ(Waiting("EventData").size(), 1u);
  // Ticks 34 to 64 are again 31 quiet ones, so the next heartbeat is due at 65.
  for (int32_t iTick = 34; iTick <= 64; ++iTick) sender.SendInputFrame(iTick);
  EXPECT_TRUE(Waiting("EventSmall").empty());
  sender.SendInputFrame(65);
  small = Waiting("EventSmall");
  ASSERT_EQ(small.size(), 1u);
  ASSERT_TRUE(small[0].GetUint64("Header", uHeader));
  // The sequence is 2 because the input packet of tick 33 took number 1: small and data events
  // share one count.
  EXPECT_EQ(uHeader, MakeSmallHeader(kType_Input, 65, 2));
}

TEST_F(NetEventStreamTest, OnlyChangesOfRecordedChannelsTravelAndFiftyOneFillATick) {
  EXPECT_FALSE(sender.OnLocalInput(5, 0.0f, true));  // already 0
  // The return value tells whether a record was added for sending, not whether the channel's value
  // changed.
  EXPECT_FALSE(sender.OnLocalInput(6, 0.5f, false));  // not recorded: the value only
  EXPECT_EQ(sender.GetChannelValue(6), 0.5f);
  EXPECT_EQ(sender.GetInputFrameUsed(), 0u);
  // A record takes 5 bytes and 51 of them make 255, the most the one-byte length can state. The
  // values keep rising, so every call is a change for its channel and adds a record.
  for (uint32_t i = 0; i < 51; ++i) EXPECT_TRUE(sender.OnLocalInput(i % 2, static_cast<float>(i + 1), true)) << i;
  EXPECT_EQ(sender.GetInputFrameUsed(), 255u);
  // The local value is updated even though the record finds no room in this tick's packet.
  EXPECT_FALSE(sender.OnLocalInput(2, 9.0f, true));  // the 52nd does not fit
  EXPECT_EQ(sender.GetChannelValue(2), 9.0f);
  sender.SendInputFrame(7);
  EXPECT_EQ(sender.GetInputFrameUsed(), 0u);
  const std::vector<QebPlatform::Docket> data = Waiting("EventData");
  ASSERT_EQ(data.size(), 1u);
  const std::vector<uint8_t> bytes = Bytes(data[0]);
  // 9 bytes of head and 255 of payload.
  ASSERT_EQ(bytes.size(), 264u);
  EXPECT_EQ(bytes[8], 255);
  // The last record: channel 0, value 51.
  float fValue = 0;
  // The 51st record starts 50 * 5 = 250 bytes into the payload: the channel byte first, then the
  // float.
  GetFloat(bytes.data() + 9 + 250 + 1, fValue);
  EXPECT_EQ(bytes[9 + 250], 0);
  EXPECT_EQ(fValue, 51.0f);
}

TEST_F(NetEventStreamTest, ExplosionsOfATickAreOrderedFromZeroAgainEachTick) {
  EXPECT_EQ(sender.SendExplosion(10, 1, 2, 3, 4, false), 0);
  EXPECT_EQ(sender.SendExplosion(10, 5, 6, 7, 8, true), 1);
  // The order number restarts through this call, which belongs between the explosions of one tick
  // and those of the next. The sequence number is a separate count and runs on.
  sender.ResetExplosionOrder();
  EXPECT_EQ(sender.SendExplosion(11, 9, 9, 9, 9, false), 0);
  const std::vector<QebPlatform::Docket> pages = Waiting("EventExplosion");
  ASSERT_EQ(pages.size(), 3u);
  std::vector<uint8_t> expected(kExplosionSize);
  // The second explosion has sequence 1 and order 1, both counted from 0.
  WriteExplosion(expected.data(), 10, 1, 1, true, 5, 6, 7, 8);
  EXPECT_EQ(Bytes(pages[1]), expected);
}

TEST_F(NetEventStreamTest, TheReceiverAppliesEachEventInItsFrameAndHoldsAtASequenceGap) {
  const uint8_t lock = 2;
  const uint8_t equip[2] = {17, 1};
  // The numbers at the line ends are the sequence numbers the sender gives out, one count across
  // the different kinds of event.
  sender.SendData(kType_GuiLock, 100, &lock, 1);            // 0
  sender.SendExplosion(100, 1, 2, 3, 4, false);             // 1
  sender.SendData(kType_Equip, 101, equip, 2);              // 2
  sender.SendSmall(kType_EndOfHotSeat, 103);                // 3
  EXPECT_TRUE(sender.OnLocalInput(4, 0.25f, true));
  sender.SendInputFrame(104);                               // 4
  receiver.StoreWaiting();
  EXPECT_EQ(receiver.GetList().GetActiveCount(), 5u);

  Recorder sink;
  // The result is the frame of the last event reached without a gap, here sequence 4 in frame 104.
  // It can run ahead of the frame being played, for which just the two events of frame 100 are
  // applied.
  EXPECT_EQ(receiver.Receive(100, sink), 104);
  // Same frame: the order they were kept in, the small events first.
  ASSERT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(sink.events[0].iType, kType_GuiLock);
  EXPECT_EQ(sink.events[0].data, std::vector<uint8_t>{2});
  EXPECT_EQ(sink.events[1].iType, kType_Explosion);
  // An explosion is handed over as its whole packet, the data events as their payload alone.
  EXPECT_EQ(sink.events[1].data.size(), 19u);
  EXPECT_EQ(receiver.Receive(101, sink), 104);
  EXPECT_EQ(sink.events.back().data, (std::vector<uint8_t>{17, 1}));
  receiver.Receive(103, sink);
  EXPECT_EQ(sink.events.back().iType, kType_EndOfHotSeat);
  receiver.Receive(104, sink);
  EXPECT_EQ(sink.events.size(), 4u);  // input goes to the channel values
  EXPECT_EQ(receiver.GetChannelValue(4), 0.25f);

  // A late packet: the two behind it wait, the clock stays at the gap.
  sender.SendSmall(kType_Input, 200);  // 5
  sender.SendSmall(kType_Input, 201);  // 6
  Waiting("EventSmall");               // both late
  sender.SendSmall(kType_Input, 202);  // 7
  sender.SendSmall(kType_Input, 203);  // 8
  receiver.StoreWaiting();
  // Sequence 5 is missing, so the result stays at 104 although 7 and 8 are already stored.
  EXPECT_EQ(receiver.Receive(105, sink), 104);
  ASSERT_TRUE(receiver.StoreSmall(MakeSmallHeader(kType_Input, 200, 5)));
  // With 5 in place the advance takes that one step and stops again at 6.
  EXPECT_EQ(receiver.Receive(106, sink), 200);
  EXPECT_EQ(receiver.Receive(107, sink), 200);
  ASSERT_TRUE(receiver.StoreSmall(MakeSmallHeader(kType_Input, 201, 6)));
  // Once 6 arrives, 7 and 8 follow in the same call: the frame jumps from 200 to 203, and 9 is the
  // next sequence expected.
  EXPECT_EQ(receiver.Receive(108, sink), 203);
  EXPECT_EQ(receiver.GetReceiveSequence(), 9u);
}

TEST_F(NetEventStreamTest, PassedFramesArePurgedUnapplied) {
  const uint8_t lock = 1;
  sender.SendData(kType_GuiLock, 50, &lock, 1);
  sender.SendData(kType_GuiLock, 52, &lock, 1);
  receiver.StoreWaiting();
  Recorder sink;
  EXPECT_EQ(receiver.Receive(50, sink), 52);
  EXPECT_EQ(sink.events.size(), 1u);
  // The first packet again, after its frame has run.
  std::vector<uint8_t> again(kMaxDataSize);
  // The same event as the first one sent, with frame 50 and sequence 0.
  again.resize(WriteData(again.data(), kType_GuiLock, 50, 0, &lock, 1));
  // Storing does not turn down an event whose frame has passed; the next Receive purges it, as 50
  // lies before 51. The one event then left in the list is that of frame 52.
  ASSERT_TRUE(receiver.StoreData(again.data(), static_cast<uint32_t>(again.size())));
  EXPECT_EQ(receiver.Receive(51, sink), 52);
  EXPECT_EQ(sink.events.size(), 1u);
  EXPECT_EQ(receiver.GetList().GetActiveCount(), 1u);
  receiver.Receive(52, sink);
  EXPECT_EQ(sink.events.size(), 2u);
  EXPECT_EQ(receiver.GetList().GetActiveCount(), 0u);
}

TEST_F(NetEventStreamTest, ABadPacketIsDroppedWithOneLogLine) {
  std::vector<uint8_t> outOfRange(kDataHeadSize + 5);
  // Channel 0x7E is 126: bit 7 is clear, but it is past the 20 channels set below. The writer does
  // not check channels, so the packet itself is well formed.
  WriteData(outOfRange.data(), kType_Input, 9, 0, std::vector<uint8_t>{0x7E, 0, 0, 0, 0}.data(), 5);
  NetEventPacket::Limits limits;
  limits.uChannels = 20;
  receiver.SetLimits(limits);
  SendRaw("EventData", outOfRange);
  SendRaw("EventExplosion", std::vector<uint8_t>(18));
  SendRaw("EventOMG", std::vector<uint8_t>(kOMGSize + 4));
  receiver.StoreWaiting();
  EXPECT_EQ(receiver.GetList().GetActiveCount(), 0u);
  EXPECT_EQ(receiver.GetPacketsDropped(), 3u);
  ASSERT_EQ(g_NetEventStreamLog.size(), 3u);
  EXPECT_EQ(g_NetEventStreamLog[0], "NetGame: an \"EventData\" is dropped: it names an input channel out of range");
  // The explosion was sent before the \"EventOMG\" but is reported after it, since the waiting
  // pages are taken form by form and not in the order of sending.
  EXPECT_EQ(g_NetEventStreamLog[1], "NetGame: an \"EventOMG\" is dropped: its size is wrong");
  EXPECT_EQ(g_NetEventStreamLog[2], "NetGame: an \"EventExplosion\" is dropped: its size is wrong");
}

TEST_F(NetEventStreamTest, AFullListDropsThePacketAndSetsTheOverflowFlag) {
  // Filling the last free slot is not yet an overflow; the flag is set by the first packet that
  // finds no slot.
  for (uint32_t i = 0; i < NetEventList::kCapacity; ++i)
    ASSERT_TRUE(receiver.StoreSmall(MakeSmallHeader(kType_Input, 5, i)));
  EXPECT_FALSE(receiver.HasOverflowed());
  const uint8_t lock = 1;
  sender.SendData(kType_GuiLock, 5, &lock, 1);
  sender.SendData(kType_GuiLock, 5, &lock, 1);
  receiver.StoreWaiting();
  EXPECT_TRUE(receiver.HasOverflowed());
  EXPECT_EQ(g_NetEventStreamLog.size(), 1u);  // once, however many are dropped
  receiver.ClearOverflow();
  EXPECT_FALSE(receiver.HasOverflowed());
}

TEST_F(NetEventStreamTest, TheSenderReportsAValueItsPacketCannotCarry) {
  QebAssertCapture asserts;
  // An empty payload cannot be written as a data packet, so the sender asserts and returns false.
  EXPECT_FALSE(sender.SendData(kType_Crafting, 1, nullptr, 0));
  EXPECT_EQ(asserts.Count(), 1u);
  // 0x1000000 is the first number that needs a 25th bit, and the header has 24 for the frame.
  // Unlike the empty payload above, this does not keep the event from going out.
  sender.SendSmall(kType_Input, 0x1000000);  // past 24 bits: reported, sent all the same
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(Waiting("EventSmall").size(), 1u);
}

}  // namespace
