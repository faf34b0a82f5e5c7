// The turn raises the level scripts' event types: 3 when the hot seat
// starts, 1 on each tick of the in-turn, settling and retreat phases, 2 when
// the turn has ended; each with the every-update flag cleared.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_System.h"
#include "game/match/TurnLogic.h"
#include "game/match/BaseRoundLogic.h"
#include "game/match/BaseTurnEnder.h"

namespace {

using namespace matchflow_test;

// Never completes; notes its tag each time it runs.
std::vector<int32_t> g_Heard;
class Listener : public ES_BaseFunction {
 public:
  explicit Listener(int32_t iTag) : m_iTag(iTag) { m_Name = "Listener"; }
  bool Execute() override {
    g_Heard.push_back(m_iTag);
    return false;
  }
  void AcquireIDs() override {}

 private:
  int32_t m_iTag;
};

class TurnLogicScriptEventsTest : public OpenRoundTest {
 protected:
  void SetUp() override {
    ES_System::DestroyInstance();
    ASSERT_TRUE(ES_System::GetInstance()->Initialise());
    g_Heard.clear();
  }
  void TearDown() override {
    OpenRoundTest::TearDown();
    ES_System::DestroyInstance();
  }
  int32_t State() const {
    const auto* p = static_cast<const TurnLogic*>(m_pRound->GetTurnLogic());
    return p != nullptr ? p->GetMainState() : -1;
  }
};

TEST_F(TurnLogicScriptEventsTest, EachTurnPhaseRaisesItsType) {
  ES_System* pScripts = ES_System::GetInstance();
  for (int32_t iType : {ES_EVENT_IN_TURN, ES_EVENT_TURN_END, ES_EVENT_TURN_START})
    pScripts->AddSequence("Listen")->AddEvent(std::make_unique<Listener>(iType))->SetEventType(iType);
  Start(SpecOptions());

  uint32_t aHeard[5] = {};
  uint32_t uInTurnTicks = 0;
  for (uint32_t uTick = 0; uTick < 60 * 8; ++uTick) {
    const int32_t iBefore = State();
    const size_t uFrom = g_Heard.size();
    m_pHarness->Tick();
    const bool bInTurn = iBefore == TurnLogic::kMainState_InTurn || iBefore == TurnLogic::kMainState_WaitQuiescence ||
                         iBefore == TurnLogic::kMainState_RetreatTime;
    uInTurnTicks += bInTurn ? 1 : 0;
    uint32_t uOnes = 0;
    for (size_t i = uFrom; i < g_Heard.size(); ++i) {
      const int32_t iType = g_Heard[i];
      ++aHeard[iType];
      if (iType == ES_EVENT_IN_TURN) ++uOnes;
      if (iType == ES_EVENT_TURN_START) {
        EXPECT_EQ(iBefore, TurnLogic::kMainState_KnockoutCycle) << uTick;
      }
      if (iType == ES_EVENT_TURN_END) {
        EXPECT_EQ(iBefore, TurnLogic::kMainState_EndingTurn) << uTick;
      }
    }
    // Exactly once per tick of the phases that play.
    EXPECT_EQ(uOnes, bInTurn ? 1u : 0u) << uTick;
    // The turn clears the every-update flag before it raises its types (the
    // tick's every-update step, which comes before the tree walk, sets it).
    if (g_Heard.size() > uFrom) {
      EXPECT_FALSE(pScripts->IsUpdateEnabled()) << uTick;
    }
  }
  EXPECT_GE(aHeard[ES_EVENT_TURN_START], 2u);
  EXPECT_GE(aHeard[ES_EVENT_TURN_END], 1u);
  EXPECT_EQ(aHeard[ES_EVENT_IN_TURN], uInTurnTicks);
  EXPECT_GT(uInTurnTicks, 60u);
}

TEST_F(TurnLogicScriptEventsTest, TheLevelsScriptsEndWithTheRound) {
  ES_System* pScripts = ES_System::GetInstance();
  pScripts->AddSequence("Mission")->AddEvent(std::make_unique<Listener>(1));
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  EXPECT_EQ(pScripts->GetSequenceCount(), 1u);
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Final);
  ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }));
  EXPECT_EQ(pScripts->GetSequenceCount(), 0u);
  EXPECT_FALSE(pScripts->IsInitialised());
}

}  // namespace
