// The event packets' bytes and the checks a received packet must pass.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/netplay/NetEventPacket.h"

namespace {

using namespace NetEventPacket;

TEST(NetEventPacketTest, AnExplosionIsNineteenLittleEndianBytes) {
  // The buffer is one byte longer than the packet and filled with 0xEE, so a write past the end
  // would change packet[19] and be noticed.
  uint8_t packet[kExplosionSize + 1];
  std::memset(packet, 0xEE, sizeof(packet));
  // The 19 bytes are a header word (4), the sequence (4), the order (2), the override flag (1),
  // then x, y, radius and strength at 2 bytes each. The order goes in as 0x8005 and comes back
  // from the decoder as 5, since bit 15 is not carried.
  ASSERT_EQ(WriteExplosion(packet, 0x123456, 0xA1B2C3D4u, 0x8005, true, 0x0102, 0xFFFD, 30, 65535), 19u);
  const uint8_t expected[19] = {0x56, 0x34, 0x12, 0x01,  // frame, type 1
                                0xD4, 0xC3, 0xB2, 0xA1,  // sequence
                                0x05, 0x00,              // order: bit 15 stays clear
                                0x01,                    // override-indestructible
                                0x02, 0x01, 0xFD, 0xFF, 30, 0, 0xFF, 0xFF};
  EXPECT_EQ(0, std::memcmp(packet, expected, 19));
  EXPECT_EQ(packet[19], 0xEE);  // nothing written past the packet
  const Explosion e = DecodeExplosion(packet);
  EXPECT_EQ(e.uOrder, 5);
  EXPECT_TRUE(e.bOverride);
  EXPECT_EQ(e.uX, 0x0102);
  EXPECT_EQ(e.uY, 0xFFFD);
  EXPECT_EQ(e.uRadius, 30);
  EXPECT_EQ(e.uStrength, 65535);
}

TEST(NetEventPacketTest, TheHeadersPackTypeFrameAndSequence) {
  // A negative frame keeps its 24 bits and is sign-extended when read.
  EXPECT_EQ(MakeHeaderWord(9, -1), 0x09FFFFFFu);
  // The type is the top byte and the frame the low 24 bits: 0xFFFFFF has its bit 23 set and so
  // reads as -1, while 0x7FFFFF is the largest frame that stays positive.
  EXPECT_EQ(GetHeaderFrame(0x09FFFFFFu), -1);
  EXPECT_EQ(GetHeaderType(0x09FFFFFFu), 9);
  EXPECT_EQ(GetHeaderFrame(MakeHeaderWord(0, 0x7FFFFF)), 0x7FFFFF);
  // A small event is a single 64-bit number, with the sequence in the upper half and the header
  // word in the lower. With type 0 the lower half is just the frame, 600.
  EXPECT_EQ(MakeSmallHeader(0, 600, 42), (42ull << 32) | 600u);

  std::vector<uint8_t> record(kDestructionRecordSize);
  // The factor 7 is odd, so any 256 neighbouring bytes differ from each other and a record copied
  // from or to a shifted position would not compare equal.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> omg(kOMGSize);
  ASSERT_EQ(WriteOMG(omg.data(), 77, 3, 1.5f, record.data()), 1576u);
  uint32_t uWord = 0, uSequence = 0;
  float fTime = 0;
  // The getters return the position after what they have read, so the innermost call reads first:
  // header word, sequence, then time. The record follows at byte 12.
  GetFloat(GetUint32(GetUint32(omg.data(), uWord), uSequence), fTime);
  // Type 2 in the top byte and frame 77 (0x4D) below it.
  EXPECT_EQ(uWord, 0x0200004Du);
  EXPECT_EQ(uSequence, 3u);
  EXPECT_EQ(fTime, 1.5f);
  EXPECT_EQ(0, std::memcmp(omg.data() + 12, record.data(), record.size()));

  uint8_t data[kMaxDataSize];
  const uint8_t payload[2] = {17, 1};
  // Nine bytes of head and two of payload make 11. Byte 3 holds the type, 4 for equipment, and
  // byte 8 the payload's length.
  ASSERT_EQ(WriteData(data, kType_Equip, 5, 9, payload, 2), 11u);
  const uint8_t expected[11] = {5, 0, 0, 4, 9, 0, 0, 0, 2, 17, 1};
  EXPECT_EQ(0, std::memcmp(data, expected, 11));
  // The length has one byte in the packet, so a payload must have 1 to 255 bytes. For 0 and for
  // 256 the writer returns 0 instead of a size.
  EXPECT_EQ(WriteData(data, kType_Equip, 5, 9, payload, 0), 0u);
  EXPECT_EQ(WriteData(data, kType_Crafting, 5, 9, std::vector<uint8_t>(256).data(), 256), 0u);
}

// An "EventData" of that type and payload.
std::vector<uint8_t> DataPacket(int32_t iType, std::vector<uint8_t> payload) {
  // The packet is put together by hand so that the cases can hold payloads of a wrong size or
  // content under a well-formed head.
  std::vector<uint8_t> packet(kDataHeadSize + payload.size());
  PutUint32(PutUint32(packet.data(), MakeHeaderWord(iType, 10)), 4);
  packet[8] = static_cast<uint8_t>(payload.size());
  std::copy(payload.begin(), payload.end(), packet.begin() + kDataHeadSize);
  return packet;
}

TEST(NetEventPacketTest, AReceivedPacketIsKeptOnlyWhenItsSizeAndIdsAreRight) {
  Limits limits;
  // The channels are numbered from 0, so 39 is the last one accepted and 40 is already out of
  // range.
  limits.uChannels = 40;
  struct Case {
    const char* pszName;
    std::vector<uint8_t> packet;
    bool bKept;
  };
  // The packet has 10 bytes, but a length byte of 2 calls for 11.
  std::vector<uint8_t> lengthTooLong = DataPacket(kType_GuiLock, {3});
  lengthTooLong[8] = 2;
  // The opposite mismatch: 11 bytes, of which the head and the stated length account for 10.
  std::vector<uint8_t> trailing = DataPacket(kType_GuiLock, {3});
  trailing.push_back(0);
  // Input is a row of 5-byte records, a channel and a little-endian float: {0, 0, 0, 128, 63} sets
  // channel 0 to 1.0. Equipment is two bytes, an item up to 125 and a flag of at most 1. A
  // surrender is a 4-byte team from 0 to 5; 0x80000000 would be negative as a signed number, so it
  // tests the other end of that range.
  const std::vector<Case> cases = {
      {"two input records", DataPacket(kType_Input, {0, 0, 0, 128, 63, 39, 0, 0, 0, 0}), true},
      {"input cut short", DataPacket(kType_Input, {0, 0, 0, 128, 63, 1}), false},
      {"channel with bit 7", DataPacket(kType_Input, {0x81, 0, 0, 0, 0}), false},
      {"channel past the device's", DataPacket(kType_Input, {40, 0, 0, 0, 0}), false},
      {"girder", DataPacket(kType_Girder, std::vector<uint8_t>(56)), true},
      {"girder short", DataPacket(kType_Girder, std::vector<uint8_t>(55)), false},
      {"equipment", DataPacket(kType_Equip, {125, 1}), true},
      {"equipment none", DataPacket(kType_Equip, {126, 1}), false},
      {"equipment not a selection", DataPacket(kType_Equip, {3, 2}), false},
      {"equipment long", DataPacket(kType_Equip, {3, 1, 0}), false},
      {"surrender", DataPacket(kType_Surrender, {5, 0, 0, 0}), true},
      {"surrender of a seventh team", DataPacket(kType_Surrender, {6, 0, 0, 0}), false},
      {"surrender of a huge team", DataPacket(kType_Surrender, {0, 0, 0, 0x80}), false},
      {"surrender short", DataPacket(kType_Surrender, {1, 0, 0}), false},
      {"crafting", DataPacket(kType_Crafting, std::vector<uint8_t>(255, 9)), true},
      {"lock bits", DataPacket(kType_GuiLock, {3}), true},
      {"lock bits long", DataPacket(kType_GuiLock, {3, 0}), false},
      {"length byte past the end", lengthTooLong, false},
      {"bytes after the payload", trailing, false},
      {"explosion as data", DataPacket(kType_Explosion, std::vector<uint8_t>(10)), false},
      {"unused type", DataPacket(kType_Unused, {0, 0, 0, 0}), false},
      {"type above 9", DataPacket(12, {1}), false},
      {"no payload", std::vector<uint8_t>(9), false},
      {"head only", std::vector<uint8_t>(8), false},
  };
  for (const Case& c : cases) {
    Event event;
    const char* pszFault = nullptr;
    const bool bKept = ReadData(c.packet.data(), static_cast<uint32_t>(c.packet.size()), limits, event, pszFault);
    EXPECT_EQ(bKept, c.bKept) << c.pszName;
    if (bKept) {
      EXPECT_EQ(event.iFrame, 10) << c.pszName;
      EXPECT_EQ(event.uSequence, 4u) << c.pszName;
      EXPECT_EQ(event.uLength, c.packet.size() - 9) << c.pszName;
      // The event points into the packet and holds no copy, so the packet's bytes must outlive it.
      EXPECT_EQ(event.pData, c.packet.data() + 9) << c.pszName;
    } else {
      EXPECT_NE(pszFault, nullptr) << c.pszName;
    }
  }
  Event event;
  const char* pszFault = nullptr;
  // A null pointer is refused even though the size given with it is plausible.
  EXPECT_FALSE(ReadData(nullptr, 20, limits, event, pszFault));
}

TEST(NetEventPacketTest, WholePacketsAndSmallEventsAreCheckedByKind) {
  // The spare byte lets the same buffer be offered one byte short, exact and one byte long without
  // a read outside it.
  std::vector<uint8_t> explosion(kExplosionSize + 1);
  WriteExplosion(explosion.data(), 8, 2, 0, false, 1, 2, 3, 4);
  std::vector<uint8_t> omg(kOMGSize + 1);
  WriteOMG(omg.data(), 8, 2, 0.0f, nullptr);
  Event event;
  const char* pszFault = nullptr;
  EXPECT_TRUE(ReadExplosion(explosion.data(), 19, event, pszFault));
  // The length here covers the whole packet with its header, whereas ReadData reports the payload
  // alone.
  EXPECT_EQ(event.uLength, 19u);
  EXPECT_EQ(event.iType, kType_Explosion);
  EXPECT_FALSE(ReadExplosion(explosion.data(), 18, event, pszFault));
  EXPECT_FALSE(ReadExplosion(explosion.data(), 20, event, pszFault));
  EXPECT_TRUE(ReadOMG(omg.data(), 1576, event, pszFault));
  EXPECT_EQ(event.iType, kType_Destruction);
  EXPECT_FALSE(ReadOMG(omg.data(), 1575, event, pszFault));
  EXPECT_FALSE(ReadOMG(omg.data(), 1577, event, pszFault));
  // The right size under another type's header.
  EXPECT_FALSE(ReadOMG(std::vector<uint8_t>(kOMGSize).data(), 1576, event, pszFault));
  // Changing just the header word keeps the 19 bytes right, so the refusal below comes from the
  // type.
  PutUint32(explosion.data(), MakeHeaderWord(kType_Destruction, 8));
  EXPECT_FALSE(ReadExplosion(explosion.data(), 19, event, pszFault));

  EXPECT_TRUE(ReadSmall(MakeSmallHeader(kType_Input, 31, 7), event, pszFault));
  EXPECT_EQ(event.iFrame, 31);
  EXPECT_EQ(event.uSequence, 7u);
  EXPECT_EQ(event.uLength, 0u);
  EXPECT_TRUE(ReadSmall(MakeSmallHeader(kType_EndOfHotSeat, 31, 7), event, pszFault));
  // A small event has no room for a payload, so types that need one, such as explosion (1),
  // destruction (2) and equipment (4), are refused, as are numbers outside the known types.
  for (int32_t iType : {1, 2, 4, 7, 8, 10, -1}) EXPECT_FALSE(ReadSmall(MakeSmallHeader(iType, 1, 1), event, pszFault));
}

}  // namespace
