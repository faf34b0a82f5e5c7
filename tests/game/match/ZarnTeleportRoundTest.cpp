// The teleport placement turns of a headless round: one mini-turn per
// creature that teleports in, a hot seat, the placer's target cursor (an
// occupied spot refused, a free one taken), the automatic spot when the
// clock runs out, a cancel or a computer team, the settling between turns,
// and the round's final signal cutting it short.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/creatures/BaseZarnPlacerLogic.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/frontend/ZarnHUDCurrentArrow.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDPanel.h"
#include "game/gadgets/TargetHelper.h"
#include "game/input/InputSystem.h"
#include "game/input/LogicalGuiInput.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "tests/game/gadgets/GadgetClassList.h"
#include "tests/game/gadgets/GadgetMatchLand.h"
#include "tests/game/match/MatchFlowHarness.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace matchflow_test;
using Placer = BaseZarnPlacerLogic;

class ZarnTeleportRoundTest : public gadgettest::FedLandMatchTest {
 protected:
  static constexpr float kHalfWidth = 600.0f;

  // Two teams of two on one slab, placed by search except the creatures
  // (team, unit) listed, which teleport in.
  void StartRound(const std::vector<std::pair<uint32_t, uint32_t>>& teleported, std::vector<bool> aiTeams = {}) {
    gadgettest::StartMatchRun();
    gadgettest::AddGadgetChannels();
    BuildSlab(kHalfWidth);
    SpecOptions o;
    o.uZarnsPerTeam = 2;
    o.uPlacementMode = Placer::kMode_Automatic;
    o.aiTeams = std::move(aiTeams);
    Start(o, [&teleported] {
      MatchSpecDebug::BeginHack();
      for (const auto& [t, u] : teleported)
        MatchSpec::SetZarnPlacementMode(t, u, static_cast<eZarnPlacementMode>(Placer::kMode_Teleport));
      MatchSpecDebug::EndHack();
    });
    ASSERT_NE(Placer::GetInstance(), nullptr);
  }
  static Placer& P() { return *Placer::GetInstance(); }
  static uint32_t State() { return P().GetData().m_TeleportState; }
  void Run(uint32_t n = 1) { m_pHarness->Tick(n); }
  bool RunUntil(const std::function<bool()>& done, uint32_t uBudget) {
    return OpenRoundTest::TickUntil(done, uBudget);
  }
  bool RunUntilState(uint32_t uState, uint32_t uBudget) {
    return RunUntil([uState] { return State() == uState; }, uBudget);
  }
  // Ticks until the teleport state leaves uState; answers the ticks spent.
  uint32_t TicksIn(uint32_t uState, uint32_t uBudget) {
    uint32_t n = 0;
    while (State() == uState && n < uBudget) {
      Run();
      ++n;
    }
    return n;
  }
  static void Press(const char* pszChannel) {
    Feed(15, pszChannel, 0.0f);
    Feed(14, pszChannel, 1.0f);
  }
  static Zarn* Creature(int32_t i) { return ZarnMan::GetInstance()->GetZarnEntity(i); }
  static bool IsSuspended(Zarn* p) { return (p->GetFlags() & TaskObject::kSuspended) != 0; }
  static bool Logged(const std::string& text) {
    for (const std::string& line : FlowRecorder::Lines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  FlowRecorder m_Recorder;
};

// A player's placement turn: the hot seat ends on a press, the cursor on
// the land is refused while the clock runs on, a free spot above it is
// taken, and the turns of the round follow once the arrival has settled.
TEST_F(ZarnTeleportRoundTest, APlayerIsRefusedAnOccupiedSpotAndTeleportsToAFreeOneOnTheRunningClock) {
  StartRound({{0, 1}});
  ASSERT_TRUE(RunUntilState(Placer::kTeleport_HotSeat, 600));
  EXPECT_EQ(P().GetNumZarnsToPlace(), 1u);
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  ASSERT_NE(pStats, nullptr);
  EXPECT_EQ(pStats->GetCurrentZarnIndex(), 1u);
  EXPECT_EQ(P().GetData().m_Teleported[1], 1u);
  EXPECT_TRUE(pStats->IsInPlacement());
  EXPECT_TRUE(pStats->IsInHotSeatTime());
  EXPECT_FALSE(pStats->IsTurnTimerRunning());
  // A player team's turn node is every user's; the crate manager's the
  // team's own user; the placer's input is in the turn node.
  EXPECT_EQ(LogicalGuiInput::GetNodeUserMask(LogicalGuiInput::kNode_Turn), 2047u);
  EXPECT_EQ(LogicalGuiInput::GetNodeUserMask(LogicalGuiInput::kNode_CrateMan), 1u << UserMan::GetTeamGuiUser(0));
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Turn, Placer::kInputKey, 0));
  Zarn* pZarn = Creature(1);
  ASSERT_NE(pZarn, nullptr);
  EXPECT_TRUE(IsSuspended(pZarn));

