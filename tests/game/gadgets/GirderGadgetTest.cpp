// The girder: its angle table and rotation, the placement test's refusals
// (count, water, world, land), the ground rule, the bake into the world's
// land state, and its block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GadgetTestSupport.h"
#include "common/worldsystem/WS_System.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GirderGadget.h"
#include "game/gadgets/TargetHelper.h"
#include "game/match/BaseTurnStats.h"
#include "game/world/LandscapeCollisionMask.h"

namespace {

using namespace GadgetInputEvents;

// The land of these tests: solid below world y = g_GirderTestFloor, or
// wherever the world's land state holds a pixel.
float g_GirderTestFloor = -1.0e9f;
// Land comes from two sources here: the floor, checked first and needing no world, and the pixels
// of the world's collision manager. Peeking instead of getting lets the function answer false when
// no world exists. Coordinates are floored, so -0.5 falls in pixel -1 and not 0.
bool GirderTestIsSolid(float x, float y) {
  if (y < g_GirderTestFloor) return true;
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld != nullptr &&
         pWorld->GetCollisionManager().IsPixelSolid(static_cast<int32_t>(std::floor(x)),
                                                    static_cast<int32_t>(std::floor(y))) != 0;
}
// Samples the rectangle in whole steps from its floored lower left corner, upper edges included:
// left 0.5 and right 2.2 test x at 0, 1 and 2. The first solid sample ends the search.
bool GirderTestAnySolid(const CollisionRect& r) {
  for (float y = std::floor(r.bottom); y <= r.top; y += 1.0f)
    for (float x = std::floor(r.left); x <= r.right; x += 1.0f)
      if (GirderTestIsSolid(x, y)) return true;
  return false;
}

class GirderGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void SetUp() override {
    GadgetManFixture::SetUp();
    LandscapeCollisionMask::LandState state;
    state.pfnIsSolid = &GirderTestIsSolid;
    state.pfnAnySolidIn = &GirderTestAnySolid;
    LandscapeCollisionMask::SetLandState(state);
    // The floor is a global that outlives the fixture, so a level raised by one test has to be put
    // back before the next.
    g_GirderTestFloor = -1.0e9f;
    m_pStats = new BaseTurnStats;
    m_pStats->SetTurnTime(30.0f);
    // Far below every beam these tests place, the lowest being centred at y -500, so water refuses
    // nothing until a test raises it.
    m_pStats->SetWaterLevel(-1000.0f, false);
    WS_System* pWorld = WS_System::GetInstance();
    WS_DestructionManager& dm = pWorld->GetDestructionManager();
    dm.Initialise();
    dm.LoadThemeTextures();
    // The bake must write to the same collision manager that GirderTestIsSolid reads, or a baked
    // beam would not show up as land.
    dm.SetCollisionManager(&pWorld->GetCollisionManager());
    pWorld->GetCollisionManager().ResetLandState();
  }
  // The gadget is deselected while the world, the stats and the gadget manager still exist. The
  // land hooks are static state, so they are cleared here and do not reach into the next test.
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pStats = nullptr;
    LandscapeCollisionMask::SetLandState({});
    WS_System::DestroyInstance();
    GadgetManFixture::TearDown();
  }
  // May be called again within a test: a gadget still selected from the previous call is
  // deselected before it is set up anew. The gadget belongs to the manager, and m_pDatum keeps the
  // parsed settings alive behind the raw pointer given to SetUp.
  void Start(const std::string& strKeys) {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pDatum = gadgettest::ParseEquip(strKeys);
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<GirderGadget*>(m_pMan->GetGadget(GadgetMan::kGadget_Girder));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&GirderGadget::c_class));
    m_pGadget->SetUp(EquipEnum::kEquip_Girder, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
  }
  // Runs one 60 Hz step. Output is reset before the update so that checks see this tick's
  // requests, and input is cleared after it, so a press must be sent anew before each Tick that
  // should see it.
  void Tick() {
    m_Params.m_Time += 1.0f / 60.0f;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    gadgettest::Send(kClear, nullptr, 0.0f);
  }
  // Two ticks: the helper is set up, then targeting starts.
  void StartTargeting(float fX, float fY) {
    Tick();
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), GirderGadget::kGirderState_Targeting);
    m_pMan->GetTargetHelper()->SetTargetPosition(fX, fY);
    // The target was moved after the last update, so one more tick is needed before geometry and
    // placement validity follow the new point.
    Tick();
  }
  // Width and AltWidth act as half lengths, which is why the tests expect 60 and 30 in
  // m_CurrentHalfLength. Four angles split the half turn into steps of 45 degrees.
  static std::string Keys(const char* pszExtra = "") {
    return std::string(
               "Type = \"Normal\"; RotateSound = \"\"; Height = 5.0; Width = 60.0; AltWidth = 30.0; "
               "Angles = 4; PlacementRadius = 500.0; CameraMoveDelayAfterPlace = 0.5; ") +
           pszExtra;
  }
  static const WS_DestructionManager& World() { return WS_System::GetInstance()->GetDestructionManager(); }

  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<QebScript::Datum> m_pDatum;
  GirderGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
};

