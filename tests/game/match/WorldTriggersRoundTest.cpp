// The world's triggers over a round: the round starts with every trigger
// untouched (whatever an earlier round left), its start snapshot holds them
// so, and a restart brings them back untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/match/BaseFlowEnder.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "tests/game/app/FirstWorldTestSupport.h"

namespace {

using namespace matchflow_test;

class WorldTriggersRoundTest : public OpenRoundTest {
 protected:
  void TearDown() override {
    OpenRoundTest::TearDown();
    WS_System::DestroyInstance();
    ES_System::DestroyInstance();
  }
  std::vector<uint8_t> m_WorldBytes;
};

TEST_F(WorldTriggersRoundTest, TheRoundStartsWithUntouchedTriggersAndARestartBringsThemBack) {
  ASSERT_TRUE(apptest::LoadFirstWorld(m_WorldBytes));
  WS_RunTimeSceneGraph* pRuntime = WS_System::GetInstance()->GetRunTimeSceneGraph();
  ASSERT_NE(pRuntime, nullptr);
  // The island's trigger, the sign, the surf on the shore and the chimney's
  // smoke.
  ASSERT_EQ(pRuntime->GetTriggerNodes().GetCount(), 4u);
  WS_RSGNodeTrigger* pIsland = pRuntime->GetTriggerNodes()[0];
  WS_RSGNodeTrigger* pSign = pRuntime->GetTriggerNodes()[1];
  // As an earlier round would leave them: one destroyed by its message,
  // one switched off.
  pIsland->SetDestroyed(true);
  pSign->SetDisabled(true);

  Start(SpecOptions());
  EXPECT_FALSE(pIsland->IsDestroyed());
  EXPECT_FALSE(pSign->IsDisabled());

  const DataSnapshot& rSnapshot = m_pRound->GetRoundSnapshot();
  ASSERT_TRUE(TickUntil([&] { return rSnapshot.IsValid() && rSnapshot.GetSnapSize() != 0; }, 200));
  m_pHarness->Tick(30);
  pIsland->SetDestroyed(true);
  pSign->SetDisabled(true);
  TaskMan* pTaskMan = m_pHarness->GetTaskMan();
  const uint32_t uFrameBefore = pTaskMan->GetLogicalFrame();
  m_pEnder->Signal(BaseFlowEnder::kEnd_Restart);
  ASSERT_TRUE(TickUntil([&] { return pTaskMan->GetLogicalFrame() < uFrameBefore; }, 400));
  EXPECT_FALSE(rSnapshot.HasRestoreFailed());
  EXPECT_FALSE(pIsland->IsDestroyed());
  EXPECT_FALSE(pSign->IsDisabled());
}

}  // namespace