  // The creature HUD is hidden for the placement turn: the plates of the
  // creatures already placed draw nothing and the hot seat drops no turn
  // arrow onto the creature waiting for its teleport.
  ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  ASSERT_NE(pHud, nullptr);
  EXPECT_FALSE(pHud->IsVisible());
  EXPECT_TRUE(Logged("ZarnHUDMan: the creature HUD is hidden"));
  Run(2);
  EXPECT_FALSE(pHud->GetCurrentArrow()->IsVisible());
  ZarnHUDPanel* pPlate = pHud->GetPanel(0);
  ASSERT_NE(pPlate, nullptr);
  pPlate->GraphicalUpdate(0.0f);
  EXPECT_FALSE(pPlate->IsVisible());

  // Input from before the hot seat's first step is flushed; a press after
  // it ends the hot seat.
  Run();
  Press("TargetSelect");
  ASSERT_TRUE(RunUntilState(Placer::kTeleport_Placing, 5));
  EXPECT_FALSE(pStats->IsInHotSeatTime());
  TargetHelper* pHelper = P().GetTargetHelper();
  ASSERT_NE(pHelper, nullptr);
  const float fAllowed = P().GetHelperTimes().m_Allowed;
  Run(2);

  // A column of the slab no creature placed by search stands near (where
  // they stand depends on the round's random draws).
  float fX = 0.0f;
  for (const float fCandidate : {100.0f, -300.0f, 300.0f, -100.0f, 0.0f, 400.0f, -400.0f}) {
    bool bFree = true;
    for (int32_t i = 0; i < 4; ++i)
      if (i != 1 && Creature(i) != nullptr && std::fabs(Creature(i)->GetLegacyPosition().x - fCandidate) < 80.0f)
        bFree = false;
    if (bFree) {
      fX = fCandidate;
      break;
    }
  }

  // Inside the slab: refused, still targeting, the clock runs.
  pHelper->SetTargetPosition(fX, kTop - 10.0f);
  Run();
  EXPECT_FALSE(P().IsTargetValid(fX, kTop - 10.0f));
  Press("TargetSelect");
  Run(3);
  EXPECT_EQ(State(), Placer::kTeleport_Placing);
  EXPECT_EQ(pHelper->GetState(), TargetHelper::kState_Targeting);
  EXPECT_LT(pStats->GetTurnTime(), fAllowed - 4.0f / 60.0f);
  EXPECT_TRUE(IsSuspended(pZarn));
  EXPECT_EQ(P().GetNumZarnsToPlace(), 1u);

  // In the air above it: taken.
  pHelper->SetTargetPosition(fX, kTop + 40.0f);
  Run();
  EXPECT_TRUE(P().IsTargetValid(fX, kTop + 40.0f));
  Press("TargetSelect");
  ASSERT_TRUE(RunUntil([] { return State() != Placer::kTeleport_Placing; }, 5));
  EXPECT_EQ(State(), Placer::kTeleport_Damage);
  EXPECT_FLOAT_EQ(pZarn->GetLegacyPosition().x, fX);
  EXPECT_FALSE(IsSuspended(pZarn));
  EXPECT_EQ(P().GetNumZarnsToPlace(), 0u);
  EXPECT_EQ(pStats->GetTurnTime(), 0.0f);
  char szArrival[96];
  std::snprintf(szArrival, sizeof szArrival, "BaseZarnPlacerLogic: creature 1 teleported to (%.2f, 540.00)", fX);
  EXPECT_TRUE(Logged(szArrival));

