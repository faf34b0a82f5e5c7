// Crates: their life from placement to rest, the sea, explosions,
// collection and its announcement, chained payloads and restored blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PhysicsWorldTestSupport.h"
#include "game/audio/ChromaMan.h"
#include "game/audio/CommentaryMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TickSums.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/BaseCrate.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/xmath/XTranscendental.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/support/RecordingLightingLibrary.h"

namespace {

using physics_world_test::PhysicsWorld;

// A creature of a team, for collections.
class BaseCrateTestCreature : public physics_world_test::WorldTestEntity {
 public:
  int32_t GetTeamIndex() override { return m_iTeam; }
  // Team 0 has no AI character in the collection fixture; a test sets this to 1 to collect for the
  // computer team.
  int32_t m_iTeam = 0;
};

// One call of the chained spawn hook. The recorder fills it by position, so the fields must keep
// the order of the hook's parameters; swapping x and y, for example, would still compile and
// record wrong values.
struct BaseCrateTestSpawn {
  int32_t iKind;
  float x, y, vx, vy;
  int32_t iSimID;
  float fSpawnTime;
};
// Global because the hook is a plain function with no fixture to write to. SetUp empties it, and a
// test that releases payloads more than once must clear it in between.
std::vector<BaseCrateTestSpawn> g_BaseCrateTestSpawns;

void BaseCrateTestRecordSpawn(int32_t iKind, float x, float y, float vx, float vy, int32_t iSimID, float fTime) {
  g_BaseCrateTestSpawns.push_back({iKind, x, y, vx, vy, iSimID, fTime});
}

// Owns the physics world and the crates of one test. Place and NewCrate hand out raw pointers that
// stay good as long as m_Crates holds its references, so a test must not keep one past a clear of
// that list.
class BaseCrateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pWorld = std::make_unique<PhysicsWorld>();
    m_Desc.m_Kind = 1;
    m_Desc.m_Health = 50;
    m_Desc.m_ParachuteSpawnHeight = 500.0f;
    m_Desc.m_ParachuteDropHeight = 0.0f;
    m_Desc.m_ParachuteDropSpeed = 2.0f;
    // Half a second is 30 ticks of Run; the state test counts its ticks around this number.
    m_Desc.m_CloseSeconds = 0.5f;
    m_Desc.m_GravityResponse = 1.0f;
    g_BaseCrateTestSpawns.clear();
    BaseCrate::SetChainedSpawnHook(&BaseCrateTestRecordSpawn);
  }
  void TearDown() override {
    // Takes down in reverse: the hook first, then the crates, and the world they were placed in
    // last.
    BaseCrate::SetChainedSpawnHook(nullptr);
    m_Crates.clear();
    m_pWorld.reset();
  }
  BaseCrate* NewCrate() {
    QebPtr<BaseCrate> p = new BaseCrate;
    p->Initialize();
    // The description is handed over here, so a test changes m_Desc before it calls NewCrate or
    // Place.
    p->SetUpCrate(m_Desc);
    m_Crates.push_back(p);
    return p.Get();
  }
  // Puts a crate at world (100, 50), which is legacy y -50, with no content table and no event id
  // (0xFFFFFFFF). Place(false, true) is the short way to a crate already at rest, since a quiet
  // one skips the spawn and fall states.
  BaseCrate* Place(bool bParachute, bool bQuiet, bool bVital = false, int32_t iAlliance = -1,
                   bool bIndestructible = false) {
    BaseCrate* p = NewCrate();
    p->PlaceCrate({100.0f, 50.0f}, nullptr, -1, bParachute, bQuiet, bVital, bIndestructible, false, -1.0f, iAlliance,
                  0xFFFFFFFFu);
    return p;
  }
  // Logic ticks from the time t on; answers the time after them.
  float Run(BaseCrate* p, float t, int iTicks) {
    // Time moves on before the update, so the first tick from 0 sees 1/60. Ticks reach just this
    // crate; others in the test stand still meanwhile.
    for (int i = 0; i < iTicks; ++i) {
      t += 1.0f / 60.0f;
      p->LogicUpdate(t);
    }
    return t;
  }

  std::unique_ptr<PhysicsWorld> m_pWorld;
  CrateDesc m_Desc;
  std::vector<QebPtr<BaseCrate>> m_Crates;
};

