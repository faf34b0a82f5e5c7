// The weapons panel's fields: which equipment each cell shows (two ids in
// one cell, SkipGo's hold, demo mode), the ammunition and delay texts, the
// cell icon for the team's state, the prompt tokens and the crafting slots.
#include "game/uicallbacks/nds_in_game_equip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/uicallbacks/fields/PanelFieldsTestSupport.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "game/app/GameOptions.h"

namespace {

using namespace NDSInterface_in_game_equip;
using EquipEnum::kEquip_Bazooka;
using EquipEnum::kEquip_Grenade;
using panelfields_test::PanelFieldsTest;

// Gives the panel fields an options store and real icon textures on top of the shared fixture. The
// tests share one convention: an equipment's id index is its number plus 1, so index 0 means no
// equipment.
class InGameEquipFieldsTest : public PanelFieldsTest {
 protected:
  // The base comes first and TearDown runs the other way round. A failed ASSERT here makes
  // googletest skip the test body, but TearDown still runs.
  void SetUp() override {
    PanelFieldsTest::SetUp();
    GameOptions::Create();
    // The bazooka's and the grenade's three icons, so that each shows as
    // itself.
    for (int32_t e : {kEquip_Bazooka, kEquip_Grenade})
      for (uint16_t u : {EquipEnum::GetIconResourceID(e), EquipEnum::GetDelayedIconResourceID(e),
                         EquipEnum::GetUnavailableIconResourceID(e)})
        ASSERT_NE(cRM_System::GetInstance()->CreateResource(cRM_System::kTypeTexture, u), nullptr);
  }
  void TearDown() override {
    GameOptions::Release();
    PanelFieldsTest::TearDown();
  }
  // Runs a list field on a fresh store and returns the id index of each cell in order, 0 for an
  // empty one. It expects the field to answer kPanelCells, so a call that should answer 0 has to
  // be made directly.
  static std::vector<int> Cells(int (*pfn)(cNDS_Query*)) {
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    EXPECT_EQ(pfn(&query), kPanelCells);
    std::vector<int> out;
    for (int32_t i = 0; i < store.GetCount(); ++i) out.push_back(store.GetID(i).GetIndex());
    return out;
  }
  static uint16_t Texture(const cNDS_Query& query) { return query.m_TextureID.GetIndex(); }
};

// Refuses one id only, so that a cell holding 3 and 5 has something to fall back on. It is a plain
// function because PickPanelCells takes a function pointer.
bool RefuseFive(int32_t id) { return id == 5; }

// Entries are {equipment, cell}. Cell 0 holds 3 and 5: the higher wins and gives 5 + 1 = 6, or 3 +
// 1 = 4 once 5 is refused. Cell 2 holds 29 and 30: filtered it gives 31, unfiltered 29 keeps the
// cell and gives 30. The unfiltered case also passes RefuseFive and still wants 6, so the refusal
// counts only when filtering. Cell 4 has no entry and must come out 0.
TEST(PanelCellPickTest, TwoIdsInACellShowTheHigherUnlessRefusedAndSkipGoHoldsAnUnfilteredCell) {
  const PanelEntry kEntries[] = {{3, 0}, {5, 0}, {7, 1}, {29, 2}, {30, 2}, {2, 3}, {29, 3}};
  const struct {
    const char* pszCase;
    bool bFiltered;
    bool (*pfnRefused)(int32_t);
    uint16_t auWant[5];  // cells 0 to 4, equipment + 1
  } kCases[] = {
      {"filtered, nothing refused", true, nullptr, {6, 8, 31, 30, 0}},
      {"filtered, the higher refused", true, &RefuseFive, {4, 8, 31, 30, 0}},
      {"unfiltered", false, &RefuseFive, {6, 8, 30, 30, 0}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    uint16_t auCells[kPanelCells];
    // The 7 is the number of rows in kEntries and has to change with them.
    PickPanelCells(kEntries, 7, c.bFiltered, c.pfnRefused, auCells);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(auCells[i], c.auWant[i]) << "cell " << i;
  }
}

TEST_F(InGameEquipFieldsTest, TheShippedCellsHoldTheirEquipmentAndDemoModeEmptiesTheDemoCells) {
  std::vector<int> filtered = Cells(&NDSPRIMER_PanelCells);
  ASSERT_EQ(filtered.size(), 35u);
  EXPECT_EQ(filtered[0], kEquip_Bazooka + 1);
  EXPECT_EQ(filtered[34], EquipEnum::kEquip_SkipGo + 1);
  // Ids 32 to 34 sit in cells 27 to 29.
  for (int c : {27, 28, 29}) EXPECT_NE(filtered[c], 0) << c;
  // Set only after the first reading, so the second call shows that the option is looked up on
  // each call and not once.
  GameOptions::SetBool("?DemoMode", true);
  filtered = Cells(&NDSPRIMER_PanelCells);
  for (int c : {27, 28, 29}) EXPECT_EQ(filtered[c], 0) << c;
  // Read while demo mode is still on: the unfiltered list ignores it, and cells 27 and 29 keep ids
  // 32 and 34, stored as 33 and 35.
  const std::vector<int> all = Cells(&NDSPRIMER_AllPanelCells);
  EXPECT_EQ(all[27], 33);
  EXPECT_EQ(all[29], 35);
  // Without a store the list answers 0.
  cNDS_Query query;
  EXPECT_EQ(NDSPRIMER_PanelCells(&query), 0);
}

// The text and the value part ways here. An ammunition of 255 or 0 shows a blank, yet m_Value
// keeps the raw number. The same goes for a delay of 255, and for a delay of 2 with no ammunition.
TEST_F(InGameEquipFieldsTest, AmmunitionAndDelayShowTheirNumbersExceptInfiniteNoneAndTheUnknownDelay) {
  // The queries carry only an equipment, so the team has to come from the turn. It must be the
  // team whose amounts are set below.
  m_pTurn->SetCurrentTeamIndex(1);
  const struct {
    uint8_t uAmmo;
    uint8_t uDelay;
    const char* pszAmmo;
    const char* pszDelay;
  } kCases[] = {
      {3, 0, "3", " "}, {255, 0, " ", " "}, {0, 0, " ", " "}, {2, 2, "2", "2"},
      {2, 255, "2", " "}, {0, 2, " ", " "},  // a delay without ammunition is not shown
  };
  for (const auto& c : kCases) {
    m_pTeams->SetAmmo(1, kEquip_Grenade, c.uAmmo);
    m_pTeams->SetEquipDelay(1, kEquip_Grenade, c.uDelay);
    // New queries for each case, so that no text or value is left over from the case before.
    cNDS_Query ammo, delay;
    ammo.m_ContextID = delay.m_ContextID = Equip(kEquip_Grenade);
    EXPECT_EQ(NDSPRIMER_PanelEquipAmmo(&ammo), 1);
    EXPECT_EQ(NDSPRIMER_PanelEquipDelay(&delay), 1);
    EXPECT_EQ(Text(ammo), c.pszAmmo) << int(c.uAmmo);
    EXPECT_EQ(ammo.m_Value, c.uAmmo);
    EXPECT_EQ(Text(delay), c.pszDelay) << int(c.uDelay);
    EXPECT_EQ(delay.m_Value, c.uDelay);
  }
  // Another context type: 0 and a blank.
  cNDS_Query other;
  other.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_PanelEquipAmmo(&other), 1);
  EXPECT_EQ(Text(other), " ");
}

// A delay of 1 is the special case: with no turn played by the team the icon is the normal one,
// after one turn it is the delayed one. A delay of 2 shows as delayed after a turn, and no
// ammunition gives the unavailable icon.
TEST_F(InGameEquipFieldsTest, TheCellIconFollowsAmmunitionDelayAndTheTeamsFirstTurn) {
  m_pTurn->SetCurrentTeamIndex(0);
  const int32_t e = kEquip_Bazooka;
  const uint16_t uNormal = EquipEnum::GetIconResourceID(e), uSecond = EquipEnum::GetDelayedIconResourceID(e),
                 uThird = EquipEnum::GetUnavailableIconResourceID(e);
  const struct {
    const char* pszCase;
    uint8_t uAmmo, uDelay;
    int iTurnsPlayed;
    uint16_t uWant;
  } kCases[] = {
      {"ready", 2, 0, 1, uNormal},
      {"delayed", 2, 2, 1, uSecond},
      {"a delay of one in the first turn", 2, 1, 0, uNormal},
      {"a delay of one later", 2, 1, 1, uSecond},
      {"no ammunition", 0, 0, 1, uThird},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    // A new round for each case starts the count of played turns at zero again; otherwise the
    // turns of earlier cases would add up and spoil the first-turn case.
    m_pRound = new BaseRoundStats;
    for (int i = 0; i < c.iTurnsPlayed; ++i) m_pRound->CountTeamTurnPlayed(0);
    m_pTeams->SetAmmo(0, e, c.uAmmo);
    m_pTeams->SetEquipDelay(0, e, c.uDelay);
    cNDS_Query query;
    query.m_ContextID = Equip(e);
    EXPECT_EQ(NDSPRIMER_PanelCellIcon(&query), 1);
    EXPECT_EQ(Texture(query), c.uWant);
  }
  cNDS_Query other;
  other.m_ContextID = Team(1);
  EXPECT_EQ(NDSPRIMER_PanelCellIcon(&other), 1);
  EXPECT_EQ(Texture(other), cNDS_Query::kBlankTextureIndex);
}

// The two fields find their equipment in different places: the cell's name in the query's context,
// the prompt in the cache's craft preview. Both hold the number plus 1, so the bazooka is 1, and 0
// becomes the id -1 in the error token.
TEST_F(InGameEquipFieldsTest, PromptTokensNameTheEquipmentAndAnEmptyContextAsksForIdMinusOne) {
  const struct {
    XID context;
    int32_t iSelection;
    const char* pszCell;
    const char* pszPrompt;
  } kCases[] = {
      {Equip(kEquip_Bazooka), 1, "Gui.WeaponPanel.Bazooka.Prompt", "Gui.WeaponPanel.Bazooka.Prompt"},
      {XID(ES_Types::GAME_EQUIP, 0), 0, "ERROR:Unknown equip ID <-1>", "ERROR:Unknown equip ID <-1>"},
  };
  for (const auto& c : kCases) {
    cNDS_Query cell, prompt;
    cell.m_ContextID = c.context;
    NUI_Cache::GetInstance()->m_CraftPreviewEquipment = c.iSelection;
    EXPECT_EQ(NDSPRIMER_PanelEquipName(&cell), 1);
    EXPECT_EQ(NDSPRIMER_CraftingPrompt(&prompt), 1);
    EXPECT_EQ(Token(cell), c.pszCell);
    EXPECT_EQ(Text(cell), " ");
    EXPECT_EQ(Token(prompt), c.pszPrompt);
    // The prompt's query was given no context, so its result id can only come from the selection
    // in the cache.
    EXPECT_EQ(prompt.m_ResultID, XID(ES_Types::GAME_EQUIP, static_cast<uint16_t>(c.iSelection)));
  }
}

// One upgraded weapon for team 2 fills slot 0. The field still answers 5 and fills the other four
// with index 0, so a caller can count on five entries.
TEST_F(InGameEquipFieldsTest, CraftingSlotsListThePanelTeamsSlotsWithNothingAsAnEmptyEquipment) {
  m_pTurn->SetCurrentTeamIndex(2);
  m_pTeams->AddUpgradedWeapon(2, kEquip_Grenade);
  cNDS_Store store;
  cNDS_Query query;
  query.m_pStore = &store;
  EXPECT_EQ(NDSPRIMER_CraftingSlots(&query), 5);
  EXPECT_EQ(store.GetID(0), Equip(kEquip_Grenade));
  for (int i = 1; i < 5; ++i) EXPECT_EQ(store.GetID(i), XID(ES_Types::GAME_EQUIP, 0)) << i;
}

}  // namespace
