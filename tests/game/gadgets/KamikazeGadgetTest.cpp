// The kamikaze: the wind-up and the flight's timing, what the sweep blasts
// on every tick, a vehicle met head-on, crates inside an AI simulation, and
// a bad block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/KamikazeGadget.h"
#include "game/render/PostProcessor.h"
#include "tests/game/effects/EffectsTestSupport.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

using namespace GadgetInputEvents;

class KamikazeGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    GadgetEntityScan::SetEntityHooks({});
    GadgetManFixture::TearDown();
  }
  void Start(const std::string& strExtra = "") {
    m_pDatum = gadgettest::ParseEquip(std::string(kKeys) + strExtra);
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<KamikazeGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_Kamikaze));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&KamikazeGadget::c_class));
    m_pGadget->SetUp(EquipEnum::kEquip_Kamikaze, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
    m_pMan->GetAimAngleHelper()->SetAimAngle(1, 90.0f);  // level, facing right
  }
  // One tick; the owner follows the gadget's velocity request as the
  // creature does.
  void Tick() { gadgettest::TickOwner(*m_pGadget, m_Params, true); }
  void Press() {
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
    ASSERT_EQ(m_pGadget->GetKamikazeState(), KamikazeGadget::kKamikaze_Flying);
  }

  // 120 units a second: 2 units a tick.
  static constexpr const char* kKeys =
      "CanPunchSelf = false; CanPunchMoving = true; TargetOffset = { x = 10.0; y = 0.0; } "
      "TargetSize = { x = 20.0; y = 20.0; } PrePunchLength = 0.5; Duration = 1.0; BurnSpeed = 120.0; "
      "VehicleStopAngle = 30.0; DebugLines = false; FixedOffset = false; NumOfPunches = 1; "
      "ShockRangeMax = 30.0; ShockDamageMax = 30.0; PushRangeMax = 30.0; PushForceMax = 5.0; ";
  QebPtr<QebScript::Datum> m_pDatum;
  KamikazeGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
};

TEST_F(KamikazeGadgetTest, FromTheGroundTheFlightWaitsForTheWindUpAndItsEndCountsFromThePress) {
  Start();
  const float fPress = m_Params.m_Time + 1.0f / 60.0f;
  Press();
  const KamikazeGadget::KamikazeData& d = m_pGadget->GetKamikazeData();
  EXPECT_NEAR(d.m_FlightEnd, fPress + 1.5f, 1e-5f);
  EXPECT_NEAR(d.m_StepLength, 2.0f, 1e-6f);
  EXPECT_EQ(d.m_WindUpPending, 1);
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  // The creature stays in place until the wind-up end, half a second (30
  // ticks, one more where the summed tick times fall just short).
  int iWaited = 0;
  for (; iWaited < 40 && !m_Params.m_RequestFlags.Get(6); ++iWaited) Tick();
  EXPECT_GE(iWaited, 30);
  EXPECT_LE(iWaited, 31);
  EXPECT_GE(m_Params.m_Time, fPress + 0.5f - 1e-4f);
  EXPECT_TRUE(m_Params.m_InputFlags.Get(GadgetParams::kIsKamikazing));
  EXPECT_NEAR(m_Params.m_PosX, 102.0f, 1e-4f);
  EXPECT_EQ(d.m_TickCounter, 1u);
}

TEST_F(KamikazeGadgetTest, InTheAirItFliesOnTheFirstTickAndFlightEndsAfterDuration) {
  Start();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  const float fPress = m_Params.m_Time + 1.0f / 60.0f;
  Press();
  EXPECT_NEAR(m_pGadget->GetKamikazeData().m_FlightEnd, fPress + 1.0f, 1e-5f);
  EXPECT_TRUE(m_Params.m_InputFlags.Get(GadgetParams::kIsKamikazing));
  Tick();
  EXPECT_NEAR(m_Params.m_PosX, 102.0f, 1e-4f);
  // Nothing to hit: after the flight end it flies on until its target
  // centre leaves the world, then ends; the next tick completes.
  for (int i = 0; i < 3000 && m_pGadget->GetKamikazeState() == KamikazeGadget::kKamikaze_Flying; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetKamikazeState(), KamikazeGadget::kKamikaze_Ending);
  EXPECT_GT(m_Params.m_PosX + 10.0f, 4095.0f);
  Tick();
  EXPECT_EQ(m_pGadget->GetKamikazeState(), KamikazeGadget::kKamikaze_Done);
}

