// The turn logic's calls into the round's gameplay managers: the creature
// choice gadget, crafting, speech, vehicles in the damage step, payloads in
// flight and the crate drop.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnSpeechMan.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/InGameHelper.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/ZarnSelectHelper.h"
#include "game/match/BaseTurnStats.h"
#include "game/input/LogicalGuiInput.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/tasktree/Trackable.h"
#include "game/vehicles/CrateMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/DestructibleEntity.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace matchflow_test;

// Runs a real round up to a chosen turn state, then checks what the turn logic has done to the
// gadget, crafting, speech, vehicle, creature, payload and crate managers. The managers are
// singletons, fetched after Start has built the round. Waits run under a tick budget and sit in
// ASSERT_TRUE, so a state that never comes ends the test instead of misleading the checks after
// it. Where the order of events matters, it is read from the flow lines through LineIndex.
class TurnLogicManagersTest : public OpenRoundTest {
 protected:
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  // Reads through the turn logic without a null check, so it may be called only after Start and
  // while the round still has its turn logic.
  int32_t State() const { return Turn()->GetMainState(); }
  // The default budget of 3000 ticks is 50 seconds of play at 60 ticks a second.
  bool TickUntilState(int32_t iState, uint32_t uBudget = 3000) {
    return TickUntil([&] { return State() == iState; }, uBudget);
  }
  // Gives the first line that contains the text, or the number of lines if none does. Callers rely
  // on that: an index equal to Lines().size() means "not logged yet", a smaller one means
  // "logged".
  size_t LineIndex(const std::string& text) const {
    const auto& lines = FlowRecorder::Lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return i;
    return lines.size();
  }
  FlowRecorder m_Recorder;
};

TEST_F(TurnLogicManagersTest, TheRoundRegistersItsGadgetManagerAndTheMenuLockIsReleasedOnceOpen) {
  Start(SpecOptions());
  ASSERT_NE(GadgetMan::GetInstance(), nullptr);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), 0);
  EXPECT_FALSE(InGameHelper::IsRoundEnded());
  m_pEnder->Signal(BaseFlowEnder::kEnd_Ended);
  // The comparison is >= so that a round already past state 14 when the condition is looked at
  // still counts.
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() >= 14; }));
  EXPECT_TRUE(InGameHelper::IsRoundEnded());
  EXPECT_EQ(InGameHelper::GetInGameMenuLockCount(), 1);
  ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }));
  EXPECT_EQ(GadgetMan::GetInstance(), nullptr);
}

TEST_F(TurnLogicManagersTest, TheMenuRequestsLeftFromBeforeAreClearedWhenTheRoundStarts) {
  // Asked for before Start, so the request is a leftover by the time the round begins.
  InGameHelper::RequestMenuFromGame();
  ASSERT_TRUE(InGameHelper::IsGameMenuRequested());
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  EXPECT_FALSE(InGameHelper::IsGameMenuRequested());
  EXPECT_FALSE(InGameHelper::IsPlatformMenuRequested());
}

TEST_F(TurnLogicManagersTest, ATeamThatChoosesItsCreatureArmsTheCreatureSelection) {
  Start(SpecOptions());
  // The choice is switched on during the hot seat, before the turn logic picks the state that
  // follows it: ZarnSelect instead of going straight to InTurn. Both teams get it, so it does not
  // matter whose turn it is.
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_HotSeat));
  MatchSpecDebug::BeginHack();
  for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamIsZarnSelectEnabled(t, true);
  MatchSpecDebug::EndHack();
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_ZarnSelect, 200));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  ASSERT_NE(pGadgets->GetZarnSelectHelper(), nullptr);
  EXPECT_EQ(pGadgets->GetZarnSelectHelper()->GetState(), ZarnSelectHelper::kState_Armed);
  // No gadget is current: the turn goes on with the selection armed.
  m_pHarness->Tick();
  EXPECT_EQ(State(), TurnLogic::kMainState_InTurn);
  EXPECT_FALSE(pGadgets->IsGadgetActive());
}

