// The crafting bench's turn state.
#include <gtest/gtest.h>

#include <vector>

#include "game/equipment/CraftingMan.h"
#include "game/match/BaseTurnStats.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

TEST(CraftingManTest, TheBenchIsOpenForTheTeamOnTurnUntilItsTurnEnds) {
  QebAssertCapture asserts;
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  QebPtr<CraftingMan> pMan = new CraftingMan;
  pMan->Initialize();
  EXPECT_FALSE(pMan->IsCraftingOpen(-1));
  pStats->SetCurrentTeamIndex(3);
  pMan->PrepareTurn();
  EXPECT_TRUE(pMan->IsCraftingOpen(3));
  EXPECT_FALSE(pMan->IsCraftingOpen(2));
  std::vector<uint8_t> saved(pMan->GetDataSize());
  pMan->SaveData(saved.data());
  pMan->EndTurn();
  EXPECT_FALSE(pMan->IsCraftingOpen(3));
  pMan->RestoreData(saved.data());  // logical state: a restore reopens it
  EXPECT_TRUE(pMan->IsCraftingOpen(3));
  pMan->OnRoundEnd();
  pStats->SetCurrentTeamIndex(1);
  pMan->PrepareTurn();  // the round is over: it stays closed
  EXPECT_FALSE(pMan->IsCraftingOpen(1));
  EXPECT_EQ(pMan->GetTurnsOpened(), 1u);
}

}  // namespace
