// The HUD in a running round: the round logic creates it, the creature
// manager assigns the panels, a hurt creature shows its damage and its plate
// counts down, and the replay indicator follows the replay service.

#include <gtest/gtest.h>

#include "MatchFlowTestSupport.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/WeaponPanelTeam.h"
#include "game/frontend/ZarnHUDActivity.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDPanel.h"
#include "game/frontend/ZarnHUDReplay.h"
#include "game/input/UserMan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/TaskMan.h"
#include "tests/support/PositionThing.h"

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
    ASSERT_EQ(m_pReplay->Begin(0, ReplayMan::kMode_Playback), S_OK);
    m_pHarness->Tick();
    EXPECT_EQ(pHud->GetReplay()->GetState(), bAllow ? ZarnHUDReplay::kState_Playing : ZarnHUDReplay::kState_Hidden);
    EXPECT_EQ(NUI_Cache::GetInstance()->m_bReplayPlaying, bAllow);
    m_pReplay->EndTurn();
    OpenRoundTest::TearDown();
  }
}

// Each frame a plate decides whether it may show: only while its creature
// is shown. In a match of type 2 a hidden creature of a team played by
// another peep is hidden from this viewer (the primary peep plays team 0);
// in a match of type 0 nothing is.
TEST_F(ZarnHUDRoundTest, APlateShowsOnlyWhileItsCreatureIsShownAndHiddenCreaturesDependOnTheViewer) {
  for (uint32_t uType : {0u, 2u}) {
    SCOPED_TRACE(uType);
    SpecOptions o;
    o.uType = uType;
    Start(o);
    UserMan::SetPrimaryPeep(0);
    ASSERT_TRUE(TickUntilInTurn());
    ZarnMan* pZarns = ZarnMan::GetInstance();
    ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
    ASSERT_NE(pHud, nullptr);
    Zarn* pOwn = pZarns->GetZarnEntity(0);
    Zarn* pOther = pZarns->GetZarnEntity(2);
    if (pOwn == nullptr || pOther == nullptr) GTEST_SKIP() << "this round has no creature entities";
    ASSERT_EQ(pOwn->GetTeamIndex(), 0);
    ASSERT_EQ(pOther->GetTeamIndex(), 1);
    ZarnHUDPanel* pPanel = pHud->GetPanel(2);
    pPanel->GraphicalUpdate(1.0f);
    EXPECT_TRUE(pPanel->IsVisible());
    EXPECT_FALSE(pZarns->IsHiddenZarn(2));
    pOther->SetVisible(false);
    pOwn->SetVisible(false);
    pPanel->GraphicalUpdate(1.1f);
    EXPECT_FALSE(pPanel->IsVisible());
    EXPECT_EQ(pZarns->IsHiddenZarn(2), uType == 2);
    EXPECT_FALSE(pZarns->IsHiddenZarn(0));
    pOther->SetVisible(true);
    pOwn->SetVisible(true);
    pPanel->GraphicalUpdate(1.2f);
    EXPECT_TRUE(pPanel->IsVisible());
    // A creature out of play has no plate showing.
    pZarns->AddPendingDamage(2, 1000);
    ASSERT_TRUE(TickUntil([&] { return pOther->IsOutOfPlay(); }, 1200));
    pPanel->GraphicalUpdate(30.0f);
    EXPECT_FALSE(pPanel->IsVisible());
    UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
    OpenRoundTest::TearDown();
  }
}

// In a round the pointers follow the round's own activities and camera: an
// activity far left of the view gets an arrow at the ellipse's left end,
// and none shows while the manager has them switched off.
TEST_F(ZarnHUDRoundTest, AnActivityLeftOfTheRoundsCameraGetsAnArrowWhileEnabled) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilInTurn());
  ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  CameraMan* pCamera = CameraMan::GetInstance();
  ActivityMan* pActivities = ActivityMan::GetInstance();
  ASSERT_NE(pHud, nullptr);
  ASSERT_NE(pCamera, nullptr);
  ASSERT_NE(pActivities, nullptr);
  float afMin[2], afMax[2];
  ASSERT_TRUE(pCamera->GetViewBounds(afMin, afMax));
  PositionThing thing(afMin[0] - 2000.0f, 0.5f * (afMin[1] + afMax[1]));
  const int32_t h = pActivities->AddActivity(ActivityOwner{thing.GetHandle(), 0});
  pActivities->SetInterest(h, Interest::kInterest_High);
  ZarnHUDActivity* pArrows = pHud->GetActivity();
  pHud->SetActivityEnabled(false);
  pArrows->Track(1280.0f, 720.0f);
  EXPECT_EQ(pArrows->GetCount(), 0u);
  pHud->SetActivityEnabled(true);
  pArrows->Track(1280.0f, 720.0f);
  bool bFound = false;
  for (uint32_t u = 0; u < pArrows->GetCount(); ++u) {
    const ZarnHUDActivity::Entry& e = pArrows->GetEntry(u);
    if (e.m_Owner.m_Index != thing.GetHandle()) continue;
    bFound = true;
    EXPECT_TRUE(e.m_bActive);
    EXPECT_LT(e.m_Arrow[0], -0.4f * 1280.0f);
  }
  EXPECT_TRUE(bFound);
  pActivities->RemoveActivity(h);
}

}  // namespace ZarnHUDRoundTestLocal
