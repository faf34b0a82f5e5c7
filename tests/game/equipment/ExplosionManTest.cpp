// The explosion description's damage and range, and the explosion queue.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/equipment/ExplosionMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

TEST(ExplosionManTest, DamageFallsLinearlyAcrossTheShockRange) {
  ExplosionDesc desc;
  desc.m_ShockRangeMin = 10.0f;
  desc.m_ShockRangeMax = 50.0f;
  desc.m_ShockDamageMin = 5.0f;
  desc.m_ShockDamageMax = 45.0f;
  struct Case {
    float fDistance;
    float fDamage;
  };
  const Case kCases[] = {{0.0f, 45.0f}, {10.0f, 45.0f}, {30.0f, 25.0f}, {50.0f, 5.0f}, {50.01f, 0.0f}, {1e6f, 0.0f}};
  for (const Case& c : kCases) EXPECT_FLOAT_EQ(desc.ComputeDamageAtDistance(c.fDistance), c.fDamage) << c.fDistance;
  // A range with equal ends gives the maximum inside it.
  desc.m_ShockRangeMin = desc.m_ShockRangeMax = 20.0f;
  EXPECT_FLOAT_EQ(desc.ComputeDamageAtDistance(20.0f), 45.0f);
  EXPECT_FLOAT_EQ(desc.ComputeDamageAtDistance(21.0f), 0.0f);
}

TEST(ExplosionManTest, DefaultsRangeAndNames) {
  ExplosionDesc desc;
  EXPECT_FALSE(desc.HasValidSource());
  EXPECT_FLOAT_EQ(desc.m_DirX, 0.0f);
  EXPECT_FLOAT_EQ(desc.m_DirY, -1.0f);
  EXPECT_FALSE(desc.m_bRangeSet);
  desc.m_ShockRangeMax = 30.0f;
  desc.m_PushRangeMax = 80.0f;
  desc.CalculateRange();
  EXPECT_TRUE(desc.m_bRangeSet);
  EXPECT_FLOAT_EQ(desc.m_Range, 80.0f);
  const std::string strLong(100, 'x');
  desc.SetParticleName(strLong.c_str());
  EXPECT_EQ(std::strlen(desc.m_szParticle), 63u);
  desc.SetSoundName(nullptr);
  EXPECT_STREQ(desc.m_szSound, "");
}

std::vector<float>& Applied() {
  static std::vector<float> s;
  return s;
}
void RecordExplosion(const ExplosionDesc& desc) { Applied().push_back(desc.m_EpicentreX); }

TEST(ExplosionManTest, QueuedExplosionsReachThePhysicsHookInOrder) {
  QebAssertCapture asserts;
  QebPtr<ExplosionMan> pMan = new ExplosionMan;
  pMan->Initialize();
  // Refused: no source and no simulation id; no range.
  ExplosionDesc bad;
  bad.CalculateRange();
  EXPECT_FALSE(pMan->AddExplosion(bad));
  ExplosionDesc noRange;
  noRange.SetSimulationID(-1);  // a new source handle from the manager
  EXPECT_TRUE(noRange.HasValidSource());
  EXPECT_FALSE(pMan->AddExplosion(noRange));
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_EQ(pMan->GetQueuedCount(), 0u);

  // Without a physics manager the explosions reach nothing.
  ExplosionDesc desc;
  desc.SetSimulationID(-1);
  desc.CalculateRange();
  ASSERT_TRUE(pMan->AddExplosion(desc));
  pMan->LogicUpdate(0.0f);
  EXPECT_EQ(pMan->GetUnappliedCount(), 1u);
  EXPECT_EQ(pMan->GetQueuedCount(), 0u);

  // With one, in order; a full queue is flushed before the next is queued.
  Applied().clear();
  ExplosionMan::SetApplyHook(&RecordExplosion);
  for (uint32_t i = 0; i < ExplosionMan::kMaxQueued + 1; ++i) {
    desc.m_EpicentreX = static_cast<float>(i);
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
