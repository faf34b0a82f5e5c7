// The crafting page's fields: costs against the panel team's ingredients,
// dismantle yields, the refusal comments and button colours, the variation
// list of a variant, and a craft pressed while another task runs.
#include "game/uicallbacks/nds_crafting.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/game/uicallbacks/fields/PanelFieldsTestSupport.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "game/app/GuiTextLib.h"
#include "game/audio/CommentaryMan.h"
#include "game/uicallbacks/NDS_PanelEquip.h"

namespace {

using namespace NDSInterface_crafting;
using EquipEnum::kEquip_Bazooka;
using EquipEnum::kEquip_BazookaPie;
using panelfields_test::PanelFieldsTest;

class CraftingFieldsTest : public PanelFieldsTest {
 protected:
  // Expected names are read from the text library while the test runs, so the tests hold no
  // wording of their own.
  static std::string Name(const char* pszKey) { return GuiTextLib::GetText(pszKey).c_str(); }
};

// These three arrays and the recipe's GetCount share one index, so their order must stay the same:
// a swapped entry would compare one ingredient's field with another's count.
constexpr const char* kKeys[] = {"FE.Crafting.Sauce", "FE.Crafting.Paste", "FE.Crafting.Seeds", "FE.Crafting.Tears"};
int (*const kCosts[])(cNDS_Query*) = {&NDSPRIMER_CraftCostSauce, &NDSPRIMER_CraftCostPaste, &NDSPRIMER_CraftCostSeeds,
                                       &NDSPRIMER_CraftCostTears};
int (*const kYields[])(cNDS_Query*) = {&NDSPRIMER_DismantleYieldSauce, &NDSPRIMER_DismantleYieldPaste,
                                        &NDSPRIMER_DismantleYieldSeeds, &NDSPRIMER_DismantleYieldTears};

TEST_F(CraftingFieldsTest, ACostShowsWhatTheTeamHasAgainstTheNeedInRedUntilItIsCovered) {
  m_pTurn->SetCurrentTeamIndex(1);
  const CraftingIngredients& cost = m_pCrafting->GetRecipe(kEquip_BazookaPie).GetIngredients();
  bool bTested = false;
  for (int32_t t = 0; t < 4; ++t) {
    const uint32_t uNeed = cost.GetCount(t);
    // An ingredient the recipe does not need is skipped, as uNeed - 1 would wrap round to a huge
    // unsigned count.
    if (uNeed == 0) continue;
    bTested = true;
    // One below, exactly at and one above the need. For a need of 5 the fields read 4/5 in red,
    // then 5/5 and 6/5 in white.
    for (const uint32_t uHave : {uNeed - 1, uNeed, uNeed + 1}) {
      // AddIngredients adds to what the team holds, so each round starts from a new TeamLogic;
      // otherwise the counts would pile up and the text would not show uHave.
      m_pTeams = new TeamLogic;
      m_pTeams->Initialize();
      uint32_t au[4] = {};
      // The other three counts stay 0, so the colour can depend on this ingredient alone.
      au[t] = uHave;
      m_pTeams->AddIngredients(1, au);
      cNDS_Query query;
      query.m_ContextID = Equip(kEquip_BazookaPie);
      EXPECT_EQ(kCosts[t](&query), 1);
      EXPECT_EQ(Text(query), std::to_string(uHave) + "/" + std::to_string(uNeed) + " " + Name(kKeys[t]));
      EXPECT_EQ(static_cast<uint32_t>(query.m_ColourCode),
                uHave < uNeed ? NDS_PanelEquip::kColourRed : NDS_PanelEquip::kColourWhite)
          << t << " " << uHave;
    }
  }
  // If every need were 0 the loop would check nothing and still pass.
  EXPECT_TRUE(bTested) << "the pie's recipe costs nothing";
  // Another context type answers 0; without the crafting manager 1.
  cNDS_Query other;
  other.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_CraftCostSauce(&other), 0);
  // The query still carries the team context that has just answered 0. The 1 shows that the
  // missing manager is noticed before the context's type.
  m_pCrafting = nullptr;
  EXPECT_EQ(NDSPRIMER_CraftCostSauce(&other), 1);
}

TEST_F(CraftingFieldsTest, AYieldOfNothingHasNoPlusAndOthersDo) {
  const CraftingIngredients& yield = m_pCrafting->GetRecipe(kEquip_BazookaPie).GetDismantleIngredients();
  for (int32_t t = 0; t < 4; ++t) {
    cNDS_Query query;
    query.m_ContextID = Equip(kEquip_BazookaPie);
    EXPECT_EQ(kYields[t](&query), 1);
    const uint32_t y = yield.GetCount(t);
    // A yield of 3 reads "+3" and the name, a yield of 0 reads "0" and the name; the field answers
    // 1 in both cases.
    EXPECT_EQ(Text(query), (y != 0 ? "+" : "") + std::to_string(y) + " " + Name(kKeys[t])) << t;
    EXPECT_EQ(static_cast<uint32_t>(query.m_ColourCode), NDS_PanelEquip::kColourWhite);
  }
}

