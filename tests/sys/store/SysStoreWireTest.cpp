/*
 * Checks the store's wire format in memory, with no connection. StoreWireWriter builds a body of a
 * message type byte and its fields, Frame puts a 4-byte little-endian length before it,
 * StoreFrameBuffer cuts a byte stream back into bodies, and StoreWireReader takes the fields out
 * in the order they were written. Bounds matter on the way in: the buffer judges the length, the
 * reader judges texts, counts and keys, and the caller learns of a failure through Ok, Done or the
 * result of Lobby. The last test gives lobby values straight to StoreFilterMatches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sys/base/SysByteOrder.h"
#include "sys/store/SysStoreWire.h"

namespace {

// A length prefix with no body after it, so the frame buffer has to judge the length alone.
std::vector<uint8_t> LengthOnly(uint32_t uLength) {
  std::vector<uint8_t> bytes(4);
  sys::StoreLE32(bytes.data(), uLength);
  return bytes;
}

TEST(SysStoreWireTest, FramesAreCutWhereTheirLengthSaysAndBadLengthsAreMalformed) {
  // Two frames sent a byte at a time come out whole, in order.
  const std::vector<uint8_t> first = sys::StoreWireWriter(sys::kStoreMsg_LeaveLobby).U64(0x1122334455667788ull).Frame();
  const std::vector<uint8_t> second = sys::StoreWireWriter(sys::kStoreMsg_SetTime).U32(7).Frame();
  // The body is 1 type byte and 8 bytes of U64. The length counts those 9 and not its own 4.
  ASSERT_EQ(first.size(), 4u + 9u);
  EXPECT_EQ(sys::LoadLE32(first.data()), 9u);
  sys::StoreFrameBuffer buffer;
  std::vector<uint8_t> stream = first;
  stream.insert(stream.end(), second.begin(), second.end());
  std::vector<std::vector<uint8_t>> bodies;
  std::vector<uint8_t> body;
  for (const uint8_t byte : stream) {
    // One byte completes at most one frame, so after a frame the loop's next call finds nothing
    // and ends.
    buffer.Append(&byte, 1);
    while (buffer.Next(body) == sys::StoreFrameBuffer::kFrame) bodies.push_back(body);
  }
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0], std::vector<uint8_t>(first.begin() + 4, first.end()));
  EXPECT_EQ(bodies[1], std::vector<uint8_t>(second.begin() + 4, second.end()));
  EXPECT_EQ(buffer.Pending(), 0u);

  struct Case {
    uint32_t uLength;
    sys::StoreFrameBuffer::Status eStatus;
  };
  // Adding the 4 prefix bytes to 0xFFFFFFFF in 32 bits wraps to 3, so a bound checked on such a
  // sum would let that length through.
  for (const Case& c : {Case{0, sys::StoreFrameBuffer::kMalformed},
                        Case{sys::kStoreFrameMax + 1, sys::StoreFrameBuffer::kMalformed},
                        Case{0xFFFFFFFFu, sys::StoreFrameBuffer::kMalformed},
                        // The largest frame is fine: it waits for its body.
                        Case{sys::kStoreFrameMax, sys::StoreFrameBuffer::kNone}}) {
    sys::StoreFrameBuffer lengths;
    const std::vector<uint8_t> bytes = LengthOnly(c.uLength);
    lengths.Append(bytes.data(), bytes.size());
    EXPECT_EQ(lengths.Next(body), c.eStatus) << c.uLength;
  }
  // A body longer than a frame is never sent.
  EXPECT_TRUE(sys::StoreWireWriter(sys::kStoreMsg_SetLobbyData)
                  .Text(std::string(sys::kStoreFrameMax, 'x'))
                  .Frame()
                  .empty());
}

TEST(SysStoreWireTest, TheReaderFailsOnShortBodiesAndOnTextsAndCountsOverTheirBounds) {
  // Bytes gives the body without the length prefix, which is what the reader expects.
  const std::vector<uint8_t> text = sys::StoreWireWriter(sys::kStoreMsg_Logon).U64(5).Text("Ann").Bytes();
  {
    sys::StoreWireReader in(text.data(), text.size());
    EXPECT_EQ(in.U8(), sys::kStoreMsg_Logon);
    EXPECT_EQ(in.U64(), 5u);
    EXPECT_EQ(in.Text(sys::kStoreNameMax), "Ann");
    EXPECT_TRUE(in.Done());
  }
  {
    // Every cut of the body fails the reader, never reads past it.
    for (size_t uCut = 0; uCut < text.size(); ++uCut) {
      // A cut at 5 bytes already fails inside U64, and the failure must still show after the Text
      // call; a cut inside the name fails in the last read.
      sys::StoreWireReader in(text.data(), uCut);
      in.U8();
      in.U64();
      in.Text(sys::kStoreNameMax);
      EXPECT_FALSE(in.Ok()) << uCut;
    }
  }
  {
    // A text over its bound fails even when all of it is there.
    sys::StoreWireReader in(text.data(), text.size());
    in.U8();
    in.U64();
    // "Ann" has 3 bytes, one over the bound given here.
    EXPECT_EQ(in.Text(2), "");
    EXPECT_FALSE(in.Ok());
  }
  {
    // A body with bytes left over is not done.
    sys::StoreWireReader in(text.data(), text.size());
    in.U8();
    in.U64();
    // Ok says that no read has failed so far; Done also needs the whole body used up, and the name
    // is still unread.
    EXPECT_TRUE(in.Ok());
    EXPECT_FALSE(in.Done());
  }
  // A lobby record round trip, and records claiming too many members or
  // an empty key.
  sys::StoreLobbyRecord lobby;
  lobby.uLobby = 9;
  lobby.uOwner = 3;
  lobby.iType = 2;
  lobby.iMaxMembers = 4;
  lobby.members = {3, 4};
  // The second value is exactly as long as a value may be, so the round trip below also covers
  // that bound.
  lobby.data = {{"_NumSlots", "3"}, {"k", std::string(sys::kStoreValueMax, 'v')}};
  const std::vector<uint8_t> record = sys::StoreWireWriter(sys::kStoreMsg_LobbyState).Lobby(lobby).Bytes();
  {
    // Skips the message type byte, because Lobby reads the record alone.
    sys::StoreWireReader in(record.data() + 1, record.size() - 1);
    sys::StoreLobbyRecord read;
    ASSERT_TRUE(in.Lobby(read));
    EXPECT_TRUE(in.Done());
    EXPECT_EQ(read.members, lobby.members);
    EXPECT_EQ(read.data, lobby.data);
    EXPECT_EQ(read.uOwner, 3u);
  }
  sys::StoreLobbyRecord crowded = lobby;
  crowded.members.assign(sys::kStoreMembersMax + 1, 7);
  sys::StoreLobbyRecord nameless = lobby;
  nameless.data = {{"", "x"}};
  sys::StoreLobbyRecord heavy = lobby;
  heavy.data.clear();
  // Each value is of the length accepted above, so the refusal is about the record as a whole and
  // not about one value.
  for (int i = 0; i < 6; ++i) heavy.data.emplace_back("k" + std::to_string(i), std::string(sys::kStoreValueMax, 'v'));
  for (const sys::StoreLobbyRecord* pBad : {&crowded, &nameless, &heavy}) {
    // Frame returns nothing for a body that is too long, so Bytes is used to let the reader itself
    // meet the record.
    const std::vector<uint8_t> bytes = sys::StoreWireWriter(sys::kStoreMsg_LobbyState).Lobby(*pBad).Bytes();
    sys::StoreWireReader in(bytes.data() + 1, bytes.size() - 1);
    sys::StoreLobbyRecord read;
    EXPECT_FALSE(in.Lobby(read));
  }
}

TEST(SysStoreWireTest, NumericFiltersCompareTheLobbysValueReadInAnyBase) {
  struct Case {
    const char* pszValue;  // null: the lobby lacks the key
    int64_t iWanted;
    // The lobby's value stands on the left: -2 is at most, -1 less, 0 equal, 1 greater, 2 at
    // least, 3 not equal. Codes outside these, such as 4 and -3, match nothing even when the two
    // numbers are equal.
    int32_t iComparison;
    bool bMatches;
  };
  // The prefix picks the base, so "0x0000000A" is 10. 4294967295 does not fit a signed 32-bit
  // number, so the comparison needs the 64-bit width of iWanted.
  const Case cases[] = {
      {"3", 3, -2, true},  {"4", 3, -2, false}, {"2", 3, -1, true},  {"3", 3, -1, false},
      {"3", 3, 0, true},   {"4", 3, 0, false},  {"4", 3, 1, true},   {"3", 3, 1, false},
      {"3", 3, 2, true},   {"2", 3, 2, false},  {"2", 3, 3, true},   {"3", 3, 3, false},
      // Attribute values are written in hexadecimal, versions in decimal.
      {"0x00000007", 7, 0, true}, {"0x0000000A", 10, 0, true}, {"4294967295", 4294967295ll, 0, true},
      {nullptr, 0, 3, false}, {"1", 1, 4, false}, {"1", 1, -3, false},
  };
  for (const Case& c : cases) {
    const std::string value = c.pszValue ? c.pszValue : "";
    // The null pointer, not the empty text in value, is what tells the filter that the key is
    // lacking.
    EXPECT_EQ(sys::StoreFilterMatches({"key", c.iWanted, c.iComparison, ""}, c.pszValue ? &value : nullptr), c.bMatches)
        << (c.pszValue ? c.pszValue : "(none)") << " " << c.iComparison << " " << c.iWanted;
  }
  // A version over 2^31 matches as its text, exactly.
  const std::string version = "3000000001";
  // The wanted number is 0 and has no say in a text comparison. In the next line a trailing space
  // is enough to fail, though both texts would read as the same number.
  EXPECT_TRUE(sys::StoreFilterMatches({"_Version", 0, sys::kStoreCompare_Text, "3000000001"}, &version));
  EXPECT_FALSE(sys::StoreFilterMatches({"_Version", 0, sys::kStoreCompare_Text, "3000000001 "}, &version));
  EXPECT_FALSE(sys::StoreFilterMatches({"_Version", 0, sys::kStoreCompare_Text, "3000000001"}, nullptr));
}

}  // namespace
