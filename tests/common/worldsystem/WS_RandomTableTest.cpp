// The world system's random table: the same seed gives the same values in
// the same order, the reading wraps after 10,000, and the chance test
// passes on the draw's remainder by 100.
#include "common/worldsystem/WS_RandomTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "qeb/xbase/XRandom.h"
#include "qeb/xbase/XRandomService.h"

namespace {

std::vector<uint32_t> ReadAll(WS_RandomTable& table) {
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < WS_RandomTable::kValueCount; ++i) values.push_back(table.Next());
  return values;
}

TEST(WSRandomTableTest, TheSameSeedGivesTheSameValuesAndTheReadingWraps) {
  WS_RandomTable* pTable = WS_RandomTable::GetInstance();
  ASSERT_NE(pTable, nullptr);
  pTable->Fill(1234u);
  const std::vector<uint32_t> first = ReadAll(*pTable);
  // The 10,001st value is the first again.
  EXPECT_EQ(pTable->GetPosition(), 0u);
  EXPECT_EQ(pTable->Next(), first[0]);

  pTable->Fill(1234u);
  EXPECT_EQ(ReadAll(*pTable), first);

  // The table holds the generator's first 10,000 draws after seeding.
  XRandom generator;
  generator.Seed(1234u);
  for (uint32_t i = 0; i < WS_RandomTable::kValueCount; ++i) ASSERT_EQ(first[i], generator.Draw()) << i;

  pTable->Fill(1235u);
  EXPECT_NE(ReadAll(*pTable), first);
}

TEST(WSRandomTableTest, AFillPutsTheRandomServicesModeBack) {
  XRandomService& service = XRandomService::GetInstance();
  const uint32_t uBefore = service.SetMode(7u);
  WS_RandomTable::GetInstance()->Fill(99u);
  EXPECT_EQ(service.GetMode(), 7u);
  {
    const XRandomServiceModeScope scope(XRandomService::kMode_SeededFill);
    EXPECT_EQ(service.GetMode(), XRandomService::kMode_SeededFill);
  }
  EXPECT_EQ(service.GetMode(), 7u);
  service.SetMode(uBefore);
}

TEST(WSRandomTableTest, AChancePassesOnTheDrawsRemainderByAHundred) {
  WS_RandomTable* pTable = WS_RandomTable::GetInstance();
  struct Row {
    float fProbability;
    uint32_t uBelow;  // remainders below this pass
  };
  const Row rows[] = {{0.5f, 50u}, {0.255f, 25u}, {1.0f, 100u}, {0.0f, 0u}, {1.5f, 100u}, {-0.5f, 0u}};
  for (const Row& row : rows) {
    pTable->Fill(42u);
    uint32_t uPassed = 0;
    for (uint32_t i = 0; i < 2000u; ++i) {
      const uint32_t uValue = pTable->GetValue(i);
      const bool bPassed = WS_RandomChance(row.fProbability);
      ASSERT_EQ(bPassed, uValue % 100u < row.uBelow) << row.fProbability << " at " << i;
      uPassed += bPassed ? 1u : 0u;
    }
    // Each chance took exactly one draw.
    EXPECT_EQ(pTable->GetPosition(), 2000u);
    if (row.uBelow == 100u) {
      EXPECT_EQ(uPassed, 2000u);
    }
    if (row.uBelow == 0u) {
      EXPECT_EQ(uPassed, 0u);
    }
  }
}

}  // namespace
