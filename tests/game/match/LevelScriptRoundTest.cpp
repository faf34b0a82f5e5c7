// Level-script functions in an open round: the querists read the round's
// creatures, teams and crates, the inventory actor edits a team, the crate
// spawner is retried while it cannot spawn, and a delay chains its sequence on.
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "MatchFlowTestSupport.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/TargetPayload.h"
#include "game/levelscript/ES_AvatarsActors.h"
#include "game/levelscript/ES_AvatarsQuerists.h"
#include "game/levelscript/ES_AvatarsSpawners.h"
#include "game/levelscript/ES_LevelScriptFunctions.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/BaseCrate.h"
#include "tests/common/eventsystem/ES_TestFunctions.h"
#include "tests/game/levelscript/LevelScriptTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using namespace matchflow_test;

// Runs level-script functions built from JSON against a live round and compares what they report
// or change with the game's own managers. The fixture brings up the script system before the round
// and takes it down after it. A test opens the round, waits for a turn to be in play, then either
// executes a function directly or puts it in a sequence that the round's ticks advance. Script
// arguments name things by XID or by shifted numbers, while the managers count from 0, so many
// checks turn on that difference of one. Captured asserts stand in for failures that a spawner
// reports without stopping the test.
class LevelScriptRoundTest : public OpenRoundTest {
 protected:
  // The functions are installed before Initialise, and an instance left by an earlier test is
  // destroyed first, so that GetInstance gives a new system with no sequences in it. The round is
  // not started here; a test does that through OpenAndPlay.
  void SetUp() override {
    ES_LevelScriptFunctions::Install();
    ES_System::DestroyInstance();
    ASSERT_TRUE(ES_System::GetInstance()->Initialise());
  }
  // The round goes first, because its ticks drive the script system; destroying the scripts before
  // it would leave the round running down without them.
  void TearDown() override {
    OpenRoundTest::TearDown();
    ES_System::DestroyInstance();
  }
  // Returns with the round inside a turn, which gives the tests a current team and placed
  // creatures to read. The turn logic is tested for null because the early ticks can come before
  // the round has made it.
  void OpenAndPlay() {
    Start(SpecOptions());
    ASSERT_TRUE(TickUntil([&] {
      const auto* p = static_cast<const TurnLogic*>(m_pRound->GetTurnLogic());
      return p != nullptr && p->GetMainState() == TurnLogic::kMainState_InTurn;
    }));
  }
  // The operator goes into the function's own saved block, apart from the arguments. Execute gives
  // the querist's yes or no, while GetValue gives the number it read, so most checks here use
  // GetValue and don't depend on the operator.
  template <class T>
  static std::unique_ptr<T> Querist(uint16_t uIndex, const Json::Value& args, int32_t iOperator) {
    Json::Value extra;
    extra["ES_QueristFunction"]["operatorFunctionIndex"] = iOperator;
    return lstest::Make<T>(ES_Types::ES_TYPE_FUNC_QUERIST, uIndex, args, extra);
  }
  // Takes the id from the match spec instead of assuming that team t has index t + 1, and packs it
  // into the 32-bit form in which the JSON arguments carry ids.
  static uint32_t TeamId(uint32_t uTeam) {
    return XID(ES_Types::GAME_TEAM, static_cast<uint16_t>(MatchSpec::GetTeamID(uTeam))).ToU32();
  }
};