TEST_F(BaseCrateTest, ParachuteTeleportAndQuietCratesGoThroughTheirStates) {
  BaseCrate* p = Place(true, false);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_ParachuteSpawn);
  EXPECT_FLOAT_EQ(p->GetPosition().y, 500.0f);
  EXPECT_FLOAT_EQ(p->GetDropTarget().y, 50.0f);
  // One tick is enough to leave the spawn state, and the fall speed is then the description's drop
  // speed of 2.
  float t = Run(p, 0.0f, 1);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_ParachuteDrop);
  EXPECT_FLOAT_EQ(p->GetVelocity().y, 2.0f);
  t = Run(p, t, 5);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_ParachuteDrop);  // high above its target
  // Legacy y has the opposite sign to world y: -54 is world height 54, 4 above the drop target at
  // 50. The tick that follows still judges the old height, so it takes a second one to start
  // closing.
  p->SetLegacyPositionXY(100.0f, -54.0f);  // within 5 of the target
  t = Run(p, t, 1);  // the world height follows the legacy position at the end of a tick
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_ParachuteDrop);
  t = Run(p, t, 1);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_ParachuteClose);
  EXPECT_EQ(p->GetCurrentAnimation(), BaseCrate::kAnim_Close);
  // 29 ticks are 0.483 s, short of the half second; two more make 31 ticks, 0.517 s. Stepping over
  // tick 30 keeps the test free of rounding in the summed time.
  t = Run(p, t, 29);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_ParachuteClose);  // "Close" lasts half a second
  t = Run(p, t, 2);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_Falling);
  // A crate must stay still for about two seconds before it rests. With its speed set to zero it
  // is still falling after 119 ticks (1.98 s) and resting after 121 (2.02 s).
  p->SetVelocityXY(0.0f, 0.0f);
  t = Run(p, t, 119);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_Falling);
  t = Run(p, t, 2);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_Resting);

  p = Place(false, false);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_TeleportSpawn);
  // 61 ticks are just over one second, enough for the teleport to end.
  t = Run(p, 0.0f, 61);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_Falling);

  p = Place(false, true);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_Resting);
  EXPECT_EQ(p->GetSoundRequests(), 0u);  // a quiet crate makes no sound until it rests
  EXPECT_FALSE(p->IsQuiet());
}

TEST_F(BaseCrateTest, AParachuteCrateThatLandsOnACreatureClosesAtOnce) {
  BaseCrate* p = Place(true, false);
  // Two ticks bring the crate from its spawn into the drop while it is still far above its target,
  // so the close that follows can come from the landed flag and not from the height.
  float t = Run(p, 0.0f, 2);
  ASSERT_EQ(p->GetCrateState(), BaseCrate::kCrateState_ParachuteDrop);
  p->SetLanded(true);
  Run(p, t, 1);
  EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_ParachuteClose);
}

