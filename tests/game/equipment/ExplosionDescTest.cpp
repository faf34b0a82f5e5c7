// The explosion record: layout, defaults, reading from data and fall-off.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/effects/ParticleMan.h"
#include "game/equipment/ExplosionDesc.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace ExplosionDescTestData {

const char kBlock[] =
    "Explosion = { EpicentreOffsetX = 2; EpicentreOffsetY = 3; PushYOffset = 4; LandGougeRadius = 30;"
    " ShockRangeMin = 20; ShockRangeMax = 100; ShockDamageMin = 10; ShockDamageMax = 50;"
    " PushRangeMin = 0; PushRangeMax = 150; PushForceMin = 1; PushForceMax = 9;"
    " RepeatHitTimer = 0.5; MaxRepeatDamage = 40; LimitDamage = true; DegradeDamage = false;"
    " ShakeMagnitudeX = 1; ShakeMagnitudeY = 2; ShakeFrequencyX = 3; ShakeFrequencyY = 4;"
    " ShakeDuration = 0.25; ShakeFadeOffDuration = 0.75; ExplosionSoundName = \"Boom\";"
    " ExplosionParticleName = \"\"; ExplosionInterest = \"VeryHigh\"; GibletFrequencyScale = 2;"
    " Rumble_Small = 7; RumbleDuration = 1.5; }";

// The data system is needed while nodes live.
struct DataSystem {
  DataSystem() { QebScript::Datum::InitSystem(); }
  ~DataSystem() { QebScript::Datum::ShutdownSystem(); }
};

}  // namespace ExplosionDescTestData

using ExplosionDescTestData::DataSystem;

TEST(ExplosionDesc, DefaultsOverTheFillPattern) {
  ExplosionDesc desc(3.0f, 4.0f);
  EXPECT_FALSE(desc.HasHandle());
  EXPECT_EQ(desc.m_Handle.m_Serial, 0u);
  EXPECT_EQ(desc.m_Interest, 8);
  EXPECT_FLOAT_EQ(desc.m_X, 3.0f);
  EXPECT_FLOAT_EQ(desc.m_Y, 4.0f);
  EXPECT_FLOAT_EQ(desc.m_DirX, 0.0f);
  EXPECT_FLOAT_EQ(desc.m_DirY, -1.0f);
  EXPECT_FLOAT_EQ(desc.m_RepeatHitTimer, -1.0f);
  EXPECT_FLOAT_EQ(desc.m_GibletFrequencyScale, 1.0f);
  EXPECT_EQ(desc.m_SimulationID, -1);
  EXPECT_EQ(desc.m_DamageGroup, -1);
  EXPECT_FALSE(desc.m_RangeSet);
  // The reach of the explosion is zero, never the fill: an explosion that
  // nobody gave a reach hurts, pushes and gouges nothing.
  const float* const kReach[] = {
      &desc.m_PushYOffset,    &desc.m_LandGougeRadius, &desc.m_ShockRangeMin, &desc.m_ShockRangeMax,
      &desc.m_ShockDamageMin, &desc.m_ShockDamageMax,  &desc.m_PushRangeMin,  &desc.m_PushRangeMax,
      &desc.m_PushForceMin,   &desc.m_PushForceMax,    &desc.m_Range};
  for (const float* pf : kReach) EXPECT_EQ(*pf, 0.0f) << (pf - &desc.m_PushYOffset);
  EXPECT_FALSE(desc.GougesLand());
  EXPECT_FALSE(desc.HasPush());
  // The padding keeps the fill.
  const unsigned char* pBytes = reinterpret_cast<const unsigned char*>(&desc);
  EXPECT_EQ(pBytes[150], 0xCD);
  // Copies are byte copies.
  ExplosionDesc copy(desc);
  EXPECT_EQ(std::memcmp(&copy, &desc, sizeof(desc)), 0);
}

