#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/netplay/NetOptions.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

std::vector<uint8_t> Record(const NetOptions& option) {
  std::vector<uint8_t> bytes(NetOptions::kMaxDataSize * 2);
  uint8_t* pEnd = option.Serialise(bytes.data(), bytes.data() + bytes.size());
  EXPECT_NE(pEnd, nullptr);
  bytes.resize(pEnd != nullptr ? static_cast<size_t>(pEnd - bytes.data()) : 0);
  return bytes;
}

// Three values: texts, a data block, the middle one selected.
void FillThree(NetOptions& option, bool bWithTexts) {
  const uint8_t block[3] = {255, 0, 1};
  option.AddValue(10, bWithTexts ? "ten" : "", nullptr, 0, false, bWithTexts);
  option.AddValue(20, bWithTexts ? "twenty" : "", block, 3, true, bWithTexts);
  option.AddValue(0xFFFFFFFF00000001ull, "", nullptr, 0, false, false);
}

TEST(NetOptionsTest, ARecordHasTheLaidOutBytes) {
  NetOptions option(7);
  const uint8_t block[2] = {0xAB, 0xCD};
  option.AddValue(0x0102030405060708ull, "Hi", block, 2, true, true);
  const std::vector<uint8_t> kExpected = {
      1,    0,    0,    0,                                // one used value
      7,    0,    0,    0,                                // id
      0,    0,    0,    0,                                // declared count
      0,    0,    0,    0,                                // index
      0x33,                                               // selected
      8,    7,    6,    5,    4, 3, 2, 1,                 // value
      'H',  'i',  0,                                      // text
      2,    0,    0,    0,    2, 0, 0, 0, 0xAB, 0xCD};   // size, block
  EXPECT_EQ(Record(option), kExpected);
}

TEST(NetOptionsTest, SerialiseThenDeserialiseRoundTripsByteForByte) {
  NetOptions sent(48);
  FillThree(sent, true);
  const std::vector<uint8_t> bytes = Record(sent);
  NetOptions received(48);
  FillThree(received, false);
  received.SelectValue(0);
  received.TakeChanged();
  ASSERT_EQ(received.Deserialise(bytes.data(), bytes.data() + bytes.size()), bytes.data() + bytes.size());
  // Texts arrive (the receiver's has-text flags are its own), the selection,
  // the values and the block follow the sender; the changed flag stays clear.
  EXPECT_STREQ(received.GetText(1).c_str(), "twenty");
  EXPECT_EQ(received.GetSelectedIndex(), 1);
  uint32_t uSize = 0;
  const uint8_t* pData = received.GetData(1, uSize);
  ASSERT_EQ(uSize, 3u);
  EXPECT_EQ(pData[0], 255);
  EXPECT_EQ(received.GetValue(2), 0xFFFFFFFF00000001ull);
  EXPECT_FALSE(received.IsChanged());
  NetOptions again(48);
  FillThree(again, true);
  ASSERT_NE(again.Deserialise(bytes.data(), bytes.data() + bytes.size()), nullptr);
  EXPECT_EQ(Record(again), bytes);
}

TEST(NetOptionsTest, AnEmptyReceivedTextKeepsTheLocalText) {
  NetOptions sent(3);
  sent.AddValue(0, "", nullptr, 0, true, true);
  const std::vector<uint8_t> bytes = Record(sent);
  NetOptions received(3);
  received.AddValue(0, "My scheme", nullptr, 0, true, true);
  ASSERT_NE(received.Deserialise(bytes.data(), bytes.data() + bytes.size()), nullptr);
  EXPECT_STREQ(received.GetText(0).c_str(), "My scheme");
}

TEST(NetOptionsTest, ChangesAreFlaggedOnlyWhenSomethingMoves) {
  NetOptions option(2);
  for (uint64_t v = 2; v <= 6; ++v) option.AddValue(v, "", nullptr, 0, v == 6, false);
  option.TakeChanged();
  option.SelectValue(4);  // already the only selected value
  EXPECT_FALSE(option.TakeChanged());
  option.SelectValue(1);
  EXPECT_TRUE(option.TakeChanged());
  EXPECT_EQ(option.GetSelectedIndex(), 1);
  option.SetValue(3, 1);
  EXPECT_FALSE(option.TakeChanged());
  option.SetValue(9, 1);
  EXPECT_TRUE(option.TakeChanged());
  option.SetText("", 1);
  EXPECT_FALSE(option.TakeChanged());
  option.SetText("x", 1);
  EXPECT_TRUE(option.TakeChanged());
  const uint8_t a[2] = {1, 2};
  option.SetData(a, 2, 1);
  EXPECT_TRUE(option.TakeChanged());
  option.SetData(a, 2, 1);
  EXPECT_FALSE(option.TakeChanged());
  {
    QebAssertCapture asserts;
    option.SelectValue(5);  // past the used values: reported, nothing changes
    option.SetValue(1, 200);
    EXPECT_EQ(option.GetSelectedIndex(), 1);
    EXPECT_FALSE(option.TakeChanged());
    EXPECT_GE(asserts.Count(), 2u);
  }
  EXPECT_EQ(option.GetValue(99), 0u);
  EXPECT_STREQ(option.GetText(99).c_str(), " ");
  uint32_t uSize = 5;
  EXPECT_EQ(option.GetData(99, uSize), nullptr);
  EXPECT_EQ(uSize, 0u);
}