// A crate is drawn as its kind's mesh, a vital one as "VitalCrate", shown
// from its placement until it leaves play; a kind without a mesh (a
// vehicle drops as itself) has none. Drawing it changes nothing the logic
// keeps: a crate with a mesh, its graphical updates run between the ticks,
// saves the same bytes tick by tick as one without.
TEST_F(BaseCrateTest, ACrateShowsItsKindsMeshAndDrawingItLeavesItsLogicAlone) {
  struct Case {
    const char* pszMesh;
    bool bVital;
    const char* pszShown;  // null: no mesh
  };
  // The second case names a health crate's mesh but is vital, so the vital mesh must win over the
  // kind's own. The third has an empty name and gets no mesh.
  const Case cases[] = {{"CR_WeaponCrate_01", false, "CR_WeaponCrate_01"},
                        {"CR_HealthCrate_01", true, "VitalCrate"},
                        {"", false, nullptr}};
  for (const Case& k : cases) {
    m_Desc.m_MeshName = k.pszMesh;
    BaseCrate* p = NewCrate();
    if (k.pszShown == nullptr) {
      EXPECT_EQ(p->GetCrateMesh(), nullptr) << k.pszMesh;
      continue;
    }
    ASSERT_NE(p->GetCrateMesh(), nullptr) << k.pszMesh;
    EXPECT_FALSE(p->GetCrateMesh()->IsVisible()) << "shown before it is placed";
    // Vitality is known from placement on, so the mesh's resource is checked after this call,
    // although the mesh itself exists, hidden, before it.
    p->PlaceCrate({100.0f, 50.0f}, nullptr, -1, true, false, k.bVital, false, false, -1.0f, k.bVital ? 1 : -1,
                  0xFFFFFFFFu);
    EXPECT_STREQ(p->GetCrateMesh()->GetLogicalData().m_Resource, k.pszShown);
    EXPECT_TRUE(p->GetCrateMesh()->IsVisible()) << k.pszMesh;
    p->RemoveFromPlay();
    EXPECT_FALSE(p->GetCrateMesh()->IsVisible()) << k.pszMesh;
  }

  // The buffer starts at the full data size and is cut to the number of bytes SaveData says it
  // wrote.
  const auto save = [](BaseCrate* p) {
    std::vector<uint8_t> bytes(p->GetDataSize());
    bytes.resize(p->SaveData(bytes.data()));
    return bytes;
  };
  // One crate's life, drawn or not, alone in a world of its own from the
  // same random state: its bytes each tick.
  const auto life = [&](const char* pszMesh, bool bDrawn) {
    m_Crates.clear();
    // The old world goes before the new one is made; assigning straight away would build the
    // second while the first still stands. The crates are let go before either.
    m_pWorld.reset();
    m_pWorld = std::make_unique<PhysicsWorld>();
    // Seeded after the world is made and before the crate is placed, so both lives draw the same
    // numbers from placement on.
    QebLogicalRandomSeed(1234);
    m_Desc.m_MeshName = pszMesh;
    BaseCrate* p = Place(true, false);
    EXPECT_EQ(p->GetCrateMesh() != nullptr, bDrawn);
    std::vector<std::vector<uint8_t>> ticks;
    float t = 0.0f;
    for (int i = 0; i < 200; ++i) {
      if (i == 60) p->SetLanded(true);  // the parachute lets go, the crate falls and comes to rest
      t = Run(p, t, 1);
      // Drawing comes between the tick and the save, so anything it wrote into the logical data
      // would show in that same tick's bytes.
      if (bDrawn) p->GraphicalUpdate(1.0f / 60.0f);
      ticks.push_back(save(p));
    }
    EXPECT_NE(p->GetCrateState(), BaseCrate::kCrateState_ParachuteDrop);
    p->SetCrateState(BaseCrate::kCrateState_Inactive);
    p->RemoveFromPlay();
    return ticks;
  };
  const std::vector<std::vector<uint8_t>> plain = life("", false);
  const std::vector<std::vector<uint8_t>> drawn = life("CR_WeaponCrate_01", true);
  ASSERT_EQ(drawn.size(), plain.size());
  // Stops at the first tick that differs, since later ones could differ just as a consequence.
  for (size_t i = 0; i < plain.size(); ++i) ASSERT_EQ(drawn[i], plain[i]) << "tick " << i;
}

TEST_F(BaseCrateTest, ACrateUnderWaterSinksStraightDownAndItsVitalAllianceIsReportedLost) {
  // Neither manager is passed to the crate, yet both must exist before it ticks: the crate's
  // update is checked against this water level and reports its loss to this crate manager.
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  QebPtr<CrateMan> pCrates = new CrateMan;
  BaseCrate* p = Place(false, true, true, 2);
  EXPECT_EQ(p->GetCollisionTypeMask(), 0x361D3E);
  EXPECT_EQ(BaseCrate::GetCrateCollisionTypeMask(), 0x361D3E);
  pStats->SetWaterLevel(0.0f, true);  // below the crate (legacy y -50)
  Run(p, 0.0f, 1);
  EXPECT_FALSE(p->IsInSea());
  // Smaller legacy y is higher up: -60 lies 10 above the crate at -50, while the level 0 before it
  // lay 50 below.
  pStats->SetWaterLevel(-60.0f, true);  // the sea reaches above the crate
  Run(p, 0.0f, 1);
  EXPECT_TRUE(p->IsInSea());
  // Of the bits in 0x361D3E just 0x40000 is left, so a sinking crate drops the other collision
  // types it had.
  EXPECT_EQ(p->GetCollisionTypeMask(), 0x40000);
  // Positive y speed points down, as with the parachute's 2.0, and x must be exactly zero for a
  // straight sink.
  EXPECT_EQ(p->GetVelocity().x, 0.0f);
  EXPECT_EQ(p->GetVelocity().y, 1.0f);
  EXPECT_TRUE(pCrates->HasLostVitalCrate(2));
  EXPECT_FALSE(pCrates->HasLostVitalCrate(1));
}