TEST_F(GirderGadgetTest, TheIndexRunsOverTwiceTheAnglesWithTheAlternativeLengthAndTypeInTheSecondHalf) {
  Start(Keys());
  const GirderGadget::GirderData& d = m_pGadget->GetGirderData();
  EXPECT_EQ(d.m_ChecksEnabled, GirderGadget::kChecksEnabled);
  EXPECT_EQ(d.m_AngleIndexMax, 8u);
  StartTargeting(0.0f, 0.0f);
  struct Case {
    uint32_t uIndex;
    float fDegrees, fHalfLength;
    int32_t iType;
  };
  // With four angles, indices 1 to 4 give 45 to 180 degrees at half length 60. Indices 5 to 8
  // repeat those angles with the alternative beam: index 5 is (5 - 4) x 45 = 45 degrees at half
  // length 30.
  const Case kCases[] = {
      {1, 45.0f, 60.0f, 0}, {4, 180.0f, 60.0f, 0}, {5, 45.0f, 30.0f, 1}, {8, 180.0f, 30.0f, 1}};
  // Left steps the index up from 1; each case is reached in turn.
  uint32_t uAt = 1;
  for (const Case& c : kCases) {
    while (uAt < c.uIndex) {
      gadgettest::Send(kPositive, "GirderRotateLeft");
      Tick();
      ++uAt;
    }
    EXPECT_EQ(d.m_AngleIndex, c.uIndex);
    EXPECT_NEAR(d.m_Angle, c.fDegrees, 1e-3f) << c.uIndex;
    EXPECT_EQ(d.m_CurrentHalfLength, c.fHalfLength) << c.uIndex;
    EXPECT_EQ(d.m_Type, c.iType) << c.uIndex;
  }
  EXPECT_EQ(d.m_RotateSoundPending, 1);
  // Left from the top wraps to 1; right (or "FuseNext") from 1 wraps to the top.
  gadgettest::Send(kPositive, "GirderRotateLeft");
  Tick();
  EXPECT_EQ(d.m_AngleIndex, 1u);
  EXPECT_EQ(d.m_Type, 0);
  gadgettest::Send(kPositive, "FuseNext");
  Tick();
  EXPECT_EQ(d.m_AngleIndex, 8u);
  gadgettest::Send(kPositive, "GirderRotateRight");
  Tick();
  EXPECT_EQ(d.m_AngleIndex, 7u);
}

// One step covers the whole half turn, so index 1 is 180 degrees and the two beam lengths make two
// indices. The unknown type also raises an assert, which the fixture records for the check.
TEST_F(GirderGadgetTest, NoAnglesIsRaisedToOneAndAnUnknownTypeFallsBackToTheNormalBeam) {
  Start("Type = \"Sideways\"; Height = 5.0; Width = 60.0; AltWidth = 30.0; Angles = 0;");
  const GirderGadget::GirderData& d = m_pGadget->GetGirderData();
  EXPECT_EQ(d.m_AngleSteps, 1u);
  EXPECT_EQ(d.m_AngleIndexMax, 2u);
  EXPECT_EQ(d.m_Type, GirderGadget::kGirder_Normal);
  EXPECT_TRUE(m_Asserts.HasExpression("m_Ld.m_Type != XGirderGeomSet::GirderTypeEnum::kGirderMax"));
  StartTargeting(0.0f, 0.0f);
  EXPECT_NEAR(d.m_Angle, 180.0f, 1e-3f);
  // A step count left at 0 would divide the half turn by zero, and the bad angle would spread into
  // the corners.
  EXPECT_TRUE(std::isfinite(d.m_Corners[0][0]));
}

TEST_F(GirderGadgetTest, ThePlacementIsRefusedUnderWaterOutsideTheWorldAndOnLand) {
  Start(Keys());
  StartTargeting(0.0f, 0.0f);
  // Angle 45 degrees, half height 5: the lowest corner is about 45.9 below
  // the centre.
  const GirderGadget::GirderData& d = m_pGadget->GetGirderData();
  // Takes the lowest y from the live corners, so the water and land levels below are set relative
  // to the beam: 60 x sin 45 + 5 x cos 45 is about 45.96 under the centre.
  float fLowest = 1.0e9f;
  for (const auto& c : d.m_Corners) fLowest = c[1] < fLowest ? c[1] : fLowest;
  EXPECT_TRUE(m_pGadget->TestPlacement(0.0f, 0.0f));
  m_pStats->SetWaterLevel(fLowest + 1.0f, false);
  EXPECT_FALSE(m_pGadget->TestPlacement(0.0f, 0.0f));
  // Water exactly level with the lowest corner is still allowed; the corner has to be below the
  // surface to be refused.
  m_pStats->SetWaterLevel(fLowest, false);
  EXPECT_TRUE(m_pGadget->TestPlacement(0.0f, 0.0f));
  // A corner past the world's right edge.
  m_pGadget->UpdateGeometry(4090.0f, 0.0f);
  EXPECT_FALSE(m_pGadget->TestPlacement(4090.0f, 0.0f));
  // Land under one sample.
  m_pGadget->UpdateGeometry(0.0f, 0.0f);
  // fLowest holds for a beam centred at the origin, hence the geometry update before it. Land is y
  // below the floor, so this puts the lowest two units of the beam in land, while the next level
  // leaves a gap of two.
  g_GirderTestFloor = fLowest + 2.0f;
  EXPECT_FALSE(m_pGadget->TestPlacement(0.0f, 0.0f));
  g_GirderTestFloor = fLowest - 2.0f;
  EXPECT_TRUE(m_pGadget->TestPlacement(0.0f, 0.0f));
}