TEST_F(LevelScriptRoundTest, QueristsReadTheRoundsCreaturesAndTeams) {
  OpenAndPlay();
  Zarn* pZarn = ZarnMan::GetInstance()->GetZarnEntity(0);
  ASSERT_NE(pZarn, nullptr);
  Json::Value zarn;
  // Ids count creatures from 1 and the manager counts from 0: index 1 here is the creature that
  // GetZarnEntity(0) returned.
  zarn["ID"] = XID(ES_Types::GAME_ZARN, 1).ToU32();
  // The value to compare with is the creature's own present health, so Execute below has to hold
  // for equal numbers under operator 1.
  zarn["Health"] = static_cast<float>(pZarn->GetHealth());
  EXPECT_TRUE(Querist<ES_HealthQuerist>(2, zarn, 1)->Execute());
  EXPECT_EQ(Querist<ES_IsDeadQuerist>(6, zarn, 1)->GetValue(), 0.0f);
  EXPECT_EQ(Querist<ES_IsValidEntity>(19, zarn, 1)->GetValue(), 1.0f);
  EXPECT_EQ(Querist<ES_CheckXPositionQueriest>(17, zarn, 1)->GetValue(), pZarn->GetPosition().x);
  EXPECT_EQ(Querist<ES_InVehicleQuerist>(7, zarn, 1)->GetValue(), 0.0f);

  // The team whose turn it is, numbered by the id's index - 1.
  const uint32_t uCurrent = BaseTurnStats::GetInstance()->GetCurrentTeamIndex();
  for (uint32_t t = 0; t < 2; ++t) {
    Json::Value team;
    team["ID"] = TeamId(t);
    // An id with index 1 stands for team 0, one with index 2 for team 1. The expected answer is
    // worked out from the id, not from t, so the check holds whatever ids the spec gave its teams.
    const int32_t iNumbered = static_cast<int32_t>(XID::FromU32(TeamId(t)).GetIndex()) - 1;
    EXPECT_EQ(Querist<ES_IsTeamsTurn>(16, team, 1)->GetValue(),
              iNumbered == static_cast<int32_t>(uCurrent) ? 1.0f : 0.0f)
        << t;
  }
  // A team's health is the round's total for it.
  Json::Value team;
  team["ID"] = TeamId(0);
  EXPECT_GT(Querist<ES_HealthQuerist>(2, team, 1)->GetValue(), 0.0f);
  EXPECT_EQ(Querist<ES_IsDeadQuerist>(6, team, 1)->GetValue(), 0.0f);
}

TEST_F(LevelScriptRoundTest, EditInventoryEditsTheTeamOfATeamOrCreatureId) {
  OpenAndPlay();
  TeamLogic* pTeams = TeamLogic::GetInstance();
  const int32_t iGrenade = EquipEnum::kEquip_Grenade;
  // A row is one edit: the operation's number and its operand, then the stock before and the stock
  // wanted after it. The stock is a byte in which 255 means unlimited, so the first row's 9 comes
  // from the team's limit and not from the type.
  struct Row {
    int32_t iOperation, iAmmo;
    uint8_t uBefore, uAfter;
  } const rows[] = {
      {0, 15, 2, 9},    // set: the team holds at most 9
      {0, 255, 2, 255}, // unlimited stays unlimited
      {1, 3, 2, 5},     // add
      {2, 5, 2, 0},     // subtract past 0 gives 0
      {3, 3, 2, 6},     // multiply
      {4, 0, 4, 4},     // divide by 0 changes nothing
      {4, 2, 5, 2},     // integer division
      {1, -1, 4, 4},    // -1 leaves the value alone
  };
  for (const Row& r : rows) {
    // Sets the stock afresh, so that a row does not build on the result of the one before.
    pTeams->SetAmmo(0, iGrenade, r.uBefore);
    Json::Value args;
    args["TeamID"] = XID(ES_Types::GAME_TEAM, 1).ToU32();
    // The script's equipment number is one above the enum's value; passing iGrenade itself would
    // edit its neighbour.
    args["Equip"] = iGrenade + 1;
    args["Operation"] = r.iOperation;
    args["Ammo"] = r.iAmmo;
    EXPECT_TRUE(lstest::Make<ES_AlterInventory>(ES_Types::ES_TYPE_FUNC_ACTOR, 6, args)->Execute());
    EXPECT_EQ(pTeams->GetAmmo(0, iGrenade), r.uAfter) << r.iOperation << " " << r.iAmmo;
  }
  // A creature's id edits its team.
  Zarn* pZarn = ZarnMan::GetInstance()->GetZarnEntity(1);
  ASSERT_NE(pZarn, nullptr);
  // The team is asked of the creature, since the order in which creatures are dealt to teams is
  // not fixed by this test. Script index 2 below is this same creature, and adding 2 to its team's
  // 1 gives 3.
  const uint32_t uTeam = static_cast<uint32_t>(pZarn->GetTeamIndex());
  pTeams->SetAmmo(uTeam, iGrenade, 1);
  Json::Value args;
  args["TeamID"] = XID(ES_Types::GAME_ZARN, 2).ToU32();
  args["Equip"] = iGrenade + 1;
  args["Operation"] = 1;
  args["Ammo"] = 2;
  lstest::Make<ES_AlterInventory>(ES_Types::ES_TYPE_FUNC_ACTOR, 6, args)->Execute();
  EXPECT_EQ(pTeams->GetAmmo(uTeam, iGrenade), 3);
}