TEST_F(BaseCrateTest, AnIndestructibleCrateTakesNoExplosionDamageAndFallsAgain) {
  // The blast sits on the crate itself: world (100, 50) is (100, -50) in legacy coordinates. Least
  // and greatest damage are both 30, so the distance has no say in the amount.
  ExplosionDesc desc(100.0f, -50.0f);
  desc.m_ShockRangeMin = 0.0f;
  desc.m_ShockRangeMax = 100.0f;
  desc.m_ShockDamageMin = 30.0f;
  desc.m_ShockDamageMax = 30.0f;
  desc.CalculateRange();

  BaseCrate* pHard = Place(false, true, false, -1, true);
  // Zeroed so that the 1.0 found afterwards proves the blast put back the description's gravity
  // response. The false answer therefore means no damage, not that nothing happened.
  pHard->SetGravityResponse(0.0f);
  EXPECT_FALSE(pHard->ApplyExplosion(desc));
  EXPECT_EQ(pHard->GetTotalPendingDamage(), 0);
  EXPECT_EQ(pHard->GetGravityResponse(), 1.0f);
  EXPECT_TRUE(pHard->IsPhysicsEnabled());

  BaseCrate* pSoft = Place(false, true);
  EXPECT_TRUE(pSoft->ApplyExplosion(desc));
  EXPECT_GT(pSoft->GetTotalPendingDamage(), 0);
  // Damage is first collected and then applied by the next tick. 100 is twice the crate's health
  // of 50, so that tick must destroy it.
  pSoft->AddPendingDamage(100, 1);
  Run(pSoft, 0.0f, 1);
  EXPECT_EQ(pSoft->GetCrateState(), BaseCrate::kCrateState_Destroyed);
  EXPECT_TRUE(pSoft->IsDeathScheduled());
}

TEST_F(BaseCrateTest, ChainedPayloadsStartBesideAndAboveAndMoveWithEqualAndOppositeComponents) {
  m_Desc.m_ChainedPayloadID = "kPayload_Mine";
  m_Desc.m_ChainedPayloads = 3;
  m_Desc.m_ChainedPower = 50.0f;
  // Without variance or spray angle no random number shapes the result, so the three payloads must
  // be equal and can be checked against fixed values.
  m_Desc.m_ChainedPowerVariance = 0.0f;
  m_Desc.m_ChainedSprayAngle = 0.0f;
  m_Desc.m_ChainedDirection = 90.0f;
  BaseCrate* p = Place(false, true);
  // The time, the position and the simulation id go through to the hook; the checks below find 7.5
  // and -1 unchanged and the position as the base of the start offsets.
  p->ReleaseChainedPayloads(7.5f, {10.0f, -40.0f}, -1);
  ASSERT_EQ(g_BaseCrateTestSpawns.size(), 3u);
  // The direction of 90 degrees enters as a quarter of a full circle, 90 / 360 = 0.25.
  const float fSin = XMath::Sin(0.25f), fCos = XMath::Cos(0.25f);
  for (const BaseCrateTestSpawn& s : g_BaseCrateTestSpawns) {
    EXPECT_EQ(s.iKind, 19);
    EXPECT_FLOAT_EQ(s.x, 10.0f + 8.0f * fSin);
    // Less legacy y is up, so the 20 along the cosine lifts the start point above the crate, while
    // the 8 along the sine moves it sideways.
    EXPECT_FLOAT_EQ(s.y, -40.0f - 20.0f * fCos);
    // The power of 50 becomes a speed factor of 0.5. The y speed is the exact negative of the x
    // speed and does not use the cosine, unlike the start point.
    EXPECT_FLOAT_EQ(s.vx, fSin * 0.5f);
    EXPECT_EQ(s.vy, -s.vx);
    EXPECT_EQ(s.iSimID, -1);
    EXPECT_EQ(s.fSpawnTime, 7.5f);
  }

  g_BaseCrateTestSpawns.clear();
  m_Desc.m_ChainedPayloadID = "NoSuchPayload";
  p = Place(false, true);
  // Cleared after the placement, so the report found below comes from the release. An unknown
  // payload name spawns nothing, whatever the payload count says.
  m_pWorld->m_Asserts.Clear();
  p->ReleaseChainedPayloads(0.0f, {0.0f, 0.0f}, -1);
  EXPECT_TRUE(g_BaseCrateTestSpawns.empty());
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("Failed to look up chained payload type"));
}

