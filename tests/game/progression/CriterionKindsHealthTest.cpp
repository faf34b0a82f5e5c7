// The criterion kinds of health, vehicles, buildings, weapons and
// customisation, and those of selected weapons, missions, objectives and
// sub-goals, through the shared table harness; the kinds that read the
// missions table, progress, milestones, rewards or saved teams get a small
// world of their own.
#include <string>

#include "game/input/UserTeam.h"
#include "game/progression/CompleteNumMissionsCriterion.h"
#include "game/progression/CompleteObjectiveCriteron.h"
#include "game/progression/CraftSelectedWeapons.h"
#include "game/progression/DontUseWeaponCriterion.h"
#include "game/progression/EnterAllVehiclesOfTypeCriterion.h"
#include "game/progression/FinishWithZarnHealthCriterion.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/ProgressTracking.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/vehicles/VehicleEnum.h"
#include "tests/game/progression/CriterionKindsFixture.h"

namespace criterion_kinds {
namespace {

// Creature numbers of the harness's match: team 0 holds 0 and 1, team 1
// holds 2 and 3 (both the gamer's alliance, human), the computer's team 2
// holds 4 and 5; every creature starts with 100.
Step Damage(uint32_t uZarn, uint32_t uTeam, uint32_t uLost) { return {kCE_ZarnDamaged, {uZarn, uTeam, 2, uLost, 1, 11, 0}}; }
// The acting team is fixed at 2, the computer's, so the cases that use this step turn only on
// whose creature loses the health. Poison that the computer caused still counts as a loss for a
// human creature.
Step PoisonLoss(uint32_t uZarn, uint32_t uTeam, uint32_t uLost) { return {kCE_ZarnPoisoned, {uZarn, uTeam, 2, uLost}}; }
// The event carries no team, so a kind that follows only some creatures has to know the side from
// the creature's number. That is why the scripts can set Heal(0, 50) against Heal(2, 50) and
// Heal(4, 50).
Step Heal(uint32_t uZarn, uint32_t uGained) { return {kCE_ZarnHealed, {uZarn, uGained}}; }
// The loss is fixed at 100, a creature's starting health, whatever an earlier step of the script
// did to it. The acting team is again the computer's.
Step Death(uint32_t uZarn, uint32_t uTeam) { return {kCE_ZarnKilled, {uZarn, uTeam, 2, 100, 1, 11, 0}}; }
// Unlike Damage and Death, the acting team is a parameter, because the drowning cases depend on
// whose turn it was: Drown(4, 2, 0) counts and Drown(5, 2, 2) does not.
Step Drown(uint32_t uZarn, uint32_t uTeam, uint32_t uActing) { return {kCE_ZarnDrowned, {uZarn, uTeam, uActing, 100, 1, 11, 0}}; }
// The arguments are the weapon and then the team; both are plain numbers, so swapping them still
// compiles and gives an event about another weapon.
Step Fire(uint32_t uWeapon, uint32_t uTeam) { return {kCE_WeaponFired, {0, uWeapon, uTeam}}; }
// A vehicle of a number and type entered by a team.
Step Board(uint32_t uVehicle, uint32_t uTeam, uint32_t uType) { return {kCE_VehicleEntered, {0, uVehicle, uTeam, uType}}; }
// Damage to a vehicle of a type in a team's turn.
Step Dent(uint32_t uType, uint32_t uTeam) { return {kCE_VehicleDamaged, {uType, 0, 25, uTeam}}; }
// A completed level whose every building is (or is not) held.
Step Held(bool bAll) { return {kCE_LevelCompleted, {12, 0, 5, 0, bAll ? 1u : 0u, 0, 0}, 0.0f, false, 4}; }
// The event holds the objective's number and not its name, so a script can only be built after the
// number has been asked for by name.
Step Objective(uint32_t uId) { return {kCE_ObjectiveCompleted, {uId}}; }

// The kinds that compare a level's end with its beginning take their first reading at this step.
// The case that puts a level end between it and the completion shows that the reading is dropped
// and the completion then counts for nothing.
const Step kStart = Level(kCE_LevelStarted);
// Held takes the place of this step where the buildings value matters, since that value has to be
// sent as a bool.
const Step kDone = Level(kCE_LevelCompleted);

// After the script, a row gives whether the criterion ends complete, whether it is complete as
// new, its progress and its target, then a saved key with the text it must hold. A saved block in
// place of nullptr is the state the criterion starts from, which is why the row with "Completed =
// true;" expects complete but not new. The optional number and list at a row's end are the
// vehicles of the match, numbered from 0.
TEST_F(CriterionKindsTest, EachHealthVehicleAndWeaponCaseRunsItsScriptAndSurvivesASaveAndAReload) {
  // The ids are asked for by name, because the events carry numbers while the blocks name the
  // weapons. The "bazooka" row relies on this id being the one of the exact spelling.
  const auto uBazooka = static_cast<uint32_t>(EquipEnum::FindEquipID("Bazooka"));
  const auto uGrenade = static_cast<uint32_t>(EquipEnum::FindEquipID("Grenade"));
  // If both names gave the same id, the rows that tell a listed weapon from another one would mean
  // nothing, so the test stops here.
  ASSERT_NE(uBazooka, uGrenade);
  // The type given to Board has to agree with the vehicle list at the end of the same row. In the
  // list {uHeli, uTank, uHeli}, vehicles 0 and 2 are the helicopters and 1 is the tank, so
  // Board(0, 0, uHeli) and Board(2, 1, uHeli) enter both helicopters.
  const uint32_t uTank = kVehicle_Tank, uHeli = kVehicle_Helicopter;
  // Creatures 0 and 1 start with 200 between them. In the row with a loss of 150, nothing is taken
  // from creature 1, and one point of healing makes 201, which is more than 200. In the wrapping
  // row, 0xFFFFFFFF + 1 would be 0 in 32 bits and would look like no loss at all. Of the four
  // drownings in the row that asks for two, the second is a human creature and the third falls in
  // the computer's turn, which leaves exactly two.
  RunCases({
      {"more health: 100 - 30 + 50 ends with 120", "EndMissionWithMoreHealth = { }", nullptr,
       {kStart, Damage(0, 0, 30), Heal(0, 50), kDone}, true, true, 1, 1, "Completed", "true"},
      // Creature 2 is the alliance's other team, 4 the computer's.
      {"more health: other teams' creatures never count", "EndMissionWithMoreHealth = { }", nullptr,
       {kStart, Heal(2, 50), Heal(4, 50), Damage(0, 0, 10), kDone}, false, false, 0, 1, "Completed", "false"},
      // A loss larger than the health left is not taken.
      {"more health: a loss past the health left is not taken", "EndMissionWithMoreHealth = { }", nullptr,
       {kStart, Damage(1, 0, 150), Heal(1, 1), kDone}, true, true, 1, 1, "Completed", "true"},
      {"more health: a level end forgets the start", "EndMissionWithMoreHealth = { }", nullptr,
       {kStart, Heal(0, 50), Level(kCE_LevelEnded), kDone}, false, false, 0, 1, "Completed", "false"},
      {"no health lost: the computer's losses do not matter", "DontLoseHealth = { }", nullptr,
       {kStart, Damage(4, 2, 30), PoisonLoss(5, 2, 5), Death(4, 2), kDone}, true, true, 1, 1, "Completed", "true"},
      {"no health lost: a human creature's poison fails it", "DontLoseHealth = { }", nullptr,
       {kStart, PoisonLoss(2, 1, 5), kDone}, false, false, 0, 1, "Completed", "false"},
      // Sums saturate: losses never wrap round to none, nor healing to less.
      {"no health lost: losses that would wrap round", "DontLoseHealth = { }", nullptr,
       {kStart, Damage(0, 0, 0xFFFFFFFFu), Damage(1, 0, 1), kDone}, false, false, 0, 1, "Completed", "false"},
      {"more health: healing that would wrap round", "EndMissionWithMoreHealth = { }", nullptr,
       {kStart, Heal(0, 0xFFFFFFFFu), kDone}, true, true, 1, 1, "Completed", "true"},
      {"no vehicle damage: damage that would wrap round", "DontDamageVehicles = { }", nullptr,
       {kStart, {kCE_VehicleDamaged, {kVehicle_Tank, 0, 0xFFFFFFFFu, 0}}, Dent(kVehicle_Tank, 0), kDone}, false, false,
       0, 1, "Completed", "false"},
      {"no health lost: complete from the save is not new again", "DontLoseHealth = { }", "Completed = true;",
       {kStart, kDone}, true, false, 1, 1, "Completed", "true"},
      {"no health lost: a restart forgets the loss", "DontLoseHealth = { }", nullptr,
       {kStart, Damage(0, 0, 5), Level(kCE_LevelRestarted), kDone}, true, true, 1, 1, "Completed", "true"},
      {"no vehicle damage: static guns, the computer's turns and wrecks do not count", "DontDamageVehicles = { }",
       nullptr,
       {kStart, Dent(kVehicle_StaticMortar, 0), Dent(kVehicle_Tank, 2), {kCE_VehicleDestroyed, {1, 0, 99, 0}}, kDone},
       true, true, 1, 1, "Completed", "true"},
      {"no vehicle damage: a tank dented in a human turn", "DontDamageVehicles = { }", nullptr,
       {kStart, Dent(kVehicle_Tank, 1), kDone}, false, false, 0, 1, "Completed", "false"},
      {"no vehicle damage: the Brumball car is driven too", "DontDamageVehicles = { }", nullptr,
       {kStart, Dent(kVehicle_BrumballCar, 0), kDone}, false, false, 0, 1, "Completed", "false"},
      {"creature 3 ends with 60 of 50", "FinishWithZarnHealth = { ZarnID = 3; RequiredHealth = 50; }", nullptr,
       {kStart, Damage(3, 1, 40), kDone}, true, true, 1, 1, "Completed", "true"},
      {"creature 3 ends with 40 of 50", "FinishWithZarnHealth = { ZarnID = 3; RequiredHealth = 50; }", nullptr,
       {kStart, Damage(3, 1, 60), kDone}, false, false, 0, 1, "Completed", "false"},
      // Creature 0 stands with 100, but only creature 3 is asked about.
      {"creature 3 dead; healing does not raise it", "FinishWithZarnHealth = { ZarnID = 3; RequiredHealth = 50; }",
       nullptr, {kStart, Death(3, 1), Heal(3, 80), kDone}, false, false, 0, 1, "Completed", "false"},
      {"any human creature with enough", "FinishWithZarnHealth = { RequiredHealth = 120; }", nullptr,
       {kStart, Heal(4, 100), Heal(2, 20), kDone}, true, true, 1, 1, "Completed", "true"},
      {"a computer creature is never followed", "FinishWithZarnHealth = { ZarnID = 4; RequiredHealth = 1; }",
       nullptr, {kStart, kDone}, false, false, 0, 1, "Completed", "false"},
      {"a creature beyond the match never completes", "FinishWithZarnHealth = { ZarnID = 60; RequiredHealth = 1; }",
       nullptr, {kStart, kDone}, false, false, 0, 1, "Completed", "false"},
      {"no required health never completes", "FinishWithZarnHealth = { }", nullptr, {kStart, kDone}, false, false, 0,
       1, "Completed", "false"},
      {"drownings without a count never complete", "DrownZarns = { }", nullptr,
       {kStart, Drown(4, 2, 0), Drown(5, 2, 1), kDone}, false, false, 0, 1, "Completed", "false"},
      // Only computer creatures drowned in human turns count.
      {"two drownings of the computer's", "DrownZarns = { Count = 2; }", nullptr,
       {kStart, Drown(4, 2, 0), Drown(2, 1, 0), Drown(5, 2, 2), Drown(5, 2, 1), kDone}, true, true, 1, 1, "Completed",
       "true"},
      {"drownings: a level end starts again", "DrownZarns = { Count = 1; }", nullptr,
       {kStart, Drown(4, 2, 0), Level(kCE_LevelFailed), kDone}, false, false, 0, 1, "Completed", "false"},
      {"no bazooka: a human team fires exactly Bazooka", "DontUseWeapon = { Weapon = \"Bazooka\"; }", nullptr,
       {kStart, Fire(uGrenade, 0), Fire(uBazooka, 1), kDone}, false, false, 0, 1, "Completed", "false"},
      {"no bazooka: the computer's bazooka does not count", "DontUseWeapon = { weapon = \"Bazooka\"; }", nullptr,
       {kStart, Fire(uBazooka, 2), Fire(uGrenade, 0), kDone}, true, true, 1, 1, "Completed", "true"},
      // Names are compared exactly: "bazooka" names no weapon.
      {"no weapon of a name written in other letters", "DontUseWeapon = { WEAPON = \"bazooka\"; }", nullptr,
       {kStart, Fire(uBazooka, 0), kDone}, true, true, 1, 1, "Completed", "true"},
      {"no tank entered: a human team enters one", "DontEnterVehicle = { Vehicle = \"Tank\"; Vehicle = \"Mech\"; }",
       nullptr, {kStart, Board(0, 2, uTank), Board(1, 0, uHeli), Board(2, 1, uTank), kDone}, false, false, 0, 1,
       "Completed", "false"},
      {"no tank entered: a helicopter and the computer's tank", "DontEnterVehicle = { Vehicle = \"Tank\"; }", nullptr,
       {kStart, Board(0, 2, uTank), Board(1, 0, uHeli), kDone}, true, true, 1, 1, "Completed", "true"},
      {"every helicopter: a match without one never completes", "EnterAllVehiclesOfType = { Vehicle = \"Helicopter\"; }",
       nullptr, {kStart, Board(0, 0, uTank), Board(1, 0, uTank), kDone}, false, false, 0, 1, "Completed", "false", 2,
       {uTank, uTank}},
      {"every helicopter: both entered", "EnterAllVehiclesOfType = { Vehicle = \"helicopter\"; }", nullptr,
       {kStart, Board(0, 0, uHeli), Board(1, 1, uTank), Board(2, 1, uHeli), kDone}, true, true, 1, 1, "Completed",
       "true", 3, {uHeli, uTank, uHeli}},
      // One vehicle twice, and the computer's entry, are not two.
      {"every helicopter: the same one twice", "EnterAllVehiclesOfType = { Vehicle = \"Helicopter\"; }", nullptr,
       {kStart, Board(0, 0, uHeli), Board(0, 1, uHeli), Board(2, 2, uHeli), kDone}, false, false, 0, 1, "Completed",
       "false", 3, {uHeli, uTank, uHeli}},
      {"every building held", "FinishLevelWithAllBuildings = { }", nullptr, {kStart, Held(true)}, true, true, 1, 1,
       "Completed", "true"},
      {"not every building held", "FinishLevelWithAllBuildings = { }", nullptr, {kStart, Held(false)}, false, false,
       0, 1, "Completed", "false"},
      // Static guns are not driven: with none to drive, none can be lost.
      {"every vehicle kept: none to drive", "FinishLevelWithAllVehicles = { }", nullptr, {kStart, kDone}, true, true,
       1, 1, "Completed", "true", 1, {kVehicle_StaticSniper}},
      {"every vehicle kept: two tanks without a driver", "FinishLevelWithAllVehicles = { }", nullptr, {kStart, kDone},
       false, false, 0, 1, "Completed", "false", 2, {uTank, uTank}},
      {"selected weapons without a list: the first crafted weapon", "CraftSelectedWeapons = { }", nullptr,
       {kStart, Crafted(uGrenade, 2), Crafted(uGrenade, 0)}, true, true, 1, 1, "Completed", "true"},
      // A name the equipment table does not know leaves the list empty.
      {"selected weapons: an unknown name is dropped", "CraftSelectedWeapons = { Wep = \"Teapot\"; }", nullptr,
       {kStart, Crafted(uBazooka, 0)}, true, true, 1, 1, "Completed", "true"},
      {"selected weapons: one of two", "CraftSelectedWeapons = { Wep = \"Bazooka\"; Wep = \"Grenade\"; }", nullptr,
       {kStart, Crafted(uBazooka, 2), Crafted(uBazooka, 0), Crafted(uBazooka, 1)}, false, false, 0, 1, "b0", "true"},
      {"selected weapons: the saved first and a crafted second",
       "CraftSelectedWeapons = { Wep = \"Bazooka\"; Wep = \"Grenade\"; }", "Completed = false; b0 = true; b1 = false;",
       {kStart, Crafted(uGrenade, 0)}, true, true, 1, 1, "b1", "true"},
  });
}

// Objectives are progress names; their ids are handed out by name.
TEST_F(CriterionKindsTest, ObjectivesCountAcrossRunsAndOnlyAListedOneCompletesAsNew) {
  // The number in an event must be the one the criterion gets for the same name, so the test asks
  // the progress names for it instead of writing fixed numbers.
  const auto Id = [](const char* pszName) { return static_cast<uint32_t>(ProgressTracking::GetCriteriaIndex(XString(pszName))); };
  // The third name stands in no block of this test; it is a valid objective that must not add to
  // the count of the listed ones.
  const uint32_t uA = Id("KindsObjectiveA"), uB = Id("KindsObjectiveB"), uOther = Id("KindsObjectiveC");
  // The key O appears twice in the inner table, and both entries have to be kept: with only one of
  // them the first row could not reach a count of 2.
  const char* pszBlock = "CompleteObjective = { Count = 2; Objectives = { O = \"KindsObjectiveA\"; O = \"KindsObjectiveB\"; } }";
  // In the first row A makes 1, the unlisted C adds nothing and B makes 2. The progress of 1 of 1
  // speaks of completion, while the saved Count holds the objectives themselves. That count goes
  // on past its target, so a saved 2 and one more listed objective give 3. In the last row the
  // target is none, so a count of 0 already meets it.
  RunCases({
      {"two listed objectives", pszBlock, nullptr, {Objective(uA), Objective(uOther), Objective(uB)}, true, true, 1, 1,
       "Count", "2"},
      {"one saved, one more", pszBlock, "Completed = false; Count = 1;", {Objective(uB)}, true, true, 1, 1, "Count",
       "2"},
      {"one short", pszBlock, nullptr, {Objective(uA), Objective(uOther)}, false, false, 0, 1, "Count", "1"},
      // A criterion complete already is not completed anew by a listed one.
      {"complete from the save, one more listed", pszBlock, "Completed = true; Count = 2;", {Objective(uA)}, true,
       false, 1, 1, "Count", "3"},
      // Without a count any objective meets it, but only a listed one is new.
      {"no count: an unlisted objective completes it, not as new",
       "CompleteObjective = { Objectives = { O = \"KindsObjectiveA\"; } }", nullptr, {Objective(uOther)}, true, false,
       1, 1, "Count", "0"},
  });
  // Reports gathered during the table above are dropped, so that the check below can only be met
  // by the block that lacks its list.
  m_Asserts.Clear();
  // The saved text holds nothing of this kind, so the criterion starts without any progress
  // instead of with what the rows before left.
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  // Make returns the base type, and the cast is not checked at run time: the kind named in the
  // block has to be the class named in the cast.
  auto* pNoList = static_cast<CompleteObjectiveCriteron*>(Make("CompleteObjective = { Count = 1; }"));
  ASSERT_NE(pNoList, nullptr);
  EXPECT_TRUE(m_Asserts.HasExpression("You must supply an 'Objectives' parameter"));
  // The missing list is reported, but the criterion is still made and still receives events.
  // KindsObjectiveA is on no list here, so it adds nothing towards the count of 1.
  Run({Objective(uA)});
  // With false the question is whether the criterion is complete at all; with true it is whether
  // it has become complete as new.
  EXPECT_FALSE(pNoList->IsComplete(false));
}

// Lists keep at most ten names, with one report; a bool where a number is
// read, and event values past their tables, are ignored.
TEST_F(CriterionKindsTest, ListsStopAtTenNamesAndStrangeValuesAreIgnored) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  std::string strBlock = "DontUseWeapon = { ";
  // Twelve names are two more than there are places for, so the reader has to refuse more than
  // once. Each name carries its number, which lets the test see which ones were kept.
  for (int i = 0; i < 12; ++i) strBlock += "Weapon = \"W" + std::to_string(i) + "\"; ";
  m_Asserts.Clear();
  auto* pWeapons = static_cast<DontUseWeaponCriterion*>(Make(strBlock + "}"));
  ASSERT_NE(pWeapons, nullptr);
  // The first ten names stay in the order they were written, W0 to W9. W10 and W11 are dropped,
  // and nothing already in the list gives way to them.
  EXPECT_EQ(pWeapons->GetWeapons().size(), 10u);
  EXPECT_EQ(pWeapons->GetWeapons().back(), "W9");
  EXPECT_TRUE(m_Asserts.HasExpression("Too many listed names"));

