// The weapon pages' fields: the listed weapons (never a reward substitute),
// the icon's bound, the ingredient counts and their missing keys, the
// crafted count with its substitute's, and the variants' pictures.
#include "game/uicallbacks/nds_weapon_ingredients.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/game/uicallbacks/fields/PanelFieldsTestSupport.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebscript/Datum.h"

namespace {

using namespace NDSInterface_weapon_ingredients;
using namespace EquipEnum;
using panelfields_test::PanelFieldsTest;

// Loads the list of enabled equipment and a few icons for the weapon pages' fields, and puts back
// the program-wide switches that the tests flip.
class WeaponIngredientFieldsTest : public PanelFieldsTest {
 protected:
  void SetUp() override {
    PanelFieldsTest::SetUp();
    // The equipment the game offers, as the program reads it at start-up.
    if (ResourceGroupMan::GetInstance() == nullptr) m_pGroups = new ResourceGroupMan;
    // Cleared before reading, so that entries from an earlier load do not mix with those of this
    // file.
    ResourceGroupMan::GetInstance()->ClearResourceGroups(kResourceType_EquipEnabled);
    ResourceGroupMan::GetInstance()->ReadResourceGroupFile("scripts:/Scripts/equip/", "EquipEnabled.txt");
    // The last table row is included for the icon's upper bound. The casts give the braced list a
    // single type, as kEquip_Max - 1 is an int and not an enumerator.
    for (int32_t e : {int32_t{kEquip_Bazooka}, int32_t{kEquip_BananaBomb}, int32_t{kEquip_TurkeyBomb}, kEquip_Max - 1})
      cRM_System::GetInstance()->CreateResource(cRM_System::kTypeTexture, GetIconResourceID(e));
  }
  // The reward switch and the section source outlive the fixture, so a test that left them set
  // would change the next one. The group is cleared even when the manager is not the fixture's
  // own, since that one stays alive.
  void TearDown() override {
    SetRewardBazookaActive(false);
    SetCraftedSectionSource(nullptr);
    if (ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance())
      pGroups->ClearResourceGroups(kResourceType_EquipEnabled);
    m_pGroups = nullptr;
    PanelFieldsTest::TearDown();
  }
  // Set only when SetUp found no manager and made one; otherwise null, and the existing manager is
  // left in place.
  QebPtr<ResourceGroupMan> m_pGroups;
  // Returns the listed equipment numbers, with the 1 taken off each index. As a set drops
  // duplicates, comparing its size with the field's answer also catches an id listed twice.
  static std::set<int> Listed() {
    cNDS_Store store;
    cNDS_Query query;
    query.m_pStore = &store;
    const int n = NDSPRIMER_WeaponList(&query);
    std::set<int> out;
    for (int32_t i = 0; i < store.GetCount(); ++i) out.insert(store.GetID(i).GetIndex() - 1);
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
  }
};

TEST_F(WeaponIngredientFieldsTest, TheListNeverHoldsARewardSubstituteNorTheRowItStandsFor) {
  std::set<int> listed = Listed();
  EXPECT_TRUE(listed.count(kEquip_Bazooka));
  EXPECT_FALSE(listed.count(kEquip_GoldenBazooka));
  EXPECT_FALSE(listed.count(kEquip_GoldenBazooka + 1));  // the silver grenade
  for (int id : listed) EXPECT_LT(id, kListedIds);
  // With the reward active the bazooka's own row leaves the list, while the grenade, which it does
  // not concern, stays.
  SetRewardBazookaActive(true);
  listed = Listed();
  EXPECT_FALSE(listed.count(kEquip_Bazooka));
  EXPECT_TRUE(listed.count(kEquip_Grenade));
}

// Indices are the number plus 1, so kEquip_Max is the last valid one and kEquip_Max + 1 the first
// to be refused. A refused context still answers 1 and comes back as the result id; only the
// texture stays blank.
TEST_F(WeaponIngredientFieldsTest, TheIconNamesTheTableRowsOnlyAndOthersKeepTheBlank) {
  const struct {
    XID context;
    uint16_t uWant;
  } kCases[] = {
      {Equip(kEquip_Bazooka), GetIconResourceID(kEquip_Bazooka)},
      {Equip(kEquip_Max - 1), GetIconResourceID(kEquip_Max - 1)},
      // One past the table, and far past it.
      {XID(ES_Types::GAME_EQUIP, kEquip_Max + 1), cNDS_Query::kBlankTextureIndex},
      {XID(ES_Types::GAME_EQUIP, 128), cNDS_Query::kBlankTextureIndex},
      {XID(ES_Types::GAME_EQUIP, 0), cNDS_Query::kBlankTextureIndex},
      {Team(1), cNDS_Query::kBlankTextureIndex},
  };
  for (const auto& c : kCases) {
    cNDS_Query query;
    query.m_ContextID = c.context;
    EXPECT_EQ(NDSPRIMER_WeaponIcon(&query), 1);
    EXPECT_EQ(query.m_TextureID.GetIndex(), c.uWant) << c.context.GetIndex();
    EXPECT_EQ(query.m_ResultID, c.context);
  }
}

// An answer of 0 comes with two texts: "-" when the equipment is valid but its data lacks the key,
// and a blank when the context names no equipment at all. A key that is present with the value 0
// answers 1 and shows "0".
TEST_F(WeaponIngredientFieldsTest, IngredientCountsComeFromTheDataAndAMissingKeyLeavesTheText) {
  const struct {
    const char* pszCase;
    XID context;
    int (*pfn)(cNDS_Query*);
    int iResult;
    const char* pszText;
    int32_t iValue;
  } kCases[] = {
      {"a count", Equip(kEquip_TurkeyBomb), &NDSPRIMER_IngredientTumpysSpecialSauce, 1, "2", 2},
      {"a zero count", Equip(kEquip_TurkeyBomb), &NDSPRIMER_IngredientTearsOfAZarn, 1, "0", 0},
      // The bazooka's data has no tears: the reset text stays.
      {"a missing key", Equip(kEquip_Bazooka), &NDSPRIMER_IngredientTearsOfAZarn, 0, "-", 0},
      {"no equipment", XID(ES_Types::GAME_EQUIP, 0), &NDSPRIMER_IngredientTearsOfAZarn, 0, " ", 0},
      {"another type", Team(1), &NDSPRIMER_IngredientBananaBombSeeds, 0, " ", 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    cNDS_Query query;
    query.m_ContextID = c.context;
    // The case that expects 2 starts from -7, so the field must have written the value itself.
    query.m_Value = c.iValue == 0 ? 0 : -7;
    EXPECT_EQ(c.pfn(&query), c.iResult);
    EXPECT_EQ(Text(query), c.pszText);
    EXPECT_EQ(query.m_Value, c.iValue);
  }
}

// Borrowed from the parsed data of the test below. It sits outside the test because the source is
// a plain function pointer and cannot capture anything.
const QebScript::Datum* s_pSection = nullptr;
const QebScript::Datum* Section() { return s_pSection; }

// The keys are "e" and the equipment number. The bazooka shows its own 3 plus the 2 of its
// substitute under e36, so "5"; the banana bomb shows its 4. The grenade has no key and shows "0",
// which differs from the blank shown when there is no section source.
TEST_F(WeaponIngredientFieldsTest, TheCraftedCountAddsTheRewardSubstitutesAndWithoutSavedCountsShowsBlank) {
  const char* pszText = "CraftedWeaponCount = { e0 = 3; e36 = 2; e3 = 4; }";
  QebPtr<QebScript::Datum> pFile = QebScript::Datum::Parse("test", pszText, pszText + std::strlen(pszText));
  ASSERT_TRUE(pFile);
  // Accepts the section either as the parsed root or as a child of it. The null check matters
  // because a std::string must not be built from a null pointer.
  s_pSection = std::string(pFile->GetName().GetText() ? pFile->GetName().GetText() : "") == "CraftedWeaponCount" ? pFile.Get() : pFile->FindChild("CraftedWeaponCount");
  ASSERT_NE(s_pSection, nullptr);
  const struct {
    int32_t iEquip;
    const char* pszText;
  } kCases[] = {{kEquip_Bazooka, "5"}, {kEquip_BananaBomb, "4"}, {kEquip_Grenade, "0"}};
  for (const bool bSaved : {true, false}) {
    SetCraftedSectionSource(bSaved ? &Section : nullptr);
    for (const auto& c : kCases) {
      cNDS_Query query;
      query.m_ContextID = Equip(c.iEquip);
      EXPECT_EQ(NDSPRIMER_CraftedWeaponCount(&query), bSaved ? 1 : 0);
      EXPECT_EQ(Text(query), bSaved ? c.pszText : " ") << c.iEquip;
    }
  }
  // The data it points into is freed when pFile goes at the end of the test.
  s_pSection = nullptr;
}

// The turkey bomb takes the banana bomb's icon, while the bazooka is no variant and keeps its own.
// The picture field answers 1 even when it leaves the blank texture.
TEST_F(WeaponIngredientFieldsTest, AVariantShowsItsBasesIconAndWithoutAPictureTheBlankOne) {
  for (const int32_t e : {int32_t{kEquip_TurkeyBomb}, int32_t{kEquip_Bazooka}}) {
    cNDS_Query base, picture;
    base.m_ContextID = picture.m_ContextID = Equip(e);
    EXPECT_EQ(NDSPRIMER_WeaponBaseIcon(&base), 1);
    EXPECT_EQ(NDSPRIMER_WeaponPreOrderPicture(&picture), 1);
    EXPECT_EQ(base.m_TextureID.GetIndex(),
              GetIconResourceID(e == kEquip_TurkeyBomb ? static_cast<int32_t>(kEquip_BananaBomb) : e));
    EXPECT_EQ(picture.m_TextureID.GetIndex(), cNDS_Query::kBlankTextureIndex);
  }
}

}  // namespace
