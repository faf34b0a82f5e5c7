// The criterion kinds of crates, missions, kills, vehicles, crafting, time
// and buildings, through the shared table harness.
#include "tests/game/progression/CriterionKindsFixture.h"

#include <limits>

#include "game/progression/CrateCollectedCriterion.h"
#include "game/progression/DestroyAllVehiclesCriterion.h"
#include "game/progression/KillNumZarnsCriterion.h"

namespace criterion_kinds {
namespace {

// Each row is a whole scenario: a criterion's script, its saved state or nullptr, the events in
// order, and the state expected afterwards. Rows that differ in one detail are the useful ones.
// The saved kill count 2 plus one kill reaches the goal of 3, while 1 plus one kill stays short.
TEST_F(CriterionKindsTest, EachCaseRunsItsScriptAndSurvivesASaveAndAReload) {
  // The ids are looked up by name at run time, so the crafting rows don't depend on the numbers
  // the equipment table gives. The cast matches the unsigned values that events carry.
  const auto uBazooka = static_cast<uint32_t>(EquipEnum::FindEquipID("Bazooka"));
  const auto uOther = static_cast<uint32_t>(EquipEnum::FindEquipID("Grenade"));
  // The named weapon row crafts the other weapon first and the Bazooka second, with a goal of one.
  // With equal ids the first craft would complete it too, and the row could no longer show that
  // the name is respected.
  ASSERT_NE(uBazooka, uOther);
  // The two numbers after the flags are progress and goal. In the first row four crates of kind 3
  // by team 0 count, while the crate of kind 1 and those of teams 1 and 2 do not, giving 4 of 5.
  // Kill rows report only 0 or 1 of 1 there, so their real count is checked through the saved
  // NumKills. Who counts differs by kind: team 1 adds nothing to crates or kills, but its wrecks,
  // vehicle entries and crafting in an enemy's turn do count. The optional last number is the
  // count of vehicles in the match.
  RunCases({
      {"crates of one kind, own team only, one short", "CrateCollected = { Type = \"Health\"; Count = 5; }", nullptr,
       {Level(kCE_LevelStarted), Crate(3, 0), Crate(3, 0), Crate(1, 0), Crate(3, 2), Crate(3, 1), Crate(3, 0),
        Crate(3, 0), Level(kCE_LevelCompleted)},
       false, false, 4, 5, "Completed", "false"},
      {"crates: a level end clears the count", "CrateCollected = { Type = \"Health\"; Count = 1; }", nullptr,
       {Crate(3, 0), Level(kCE_LevelEnded), Level(kCE_LevelCompleted)}, false, false, 0, 1, "Completed", "false"},
      {"crates of any kind, with the crate record's none value", "CrateCollected = { Count = 2; }", nullptr,
       {Level(kCE_LevelStarted), Crate(4, 0), Crate(9, 0), Level(kCE_LevelCompleted)}, true, true, 2, 2, "Completed",
       "true"},
      {"crates: loaded complete", "CrateCollected = { Count = 2; }", "Completed = true;", {}, true, false, 0, 2,
       "Completed", "true"},
      {"crates without a count never complete", "CrateCollected = { }", nullptr,
       {Crate(1, 0), Level(kCE_LevelCompleted)}, false, false, 1, 0xFFFFFFFFu, "Completed", "false"},
      {"mission: correct at a level of its id, then for good", "CurrentMission = { MissionID = 12; }", nullptr,
       {Level(kCE_LevelStarted), {kCE_LevelRestarted, {13}}}, true, false, 1, 1, "CorrectMission", "true"},
      // The unchanged flag clears the change mark: nothing is written.
      {"mission: another level's id", "CurrentMission = { MissionID = 13; }", nullptr, {Level(kCE_LevelStarted)},
       false, false, 0, 1, nullptr, nullptr},
      {"mission: saved correct", "CurrentMission = { MissionID = 13; }", "CorrectMission = true;",
       {Level(kCE_LevelStarted)}, true, false, 1, 1, "CorrectMission", "true"},
      {"kills: enemy kills by the gamer's team count, the alliance's do not", "KillTotalNumZarns = { NumKills = 2; }",
       nullptr, {Kill(4, 2, 0), Kill(2, 1, 0), Kill(1, 0, 2), Kill(3, 2, 1), Kill(5, 2, 0)}, true, true, 1, 1,
       "NumKills", "2"},
      {"kills carry over from the save", "KillTotalNumZarns = { NumKills = 3; }", "Completed = false; NumKills = 2;",
       {Kill(4, 2, 0)}, true, true, 1, 1, "NumKills", "3"},
      {"kills: one short", "KillTotalNumZarns = { NumKills = 3; }", "Completed = false; NumKills = 1;",
       {Kill(4, 2, 0), Level(kCE_LevelCompleted)}, false, false, 0, 1, "NumKills", "2"},
      // Three vehicles in the match, all of them to go: the computer's
      // wrecks and other kinds do not count.
      {"vehicles: three tanks need three", "DestroyAllVehicles = { Vehicle = \"Tank\"; }", nullptr,
       {Level(kCE_LevelStarted), Wreck(1, 0), Wreck(1, 2), Wreck(2, 1), Wreck(1, 1), Level(kCE_LevelCompleted)},
       false, false, 2, 3, "Completed", "false", 3},
      {"vehicles: the third tank completes it", "DestroyAllVehicles = { Vehicle = \"tank\"; }", nullptr,
       {Level(kCE_LevelStarted), Wreck(1, 0), Wreck(1, 1), Wreck(1, 0), Level(kCE_LevelCompleted)}, true, true, 3, 3,
       "Completed", "true", 3},
      {"vehicles of any kind; a level end starts again", "DestroyAllVehicles = { }", nullptr,
       {Level(kCE_LevelStarted), Wreck(3, 0), Wreck(7, 1), Level(kCE_LevelEnded), Wreck(2, 0),
        Level(kCE_LevelCompleted)},
       false, false, 1, 2, "Completed", "false", 2},
      {"time left: enough", "CompleteLevelWithTimeLeft = { Seconds = 90.0; }", nullptr, {LevelWithTime(90.0f)}, true,
       true, 1, 1, "Completed", "true"},
      {"time left: short", "CompleteLevelWithTimeLeft = { Seconds = 90.0; }", nullptr, {LevelWithTime(89.5f)}, false,
       false, 0, 1, "Completed", "false"},
      {"time left: no number is never enough", "CompleteLevelWithTimeLeft = { Seconds = 0.0; }", nullptr,
       {LevelWithTime(std::numeric_limits<float>::quiet_NaN())}, false, false, 0, 1, "Completed", "false"},
      {"time left without seconds never completes", "CompleteLevelWithTimeLeft = { }", nullptr,
       {LevelWithTime(3.0e38f)}, false, false, 0, 1, "Completed", "false"},
      {"crafting over any level: the saved count goes on, other teams' do not count",
       "CraftWeapons = { Count = 3; AnyLevel = 1; }", "Completed = false; Count = 1;",
       {Level(kCE_LevelStarted), Crafted(uBazooka, 0), Level(kCE_LevelEnded), Level(kCE_LevelStarted),
        Crafted(uOther, 2), Crafted(uOther, 0), Level(kCE_LevelCompleted)},
       true, true, 3, 3, "Count", "3"},
      {"crafting within a level: a level end starts again", "CraftWeapons = { Count = 2; }", nullptr,
       {Level(kCE_LevelStarted), Crafted(uBazooka, 0), Level(kCE_LevelEnded), Level(kCE_LevelStarted),
        Crafted(uBazooka, 0), Level(kCE_LevelCompleted)},
       false, false, 1, 2, "Completed", "false"},
      {"crafting one named weapon completes it as it is crafted",
       "CraftWeapons = { Count = 1; Weapon = \"Bazooka\"; FireOnGettingTarget = 1; }", nullptr,
       {Level(kCE_LevelStarted), Crafted(uOther, 0), Crafted(uBazooka, 0)}, true, true, 1, 1, "Completed", "true"},
      {"dismantling counts only what is dismantled", "CraftWeapons = { Count = 1; Type = \"Dismantle\"; }", nullptr,
       {Level(kCE_LevelStarted), Crafted(uBazooka, 0), Dismantled(uBazooka, 0), Level(kCE_LevelCompleted)}, true,
       true, 1, 1, "Completed", "true"},
      {"crafting in an enemy's turn without a count never completes", "CraftOnEnemyTurn = { }", nullptr,
       {CraftStart(0, 2), Level(kCE_LevelCompleted)}, false, false, 1, 0, "Completed", "false"},
      // The alliance's own turn and the computer's crafting do not count.
      {"crafting in an enemy's turn", "CraftOnEnemyTurn = { Count = 2; }", nullptr,
       {Level(kCE_LevelStarted), CraftStart(0, 2), CraftStart(0, 1), CraftStart(2, 0), CraftStart(1, 2),
        Level(kCE_LevelCompleted)},
       true, true, 2, 2, "Completed", "true"},
      {"every vehicle entered once: the same one twice and the computer's do not count",
       "ControlAllVehiclesOnce = { }", nullptr,
       {Level(kCE_LevelStarted), Enter(0, 0), Enter(0, 1), Enter(1, 2), Level(kCE_LevelCompleted)}, false, false, 1,
       2, "Completed", "false", 2},
      {"every vehicle entered once", "ControlAllVehiclesOnce = { }", nullptr,
       {Level(kCE_LevelStarted), Enter(0, 0), Enter(1, 1), Level(kCE_LevelCompleted)}, true, true, 2, 2, "Completed",
       "true", 2},
      {"every building entered once", "ControlAllBuildingsOnce = { }", nullptr,
       {Level(kCE_LevelStarted), Building(0, 5, 2), Building(2, 6, 2), Building(1, 6, 2), Level(kCE_LevelCompleted)},
       true, false, 1, 1, "Completed", "true"},
      {"a later level with fewer buildings entered clears it", "ControlAllBuildingsOnce = { }", "Completed = true;",
       {Level(kCE_LevelStarted), Building(0, 5, 3), Building(0, 5, 3), Level(kCE_LevelCompleted)}, false, false, 0, 1,
       "Completed", "false"},
  });
}


// A bad value must neither count, nor flood the log, nor stop the criterion from counting later
// good events.
TEST_F(CriterionKindsTest, AnEventValueOutOfRangeIsIgnoredWithOneReportPerCriterion) {
  // The saved text holds nothing for the criterion, so its kills start at zero and not at a
  // carried over count.
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  // The static_cast has no check at run time, so the script's name must be the one that creates
  // this class. A null result stays null through the cast and is caught by the assertion below.
  auto* pKills = static_cast<KillNumZarnsCriterion*>(Make("KillTotalNumZarns = { NumKills = 1; }"));
  ASSERT_NE(pKills, nullptr);
  // Drops anything recorded during set-up, so that the reports counted below come from the events
  // alone.
  m_Asserts.Clear();
  // Three ways to be wrong: a victim's team of 99, a killer's team at the largest uint32_t, and an
  // event that ends after its first value, with no teams at all.
  Run({Kill(4, 99, 0), Kill(4, 2, 0xFFFFFFFFu), {kCE_ZarnKilled, {4}}});
  EXPECT_EQ(pKills->GetKills(), 0u);
  uint32_t uReports = 0;
  // The matching records are counted, since a mere search for the text would also pass if every
  // bad event made its own report.
  for (const QebAssertRecord& r : m_Asserts.Records())
    uReports += r.strExpression.find("out of range") != std::string::npos ? 1u : 0u;
  EXPECT_EQ(uReports, 1u);
  // The goal is one kill, so this single valid event completes the criterion only if the bad ones
  // left it working.
  Run({Kill(4, 2, 0)});
  EXPECT_TRUE(pKills->IsComplete(true));
}

// The kind numbers are the ones the crate events carry: "health" gives 3, which is why Crate(3, 0)
// counts for the Health row of the table above.
TEST_F(CriterionKindsTest, CrateKindNamesIgnoreLetterCase) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  const struct {
    const char* pszType;
    uint32_t uKind;
  } aCases[] = {{"Weapon", 1}, {"UTILITY", 2}, {"health", 3}, {"Cog", 4}, {"vehicle", 5}, {"gold", 6}};
  for (const auto& c : aCases) {
    // Each name gets a criterion of its own, so no kind can be left over from the name before.
    auto* pCrates =
        static_cast<CrateCollectedCriterion*>(Make(std::string("CrateCollected = { Count = 1; Type = \"") + c.pszType + "\"; }"));
    ASSERT_NE(pCrates, nullptr);
    // A mismatch does not end the loop, and the streamed name tells which entry failed.
    EXPECT_EQ(pCrates->GetCrateKind(), c.uKind) << c.pszType;
  }
}


// A level's time of another type than a float is reported and skipped; a
// vehicle wrecked by a team beyond the match's is ignored with the index
// report; the vehicle kinds' names ignore letter case.
TEST_F(CriterionKindsTest, AWrongTimeTypeAndAStrangeTeamAreReportedAndSkipped) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  // The base pointer is enough here, as only IsComplete is asked.
  Criterion* pTime = Make("CompleteLevelWithTimeLeft = { Seconds = 1.0; }");
  ASSERT_NE(pTime, nullptr);
  m_Asserts.Clear();
  // Level fills the time's place with an integer, unlike LevelWithTime in the table, so the
  // criterion has no time to compare with its one second and must stay incomplete.
  Run({Level(kCE_LevelCompleted)});  // [5] a uint32
  EXPECT_FALSE(pTime->IsComplete(false));
  EXPECT_TRUE(m_Asserts.HasExpression("kCVT_float32"));