  // Each script holds only values just past a table's end, such as 48 for creatures and 126 for
  // weapons, or far past it, such as 0xFFFFFFFF. The far value also catches a check made on a
  // signed number, where it would read as -1 and pass for small.
  const struct {
    const char* pszName;
    const char* pszBlock;
    std::vector<Step> script;
  } aCases[] = {
      {"a creature past 48", "EndMissionWithMoreHealth = { }", {kStart, Heal(48, 5), Heal(0xFFFFFFFFu, 5), kDone}},
      {"a weapon past the table", "DontUseWeapon = { Weapon = \"Bazooka\"; }", {kStart, Fire(126, 0), kDone}},
      {"a vehicle type past the table", "DontDamageVehicles = { }", {kStart, Dent(10, 0), Dent(0xFFFFFFFFu, 0), kDone}},
      {"a vehicle number past the pool", "EnterAllVehiclesOfType = { Vehicle = \"Tank\"; }",
       {kStart, Board(54, 0, kVehicle_Tank), kDone}},
      {"a crafted weapon past the table", "CraftSelectedWeapons = { Wep = \"Bazooka\"; }",
       {kStart, Crafted(126, 0), Crafted(0xFFFFFFFFu, 0)}},
      {"a team past the match", "DrownZarns = { Count = 1; }", {kStart, Drown(4, 9, 0), kDone}},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.pszName);
    // Each row gets a newly opened match with one tank as vehicle 0. That leaves a real tank
    // unentered in the row with vehicle number 54, so the criterion must stay incomplete there.
    OpenMatch(1, {kVehicle_Tank});
    Criterion* pCriterion = Make(c.pszBlock);
    ASSERT_NE(pCriterion, nullptr);
    // This comes after Make, so that only reports caused by the events are counted.
    m_Asserts.Clear();
    Run(c.script);
    uint32_t uReports = 0;
    // The reports are counted instead of merely looked for, because a second one is a failure too.
    // The row with creatures 48 and 0xFFFFFFFF sends two bad events and still expects one report.
    for (const QebAssertRecord& r : m_Asserts.Records())
      uReports += r.strExpression.find("out of range") != std::string::npos ? 1u : 0u;
    EXPECT_EQ(uReports, 1u);
    // Each ignored value left the criterion as an untouched level leaves it.
    EXPECT_EQ(pCriterion->IsComplete(false), pCriterion->GetType() == kCT_DontUseWeapon ||
                                                 pCriterion->GetType() == kCT_DontDamageVehicles);
  }
  // A held-buildings value of another type is reported and ignored.
  Criterion* pBuildings = Make("FinishLevelWithAllBuildings = { }");
  ASSERT_NE(pBuildings, nullptr);
  m_Asserts.Clear();
  // This is Held(true) without the mark that sends value 4 as a bool. The value is 1, so a kind
  // that took numbers for flags would complete here; instead it must report the type and stay
  // incomplete.
  Run({{kCE_LevelCompleted, {12, 0, 5, 0, 1, 0, 0}}});
  EXPECT_FALSE(pBuildings->IsComplete(false));
  EXPECT_TRUE(m_Asserts.HasExpression("kCVT_bool"));
}