TEST(CraftingRefusalTest, TheFirstBitInTheOrderPicksTheCommentAndTheBitsPickTheColour) {
  // The combined rows fix the order: 0x110 is 0x100 with 0x10 and gives 31, 0x108 is 0x100 with
  // 0x08 and gives 34, and 0x0C is 0x04 with 0x08 and gives 29. So 0x08 yields to both 0x04 and
  // 0x100. Bits without a comment give -1.
  const struct {
    uint32_t uBits;
    int32_t iKind;
  } kKinds[] = {{0x04, 29}, {0x10, 31}, {0x20, 32}, {0x40, 33}, {0x100, 34}, {0x08, 30},
                // Too few ingredients and a delay: the ingredients come first.
                {0x110, 31}, {0x108, 34}, {0x0C, 29}, {0x80, -1}, {0x200, -1}, {0x400, -1}, {0, -1}};
  for (const auto& c : kKinds) EXPECT_EQ(RefusalCommentKind(c.uBits), c.iKind) << std::hex << c.uBits;
  // A set bit need not colour the button, as 0x80 stays white. In the last row 0x10 and the delay
  // would each give red on their own, yet the result is grey.
  const struct {
    uint32_t uBits;
    bool bDelayed;
    uint32_t uWant;
  } kColours[] = {{0, false, NDS_PanelEquip::kColourWhite}, {0x10, false, NDS_PanelEquip::kColourRed},
                  {0x02, false, NDS_PanelEquip::kColourRed},  {0x80, false, NDS_PanelEquip::kColourWhite},
                  {0, true, NDS_PanelEquip::kColourRed},      {0x410, true, NDS_PanelEquip::kColourGrey}};
  for (const auto& c : kColours) EXPECT_EQ(ButtonColour(c.uBits, c.bDelayed), c.uWant) << std::hex << c.uBits;
}

TEST_F(CraftingFieldsTest, AVariantsListStartsWithItsBase) {
  // Asked for the variant or for the base, the list must come out with the same first entry.
  for (const int32_t e : {kEquip_BazookaPie, kEquip_Bazooka}) {
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    query.m_ContextID = Equip(e);
    const int n = NDSPRIMER_CraftVariationList(&query);
    // This has to stop the test, because the lines below read entries the count promises.
    ASSERT_GE(n, 2) << e;
    EXPECT_LE(n, 3);
    EXPECT_EQ(store.GetID(0), Equip(kEquip_Bazooka)) << e;
    bool bPie = false;
    // The pie may stand anywhere after the base, so its position is not fixed here.
    for (int i = 1; i < n; ++i) bPie |= store.GetID(i) == Equip(kEquip_BazookaPie);
    EXPECT_TRUE(bPie) << e;
  }
}

TEST_F(CraftingFieldsTest, CraftWhileATaskRunsIsRefusedWithTheRejectSoundAndTheInProgressComment) {
  QebPtr<CommentaryMan> pComments = new CommentaryMan;
  pComments->Initialize();
  m_pTurn->SetCurrentTeamIndex(0);
  m_pCrafting->OpenTurn();
  Give(0, 20, 20, 20, 20);
  cNDS_Query first;
  first.m_ContextID = Equip(kEquip_BazookaPie);
  first.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  // No refusal bit may be set before the first press; otherwise no task would start and the second
  // press would be refused for another reason.
  ASSERT_EQ(m_pCrafting->CanCraftWeapon(0, kEquip_BazookaPie), 0u);
  EXPECT_EQ(NDSPRIMER_CraftButton(&first), 1);
  EXPECT_TRUE(m_pCrafting->IsCrafting(0));
  EXPECT_TRUE(g_bSelectWeaponsTab);
  // (The craft's start has its own line.)
  while (pComments->HasMessages()) pComments->PopMessage();
  // The second press uses a fresh query, so its colour and token cannot be left over from the
  // first.
  cNDS_Query second;
  second.m_ContextID = Equip(kEquip_BazookaPie);
  second.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
  EXPECT_EQ(NDSPRIMER_CraftButton(&second), 1);
  ASSERT_TRUE(pComments->HasMessages());
  EXPECT_STREQ(pComments->PopMessage().m_Text.c_str(), GuiTextLib::GetText("Com.CraftingInProgress.1").c_str());
  EXPECT_EQ(static_cast<uint32_t>(second.m_ColourCode), NDS_PanelEquip::kColourRed);
  EXPECT_EQ(Token(second), "Gui.WeaponPanel.BazookaPie.Prompt");
  // The first press set this global, which outlives the fixture, so it is put back by hand.
  g_bSelectWeaponsTab = false;
}

}  // namespace
