/*
 * Exercises TeamLogic on bare records without a match, in a round of three alliances with one
 * creature each, and over the turn order of four alliances. The two match fixtures open MatchSpec
 * for edit, fill it and lock it before a TeamLogic is initialised, since Initialize reads the
 * finished match and has to run inside a logical update scope. The current team is taken from
 * BaseTurnStats, a peer's surrender arrives through NetGame, and announcements end up in the queue
 * of CommentaryMan. Refusals are checked from two sides: the assert that was raised and the state
 * that stayed as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/match/BaseTurnStats.h"
#include "game/netplay/NetGame.h"
#include "game/teams/TeamLogic.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "game/audio/CommentaryMan.h"
#include "game/match/BaseRoundStats.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/gui/GuiTestTexts.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Outside a round there is no match: every team record is empty but real,
// which is all the ammunition, delays and slots need.
struct TeamLogicFixture : ::testing::Test {
  QebPtr<TeamLogic> pTeams = new TeamLogic();
  std::vector<uint8_t> Save() {
    // SaveData takes a bare pointer and no length, so the buffer must be large enough beforehand;
    // 4096 bytes are added on top of the reported size.
    std::vector<uint8_t> bytes(pTeams->GetDataSize() + 4096);
    pTeams->SaveData(bytes.data());
    return bytes;
  }
};

TEST_F(TeamLogicFixture, TheBlockKeepsItsPaddingAsConstructed) {
  const std::vector<uint8_t> bytes = Save();
  const TeamLogic::TeamData& data = pTeams->GetData();
  const uint8_t* pBytes = reinterpret_cast<const uint8_t*>(&data);
  for (uint32_t t = 0; t < 6; ++t) {
    // A head of 52 bytes is followed by records of 664 bytes, so team 1 starts at byte 716 and
    // team 2 at 1380.
    const uint32_t uRecord = 52 + t * 664;
    // Bytes 601 to 603 and 662 to 663 of a record are padding. A save copies them along with the
    // fields, so their value becomes part of the block.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(pBytes[uRecord + 601 + i], 0xCD) << t;
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(pBytes[uRecord + 662 + i], 0xCD) << t;
  }
  // The saved block begins with the raw TeamData, so offsets worked out for the structure are also
  // valid in a saved buffer. The restore test below relies on that.
  EXPECT_EQ(std::memcmp(bytes.data(), pBytes, sizeof(TeamLogic::TeamData)), 0);
}

TEST_F(TeamLogicFixture, AmmunitionCapsAtNineAndUnlimitedStays) {
  const struct {
    const char* pszWhat;
    uint8_t uStart, uAdd, uResult;
    bool bNew;
  } kAdds[] = {{"3 on 8", 8, 3, 9, true}, {"255 on 4", 4, 255, 255, true}, {"2 on 255", 255, 2, 255, false},
               {"254 on 0", 0, 254, 9, true}};
  // A count of 255 means unlimited: adding it makes any count unlimited, and adding to it changes
  // nothing and marks nothing as new. Other sums stop at 9, so 8 + 3 gives 9 and so does 0 + 254.
  for (const auto& c : kAdds) {
    pTeams->SetAmmo(1, 4, c.uStart);
    // Clears a mark left by SetAmmo or by the row before, so that the mark read below can only
    // come from AddAmmo.
    pTeams->ClearEquipNew(1, 4);
    pTeams->AddAmmo(1, 4, c.uAdd);
    EXPECT_EQ(pTeams->GetAmmo(1, 4), c.uResult) << c.pszWhat;
    EXPECT_EQ(pTeams->IsEquipNew(1, 4), c.bNew) << c.pszWhat;
  }
  pTeams->SetAmmo(1, 4, 12);
  EXPECT_EQ(pTeams->GetAmmo(1, 4), 9);
  pTeams->SetAmmo(1, 4, 3);
  // Taking 5 from 3 stops at 0 instead of wrapping round the unsigned count.
  pTeams->SubtractAmmo(1, 4, 5);
  EXPECT_EQ(pTeams->GetAmmo(1, 4), 0);
  QebAssertCapture capture;
  // Team 6 is one past the last record. Each of these two calls raises one assert.
  pTeams->AddAmmo(6, 4, 1);
  pTeams->AddAmmo(1, 126, 1);
  EXPECT_EQ(capture.Count(), 2u);
}

TEST_F(TeamLogicFixture, DelaysCountDownAndAnnounceTheLowestFreed) {
  pTeams->SetAmmo(0, 3, 1);
  pTeams->SetAmmo(0, 7, 1);
  pTeams->SetEquipDelay(0, 3, 1);
  pTeams->SetEquipDelay(0, 7, 1);
  pTeams->SetAmmo(0, 9, 1);
  // A delay of 255 is not counted down: it still reads 255 after the release, and equipment 9 is
  // never the one announced.
  pTeams->SetEquipDelay(0, 9, 255);
  EXPECT_FALSE(pTeams->IsEquipAvailable(0, 3));
  // Both delays of 1 reach 0 in this call. Only the lower index is returned, but equipment 7 is
  // freed as well.
  EXPECT_EQ(pTeams->ReleaseDelays(0), 3);
  EXPECT_TRUE(pTeams->IsEquipAvailable(0, 3));
  EXPECT_TRUE(pTeams->IsEquipAvailable(0, 7));
  EXPECT_EQ(pTeams->GetEquipDelay(0, 9), 255);
  // Only a delay that reaches 0 in this very call counts, so equipment freed earlier is not
  // returned again.
  EXPECT_EQ(pTeams->ReleaseDelays(0), -1);
}

TEST_F(TeamLogicFixture, UpgradeSlotsAndThePendingPreview) {
  // A team outside the match has its slots cleared to {0, 0}: cancelling
  // those crafts empties them.
  for (int32_t i = 0; i < 5; ++i) pTeams->CancelUpgradedWeapon(2, 0);
  EXPECT_EQ(pTeams->GetFreeUpgradeSlot(2), 0);
  // The craft takes the lowest free slot at once, but the slot is not ready until the craft is
  // completed.
  pTeams->AddUpgradedWeapon(2, 50);
  EXPECT_EQ(pTeams->GetUpgradeSlotEquip(2, 0), 50);
  EXPECT_FALSE(pTeams->IsUpgradeSlotReady(2, 0));
  pTeams->CompleteUpgradedWeapon(2, 50);
  EXPECT_TRUE(pTeams->HasUpgradedWeapon(2, 50));
  pTeams->AddUpgradedWeapon(2, 50);
  pTeams->CompleteUpgradedWeapon(2, 50);  // one ready slot stays, the other frees
  EXPECT_EQ(pTeams->GetUpgradeSlotEquip(2, 1), TeamLogic::kEquip_Nothing);
  EXPECT_EQ(pTeams->GetFreeUpgradeSlot(2), 1);
  // A pending craft is a preview laid over slot 1: reading the slot shows equipment 60 as not
  // ready, although no craft was added. ClearPendingCraft takes the preview away.
  pTeams->SetPendingCraft(2, 60, 1);
  EXPECT_EQ(pTeams->GetUpgradeSlotEquip(2, 1), 60);
  EXPECT_FALSE(pTeams->IsUpgradeSlotReady(2, 1));
  pTeams->ClearPendingCraft();
  EXPECT_FALSE(pTeams->HasPendingCraft());
  // A value of -1 in either argument gives -1 back.
  EXPECT_EQ(pTeams->GetZarnIndex(-1, 0), -1);
  EXPECT_EQ(pTeams->GetZarnIndex(0, -1), -1);
}

TEST_F(TeamLogicFixture, ARestoredBlockOutOfRangeIsRefusedWhole) {
  pTeams->SetAmmo(0, 5, 4);
  const std::vector<uint8_t> bytes = Save();
  // Changed after the save, so the 4 read below can only come from the restored block.
  pTeams->SetAmmo(0, 5, 1);
  pTeams->RestoreData(bytes.data());
  EXPECT_EQ(pTeams->GetAmmo(0, 5), 4);
  // Unit count 49 in team 3, then alliance 7: both refused whole.
  for (const uint32_t uOffset : {52u + 3u * 664u + 4u, 0u}) {
    std::vector<uint8_t> bad = bytes;
    // The value goes to byte 4 of team 3's record, at 52 + 1992 + 4 = 2048, in the first round and
    // to the first byte of the block in the second.
    bad[uOffset] = 49;
    bad[52 + 349 + 5] = 7;  // team 0's ammunition of equipment 5: nothing may be taken
    QebAssertCapture capture;
    pTeams->RestoreData(bad.data());
    // The count is still the 4 of the good restore and not the 7 written above: one bad value
    // elsewhere in the block keeps even team 0's data from being taken.
    EXPECT_EQ(pTeams->GetAmmo(0, 5), 4) << uOffset;
    EXPECT_EQ(capture.Count(), 1u);
  }
  // A peer's surrender of a team the match does not have is ignored.
  QebAssertCapture capture;
  pTeams->ApplyNetworkSurrender(7);
  EXPECT_FALSE(pTeams->IsTeamOut(0));
}

}  // namespace

namespace {

// A match of three teams of one creature, each its own alliance, with turn
// statistics.
struct TeamLogicMatchFixture : ::testing::Test {
  void SetUp() override {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(3);
    MatchSpec::SetNumAlliances(3);
    for (uint32_t t = 0; t < 3; ++t) {
      MatchSpec::SetTeamZarnCount(t, 1);
      MatchSpec::SetNumAllianceTeams(t, 1);
      MatchSpec::SetAllianceTeam(t, 0, t);
    }
    // Editing ends before the match is locked, and the objects created below see only the locked
    // match.
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    // Tests choose the current team through these statistics, and LogicUpdate acts on that choice,
    // so they are set up before the team logic.
    pStats = new BaseTurnStats;
    pStats->Initialize();
    pTeams = new TeamLogic;
    // Initialize may draw from the logical random generator, as the shuffle tests further down
    // show. The scope lasts until SetUp returns.
    TaskManager::LogicalUpdateScope logical;
    pTeams->Initialize();
  }
  void TearDown() override {
    // Called after every test, including those that never started a network game. The rest is
    // released in the reverse order of SetUp, so the match outlives the objects that read it.
    NetGame::Shutdown();
    pTeams = nullptr;
    pStats = nullptr;
    MatchSpec::Kill();
  }
  QebPtr<BaseTurnStats> pStats;
  QebPtr<TeamLogic> pTeams;
};

TEST_F(TeamLogicMatchFixture, APeersSurrenderIsAppliedAtTheNextLogicUpdateAndABadIndexIsIgnored) {
  // Outside network play a surrender message goes to nobody.
  NetGame::SendSurrender(1);
  pTeams->LogicUpdate(0.0f);
  EXPECT_FALSE(pTeams->IsTeamOut(1));

  NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
  // In a network game the sender's own team logic picks the message up too, at its next
  // LogicUpdate. The reason read below shows that the surrender came by the receiving path.
  NetGame::SendSurrender(1);
  pTeams->LogicUpdate(1.0f / 60.0f);
  EXPECT_TRUE(pTeams->IsTeamOut(1));
  EXPECT_EQ(pTeams->GetLastKnockOutReason(), "NetRecvSurrender");
  EXPECT_TRUE(pStats->IsTurnTimerRunning());
  pTeams->LogicUpdate(2.0f / 60.0f);  // taken once
  EXPECT_FALSE(pTeams->IsTeamOut(2));

  QebAssertCapture asserts;
  NetGame::SendSurrender(3);  // the match has teams 0 to 2
  pTeams->LogicUpdate(3.0f / 60.0f);
  // The index equals the number of teams, the smallest value the check refuses. The two teams
  // still playing stay in.
  EXPECT_TRUE(asserts.HasExpression("uSurrenderingTeam < MatchSpec::GetNumTeams()"));
  EXPECT_FALSE(pTeams->IsTeamOut(0));
  EXPECT_FALSE(pTeams->IsTeamOut(2));
}

TEST_F(TeamLogicMatchFixture, ACraftedWeaponUsedUpLeavesTheCurrentTeamsSlot) {
  const int32_t iCrafted = EquipEnum::kEquip_StickyGrenade;
  ASSERT_TRUE(EquipEnum::IsCraftedVariant(iCrafted));
  // Teams 0 and 2 start alike, each with the weapon ready and one piece of ammunition, so being
  // the current team is the only difference between them.
  for (uint32_t t : {0u, 2u}) {
    pTeams->AddUpgradedWeapon(t, iCrafted);
    pTeams->CompleteUpgradedWeapon(t, iCrafted);
    pTeams->SetAmmo(t, iCrafted, 1);
  }
  pStats->SetCurrentTeamIndex(2);
  pTeams->LogicUpdate(0.0f);
  EXPECT_TRUE(pTeams->HasUpgradedWeapon(2, iCrafted));  // ammunition left
  pTeams->SubtractAmmo(0, iCrafted, 1);
  pTeams->SubtractAmmo(2, iCrafted, 1);
  // The update looks at the current team's ready slots and empties one whose weapon has no
  // ammunition left. Team 0 is just as empty-handed but is not looked at.
  pTeams->LogicUpdate(1.0f / 60.0f);
  EXPECT_FALSE(pTeams->HasUpgradedWeapon(2, iCrafted));
  EXPECT_EQ(pTeams->GetFreeUpgradeSlot(2), 0);
  EXPECT_TRUE(pTeams->HasUpgradedWeapon(0, iCrafted));  // not the current team: left for its turn
  // A craft still in progress keeps its slot.
  pTeams->AddUpgradedWeapon(2, iCrafted);
  pTeams->LogicUpdate(2.0f / 60.0f);
  // The ammunition was used up above, yet the slot stays because the weapon in it is not ready.
  // Without that exception a craft would be lost before it could be completed.
  EXPECT_EQ(pTeams->GetUpgradeSlotEquip(2, 0), iCrafted);
}

// Teams and alliances are counted by their units as they stand: living
// ones, and turnable ones (alive and taking turns) for who can still be
// given a turn.
TEST_F(TeamLogicMatchFixture, TeamsAndAlliancesAreCountedByTheirLivingAndTurnableUnits) {
  ASSERT_EQ(MatchSpec::GetNumAlliances(), 3u);
  const struct {
    const char* pszWhat;
    // One flag for each team, which is enough because each team has a single creature.
    bool abAlive[3], abTakes[3], abOut[3];
    // Each alliance is one team here, so alliance counts match team counts. Taking turns matters
    // only to the turnable ones: with team 2 taking no turns, 3 teams live and 3 alliances are in
    // play, but only 2 can be given a turn.
    uint32_t uLiving, uTurnable, uAlliancesTurnable, uAlliancesInPlay;
  } kCases[] = {
      {"all play", {true, true, true}, {true, true, true}, {false, false, false}, 3, 3, 3, 3},
      {"team 1 dead", {true, false, true}, {true, true, true}, {false, false, false}, 2, 2, 2, 2},
      {"team 2 takes no turns", {true, true, true}, {true, true, false}, {false, false, false}, 3, 2, 2, 3},
      // A surrendered team's creatures leave play with it (as the creature
      // manager marks them).
      {"team 0 surrendered", {true, true, true}, {true, true, true}, {true, false, false}, 2, 2, 2, 2},
      {"none left", {false, false, false}, {true, true, true}, {false, false, false}, 0, 0, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    // Releases the old object first. Assigning the new one directly would construct it while the
    // old one still exists. A fresh object for each row also keeps a surrender from carrying over
    // into the next.
    pTeams = nullptr;
    pTeams = new TeamLogic;
    {
      TaskManager::LogicalUpdateScope logical;
      pTeams->Initialize();
    }
    for (uint32_t t = 0; t < 3; ++t) {
      pTeams->SetUnitAlive(t, 0, c.abAlive[t]);
      pTeams->SetUnitTakesTurns(t, 0, c.abTakes[t]);
      if (c.abOut[t]) pTeams->Surrender(t, "UI_Surrender");
    }
    EXPECT_EQ(pTeams->CountTeamsWithLivingUnits(), c.uLiving);
    // The two counts add up to the three teams of the match, not to the six records in the block.
    EXPECT_EQ(pTeams->CountTeamsWithoutLivingUnits(), 3 - c.uLiving);
    EXPECT_EQ(pTeams->CountTeamsWithTurnableUnits(), c.uTurnable);
    EXPECT_EQ(pTeams->CountTeamsWithoutTurnableUnits(), 3 - c.uTurnable);
    EXPECT_EQ(pTeams->CountAlliancesWithTurnableUnits(), c.uAlliancesTurnable);
    EXPECT_EQ(pTeams->CountAlliancesWithoutTurnableUnits(), 3 - c.uAlliancesTurnable);
    EXPECT_EQ(pTeams->CountAlliancesInPlay(), c.uAlliancesInPlay);
  }
}

// A creature as the selection sees it: its team and its unit in the team.
class TeamLogicTestCreature : public DestructibleEntity {
 public:
  TeamLogicTestCreature(int32_t iTeam, int32_t iUnit) : m_iTeam(iTeam), m_iUnit(iUnit) {}
  int32_t GetTeamIndex() override { return m_iTeam; }
  int32_t GetUnitIndex() override { return m_iUnit; }

 private:
  int32_t m_iTeam, m_iUnit;
};

// The current team's operations act on the team whose turn it is and on
// nothing while no team plays; a creature can be picked only in its own
// team's turn, alive, taking turns and not locked.
TEST_F(TeamLogicMatchFixture, TheCurrentTeamsEquipmentAndSelectionFollowTheTurn) {
  const int32_t iGrenade = EquipEnum::kEquip_Grenade;
  // All teams start from the same values, so a change made to the wrong team would show.
  for (uint32_t t = 0; t < 3; ++t) {
    pTeams->SetAmmo(t, iGrenade, 4);
    pTeams->SetEquipDelay(t, iGrenade, 0);
  }
  // With no team playing, kNoTeam must not be used as an index into the records: the four calls
  // below have to return without writing.
  pStats->SetCurrentTeamIndex(BaseTurnStats::kNoTeam);
  pTeams->AddCurrentTeamAmmo(iGrenade, 2);
  pTeams->SetCurrentTeamAmmo(iGrenade, 1);
  pTeams->SubtractCurrentTeamAmmo(iGrenade, 1);
  pTeams->SetCurrentTeamEquipDelay(iGrenade, 3);
  for (uint32_t t = 0; t < 3; ++t) {
    EXPECT_EQ(pTeams->GetAmmo(t, iGrenade), 4) << t;
    EXPECT_EQ(pTeams->GetEquipDelay(t, iGrenade), 0) << t;
  }
  pStats->SetCurrentTeamIndex(1);
  // Traced for team 1: 4 + 3 = 7, then 7 - 5 = 2, and a set to 12 is cut to 9, the same cap as in
  // the calls that name a team.
  pTeams->AddCurrentTeamAmmo(iGrenade, 3);
  EXPECT_EQ(pTeams->GetAmmo(1, iGrenade), 7);
  pTeams->SubtractCurrentTeamAmmo(iGrenade, 5);
  EXPECT_EQ(pTeams->GetAmmo(1, iGrenade), 2);
  pTeams->SetCurrentTeamAmmo(iGrenade, 12);
  EXPECT_EQ(pTeams->GetAmmo(1, iGrenade), 9);
  pTeams->SetCurrentTeamEquipDelay(iGrenade, 2);
  EXPECT_EQ(pTeams->GetEquipDelay(1, iGrenade), 2);
  EXPECT_EQ(pTeams->GetCurrentTeamEquipDelay(iGrenade), 2);
  // Ammunition alone is not enough: nine grenades are left, but a delay of 2 keeps them out of
  // use.
  EXPECT_FALSE(pTeams->IsEquipAvailable(1, iGrenade));
  for (uint32_t t : {0u, 2u}) {
    EXPECT_EQ(pTeams->GetAmmo(t, iGrenade), 4) << t;
    EXPECT_EQ(pTeams->GetEquipDelay(t, iGrenade), 0) << t;
  }

  QebPtr<TeamLogicTestCreature> pOwn = new TeamLogicTestCreature(1, 0);
  QebPtr<TeamLogicTestCreature> pOther = new TeamLogicTestCreature(2, 0);
  QebPtr<TeamLogicTestCreature> pNoTeam = new TeamLogicTestCreature(-1, 0);
  // Team 1 is playing, so of the creatures only its own passes. Team -1 stands for a creature
  // without a team, and a null creature is refused as well.
  EXPECT_TRUE(pTeams->CanSelectZarn(pOwn.Get()));
  EXPECT_FALSE(pTeams->CanSelectZarn(pOther.Get()));
  EXPECT_FALSE(pTeams->CanSelectZarn(pNoTeam.Get()));
  EXPECT_FALSE(pTeams->CanSelectZarn(nullptr));
  // The arguments are the lock state, the team and the unit. The creature that passed a moment ago
  // is now refused with nothing else changed.
  pTeams->SetUnitSelectLocked(true, 1, 0);
  EXPECT_FALSE(pTeams->CanSelectZarn(pOwn.Get()));
}

// The "new" marks of ingredients and the last crafted equipment are kept
// per team; a bad team or type is reported and changes nothing.
TEST_F(TeamLogicMatchFixture, IngredientMarksAndTheLastCraftedEquipmentRefuseBadIndices) {
  pTeams->SetIngredientNew(2, 3);
  EXPECT_TRUE(pTeams->IsIngredientNew(2, 3));
  EXPECT_FALSE(pTeams->IsIngredientNew(1, 3));
  pTeams->ClearIngredientNew(2, 3);
  EXPECT_FALSE(pTeams->IsIngredientNew(2, 3));
  EXPECT_EQ(pTeams->GetLastCraftedEquip(0), TeamLogic::kEquip_Nothing);
  pTeams->SetLastCraftedEquip(0, EquipEnum::kEquip_StickyGrenade);
  EXPECT_EQ(pTeams->GetLastCraftedEquip(0), EquipEnum::kEquip_StickyGrenade);
  // Team 6 has no record, and the answer is the same as for a team without room.
  EXPECT_FALSE(pTeams->HasFreeUpgradeSlot(6));
  EXPECT_TRUE(pTeams->HasFreeUpgradeSlot(0));
  // The same weapon fills all the slots, because adding a craft does not look for an earlier one
  // of its type.
  for (uint32_t s = 0; s < TeamLogic::kMaxUpgradedWeaponTypes; ++s)
    pTeams->AddUpgradedWeapon(0, EquipEnum::kEquip_StickyGrenade);
  EXPECT_FALSE(pTeams->HasFreeUpgradeSlot(0));

  const struct {
    const char* pszExpression;
    // The lambdas capture nothing and so convert to plain function pointers, which lets each row
    // carry its own call.
    void (*pfnCall)(TeamLogic&);
  } kBad[] = {
      {"type < CraftingIngredients::Type::kCount", [](TeamLogic& r) { r.SetIngredientNew(0, 4); }},
      {"uTeamIndex < kMaxTeamsPerRound", [](TeamLogic& r) { r.SetIngredientNew(6, 0); }},
      {"uTeamIndex < kMaxTeamsPerRound", [](TeamLogic& r) { r.SetLastCraftedEquip(6, 1); }},
      {"EquipID < kEquip_Max", [](TeamLogic& r) { r.SetLastCraftedEquip(1, TeamLogic::kEquip_Max); }},
  };
  for (const auto& c : kBad) {
    SCOPED_TRACE(c.pszExpression);
    QebAssertCapture asserts;
    c.pfnCall(*pTeams);
    EXPECT_TRUE(asserts.HasExpression(c.pszExpression));
  }
  // The refused calls must leave no trace, neither in the records they named nor in the marks of
  // the four valid types.
  EXPECT_EQ(pTeams->GetLastCraftedEquip(1), TeamLogic::kEquip_Nothing);
  for (uint32_t k = 0; k < TeamLogic::kIngredientTypes; ++k) EXPECT_FALSE(pTeams->IsIngredientNew(0, k)) << k;
  QebAssertCapture asserts;
  // Reading with a bad index gives the neutral answer, nothing or false, instead of a value from
  // beyond the table.
  EXPECT_EQ(pTeams->GetLastCraftedEquip(6), TeamLogic::kEquip_Nothing);
  EXPECT_FALSE(pTeams->IsIngredientNew(0, 4));
}

TEST_F(TeamLogicMatchFixture, InACavernEquipmentOffUndergroundIsNotAvailable) {
  equiptest::MountScripts();
  // The equipment data says which weapons are off underground, so it is loaded before availability
  // is asked. Here the air strike is off and the bazooka is not.
  EquipData::Load();
  const int32_t iStrike = EquipEnum::kEquip_AirStrike;
  const int32_t iBazooka = EquipEnum::kEquip_Bazooka;
  for (int32_t e : {iStrike, iBazooka}) {
    pTeams->SetAmmo(0, e, 2);
    pTeams->SetEquipDelay(0, e, 0);
  }
  QebPtr<LandscapeMan> pLand = new LandscapeMan;
  std::vector<uint8_t> block(pLand->GetDataSize(), 0);
  pLand->SaveData(block.data());
  EXPECT_TRUE(pTeams->IsEquipAvailable(0, iStrike));
  // The cavern flag is set through the saved block: save, change the one byte at its offset,
  // restore. This works because the block is laid out like LandscapeMan::Data.
  block[offsetof(LandscapeMan::Data, m_bIsCavern)] = 1;
  pLand->RestoreData(block.data());
  ASSERT_TRUE(pLand->IsCavern());
  EXPECT_FALSE(pTeams->IsEquipAvailable(0, iStrike));
  EXPECT_TRUE(pTeams->IsEquipAvailable(0, iBazooka));
  pLand = nullptr;  // no landscape, no cavern
  EXPECT_TRUE(pTeams->IsEquipAvailable(0, iStrike));
  EquipData::Unload();
}

}  // namespace

namespace {

// A match of four alliances of one team each (two creatures a team), with
// the round's placement seed.
struct TeamLogicOrderFixture : ::testing::Test {
  static constexpr uint32_t kAlliances = 4;
  // Each test calls this itself before it creates a TeamLogic, because the type of match, which
  // decides whether the order is shuffled, differs between tests.
  void OpenMatch(eMatchType eType) {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetType(eType);
    MatchSpec::SetNumTeams(kAlliances);
    MatchSpec::SetNumAlliances(kAlliances);
    for (uint32_t t = 0; t < kAlliances; ++t) {
      MatchSpec::SetTeamZarnCount(t, 2);
      // The ids 40 to 43 differ from the team numbers 0 to 3, so a lookup that mixed the two up
      // would fail.
      MatchSpec::SetTeamID(t, static_cast<int32_t>(40 + t));
      MatchSpec::SetTeamTitle(t, false, XString(("Team " + std::to_string(t)).c_str()));
      MatchSpec::SetNumAllianceTeams(t, 1);
      MatchSpec::SetAllianceTeam(t, 0, t);
    }
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
  }
  // The alliance order a fresh team logic draws for the seed, and the
  // alliance of its first turn.
  std::vector<int32_t> Draw(uint32_t uPlacementSeed, int32_t* pFirst = nullptr) {
    // The generator starts from the same point for each draw, so differences between orders come
    // from the placement seed alone.
    TaskManager::SeedRandom(1234);
    QebPtr<BaseRoundStats> pRound = new BaseRoundStats;
    // The seed has to be in place before Initialize, which is where the order is drawn.
    pRound->SetPlacementSeed(uPlacementSeed);
    QebPtr<TeamLogic> pTeams = new TeamLogic;
    {
      TaskManager::LogicalUpdateScope logical;
      pTeams->Initialize();
    }
    const TeamLogic::TeamData& d = pTeams->GetData();
    if (pFirst != nullptr) {
      int32_t a = -1, t = -1, z = -1, u = -1;
      // Of the four outputs only the alliance is wanted; the others are there because the call
      // needs them.
      pTeams->FindNextTurn(a, t, z, u);
      *pFirst = a;
    }
    // Copied out because the array lives inside the TeamLogic, which is released when this
    // function returns.
    return std::vector<int32_t>(d.m_AllianceOrder, d.m_AllianceOrder + kAlliances);
  }
  void TearDown() override { MatchSpec::Kill(); }
};

TEST_F(TeamLogicOrderFixture, ANormalMatchDrawsItsAllianceOrderFromThePlacementSeed) {
  OpenMatch(kMatchType_Normal);
  std::set<std::vector<int32_t>> orders;
  std::set<int32_t> firsts;
  for (uint32_t uSeed = 0; uSeed < 40; ++uSeed) {
    int32_t iFirst = -1;
    std::vector<int32_t> order = Draw(uSeed, &iFirst);
    // Entry 0 is the current alliance, so the alliance after it plays first.
    EXPECT_EQ(iFirst, order[1]) << uSeed;
    firsts.insert(iFirst);
    orders.insert(order);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3})) << uSeed;  // a permutation
  }
  // Four alliances have 24 possible orders. Merely rotating one order would give at most 4, so
  // more than 4 shows a real shuffle.
  EXPECT_GT(orders.size(), 4u);
  EXPECT_EQ(firsts.size(), kAlliances);  // every alliance gets to open some round
  // Only the seed's last three digits count, and the draw is repeatable.
  EXPECT_EQ(Draw(17), Draw(17));
  // 2017 % 1000 = 17, so both seeds give the same order.
  EXPECT_EQ(Draw(17), Draw(2017));
}

TEST_F(TeamLogicOrderFixture, TheShuffleDrawsTheSeedsCountAndSixteenMoreFromTheLogicalGenerator) {
  OpenMatch(kMatchType_Normal);
  for (const uint32_t uSeed : {0u, 5u, 1999u}) {
    Draw(uSeed);
    uint32_t uAfter = 0;
    {
      TaskManager::LogicalUpdateScope logical;
      // The next number shows how far the shuffle has moved the generator on from the seed 1234
      // that Draw set.
      uAfter = QebLogicalRandom();
    }
    TaskManager::SeedRandom(1234);
    uint32_t uExpected = 0;
    {
      TaskManager::LogicalUpdateScope logical;
      // Seed 0 means 0 + 1 + 16 = 17 draws, and seed 1999 means 999 + 1 + 16 = 1016. The number
      // after them must equal the one taken after the real shuffle.
      for (uint32_t i = 0; i < uSeed % 1000 + 1 + 16; ++i) QebLogicalRandom();
      uExpected = QebLogicalRandom();
    }
    EXPECT_EQ(uAfter, uExpected) << uSeed;
  }
}

TEST_F(TeamLogicOrderFixture, AnyOtherKindOfMatchKeepsTheNumberedOrderAndDrawsNothing) {
  OpenMatch(kMatchType_Campaign);
  for (const uint32_t uSeed : {3u, 11u}) {
    int32_t iFirst = -1;
    EXPECT_EQ(Draw(uSeed, &iFirst), (std::vector<int32_t>{0, 1, 2, 3}));
    // Here entry 0 itself opens the round, unlike in a normal match, where the entry after it
    // does.
    EXPECT_EQ(iFirst, 0);
    uint32_t uAfter = 0, uExpected = 0;
    {
      TaskManager::LogicalUpdateScope logical;
      uAfter = QebLogicalRandom();
      TaskManager::SeedRandom(1234);
      uExpected = QebLogicalRandom();
    }
    // The first number after Draw equals the first after seeding with 1234, so Initialize took
    // none.
    EXPECT_EQ(uAfter, uExpected);
  }
}

TEST_F(TeamLogicOrderFixture, EachTeamIsFoundByTheEventSystemUnderItsMatchIdForTheRound) {
  OpenMatch(kMatchType_Campaign);
  ES_System* pSystem = ES_System::GetInstance();
  ES_EntityManager& rEntities = pSystem->GetEntityManager();
  auto IdOf = [](uint32_t uTeam) {
    // The upper 16 bits hold the entity type and the lower 16 the team's match id, so team 2 is
    // looked up with 42 in the lower half.
    return XID::FromU32((static_cast<uint32_t>(ES_Types::GAME_TEAM) << 16) | (40u + uTeam));
  };
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  EXPECT_EQ(rEntities.GetEntity(IdOf(0)), nullptr);  // constructed, not yet in a round
  {
    TaskManager::LogicalUpdateScope logical;
    pTeams->Initialize();
  }
  for (uint32_t t = 0; t < kAlliances; ++t) {
    const void* pFound = rEntities.GetEntity(IdOf(t));
    ASSERT_NE(pFound, nullptr) << t;
    // The registered pointer leads to an int32_t with the team's number, not its match id.
    EXPECT_EQ(*static_cast<const int32_t*>(pFound), static_cast<int32_t>(t));
  }
  pTeams->OnRemoved();
  for (uint32_t t = 0; t < kAlliances; ++t) EXPECT_EQ(rEntities.GetEntity(IdOf(t)), nullptr) << t;
  // Another object registered under a team's id after the round is left alone.
  {
    TaskManager::LogicalUpdateScope logical;
    pTeams->Initialize();
  }
  int32_t iOther = 9;
  // Registering under an id already in use replaces the team's entry. OnRemoved therefore cannot
  // go by the id alone, or it would remove an object that is not its own.
  rEntities.RegisterEntity(IdOf(2), &iOther);
  pTeams->OnRemoved();
  EXPECT_EQ(rEntities.GetEntity(IdOf(2)), &iOther);
  // The system still holds the address of the local iOther, so it is destroyed before the test
  // returns.
  ES_System::DestroyInstance();
}

TEST_F(TeamLogicOrderFixture, AFreedEquipmentIsAnnouncedOnceByTeamName) {
  OpenMatch(kMatchType_Campaign);
  QebPtr<CommentaryMan> pCommentary = new CommentaryMan;
  pCommentary->Initialize();
  // Variants are numbered from 1, so the count itself is included. Giving them all the same text
  // makes the result independent of which one is picked.
  for (uint32_t i = 1; i <= CommentaryMan::GetNumVariants(CommentaryMan::kKind_DelayOver); ++i)
    GuiTestTexts::Set(("Com.DelayOver." + std::to_string(i)).c_str(), "#TeamName# may use it now");
  QebPtr<TeamLogic> pTeams = new TeamLogic;
  for (const int32_t e : {3, 7}) {
    pTeams->SetAmmo(1, e, 1);
    // A delay of 2 takes two releases: the first brings it to 1 and frees nothing, the second
    // brings it to 0.
    pTeams->SetEquipDelay(1, e, 2);
  }
  TaskManager::LogicalUpdateScope logical;
  EXPECT_EQ(pTeams->ReleaseDelays(1), -1);  // counted down, nothing free yet
  EXPECT_FALSE(pCommentary->HasMessages());
  EXPECT_EQ(pTeams->ReleaseDelays(1), 3);
  // Equipment 3 and 7 are freed by the same call, yet only one message is queued. Its placeholder
  // is filled with the title that OpenMatch gave team 1.
  ASSERT_EQ(pCommentary->GetQueueSize(), 1u);
  EXPECT_EQ(std::string(pCommentary->PopMessage().m_Text.c_str()), "Team 1 may use it now");
  EXPECT_EQ(pTeams->ReleaseDelays(1), -1);
  EXPECT_FALSE(pCommentary->HasMessages());
  GuiTestTexts::Clear();
}

}  // namespace
