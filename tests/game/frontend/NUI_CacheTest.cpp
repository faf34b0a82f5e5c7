#include <gtest/gtest.h>

#include "game/app/GameFlow.h"
#include "game/frontend/NUI_Cache.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {
HRESULT OtherReceiver(const void*) { return S_OK; }
}  // namespace

TEST(NUI_Cache, ReceivesTheGameFlowsPeerMatchLostMark) {
  NUI_Cache::Destroy();
  GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, nullptr);
  NUI_Cache* pCache = NUI_Cache::Create();
  ASSERT_NE(pCache, nullptr);
  EXPECT_EQ(NUI_Cache::GetInstance(), pCache);
  EXPECT_FALSE(pCache->IsPeerMatchLost());
  GameFlow::ActionFn pfnMark = GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost);
  ASSERT_NE(pfnMark, nullptr);
  EXPECT_EQ(pfnMark(nullptr), S_OK);
  EXPECT_TRUE(pCache->IsPeerMatchLost());
  pCache->SetPeerMatchLost(false);  // the front end clears it once shown
  EXPECT_FALSE(pCache->IsPeerMatchLost());

  NUI_Cache::Destroy();
  EXPECT_EQ(NUI_Cache::GetInstance(), nullptr);
  EXPECT_EQ(GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost), nullptr);
  EXPECT_EQ(pfnMark(nullptr), E_FAIL);  // a late call finds no cache and does no harm
}

TEST(NUI_Cache, ASecondCreateIsReportedAndKeepsTheFirst) {
  NUI_Cache::Destroy();
  NUI_Cache* pFirst = NUI_Cache::Create();
  pFirst->SetPeerMatchLost(true);
  QebAssertCapture capture;
  EXPECT_EQ(NUI_Cache::Create(), pFirst);
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
  EXPECT_TRUE(NUI_Cache::GetInstance()->IsPeerMatchLost());
  NUI_Cache::Destroy();
}

TEST(NUI_Cache, DestroyLeavesAnotherReceiverInPlace) {
  NUI_Cache::Destroy();
  NUI_Cache::Create();
  GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, &OtherReceiver);
  NUI_Cache::Destroy();
  EXPECT_EQ(GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost), &OtherReceiver);
  GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, nullptr);
}

TEST(NUI_Cache, KeepsTheMatchMarksAndEachLobbyTeamsWins) {
  NUI_Cache::Destroy();
  NUI_Cache* pCache = NUI_Cache::Create();
  EXPECT_FALSE(pCache->IsMatchOpened());
  EXPECT_FALSE(pCache->HasMissionLoadFinished());
  EXPECT_TRUE(pCache->IsResultsScreenDone());  // nothing holds the results until a screen does
  EXPECT_EQ(pCache->GetTargetTime(), 0.0f);
  pCache->SetCurrentMission(12, "Mission12");
  EXPECT_EQ(pCache->GetCurrentMissionID(), 12u);
  EXPECT_EQ(pCache->GetCurrentMissionName(), "Mission12");
  pCache->AddTeamWin(0);
  pCache->AddTeamWin(5);
  pCache->AddTeamWin(5);
  {
    QebAssertCapture capture;
    pCache->AddTeamWin(6);
    EXPECT_TRUE(capture.HasExpression("team < NETSETUP_MAX_LOBBY_PLAYERS"));
  }
  EXPECT_EQ(pCache->GetTeamWins(0), 1u);
  EXPECT_EQ(pCache->GetTeamWins(5), 2u);
  EXPECT_EQ(pCache->GetTeamWins(6), 0u);
  pCache->ClearTeamWins();
  EXPECT_EQ(pCache->GetTeamWins(5), 0u);
  NUI_Cache::Destroy();
}

TEST(NUI_Cache, TheEngineMadeCacheIsTheInstanceAndItsReceiverWhileItLives) {
  NUI_Cache::Destroy();
  GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, nullptr);
  {
    QebPtr<NUI_Cache> pService(new NUI_Cache);
    EXPECT_EQ(NUI_Cache::GetInstance(), pService.Get());
    ASSERT_NE(GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost), nullptr);
    GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost)(nullptr);
    EXPECT_TRUE(pService->IsPeerMatchLost());
    QebAssertCapture capture;
    QebPtr<NUI_Cache> pSecond(new NUI_Cache);  // reported; the first stays the instance
    EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
    pSecond = nullptr;
    EXPECT_EQ(NUI_Cache::GetInstance(), pService.Get());
  }
  EXPECT_EQ(NUI_Cache::GetInstance(), nullptr);
  EXPECT_EQ(GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost), nullptr);
}