TEST(ExplosionDesc, BuiltFromAnExplosionBlock) {
  DataSystem data;
  const std::string text = ExplosionDescTestData::kBlock;
  QebPtr<QebScript::Datum> pBlock = QebScript::Datum::Parse("block", text.data(), text.data() + text.size());
  ASSERT_TRUE(pBlock);
  QebAssertCapture asserts;
  ExplosionDesc desc;
  desc.ConstructFromDatum(pBlock.Get(), 100.0f, 200.0f);
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_FLOAT_EQ(desc.m_X, 102.0f);
  EXPECT_FLOAT_EQ(desc.m_Y, 197.0f);
  EXPECT_FLOAT_EQ(desc.m_ShockDamageMax, 50.0f);
  EXPECT_TRUE(desc.m_LimitDamage);
  EXPECT_FLOAT_EQ(desc.m_ShakeFrequency.y, 4.0f);
  EXPECT_STREQ(desc.m_SoundName, "Boom");
  EXPECT_EQ(desc.m_ParticleHash, 0u);
  EXPECT_EQ(desc.m_Interest, 9);
  EXPECT_EQ(desc.m_RumbleSmall, 7u);
  EXPECT_EQ(desc.m_RumbleLarge, 0u);
  EXPECT_FLOAT_EQ(desc.m_RumbleDuration, 1.5f);
  EXPECT_TRUE(desc.m_RangeSet);
  EXPECT_FLOAT_EQ(desc.m_Range, 150.0f);
  desc.SetSimulationID(3);  // a simulation's explosion needs no handle
  EXPECT_FALSE(desc.IsInRange(150.0f * 150.0f));
  EXPECT_TRUE(desc.IsInRange(149.9f * 149.9f));
  EXPECT_EQ(asserts.Count(), 0u);

  // A block without its keys is reported and reaches nothing: no damage at
  // the epicentre, no push, no hole.
  QebPtr<QebScript::Datum> pEmpty = new QebScript::Datum();
  desc.ConstructFromDatum(pEmpty.Get(), 0.0f, 0.0f);
  EXPECT_GE(asserts.Count(), 20u);
  EXPECT_EQ(desc.m_Interest, 8);
  desc.SetSimulationID(3);
  EXPECT_EQ(desc.m_Range, 0.0f);
  EXPECT_FALSE(desc.IsInRange(0.0f));
  EXPECT_EQ(desc.GetShockDamageAt(0.0f), 0.0f);
  EXPECT_FALSE(desc.HasPush());
  EXPECT_FALSE(desc.GougesLand());
}

TEST(ExplosionDesc, ShockDamageFallsLinearlyInsideTheRange) {
  ExplosionDesc desc;
  desc.m_SimulationID = 1;
  desc.m_ShockRangeMin = 10.0f;
  desc.m_ShockRangeMax = 50.0f;
  desc.m_ShockDamageMin = 5.0f;
  desc.m_ShockDamageMax = 45.0f;
  desc.m_PushRangeMax = 80.0f;
  desc.CalculateRange();
  struct Case {
    float fDistance;
    float fDamage;
  };
  // Beyond the shock range and inside the push range: the minimum.
  const Case kCases[] = {{0.0f, 45.0f}, {10.0f, 45.0f}, {30.0f, 25.0f},
                         {50.0f, 5.0f}, {70.0f, 5.0f},  {80.0f, 0.0f}};
  for (const Case& c : kCases)
    EXPECT_FLOAT_EQ(desc.GetShockDamageAt(c.fDistance * c.fDistance), c.fDamage) << c.fDistance;
  EXPECT_FLOAT_EQ(desc.GetShockRangeForDamage(25.0f), 30.0f);
  EXPECT_FLOAT_EQ(desc.GetShockRangeForDamage(45.0f), 10.0f);
  // Equal ends: the maximum everywhere inside the range.
  desc.m_ShockRangeMin = 50.0f;
  EXPECT_FLOAT_EQ(desc.GetShockDamageAt(60.0f * 60.0f), 45.0f);
  desc.m_ShockDamageMin = desc.m_ShockDamageMax;
  EXPECT_FLOAT_EQ(desc.GetShockRangeForDamage(46.0f), 0.0f);
  EXPECT_FLOAT_EQ(desc.GetShockRangeForDamage(45.0f), 50.0f);
}