TEST_F(TurnLogicManagersTest, CraftingAndSpeechFollowTheTurn) {
  SpecOptions o;
  // With a 20-second turn the spoken lines fall at separate times: fifteen seconds left comes at
  // second 5, ten seconds idle at second 10, five seconds left at second 15. Another length could
  // change their order or drop one.
  o.uTurnTimeSecs = 20;
  Start(o);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  EXPECT_TRUE(CraftingMan::GetInstance()->IsTurnOpen());
  // The hurry-up lines of a human team, once each.
  ZarnSpeechMan* pSpeech = ZarnSpeechMan::GetInstance();
  std::vector<std::string> kinds;
  ZarnSpeechMan::Line line;
  // The budget is 25 seconds, longer than the whole turn. The lines are taken only afterwards, so
  // the list holds everything queued during the turn, in order.
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_EndingTurn, 60 * 25));
  while (pSpeech->TakeLine(line)) kinds.push_back(line.m_Kind);
  // The creature's turn start, fifteen seconds left, ten seconds idle, five
  // seconds left.
  EXPECT_EQ(kinds, (std::vector<std::string>{"TurnStart", "ShortOnTime", "NoAction", "FiveSecondsLeft"}));
  EXPECT_EQ(Turn()->IsFlag(TurnLogic::kFlag_ShortOnTimeSpoken), true);
  m_pHarness->Tick(2);
  EXPECT_FALSE(CraftingMan::GetInstance()->IsTurnOpen());
}

TEST_F(TurnLogicManagersTest, VehiclesDieBeforeCreaturesEachAfterTheDeathDelay) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  VehicleMan* pVehicles = VehicleMan::GetInstance();
  BaseVehicle* pTank = pVehicles->FindVehicleOfKind(kVehicle_Tank, false);
  ASSERT_NE(pTank, nullptr);
  // The flow line searched for below names vehicle 0, so the tank must have that index.
  ASSERT_EQ(pTank->GetVehicleIndex(), 0);
  pTank->SetUpVehicle({0.0f, 0.0f}, BaseVehicle::kFacing_Right, 40, 0);
  pTank->SetSettling(false);
  pTank->AddPendingDamage(100, 0);
  // Both hits are pending before the next tick, so the turn logic alone decides when each death is
  // played. 500 is far above a creature's 100 health.
  ZarnMan::GetInstance()->AddPendingDamage(3, 500);
  ASSERT_TRUE(TickUntil([&] { return ZarnMan::GetInstance()->GetDeathCount() == 1; }, 600));
  const size_t uVehicle = LineIndex("TurnLogic: vehicle 0 is destroyed");
  const size_t uZarn = LineIndex("TurnLogic: creature 3 dies");
  // A line that was never logged would give Lines().size(), so this proves the vehicle's line
  // exists before its place is compared.
  ASSERT_LT(uVehicle, FlowRecorder::Lines().size());
  EXPECT_LT(uVehicle, uZarn);
  // The destroyed tank stays in play as a wreck, never offered again.
  EXPECT_EQ(pTank->GetMeshIndex(), BaseVehicle::kDestroyedMesh);
  EXPECT_TRUE(pTank->IsInPlay(false, false));
  EXPECT_TRUE(pTank->IsOutOfPlay());
}

// While a creature dies the turn logic's "Pos2" is where that creature is;
// otherwise the default position.
TEST_F(TurnLogicManagersTest, ThePositionTheTurnLogicAnswersIsTheDyingCreatures) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  // Asks the turn logic for "Pos2" as a tracker would, checks that the answer is a two-part vector
  // and returns it as a pair.
  const auto peek = [&] {
    TrackableQuery query;
    Turn()->Peek(DestructibleEntity::FourCC("Pos2"), query, 0);
    EXPECT_EQ(query.m_Type, TrackableQuery::kt_Vector2);
    return std::pair<float, float>(query.m_Value[0], query.m_Value[1]);
  };
  EXPECT_EQ(peek(), (std::pair<float, float>(0.0f, 0.0f)));
  Zarn* pZarn = ZarnMan::GetInstance()->GetZarnEntity(3);
  if (pZarn == nullptr) GTEST_SKIP() << "this round has no creature entities";
  const CollisionVec2 at = pZarn->GetPosition();
  // At the origin the creature's position would equal the default answer, and the test could not
  // tell them apart.
  ASSERT_FALSE(at.x == 0.0f && at.y == 0.0f);
  ZarnMan::GetInstance()->AddPendingDamage(3, 500);
  bool bSeen = false;
  // The creature is dying for only part of the wait, so a single match is latched in bSeen. Its
  // position is read afresh each time because it may move.
  ASSERT_TRUE(TickUntil([&] {
    const CollisionVec2 now = pZarn->GetPosition();
    if (peek() == std::pair<float, float>(now.x, now.y)) bSeen = true;
    return ZarnMan::GetInstance()->GetDeathCount() == 1;
  }, 600));
  EXPECT_TRUE(bSeen);
}