// Letter case is ignored in the type names but not in the key: the last entry is written
// "vehicle", and its Tank is expected not to be wanted. The UseWeapon kind differs, as it accepts
// its key in any letter case and compares names exactly.
TEST_F(CriterionKindsTest, VehicleTypeNamesIgnoreLetterCaseAndUnknownOnesAreNotWanted) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  auto* pTypes = static_cast<EnterAllVehiclesOfTypeCriterion*>(Make(
      "EnterAllVehiclesOfType = { Vehicle = \"MECH\"; Vehicle = \"brumballcar\"; Vehicle = \"Boat\"; vehicle = \"Tank\"; }"));
  ASSERT_NE(pTypes, nullptr);
  // The loop runs one step past the last type on purpose, so IsWanted has to answer no for a
  // number outside its table.
  for (uint32_t u = 0; u <= Criterion::kNumVehicleTypes; ++u)
    EXPECT_EQ(pTypes->IsWanted(u), u == kVehicle_Mech || u == kVehicle_BrumballCar) << u;
}

// The kinds that read the missions table, progress, milestones, rewards or
// saved teams: a resource-group manager with a small missions table.
class CriterionKindsWorldTest : public CriterionKindsTest {
 protected:
  // The base set-up comes first, then the progress names, the group manager and the missions, each
  // resting on what was made before it. A failed ASSERT in here makes the test framework skip the
  // test's body, while TearDown still runs.
  void SetUp() override {
    CriterionKindsTest::SetUp();
    // The progress names are built again from a shut-down state, and TearDown shuts them down once
    // more, so names added by one test do not reach the next.
    ProgressTracking::Shutdown();
    ProgressTracking::InitialiseCriteriaNames();
    m_pGroups = new ResourceGroupMan;
    // Index counts within a type, so T1 and C1 both have 1. The gold times are 60 and 90, and the
    // challenges have the indexes 7 and 8. C2 names a SubGoal3, "Nowhere", for which no test loads
    // a milestone, and it has no SubGoal2, so a reader of the sub-goals must go on past a gap.
    m_pMissions = savetest::ParseTree(
        "D = { T1 = { Mission = { Index = 1; Type = \"Training\"; MedalTimes = { Gold = 60; } } } "
        "T2 = { Mission = { Index = 2; Type = \"Training\"; MedalTimes = { Gold = 90; } } } "
        "C1 = { Mission = { Index = 1; Type = \"Campaign\"; SubGoal1 = \"GoalA\"; SubGoal2 = \"GoalB\"; } } "
        "H7 = { Mission = { Index = 7; Type = \"Challenge\"; } } "
        "H8 = { Mission = { Index = 8; Type = \"Challenge\"; } } "
        "C2 = { Mission = { Index = 2; Type = \"Campaign\"; SubGoal1 = \"GoalC\"; SubGoal3 = \"Nowhere\"; } } }");
    ASSERT_TRUE(m_pMissions);
    // The order of this list decides the mission numbers, counted from 1: T1 is 1, T2 is 2, C1 is
    // 3, H7 is 4, H8 is 5 and C2 is 6. A new mission belongs at the end, or the constants below
    // stop matching.
    for (const char* pszName : {"T1", "T2", "C1", "H7", "H8", "C2"})
      ASSERT_EQ(RGCampaign::GetController()->AddGroup(ResourceGroup{1, m_pMissions->FindChild(pszName)}), S_OK);
  }
  // The world is taken down before the base fixture: milestones and rewards first, then the
  // progress names, then the group manager. Tests that made no milestones or rewards arrive here
  // with those pointers still null.
  void TearDown() override {
    m_pMilestones = nullptr;
    m_pRewards = nullptr;
    ProgressTracking::Shutdown();
    m_pGroups = nullptr;
    CriterionKindsTest::TearDown();
  }
  // The two hack calls enclose the change and have to stay paired. The numbers the tests pass are
  // 2 for challenge and 3 for campaign.
  static void SetMatchType(uint32_t uType) {
    MatchSpecDebug::BeginHack();
    MatchSpec::SetType(static_cast<eMatchType>(uType));
    MatchSpecDebug::EndHack();
  }
  // These are positions in the list that SetUp adds, not values of a mission's Index, and they are
  // what a level event carries as its first value.
  static constexpr uint32_t kTraining1 = 1, kTraining2 = 2, kCampaign1 = 3, kChallenge7 = 4;