TEST(ExplosionDesc, PushPointsAwayFromTheEpicentre) {
  ExplosionDesc desc(10.0f, 20.0f);
  desc.m_PushYOffset = 5.0f;
  desc.m_PushRangeMin = 0.0f;
  desc.m_PushRangeMax = 100.0f;
  desc.m_PushForceMin = 2.0f;
  desc.m_PushForceMax = 12.0f;
  // At the epicentre less the push offset: straight down, full force.
  XVector2f v = desc.GetPushVector(XVector2f{10.0f, 25.0f}, 0.0f);
  EXPECT_FLOAT_EQ(v.x, 0.0f);
  EXPECT_FLOAT_EQ(v.y, 12.0f);
  // Half way: half the force span, along the direction.
  v = desc.GetPushVector(XVector2f{60.0f, 25.0f}, 50.0f * 50.0f);
  EXPECT_FLOAT_EQ(v.x, 7.0f);
  EXPECT_FLOAT_EQ(v.y, 0.0f);
  // Beyond the push range: the minimum force.
  v = desc.GetPushVector(XVector2f{10.0f - 300.0f, 25.0f}, 300.0f * 300.0f);
  EXPECT_FLOAT_EQ(v.x, -2.0f);
  const XVector2f origin = desc.GetPushOrigin(true);
  EXPECT_FLOAT_EQ(origin.y, 25.0f);
  EXPECT_FLOAT_EQ(desc.GetPushOrigin(false).y, 20.0f);
  EXPECT_FLOAT_EQ(desc.GetWorldPosition().y, -20.0f);
}

TEST(ExplosionDesc, NamesHashesAndRangeRules) {
  ExplosionDesc desc;
  desc.SetParticleName("");
  EXPECT_EQ(desc.m_ParticleHash, 0u);
  // 5381 * 33 ^ 'A', then * 33 ^ 'b', in 32-bit unsigned arithmetic.
  const uint32_t uExpected = ((5381u * 33u) ^ 0x41u) * 33u ^ 0x62u;
  EXPECT_EQ(ExplosionDesc::HashParticleName("Ab"), uExpected);
  // High bytes count as unsigned on every machine, as the particle
  // catalogue hashes its effect names: the effect is found by this hash.
  EXPECT_EQ(ExplosionDesc::HashParticleName("\xe9"), (5381u * 33u) ^ 0xE9u);
  for (const char* pszName : {"Explosion_Medium", "Explosion_Crate", "\xe9t\xe9"})
    EXPECT_EQ(ExplosionDesc::HashParticleName(pszName), static_cast<uint32_t>(ParticleMan::HashName(pszName)))
        << pszName;

  QebAssertCapture asserts;
  desc.SetSoundName(std::string(62, 's').c_str());
  EXPECT_EQ(asserts.Count(), 0u);
  desc.SetSoundName(std::string(63, 'a').c_str());
  EXPECT_EQ(asserts.Count(), 1u);
  desc.SetSoundName(std::string(100, 'b').c_str());
  EXPECT_EQ(std::string(desc.m_SoundName), std::string(63, 'b'));
  EXPECT_TRUE(asserts.HasExpression("name.GetLength()<kMaxNameLen"));
  asserts.Clear();

  desc.m_ShockRangeMax = 10.0f;
  desc.m_PushRangeMax = 10.0f;
  desc.m_SimulationID = 2;
  desc.CalculateRange();
  EXPECT_FLOAT_EQ(desc.GetRange(), 10.0f);
  desc.SetPosition(1.0f, 1.0f);
  desc.GetRange();
  EXPECT_TRUE(asserts.HasExpression("m_RangeSet"));
  desc.CalculateRange();
  asserts.Clear();
  desc.GetRange();
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_FALSE(desc.GougesLand());
  EXPECT_FALSE(desc.IsSameExplosion(desc));  // no handle
}
