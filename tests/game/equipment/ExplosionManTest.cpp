// The explosion queue.
#include <gtest/gtest.h>

#include <vector>

#include "game/equipment/ExplosionMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

std::vector<float>& Applied() {
  static std::vector<float> s;
  return s;
}
void RecordExplosion(const ExplosionDesc& desc) { Applied().push_back(desc.m_X); }

TEST(ExplosionManTest, QueuedExplosionsReachThePhysicsHookInOrder) {
  QebAssertCapture asserts;
  QebPtr<ExplosionMan> pMan = new ExplosionMan;
  pMan->Initialize();
  // Refused: no source and no simulation id; no range.
  ExplosionDesc bad;
  bad.m_ShockRangeMax = bad.m_PushRangeMax = 10.0f;
  bad.CalculateRange();
  EXPECT_FALSE(pMan->AddExplosion(bad));
  ExplosionDesc noRange;
  noRange.SetSimulationID(-1);  // a new handle from the manager
  EXPECT_TRUE(noRange.HasHandle());
  EXPECT_EQ(noRange.m_Handle.m_Owner, pMan->GetHandle());
  EXPECT_EQ(noRange.m_Handle.m_Serial, 1u);
  EXPECT_FALSE(pMan->AddExplosion(noRange));
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(pMan->GetQueuedCount(), 0u);

  // Without a physics manager the explosions reach nothing.
  ExplosionDesc desc;
  desc.SetSimulationID(-1);
  desc.m_ShockRangeMax = desc.m_PushRangeMax = 10.0f;
  desc.CalculateRange();
  ASSERT_TRUE(pMan->AddExplosion(desc));
  pMan->LogicUpdate(0.0f);
  EXPECT_EQ(pMan->GetUnappliedCount(), 1u);
  EXPECT_EQ(pMan->GetQueuedCount(), 0u);

  // With one, in order; a full queue is flushed before the next is queued.
  Applied().clear();
  ExplosionMan::SetApplyHook(&RecordExplosion);
  for (uint32_t i = 0; i < ExplosionMan::kMaxQueued + 1; ++i) {
    desc.m_X = static_cast<float>(i);
    ASSERT_TRUE(pMan->AddExplosion(desc));
  }
  EXPECT_EQ(Applied().size(), ExplosionMan::kMaxQueued);
  EXPECT_EQ(pMan->GetQueuedCount(), 1u);
  pMan->LogicUpdate(0.0f);
  ExplosionMan::SetApplyHook(nullptr);
  ASSERT_EQ(Applied().size(), ExplosionMan::kMaxQueued + 1);
  for (uint32_t i = 0; i < Applied().size(); ++i) EXPECT_FLOAT_EQ(Applied()[i], static_cast<float>(i));
  EXPECT_EQ(pMan->GetAppliedCount(), ExplosionMan::kMaxQueued + 1);
}

}  // namespace
