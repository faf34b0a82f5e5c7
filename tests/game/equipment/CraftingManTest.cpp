// The crafting manager: recipes from the equipment data, the rules that say
// whether a team may craft now, the team tasks through the turns, online
// requests that start only when their echo comes back, and its block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

using namespace EquipEnum;

// Each test builds a locked two-team match with Make, pays a team with Give or GiveCost, and then
// drives the manager through requests, turns and updates. Results are read back from two sides:
// the manager's tasks and error bits, and the ammo, delays and ingredients kept by TeamLogic. Make
// must come before any use of m_pMan or m_pTeams, which are null until then. A test that needs a
// second match calls TearDown and SetUp itself and then Make again.
class CraftingManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    equiptest::MountScripts();
    EquipData::Load();
    // Cleared here and again in TearDown, so no crafting event queued by one test is processed by
    // the next.
    NetGame::ClearCraftingEvents();
  }
  // Releases the manager first and the teams and stats after it, the reverse of Make, and only
  // then drops the match settings and equipment data they were built from.
  void TearDown() override {
    m_pMan = nullptr;
    m_pTeams = nullptr;
    m_pStats = nullptr;
    NetGame::ClearCraftingEvents();
    NetSetup::Destroy();
    MatchSpec::Kill();
    EquipData::Unload();
  }
  // The match settings are all written between opening the spec for edit and LockMatch, and the
  // objects are created after the lock. The Bazooka's delay goes in here, so trying another delay
  // takes a whole new match.
  void Make(uint32_t uType = 0, bool bOnline = false, uint8_t uBazookaDelay = 0) {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 1);
    MatchSpec::SetTeamEquip(0, kEquip_Bazooka, 3, uBazookaDelay);
    MatchSpec::SetType(static_cast<eMatchType>(uType));
    MatchSpec::SetIsNetworkGame(bOnline);
    MatchSpec::SetCraftingEnabled(true);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pStats = new BaseTurnStats;
    m_pTeams = new TeamLogic;
    m_pTeams->Initialize();
    m_pMan = new CraftingMan;
    m_pMan->Initialize();
  }
  void Give(uint32_t uTeam, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t au[4] = {a, b, c, d};
    m_pTeams->AddIngredients(uTeam, au);
  }
  // Gives exactly one recipe's cost, so a team that had nothing is back at zero once the craft is
  // paid for.
  void GiveCost(uint32_t uTeam, int32_t iEquip) {
    const CraftingIngredients& cost = m_pMan->GetRecipe(iEquip).GetIngredients();
    Give(uTeam, cost.GetCount(0), cost.GetCount(1), cost.GetCount(2), cost.GetCount(3));
  }

  // Declared before the pointers, so it is constructed first and destroyed after them.
  QebAssertCapture m_Asserts;
  QebPtr<BaseTurnStats> m_pStats;
  QebPtr<TeamLogic> m_pTeams;
  QebPtr<CraftingMan> m_pMan;
};

TEST_F(CraftingManTest, RecipesComeFromTheDataAndVariantsOfTheBazookaAreTheGoldenOnesToo) {
  Make();
  const CraftingRecipe& pie = m_pMan->GetRecipe(kEquip_BazookaPie);
  EXPECT_TRUE(pie.IsLoaded());
  EXPECT_EQ(pie.GetStoredVariationOf(), kEquip_Bazooka);
  EXPECT_GT(pie.GetCostTotal(), 0u);
  EXPECT_GT(pie.GetTurnsToCraft(), 0u);
  // The pie stores one base, the Bazooka, yet has to turn up in the variation lists of both the
  // plain and the golden one.
  for (const int32_t iBase : {kEquip_Bazooka, kEquip_GoldenBazooka}) {
    const CraftingRecipe& base = m_pMan->GetRecipe(iBase);
    bool bListed = false;
    for (uint32_t i = 0; i < base.GetVariationCount(); ++i) bListed |= base.GetVariation(i) == kEquip_BazookaPie;
    EXPECT_TRUE(bListed) << iBase;
  }
  // No base holds more than five variants; the data's are all within it.
  EXPECT_FALSE(m_Asserts.HasExpression("m_variationCount < kMaxVariations"));
  // Pins the size of the saved block: a change that makes it longer or shorter fails here.
  EXPECT_EQ(m_pMan->GetDataSize(), BaseManager().GetDataSize() + 964u);
}

TEST_F(CraftingManTest, ACraftedVariantWaitsOneTurnMoreThanItsBase) {
  struct Case {
    uint8_t uBaseDelay, uExpected;
  };
  // No delay stays none, 2 becomes 3, and 255 stays 255, because one more would wrap a uint8_t
  // round to 0 and free the weapon at once.
  for (const Case c : {Case{0, 0}, Case{2, 3}, Case{255, 255}}) {
    Make(0, false, c.uBaseDelay);
    EXPECT_EQ(m_pTeams->GetEquipDelay(0, kEquip_BazookaPie), c.uExpected) << int(c.uBaseDelay);
    TearDown();
    // The last pass also ends in SetUp, so the fixture's own TearDown finds the data loaded.
    SetUp();
  }
}