  QebPtr<ResourceGroupMan> m_pGroups;
  // The groups are made from children of this tree, so it is kept as a member. TearDown leaves it
  // alone, and it goes with the fixture object after the group manager has been dropped.
  QebPtr<QebScript::Datum> m_pMissions;
  QebPtr<RewardsMan> m_pRewards;
  QebPtr<MilestoneMan> m_pMilestones;
};

// The count is taken only when a completed level of the right type arrives. With challenge 7 done,
// the first event finds 1 of 2. With challenge 8 done as well, an event under type 3 changes
// nothing, and only the next one under type 2 finds 2 of 2.
TEST_F(CriterionKindsWorldTest, CompletedMissionsAreCountedByTheProgressNameOfTheirKindAndIndex) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  // The gamer is added to the progress tracking before ForceComplete marks anything under that
  // gamer.
  ProgressTracking::AddGamer(Gamer());
  auto* pMissions =
      static_cast<CompleteNumMissionsCriterion*>(Make("CompleteNumMissions = { Type = \"Challenge\"; Count = 2; }"));
  ASSERT_NE(pMissions, nullptr);
  // The index is written with at least two digits, so 7 becomes "07". A name built without the
  // zero would be a different progress entry and would never be found complete.
  EXPECT_EQ(pMissions->GetProgressName(7), "Challenge07Completed");
  EXPECT_EQ(pMissions->GetMatchType(), 2u);
  ProgressTracking::ForceComplete(Gamer(), ProgressTracking::GetCriteriaIndex(XString("Challenge07Completed")));
  SetMatchType(2);
  Run({kDone});
  EXPECT_FALSE(pMissions->IsComplete(false));
  // Challenge 8 is now complete in the progress, yet the criterion has not heard of it: it counts
  // again only when an event comes in.
  ProgressTracking::ForceComplete(Gamer(), ProgressTracking::GetCriteriaIndex(XString("Challenge08Completed")));
  // Another kind's level counts nothing.
  SetMatchType(3);
  Run({kDone});
  EXPECT_FALSE(pMissions->IsComplete(false));
  SetMatchType(2);
  Run({kDone});
  EXPECT_TRUE(pMissions->IsComplete(true));

  // The names do not follow one pattern. Training inserts "Mission" before the number, campaign
  // and bonus use their bare type, and only the challenge name above ends in "Completed".
  const struct {
    const char* pszType;
    const char* pszName;
    uint32_t uMatchType;
  } aKinds[] = {{"Training", "TrainingMission03", 1}, {"Campaign", "Campaign03", 3}, {"Bonus", "Bonus03", 4}};
  for (const auto& k : aKinds) {
    auto* p = static_cast<CompleteNumMissionsCriterion*>(
        Make(std::string("CompleteNumMissions = { Type = \"") + k.pszType + "\"; Count = 1; }"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetProgressName(3), k.pszName);
    EXPECT_EQ(p->GetMatchType(), k.uMatchType);
  }
  m_Asserts.Clear();
  // An unknown type is reported but does not stop the criterion from being made. It gets
  // kNoMatchType instead of one of the four match types.
  auto* pUnknown = static_cast<CompleteNumMissionsCriterion*>(Make("CompleteNumMissions = { Type = \"Odd\"; }"));
  ASSERT_NE(pUnknown, nullptr);
  EXPECT_TRUE(m_Asserts.HasExpression("Unknown type of mission"));
  EXPECT_EQ(pUnknown->GetMatchType(), CompleteNumMissionsCriterion::kNoMatchType);
  // Only the report matters here, so the result is not kept. A missing Type has a message of its
  // own, different from that for an unknown one.
  Make("CompleteNumMissions = { Count = 1; }");
  EXPECT_TRUE(m_Asserts.HasExpression("Please make sure you've provided a 'Type'"));
}

