// Crafting recipes read from the equipment data's "Ingredients" blocks, and
// the tasks that spend, give and refund a team's ingredients and equipment.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/equipment/EquipEnum.h"
#include "game/input/UserMan.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/SaveGame.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CraftingRecipe.h"
#include "game/vehicles/CraftingTask.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Passes the text as a begin and end pointer, so its length comes from the string and not from a
// terminator.
QebPtr<QebScript::Datum> CraftingRecipeTestParse(const std::string& text) {
  return QebScript::Datum::Parse("test", text.data(), text.data() + text.size());
}

// Sets the equipment id before Load, the same order the fixture below uses. The parsed datum goes
// out of scope here, so the checks that follow read only what the recipe itself kept.
CraftingRecipe CraftingRecipeTestLoad(const std::string& block, int32_t iEquip) {
  QebPtr<QebScript::Datum> p = CraftingRecipeTestParse(block);
  CraftingRecipe recipe;
  recipe.SetEquipID(iEquip);
  recipe.Load(p.Get());
  return recipe;
}

TEST(CraftingRecipeTest, AnIngredientsBlockGivesCostTurnsBaseAndDescription) {
  const CraftingRecipe r = CraftingRecipeTestLoad(
      "Ingredients = { TumpysSpecialSauce = 2; BananaBombSeeds = 3; TurnsToCraft = 2; IsAVariationOf = \"grenade\";"
      " Description = \"Sticky\"; }",
      EquipEnum::kEquip_StickyGrenade);
  EXPECT_TRUE(r.IsLoaded());
  // The four counts are positional: TumpysSpecialSauce, StickyDonkeyPaste, BananaBombSeeds,
  // TearsOfAZarn. An ingredient the block leaves out counts as 0.
  EXPECT_EQ(r.GetIngredients(), CraftingIngredients(2, 0, 3, 0));
  // Without a "Dismantle" block the yield is exactly the cost.
  EXPECT_EQ(r.GetDismantleIngredients(), r.GetIngredients());
  // 2 + 3 ingredients; TurnsToCraft is not part of the total.
  EXPECT_EQ(r.GetCostTotal(), 5u);
  EXPECT_EQ(r.GetTurnsToCraft(), 2u);
  // The base is given by name in the block and stored as an equipment id; the lower-case spelling
  // is accepted.
  EXPECT_EQ(r.GetStoredVariationOf(), EquipEnum::kEquip_Grenade);
  EXPECT_STREQ(r.GetDescription().c_str(), "Sticky");
  // A crafted variant is for no team until the match says so.
  for (uint32_t t = 0; t < 6; ++t) EXPECT_FALSE(r.IsAvailableToTeam(t));

  const CraftingRecipe d = CraftingRecipeTestLoad(
      "Ingredients = { TearsOfAZarn = 4; Dismantle = { StickyDonkeyPaste = 1; } IsAVariationOf = \"\"; }",
      EquipEnum::kEquip_Bazooka);
  // A "Dismantle" block replaces the yield instead of adding to the cost: four tears are paid, but
  // one paste comes back.
  EXPECT_EQ(d.GetDismantleIngredients(), CraftingIngredients(0, 1, 0, 0));
  EXPECT_EQ(d.GetStoredVariationOf(), EquipEnum::kEquip_Nothing);
  EXPECT_EQ(d.GetTurnsToCraft(), 0u);
  for (uint32_t t = 0; t < 6; ++t) EXPECT_TRUE(d.IsAvailableToTeam(t));  // plain equipment
}

TEST(CraftingRecipeTest, ALongDescriptionIsCutAndUnknownBasesAreNone) {
  const std::string strLong(100, 'x');
  const CraftingRecipe r = CraftingRecipeTestLoad(
      "Ingredients = { Description = \"" + strLong + "\"; IsAVariationOf = \"NoSuchThing\"; }", 60);
  // Of the 100 characters 63 are kept, and the cut text still ends in a terminator, which strlen
  // relies on.
  EXPECT_EQ(std::strlen(r.GetDescriptionText()), 63u);
  EXPECT_EQ(r.GetStoredVariationOf(), EquipEnum::kEquip_Nothing);
  EXPECT_TRUE(r.IsValid());
}