  // It falls onto the slab, the placement ends and the round's turns begin.
  ASSERT_TRUE(RunUntil([] { return P().IsTeleportPlacementDone(); }, 900));
  EXPECT_FALSE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_Turn, Placer::kInputKey, 0));
  EXPECT_FALSE(pStats->IsInPlacement());
  EXPECT_TRUE(pHud->IsVisible());
  pPlate->GraphicalUpdate(0.0f);
  EXPECT_TRUE(pPlate->IsVisible());
  EXPECT_NEAR(-pZarn->GetLegacyPosition().y, kTop, 40.0f);
  const int32_t iTurns = pStats->GetTurnCount();
  EXPECT_TRUE(RunUntil([&] { return pStats->GetTurnCount() > iTurns; }, 600));
}

// Nobody presses: the hot seat and the targeting run their clocks from the
// helper data, then the creature is placed automatically and the damage is
// settled 2.5 s later.
TEST_F(ZarnTeleportRoundTest, WhenTheClockRunsOutTheCreatureIsPlacedAutomaticallyAndTheDamageWaitsTwoAndAHalfSeconds) {
  StartRound({{1, 0}});
  ASSERT_TRUE(RunUntilState(Placer::kTeleport_HotSeat, 600));
  const Placer::HelperTimes times = P().GetHelperTimes();
  const auto Ticks = [](float fSeconds) { return static_cast<uint32_t>(std::lround(fSeconds * 60.0f)); };
  EXPECT_NEAR(TicksIn(Placer::kTeleport_HotSeat, 2000), Ticks(times.m_HotSeat), 2u);
  ASSERT_EQ(State(), Placer::kTeleport_Placing);
  EXPECT_NEAR(TicksIn(Placer::kTeleport_Placing, 4000), Ticks(times.m_Allowed), 2u);
  ASSERT_EQ(State(), Placer::kTeleport_Wait);
  Zarn* pZarn = Creature(2);
  EXPECT_FALSE(IsSuspended(pZarn));
  EXPECT_EQ(P().GetNumZarnsToPlace(), 0u);
  EXPECT_NEAR(P().GetData().m_AutoSpot[0], pZarn->GetPosition().x, 0.5f);
  EXPECT_LT(std::fabs(P().GetData().m_AutoSpot[0]), kHalfWidth);
  EXPECT_EQ(P().GetTargetHelper()->GetState(), TargetHelper::kState_Ended);
  EXPECT_NEAR(TicksIn(Placer::kTeleport_Wait, 400), Ticks(Placer::kAutoPlacedWait), 2u);
  EXPECT_EQ(State(), Placer::kTeleport_Damage);
  EXPECT_TRUE(RunUntil([] { return P().IsTeleportPlacementDone(); }, 900));
}