TEST_F(CriterionKindsWorldTest, SubGoalsAreCountedOverEveryCampaignMissionWhenACampaignLevelEnds) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  m_pMilestones = new MilestoneMan;
  m_pMilestones->LoadMilestonesFrom(
      savetest::ParseTree("M = { Milestones = { GoalA = { Enabled = 1; } GoalB = { Enabled = 1; } "
                          "GoalC = { Enabled = 1; } } }")
          .Get());
  ASSERT_EQ(m_pMilestones->GetNumMilestones(), 3u);
  // GoalA belongs to mission C1 and GoalC to C2, while GoalB stays open. The total is therefore 2,
  // and it can only be reached by looking through both campaign missions.
  m_pMilestones->SetMilestoneComplete(static_cast<uint32_t>(m_pMilestones->FindMilestone("GoalA")));
  m_pMilestones->SetMilestoneComplete(static_cast<uint32_t>(m_pMilestones->FindMilestone("GoalC")));
  const auto Ended = [](uint32_t uMission) { return Step{kCE_LevelEnded, {uMission, 0, 5, 0, 0, 0, 0}}; };
  // The first row ends C1 and still completes, although C1 has only one finished sub-goal, because
  // C2's counts with it. Three are out of reach, since GoalB is open and "Nowhere" is no
  // milestone. The mission number 0xFFFFFFFF stands for a level without a mission and must not be
  // used to look one up.
  const struct {
    const char* pszName;
    const char* pszBlock;
    Step ended;
    bool bComplete;
  } aCases[] = {
      {"two of the campaign's sub-goals", "CompleteNumSubgoals = { Count = 2; }", Ended(kCampaign1), true},
      {"three asked", "CompleteNumSubgoals = { Count = 3; }", Ended(kCampaign1), false},
      {"a training level's end counts nothing", "CompleteNumSubgoals = { Count = 1; }", Ended(kTraining1), false},
      {"a multiplayer level's end counts nothing", "CompleteNumSubgoals = { Count = 1; }", Ended(0xFFFFFFFFu), false},
      {"a completed level is not an ended one", "CompleteNumSubgoals = { Count = 1; }",
       {kCE_LevelCompleted, {kCampaign1, 0, 5, 0, 0, 0, 0}}, false},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.pszName);
    Criterion* p = Make(c.pszBlock);
    ASSERT_NE(p, nullptr);
    Run({c.ended});
    EXPECT_EQ(p->IsComplete(true), c.bComplete);
  }
}