// An AI simulation runs on a job thread: a crate it blows up spreads its
// chained payloads from a stream of its own, never from the match's, so the
// same simulated release gives the same spread whatever the match has drawn.
TEST_F(BaseCrateTest, InAnAISimulationTheChainedSpreadIsTheSameWhateverTheMatchStreamHoldsAndLeavesItAlone) {
  m_Desc.m_ChainedPayloadID = "kPayload_Mine";
  m_Desc.m_ChainedPayloads = 4;
  m_Desc.m_ChainedPower = 50.0f;
  // Variance and a wide spray angle make each release draw random numbers, which the test needs to
  // see which stream they come from.
  m_Desc.m_ChainedPowerVariance = 40.0f;
  m_Desc.m_ChainedSprayAngle = 120.0f;
  m_Desc.m_ChainedDirection = 0.0f;
  BaseCrate* p = Place(false, true);
  std::vector<BaseCrateTestSpawn> first;
  for (int iRun = 0; iRun < 2; ++iRun) {
    g_BaseCrateTestSpawns.clear();
    Property::SetSimulationUpdate(true);
    // A copy of the match's stream, to compare its draw count after the release. Without a task
    // manager there is no such stream and the comparison is left out.
    const XRandom before = TaskManager::GetInstance() != nullptr ? TaskManager::GetInstance()->GetLogicalRandom() : XRandom{};
    p->ReleaseChainedPayloads(1.0f, {10.0f, -40.0f}, 2);
    if (TaskManager::GetInstance() != nullptr) {
      EXPECT_EQ(TaskManager::GetInstance()->GetLogicalRandom().GetDrawCount(), before.GetDrawCount());
    }
    // The flag is static and would outlive this test, so it is switched off before the ASSERT
    // below can return early, and before the match draws again.
    Property::SetSimulationUpdate(false);
    ASSERT_EQ(g_BaseCrateTestSpawns.size(), 4u);
    if (iRun == 0) {
      first = g_BaseCrateTestSpawns;
      // Still a spread: not every payload leaves alike.
      EXPECT_NE(first[0].vx, first[1].vx);
      // The match goes on drawing between two simulations.
      for (int i = 0; i < 7; ++i) static_cast<void>(QebLogicalRandom());
      continue;
    }
    // Compared exactly, not nearly: the second run must repeat the first although seven numbers
    // were drawn from the match in between.
    for (size_t i = 0; i < first.size(); ++i) {
      EXPECT_EQ(g_BaseCrateTestSpawns[i].x, first[i].x) << i;
      EXPECT_EQ(g_BaseCrateTestSpawns[i].vx, first[i].vx) << i;
      EXPECT_EQ(g_BaseCrateTestSpawns[i].iSimID, 2) << i;
    }
  }
}

class BaseCrateCollectTest : public BaseCrateTest {
 protected:
  void SetUp() override {
    BaseCrateTest::SetUp();
    // The match is described, closed and locked before the team logic is initialized. Giving team
    // 1 an AI character makes it the computer team.
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    MatchSpec::SetTeamZarnCount(0, 1);
    MatchSpec::SetTeamZarnCount(1, 1);
    MatchSpec::SetTeamAICharacter(1, "Zizodar");
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pTeams = new TeamLogic;
    m_pTeams->Initialize();
    m_pCommentary = new CommentaryMan;
    m_pCommentary->Initialize();
    GuiTestTexts::Set("Com.Crate.Collected", "Got %Quantity% of %Equip%");
    GuiTestTexts::Set("Com.Crate.Collected_Infinite", "Unlimited %Equip% (%Quantity%)");
    // Stands at the origin, where PlaceWith also puts its crates, and belongs to team 0 unless a
    // test changes that.
    m_pCreature = new BaseCrateTestCreature;
    m_pCreature->Place(TaskType_Zarn, CollisionMask_SmallBox, 0.0f, 0.0f, 0);
  }
  void TearDown() override {
    // Undone in reverse of SetUp: the creature and the managers go before the match description,
    // and the physics world goes last with the base fixture.
    m_pCreature = nullptr;
    m_pCommentary = nullptr;
    m_pTeams = nullptr;
    GuiTestTexts::Clear();
    MatchSpec::Kill();
    BaseCrateTest::TearDown();
  }
  // Takes the messages out of the queue as it reads them, so each call returns what was announced
  // since the one before.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    while (m_pCommentary->HasMessages()) out.push_back(m_pCommentary->PopMessage().m_Text.c_str());
    return out;
  }
  // Places a quiet crate with a certain content: iContent is the one entry given a weight, and its
  // amount runs from 2 to 2. A quantity of -1 leaves the amount to the table and so gives 2; 4 or
  // 255 is used as it stands.
  BaseCrate* PlaceWith(int32_t iContent, int32_t iQuantity) {
    CrateContentList table;
    table.SetWeight(iContent, 1);
    table.SetAmountRange(iContent, 2, 2);
    BaseCrate* p = NewCrate();
    p->PlaceCrate({0.0f, 0.0f}, &table, iQuantity, false, true, false, false, false, -1.0f, -1, 0xFFFFFFFFu);
    return p;
  }

  QebPtr<TeamLogic> m_pTeams;
  QebPtr<CommentaryMan> m_pCommentary;
  QebPtr<BaseCrateTestCreature> m_pCreature;
};

