/*
 * Checks how the building manager hands out ids, steps fades and saves them, first on its own and
 * then through the world system. A manager needs Initialise before Add works; SetFadeOut then only
 * sets a direction, and each Update moves the fade by about 0.1 between 1 (shown) and 0 (hidden).
 * The saved state holds fade and direction together, so both have to come back for a fade to carry
 * on.
 */
#include <gtest/gtest.h>

#include "common/worldsystem/WS_BuildingManager.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/worldsystem/WS_BakedTestSupport.h"

namespace {

TEST(WSBuildingManagerTest, IdsAreHandedOutLowestFreeFirstAndReservedOnRequest) {
  WS_BuildingManager buildings;
  EXPECT_EQ(buildings.Add(0), -1);  // not initialised
  ASSERT_TRUE(buildings.Initialise());
  EXPECT_EQ(buildings.Add(0), 1);
  EXPECT_EQ(buildings.Add(0), 2);
  EXPECT_EQ(buildings.Add(0), 3);
  // Asking for 5 reserves it and leaves 4 free, so the next Add(0) fills the gap with 4 instead of
  // going on to 6.
  EXPECT_EQ(buildings.Add(5), 5);
  EXPECT_EQ(buildings.Add(0), 4);
  EXPECT_EQ(buildings.Get(0), nullptr);
  EXPECT_EQ(buildings.Get(6), nullptr);
  ASSERT_NE(buildings.Get(5), nullptr);
  EXPECT_EQ(buildings.Get(5)->m_uID, 5u);
  EXPECT_EQ(buildings.Add(WS_BuildingManager::kMaxID + 1), -1);
  EXPECT_TRUE(buildings.Remove(2));
  EXPECT_EQ(buildings.Get(2), nullptr);
  EXPECT_EQ(buildings.Add(0), 2);
  // A second record under an id in use replaces (and frees) the first.
  buildings.SetFadeOut(5, true);
  EXPECT_EQ(buildings.Add(5), 5);
  // The fade-out flag set above is gone, which shows that the record is a new one and not the old
  // one kept.
  EXPECT_FALSE(buildings.Get(5)->m_bFadeOut);
  buildings.Clear();
  EXPECT_EQ(buildings.Add(0), 1);
}

TEST(WSBuildingManagerTest, FadesRunOutAndInInTenUpdatesAndUnknownIdsAreShown) {
  WS_BuildingManager buildings;
  ASSERT_TRUE(buildings.Initialise());
  ASSERT_EQ(buildings.Add(0), 1);
  // The result matches the flag held before the call: false here, true at the switch back below.
  // The unknown id 9 gives false.
  EXPECT_FALSE(buildings.SetFadeOut(1, true));
  EXPECT_FALSE(buildings.SetFadeOut(9, true));
  for (int32_t i = 1; i <= 10; ++i) {
    ASSERT_TRUE(buildings.Update());
    if (i < 10) {
      EXPECT_GT(buildings.GetFade(1), 0.0f) << i;
    }
  }
  // Exactly 0 is expected, although ten float steps of 0.1 need not add up to 1, so no remainder
  // may be left.
  EXPECT_EQ(buildings.GetFade(1), 0.0f);
  EXPECT_TRUE(buildings.SetFadeOut(1, false));
  for (int32_t i = 1; i <= 10; ++i) {
    ASSERT_TRUE(buildings.Update());
    if (i < 10) {
      EXPECT_LT(buildings.GetFade(1), 1.0f) << i;
    }
  }
  EXPECT_EQ(buildings.GetFade(1), 1.0f);
  EXPECT_EQ(buildings.GetFade(42), 1.0f);
}

TEST(WSBuildingManagerTest, GeometryFadesGetTheValuesBeforeTheStepAndBuildingsBeyondThemAreSkipped) {
  WS_BuildingManager buildings;
  ASSERT_TRUE(buildings.Initialise());
  buildings.Add(1);
  buildings.Add(3);
  buildings.SetFadeOut(1, true);
  float aFades[2] = {-1.0f, -1.0f};
  QebAssertCapture asserts;
  // The array is indexed by building id. Building 1 gets 1.0, its fade before this step takes it
  // to 0.9; building 3 has no place in two entries, which raises the assert.
  ASSERT_TRUE(buildings.Update(aFades, 2));
  EXPECT_EQ(aFades[1], 1.0f);
  EXPECT_TRUE(asserts.HasExpression("Inconsistent amount of Geometry fades"));
  EXPECT_FLOAT_EQ(buildings.GetFade(1), 0.9f);
  // A building read from a baked world has no spawn permission.
  EXPECT_FALSE(buildings.Get(3)->GetAllowVehicleSpawn());
  EXPECT_TRUE(asserts.HasExpression("m_bAllowVehicleSpawnSet"));
}

TEST(WSBuildingManagerTest, TheRuntimeStateRestoresFadesAndRefusesAShortBlock) {
  WS_BuildingManager buildings;
  ASSERT_TRUE(buildings.Initialise());
  buildings.Add(0);
  buildings.Add(0);
  buildings.SetFadeOut(2, true);
  buildings.Update();
  bakedtest::Stream out;
  StreamWriter writer;
  ASSERT_EQ(writer.Attach(out.p, false), S_OK);
  ASSERT_TRUE(buildings.SaveRuntimeState(writer));
  writer.Detach();
  std::vector<uint8_t> bytes = out.Bytes();
  ASSERT_EQ(bytes.size(), 2u + 10u);  // the byte-order mark, then 4 + 1 bytes a building
  buildings.SetFadeOut(2, false);
  buildings.Update();
  // The first update brings the fade from 0.9 back to 1, the second leaves it there, so a later
  // 0.9 must come from the saved block.
  buildings.Update();
  {
    // Nine bytes hold the mark, the first building's 5 bytes and 2 of the second's, so the read
    // breaks off inside building 2, whose fade must stay 1.0.
    bakedtest::Stream in(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 9));
    StreamReader shortReader;
    ASSERT_EQ(shortReader.Attach(in.p), S_OK);
    EXPECT_FALSE(buildings.LoadRuntimeState(shortReader));
    EXPECT_EQ(buildings.GetFade(2), 1.0f);
    shortReader.Detach();
  }
  bakedtest::Stream in(bytes);
  StreamReader reader;
  ASSERT_EQ(reader.Attach(in.p), S_OK);
  ASSERT_TRUE(buildings.LoadRuntimeState(reader));
  reader.Detach();
  EXPECT_FLOAT_EQ(buildings.GetFade(2), 0.9f);
  EXPECT_TRUE(buildings.Get(2)->m_bFadeOut);
}

