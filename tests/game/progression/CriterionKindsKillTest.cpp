// The criterion kinds of kills and creatures, and of missions, play and
// weapon use, through the shared table harness; the kinds that read the
// lobby, the rewards or a match of their own have tests of their own.
#include <cstring>
#include <memory>

#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/progression/CriteriaFactory.h"
#include "game/progression/GetKillsWithWeaponTypeCriterion.h"
#include "game/progression/PlayGameTypeCriterion.h"
#include "game/progression/PoisonEnemiesCriterion.h"
#include "game/progression/RewardsMan.h"
#include "game/progression/UnlockAllCustomisationsCriterion.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "tests/game/progression/CriterionKindsFixture.h"

namespace criterion_kinds {
namespace {

// A creature event: creature, its team, the responsible team, the weapon of
// the turn, the turn and the kind of the last explosion that hit it.
Step Zarn(uint32_t uEvent, uint32_t uZarn, uint32_t uTeam, uint32_t uActing, uint32_t uWeapon, uint32_t uTurn = 1,
          uint32_t uExplosion = 0) {
  // The order of the values is not that of the parameters: the turn goes before the weapon. The
  // loss is fixed at 10, as no case here looks at it.
  return {uEvent, {uZarn, uTeam, uActing, 10, uTurn, uWeapon, uExplosion}};
}
// The kill falls in turn 1 with no explosion behind it. Cases that depend on the turn or on the
// explosion call Zarn directly.
Step KillWith(uint32_t uZarn, uint32_t uTeam, uint32_t uActing, uint32_t uWeapon) {
  return Zarn(kCE_ZarnKilled, uZarn, uTeam, uActing, uWeapon);
}
// This event has four values and no weapon, turn or explosion, so it is not built through Zarn.
// The third value is the team that caused the poison, which the poisoning kind checks as well as
// the victim's team.
Step Poison(uint32_t uZarn, uint32_t uTeam, uint32_t uActing) { return {kCE_ZarnPoisoned, {uZarn, uTeam, uActing, 5}}; }
Step Fired(uint32_t uWeapon, uint32_t uTeam) { return {kCE_WeaponFired, {0, uWeapon, uTeam}}; }
// The team is the second value here, while a weapon-fired event has it third.
Step Exit(uint32_t uTeam) { return {kCE_VehicleExited, {0, uTeam, 0}}; }
// The event carries no values; it only marks the border at which the kinds that count within one
// turn begin again.
Step Turn() { return {kCE_TurnStarted, {}}; }
// A level's end with its winning alliance and its turns played.
Step LevelWon(uint32_t uEvent, uint32_t uAlliance, uint32_t uTurns = 5) { return {uEvent, {12, uAlliance, uTurns, 0, 0, 0, 0}}; }
Step InBuildings(bool bInside) {
  // It starts from the ordinary completed level and changes one value, so the rest stays as in the
  // other cases.
  Step step = Level(kCE_LevelCompleted);
  step.values[6] = bInside ? 1u : 0u;
  // Value 6 is sent as a bool because of this mark. Left as a number, it would have a type that
  // the kind does not read as a yes or no.
  step.iBoolAt = 6;
  return step;
}

// The result is a signed number and is turned into the unsigned one that events carry. SetUp
// checks the ids it gets this way before any test uses them.
uint32_t Equip(const char* pszName) { return static_cast<uint32_t>(EquipEnum::FindEquipID(pszName)); }

// The first equipment id that a reader says yes to.
uint32_t FirstEquip(bool (*pfnIs)(int32_t)) {
  // The search covers ids 0 to 125, the whole equipment table, so the tests depend on there being
  // such a weapon and not on its number.
  for (int32_t i = 0; i < 126; ++i)
    if (pfnIs(i)) return static_cast<uint32_t>(i);
  // 126 is one past the last id and means that none was found; SetUp stops the test on it.
  return 126;
}

class CriterionKindsKillTest : public CriterionKindsTest {
 protected:
  // The ids are looked up again for each test, after the base set-up. The checks guard what the
  // cases take for granted: two different weapons, one vehicle weapon and one crafted variant.
  void SetUp() override {
    CriterionKindsTest::SetUp();
    B = Equip("Bazooka");
    G = Equip("Grenade");
    V = FirstEquip(&EquipIsVehicleWeapon);
    C = FirstEquip(&EquipEnum::IsCraftedVariant);
    ASSERT_NE(B, G);
    ASSERT_LT(V, 126u);
    ASSERT_LT(C, 126u);
    // Were B a crafted variant itself, the case with a bought weapon fired by a person would no
    // longer break the crafted-only rule.
    ASSERT_FALSE(EquipEnum::IsCraftedVariant(static_cast<int32_t>(B)));
  }
  // Only some tests create a lobby, so it is destroyed only if there is one. The network game is
  // shut down after every test, so an online session does not last into the next one, where ranked
  // matches must not count.
  void TearDown() override {
    if (NetSetup::GetInstance() != nullptr) NetSetup::Destroy();
    NetGame::Shutdown();
    CriterionKindsTest::TearDown();
  }
  // Each comparison adds 0 or 1, so the result is the number of reports that contain the text
  // since the capture was last cleared. Tests use it where a second report would be as wrong as
  // none.
  static uint32_t ReportsOf(const QebAssertCapture& capture, const char* pszText) {
    uint32_t uCount = 0;
    for (const QebAssertRecord& r : capture.Records()) uCount += r.strExpression.find(pszText) != std::string::npos;
    return uCount;
  }
  // Teams 0 and 1 the gamer's alliance (0 the gamer's own, 1 another
  // person's), team 2 the computer's; two creatures each.
  uint32_t B = 0, G = 0, V = 0, C = 0;
};

// The scripts use the ids in B, G and V, which exist only after SetUp, so the table has to be
// built inside the test. The two flags after a script are complete and complete as new, followed
// by progress and target. A row with a saved block starts from that state: a saved count of 2 and
// one kill reach 3 with Persist set, even though a level end comes first.
TEST_F(CriterionKindsKillTest, KillKindsRunTheirScriptsAndSurviveASaveAndAReload) {
  // A completed level keeps its kills, so 3 and 2 make 5, while a level end drops them, so 3, an
  // end and 2 leave 2. The weapon class kind without a count has the target 0xFFFFFFFF, which one
  // kill does not approach. The vital creature's row fells 5 before 4 and still completes: what it
  // needs is that creature and two kills, as many as the computer fields. For the last-turn kind,
  // a kill in turn 5 of a level of 5 turns passes and one in turn 3 does not.
  RunCases({
      {"kills with a weapon: no count, no persist: the first completed level", "GetKillsWithWeapon = { Weapon = \"Bazooka\"; }",
       nullptr, {Level(kCE_LevelCompleted)}, true, true, 0, 0, "Completed", "true"},
      {"kills with a weapon: a completed level's kills carry over", "GetKillsWithWeapon = { Count = 5; Weapon = \"Bazooka\"; }",
       nullptr,
       {Level(kCE_LevelStarted), KillWith(4, 2, 0, B), KillWith(5, 2, 0, B), KillWith(4, 2, 0, B),
        Level(kCE_LevelCompleted), Level(kCE_LevelStarted), KillWith(4, 2, 0, B), KillWith(5, 2, 0, B),
        Level(kCE_LevelCompleted)},
       true, true, 5, 5, "Completed", "true"},
      {"kills with a weapon: a level end starts again", "GetKillsWithWeapon = { Count = 5; Weapon = \"Bazooka\"; }", nullptr,
       {KillWith(4, 2, 0, B), KillWith(4, 2, 0, B), KillWith(4, 2, 0, B), Level(kCE_LevelEnded), KillWith(4, 2, 0, B),
        KillWith(4, 2, 0, B), Level(kCE_LevelCompleted)},
       false, false, 2, 5, "Completed", "false"},
      // The alliance's own, another person's and another weapon's kills do not count.
      {"kills with a weapon: only the gamer's enemy kills with a listed weapon",
       "GetKillsWithWeapon = { Count = 1; Weapon = \"Bazooka\"; }", nullptr,
       {KillWith(2, 1, 0, B), KillWith(4, 2, 1, B), KillWith(4, 2, 0, G), KillWith(0, 0, 2, B), Level(kCE_LevelCompleted)},
       false, false, 0, 1, "Completed", "false"},
      {"kills with a weapon: any of the listed names", "GetKillsWithWeapon = { Count = 2; Weapon = \"Grenade\"; Weapon = \"\"; Weapon = \"Bazooka\"; }",
       nullptr, {KillWith(4, 2, 0, B), KillWith(5, 2, 0, G), Level(kCE_LevelCompleted)}, true, true, 2, 2, "Completed", "true"},
      {"kills with a weapon: persist completes at the kill and keeps the count",
       "GetKillsWithWeapon = { Count = 3; Weapon = \"Bazooka\"; Persist = 1; }", "Completed = false; Count = 2;",
       {Level(kCE_LevelEnded), KillWith(4, 2, 0, B)}, true, true, 3, 3, "Count", "3"},
      {"kills with a weapon class: the computer's creatures by people, alliance untested",
       "GetKillsWithWeaponType = { Count = 2; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(4, 2, 0, B), KillWith(2, 1, 0, B), KillWith(0, 0, 2, B), KillWith(5, 2, 1, B),
        Level(kCE_LevelCompleted)},
       true, true, 2, 2, "Completed", "true"},
      {"kills with a weapon class: without a count never", "GetKillsWithWeaponType = { Type = \"ZarnWeapon\"; }", nullptr,
       {KillWith(4, 2, 0, B), Level(kCE_LevelCompleted)}, false, false, 1, 0xFFFFFFFFu, "Completed", "false"},
      {"kills with vehicle weapons: the computer's creature total", "GetKillsWithWeaponType = { Count = 1; Type = \"VehicleWeapon\"; }",
       nullptr, {KillWith(4, 2, 0, B), Level(kCE_LevelCompleted)}, false, false, 0, 1, "Completed", "false"},
      {"keep a creature alive", "KeepZarnAlive = { ZarnID = 3; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(4, 2, 0, B), Level(kCE_LevelCompleted)}, true, true, 1, 1, "Completed", "true"},
      {"keep a creature alive: it fell", "KeepZarnAlive = { ZarnID = 3; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(3, 1, 2, B), Level(kCE_LevelStarted), Level(kCE_LevelCompleted)}, true, true, 1,
       1, "Completed", "true"},
      {"keep a creature alive: a fall before the level's completion", "KeepZarnAlive = { ZarnID = 3; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(3, 1, 2, B), Level(kCE_LevelCompleted)}, false, false, 0, 1, "Completed", "false"},
      {"every enemy killed", "KillAllEnemyZarns = { }", nullptr, {Level(kCE_LevelCompleted)}, true, true, 1, 1, "Completed",
       "true"},
      {"every enemy killed: one stands", "KillAllEnemyZarns = { }", nullptr, {{kCE_LevelCompleted, {12, 0, 5, 1}}}, false,
       false, 0, 1, "Completed", "false"},
      {"the last kill with a weapon: a computer's kill does not count", "KillLastZarnWithWeapon = { Weapon = \"Bazooka\"; }",
       nullptr,
       {Level(kCE_LevelStarted), KillWith(4, 2, 0, G), KillWith(5, 2, 1, B), KillWith(0, 0, 2, G), Level(kCE_LevelCompleted)},
       true, true, 1, 1, "Completed", "true"},
      {"the last kill with another weapon", "KillLastZarnWithWeapon = { Weapon = \"Bazooka\"; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(4, 2, 0, B), KillWith(5, 2, 1, G), Level(kCE_LevelCompleted)}, false, false, 0, 1,
       "Completed", "false"},
      {"the vital creature and as many as the computer fields", "KillVitalZarnLast = { ZarnID = 5; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(5, 2, 0, B), KillWith(4, 2, 1, B), Level(kCE_LevelCompleted)}, true, true, 1, 1,
       "Completed", "true"},
      {"the vital creature alone is not enough", "KillVitalZarnLast = { ZarnID = 5; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(5, 2, 0, B), KillWith(2, 1, 0, B), Level(kCE_LevelCompleted)}, false, false, 0, 1,
       "Completed", "false"},
      {"the first kill: another computer creature first", "KillZarnFirst = { ZarnToKillID = 5; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(4, 2, 0, B), KillWith(5, 2, 0, B), Level(kCE_LevelCompleted)}, false, false, 0, 1,
       "Completed", "false"},
      {"the first kill: the computer's own kill does not count", "KillZarnFirst = { ZarnToKillID = 5; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(1, 0, 2, B), KillWith(5, 2, 1, B), KillWith(4, 2, 0, B), Level(kCE_LevelCompleted)},
       true, true, 1, 1, "Completed", "true"},
      {"the first kill: a level without kills has no first victim", "KillZarnFirst = { }", nullptr,
       {Level(kCE_LevelStarted), Level(kCE_LevelCompleted)}, false, false, 0, 1, "Completed", "false"},
      {"the target falls in the level's last turn", "KillZarnLast = { ZarnToKillID = 5; }", nullptr,
       {Level(kCE_LevelStarted), Zarn(kCE_ZarnKilled, 5, 2, 1, B, 5), Zarn(kCE_ZarnKilled, 4, 2, 0, B, 5),
        LevelWon(kCE_LevelCompleted, 0, 5)},
       true, true, 1, 1, "Completed", "true"},
      {"the target falls in an earlier turn", "KillZarnLast = { ZarnToKillID = 5; }", nullptr,
       {Level(kCE_LevelStarted), Zarn(kCE_ZarnKilled, 5, 2, 0, B, 3), LevelWon(kCE_LevelCompleted, 0, 5)}, false, false, 0,
       1, "Completed", "false"},
      {"an oil barrel's fire kills", "KillZarnWithOilDrum = { }", nullptr,
       {Level(kCE_LevelStarted), Zarn(kCE_ZarnKilled, 4, 2, 0, B, 1, 22), Level(kCE_LevelCompleted)}, true, true, 1, 1,
       "Completed", "true"},
      {"an oil barrel's blast, then a kill by a bazooka in a later turn", "KillZarnWithOilDrum = { }", nullptr,
       {Level(kCE_LevelStarted), Zarn(kCE_ZarnDamaged, 4, 2, 0, B, 1, 21), Turn(), Zarn(kCE_ZarnKilled, 4, 2, 0, B, 2, 0),
        Level(kCE_LevelCompleted)},
       false, false, 0, 1, "Completed", "false"},
      {"vehicle kills of every computer creature", "KillZarnWithVehicle = { }", nullptr,
       {Level(kCE_LevelStarted), KillWith(4, 2, 0, V), KillWith(5, 2, 1, V), Level(kCE_LevelCompleted)}, true, true, 1, 1,
       "Completed", "true"},
      {"vehicle kills: one on foot", "KillZarnWithVehicle = { }", nullptr,
       {Level(kCE_LevelStarted), KillWith(4, 2, 0, V), KillWith(5, 2, 0, B), Level(kCE_LevelCompleted)}, false, false, 0,
       1, "Completed", "false"},
      {"three in a turn, then a lost level", "KillZarnsInATurn = { Count = 3; }", nullptr,
       {Level(kCE_LevelStarted), Turn(), KillWith(4, 2, 0, B), KillWith(5, 2, 0, B), KillWith(3, 2, 0, B),
        Level(kCE_LevelFailed), Level(kCE_LevelCompleted)},
       false, false, 0, 1, "Completed", "false"},
      {"three in a turn, then a won level", "KillZarnsInATurn = { Count = 3; }", nullptr,
       {Level(kCE_LevelStarted), Turn(), KillWith(4, 2, 0, B), KillWith(5, 2, 0, B), KillWith(3, 2, 0, B), Turn(),
        Level(kCE_LevelCompleted)},
       true, true, 1, 1, "Completed", "true"},
      {"three over two turns, others' kills apart", "KillZarnsInATurn = { Count = 3; Instant = 1; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(4, 2, 0, B), KillWith(5, 2, 0, B), Turn(), KillWith(3, 2, 0, B),
        KillWith(2, 2, 1, B), KillWith(1, 0, 2, B), Level(kCE_LevelCompleted)},
       false, false, 0, 1, "Completed", "false"},
      {"three in a turn, at once", "KillZarnsInATurn = { Count = 3; Instant = 1; }", nullptr,
       {Level(kCE_LevelStarted), KillWith(4, 2, 0, B), KillWith(5, 2, 0, B), KillWith(3, 2, 0, B)}, true, true, 1, 1,
       "Completed", "true"},
      {"kills with a weapon crafted this level", "KillZarnsWithCraftedWeapon = { Count = 1; }", nullptr,
       {Level(kCE_LevelStarted), Crafted(B, 0), KillWith(4, 2, 1, B), Level(kCE_LevelCompleted)}, true, true, 1, 1,
       "Completed", "true"},
      {"kills with a weapon the computer crafted, or crafted last level", "KillZarnsWithCraftedWeapon = { Count = 1; }",
       nullptr,
       {Level(kCE_LevelStarted), Crafted(B, 2), Crafted(G, 0), Level(kCE_LevelEnded), KillWith(4, 2, 0, B),
        KillWith(4, 2, 0, G), Level(kCE_LevelCompleted)},
       false, false, 0, 1, "Completed", "false"},
      {"no friendly deaths: the alliance's second team does not count", "NoFriendlyZarnsDie = { }", nullptr,
       {Level(kCE_LevelStarted), KillWith(2, 1, 2, B), KillWith(4, 2, 0, B), Level(kCE_LevelCompleted)}, true, true, 1, 0,
       "Completed", "true"},
      {"no friendly deaths: one of the player's team fell", "NoFriendlyZarnsDie = { }", nullptr,
       {Level(kCE_LevelStarted), KillWith(0, 0, 2, B), Level(kCE_LevelCompleted)}, false, false, 0, 0, "Completed", "false"},
      {"poison every computer creature: the same twice fills one place", "PoisonEnemies = { }", nullptr,
       {Level(kCE_LevelStarted), Poison(4, 2, 0), Poison(4, 2, 1), Poison(2, 1, 2), Level(kCE_LevelCompleted)}, false,
       false, 0, 1, "Completed", "false"},
      {"poison every computer creature", "PoisonEnemies = { }", nullptr,
       {Level(kCE_LevelStarted), Poison(4, 2, 0), Poison(4, 2, 1), Poison(5, 2, 1), Level(kCE_LevelCompleted)}, true, true,
       1, 1, "Completed", "true"},
      {"poison a count", "PoisonEnemies = { Count = 1; }", nullptr,
       {Level(kCE_LevelStarted), Poison(5, 2, 0), Level(kCE_LevelCompleted)}, true, true, 1, 1, "Completed", "true"},
  });
}

// These rows follow counts kept across levels, and flags that belong to one level. A weapon fired
// before a level's end, for example, is forgotten, and the computer's own shot in the next level
// does not replace it.
TEST_F(CriterionKindsKillTest, MissionAndPlayKindsRunTheirScriptsAndSurviveASaveAndAReload) {
  // In the first row the saved 2 stays through a restart and through mission 13, and mission 12
  // makes it 3. A saved 7 against a target of 2 is held to 2. For ranks a smaller number is
  // better, so with rank 3 asked, 4 fails while 3 and 1 pass. A level in which no person entered a
  // vehicle does not count as never having left one.
  RunCases({
      {"a mission's runs go on from the saved count", "MissionComplete = { MissionID = 12; Count = 3; }", "Count = 2;",
       {Level(kCE_LevelRestarted), {kCE_LevelCompleted, {13}}, Level(kCE_LevelCompleted)}, true, true, 3, 3, "Count", "3"},
      {"a mission's restarts count when asked", "MissionComplete = { MissionID = 12; NeedRestart = 1; }", nullptr,
       {Level(kCE_LevelRestarted)}, true, true, 1, 1, "Count", "1"},
      {"a mission's restarts and failures do not count by default", "MissionComplete = { MissionID = 12; }", nullptr,
       {Level(kCE_LevelRestarted), Level(kCE_LevelFailed)}, false, false, 0, 1, "Count", "0"},
      {"a mission's failures count with completion asked", "MissionComplete = { MissionID = 12; NeedCompletion = 1; NeedSuccess = 0; }",
       nullptr, {Level(kCE_LevelCompleted), Level(kCE_LevelFailed)}, true, true, 1, 1, "Count", "1"},
      {"a mission saved complete", "MissionComplete = { MissionID = 12; Count = 2; }", "Count = 7;", {}, true, false, 2, 2,
       "Count", "2"},
      {"a mission kind without a mission never counts", "MissionComplete = { }", nullptr, {Level(kCE_LevelCompleted)}, false,
       false, 0, 1, "Count", "0"},
      {"rank 3 or better: 4", "GetRank = { Rank = 3; }", nullptr, {{kCE_RankReached, {4}}}, false, false, 0, 1, "Completed",
       "false"},
      {"rank 3 or better: 3", "GetRank = { Rank = 3; }", nullptr, {{kCE_RankReached, {4}}, {kCE_RankReached, {3}}}, true, true,
       1, 1, "Completed", "true"},
      {"rank 3 or better: 1", "GetRank = { Rank = 3; }", nullptr, {{kCE_RankReached, {1}}}, true, true, 1, 1, "Completed",
       "true"},
      {"never out of a vehicle", "NeverLeaveVehicle = { }", nullptr,
       {Level(kCE_LevelStarted), Enter(0, 0), Exit(2), Level(kCE_LevelCompleted)}, true, true, 1, 1, "Completed", "true"},
      {"never out of a vehicle: never in one either", "NeverLeaveVehicle = { }", nullptr,
       {Level(kCE_LevelStarted), Enter(0, 2), Level(kCE_LevelCompleted)}, false, false, 0, 1, "Completed", "false"},
      {"never out of a vehicle: a person left one", "NeverLeaveVehicle = { }", nullptr,
       {Level(kCE_LevelStarted), Enter(0, 0), Exit(1), Level(kCE_LevelCompleted)}, false, false, 0, 1, "Completed", "false"},
      {"sudden death at the win, as asked", "SuddenDeathAtWin = { ShouldBeSuddenDeath = true; }", nullptr,
       {Level(kCE_LevelStarted), {kCE_SuddenDeathStarted, {}}, Level(kCE_LevelCompleted)}, true, true, 1, 1, "Completed",
       "true"},
      {"sudden death: without the key a win without it", "SuddenDeathAtWin = { }", nullptr,
       {Level(kCE_LevelStarted), Level(kCE_LevelCompleted)}, true, true, 1, 1, "Completed", "true"},
      {"sudden death: without the key, not a win with it", "SuddenDeathAtWin = { }", nullptr,
       {Level(kCE_LevelStarted), {kCE_SuddenDeathStarted, {}}, Level(kCE_LevelCompleted)}, false, false, 0, 1, "Completed",
       "false"},
      {"a listed weapon fired by a person", "UseWeapon = { weapon = \"Grenade\"; WEAPON = \"Bazooka\"; }", nullptr,
       {Level(kCE_LevelStarted), Fired(B, 1), Level(kCE_LevelCompleted)}, true, true, 1, 1, "Completed", "true"},
      {"a listed weapon fired by the computer, or in a level before", "UseWeapon = { Weapon = \"Bazooka\"; }", nullptr,
       {Level(kCE_LevelStarted), Fired(B, 0), Level(kCE_LevelEnded), Fired(B, 2), Fired(G, 0), Level(kCE_LevelCompleted)},
       false, false, 0, 1, "Completed", "false"},
      {"every creature in a building", "WinWithAllZarnsInBuilding = { }", nullptr, {InBuildings(true)}, true, true, 1, 1,
       "Completed", "true"},
      {"one creature outside", "WinWithAllZarnsInBuilding = { }", nullptr, {InBuildings(false)}, false, false, 0, 1,
       "Completed", "false"},
      // No lobby service: lobby type 0, not online.
      {"in a building, online only, without a lobby", "WinWithAllZarnsInBuilding = { OnlineOnly = 1; }", nullptr,
       {InBuildings(true)}, false, false, 0, 1, "Completed", "false"},
      {"crafted weapons only", "WinByCraftedWeaponsOnly = { }", nullptr,
       {Level(kCE_LevelStarted), Fired(C, 0), Fired(B, 2), Level(kCE_LevelCompleted)}, true, true, 1, 0, "Completed", "true"},
      {"a bought weapon fired by a person", "WinByCraftedWeaponsOnly = { }", nullptr,
       {Level(kCE_LevelStarted), Fired(C, 0), Fired(B, 1), Level(kCE_LevelCompleted)}, false, false, 0, 0, "Completed",
       "false"},
  });
}

// The match kinds read the lobby: its type, and whether an online session
// runs. Offline, the local lobby's matches count; a ranked kind counts only
// online in a ranked lobby.
TEST_F(CriterionKindsKillTest, PlayGameTypeCountsTheMatchesOfItsKind) {
  // The lobby is kept as a single shared instance, which the criteria read while events run.
  // TearDown destroys it, so the test does not do so itself.
  NetSetup* pSetup = NetSetup::Create();
  ASSERT_NE(pSetup, nullptr);
  // The table's first three rows need a local lobby; the last uses the same lobby to show that a
  // ranked kind stays at 0 there.
  pSetup->SetLobbyKind(NetSetup::kLobbyType_Local);
  // A win, a loss and a win make 2 when wins are asked for. Without that, the saved 1, a loss and
  // a win make 3, and both level ends count although the level started only once. With
  // LossResetsCount, two wins and a loss end at 0. The progress speaks of completion and is 0 or 1
  // of 1, while the matches are in the saved Count.
  RunCases({
      {"local wins counted", "PlayGameType = { Count = 2; Type = \"Local\"; NeedsWin = 1; }", nullptr,
       {Level(kCE_LevelStarted), LevelWon(kCE_LevelCompleted, 0), Level(kCE_LevelStarted), LevelWon(kCE_LevelFailed, 1),
        Level(kCE_LevelStarted), LevelWon(kCE_LevelCompleted, 0)},
       true, true, 1, 1, "Count", "2"},
      {"local matches played, lost or won, from the saved count", "PlayGameType = { Count = 3; Type = \"Local\"; }",
       "Completed = false; Count = 1;", {Level(kCE_LevelStarted), LevelWon(kCE_LevelFailed, 1), LevelWon(kCE_LevelCompleted, 0)},
       true, true, 1, 1, "Count", "3"},
      {"a loss starts the count again", "PlayGameType = { Count = 3; Type = \"Local\"; NeedsWin = 1; LossResetsCount = 1; }",
       nullptr,
       {Level(kCE_LevelStarted), LevelWon(kCE_LevelCompleted, 0), LevelWon(kCE_LevelCompleted, 0),
        LevelWon(kCE_LevelFailed, 1)},
       false, false, 0, 1, "Count", "0"},
      {"ranked matches are not counted offline", "PlayGameType = { Count = 1; Type = \"Ranked\"; }", nullptr,
       {Level(kCE_LevelStarted), LevelWon(kCE_LevelCompleted, 0)}, false, false, 0, 1, "Count", "0"},
  });

  // Online, in a ranked lobby: win, win, loss leaves the count at 0.
  NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
  // A ranked match does not count offline, so without a running session the counts below would say
  // nothing about the lobby or the reset.
  ASSERT_TRUE(NetGame::IsConfabActive());
  pSetup->SetLobbyKind(NetSetup::kLobbyType_RankedFourPlayer);
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  // The target of 5 is higher than the two wins played, so the criterion is still open when the
  // loss comes and the reset can be seen.
  auto* pRanked = static_cast<PlayGameTypeCriterion*>(
      Make("PlayGameType = { Count = 5; Type = \"Ranked\"; NeedsWin = 1; LossResetsCount = 1; }"));
  ASSERT_NE(pRanked, nullptr);
  // Ranked has the number 0, so 0 cannot be used to mean that no type was given; an unknown type
  // gets 5 further down.
  EXPECT_EQ(pRanked->GetMatchType(), 0u);
  Run({Level(kCE_LevelStarted), LevelWon(kCE_LevelCompleted, 0), LevelWon(kCE_LevelCompleted, 0)});
  // The count is checked before the loss as well, since a final 0 alone would also fit a criterion
  // that never counted anything.
  EXPECT_EQ(pRanked->GetCount(), 2u);
  Run({LevelWon(kCE_LevelFailed, 1)});
  EXPECT_EQ(pRanked->GetCount(), 0u);

  // Sudden death asked and not seen: not counted, but the state is marked.
  auto* pSudden = static_cast<PlayGameTypeCriterion*>(
      Make("PlayGameType = { Count = 1; Type = \"Online\"; SuddenDeath = 1; }"));
  ASSERT_NE(pSudden, nullptr);
  // The mark is cleared first, so that a change seen afterwards comes from the match played below.
  pSudden->ClearChanged();
  Run({Level(kCE_LevelStarted), LevelWon(kCE_LevelCompleted, 0)});
  EXPECT_EQ(pSudden->GetCount(), 0u);
  EXPECT_TRUE(pSudden->IsChanged());
  // The sudden death has to fall between the level's start and its end. The match before did not
  // have it and left the count at 0, so this one alone meets the target of 1.
  Run({Level(kCE_LevelStarted), {kCE_SuddenDeathStarted, {}}, LevelWon(kCE_LevelCompleted, 0)});
  EXPECT_TRUE(pSudden->IsComplete(true));

  // An unknown type is reported and counts nothing.
  m_Asserts.Clear();
  // The type's name is compared exactly, so "ranked" with a small letter is unknown, even though
  // the lobby is ranked at this point.
  auto* pBad = static_cast<PlayGameTypeCriterion*>(Make("PlayGameType = { Count = 1; Type = \"ranked\"; }"));
  ASSERT_NE(pBad, nullptr);
  EXPECT_TRUE(m_Asserts.HasExpression("Please enter a valid 'Type' for the PlayGameType Criteria"));
  EXPECT_EQ(pBad->GetMatchType(), 5u);
  // A criterion with the proper type "Ranked" would count this match, as the session is online and
  // the lobby ranked. The one with the unknown type must not.
  Run({Level(kCE_LevelStarted), LevelWon(kCE_LevelCompleted, 0)});
  EXPECT_FALSE(pBad->IsComplete(false));
}

// Online only: the two ranked searches, a public lobby and type 4 count; a
// local lobby does not.
TEST_F(CriterionKindsKillTest, AllInABuildingOnlineOnlyCountsInOnlineLobbiesOnly) {
  NetSetup* pSetup = NetSetup::Create();
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  // The loop takes in one lobby number on each side of the four that count, so 0 and 5 check both
  // ends of the range.
  for (uint32_t uLobby = 0; uLobby <= 5; ++uLobby) {
    pSetup->SetLobbyKind(uLobby);
    // A new criterion is made in each round, because one completed in an earlier lobby would no
    // longer show whether this lobby counts.
    Criterion* pCriterion = Make("WinWithAllZarnsInBuilding = { OnlineOnly = 1; }");
    ASSERT_NE(pCriterion, nullptr);
    Run({InBuildings(true)});
    EXPECT_EQ(pCriterion->IsComplete(true), uLobby >= 1 && uLobby <= 4) << uLobby;
  }
}

// The unlocked rewards of every category count against the rewards outside
// "XP" and "Ranked"; the saved node is named after CompleteNumSubgoals.
TEST_F(CriterionKindsKillTest, UnlockAllCustomisationsCountsEveryUnlockedReward) {
  // The test makes its own rewards table, since the shared set-up of these kinds has none that it
  // could rely on for the counts below.
  QebPtr<RewardsMan> pRewards = new RewardsMan;
  // In the order written, the rewards have the ids 0 for TopHat, 1 for Cross and 2 for Stars; the
  // unlock events below carry 0 and 2. All start locked, so the criterion begins at none.
  const char* pszRewards =
      "Root = { Rewards = { TopHat = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; } "
      "Cross = { Type = \"Gravestone\"; GUIName = \"g\"; Unlocked = false; } "
      "Stars = { Type = \"Ranked\"; GUIName = \"g\"; Unlocked = false; } } }";
  // The parser takes the beginning and the end of the text, so the length is worked out here.
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("r", pszRewards, pszRewards + std::strlen(pszRewards));
  pRewards->LoadRewardsFrom(pTree.Get());
  ASSERT_EQ(pRewards->GetRewardCount(), 3u);
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  auto* pAll = static_cast<UnlockAllCustomisationsCriterion*>(Make("UnlockAllCustomisations = { }"));
  ASSERT_NE(pAll, nullptr);
  // Three rewards are loaded but the target is 2, because Stars is of the type "Ranked" and is
  // left out of the target.
  EXPECT_EQ(pAll->GetTarget(), 2u);
  EXPECT_STREQ(pAll->GetName().c_str(), "CompleteNumSubgoals1");
  // The reward is granted before the event is sent. The criterion counts the rewards that are
  // unlocked when the event arrives, so the other order would leave the count one behind.
  pRewards->GrantReward(pRewards->FindRewardId("TopHat"), "test", true);
  Run({{kCE_RewardUnlocked, {0}}});
  // TopHat is the only reward unlocked so far, which makes 1 of 2.
  EXPECT_FALSE(pAll->IsComplete(false));
  // A ranked reward makes up for the locked gravestone.
  pRewards->GrantReward(pRewards->FindRewardId("Stars"), "test", true);
  // Two rewards are now unlocked, TopHat and Stars, against the target of 2. Cross is still
  // locked, so the kind compares numbers and does not check which rewards they are.
  Run({{kCE_RewardUnlocked, {2}}});
  EXPECT_TRUE(pAll->IsComplete(true));
  // The completion is in the criterion's memory only until this call writes the changed states
  // into the save; the node read next would otherwise be missing.
  m_pCriteria->WriteChangedStates();
  const QebScript::Datum* pNode = SaveGameHelper::GetNestedDatum(kKindsGamer, "Milestones", "Kinds", "CompleteNumSubgoals1");
  ASSERT_NE(pNode, nullptr);
  ASSERT_NE(pNode->FindChild("Completed"), nullptr);
  EXPECT_STREQ(pNode->FindChild("Completed")->GetValueText(), "true");
  // Nothing may be saved under the kind's own name, because a reload looks only under the other
  // one.
  EXPECT_EQ(SaveGameHelper::GetNestedDatum(kKindsGamer, "Milestones", "Kinds", "UnlockAllCustomisations1"), nullptr);
  // Read back under the same name.
  Criterion* pReloaded = Make("UnlockAllCustomisations = { }");
  // The reloaded criterion must know that it is complete without presenting it as new, or the
  // completion would be announced a second time.
  ASSERT_NE(pReloaded, nullptr);
  EXPECT_TRUE(pReloaded->IsComplete(false));
  EXPECT_FALSE(pReloaded->IsComplete(true));
}

// A match without a computer team: poisoning every computer creature is 0
// of 0, done at the level's completion; a count beyond a match's creatures
// is reported and held to 48.
TEST_F(CriterionKindsKillTest, PoisonEnemiesWithoutComputerTeamsAndWithAHugeCount) {
  // The shared set-up has already opened a match with a computer team, so that match is ended
  // before another is opened.
  if (MatchSpec::IsAlive()) MatchSpec::Kill();
  // The helper, EndHack and LockMatch go in this order, and all three come before the first event,
  // because the poisoning kind takes the match's teams into account.
  matchspec_test::OpenThreeTeamsTwoAlliances(2);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  Criterion* pNone = Make("PoisonEnemies = { }");
  ASSERT_NE(pNone, nullptr);
  // Creature 4 belongs to team 2, which is not the computer's in this match, so the poisoning adds
  // nothing. The target is 0 as well, and the completed level finds it met.
  Run({Level(kCE_LevelStarted), Poison(4, 2, 0), Level(kCE_LevelCompleted)});
  EXPECT_TRUE(pNone->IsComplete(true));

  m_Asserts.Clear();
  // 60 is more than the 48 creatures that a match can have, so the target is lowered and the
  // criterion is still usable.
  auto* pHuge = static_cast<PoisonEnemiesCriterion*>(Make("PoisonEnemies = { Count = 60; }"));
  ASSERT_NE(pHuge, nullptr);
  EXPECT_EQ(pHuge->GetTarget(), 48u);
  EXPECT_EQ(ReportsOf(m_Asserts, "Count is more than a match's creatures"), 1u);
}

// Event values that index the kinds' tables (creatures, equipment, teams)
// out of range, or of the wrong type, are ignored with one report per
// criterion; the next good event still counts.
TEST_F(CriterionKindsKillTest, OutOfRangeEventValuesAreIgnoredWithOneReportEach) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  // Each row has bad events and then good ones, and only the good ones may complete the criterion.
  // For the oil barrel kind, the bad creature is 48 and the good one is 47, which puts the limit
  // exactly between them. Creature 47 does not take part in this match, but its number lies inside
  // the table.
  const struct {
    const char* pszBlock;
    std::vector<Step> bad;
    std::vector<Step> good;
  } aCases[] = {
      {"KillZarnWithOilDrum = { }",
       {Level(kCE_LevelStarted), Zarn(kCE_ZarnKilled, 48, 2, 0, B, 1, 21), Zarn(kCE_ZarnKilled, 0xFFFFFFFFu, 2, 0, B, 1, 21)},
       {Zarn(kCE_ZarnKilled, 47, 2, 0, B, 1, 21), Level(kCE_LevelCompleted)}},
      {"KillZarnsWithCraftedWeapon = { Count = 1; }",
       {Level(kCE_LevelStarted), Crafted(126, 0), Crafted(0xFFFFFFFFu, 0), KillWith(4, 2, 0, 126), Crafted(B, 3)},
       {Crafted(B, 0), KillWith(4, 2, 0, B), Level(kCE_LevelCompleted)}},
      {"PoisonEnemies = { Count = 1; }",
       {Level(kCE_LevelStarted), Poison(48, 2, 0), Poison(4, 7, 0), Poison(4, 2, 99)},
       {Poison(4, 2, 0), Level(kCE_LevelCompleted)}},
      {"GetKillsWithWeapon = { Count = 1; Weapon = \"Bazooka\"; Persist = 1; }",
       {KillWith(4, 2, 0, 500), KillWith(4, 9, 0, B), {kCE_ZarnKilled, {4, 2}}},
       {KillWith(4, 2, 0, B)}},
      {"UseWeapon = { Weapon = \"Bazooka\"; }", {Level(kCE_LevelStarted), Fired(999, 0), Fired(B, 3)},
       {Fired(B, 0), Level(kCE_LevelCompleted)}},
      {"KillZarnFirst = { ZarnToKillID = 4; }", {Level(kCE_LevelStarted), KillWith(60, 2, 0, B)},
       {KillWith(4, 2, 0, B), Level(kCE_LevelCompleted)}},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.pszBlock);
    Criterion* pCriterion = Make(c.pszBlock);
    ASSERT_NE(pCriterion, nullptr);
    // Clearing after Make keeps reports about the block itself out of the count.
    m_Asserts.Clear();
    Run(c.bad);
    // The crafted weapon row sends four bad events and the row for a listed weapon's kills sends
    // three, yet each criterion may report only once.
    EXPECT_EQ(ReportsOf(m_Asserts, "out of range"), 1u);
    EXPECT_FALSE(pCriterion->IsComplete(false));
    // The good events follow without a new level start, so the bad ones must not have spoiled what
    // the criterion had gathered in the level. After a bad first kill, for instance, creature 4
    // still has to be the first victim.
    Run(c.good);
    EXPECT_TRUE(pCriterion->IsComplete(true));
  }
}

