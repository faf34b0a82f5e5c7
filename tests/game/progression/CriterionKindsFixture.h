// The criterion kinds' table harness: each case one row, a criterion block
// and its saved node, an event script (level start, events, level end)
// delivered through the criteria manager, and what the criterion answers
// then: complete, progress, its saved node after a save, and the same after
// a reload. Shared by the kinds' test files.
#pragma once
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

namespace criterion_kinds {

inline constexpr uint64_t kKindsGamer = 0x4B1D;

// One event of a script: its id and up to seven uint32 values; with bTime,
// a level's time value ([5]) is the float fTime.
struct Step {
  uint32_t uEvent;
  std::vector<uint32_t> values;
  float fTime = 0.0f;
  bool bTime = false;
  // A position whose value goes as a bool (non-zero true); -1 for none.
  int32_t iBoolAt = -1;
};

inline Step Crate(uint32_t uKind, uint32_t uTeam) { return {kCE_CrateCollected, {uKind, uTeam, 0xFFFFFFFFu}}; }
inline Step Kill(uint32_t uZarn, uint32_t uTeam, uint32_t uActing) { return {kCE_ZarnKilled, {uZarn, uTeam, uActing, 0, 1, 11, 0}}; }
inline Step Level(uint32_t uEvent) { return {uEvent, {12, 0, 5, 0, 0, 0, 0}}; }
inline Step LevelWithTime(float fSeconds) { return {kCE_LevelCompleted, {12, 0, 5, 0, 0, 0, 0}, fSeconds, true}; }
// A vehicle of a kind destroyed by a team.
inline Step Wreck(uint32_t uKind, uint32_t uTeam) { return {kCE_VehicleDestroyed, {uKind, 0, 0, uTeam}}; }
inline Step Crafted(uint32_t uWeapon, uint32_t uTeam) { return {kCE_WeaponCrafted, {uWeapon, uTeam}}; }
inline Step Dismantled(uint32_t uWeapon, uint32_t uTeam) { return {kCE_WeaponDismantled, {uWeapon, uTeam}}; }
// Crafting started by one team while another plays.
inline Step CraftStart(uint32_t uCrafter, uint32_t uPlaying) { return {kCE_CraftingStarted, {0, uCrafter, uPlaying}}; }
inline Step Enter(uint32_t uVehicle, uint32_t uTeam) { return {kCE_VehicleEntered, {0, uVehicle, uTeam, 1}}; }
// A building entered by a team, with the world's number of buildings.
inline Step Building(uint32_t uTeam, uint32_t uBuilding, uint32_t uCount) {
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
  std::vector<uint32_t> vehicleKinds = {};  // the kinds of the first of them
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
  static void OpenMatch(uint32_t uVehicles, const std::vector<uint32_t>& vehicleKinds = {}) {
    if (MatchSpec::IsAlive()) MatchSpec::Kill();
    matchspec_test::OpenThreeTeamsTwoAlliances(2);
    MatchSpec::SetTeamAICharacter(2, "Tapezarn");
    MatchSpec::SetNumVehicles(uVehicles);
    for (uint32_t u = 0; u < vehicleKinds.size() && u < uVehicles; ++u) MatchSpec::SetVehicleID(u, vehicleKinds[u]);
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
      static const bool kBools[2] = {false, true};
      if (step.iBoolAt >= 0 && static_cast<size_t>(step.iBoolAt) < step.values.size() && step.iBoolAt < 7)
        aValues[step.iBoolAt] = {CriterionValue::kCVT_bool, &kBools[step.values[static_cast<size_t>(step.iBoolAt)] != 0]};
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

  // Runs one row: the criterion from its block and saved node, the script,
  // then completion, progress, the saved node and a reload.
  void RunCase(const KindCase& c) {
    SCOPED_TRACE(c.pszName);
    OpenMatch(c.uVehicles, c.vehicleKinds);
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
      // The mission kinds keep no completed flag of their own.
      EXPECT_EQ(pNode->FindChild("Completed") == nullptr,
                pCriterion->GetType() == kCT_CurrentMission || pCriterion->GetType() == kCT_MissionComplete);
    }
    // A reload reads the same completion back, not as new.
    Criterion* pReloaded = Make(c.pszBlock);
    ASSERT_NE(pReloaded, nullptr);
    EXPECT_EQ(pReloaded->IsComplete(false), c.bComplete);
    EXPECT_FALSE(pReloaded->IsComplete(true));
  }
  void RunCases(const std::vector<KindCase>& cases) {
    for (const KindCase& c : cases) RunCase(c);
  }

  QebAssertCapture m_Asserts;
  QebPtr<CriteriaMan> m_pCriteria;
};

}  // namespace criterion_kinds