TEST_F(BaseCrateCollectTest, QuantitiesAbove254AreAnnouncedAsUnlimited) {
  const int32_t iContent = 0;
  const int32_t iEquip = CrateContentList::GetEquipID(iContent);
  const std::string strName = EquipEnum::GetDisplayName(iEquip).c_str();
  struct Case {
    int32_t iQuantity;
    std::string strText;
    uint8_t uAmmo;
  };
  // 255 is the first quantity announced as unlimited, and it is stored as 255. 254 is announced in
  // full, but the team's stock ends at 9. With -1 the table's amount of 2 is both announced and
  // stored.
  for (const Case& c : {Case{255, "Unlimited " + strName + " (255)", 255}, Case{254, "Got 254 of " + strName, 9},
                        Case{-1, "Got 2 of " + strName, 2}}) {
    SCOPED_TRACE(c.iQuantity);
    // The cases share one team logic, so the stock goes back to zero or the last case's ammo would
    // count in the next.
    m_pTeams->SetAmmo(0, iEquip, 0);
    BaseCrate* p = PlaceWith(iContent, c.iQuantity);
    p->OnCollected(m_pCreature.Get());
    EXPECT_EQ(p->GetContentIndex(), iContent);
    EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_Inactive);
    EXPECT_EQ(Messages(), std::vector<std::string>{c.strText});
    EXPECT_EQ(m_pTeams->GetAmmo(0, iEquip), c.uAmmo);
  }
}

TEST_F(BaseCrateCollectTest, ACollectionFlashesTheKeyboardTheMouseAndTheMouseMat) {
  // Declared before lightingOff and so destroyed after it: the lighting manager is shut down while
  // the recording library still stands, even when an ASSERT leaves the test early.
  test_support::RecordingLightingLibrary library;
  struct LightingOff {
    ~LightingOff() {
      if (ChromaMan::GetInstance() != nullptr) ChromaMan::Destroy();
    }
  } lightingOff;
  ChromaMan* pChroma = ChromaMan::Create();
  ASSERT_NE(pChroma, nullptr);
  // This first update gets the start-up calls out of the way, and they are then cleared, so the
  // calls looked at below come from the flash.
  pChroma->Update(1.0f / 60.0f);
  library.ClearCalls();
  PlaceWith(0, 1)->OnCollected(m_pCreature.Get());
  // A collection just queues its three effects; the next update makes them active and sends them
  // to the devices.
  ASSERT_EQ(pChroma->GetPendingCount(), 3);
  pChroma->Update(1.0f / 60.0f);
  ASSERT_EQ(pChroma->GetActiveCount(), 3);
  std::vector<int32_t> targets;
  for (int32_t i = 0; i < 3; ++i) {
    const ChromaEffect& effect = pChroma->GetActive(i);
    EXPECT_EQ(effect.GetDescription()->GetKind(), ChromaEffectData::kColorFlash);
    EXPECT_EQ(effect.GetDescription()->GetLayer(), BaseCrate::kCollectFlashLayer);
    targets.push_back(effect.GetTarget()->GetKind());
  }
  EXPECT_EQ(targets, (std::vector<int32_t>{ChromaHardwareData::kKeyboardArray, ChromaHardwareData::kMouseLEDs,
                                           ChromaHardwareData::kMouseMatStrip}));
  for (const int32_t iDevice : {1, 2, 3}) {
    bool bSent = false;
    for (const auto& call : library.Calls()) bSent |= call.iDevice == iDevice;
    EXPECT_TRUE(bSent) << "device " << iDevice;
  }
}

