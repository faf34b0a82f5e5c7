// The spawners' ids: taken from the type's pool when placed, replaced by
// the saved one when read, known to the registry before the spawn, freed
// with the spawner; spawns that give nothing are retried.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "game/levelscript/ES_AvatarsSpawners.h"
#include "game/levelscript/ES_LevelScriptFunctions.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/levelscript/LevelScriptTestSupport.h"
#include "qeb/xbase/XUID.h"

namespace {

// Drives spawners by hand and watches two shared stores: the pool of each type, which says which
// indices are taken, and the entity registry, which maps ids to objects. AcquireIDs draws an index
// from the pool, SerialiserIn swaps it for the one in the file, and the destructor gives back what
// the spawner owns. Most spawners are locals, so the end of a scope shows in the pool. The Execute
// calls here all fail, which is how retrying is tested.
class ES_AvatarsSpawnersTest : public lstest::LevelScriptTest {
 protected:
  ES_EntityManager& Entities() { return ES_System::GetInstance()->GetEntityManager(); }
  // Dereferences the lookup directly, so it may be used only for types that have a pool.
  XUID& Pool(uint16_t uType) { return *Entities().FindTypeUIDs(uType); }
  // The id is stored as a signed integer, hence the casts from ToU32 at the callers.
  static Json::Value Saved(int32_t iXID) {
    Json::Value v;
    v["ES_SpawnerFunction"]["m_SpawnedEntityXID"] = iXID;
    return v;
  }

};

TEST_F(ES_AvatarsSpawnersTest, PlacingTakesAnIndexOfTheTypeAndTheSpawnerFreesIt) {
  // Declared outside the block so the pool can still be asked about the index once the spawner is
  // gone.
  uint16_t uIndex = 0;
  {
    ES_MineSpawner mine;
    mine.AcquireIDs();
    uIndex = mine.GetSpawnedEntityXID().GetIndex();
    EXPECT_EQ(mine.GetSpawnedEntityXID().GetType(), ES_Types::GAME_MINE);
    ASSERT_NE(uIndex, 0);
    EXPECT_TRUE(Pool(ES_Types::GAME_MINE).IsUsed(uIndex));
    Json::Value out;
    mine.SerialiserOut(out);
    EXPECT_EQ(out["ES_SpawnerFunction"]["m_SpawnedEntityXID"].asInt(),
              static_cast<int32_t>(XID(ES_Types::GAME_MINE, uIndex).ToU32()));
  }
  EXPECT_FALSE(Pool(ES_Types::GAME_MINE).IsUsed(uIndex));
}

TEST_F(ES_AvatarsSpawnersTest, ReadingReservesTheSavedIdFreesTheProvisionalOneAndRefusesADuplicate) {
  const XID saved(ES_Types::GAME_CRATE, 42);
  ES_CrateSpawnerFunction first;
  first.AcquireIDs();
  const uint16_t uProvisional = first.GetSpawnedEntityXID().GetIndex();
  // If the pool had handed out 42 itself, the checks that 42 is used and the provisional index is
  // free would contradict each other.
  ASSERT_NE(uProvisional, 42);
  first.SerialiserIn(Saved(static_cast<int32_t>(saved.ToU32())));
  EXPECT_EQ(first.GetSpawnedEntityXID().ToU32(), saved.ToU32());
  EXPECT_TRUE(Pool(ES_Types::GAME_CRATE).IsUsed(42));
  EXPECT_FALSE(Pool(ES_Types::GAME_CRATE).IsUsed(uProvisional));
  // Known to the registry, with no object, before the spawn.
  EXPECT_EQ(Entities().GetEntityCount(), 1u);
  EXPECT_EQ(Entities().GetEntity(saved), nullptr);
  EXPECT_FALSE(m_Asserts.HasExpression("IsUsed"));

  {
    // A second spawner of the same id is refused the index and, when it
    // goes, does not free the first one's.
    ES_CrateSpawnerFunction second;
    second.SerialiserIn(Saved(static_cast<int32_t>(saved.ToU32())));
    EXPECT_TRUE(m_Asserts.HasExpression("!uid.IsUsed(m_SpawnedEntityXID.GetIndex())"));
  }
  EXPECT_TRUE(Pool(ES_Types::GAME_CRATE).IsUsed(42));
}

TEST_F(ES_AvatarsSpawnersTest, AFileWithoutTheIdGivesIdZeroWhichIsReportedAtTheSpawn) {
  auto pSpawner = std::make_unique<ES_BarrelSpawner>();
  pSpawner->SerialiserIn(Json::Value());
  EXPECT_EQ(pSpawner->GetSpawnedEntityXID().ToU32(), 0u);
  // No payload manager here: nothing is spawned, the event stays current.
  EXPECT_FALSE(pSpawner->Execute());
  // The zero id does not end the call early: the failed spawn is reported as well.
  EXPECT_TRUE(m_Asserts.HasExpression("m_SpawnedEntityXID"));
  EXPECT_TRUE(m_Asserts.HasExpression("Barrel"));
  EXPECT_TRUE(m_Asserts.HasExpression("spawnedEntity"));
  pSpawner.reset();  // frees nothing
}

TEST_F(ES_AvatarsSpawnersTest, AVehicleOfNoKindIsNeverSpawnedAndACrateThatCannotBePlacedIsRetried) {
  Json::Value v;
  Json::Value& args = v["Spawn Vehicle"];
  args["MetaDataCount"] = 1;
  args["MetaData[0]"]["ES_GenericArg"]["m_Name"] = "VehicleType";
  args["MetaData[0]"]["ES_GenericArg"]["m_Type"] = "VehicleEnum";
  // 0 is the vehicle value that names no kind. The entry is written out by hand because this
  // spawner is not made through the registry helper.
  args["MetaData[0]"]["ES_GenericArg"]["value"] = 0;
  ES_VehicleSpawnerFunction vehicle;
  vehicle.AcquireIDs();
  vehicle.SerialiserIn(v);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(vehicle.Execute());
  // Three runs with one report each: a failed run is not remembered, so the next one tries again.
  EXPECT_EQ(m_Asserts.Count(), 3u);

  m_Asserts.Clear();
  ES_CrateSpawnerFunction crate;
  crate.AcquireIDs();
  EXPECT_FALSE(crate.Execute());
  EXPECT_FALSE(crate.Execute());
  EXPECT_TRUE(m_Asserts.HasExpression("crate"));
  // Two runs with two reports each.
  EXPECT_EQ(m_Asserts.Count(), 4u);
}

TEST_F(ES_AvatarsSpawnersTest, WithTheRegistryOffNothingIsRegistered) {
  // Must come before the reading, because reading the saved id is what registers it.
  Entities().SetEnabled(false);
  ES_TargetSpawner target;
  target.SerialiserIn(Saved(static_cast<int32_t>(XID(ES_Types::GAME_TARGET, 5).ToU32())));
  EXPECT_EQ(Entities().GetEntityCount(), 0u);
  Entities().SetEnabled(true);
}

TEST_F(ES_AvatarsSpawnersTest, ASpawnerWithoutTypeTakesNoIndex) {
  ES_MineSpawner mine;
  // Reading an empty entry first wipes the id together with its type, so AcquireIDs has no pool to
  // choose. It reports this and leaves the id at 0.
  mine.SerialiserIn(Json::Value());
  mine.AcquireIDs();
  EXPECT_TRUE(m_Asserts.HasExpression("m_SpawnedEntityXID.GetType() != 0"));
  EXPECT_EQ(mine.GetSpawnedEntityXID().ToU32(), 0u);
}

}  // namespace
