// The round's world: the physics manager, the legacy root and the land
// entity come up with the round, and their blocks are part of its logical
// state.
#include <gtest/gtest.h>

#include "MatchFlowTestSupport.h"
#include "game/creatures/ZarnMan.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LandPhysicsEntity.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/LegacyRagnavor.h"
#include "game/world/PhysicsMan.h"

namespace {

using namespace matchflow_test;

class PhysicsRoundTest : public OpenRoundTest {};

TEST_F(PhysicsRoundTest, TheRoundBringsUpTheLegacyLayerAndStepsThePhysicsManagerEachTick) {
  Start(SpecOptions());
  PhysicsMan* pPhysics = PhysicsMan::GetMainInstance();
  ASSERT_NE(pPhysics, nullptr);
  ASSERT_NE(LegacyRagnavor::PeekInstance(), nullptr);
  ASSERT_NE(LegacyLandscape::PeekInstance(), nullptr);
  PhysicsEntity* pLand = pPhysics->GetLandEntity();
  ASSERT_NE(pLand, nullptr);
  EXPECT_EQ(pLand->GetClass(), &LandPhysicsEntity::c_class);
  // The land and the creatures.
  ASSERT_NE(ZarnMan::GetInstance(), nullptr);
  EXPECT_EQ(pPhysics->GetMainListCount(), 1u + static_cast<uint32_t>(ZarnMan::GetInstance()->GetNumZarns()));
  // Registration closes once the round is built.
  EXPECT_TRUE(pPhysics->IsEntitiesLocked());
  const uint32_t uTicks = pPhysics->GetData().m_TickCounter;
  const uint32_t uChecksum = pPhysics->GetDataChecksum();
  ASSERT_TRUE(TickUntil([&] { return pPhysics->GetData().m_TickCounter >= uTicks + 10; }, 20));
  EXPECT_NE(pPhysics->GetDataChecksum(), uChecksum);
  EXPECT_EQ(pLand->GetLegacyPosition().x, 0.0f);
  EXPECT_EQ(pLand->GetHealth(), 0);
  EXPECT_TRUE(pLand->IsInPlay(false, true));
  // The start snapshot holds the manager's, the land's and the root's blocks.
  ASSERT_TRUE(m_pRound->GetRoundSnapshot().IsValid());
  EXPECT_GT(m_pRound->GetRoundSnapshot().GetSnapSize(),
            PhysicsMan::kOwnDataSize + PhysicsEntity::kOwnDataSize + DestructibleEntity::kOwnDataSize +
                LegacyRagnavor::kOwnDataSize);
}

}  // namespace