TEST_F(BaseCrateCollectTest, AComputerTeamGetsTheEquipmentWithoutAnnouncement) {
  const int32_t iEquip = CrateContentList::GetEquipID(3);
  m_pTeams->SetAmmo(1, iEquip, 0);
  m_pCreature->m_iTeam = 1;
  // The crate's own quantity of 4 counts here, not the table's 2. The ammo arrives as for team 0;
  // it is the message that is left out.
  PlaceWith(3, 4)->OnCollected(m_pCreature.Get());
  EXPECT_EQ(m_pTeams->GetAmmo(1, iEquip), 4);
  EXPECT_TRUE(Messages().empty());

  // A content beyond the list gives "Nothing", never announced.
  EXPECT_EQ(CrateContentList::GetEquipID(45), BaseCrate::kEquipNothing);
}

TEST_F(BaseCrateTest, RestoredBlocksRoundTripAndBadOnesAreRefusedWhole) {
  // A vital parachute crate a few ticks into its life, so that its block differs clearly from the
  // resting crate it is restored into.
  BaseCrate* p = Place(true, false, true, 1);
  Run(p, 0.0f, 3);
  std::vector<uint8_t> saved(p->GetDataSize());
  ASSERT_EQ(p->SaveData(saved.data()), saved.size());
  ASSERT_EQ(saved.size(), 80u + PhysicsEntity::kOwnDataSize + DestructibleEntity::kOwnDataSize + 1u);
  BaseCrate* q = Place(false, true);
  EXPECT_EQ(q->RestoreData(saved.data()), saved.size());
  EXPECT_EQ(std::memcmp(&q->GetCrateData(), &p->GetCrateData(), BaseCrate::kOwnDataSize), 0);

  struct Bad {
    uint32_t uOffset;
    uint8_t uValue;
  };
  // Each case spoils one byte of an otherwise good block, so a refusal can be traced to that
  // offset and value.
  for (const Bad& b : {Bad{12, 8}, Bad{15, 0x80}, Bad{56, 4}, Bad{56, 6}, Bad{4, 2}, Bad{44, 9}}) {
    SCOPED_TRACE(b.uOffset);
    std::vector<uint8_t> bad = saved;
    bad[b.uOffset] = b.uValue;
    BaseCrate* pFresh = Place(false, true);
    // Copies, not references, because RestoreData works on the same object they are compared with.
    const BaseCrate::Data before = pFresh->GetCrateData();
    const PhysicsEntity::Data physBefore = pFresh->GetPhysicsData();
    m_pWorld->m_Asserts.Clear();
    // A refused block still answers its full size, so a reader going through a snapshot stays in
    // step with what follows. Neither the crate's nor the physics data may have changed, so the
    // checks must come before the first write.
    EXPECT_EQ(pFresh->RestoreData(bad.data()), bad.size());
    EXPECT_EQ(std::memcmp(&pFresh->GetCrateData(), &before, BaseCrate::kOwnDataSize), 0);
    EXPECT_EQ(std::memcmp(&pFresh->GetPhysicsData(), &physBefore, PhysicsEntity::kOwnDataSize), 0);
    EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression("0 && \"restored BaseCrate block refused\""));
  }
}

// A live crate is summed whole; an inactive one is a free pool entry, summed
// as its flags and state alone: what it did before and what its updates
// still write (the logical time) do not change its sum.
TEST_F(BaseCrateTest, AFreeCrateIsSummedAsItsFlagsAndStateAlone) {
  const auto save = [](BaseCrate* p, bool bSummed) {
    std::vector<uint8_t> bytes(p->GetDataSize());
    bytes.resize(bSummed ? p->SaveSummedData(bytes.data()) : p->SaveData(bytes.data()));
    return bytes;
  };
  BaseCrate* p = Place(true, false, true, 1);
  const float t = Run(p, 0.0f, 3);
  EXPECT_EQ(save(p, true), save(p, false));
  // Given another past on purpose, a quiet rest of 40 ticks against a parachute drop of 3, so that
  // equal sums later show the past has dropped out.
  BaseCrate* q = Place(false, true);
  Run(q, 0.0f, 40);
  p->SetCrateState(BaseCrate::kCrateState_Inactive);
  q->SetCrateState(BaseCrate::kCrateState_Inactive);
  const std::vector<uint8_t> freeSum = save(p, true);
  // One byte of flags and four of state. The four state bytes are zero for an inactive crate,
  // which the OR below tests in one go.
  ASSERT_EQ(freeSum.size(), 5u);
  EXPECT_EQ(freeSum[0], p->GetFlags());
  EXPECT_EQ(freeSum[1] | freeSum[2] | freeSum[3] | freeSum[4], 0);
  EXPECT_NE(save(p, false), save(q, false));
  EXPECT_EQ(save(q, true), freeSum);
  const std::vector<uint8_t> fullBefore = save(p, false);
  Run(p, t, 2);
  EXPECT_NE(save(p, false), fullBefore);
  EXPECT_EQ(save(p, true), freeSum);
}