TEST(NetOptionsTest, AFullOptionAndAnOversizedBlockAreRefused) {
  QebAssertCapture asserts;
  NetOptions option(1);
  for (uint32_t i = 0; i < NetOptions::kMaxValues; ++i) ASSERT_EQ(option.AddValue(i, "", nullptr, 0, false, false), static_cast<int32_t>(i));
  EXPECT_EQ(option.AddValue(0, "", nullptr, 0, false, false), -1);
  std::vector<uint8_t> big(NetOptions::kMaxDataSize + 1, 7);
  option.SetData(big.data(), static_cast<uint32_t>(big.size()), 0);
  uint32_t uSize = 0;
  EXPECT_EQ(option.GetData(0, uSize), nullptr);
  EXPECT_EQ(option.GetOptionCount(true), NetOptions::kMaxValues);
}

// Every fault of a received record: nothing of it is applied.
TEST(NetOptionsTest, ABadRecordIsRefusedWholeAndChangesNothing) {
  NetOptions sent(48);
  FillThree(sent, true);
  const std::vector<uint8_t> good = Record(sent);
  // Offsets into the record: value 0 starts at 4; its index at 12, its
  // selected byte at 16, the text at 25 ("ten" and a 0), the sizes at 29
  // and 33.
  struct Case {
    const char* pszName;
    size_t uOffset;
    std::vector<uint8_t> bytes;  // written over the record there
    size_t uCut = 0;             // when not 0, the record is cut to this
  };
  const Case kCases[] = {
      {"count differs", 0, {2, 0, 0, 0}},
      // Lists of the option run to its declared count.
      {"declared past the values", 8, {0xFF, 0xFF, 0xFF, 0xFF}},
      {"declared one past", 8, {4, 0, 0, 0}},
      {"index of 128", 12, {128, 0, 0, 0}},
      {"unused index", 12, {3, 0, 0, 0}},
      {"sizes differ", 29, {1, 0, 0, 0}},
      {"block over 64 KiB", 29, {1, 0, 1, 0, 1, 0, 1, 0}},
      {"block past the end", 29, {0xFF, 0, 0, 0, 0xFF, 0, 0, 0}},
      {"cut in a value", 0, {}, 20},
      {"cut in the count", 0, {}, 2},
      {"text without an end", 0, {}, 28},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> bytes = good;
    if (!c.bytes.empty()) std::memcpy(bytes.data() + c.uOffset, c.bytes.data(), c.bytes.size());
    if (c.uCut != 0) bytes.resize(c.uCut);
    NetOptions received(48);
    FillThree(received, true);
    received.SelectValue(0);
    received.SetText("local", 0);
    const std::vector<uint8_t> before = Record(received);
    QebAssertCapture asserts;
    NetOptions::Parsed parsed;
    EXPECT_EQ(received.Parse(bytes.data(), bytes.data() + bytes.size(), parsed), nullptr) << c.pszName;
    EXPECT_NE(parsed.pszFault, nullptr) << c.pszName;
    EXPECT_EQ(received.Deserialise(bytes.data(), bytes.data() + bytes.size()), nullptr) << c.pszName;
    EXPECT_EQ(Record(received), before) << c.pszName;
  }
  // A selected byte other than 0x33 or 0x55 is reported and leaves the flag.
  std::vector<uint8_t> bytes = good;
  bytes[16] = 0x01;
  NetOptions received(48);
  FillThree(received, true);
  received.SelectValue(0);
  QebAssertCapture asserts;
  ASSERT_NE(received.Deserialise(bytes.data(), bytes.data() + bytes.size()), nullptr);
  EXPECT_TRUE(received.IsSelected(0));
  EXPECT_EQ(asserts.Count(), 1u);

  // A declared count within the values is taken and lists run to it. The
  // three values start at 4, 37 and 76; each carries the count after its id.
  bytes = good;
  for (const size_t uValue : {size_t{4}, size_t{37}, size_t{76}}) {
    ASSERT_EQ(bytes[uValue], 48) << uValue;
    bytes[uValue + 4] = 2;
  }
  NetOptions declared(48);
  FillThree(declared, true);
  ASSERT_NE(declared.Deserialise(bytes.data(), bytes.data() + bytes.size()), nullptr);
  EXPECT_EQ(declared.GetOptionCount(true), 2u);
  EXPECT_EQ(declared.GetOptionCount(false), 3u);
}

}  // namespace
