#include <gtest/gtest.h>

#include <cstdint>

#include "game/progression/StatsMan.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"

namespace {

TEST(StatsManTest, CreatedByClassIdItCountsTheTurnFlowsReports) {
  QebClassManager::RegisterClass(&StatsMan::c_class);
  QebClassManager::Start();
  EXPECT_EQ(StatsMan::GetInstance(), nullptr);
  IXUnknown* pObject = QebCreateObject(CLSID_StatsMan);
  ASSERT_NE(pObject, nullptr);
  QebPtr<StatsMan> pStats(static_cast<StatsMan*>(static_cast<IXSerializable*>(pObject)));
  EXPECT_EQ(StatsMan::GetInstance(), pStats.Get());
  pStats->Initialize();

  pStats->OnTurnStart();
  pStats->OnTurnStart();
  pStats->OnRankings();
  pStats->CountReplayRequest();
  pStats->AddToCounter(3);
  pStats->AddToCounter(4);
  pStats->SetTurnTimeUsed(12);
  pStats->SetTurnTimeUsed(13);  // reported again while the turn ends: the last holds
  EXPECT_EQ(pStats->GetTurnStarts(), 2u);
  EXPECT_EQ(pStats->GetRankingsCount(), 1u);
  EXPECT_EQ(pStats->GetReplayRequests(), 1u);
  EXPECT_EQ(pStats->GetCounter(), 7u);
  EXPECT_EQ(pStats->GetTurnTimeUsed(), 13u);
  pStats->SetTurnTimeUsed(-1);  // no turn limit: the clock stands at -1 past the turn time
  EXPECT_EQ(pStats->GetTurnTimeUsed(), 0u);

  // A counter stops at its largest value instead of wrapping round.
  pStats->AddToCounter(UINT32_MAX);
  EXPECT_EQ(pStats->GetCounter(), UINT32_MAX);

  // The next round's manager starts afresh and takes over.
  QebPtr<StatsMan> pNext(new StatsMan);
  pNext->Initialize();
  EXPECT_EQ(StatsMan::GetInstance(), pNext.Get());
  EXPECT_EQ(pNext->GetTurnStarts(), 0u);
  pStats = nullptr;
  EXPECT_EQ(StatsMan::GetInstance(), pNext.Get());
  pNext = nullptr;
  EXPECT_EQ(StatsMan::GetInstance(), nullptr);
}

}  // namespace