// Numbers out of their key's range in a block (huge, negative, fractions,
// not a number) are clamped or refused by the reader, never converted
// wildly: the poisoning target stays within a match's creatures and the
// kinds still run.
TEST_F(CriterionKindsKillTest, HostileNumbersInBlocksLeaveTargetsInRange) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  // The texts are put into the block as they stand, so the last one brings its own quotes and
  // arrives as a string. 4294967296 is one more than 32 bits can hold and would become 0 if its
  // upper part were simply cut off, while the negative numbers would become huge if read as
  // unsigned.
  for (const char* pszCount : {"99999999999999999999", "-99999999999", "2.5", "-3", "4294967296", "0.0000001", "\"x\""}) {
    SCOPED_TRACE(pszCount);
    auto* pPoison = static_cast<PoisonEnemiesCriterion*>(Make(std::string("PoisonEnemies = { Count = ") + pszCount + "; }"));
    ASSERT_NE(pPoison, nullptr);
    // Only the upper limit is checked, because which value a refused number leaves behind depends
    // on how it was refused. 48 is the most creatures a match can have.
    EXPECT_LE(pPoison->GetTarget(), 48u);
    Run({Level(kCE_LevelStarted), Poison(4, 2, 0), Level(kCE_LevelCompleted)});
    // Each of these kinds gets one common block with the bad number under Count, Rank and
    // MissionID, and reads from it the keys it knows. The text under Type is a valid one for
    // PlayGameType, so that kind reaches its count.
    for (const char* pszKind : {"GetKillsWithWeapon", "KillZarnsInATurn", "MissionComplete", "PlayGameType", "GetRank"}) {
      Criterion* pCriterion = Make(std::string(pszKind) + " = { Count = " + pszCount + "; Rank = " + pszCount +
                                   "; MissionID = " + pszCount + "; Type = \"Local\"; Weapon = \"Bazooka\"; }");
      ASSERT_NE(pCriterion, nullptr) << pszKind;
      // No outcome is expected here: the check is that a criterion made from such numbers gets
      // through a level with a kill and a rank.
      Run({Level(kCE_LevelStarted), KillWith(4, 2, 0, B), {kCE_RankReached, {2}}, Level(kCE_LevelCompleted)});
    }
  }
}