TEST_F(LevelScriptRoundTest, ADelayChainsOnToASpawnerThatIsRetriedWhileNoCrateCanCome) {
  OpenAndPlay();
  ES_System* pScripts = ES_System::GetInstance();
  ES_EventSequence* pSequence = pScripts->AddSequence("Mission");
  Json::Value delay;
  delay["DelayTime"] = 0.5f;
  pSequence->AddEvent(lstest::Make<ES_DelayQuerist>(ES_Types::ES_TYPE_FUNC_QUERIST, 5, delay));
  Json::Value crate;
  crate["CrateType"] = 1;
  crate["Position"] = Json::Value(Json::arrayValue);
  crate["Position"].append(300.0f);
  crate["Position"].append(-200.0f);
  // The id the level's file gave it.
  const XID crateId(ES_Types::GAME_CRATE, 60);
  Json::Value saved;
  // The saved field holds the id as a signed number. The cast keeps the bits, and the check after
  // Make shows that the same unsigned id comes back out.
  saved["ES_SpawnerFunction"]["m_SpawnedEntityXID"] = static_cast<int32_t>(crateId.ToU32());
  auto pSpawner = lstest::Make<ES_CrateSpawnerFunction>(ES_Types::ES_TYPE_FUNC_SPAWNER, 1, crate, saved);
  ASSERT_EQ(pSpawner->GetSpawnedEntityXID().ToU32(), crateId.ToU32());
  pSequence->AddEvent(std::move(pSpawner));
  // A last step that does not complete keeps the sequence from running off its end: had the
  // spawner succeeded, the position would have moved on to 2 and stayed there.
  auto pWait = std::make_unique<estest::Step>();
  pWait->SetCompletes(false);
  pSequence->AddEvent(std::move(pWait));

  // The delay holds for half a second of the round's logical time, then
  // chains on to the spawner in the same step. This round has no crate data,
  // so no crate can come: the spawner stays current and tries again on each
  // matching update.
  uint32_t uTicks = 0;
  // The limit of 120 ticks turns a delay that does not end into a failed check instead of an
  // endless loop.
  while (pSequence->GetPosition() == 0 && uTicks < 120) {
    m_pHarness->Tick();
    ++uTicks;
  }
  // A range, not an exact count: 0.5 s in 25 to 40 ticks allows a logic step from 20 ms down to
  // 12.5 ms.
  EXPECT_GE(uTicks, 25u);
  EXPECT_LE(uTicks, 40u);
  EXPECT_EQ(pSequence->GetPosition(), 1u);
  // Counts the captured asserts of the spawner's source with this expression. Since a failed spawn
  // reports "spawnedEntity" once, the count tells how many times the spawner has tried.
  auto Reports = [&](const char* pszExpression) {
    uint32_t n = 0;
    for (const QebAssertRecord& r : m_Asserts.Records())
      n += r.strFile == "ES_AvatarsSpawners" && r.strExpression == pszExpression ? 1 : 0;
    return n;
  };
  EXPECT_EQ(Reports("crate"), 1u);
  EXPECT_EQ(Reports("spawnedEntity"), 1u);
  for (int i = 0; i < 3; ++i) m_pHarness->Tick();
  EXPECT_EQ(pSequence->GetPosition(), 1u);
  // One try in the step that ended the delay and one in each of the three ticks since: 1 + 3 = 4.
  EXPECT_EQ(Reports("spawnedEntity"), 4u);
  EXPECT_EQ(pScripts->GetEntityManager().GetEntity(crateId), nullptr);
  Json::Value collected;
  collected["ID"] = crateId.ToU32();
  EXPECT_EQ(Querist<ES_IsValidEntity>(19, collected, 1)->GetValue(), 0.0f);
}