// The fades are play state: the world's logical snapshot carries them, so
// a restored turn fades its buildings on from where they were.
TEST(WSBuildingManagerTest, TheWorldSnapshotCarriesTheFadesOfItsBuildings) {
  WS_System::DestroyInstance();
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_TRUE(pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  WS_BuildingManager& buildings = pWorld->GetBuildingManager();
  ASSERT_EQ(buildings.Add(0), 1);
  ASSERT_EQ(buildings.Add(0), 2);
  buildings.SetFadeOut(2, true);
  for (int i = 0; i < 3; ++i) pWorld->UpdateRuntimeLogic();
  const float fSaved = buildings.GetFade(2);
  EXPECT_LT(fSaved, 0.75f);
  bakedtest::Stream out;
  StreamWriter writer;
  ASSERT_EQ(writer.Attach(out.p, false), S_OK);
  ASSERT_TRUE(pWorld->SerialiseOutState(writer));
  writer.Detach();
  // Play moves on: the second building fades back in, the first out.
  buildings.SetFadeOut(2, false);
  buildings.SetFadeOut(1, true);
  // Five updates bring building 2 from about 0.7 back to 1 and building 1 down to about 0.5, so
  // both differ from the snapshot.
  for (int i = 0; i < 5; ++i) pWorld->UpdateRuntimeLogic();
  ASSERT_NE(buildings.GetFade(2), fSaved);
  bakedtest::Stream in(out.Bytes());
  StreamReader reader;
  ASSERT_EQ(reader.Attach(in.p), S_OK);
  ASSERT_TRUE(pWorld->SerialiseInState(reader));
  reader.Detach();
  EXPECT_EQ(buildings.GetFade(2), fSaved);
  EXPECT_EQ(buildings.GetFade(1), 1.0f);
  // One more step shows that the directions were restored as well: building 2 goes on falling,
  // while building 1 stays at 1 despite the later SetFadeOut.
  pWorld->UpdateRuntimeLogic();
  EXPECT_LT(buildings.GetFade(2), fSaved);  // still fading out
  EXPECT_EQ(buildings.GetFade(1), 1.0f);
  WS_System::DestroyInstance();
}

}  // namespace