// While a vehicle is destroyed the answer is where the vehicle is.
TEST_F(TurnLogicManagersTest, ThePositionTheTurnLogicAnswersIsTheDyingVehiclesFirst) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  BaseVehicle* pTank = VehicleMan::GetInstance()->FindVehicleOfKind(kVehicle_Tank, false);
  ASSERT_NE(pTank, nullptr);
  // Placed at x = 120, away from the default position (0, 0), so that a match can only mean the
  // tank.
  pTank->SetUpVehicle({120.0f, 0.0f}, BaseVehicle::kFacing_Right, 40, 0);
  pTank->SetSettling(false);
  const CollisionVec2 at = pTank->GetPosition();
  ASSERT_FALSE(at.x == 0.0f && at.y == 0.0f);
  pTank->AddPendingDamage(100, 0);
  ZarnMan::GetInstance()->AddPendingDamage(3, 500);
  bool bTankSeen = false;
  ASSERT_TRUE(TickUntil(
      [&] {
        TrackableQuery query;
        Turn()->Peek(DestructibleEntity::FourCC("Pos2"), query, 0);
        const CollisionVec2 now = pTank->GetPosition();
        // A match counts only between the two flow lines: the vehicle's is logged and the
        // creature's is not. With 12 lines and the vehicle's at index 9, the creature's search
        // gives 12, equal to the size, and 9 is below 12, so bTankSeen is set.
        if (query.m_Value[0] == now.x && query.m_Value[1] == now.y &&
            LineIndex("TurnLogic: creature 3 dies") == FlowRecorder::Lines().size())
          bTankSeen =
              bTankSeen || LineIndex("TurnLogic: vehicle 0 is destroyed") < FlowRecorder::Lines().size();
        return ZarnMan::GetInstance()->GetDeathCount() == 1;
      },
      600));
  EXPECT_TRUE(bTankSeen);
}

TEST_F(TurnLogicManagersTest, DamageAtTheEndOfTheTurnIsAppliedWhenNoPayloadHoldsIt) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_ApplyingDamage2));
  // Added once the turn has reached its end-of-turn damage step, so the hit is handled there and
  // not during play.
  ZarnMan::GetInstance()->AddPendingDamage(1, 10);
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetSubState() == TurnLogic::kSubState_ApplyingDamage; }, 200));
  // A kind without a pool is refused with a report, and nothing holds the
  // end of the turn.
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  {
    // The capture lasts only for this block, so it holds the report of the refused spawn and
    // nothing from the ticks after it. A refused spawn returns 0.
    QebAssertCapture asserts;
    EXPECT_EQ(pPayloads->Spawn(PayloadMan::SpawnParams(14, 0.0f, 0.0f, -1)), 0u);
    EXPECT_TRUE(asserts.HasExpression("payload kind kPayload_Skunk has no pool"));
  }
  EXPECT_FALSE(pPayloads->IsAnyPayloadActive());
  ASSERT_TRUE(TickUntil([&] { return ZarnMan::GetInstance()->GetZarn(1)->m_PendingDamage == 0; }, 400));
  // The creature started with 100 health, and the pending 10 was taken off once: 100 - 10 = 90.
  EXPECT_EQ(ZarnMan::GetInstance()->GetZarn(1)->m_Health, 90);
}

TEST_F(TurnLogicManagersTest, TheCrateDropEntersAndLeavesTheDropMode) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_CrateDrop));
  CrateMan* pCrates = CrateMan::GetInstance();
  // The drop mode shows in two places, the input node of the crate manager and the turn stats.
  // Both must be set here and both cleared by the hot seat; a node left entered would fail the
  // second check.
  EXPECT_TRUE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_CrateMan, "CrateMan", 0));
  EXPECT_TRUE(BaseTurnStats::GetInstance()->IsDroppingCrate());
  // Only the knock-out cycle lies between the drop and the hot seat, so 20 ticks are enough.
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_HotSeat, 20));
  EXPECT_FALSE(LogicalGuiInput::IsInNode(LogicalGuiInput::kNode_CrateMan, "CrateMan", 0));
  EXPECT_NE(pCrates, nullptr);
  EXPECT_FALSE(BaseTurnStats::GetInstance()->IsDroppingCrate());
}

}  // namespace