// The crate spawner's extra contents join the crate only with an amount;
// the alliance goes with a vital or alliance crate and no other.
TEST_F(LevelScriptRoundTest, TheCrateSpawnersExtraContentsNeedAnAmountAndOnlyVitalOrAllianceCratesTakeTheAlliance) {
  OpenAndPlay();
  CrateMan* pCrates = CrateMan::GetInstance();
  ASSERT_NE(pCrates, nullptr);
  // Gives the crate manager the data that this round does not load; without it Spawn would return
  // null, as in the retry test above.
  vehicletest::ApplyMinimalCrateTweak(pCrates);
  ES_System* pScripts = ES_System::GetInstance();
  // The index serves as both the crate's id and its place, so index 1 lands at x 100 and index 2
  // at x 200, and the crates stay apart. The arguments are taken by value, so the position added
  // here does not reach the caller's. The entity manager is asked for the result, which also
  // proves that the crate was registered under the saved id.
  auto Spawn = [&](uint16_t uIndex, Json::Value args) -> BaseCrate* {
    args["Position"] = Json::Value(Json::arrayValue);
    args["Position"].append(100.0f * static_cast<float>(uIndex));
    args["Position"].append(200.0f);
    args["Parachute"] = false;
    const XID id(ES_Types::GAME_CRATE, uIndex);
    Json::Value saved;
    saved["ES_SpawnerFunction"]["m_SpawnedEntityXID"] = static_cast<int32_t>(id.ToU32());
    auto pSpawner = lstest::Make<ES_CrateSpawnerFunction>(ES_Types::ES_TYPE_FUNC_SPAWNER, 1, args, saved);
    if (!pSpawner->Execute()) return nullptr;
    return static_cast<BaseCrate*>(pScripts->GetEntityManager().GetEntity(id));
  };
  // A cog crate: the first content, then the second without an amount
  // (nothing), the third with one, the fourth with none named.
  Json::Value cog;
  cog["CrateType"] = CrateMan::kCogCrate;
  cog["Contents"] = 37;
  cog["CustomAmmo"] = 2;
  cog["Contents_2"] = 38;
  cog["CustomAmmo_2"] = 0;
  cog["Contents_3"] = 39;
  cog["CustomAmmo_3"] = 3;
  cog["CustomAmmo_4"] = 5;
  BaseCrate* pCog = Spawn(1, cog);
  ASSERT_NE(pCog, nullptr);
  const CrateContentList& contents = pCog->GetContents();
  EXPECT_EQ(contents.GetWeight(37), 100u);
  EXPECT_EQ(contents.GetWeight(38), 0u);
  EXPECT_EQ(contents.GetWeight(39), 100u);
  uint32_t uMin = 0, uMax = 0;
  // A single custom amount becomes a range with equal ends, here 3 to 3.
  contents.GetAmountRange(39, uMin, uMax);
  EXPECT_EQ(uMin, 3u);
  EXPECT_EQ(uMax, 3u);
  EXPECT_EQ(contents.GetWeight(40), 0u);

  struct Case {
    bool bVital, bAllianceCrate;
    int32_t iExpected;
  };
  // Index 1 belongs to the cog crate; a repeated index would give two crates one id.
  uint16_t uIndex = 2;
  for (const Case& c : {Case{true, false, 1}, Case{false, true, 1}, Case{false, false, -1}}) {
    Json::Value crate;
    crate["CrateType"] = CrateMan::kHealthCrate;
    crate["IsVital"] = c.bVital;
    crate["IsAllianceCrate"] = c.bAllianceCrate;
    crate["Alliance"] = 1;
    BaseCrate* pCrate = Spawn(uIndex++, crate);
    ASSERT_NE(pCrate, nullptr) << c.bVital << c.bAllianceCrate;
    EXPECT_EQ(pCrate->GetAlliance(), c.iExpected) << c.bVital << c.bAllianceCrate;
    EXPECT_EQ(pCrate->IsVital(), c.bVital);
  }
  // Asserts are captured and do not fail a test by themselves, so a spawn that worked but
  // complained would go unnoticed without this loop.
  for (const QebAssertRecord& r : m_Asserts.Records()) EXPECT_NE(r.strFile, "ES_AvatarsSpawners") << r.strExpression;
}

