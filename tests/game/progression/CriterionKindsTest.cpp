// The criterion kinds, each case one row: a criterion block and its saved
// node, an event script (level start, events, level end) delivered through
// the criteria manager, and what the criterion answers then: complete,
// progress, its saved node after a save, and the same after a reload.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "game/equipment/EquipEnum.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/progression/CrateCollectedCriterion.h"
#include "game/progression/CriteriaMan.h"
#include "game/progression/CurrentMissionCriterion.h"
#include "game/progression/DestroyAllVehiclesCriterion.h"
#include "game/progression/KillNumZarnsCriterion.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGame.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/MatchSpecSetup.h"
#include "tests/support/TestCriteria.h"

namespace {

constexpr uint64_t kKindsGamer = 0x4B1D;

// One event of a script: its id and up to seven uint32 values; with bTime,
// a level's time value ([5]) is the float fTime.
struct Step {
  uint32_t uEvent;
  std::vector<uint32_t> values;
  float fTime = 0.0f;
  bool bTime = false;
};

Step Crate(uint32_t uKind, uint32_t uTeam) { return {kCE_CrateCollected, {uKind, uTeam, 0xFFFFFFFFu}}; }
Step Kill(uint32_t uZarn, uint32_t uTeam, uint32_t uActing) { return {kCE_ZarnKilled, {uZarn, uTeam, uActing, 0, 1, 11, 0}}; }
Step Level(uint32_t uEvent) { return {uEvent, {12, 0, 5, 0, 0, 0, 0}}; }
Step LevelWithTime(float fSeconds) { return {kCE_LevelCompleted, {12, 0, 5, 0, 0, 0, 0}, fSeconds, true}; }
// A vehicle of a kind destroyed by a team.
Step Wreck(uint32_t uKind, uint32_t uTeam) { return {kCE_VehicleDestroyed, {uKind, 0, 0, uTeam}}; }
Step Crafted(uint32_t uWeapon, uint32_t uTeam) { return {kCE_WeaponCrafted, {uWeapon, uTeam}}; }
Step Dismantled(uint32_t uWeapon, uint32_t uTeam) { return {kCE_WeaponDismantled, {uWeapon, uTeam}}; }
// Crafting started by one team while another plays.
Step CraftStart(uint32_t uCrafter, uint32_t uPlaying) { return {kCE_CraftingStarted, {0, uCrafter, uPlaying}}; }
Step Enter(uint32_t uVehicle, uint32_t uTeam) { return {kCE_VehicleEntered, {0, uVehicle, uTeam, 1}}; }
// A building entered by a team, with the world's number of buildings.
Step Building(uint32_t uTeam, uint32_t uBuilding, uint32_t uCount) {
  return {kCE_BuildingEntered, {0, uTeam, uBuilding, uCount}};
}

struct KindCase {
  const char* pszName;
  const char* pszBlock;  // the criterion's block, its name the kind
  const char* pszSaved;  // the saved node's contents, or null for none
  std::vector<Step> script;
  bool bComplete;
  bool bNewly;
  uint32_t uCurrent;  // progress, for the kinds that count
  uint32_t uMaximum;
  const char* pszSavedKey;  // a key of the saved node after the save, and its value
  const char* pszSavedValue;
  uint32_t uVehicles = 0;  // the match's vehicles
};

// The gamer's team 0 and team 1 are one alliance, the computer's team 2 the
// other.
class CriterionKindsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SaveGame::Shutdown();
    SaveGame::Initialise();
    OpenMatch(0);
    UserMan::GetInstance()->Clear();
    UserMan::GetInstance()->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kKindsGamer), 0));
    UserMan::GetInstance()->SetPeep(1, true, Sibling(QebPlatform::Gamer::CreateLocal(0x777), 0));
    UserMan::GetInstance()->SetPrimaryPeep(0);
    UserMan::SetTeamPeep(0, 0);
    UserMan::SetTeamPeep(1, 1);
    m_pCriteria = new CriteriaMan;
  }
  void TearDown() override {
    m_pCriteria = nullptr;
    UserMan::GetInstance()->Clear();
    if (MatchSpec::IsAlive()) MatchSpec::Kill();
    SaveGame::Shutdown();
  }
  QebPlatform::Gamer Gamer() const { return QebPlatform::Gamer::CreateLocal(kKindsGamer); }
  static void OpenMatch(uint32_t uVehicles) {
    if (MatchSpec::IsAlive()) MatchSpec::Kill();
    matchspec_test::OpenThreeTeamsTwoAlliances(2);
    MatchSpec::SetTeamAICharacter(2, "Tapezarn");
    MatchSpec::SetNumVehicles(uVehicles);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
  }
  // The criterion made from its block for the gamer, with the gamer's save.
  Criterion* Make(const std::string& strBlock) {
    m_pCriteria->RemoveAllGamers();
    QebPtr<QebScript::Datum> pBlock = test_criteria::ParseBlock(strBlock);
    const int32_t iSlot = m_pCriteria->AddCriterion(Gamer(), "Milestones", "Kinds", 1, pBlock.Get(), -1);
    m_pCriteria->InitialiseGamer(Gamer());
    m_pCriteria->LogicalUpdate(1.0f / 60.0f);
    const CriteriaMan::GamerCriteria* pRecord = m_pCriteria->FindGamer(Gamer());
    return pRecord != nullptr ? pRecord->Get(iSlot) : nullptr;
  }
  void Run(const std::vector<Step>& script) {
    for (const Step& step : script) {
      CriterionValue aValues[7];
      for (size_t u = 0; u < step.values.size() && u < 7; ++u) aValues[u] = {CriterionValue::kCVT_uint32, &step.values[u]};
      if (step.bTime && step.values.size() > 5) aValues[5] = {CriterionValue::kCVT_float32, &step.fTime};
      m_pCriteria->SendEvent(Gamer(), step.uEvent, aValues, static_cast<uint32_t>(std::min<size_t>(step.values.size(), 7)));
      m_pCriteria->LogicalUpdate(1.0f / 60.0f);
    }
  }
  static void Progress(const Criterion& criterion, uint32_t& uCurrent, uint32_t& uMaximum) {
    CriterionValue current, maximum;
    criterion.GetProgress(current, maximum);
    uCurrent = current.m_eType == CriterionValue::kCVT_uint32 ? *current.GetUint32()
                                                               : static_cast<uint32_t>(*current.GetBool());
    uMaximum = maximum.m_eType == CriterionValue::kCVT_uint32 ? *maximum.GetUint32()
                                                               : static_cast<uint32_t>(*maximum.GetBool());
  }

  QebAssertCapture m_Asserts;
  QebPtr<CriteriaMan> m_pCriteria;
};