// Computer teams place at once after their hot seat, one creature per team
// turn in turn order, with the turn node their own user's; two runs place
// them at the same spots.
TEST_F(ZarnTeleportRoundTest, AComputerTeamsCreaturesTeleportOneTurnEachTheSameInTwoRuns) {
  std::vector<float> runs[2];
  for (std::vector<float>& run : runs) {
    StartRound({{1, 0}, {1, 1}}, {false, true});
    ASSERT_TRUE(RunUntilState(Placer::kTeleport_HotSeat, 600));
    EXPECT_EQ(P().GetData().m_bComputerTeam, 1u);
    const int32_t iUser = UserMan::GetTeamGuiUser(1);
    EXPECT_EQ(LogicalGuiInput::GetNodeUserMask(LogicalGuiInput::kNode_Turn),
              iUser >= 0 && iUser < 11 ? 1u << iUser : 0u);
    std::vector<uint32_t> order;
    ASSERT_TRUE(RunUntil(
        [&] {
          const uint32_t z = BaseTurnStats::GetInstance()->GetCurrentZarnIndex();
          if (State() == Placer::kTeleport_HotSeat && (order.empty() || order.back() != z)) order.push_back(z);
          return P().IsTeleportPlacementDone();
        },
        3000));
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 3}));
    // Never a target cursor for a computer team.
    EXPECT_EQ(P().GetTargetHelper()->GetState(), TargetHelper::kState_FirstFrame);
    for (int32_t i = 2; i < 4; ++i) {
      EXPECT_FALSE(IsSuspended(Creature(i))) << i;
      run.push_back(Creature(i)->GetLegacyPosition().x);
      run.push_back(Creature(i)->GetLegacyPosition().y);
    }
    EXPECT_EQ(P().GetNumZarnsToPlace(), 0u);
    TearDown();
  }
  EXPECT_EQ(runs[0], runs[1]);
}

// A cancelled cursor places automatically at once; the round's final
// signal during a teleport finishes the placement at the next step.
TEST_F(ZarnTeleportRoundTest, ACancelPlacesAutomaticallyAndTheFinalSignalEndsThePlacementAtOnce) {
  StartRound({{0, 0}, {1, 0}});
  ASSERT_TRUE(RunUntilState(Placer::kTeleport_HotSeat, 600));
  const uint32_t uFirst = BaseTurnStats::GetInstance()->GetCurrentZarnIndex();
  Run();
  Press("TargetSelect");
  ASSERT_TRUE(RunUntilState(Placer::kTeleport_Placing, 5));
  Run(2);
  Press("TargetCancel");
  ASSERT_TRUE(RunUntil([] { return State() != Placer::kTeleport_Placing; }, 5));
  EXPECT_EQ(State(), Placer::kTeleport_Wait);
  EXPECT_FALSE(IsSuspended(Creature(static_cast<int32_t>(uFirst))));
  EXPECT_EQ(P().GetNumZarnsToPlace(), 1u);

  // The second creature's hot seat: the round is stopped.
  ASSERT_TRUE(RunUntil(
      [&] {
        return State() == Placer::kTeleport_HotSeat && BaseTurnStats::GetInstance()->GetCurrentZarnIndex() != uFirst;
      },
      900));
  FlowRecorder::Lines().clear();
  BaseRoundEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Final);
  Run();
  EXPECT_TRUE(Logged("BaseZarnPlacerLogic: teleport state 3 -> 11"));
  EXPECT_TRUE(Logged("BaseZarnPlacerLogic: teleport state 11 -> 0"));
  EXPECT_TRUE(P().IsTeleportPlacementDone());
  EXPECT_FALSE(BaseTurnStats::GetInstance()->IsPlayerInControl());
}