// A free crate keeps its per-tick checksum hash, updated or not: its summed
// form changes only with its flags or its state, and a state change marks
// the crate, so a state set while nothing else changes is read again (a
// kept hash would otherwise be stale: the check counts it).
TEST_F(BaseCrateTest, AFreeCrateKeepsItsTickSumsHashUntilItsStateChanges) {
  BaseCrate* p = Place(false, true);
  float t = Run(p, 0.0f, 3);
  uint32_t uTick = 0;
  // Compares the kept hash with one worked out afresh, then has the kept one checked for
  // staleness. The tick number rises each time, so the next check is for a later tick and can meet
  // a hash kept from before.
  const auto check = [&](const char* pszWhat) {
    const uint32_t uFresh = TickSums::StateHash(uTick, p);
    EXPECT_EQ(TickSums::KeptStateHash(uTick, p), uFresh) << pszWhat;
    uint32_t uStale = 0;
    TickSums::KeptStateHash(uTick, p, true, &uStale);
    EXPECT_EQ(uStale, 0u) << pszWhat;
    ++uTick;
  };
  // A crate in play does not claim to mark its writes; that starts once it is inactive, as the
  // loop asserts.
  EXPECT_FALSE(p->MarksLogicalWrites());
  check("in play");
  for (const bool bSuspended : {false, true}) {
    const char* pszHow = bSuspended ? "suspended" : "updated";
    p->SetCrateState(BaseCrate::kCrateState_Inactive);
    if (bSuspended) p->SuspendNow();
    ASSERT_TRUE(p->MarksLogicalWrites());
    check(pszHow);
    t = Run(p, t, 2);
    check(pszHow);
    const uint8_t uFlags = p->GetFlags();
    p->SetCrateState(BaseCrate::kCrateState_Resting);
    // With the flags unchanged, the state is what differs in the summed form, so the new hash must
    // come from the mark that the state change leaves. The second pass starts from the resting
    // state set here.
    ASSERT_EQ(p->GetFlags(), uFlags);
    check(pszHow);
    if (bSuspended) p->Resume();
    t = Run(p, t, 2);
    check(pszHow);
  }
}

TEST_F(BaseCrateTest, AnInactiveCrateRestoredFromASnapshotGivesUpItsEventId) {
  const uint32_t uId = (13019u << 16) | 5u;
  BaseCrate* pActive = NewCrate();
  pActive->PlaceCrate({0.0f, 0.0f}, nullptr, -1, false, true, false, false, false, -1.0f, -1, uId);
  BaseCrate* pGone = NewCrate();
  pGone->PlaceCrate({50.0f, 0.0f}, nullptr, -1, false, true, false, false, false, -1.0f, -1, uId + 1);
  pGone->SetCrateState(BaseCrate::kCrateState_Inactive);
  // Called directly, without restoring a block first: what decides is the state the crate is in at
  // that moment. 0xFFFFFFFF is the value for no event.
  pActive->PostRestoreSnapshot();
  pGone->PostRestoreSnapshot();
  EXPECT_EQ(pActive->GetEventId(), uId);
  EXPECT_EQ(pGone->GetEventId(), 0xFFFFFFFFu);
}

TEST_F(BaseCrateTest, TheSameSeedGivesTheSameCrateTickByTick) {
  // The first run's crate stays in m_Crates, and in the same world, during the second run, so the
  // sums must not depend on it either.
  auto runOnce = [this]() {
    QebLogicalRandomSeed(1234);
    BaseCrate* p = Place(true, false);
    float t = 0.0f;
    std::vector<uint32_t> sums;
    for (int i = 0; i < 400; ++i) {
      // Legacy -52 is 2 above the target, so the parachute closes within a couple of ticks and
      // lets go some 30 later. Stopped at tick 100, the crate rests near tick 220, well inside the
      // 400.
      if (i == 40) p->SetLegacyPositionXY(100.0f, -52.0f);
      if (i == 100) p->SetVelocityXY(0.0f, 0.0f);
      t = Run(p, t, 1);
      sums.push_back(p->GetDataChecksum());
    }
    EXPECT_EQ(p->GetCrateState(), BaseCrate::kCrateState_Resting);
    return sums;
  };
  EXPECT_EQ(runOnce(), runOnce());
}

}  // namespace