TEST_F(CriterionKindsTest, EachCaseRunsItsScriptAndSurvivesASaveAndAReload) {
  const auto uBazooka = static_cast<uint32_t>(EquipEnum::FindEquipID("Bazooka"));
  const auto uOther = static_cast<uint32_t>(EquipEnum::FindEquipID("Grenade"));
  ASSERT_NE(uBazooka, uOther);
  const KindCase aCases[] = {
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
  };
  for (const KindCase& c : aCases) {
    SCOPED_TRACE(c.pszName);
    OpenMatch(c.uVehicles);
    const std::string strSaved = c.pszSaved != nullptr ? std::string("Milestones = { Kinds = { ") +
                                                             (std::string(c.pszBlock).substr(0, std::string(c.pszBlock).find(' '))) +
                                                             "1 = { " + c.pszSaved + " } } }"
                                                       : std::string("Other = 1;");
    ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, strSaved));
    Criterion* pCriterion = Make(c.pszBlock);
    ASSERT_NE(pCriterion, nullptr);
    Run(c.script);
    EXPECT_EQ(pCriterion->IsComplete(false), c.bComplete);
    EXPECT_EQ(pCriterion->IsComplete(true), c.bNewly);
    uint32_t uCurrent = 0, uMaximum = 0;
    Progress(*pCriterion, uCurrent, uMaximum);
    EXPECT_EQ(uCurrent, c.uCurrent);
    EXPECT_EQ(uMaximum, c.uMaximum);
    m_pCriteria->WriteChangedStates();
    const XString strName = pCriterion->GetName();
    const QebScript::Datum* pNode =
        SaveGameHelper::GetNestedDatum(kKindsGamer, "Milestones", "Kinds", strName.c_str());
    if (c.pszSavedKey == nullptr) {
      EXPECT_EQ(pNode, nullptr);
    } else {
      ASSERT_NE(pNode, nullptr);
      const QebScript::Datum* pKey = pNode->FindChild(c.pszSavedKey);
      ASSERT_NE(pKey, nullptr);
      EXPECT_STREQ(pKey->GetValueText(), c.pszSavedValue);
      // The mission kind keeps no completed flag of its own.
      EXPECT_EQ(pNode->FindChild("Completed") == nullptr, pCriterion->GetType() == kCT_CurrentMission);
    }
    // A reload reads the same completion back, not as new.
    Criterion* pReloaded = Make(c.pszBlock);
    ASSERT_NE(pReloaded, nullptr);
    EXPECT_EQ(pReloaded->IsComplete(false), c.bComplete);
    EXPECT_FALSE(pReloaded->IsComplete(true));
  }
}