TEST(CraftingRecipeTest, ASixthVariationIsRefusedAndIndicesAreChecked) {
  // Has to be in scope before the out-of-range calls below, so that their failed asserts are
  // recorded and can be looked up by expression.
  QebAssertCapture asserts;
  CraftingRecipe r;
  for (int32_t i = 0; i < 5; ++i) r.AddVariation(40 + i);
  EXPECT_EQ(asserts.Count(), 0u);
  // The five accepted entries hold 40 to 44 at indices 0 to 4. The sixth is reported and dropped,
  // so the count stays 5 and 99 is not stored.
  r.AddVariation(99);
  EXPECT_TRUE(asserts.HasExpression("m_variationCount < kMaxVariations"));
  EXPECT_EQ(r.GetVariationCount(), 5u);
  EXPECT_EQ(r.GetVariation(4), 44);
  // Index 5 equals the count, so it is one past the last entry: the answer is "nothing" and an
  // assert, not a stale value.
  EXPECT_EQ(r.GetVariation(5), EquipEnum::kEquip_Nothing);
  EXPECT_TRUE(asserts.HasExpression("index < m_variationCount"));
  EXPECT_FALSE(r.IsAvailableToTeam(6));
  EXPECT_TRUE(asserts.HasExpression("teamIndex < kMaxTeamsPerRound"));
  EXPECT_TRUE(r.IsValid());
}

// A locked match of two teams with one Zarn each, and a two-turn sticky grenade recipe whose task
// works for team 1. Tests give ingredients or ammunition to that team, drive the task and read the
// result back from TeamLogic.
class CraftingTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The match spec is edited first, then closed and locked, and only then is TeamLogic created
    // and initialised on it.
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 1);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    m_pTeams = new TeamLogic;
    m_pTeams->Initialize();
    m_Recipe.SetEquipID(EquipEnum::kEquip_StickyGrenade);
    QebPtr<QebScript::Datum> p = CraftingRecipeTestParse(
        "Ingredients = { TumpysSpecialSauce = 2; StickyDonkeyPaste = 1; TurnsToCraft = 2;"
        " IsAVariationOf = \"Grenade\"; }");
    m_Recipe.Load(p.Get());
    m_Task.SetTeam(1);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the team logic is let go while the match spec still exists.
    m_pTeams = nullptr;
    MatchSpec::Kill();
  }
  // Wraps the team's four raw counts in a CraftingIngredients, so a test compares them all at once
  // in the recipe's order.
  CraftingIngredients Held(uint32_t uTeam) const {
    uint32_t a[4];
    m_pTeams->GetCraftingIngredients(uTeam, a);
    return CraftingIngredients(a[0], a[1], a[2], a[3]);
  }
  void Give(uint32_t uTeam, const CraftingIngredients& in) {
    const uint32_t a[4] = {in.GetCount(0), in.GetCount(1), in.GetCount(2), in.GetCount(3)};
    m_pTeams->AddIngredients(uTeam, a);
  }

  // Declared first, so it is constructed before the other members and destroyed after them, and
  // covers SetUp as well.
  QebAssertCapture m_Asserts;
  QebPtr<TeamLogic> m_pTeams;
  CraftingRecipe m_Recipe;
  CraftingTask m_Task;
};