// The placement inputs take the logical input's events by channel; an
// unbound channel changes nothing and one out of range is reported.
TEST_F(ZarnTeleportRoundTest, ThePlacementInputsFollowTheirChannelsEvents) {
  StartRound({{0, 0}});
  Placer& p = P();
  const auto Event = [](int32_t iKind, int32_t iChannel, float fValue) {
    LogicalGuiInput::Event e;
    e.m_Kind = iKind;
    e.m_Channel = iChannel;
    e.m_Value = fValue;
    return e;
  };
  const int32_t iUpDown = InputSystem::FindChannel("TargetUpDown");
  ASSERT_GE(iUpDown, 0);
  p.OnGuiInput(Event(-2, 0, 0.0f));
  // Each event after the per-frame clear of the edges (-1).
  const struct {
    int32_t iKind;
    float fValue;
    uint8_t uState;
  } cases[] = {{14, 0.5f, 0x84}, {15, 0.0f, 0x42}, {16, -0.75f, 0x21}, {17, -0.25f, 0x11}, {18, -0.5f, 0x09},
               {13, 0.125f, 0x01}};
  for (const auto& c : cases) {
    p.OnGuiInput(Event(-1, 0, 0.0f));
    p.OnGuiInput(Event(c.iKind, iUpDown, c.fValue));
    EXPECT_EQ(p.GetData().m_Input.m_States[2], c.uState) << c.iKind;
    EXPECT_EQ(p.GetData().m_Input.m_Values[2], c.fValue) << c.iKind;
  }
  p.OnGuiInput(Event(-1, 0, 0.0f));
  EXPECT_EQ(p.GetData().m_Input.m_States[2], 0x01);
  const Placer::InputBlock before = p.GetData().m_Input;
  p.OnGuiInput(Event(14, InputSystem::FindChannel("ZarnFireWeapon"), 1.0f));
  EXPECT_EQ(std::memcmp(&before, &p.GetData().m_Input, sizeof(before)), 0);
  m_Asserts.Clear();
  p.OnGuiInput(Event(14, 124, 1.0f));
  EXPECT_EQ(std::memcmp(&before, &p.GetData().m_Input, sizeof(before)), 0);
  EXPECT_TRUE(m_Asserts.HasExpression("Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\""));
  p.OnGuiInput(Event(-2, 0, 0.0f));
  EXPECT_EQ(p.GetData().m_Input.m_States[2], 0u);
  EXPECT_EQ(p.GetData().m_Input.m_Mask, 0xFFu);
}

// The helper data: a clock that is missing, not a number, negative or
// absurdly long takes its default.
TEST(ZarnTeleportHelperData, ABadClockTakesItsDefault) {
  const Placer::HelperTimes defaults;
  const struct {
    const char* pszText;
    float fHotSeat, fAllowed;
  } cases[] = {
      {"TeleportHotSeatTime = 3.0; TeleportAllowedTime = 20.0;", 3.0f, 20.0f},
      {"TeleportAllowedTime = 7.5;", defaults.m_HotSeat, 7.5f},
      {"TeleportHotSeatTime = -1.0; TeleportAllowedTime = 100000.0;", defaults.m_HotSeat, defaults.m_Allowed},
      {"TeleportHotSeatTime = \"soon\"; TeleportAllowedTime = 0.0;", defaults.m_HotSeat, 0.0f},
  };
  for (const auto& c : cases) {
    const std::string strText = std::string("TeleportInHelper = { ") + c.pszText + " }";
    QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("test", strText.data(), strText.data() + strText.size());
    ASSERT_TRUE(pTree) << c.pszText;
    const Placer::HelperTimes t = Placer::ReadHelperTimes(pTree.Get());
    EXPECT_EQ(t.m_HotSeat, c.fHotSeat) << c.pszText;
    EXPECT_EQ(t.m_Allowed, c.fAllowed) << c.pszText;
  }
  EXPECT_EQ(Placer::ReadHelperTimes(nullptr).m_Allowed, defaults.m_Allowed);
}

// The program's helper data parses and sets both clocks itself.
TEST(ZarnTeleportHelperData, TheProgramsHelperDataSetsBothClocks) {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  ASSERT_NE(pszSource, nullptr);
  const std::string strPath = std::string(pszSource) + "/data/Scripts/TeleportInHelper.txt";
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Load(strPath.c_str());
  ASSERT_TRUE(pTree);
  const Placer::HelperTimes t = Placer::ReadHelperTimes(pTree.Get());
  float fHotSeat = -1.0f, fAllowed = -1.0f;
  ASSERT_TRUE(SUCCEEDED(QebScript::ToNumber(pTree.Get(), "TeleportHotSeatTime", fHotSeat)));
  ASSERT_TRUE(SUCCEEDED(QebScript::ToNumber(pTree.Get(), "TeleportAllowedTime", fAllowed)));
  EXPECT_EQ(t.m_HotSeat, fHotSeat);
  EXPECT_EQ(t.m_Allowed, fAllowed);
  EXPECT_GT(t.m_Allowed, 0.0f);
  bool bDirection = true;
  EXPECT_TRUE(SUCCEEDED(QebScript::ToBool(pTree.Get(), "TargetHelper.RequiresStrikeDirection", bDirection)));
}

}  // namespace
