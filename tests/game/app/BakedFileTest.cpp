#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/worldsystem/WS_BakedStream.h"
#include "game/app/BakedFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

std::vector<uint8_t> BakedFileTestBytes(IXMemoryMappedStream* pStream) {
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  XStreamStats stats;
  pStream->Stat(&stats);
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

uint32_t BakedFileTestU32(const std::vector<uint8_t>& bytes, size_t uAt) {
  return static_cast<uint32_t>(bytes[uAt]) | (static_cast<uint32_t>(bytes[uAt + 1]) << 8) |
         (static_cast<uint32_t>(bytes[uAt + 2]) << 16) | (static_cast<uint32_t>(bytes[uAt + 3]) << 24);
}

// Sections written in the game's order 1, 2, 3, 5, 4, 6, each one u32 of
// its id times 100 (section 2 empty).
std::vector<uint8_t> BakedFileTestWrite() {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  BakedFile file;
  EXPECT_TRUE(file.OpenForWriting(pStream));
  for (uint32_t uID : {1u, 2u, 3u, 5u, 4u, 6u}) {
    IXStream* pSection = file.BeginSection(uID);
    EXPECT_NE(pSection, nullptr);
    if (pSection && uID != 2) WS_BakedStream::WriteU32(pSection, uID * 100);
  }
  EXPECT_TRUE(file.Close());
  std::vector<uint8_t> bytes = BakedFileTestBytes(pStream);
  pStream->Release();
  return bytes;
}

TEST(BakedFileTest, TheHeaderListsSixSectionsWrittenFromByte56) {
  const std::vector<uint8_t> bytes = BakedFileTestWrite();
  ASSERT_EQ(bytes.size(), 56u + 5u * 4u);
  EXPECT_EQ(BakedFileTestU32(bytes, 0), 3u);
  EXPECT_EQ(BakedFileTestU32(bytes, 4), 7u);
  const uint32_t aOffsets[6] = {56, 60, 60, 68, 64, 72};
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(BakedFileTestU32(bytes, 8 + 8 * i), i + 1);
    EXPECT_EQ(BakedFileTestU32(bytes, 12 + 8 * i), aOffsets[i]) << i + 1;
  }
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  BakedFile file;
  ASSERT_TRUE(file.OpenForReading(pIn));
  for (uint32_t uID : {6u, 4u, 1u, 3u, 5u}) {
    IXStream* pSection = file.GetSection(uID);
    ASSERT_NE(pSection, nullptr);
    uint32_t uValue = 0;
    ASSERT_TRUE(WS_BakedStream::ReadU32(pSection, &uValue));
    EXPECT_EQ(uValue, uID * 100);
  }
  EXPECT_EQ(file.GetSection(7), nullptr);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(file.BeginSection(1), nullptr);
    EXPECT_TRUE(asserts.HasExpression("__isWriting()"));
  }
  file.Close();
  pIn->Release();
}

TEST(BakedFileTest, AContainerThatCannotBeReadIsRefused) {
  const std::vector<uint8_t> good = BakedFileTestWrite();
  struct Case {
    const char* pszName;
    size_t uAt;
    uint32_t uValue;
  };
  const Case cases[] = {{"version 2", 0, 2},        {"table size 0", 4, 0},         {"table size 8", 4, 8},
                        {"offset beyond the end", 12, 1000}, {"table beyond the bytes", 4, 7}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    for (uint32_t i = 0; i < 4; ++i) bytes[c.uAt + i] = static_cast<uint8_t>(c.uValue >> (8 * i));
    if (c.uAt == 4 && c.uValue == 7) bytes.resize(40);
    IXMemoryMappedStream* pIn = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
    BakedFile file;
    QebAssertCapture asserts;
    EXPECT_FALSE(file.OpenForReading(pIn)) << c.pszName;
    EXPECT_EQ(file.GetSection(1), nullptr) << c.pszName;
    pIn->Release();
  }
}

}  // namespace