TEST_F(CriterionKindsWorldTest, GoldOnAllTrainingLevelsNeedsEveryRecordedLevelWithinItsGoldTime) {
  const struct {
    const char* pszName;
    const char* pszTraining;
    uint32_t uMission;
    float fTime;
    bool bComplete;
    bool bNewly;
  } aCases[] = {
      {"both within gold, this run too", "Training1 = { Completed = 1; MedalTime = 50.0; } "
       "Training2 = { Completed = 1; MedalTime = 90.0; }", kTraining2, 80.0f, true, true},
      {"both within gold, this run slower", "Training1 = { Completed = 1; MedalTime = 50.0; } "
       "Training2 = { Completed = 1; MedalTime = 90.0; }", kTraining2, 95.0f, true, false},
      {"the first level too slow", "Training1 = { Completed = 1; MedalTime = 61.0; } "
       "Training2 = { Completed = 1; MedalTime = 10.0; }", kTraining2, 10.0f, false, false},
      {"the second level not completed", "Training1 = { Completed = 1; MedalTime = 1.0; } "
       "Training2 = { Completed = 0; MedalTime = 1.0; }", kTraining1, 1.0f, false, false},
      {"not a training mission", "Training1 = { Completed = 1; MedalTime = 1.0; }", kCampaign1, 1.0f, false, false},
      {"no training recorded", nullptr, kTraining1, 1.0f, false, false},
  };
  for (const auto& c : aCases) {
    SCOPED_TRACE(c.pszName);
    // Every row stores the gamer again, so the training record of one row is not seen by the next.
    // A null entry gives a save without any TrainingInfo, and that must not pass as every recorded
    // level being gold.
    ASSERT_TRUE(savetest::AddGamerWith(
        kKindsGamer, c.pszTraining != nullptr ? std::string("TrainingInfo = { ") + c.pszTraining + " }" : "Other = 1;"));
    Criterion* p = Make("GetGoldOnAllTrainingLevels = { }");
    ASSERT_NE(p, nullptr);
    Run({{kCE_LevelCompleted, {c.uMission, 0, 5, 0, 0, 0, 0}, c.fTime, true}});
    // Both questions are asked, because the slower run in the second row can only be told from the
    // first by the second answer.
    EXPECT_EQ(p->IsComplete(false), c.bComplete);
    EXPECT_EQ(p->IsComplete(true), c.bNewly);
  }
  // Complete from the save: a run within gold time is not a new completion.
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer,
                                     "TrainingInfo = { Training1 = { Completed = 1; MedalTime = 1.0; } } "
                                     "Milestones = { Kinds = { GetGoldOnAllTrainingLevels1 = { Completed = true; } } }"));
  // The saved state is found under the kind's name followed by 1, which is why the block above is
  // called GetGoldOnAllTrainingLevels1.
  Criterion* p = Make("GetGoldOnAllTrainingLevels = { }");
  ASSERT_NE(p, nullptr);
  // This is asked before any event, so the completion can only have come from the save.
  ASSERT_TRUE(p->IsComplete(false));
  Run({{kCE_LevelCompleted, {kTraining1, 0, 5, 0, 0, 0, 0}, 1.0f, true}});
  EXPECT_TRUE(p->IsComplete(false));
  EXPECT_FALSE(p->IsComplete(true));
}