TEST_F(CraftingManTest, TheChecksAnswerTheirErrorBits) {
  Make(1);
  // Masked, since this team has no ingredients either and other bits may be set; the later checks
  // compare the whole value.
  EXPECT_EQ(m_pMan->CanCraftWeapon(0, kEquip_BazookaPie) & CraftingMan::Error::kMatchType, CraftingMan::Error::kMatchType);
  EXPECT_FALSE(m_pMan->IsCraftingEnabledForTeam(0));
  TearDown();
  SetUp();
  Make(0);
  EXPECT_TRUE(m_pMan->IsCraftingEnabledForTeam(0));
  EXPECT_EQ(m_pMan->CanCraftWeapon(0, kEquip_BazookaPie), CraftingMan::Error::kMissingIngredients);
  GiveCost(0, kEquip_BazookaPie);
  EXPECT_EQ(m_pMan->CanCraftWeapon(0, kEquip_BazookaPie), CraftingMan::Error::kNone);
  m_pMan->CraftWeapon(0, kEquip_BazookaPie, false);
  EXPECT_TRUE(m_pMan->IsCraftingEquip(0, kEquip_BazookaPie));
  // Paying the cost a second time rules out missing ingredients, so the running task is the one
  // reason left to refuse.
  GiveCost(0, kEquip_BazookaPie);
  EXPECT_EQ(m_pMan->CanCraftWeapon(0, kEquip_BazookaPie), CraftingMan::Error::kCrafting);
  // Dismantling: nothing held, then a plain weapon on a delay.
  EXPECT_EQ(m_pMan->CanDismantleWeapon(1, kEquip_Shotgun), CraftingMan::Error::kNotHeld);
  m_pTeams->SetAmmo(1, kEquip_Shotgun, 2);
  m_pTeams->SetEquipDelay(1, kEquip_Shotgun, 1);
  EXPECT_EQ(m_pMan->CanDismantleWeapon(1, kEquip_Shotgun), CraftingMan::Error::kDelayed);
  // The task runs through the team's turns and then the team holds one.
  const uint32_t uTurns = m_pMan->GetRecipe(kEquip_BazookaPie).GetTurnsToCraft();
  // Ammo is still 0 at the start of each pass, the last included, so the weapon arrives in the
  // final open and close and not a turn early.
  for (uint32_t i = 0; i < uTurns; ++i) {
    EXPECT_EQ(m_pTeams->GetAmmo(0, kEquip_BazookaPie), 0);
    m_pMan->OpenTurn();
    m_pMan->CloseTurn();
  }
  EXPECT_FALSE(m_pMan->IsTaskActive(0));
  EXPECT_EQ(m_pTeams->GetAmmo(0, kEquip_BazookaPie), 1);
}

TEST_F(CraftingManTest, CraftImmediatelyLeavesTheTeamsTaskUntouched) {
  Make();
  GiveCost(1, kEquip_GasGrenade);
  m_pMan->CraftImmediately(1, kEquip_GasGrenade);
  EXPECT_EQ(m_pTeams->GetAmmo(1, kEquip_GasGrenade), 1);
  EXPECT_FALSE(m_pMan->IsTaskActive(1));
  EXPECT_FALSE(m_pMan->GetTask(1).GetRecipe().IsLoaded());
  // An idle task has no recipe but still knows its team.
  EXPECT_EQ(m_pMan->GetTask(1).GetTeam(), 1);
}

TEST_F(CraftingManTest, OnlineARequestIsPreviewedAndStartsWhenItsEchoIsProcessed) {
  Make(0, true);
  NetSetup* pSetup = NetSetup::Create();
  pSetup->SetSlot(0, 1, true);  // team 0 is played on this machine
  pSetup->SetNumOccupiedSlots(1);
  GiveCost(0, kEquip_BazookaPie);
  m_pMan->OpenTurn();
  EXPECT_EQ(m_pMan->CanCraftWeapon(0, kEquip_BazookaPie), CraftingMan::Error::kNone);
  m_pMan->CraftWeapon(0, kEquip_BazookaPie, false);
  EXPECT_FALSE(m_pMan->IsTaskActive(0));  // only sent
  EXPECT_EQ(m_pMan->GetPendingRequest().GetRecipe().GetEquipID(), kEquip_BazookaPie);
  EXPECT_EQ(m_pMan->GetPendingRequest().GetManagerValue(), 0u);  // team 0, first request
  EXPECT_TRUE(m_pTeams->HasPendingCraft());
  uint32_t a[4];
  m_pTeams->GetCraftingIngredients(0, a);
  EXPECT_GT(a[0] + a[1] + a[2] + a[3], 0u);  // a preview pays nothing
  // The test delivers nothing itself: this update handles the echo of the request sent above, and
  // only now is the cost taken and the preview dropped.
  m_pMan->LogicUpdate(0.0f);
  EXPECT_TRUE(m_pMan->IsCraftingEquip(0, kEquip_BazookaPie));
  EXPECT_FALSE(m_pTeams->HasPendingCraft());
  m_pTeams->GetCraftingIngredients(0, a);
  EXPECT_EQ(a[0] + a[1] + a[2] + a[3], 0u);
  // Crafting closes with the turn online.
  m_pMan->CloseTurn();
  EXPECT_EQ(m_pMan->GetTurnError(), CraftingMan::Error::kTurnClosed);
}