// A target brought in by the script falls in from high above, and once any
// damage destroys it the scripts no longer find it.
TEST_F(LevelScriptRoundTest, ASpawnedTargetFallsInAndIsGoneForTheScriptsOnceDestroyed) {
  OpenAndPlay();
  ES_System* pScripts = ES_System::GetInstance();
  Json::Value args;
  args["ParachuteIn"] = true;
  args["Position"] = Json::Value(Json::arrayValue);
  args["Position"].append(ZarnMan::GetInstance()->GetZarnEntity(0)->GetPosition().x + 120.0f);
  // The height given is 0, yet the target is expected above -1000 further down: with ParachuteIn
  // set, the drop starts far up, and y grows downwards.
  args["Position"].append(0.0f);
  const XID id(ES_Types::GAME_TARGET, 61);
  Json::Value saved;
  saved["ES_SpawnerFunction"]["m_SpawnedEntityXID"] = static_cast<int32_t>(id.ToU32());
  auto pSpawner = lstest::Make<ES_TargetSpawner>(ES_Types::ES_TYPE_FUNC_SPAWNER, 4, args, saved);
  ASSERT_EQ(pSpawner->GetSpawnedEntityXID().ToU32(), id.ToU32());
  ASSERT_TRUE(pSpawner->Execute());
  auto* pTarget = static_cast<TargetPayload*>(pScripts->GetEntityManager().GetEntity(id));
  ASSERT_NE(pTarget, nullptr);
  EXPECT_EQ(pTarget->GetObjectID().ToU32(), id.ToU32());
  EXPECT_EQ(pTarget->GetState(), TargetPayload::kState_Falling);
  EXPECT_LT(pTarget->GetLegacyPosition().y, -1000.0f);
  m_pHarness->Tick();
  EXPECT_TRUE(pTarget->IsInPlay(false, false));
  Json::Value target;
  target["ID"] = id.ToU32();
  EXPECT_EQ(Querist<ES_IsValidEntity>(19, target, 1)->GetValue(), 1.0f);
  pTarget->TakeDamage(1, 0, -1);
  // Destroyed is a state that the object itself still reports, so pTarget can be read here. What
  // ends is the entity manager's lookup, and with it the querist's answer.
  ASSERT_TRUE(TickUntil([&] { return pTarget->GetState() == TargetPayload::kState_Destroyed; }, 10));
  EXPECT_EQ(pScripts->GetEntityManager().GetEntity(id), nullptr);
  EXPECT_EQ(Querist<ES_IsValidEntity>(19, target, 1)->GetValue(), 0.0f);
}

TEST_F(LevelScriptRoundTest, EndMissionEndsTheTurnAndTheRoundWithoutFailingTheMission) {
  OpenAndPlay();
  // Shows that the round's end is not signalled beforehand, so the signals checked below come from
  // the function.
  ASSERT_FALSE(BaseRoundEnder::GetInstance()->IsSignalled(BaseFlowEnder::kEnd_Ended));
  Json::Value args;
  args["FailMission"] = false;
  args["FailReason"] = "Not read";
  EXPECT_TRUE(lstest::Make<ES_EndMission>(ES_Types::ES_TYPE_FUNC_ACTOR, 2, args)->Execute());
  EXPECT_EQ(BaseTurnEnder::GetInstance()->GetEndSignal(), BaseFlowEnder::kEnd_Ended);
  EXPECT_EQ(BaseRoundEnder::GetInstance()->GetEndSignal(), BaseFlowEnder::kEnd_Ended);
  // Execute only raises the two end signals; the round acts on them over the following ticks until
  // its logic reports that it is dead.
  ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }));
}

}  // namespace