TEST_F(CriterionKindsWorldTest, AFullyCustomisedTeamWearsARewardInEachOfTheFiveSlots) {
  m_pRewards = new RewardsMan;
  // There is one reward for each of the five slots a team can fill. The teams below refer to them
  // by their Asset, such as "HatTop", and not by the reward's own name.
  m_pRewards->LoadRewardsFrom(savetest::ParseTree(
      "Root = { Rewards = { TopHat = { Type = \"Hat\"; Asset = \"HatTop\"; GUIName = \"g\"; } "
      "Cross = { Type = \"Gravestone\"; Asset = \"GraveCross\"; GUIName = \"g\"; } "
      "Jig = { Type = \"VictoryDance\"; Asset = \"DanceJig\"; GUIName = \"g\"; } "
      "Horn = { Type = \"Fanfare\"; Asset = \"FanHorn\"; GUIName = \"g\"; } "
      "Voice = { Type = \"SpeechBank\"; Asset = \"SpeechPosh\"; GUIName = \"g\"; } } }")
                                  .Get());
  // The four other slots always hold reward assets, so the hat alone decides whether a team is
  // fully customised.
  const auto Team = [](const char* pszName, const char* pszHat) {
    return std::string(pszName) + " = { TeamName = \"" + pszName + "\"; HeadAttachmentGID = \"" + pszHat +
           "\"; SpeechBankGID = \"SpeechPosh\"; VictoryDanceGID = \"DanceJig\"; GravestonesGID = \"GraveCross\"; "
           "FanFareGID = \"FanHorn\"; } ";
  };
  ASSERT_TRUE(savetest::AddGamerWith(
      kKindsGamer, "UserTeamList = { " + Team("Plain", "CapFlat") + Team("Posh", "HatTop") + "}"));
  uint32_t uTeams = 0;
  // The test first reads the teams back itself. If the save had not kept both, the events below
  // would fail for a reason that has nothing to do with the criterion.
  ASSERT_NE(SaveGameHelper::LoadUserTeams(kKindsGamer, uTeams), nullptr);
  ASSERT_EQ(uTeams, 2u);
  Criterion* p = Make("FullyCustomiseZarns = { }");
  ASSERT_NE(p, nullptr);
  // Index 0 is the team Plain, whose "CapFlat" is no reward's asset. Index 2 is one past the two
  // saved teams and must be ignored.
  Run({{kCE_TeamSaved, {0}}, {kCE_TeamSaved, {2}}});
  EXPECT_FALSE(p->IsComplete(false));
  // Index 1 is the team Posh, which wears a reward in all five slots. One such team is enough,
  // although Plain is still in the save.
  Run({{kCE_TeamSaved, {1}}});
  EXPECT_TRUE(p->IsComplete(true));
}

}  // namespace
}  // namespace criterion_kinds