  OpenMatch(1);
  auto* pWrecks = static_cast<DestroyAllVehiclesCriterion*>(Make("DestroyAllVehicles = { }"));
  ASSERT_NE(pWrecks, nullptr);
  // The reports of the time check are dropped, so the one looked for below can only come from the
  // vehicle part.
  m_Asserts.Clear();
  // The criterion names no vehicle, so kind 1 would fit and only team 7 keeps the wreck from
  // counting. The level is completed afterwards, so the criterion has had its chance to finish.
  Run({Level(kCE_LevelStarted), Wreck(1, 7), Level(kCE_LevelCompleted)});
  EXPECT_FALSE(pWrecks->IsComplete(false));
  EXPECT_TRUE(m_Asserts.HasExpression("out of range"));
  // The last entry covers a name that is no known kind: "boat" is not refused but gives
  // kAnyVehicle, so such a criterion takes vehicles of any kind.
  const struct {
    const char* pszName;
    uint32_t uKind;
  } aKinds[] = {{"Tank", 1}, {"HELICOPTER", 2}, {"mech", 3}, {"Machine Gun", 4}, {"mortar", 5},
                {"FlameThrower", 6}, {"sniper", 7}, {"boat", DestroyAllVehiclesCriterion::kAnyVehicle}};
  for (const auto& k : aKinds) {
    auto* p = static_cast<DestroyAllVehiclesCriterion*>(
        Make(std::string("DestroyAllVehicles = { Vehicle = \"") + k.pszName + "\"; }"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetVehicleType(), k.uKind) << k.pszName;
  }
}

}  // namespace
}  // namespace criterion_kinds
