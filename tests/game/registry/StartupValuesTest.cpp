// Start-up values and constant tables of the engine and game units.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "game/tasktree/TaskUpdateDelays.h"
#include "qeb/qebhelp/QebCrc32.h"
#include "qeb/qebscript/Token.h"
#include "qeb/xapp/BaseTask.h"
#include "qeb/xbase/XString.h"

namespace {

TEST(StartupValuesTest, CrcTableIsTheStandardTableAndIsBuiltOnce) {
  QebCrc32 first;
  EXPECT_TRUE(QebCrc32::c_bInitialised);
  EXPECT_EQ(CrcTableEntry(0), 0u);
  EXPECT_EQ(CrcTableEntry(1), 0x77073096u);
  EXPECT_EQ(CrcTableEntry(255), 0x2D02EF8Du);
  // Entry i is the CRC of the single byte i, reflected (0xEDB88320).
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    ASSERT_EQ(CrcTableEntry(i), c) << i;
  }
  QebCrc32 second;  // a second calculator leaves the table as it is
  EXPECT_EQ(CrcTableEntry(1), 0x77073096u);
  QebCrcBuffer buffer = {"123456789", 9};
  uint32_t uCrc = 0;
  ASSERT_EQ(CrcOfBuffer(buffer, uCrc), S_OK);
  EXPECT_EQ(uCrc, 0xCBF43926u);  // the standard check value
}

TEST(StartupValuesTest, NameHashes) {
  EXPECT_EQ(QebScript::Token::CalcHash(""), 5381u);
  // The hash kept for "UserScheme" ignores letter case.
  EXPECT_EQ(QebScript::Token::CalcHash("UserScheme"), QebScript::Token::CalcHash("USERSCHEME"));
  EXPECT_NE(QebScript::Token::CalcHash("UserScheme"), QebScript::Token::CalcHash("UserSchemes"));
}

TEST(StartupValuesTest, UpdateDelays) {
  EXPECT_EQ(std::bit_cast<uint32_t>(kLogicUpdateDelay), 0x3C888889u);
  EXPECT_EQ(std::bit_cast<uint32_t>(BaseTask::kLogicUpdateDelay), 0x3C888889u);
  EXPECT_EQ(std::bit_cast<uint32_t>(kGraphicalUpdateDelay), 0u);
}

TEST(StartupValuesTest, EmptyConstantStringsShareOneRepresentation) {
  const XString a("");
  const XString b("");
  EXPECT_EQ(a.c_str(), b.c_str());
  EXPECT_EQ(a.GetLength(), 0u);
}

}  // namespace