TEST_F(CriterionKindsTest, AnEventValueOutOfRangeIsIgnoredWithOneReportPerCriterion) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  auto* pKills = static_cast<KillNumZarnsCriterion*>(Make("KillTotalNumZarns = { NumKills = 1; }"));
  ASSERT_NE(pKills, nullptr);
  m_Asserts.Clear();
  Run({Kill(4, 99, 0), Kill(4, 2, 0xFFFFFFFFu), {kCE_ZarnKilled, {4}}});
  EXPECT_EQ(pKills->GetKills(), 0u);
  uint32_t uReports = 0;
  for (const QebAssertRecord& r : m_Asserts.Records())
    uReports += r.strExpression.find("out of range") != std::string::npos ? 1u : 0u;
  EXPECT_EQ(uReports, 1u);
  Run({Kill(4, 2, 0)});
  EXPECT_TRUE(pKills->IsComplete(true));
}

TEST_F(CriterionKindsTest, CrateKindNamesIgnoreLetterCase) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  const struct {
    const char* pszType;
    uint32_t uKind;
  } aCases[] = {{"Weapon", 1}, {"UTILITY", 2}, {"health", 3}, {"Cog", 4}, {"vehicle", 5}, {"gold", 6}};
  for (const auto& c : aCases) {
    auto* pCrates =
        static_cast<CrateCollectedCriterion*>(Make(std::string("CrateCollected = { Count = 1; Type = \"") + c.pszType + "\"; }"));
    ASSERT_NE(pCrates, nullptr);
    EXPECT_EQ(pCrates->GetCrateKind(), c.uKind) << c.pszType;
  }
}

}  // namespace

namespace {

// A level's time of another type than a float is reported and skipped; a
// vehicle wrecked by a team beyond the match's is ignored with the index
// report; the vehicle kinds' names ignore letter case.
TEST_F(CriterionKindsTest, AWrongTimeTypeAndAStrangeTeamAreReportedAndSkipped) {
  ASSERT_TRUE(savetest::AddGamerWith(kKindsGamer, "Other = 1;"));
  Criterion* pTime = Make("CompleteLevelWithTimeLeft = { Seconds = 1.0; }");
  ASSERT_NE(pTime, nullptr);
  m_Asserts.Clear();
  Run({Level(kCE_LevelCompleted)});  // [5] a uint32
  EXPECT_FALSE(pTime->IsComplete(false));
  EXPECT_TRUE(m_Asserts.HasExpression("kCVT_float32"));

  OpenMatch(1);
  auto* pWrecks = static_cast<DestroyAllVehiclesCriterion*>(Make("DestroyAllVehicles = { }"));
  ASSERT_NE(pWrecks, nullptr);
  m_Asserts.Clear();
  Run({Level(kCE_LevelStarted), Wreck(1, 7), Level(kCE_LevelCompleted)});
  EXPECT_FALSE(pWrecks->IsComplete(false));
  EXPECT_TRUE(m_Asserts.HasExpression("out of range"));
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