TEST_F(CraftingTaskTest, ACraftPaysTakesASlotAndCompletesAfterItsTurns) {
  Give(1, CraftingIngredients(5, 1, 0, 0));
  m_Task.Start(CraftingTask::kType_Craft, m_Recipe, false);
  // Payment is taken at the start: (5, 1) less the cost of (2, 1) leaves (3, 0).
  EXPECT_EQ(Held(1), CraftingIngredients(3, 0, 0, 0));
  EXPECT_EQ(m_pTeams->GetUpgradeSlotEquip(1, 0), EquipEnum::kEquip_StickyGrenade);
  EXPECT_FALSE(m_pTeams->IsUpgradeSlotReady(1, 0));
  EXPECT_TRUE(m_Task.IsActive());
  // Two turns are needed: the first call leaves one and gives no weapon; the second completes the
  // task by itself, without a call to Complete.
  m_Task.AdvanceTurn();
  EXPECT_EQ(m_Task.GetTurnsLeft(), 1u);
  EXPECT_EQ(m_pTeams->GetAmmo(1, EquipEnum::kEquip_StickyGrenade), 0);
  m_Task.AdvanceTurn();
  EXPECT_FALSE(m_Task.IsActive());
  EXPECT_EQ(m_pTeams->GetAmmo(1, EquipEnum::kEquip_StickyGrenade), 1);
  EXPECT_TRUE(m_pTeams->HasUpgradedWeapon(1, EquipEnum::kEquip_StickyGrenade));
  EXPECT_EQ(m_pTeams->GetLastCraftedEquip(1), EquipEnum::kEquip_StickyGrenade);
  EXPECT_FALSE(m_Task.GetRecipe().IsLoaded());
}

TEST_F(CraftingTaskTest, CompletingKeepsTheCapAndInfiniteAmmunition) {
  struct Case {
    uint8_t uBefore, uAfter;
  };
  // Below nine, one is added; nine is the cap. 255 stands for infinite ammunition and must be left
  // alone, as one more in a uint8_t would wrap to 0.
  for (const Case c : {Case{0, 1}, Case{8, 9}, Case{9, 9}, Case{255, 255}}) {
    m_pTeams->SetAmmo(1, EquipEnum::kEquip_StickyGrenade, c.uBefore);
    // The team was given no ingredients; with true as the last argument the task still starts and
    // can be completed at once.
    m_Task.Start(CraftingTask::kType_Craft, m_Recipe, true);
    m_Task.Complete();
    EXPECT_EQ(m_pTeams->GetAmmo(1, EquipEnum::kEquip_StickyGrenade), c.uAfter) << int(c.uBefore);
  }
}

TEST_F(CraftingTaskTest, CancellingRefundsTheWholeCostEvenTurnsLater) {
  // A copy, so the fixture's recipe keeps its two turns. With five, the task is still running
  // after the two turns below, and there is something to cancel.
  CraftingRecipe slow = m_Recipe;
  slow.SetTurnsToCraft(5);
  Give(1, CraftingIngredients(2, 1, 0, 0));
  m_Task.Start(CraftingTask::kType_Craft, slow, false);
  EXPECT_EQ(Held(1), CraftingIngredients());
  m_Task.AdvanceTurn();
  m_Task.AdvanceTurn();
  m_Task.Cancel();
  EXPECT_EQ(Held(1), CraftingIngredients(2, 1, 0, 0));
  EXPECT_EQ(m_pTeams->GetFreeUpgradeSlot(1), 0);  // the in-progress slot is emptied
  EXPECT_FALSE(m_Task.IsActive());
  // A task that was never loaded ignores both.
  CraftingTask idle;
  idle.Cancel();
  idle.Complete();
  EXPECT_EQ(Held(0), CraftingIngredients());
}

TEST_F(CraftingTaskTest, ADismantleGivesUpOneAndYieldsItsIngredients) {
  CraftingRecipe plain;
  plain.SetEquipID(EquipEnum::kEquip_Shotgun);
  QebPtr<QebScript::Datum> p =
      CraftingRecipeTestParse("Ingredients = { TearsOfAZarn = 4; Dismantle = { TearsOfAZarn = 2; } TurnsToCraft = 1; }");
  plain.Load(p.Get());
  m_pTeams->SetAmmo(1, EquipEnum::kEquip_Shotgun, 3);
  m_Task.Start(CraftingTask::kType_Dismantle, plain, false);
  // The weapon is given up at the start, 3 to 2, while the ingredients arrive only when the single
  // turn has passed.
  EXPECT_EQ(m_pTeams->GetAmmo(1, EquipEnum::kEquip_Shotgun), 2);
  m_Task.AdvanceTurn();
  EXPECT_EQ(Held(1), CraftingIngredients(0, 0, 0, 2));
  EXPECT_EQ(m_pTeams->GetFreeUpgradeSlot(1), 0);
  // An unknown type changes nothing.
  m_Task.Start(7, plain, false);
  EXPECT_TRUE(m_Asserts.HasExpression("Invalid CraftingTask::Type"));
  EXPECT_FALSE(m_Task.IsActive());
}