TEST_F(GirderGadgetTest, AConfirmedBeamIsBakedIntoTheLandStateAndTheFiftyFirstIsRefused) {
  Start(Keys());
  StartTargeting(100.0f, 100.0f);
  ASSERT_TRUE(m_pGadget->IsPlacementValid());
  // Off the ground an unchained girder cannot be placed.
  m_Params.m_OwnerFlags.m_Bits = 1u << GadgetParams::kOwner_FirePermitted;
  gadgettest::Send(kPositive, "TargetSelect", 1.0f);
  Tick();
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 0u);
  EXPECT_EQ(m_pGadget->GetState(), GirderGadget::kGirderState_Targeting);
  // Position and press are the same as in the refused attempt; the restored standing flags are
  // what lets this one through.
  m_Params.m_OwnerFlags = gadgettest::StandingParams().m_OwnerFlags;
  gadgettest::Send(kPositive, "TargetSelect", 1.0f);
  Tick();
  // The helper reports the ended selection at its next update.
  EXPECT_EQ(m_pGadget->GetDeploymentCount(), 0u);
  Tick();
  ASSERT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  EXPECT_EQ(m_pGadget->GetState(), GirderGadget::kGirderState_Finish);
  const WS_DMGirder* pBaked = World().GetGirder(0);
  ASSERT_NE(pBaked, nullptr);
  EXPECT_EQ(pBaked->desc.state, WS_DMGirderDesc::kStateBaked);
  EXPECT_FLOAT_EQ(pBaked->desc.x, 100.0f);
  EXPECT_FLOAT_EQ(pBaked->desc.y, 100.0f);
  // The centre and a point along the 45-degree beam are land now; a point
  // beside it is not.
  EXPECT_TRUE(LandscapeCollisionMask::IsSolidAtWorld(100.0f, 100.0f));
  // This point lies 30 x sqrt 2, about 42, along the beam, inside its half length of 60. The next
  // one is about 21 off the beam's axis, well outside the half height of 5.
  EXPECT_TRUE(LandscapeCollisionMask::IsSolidAtWorld(130.0f, 130.0f));
  EXPECT_FALSE(LandscapeCollisionMask::IsSolidAtWorld(130.0f, 100.0f));
  Tick();
  EXPECT_EQ(m_pGadget->GetState(), GirderGadget::kGirderState_Done);
  // The same place again is land now.
  EXPECT_FALSE(m_pGadget->TestPlacement(100.0f, 100.0f));
  // With 50 girders in the world no more fit, wherever they go.
  WS_DestructionManager& dm = WS_System::GetInstance()->GetDestructionManager();
  // One girder is already in the world, so 49 more make 50. They lie at y 1500, away from the spot
  // tried afterwards.
  for (int i = 1; i < 50; ++i) {
    WS_DMGirderDesc desc = m_pGadget->MakeDesc(-2000.0f + 40.0f * static_cast<float>(i), 1500.0f, true);
    ASSERT_NE(dm.Add(1.0f, desc), nullptr);
    dm.BakeGirder(1.0f, desc);
  }
  Start(Keys());
  StartTargeting(-500.0f, -500.0f);
  // There is no land or water at this spot, so the count is what refuses it.
  EXPECT_FALSE(m_pGadget->IsPlacementValid());
}

TEST_F(GirderGadgetTest, TheBlockRoundTripsAndABadBlockIsRefusedWhole) {
  Start(Keys());
  StartTargeting(10.0f, 20.0f);
  EXPECT_EQ(m_pGadget->GetDataSize(), GirderGadget::kOwnDataSize + BaseGadget::kOwnDataSize + 1);
  const uint32_t kState = offsetof(GirderGadget::GirderData, m_State);
  const uint32_t kIndex = offsetof(GirderGadget::GirderData, m_AngleIndex);
  const uint32_t kSteps = offsetof(GirderGadget::GirderData, m_AngleSteps);
  const uint32_t kType = offsetof(GirderGadget::GirderData, m_Type);
  // Each pair is a byte offset and the bad value written there. Indices 0 and 9 lie just outside
  // the range 1 to 8 that four angles give.
  gadgettest::ExpectRefusedWhole(*m_pGadget, {{kState, 4}, {kIndex, 0}, {kIndex, 9}, {kSteps, 0}, {kType, 4}},
                                 [&] {
                                   // The press is sent inside the callback because Tick clears the
                                   // input as soon as its update has run.
                                   gadgettest::Send(kPositive, "GirderRotateLeft");
                                   Tick();
                                 });
}

}  // namespace