// The trail streams behind the flight: turned with the aim, its offset
// (x negated, y negated facing right) turned a quarter turn less, placed
// from the flight's own position; it stops when the flight ends.
TEST_F(KamikazeGadgetTest, TheTrailIsTurnedWithTheAimAndPlacedBehindTheFlight) {
  effectstest::ScopedLibrary library;
  const effectstest::Catalogue catalogue = {{"Trail.txt", "File = trail.xml\n"}};
  effectstest::EffectsTree tree(catalogue);
  Start("TrailEffect = \"Trail\"; TrailOffset = { x = 4.0; y = 3.0; } ");
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  Press();
  Tick();
  tree.Tick(false);
  const int32_t h = m_pGadget->GetLogicalData().m_TrailHandle;
  ASSERT_GE(h, 0);
  for (int i = 0; i < 3; ++i) {
    const float px = m_pGadget->GetKamikazeData().m_PosX, py = m_pGadget->GetKamikazeData().m_PosY;
    Tick();
    tree.Tick(false);
    ASSERT_EQ(m_pGadget->GetLogicalData().m_TrailHandle, h);
    const BaseParticleEffect::LogicalBlock& ld = tree.Effects().GetEffect(h)->GetLogicalBlock();
    // Level to the right: theta = -pi/2, the offset (-4, -3) turned by -pi.
    EXPECT_NEAR(ld.m_Rotation[2], -3.1415927f / 2.0f, 1e-5f);
    EXPECT_NEAR(ld.m_Position[0], px + 4.0f, 1e-3f) << i;
    EXPECT_NEAR(ld.m_Position[1], -py + 3.0f, 1e-3f) << i;
  }
  for (int i = 0; i < 3000 && m_pGadget->GetKamikazeState() == KamikazeGadget::kKamikaze_Flying; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetLogicalData().m_TrailHandle, -1);
  EXPECT_EQ(tree.Effects().GetLogicalBlock().m_DiscardCount, 1);
}

// The screen effects of the gadget's "ExplosionEffect" list are loaded on
// selection, held from the start of the burn and let go at its end.
TEST_F(KamikazeGadgetTest, ItsScreenEffectsAreHeldFromTheStartOfTheBurnUntilItsEnd) {
  PostProcessor::DestroyInstance();
  m_pDatum = gadgettest::ParseEquip(
      std::string(kKeys),
      " PostProcess = { NumOfEffects = 1; ExplosionEffect1 = { Type = \"Vivid\"; Style = \"Manual\"; "
      "EffectIntensity = 1.0; InDuration = 0.5; OutDuration = 0.5; SustainDuration = 0.0; "
      "PlaysParallel = true; } }");
  ASSERT_TRUE(m_pDatum);
  m_pGadget = static_cast<KamikazeGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_Kamikaze));
  m_pGadget->SetUp(EquipEnum::kEquip_Kamikaze, m_pDatum.Get());
  m_pGadget->Select(&m_Params);
  m_pMan->GetAimAngleHelper()->SetAimAngle(1, 90.0f);
  const PostEffectDesc* pRecords = m_pGadget->GetScreenEffects();
  EXPECT_EQ(pRecords[0].m_Type, kPostEffect_Vivid);
  EXPECT_EQ(pRecords[1].m_Type, kPostEffect_None);
  EXPECT_EQ(pRecords[0].m_bLocked, 0);
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  Press();
  EXPECT_EQ(pRecords[0].m_bLocked, 1);
  EXPECT_NE(PostProcessor::PeekInstance(), nullptr);
  for (int i = 0; i < 3000 && m_pGadget->GetKamikazeState() != KamikazeGadget::kKamikaze_Done; ++i) Tick();
  EXPECT_EQ(m_pGadget->GetKamikazeState(), KamikazeGadget::kKamikaze_Done);
  EXPECT_EQ(pRecords[0].m_bLocked, 0);
  PostProcessor::DestroyInstance();
}

