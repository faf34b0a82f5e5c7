#include <gtest/gtest.h>

#include <vector>

#include "game/netplay/NetGame.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/ReplayMan.h"
#include "qeb/xbase/QebPtr.h"

namespace {

TEST(ReplayManTest, NothingIsRecordedSoThereIsNoReplayToPlay) {
  QebPtr<ReplayMan> pReplay(new ReplayMan);
  EXPECT_EQ(ReplayMan::GetInstance(), pReplay.Get());
  EXPECT_FALSE(pReplay->IsRecordingTurn());
  EXPECT_FALSE(pReplay->HasReplay());
  EXPECT_FALSE(pReplay->StartInstantReplay(0));
  EXPECT_FALSE(pReplay->IsInstantReplayActive());
  EXPECT_FALSE(pReplay->IsPlayingBack());
  uint32_t uSelection = 0;
  EXPECT_FALSE(pReplay->TakeEquipSelection(1.0f, &uSelection));
  // A request is noted once per turn; the turn's clear forgets it.
  EXPECT_TRUE(pReplay->RequestReplay());
  EXPECT_FALSE(pReplay->RequestReplay());
  pReplay->ClearTurn();
  EXPECT_FALSE(pReplay->IsReplayRequested());
  EXPECT_TRUE(pReplay->RequestReplay());
  pReplay->EndTurn();
  EXPECT_EQ(pReplay->GetEndTurnCount(), 1u);
  EXPECT_EQ(pReplay->GetClearTurnCount(), 1u);
  pReplay = nullptr;
  EXPECT_EQ(ReplayMan::GetInstance(), nullptr);
}

TEST(ReplayFileManTest, KeepsTheRoundsTurnsInOrder) {
  QebPtr<ReplayFileMan> pFile(new ReplayFileMan);
  pFile->OnRoundStart();
  pFile->OnTurnBegin(1);
  EXPECT_TRUE(pFile->IsTurnOpen());
  pFile->OnTurnEnd();
  pFile->OnTurnBegin(0);
  pFile->OnTurnBegin(1);  // an open turn is closed first
  EXPECT_EQ(pFile->GetTurnTeams(), (std::vector<uint32_t>{1, 0, 1}));
  EXPECT_EQ(pFile->GetTurnCount(), 3u);
  pFile->OnRoundStart();
  EXPECT_EQ(pFile->GetRoundCount(), 2u);
  EXPECT_TRUE(pFile->GetTurnTeams().empty());
  EXPECT_FALSE(pFile->IsTurnOpen());
}

TEST(NetGameTest, OnlyASessionWaitsForTheTurnSync) {
  NetGame& rNet = NetGame::Get();
  rNet.Reset();
  rNet.OnTurnBegin(2);
  rNet.OnTurnOver(false);
  EXPECT_FALSE(rNet.IsTurnSyncPending());  // local: nothing to confirm
  EXPECT_EQ(rNet.GetTurnTeam(), 2);

  rNet.StartSession();
  rNet.OnTurnBegin(0);
  rNet.OnTurnOver(false);
  EXPECT_TRUE(rNet.IsTurnSyncPending());
  rNet.ConfirmTurnSync();
  EXPECT_FALSE(rNet.IsTurnSyncPending());
  rNet.OnTurnOver(true);  // the final turn runs the end-of-game step instead
  EXPECT_FALSE(rNet.IsTurnSyncPending());
  EXPECT_TRUE(rNet.IsGameOver());
  EXPECT_EQ(rNet.GetTurnsBegun(), 1u);
  EXPECT_EQ(rNet.GetTurnsOver(), 2u);
  rNet.EndSession();
  EXPECT_FALSE(rNet.IsSessionActive());
  EXPECT_FALSE(rNet.IsGameOver());
}

}  // namespace
