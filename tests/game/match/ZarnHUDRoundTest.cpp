// The HUD in a running round: the round logic creates it, the creature
// manager assigns the panels, a hurt creature shows its damage and its plate
// counts down, and the replay indicator follows the replay service.

#include <gtest/gtest.h>

#include "MatchFlowTestSupport.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/WeaponPanelTeam.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDPanel.h"
#include "game/frontend/ZarnHUDReplay.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/ReplayMan.h"
#include "game/tasktree/TaskMan.h"

namespace ZarnHUDRoundTestLocal {

using namespace matchflow_test;

class ZarnHUDRoundTest : public OpenRoundTest {
 protected:
  void SetUp() override {
    NUI_Cache::Destroy();
    NUI_Cache::Create();
    m_pReplay = new ReplayMan;
  }
  void TearDown() override {
    OpenRoundTest::TearDown();
    m_pReplay = nullptr;
    NUI_Cache::Destroy();
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  bool TickUntilInTurn() {
    return TickUntil([&] { return Turn() != nullptr && Turn()->GetMainState() == TurnLogic::kMainState_InTurn; });
  }

  QebPtr<ReplayMan> m_pReplay;
};

TEST_F(ZarnHUDRoundTest, AHurtCreatureShowsItsDamageAndItsPlateCountsDownOneATick) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilInTurn());
  ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  ASSERT_NE(pHud, nullptr);
  Zarn* pZarn = ZarnMan::GetInstance()->GetZarnEntity(2);
  if (pZarn == nullptr) GTEST_SKIP() << "this round has no creature entities";
  const ZarnHUDPanel* pPanel = pHud->GetPanel(2);
  EXPECT_EQ(pPanel->GetFlags() & TaskObject::kSuspended, 0);  // assigned by the creature manager
  EXPECT_EQ(pPanel->GetZarnIndex(), 2);
  EXPECT_EQ(pPanel->GetNameLine(), pZarn->GetName());
  const uint32_t uStart = static_cast<uint32_t>(pZarn->GetHealth());
  ASSERT_GT(uStart, 50u);
  EXPECT_EQ(pPanel->GetShownHealth(), uStart);
  EXPECT_NE(pHud->GetPanel(ZarnMan::GetInstance()->GetNumZarns())->GetFlags() & TaskObject::kSuspended, 0);

  ZarnMan::GetInstance()->AddPendingDamage(2, 50);
  ASSERT_TRUE(TickUntil([&] { return !pHud->AreDamageNumbersDone(); }, 600));
  EXPECT_EQ(pHud->GetDamageNumber(0)->GetText(), "50");
  EXPECT_EQ(static_cast<uint32_t>(pZarn->GetHealth()), uStart - 50);
  // One step a tick at most: 50 points take at least 50 ticks.
  uint32_t uTicks = 0;
  while (pPanel->GetShownHealth() != uStart - 50 && uTicks < 200) {
    m_pHarness->Tick();
    ++uTicks;
  }
  EXPECT_GE(uTicks, 48u);
  EXPECT_LE(uTicks, 52u);
  EXPECT_EQ(pPanel->GetShownHealth(), uStart - 50);
}

// Once the hot seat is over, the current creature's plate stays while the
// player idles and slides away as soon as the player opens the team's
// weapons panel (which counts as acting).
TEST_F(ZarnHUDRoundTest, TheCurrentPlateLeavesWhileItsTeamsWeaponsPanelIsOpen) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilInTurn());
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  ASSERT_NE(pTurn, nullptr);
  ASSERT_TRUE(TickUntil([&] { return pTurn->IsPlayerInControl() && !pTurn->IsInHotSeatTime(); }, 1200));
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  ASSERT_NE(pZarn, nullptr);
  ASSERT_NE(pHud, nullptr);
  ASSERT_FALSE(pTurn->HasPlayerActed());
  ASSERT_LT(pTurn->GetIdleTime(), 8.0f);
  const ZarnHUDPanel* pPanel = pHud->GetPanel(pZarn->GetZarnIndex());
  const uint32_t uBefore = pPanel->GetState();
  EXPECT_NE(uBefore, ZarnHUDPanel::kState_Leaving);
  WeaponPanelTeam::Set(pZarn->GetTeamIndex() == 0 ? 1 : 0);  // another team's panel
  m_pHarness->Tick();
  EXPECT_EQ(pPanel->GetState(), uBefore);
  WeaponPanelTeam::Set(pZarn->GetTeamIndex());
  m_pHarness->Tick();
  WeaponPanelTeam::Set(-1);
  EXPECT_TRUE(pPanel->GetState() == ZarnHUDPanel::kState_Leaving || pPanel->GetState() == ZarnHUDPanel::kState_Parked);
}

TEST_F(ZarnHUDRoundTest, TheReplayIndicatorFollowsTheReplayServiceOnlyWhenReplaysAreAllowed) {
  for (bool bAllow : {false, true}) {
    Start(SpecOptions(), [&] {
      MatchSpecDebug::BeginHack();
      MatchSpec::SetAllowReplays(bAllow);
      MatchSpecDebug::EndHack();
    });
    ASSERT_TRUE(TickUntilInTurn());
    ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
    ASSERT_NE(pHud, nullptr);
    m_pReplay->RequestReplay();
    m_pHarness->Tick();
    EXPECT_EQ(pHud->GetReplay()->GetState(), bAllow ? ZarnHUDReplay::kState_Requested : ZarnHUDReplay::kState_Hidden);
    EXPECT_FALSE(NUI_Cache::GetInstance()->m_bReplayPlaying);
    if (m_pReplay->StartPlayback()) {
      m_pHarness->Tick();
      EXPECT_EQ(pHud->GetReplay()->GetState(), bAllow ? ZarnHUDReplay::kState_Playing : ZarnHUDReplay::kState_Hidden);
      EXPECT_EQ(NUI_Cache::GetInstance()->m_bReplayPlaying, bAllow);
      m_pReplay->StopPlayback();
    }
    OpenRoundTest::TearDown();
  }
}

}  // namespace ZarnHUDRoundTestLocal