// Eleven listed weapons: the eleventh has no place and is reported once.
TEST_F(CriterionKindsKillTest, MoreThanTenListedWeaponsAreReportedAndDropped) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  std::string strBlock = "UseWeapon = { ";
  // The same name ten times takes up ten places, so entries are not merged and the list is full
  // before the first Bazooka.
  for (int i = 0; i < 10; ++i) strBlock += "Weapon = \"Grenade\"; ";
  // The eleventh and twelfth entries both find no place, but the criterion reports it only once.
  strBlock += "Weapon = \"Bazooka\"; Weapon = \"Bazooka\"; }";
  m_Asserts.Clear();
  Criterion* pCriterion = Make(strBlock);
  ASSERT_NE(pCriterion, nullptr);
  EXPECT_EQ(ReportsOf(m_Asserts, "Too many listed names"), 1u);
  // The bazooka is fired by the gamer's own team and the level is completed, which would be enough
  // if the name had been kept. Staying incomplete shows that it was dropped.
  Run({Level(kCE_LevelStarted), Fired(B, 0), Level(kCE_LevelCompleted)});
  EXPECT_FALSE(pCriterion->IsComplete(false));
}

// The weapon classes by their names; another name, or none, is the
// creatures' own weapons.
TEST_F(CriterionKindsKillTest, WeaponClassNamesAreExact) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  // The last two rows fall back to class 0, the same as "ZarnWeapon". A misspelt class therefore
  // gives a working criterion for another class, so "crafted" is 0 and not 4.
  const struct {
    const char* pszType;
    int32_t iClass;
  } aCases[] = {{"ZarnWeapon", 0}, {"VehicleWeapon", 1}, {"StaticGun", 2}, {"Utility", 3},
                {"Crafted", 4},    {"crafted", 0},       {"", 0}};
  for (const auto& c : aCases) {
    auto* p = static_cast<GetKillsWithWeaponTypeCriterion*>(
        Make(std::string("GetKillsWithWeaponType = { Type = \"") + c.pszType + "\"; }"));
    ASSERT_NE(p, nullptr);
    // The type's text is added to the message, because all the rows run in one loop and the class
    // number alone would not tell which of them failed.
    EXPECT_EQ(p->GetWeaponClass(), c.iClass) << c.pszType;
  }
}

