#include "qeb/xnet/XCryptRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/QebSha256.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptSymKey.h"

namespace {

// The engines, counting what the generator asks of them.
class CountingSymKey : public XCryptSymKey {
 public:
  void SetKey(const uint8_t* pKey) override {
    ++m_uKeys;
    XCryptSymKey::SetKey(pKey);
  }
  void EncryptBlock(const uint8_t* pIn, uint8_t* pOut) override {
    ++m_uBlocks;
    XCryptSymKey::EncryptBlock(pIn, pOut);
  }
  uint32_t m_uKeys = 0;
  uint32_t m_uBlocks = 0;
};

// Entropy draws are numbered: draw i is 32 bytes of (i, i + 1, ...), plus a
// base that tells two generators' sources apart; one draw may fail.
struct EntropyScript {
  uint32_t uDraws = 0;
  uint8_t uBase = 0;
  uint32_t uFailDraw = ~0u;
};
EntropyScript s_Script;

HRESULT ScriptedEntropy(void* pDest, uint32_t uCount) {
  const uint32_t uDraw = s_Script.uDraws++;
  if (uDraw == s_Script.uFailDraw) return E_OUTOFMEMORY;
  auto* p = static_cast<uint8_t*>(pDest);
  for (uint32_t i = 0; i < uCount; ++i) p[i] = static_cast<uint8_t>(s_Script.uBase + uDraw + i);
  return 0;
}

class XCryptRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s_Script = {};
    XCryptRandom::SetEntropySourceForTesting(&ScriptedEntropy);
    m_pKey = new CountingSymKey;
    m_pRandom = new XCryptRandom;
    m_pRandom->SetEngines(m_pKey.Get(), QebPtr<IXCryptHasher>(new XCryptHasher).Get());
  }
  void TearDown() override { XCryptRandom::SetEntropySourceForTesting(nullptr); }

  QebPtr<CountingSymKey> m_pKey;
  QebPtr<XCryptRandom> m_pRandom;
};

}  // namespace

TEST_F(XCryptRandomTest, ReseedsAndBlocksFollowTheCountOfBytesAsked) {
  struct Case {
    uint32_t uCount, uReseeds, uBlocks;
  };
  const Case kCases[] = {{0, 1, 0}, {1, 1, 1}, {15, 1, 1}, {16, 2, 1}, {17, 2, 2}, {32, 3, 2}, {33, 3, 3}};
  for (const Case& c : kCases) {
    m_pKey->m_uKeys = m_pKey->m_uBlocks = 0;
    s_Script.uDraws = 0;
    std::vector<uint8_t> out(c.uCount + 1, 0xEE);
    ASSERT_EQ(m_pRandom->Generate(out.data(), c.uCount), 0);
    EXPECT_EQ(m_pKey->m_uKeys, c.uReseeds) << c.uCount << " bytes";
    EXPECT_EQ(s_Script.uDraws, c.uReseeds) << c.uCount << " bytes";
    EXPECT_EQ(m_pKey->m_uBlocks, c.uBlocks) << c.uCount << " bytes";
    EXPECT_EQ(out[c.uCount], 0xEE) << "nothing past the count";
  }
}

TEST_F(XCryptRandomTest, SeventeenBytesAreOneByteOfAFirstBlockThenAWholeSecondBlockUnderANewKey) {
  uint8_t out[17];
  ASSERT_EQ(m_pRandom->Generate(out, sizeof(out)), 0);

  // The same steps by hand: the state starts at zero and each reseed hashes
  // the state and the next draw; the counter counts blocks from 1.
  uint8_t state[32] = {};
  const auto Reseed = [&state](uint32_t uDraw) {
    uint8_t input[64];
    std::memcpy(input, state, 32);
    for (uint32_t i = 0; i < 32; ++i) input[32 + i] = static_cast<uint8_t>(uDraw + i);
    QebSha256(input, sizeof(input), state);
  };
  const auto BlockOf = [&state](uint8_t uCounter, uint8_t* pBlock) {
    QebPtr<XCryptSymKey> pKey = new XCryptSymKey;
    pKey->SetKey(state);
    uint8_t counter[16] = {uCounter};
    pKey->EncryptBlock(counter, pBlock);
  };
  uint8_t first[16], second[16];
  Reseed(0);
  BlockOf(1, first);
  Reseed(1);
  BlockOf(2, second);
  EXPECT_EQ(out[0], first[0]);
  EXPECT_EQ(std::memcmp(out + 1, second, 16), 0);
}

TEST_F(XCryptRandomTest, GeneratorsWithDifferentEntropyNeverShareABlock) {
  QebPtr<XCryptRandom> pOther = new XCryptRandom;
  pOther->SetEngines(QebPtr<IXCryptSymKey>(new XCryptSymKey).Get(),
                     QebPtr<IXCryptHasher>(new XCryptHasher).Get());
  std::vector<uint8_t> a(1024), b(1024);
  ASSERT_EQ(m_pRandom->Generate(a.data(), 1024), 0);
  s_Script.uDraws = 0;  // the same draw numbers, the same counters...
  s_Script.uBase = 0x80;  // ...but other entropy
  ASSERT_EQ(pOther->Generate(b.data(), 1024), 0);
  std::set<std::string> blocks;
  for (size_t i = 0; i < a.size(); i += 16) blocks.insert(std::string(a.begin() + i, a.begin() + i + 16));
  EXPECT_EQ(blocks.size(), 64u) << "no block repeats within one output";
  for (size_t i = 0; i < b.size(); i += 16)
    EXPECT_EQ(blocks.count(std::string(b.begin() + i, b.begin() + i + 16)), 0u) << "block " << i / 16;
}

TEST_F(XCryptRandomTest, MissingEnginesAndFailingEntropyAreReported) {
  QebPtr<XCryptRandom> pBare = new XCryptRandom;
  uint8_t out[20];
  std::memset(out, 0xEE, sizeof(out));
  EXPECT_EQ(pBare->Generate(out, sizeof(out)), E_FAIL);
  pBare->SetEngines(QebPtr<IXCryptSymKey>(new XCryptSymKey).Get(), nullptr);
  EXPECT_EQ(pBare->Generate(out, sizeof(out)), E_FAIL);
  for (const uint8_t b : out) EXPECT_EQ(b, 0xEE);

  // A failing first draw is passed over; a failing later one is returned
  // with the bytes written before it in place.
  s_Script.uDraws = 0;
  s_Script.uFailDraw = 0;
  EXPECT_EQ(m_pRandom->Generate(out, 4), 0);
  s_Script.uDraws = 0;
  s_Script.uFailDraw = 1;  // the draw before the last 16 bytes
  std::memset(out, 0xEE, sizeof(out));
  EXPECT_EQ(m_pRandom->Generate(out, 20), E_OUTOFMEMORY);
  EXPECT_FALSE(out[0] == 0xEE && out[1] == 0xEE && out[2] == 0xEE && out[3] == 0xEE);
  for (int i = 4; i < 20; ++i) EXPECT_EQ(out[i], 0xEE);
}