TEST_F(CraftingTaskTest, AProfileCountsCraftedWeaponsWhenThereIsOne) {
  // The first completion below must run without a profile manager, so one left over from elsewhere
  // would void the test.
  ASSERT_EQ(ProfileMan::GetInstance(), nullptr);
  m_Task.Start(CraftingTask::kType_Craft, m_Recipe, true);
  m_Task.Complete();  // no profile manager: nothing to count, no fault
  QebPtr<ProfileMan> pProfiles = new ProfileMan;
  m_Task.Start(CraftingTask::kType_Craft, m_Recipe, true);
  m_Task.Complete();  // no web profile: nothing counted, no fault

  // Team 1 is played by the signed-in gamer whose web profile is held; the
  // save has already counted one bazooka.
  const QebPlatform::Gamer user = QebPlatform::Gamer::CreateLocal(70);
  UserMan::GetInstance()->Clear();
  UserMan::GetInstance()->SetPeep(0, true, Sibling(user, 0));
  // Ties team 1 to peep 0, the signed-in user; this link decides whose crafted weapons are
  // counted.
  UserMan::SetTeamPeep(1, 0);
  SaveGame::Shutdown();
  ASSERT_TRUE(savetest::AddGamerWith(user.GetCode(), "CraftedWeaponCount = { e" +
                                                         std::to_string(EquipEnum::kEquip_Bazooka) + " = 1; }"));
  pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(user.GetCode(), user.GetUniqueId()));
  const PlayerProfile* pWeb = pProfiles->GetWebProfile();
  // Reads the saved count as text, keyed by "e" and the equipment id. A missing entry or value
  // gives an empty string, so the comparison fails instead of reading through null.
  auto counted = [&](int32_t iEquip) -> std::string {
    const QebScript::Datum* pEntry =
        SaveGame::GetUserDatum(user.GetCode(), ("CraftedWeaponCount.e" + std::to_string(iEquip)).c_str());
    return pEntry != nullptr && pEntry->GetValueText() != nullptr ? pEntry->GetValueText() : "";
  };
  // The two grenades completed earlier were not counted, so the first one here reads "1".
  for (const char* pszCount : {"1", "2"}) {
    m_Task.Start(CraftingTask::kType_Craft, m_Recipe, true);
    m_Task.Complete();
    EXPECT_EQ(counted(EquipEnum::kEquip_StickyGrenade), pszCount);
  }
  // The top five follow the counts: two sticky grenades above one bazooka.
  EXPECT_EQ(pWeb->GetTopCrafted(0), static_cast<uint32_t>(EquipEnum::kEquip_StickyGrenade));
  EXPECT_EQ(pWeb->GetTopCrafted(1), static_cast<uint32_t>(EquipEnum::kEquip_Bazooka));
  // Only two kinds of equipment have a count, so the third place is empty.
  EXPECT_EQ(pWeb->GetTopCrafted(2), PlayerProfile::kNoEquipment);
  EXPECT_TRUE(pWeb->IsDirty());
  // Another team's weapon is not the user's: not counted.
  CraftingTask other;
  // Team 0 has no link to the user, so the grenade count stays at 2 after this completion.
  other.SetTeam(0);
  other.Start(CraftingTask::kType_Craft, m_Recipe, true);
  other.Complete();
  EXPECT_EQ(counted(EquipEnum::kEquip_StickyGrenade), "2");
  EXPECT_EQ(counted(EquipEnum::kEquip_Bazooka), "1");
  // The profile manager, users and save are global state and are cleared here, as the fixture's
  // TearDown does not touch them.
  pProfiles = nullptr;
  UserMan::GetInstance()->Clear();
  SaveGame::Shutdown();
}

}  // namespace