TEST_F(CraftingManTest, ReceivedRecordsAreCheckedSizedAndCapped) {
  Make(0, true);
  uint8_t aBytes[CraftingMan::kNetDataSize];
  CraftingMan::NetData data;
  data.m_Team = 1;
  data.m_Equip = kEquip_Shotgun;
  data.m_Flags = CraftingMan::kFlag_Craft;
  CraftingMan::WriteNetData(data, aBytes);
  // A record of the wrong length is dropped whole and does not count as received.
  m_pMan->ReceiveNetEvent(aBytes, 15);
  EXPECT_TRUE(m_Asserts.HasExpression("Crafting data somehow different sizes."));
  EXPECT_EQ(m_pMan->GetReceivedCount(), 0u);
  // No update runs in between to empty the queue, so six of the seven are kept and the last is
  // refused.
  for (int i = 0; i < 7; ++i) m_pMan->ReceiveNetEvent(aBytes, sizeof(aBytes));
  EXPECT_EQ(m_pMan->GetReceivedCount(), 6u);
  EXPECT_TRUE(m_Asserts.HasExpression("Too many ReceiveNetEvent calls!"));
  // Out-of-range teams and equipment are refused before any table is read.
  struct Case {
    uint32_t uTeam, uEquip;
    uint8_t uFlags;
  };
  // Team 0 is valid, so in its two cases the equipment alone is at fault. 0xFFFFFFFF is -1 when
  // read as signed and would slip past a signed check of the upper bound only. The flags vary so
  // that craft, dismantle and cancel records all meet the check.
  for (const Case c : {Case{6, 5, CraftingMan::kFlag_Craft}, Case{0, 126, CraftingMan::kFlag_Dismantle},
                       Case{0xFFFFFFFFu, 126, CraftingMan::kFlag_Cancel}, Case{0, 127, CraftingMan::kFlag_Cancel}}) {
    TearDown();
    SetUp();
    Make(0, true);
    CraftingMan::NetData bad;
    bad.m_Team = c.uTeam;
    bad.m_Equip = c.uEquip;
    bad.m_Flags = c.uFlags;
    CraftingMan::WriteNetData(bad, aBytes);
    m_pMan->ReceiveNetEvent(aBytes, sizeof(aBytes));
    m_pMan->LogicUpdate(0.0f);
    EXPECT_TRUE(m_Asserts.HasExpression("CraftingNetData out of range")) << c.uTeam << " " << c.uEquip;
    EXPECT_FALSE(m_pMan->IsTaskActive(0));
  }
}

TEST_F(CraftingManTest, TheBlockRoundTripsEveryTeamsTaskAndABadOneIsRefused) {
  Make();
  GiveCost(0, kEquip_BazookaPie);
  GiveCost(1, kEquip_GasGrenade);
  m_pMan->CraftWeapon(0, kEquip_BazookaPie, false);
  // The two teams craft different equipment, so tasks restored to the wrong team would show.
  m_pMan->CraftWeapon(1, kEquip_GasGrenade, false);
  std::vector<uint8_t> saved(m_pMan->GetDataSize());
  m_pMan->SaveData(saved.data());
  const uint32_t uSum = m_pMan->GetDataChecksum();
  m_pMan->CancelCraftingTask(0, false);
  m_pMan->CancelCraftingTask(1, false);
  EXPECT_FALSE(m_pMan->IsTaskActive(0));
  m_pMan->RestoreData(saved.data());
  EXPECT_TRUE(m_pMan->IsCraftingEquip(0, kEquip_BazookaPie));
  EXPECT_TRUE(m_pMan->IsCraftingEquip(1, kEquip_GasGrenade));
  EXPECT_EQ(m_pMan->GetDataChecksum(), uSum);
  std::vector<uint8_t> bad = saved;
  bad[4 + 4] = 9;  // task 0's team
  // Team 0 is made idle first: had the bad block been taken, its saved task would be active again.
  m_pMan->CancelCraftingTask(0, false);
  m_pMan->RestoreData(bad.data());
  EXPECT_FALSE(m_pMan->IsTaskActive(0));  // left as it was
}

}  // namespace