TEST_F(KamikazeGadgetTest, ItFliesThroughCreaturesAndObjectsBlastingEachOnEveryTickInTheArea) {
  physics_world_test::PhysicsWorld world;
  // The creature at (100, 200) landscape flies right; the area's centre is
  // 10 ahead of it with half size 20.
  world.Add(TaskType_Zarn, CollisionMask_SmallBox, 160.0f, 200.0f, 0xFFFFFFFFu);
  world.Add(TaskType_Mine, CollisionMask_SmallBox, 200.0f, 205.0f, 0xFFFFFFFFu);
  world.Add(TaskType_Weapon, CollisionMask_SmallBox, 160.0f, 200.0f, 0xFFFFFFFFu);  // no target
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 160.0f, 260.0f, 0xFFFFFFFFu);   // below the path
  Start();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  Press();
  std::vector<uint32_t> blasts;
  for (int i = 0; i < 55; ++i) {
    Tick();
    blasts.push_back(m_pGadget->GetLastBlastCount());
    EXPECT_EQ(m_pGadget->GetKamikazeState(), KamikazeGadget::kKamikaze_Flying) << i;
  }
  // Centre x on tick k (from 1) is 110 + 2 (k - 1): the creature at 160 is
  // inside while |160 - x| < 20, ticks 16 to 34; the mine at 200 from 36.
  for (int i = 0; i < 55; ++i) {
    const float x = 110.0f + 2.0f * static_cast<float>(i);
    const uint32_t uExpected = (std::fabs(160.0f - x) < 20.0f ? 1u : 0u) + (std::fabs(200.0f - x) < 20.0f ? 1u : 0u);
    EXPECT_EQ(blasts[i], uExpected) << "tick " << i + 1;
  }
}

TEST_F(KamikazeGadgetTest, AVehicleMetHeadOnStopsTheFlightUnblastedAndOneAsideIsBlasted) {
  physics_world_test::PhysicsWorld world;
  // Aside: 31 degrees or more off the flight direction is at or above the
  // 30-degree stop angle and is blasted; then one straight ahead stops the
  // flight.
  world.Add(TaskType_Vehicle, CollisionMask_SmallBox, 125.0f, 185.0f, 0xFFFFFFFFu);
  world.Add(TaskType_StaticGun, CollisionMask_SmallBox, 190.0f, 200.0f, 0xFFFFFFFFu);
  Start();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  Press();
  uint32_t uAside = 0;
  int iTicks = 0;
  while (m_pGadget->GetKamikazeState() == KamikazeGadget::kKamikaze_Flying && iTicks < 200) {
    const float fBefore = m_Params.m_PosX;
    Tick();
    ++iTicks;
    if (m_pGadget->GetKamikazeState() == KamikazeGadget::kKamikaze_Flying) {
      uAside += m_pGadget->GetLastBlastCount();
    } else {
      // The stopping tick blasts nothing more and asks for no move.
      EXPECT_FALSE(m_Params.m_RequestFlags.Get(6));
      EXPECT_FLOAT_EQ(m_Params.m_PosX, fBefore);
    }
  }
  EXPECT_EQ(m_pGadget->GetKamikazeState(), KamikazeGadget::kKamikaze_Ending);
  EXPECT_GT(uAside, 0u);
  // Well before the flight end: x reached the gun's area edge (190 - 20 - 10).
  EXPECT_LT(iTicks, 60);
  EXPECT_NEAR(m_Params.m_PosX, 160.0f, 2.5f);
}

int s_KamikazeTestCrates = 0;
void KamikazeTestCollect(PhysicsEntity*, int32_t) { ++s_KamikazeTestCrates; }

TEST_F(KamikazeGadgetTest, ACrateOnThePathIsCollectedForTheOwnerButNeverFromAnAISimulation) {
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 130.0f, 200.0f, 0xFFFFFFFFu);
  GadgetEntityScan::EntityHooks hooks;
  hooks.pfnCollectCrate = &KamikazeTestCollect;
  GadgetEntityScan::SetEntityHooks(hooks);
  s_KamikazeTestCrates = 0;
  Start();
  m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
  Press();
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_GT(s_KamikazeTestCrates, 0);
  // The same offer from a simulation reaches no real crate.
  s_KamikazeTestCrates = 0;
  GadgetEntityScan::OfferCrate(world.m_Entities[0].Get(), 0, 3);
  EXPECT_EQ(s_KamikazeTestCrates, 0);
}

TEST_F(KamikazeGadgetTest, ABadKamikazeBlockIsRefusedWhole) {
  Start();
  gadgettest::ExpectRefusedWhole(*m_pGadget,
                                 {{0, 4},
                                  {0, -1},
                                  {offsetof(KamikazeGadget::KamikazeData, m_CreatureIndex), 48},
                                  {offsetof(KamikazeGadget::KamikazeData, m_PosX), 0x7F800000},
                                  {offsetof(KamikazeGadget::KamikazeData, m_DebugLines), 7},
                                  // the melee block behind it
                                  {KamikazeGadget::kOwnDataSize, 9}},
                                 [&] {
                                   m_Params.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, false);
                                   gadgettest::Send(kPositive, "ZarnFireWeapon");
                                   Tick();
                                   Tick();
                                 });
}

}  // namespace