// Every kind of this group is made by the factory under its type, and
// answers that type (the customisations kind answers CompleteNumSubgoals').
TEST_F(CriterionKindsKillTest, TheFactoryMakesEveryKindOfTheGroup) {
  // A new kind of this group has to be added here by hand; the loop below tests only what the list
  // names.
  const CriterionType aTypes[] = {
      kCT_MissionComplete,  kCT_KillZarnLast,           kCT_KillZarnFirst,          kCT_KillZarnWithVehicle,
      kCT_KillLastZarnWithWeapon, kCT_NoFriendlyZarnsDie, kCT_KillAllEnemyZarns,    kCT_KillVitalZarnLast,
      kCT_GetKillsWithWeapon, kCT_GetKillsWithWeaponType, kCT_WinByCraftedWeaponsOnly, kCT_PoisonEnemies,
      kCT_SuddenDeathAtWin, kCT_NeverLeaveVehicle,      kCT_KeepZarnAlive,          kCT_KillZarnsWithCraftedWeapon,
      kCT_KillZarnWithOilDrum, kCT_KillZarnsInATurn,    kCT_KillTotalNumZarns,      kCT_GetRank,
      kCT_PlayGameType,     kCT_WinWithAllZarnsInBuilding, kCT_UnlockAllCustomisations, kCT_UseWeapon};
  for (const CriterionType eType : aTypes) {
    // The factory hands over a plain pointer, and the test takes ownership of it, so each
    // criterion is deleted at the end of its round. No block is read here, which shows that every
    // kind can be made without its parameters.
    std::unique_ptr<Criterion> pMade(CriteriaFactory::Create(Gamer(), 1, eType, -1));
    ASSERT_NE(pMade, nullptr) << eType;
    // The customisations kind is the one exception. Its answer goes together with the name
    // CompleteNumSubgoals1 under which its state is saved, so code that switches on GetType cannot
    // tell the two kinds apart.
    EXPECT_EQ(pMade->GetType(), eType == kCT_UnlockAllCustomisations ? kCT_CompleteNumSubgoals : eType);
    EXPECT_FALSE(pMade->IsImmediate());
  }
}

}  // namespace
}  // namespace criterion_kinds
