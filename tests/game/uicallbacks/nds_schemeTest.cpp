// The scheme screen's option fields over the authored value maps and
// schemes: a list of an option's values that selects the current scheme's
// value, an entry field that writes the chosen value into the scheme and
// the local lobby's table, the fields' answers to other contexts, the
// options that mark the scheme edited themselves, and the three per-weapon
// pairs with the lobby's weapon record.
#include <string>

#include "LobbyFieldsTestSupport.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/equipment/EquipEnum.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/uicallbacks/nds_scheme.h"
#include "qeb/qebscript/DatumAccess.h"

namespace scheme_fields_test {

namespace nds = NDSInterface_scheme;
constexpr uint16_t kScheme = 13006;
constexpr uint16_t kEquip = 13010;
constexpr uint32_t kTurnTimeOption = 10;

XID Entry(uint32_t k) { return XID(kScheme, static_cast<uint16_t>(k)); }

class SchemeFieldsTest : public uicbtest::LobbyFieldsTest {
 protected:
  void SetUp() override {
    uicbtest::LobbyFieldsTest::SetUp();
    ASSERT_TRUE(m_Registry.Initialise({&nds::__RegisterInterface}));
    ASSERT_TRUE(SchemeMan::GetCurrentScheme().IsEditable());
    Net().SetCurrentOptionList(1);
  }
  int (*Field(uint16_t uIndex))(cNDS_Query*) {
    return reinterpret_cast<int (*)(cNDS_Query*)>(
        m_Registry.GetRegistry().GetCallback(XID(cNDS_System::kFieldType, uIndex)));
  }
  // A list field's answer, with the list it filled.
  int Fill(uint16_t uField, cNDS_Store& store, XID context = XID()) {
    cNDS_Query query;
    Prepare(query, context, false);
    query.m_pStore = &store;
    return Field(uField)(&query);
  }
  static const char* Token(const cNDS_Query& query) {
    return query.m_TitleToken.c_str() ? query.m_TitleToken.c_str() : "";
  }
  cNDS_System m_Registry;
};

TEST_F(SchemeFieldsTest, PickingTurnTimeEntryThreeWritesMapEntryTwoIntoTheSchemeAndTheLobby) {
  const ValueMap<uint8_t>* pMap = SchemeValueMapping::GetMapping_TurnTime();
  ASSERT_NE(pMap, nullptr);
  ASSERT_GE(pMap->GetCount(), 4u);
  // The list: one entry per map entry and a spare place, the scheme's value
  // selected.
  cNDS_Store store;
  EXPECT_EQ(Fill(nds::kFieldSchemeTurnTimeList, store), static_cast<int>(pMap->GetCount()));
  EXPECT_EQ(store.GetIDList()->GetCapacity(), static_cast<int>(pMap->GetCount()) + 1);
  for (uint32_t i = 0; i < pMap->GetCount(); ++i)
    EXPECT_EQ(store.GetID(static_cast<int32_t>(i)), Entry(i + 1));
  EXPECT_EQ(store.GetCurrentIndex(),
            static_cast<int32_t>(pMap->FindEntry(SchemeMan::GetCurrentScheme().GetTurnTime())));
  // The choice.
  Net().SelectOption(NetSetup::kOption_SchemeModified, 0);
  SchemeMan::GetCurrentScheme().ClearModified();
  cNDS_Query pick;
  Prepare(pick, Entry(3), true);
  EXPECT_EQ(Field(nds::kFieldSchemeTurnTime)(&pick), 1);
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), pMap->GetValue(2));
  EXPECT_TRUE(SchemeMan::GetCurrentScheme().IsModified());
  EXPECT_EQ(Net().GetCurrentOptionList(), 1u) << "no session: the local table";
  EXPECT_EQ(Net().GetSelectedOptionIndex(kTurnTimeOption), 2);
  EXPECT_EQ(Net().GetSelectedOptionIndex(NetSetup::kOption_SchemeModified), 1);
  EXPECT_EQ(pick.m_ResultID, Entry(3));
  EXPECT_STREQ(pick.m_DisplayText.c_str(), " ");
  EXPECT_STREQ(Token(pick), pMap->GetEntryText(2));
  // The list now selects the written value.
  cNDS_Store again;
  Fill(nds::kFieldSchemeTurnTimeList, again);
  EXPECT_EQ(again.GetCurrentIndex(), 2);
}

TEST_F(SchemeFieldsTest, AValueNoMapEntryHoldsShowsTheWholeMapAndSelectsTheFirst) {
  const ValueMap<uint8_t>* pMap = SchemeValueMapping::GetMapping_TurnTime();
  ASSERT_NE(pMap, nullptr);
  ASSERT_TRUE(SUCCEEDED(QebScript::SetText(SchemeMan::GetCurrentScheme().GetData(), "TurnTime", "251")));
  cNDS_Store store;
  EXPECT_EQ(Fill(nds::kFieldSchemeTurnTimeList, store), static_cast<int>(pMap->GetCount()));
  EXPECT_EQ(store.GetCurrentIndex(), 0);
  EXPECT_GT(m_Asserts.Count(), 0u) << "the missing value is reported";
}

TEST_F(SchemeFieldsTest, EntryFieldsAnswerOtherContextsWithABlankAndNoEntryWithoutAChange) {
  struct Case {
    const char* pszWhat;
    XID context;
    bool bAct;
    int iResult;
  };
  const Case cases[] = {
      {"another context type", XID(kEquip, 3), false, 1},
      {"another context type, acted on", XID(kEquip, 3), true, 1},
      {"no entry, acted on", Entry(0), true, 0},
  };
  const uint8_t uBefore = SchemeMan::GetCurrentScheme().GetTurnTime();
  SchemeMan::GetCurrentScheme().ClearModified();
  const uint32_t uChanges = Net().GetOptionChangeCount();
  for (uint16_t uField :
       {nds::kFieldSchemeTurnTime, nds::kFieldSchemeRoundTimer, nds::kFieldSchemeHealthValue,
        nds::kFieldSchemeWeaponAmmo, nds::kFieldSchemeWeaponCanDrop}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.pszWhat) + " field " + std::to_string(uField));
      cNDS_Query query;
      Prepare(query, c.context, c.bAct);
      EXPECT_EQ(Field(uField)(&query), c.iResult);
      EXPECT_STREQ(query.m_DisplayText.c_str(), " ");
      EXPECT_TRUE(query.m_bDisplayTextLiteral);
      EXPECT_STREQ(Token(query), "");
      EXPECT_EQ(query.m_ResultID, c.context);
    }
  }
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), uBefore);
  EXPECT_FALSE(SchemeMan::GetCurrentScheme().IsModified());
  EXPECT_EQ(Net().GetOptionChangeCount(), uChanges);
  EXPECT_EQ(Field(nds::kFieldSchemeTurnTime)(nullptr), 0);
  cNDS_Query noStore;
  EXPECT_EQ(Field(nds::kFieldSchemeTurnTimeList)(&noStore), 0);
}

TEST_F(SchemeFieldsTest, TheRoundTimerShowsItsTokenAsItsText) {
  const ValueMap<uint8_t>* pMap = SchemeValueMapping::GetMapping_RoundTimer();
  ASSERT_NE(pMap, nullptr);
  ASSERT_GE(pMap->GetCount(), 2u);
  cNDS_Query query;
  Prepare(query, Entry(2), false);
  EXPECT_EQ(Field(nds::kFieldSchemeRoundTimer)(&query), 1);
  EXPECT_STREQ(query.m_DisplayText.c_str(), pMap->GetEntryText(1));
  EXPECT_STREQ(Token(query), pMap->GetEntryText(1));
}

TEST_F(SchemeFieldsTest, AnUneditableSchemeRefusesTheEditButThreeOptionsMarkItEditedAndTheLobbyIsTold) {
  struct Case {
    uint16_t uField;
    uint32_t uOption;
    bool bMarked;
  };
  for (const Case& c :
       {Case{nds::kFieldSchemeTurnTime, 10, false}, Case{nds::kFieldSchemeVehiclePercentage, 41, true},
        Case{nds::kFieldSchemeHealthValue, 38, true}, Case{nds::kFieldSchemeCraftValue, 40, true},
        Case{nds::kFieldSchemeCraftPercentage, 39, false}}) {
    SCOPED_TRACE(c.uField);
    // A scheme without a tree takes no edit (as a built-in one).
    SchemeMan::GetCurrentScheme() = Scheme();
    SchemeMan::GetCurrentScheme().ClearModified();
    ASSERT_FALSE(SchemeMan::GetCurrentScheme().IsEditable());
    const uint32_t uAsserts = m_Asserts.Count();
    Net().SelectOption(NetSetup::kOption_SchemeModified, 0);
    Net().SelectOption(c.uOption, 0);
    EXPECT_EQ(Call(Field(c.uField), Entry(2), true), 1);
    EXPECT_GT(m_Asserts.Count(), uAsserts) << "the refused edit is reported";
    EXPECT_EQ(SchemeMan::GetCurrentScheme().IsModified(), c.bMarked);
    EXPECT_EQ(SchemeMan::GetCurrentScheme().GetData(), nullptr);
    EXPECT_EQ(Net().GetSelectedOptionIndex(c.uOption), 1);
    EXPECT_EQ(Net().GetSelectedOptionIndex(NetSetup::kOption_SchemeModified), 1);
  }
}

TEST_F(SchemeFieldsTest, WeaponListsSelectTheWeaponsSettingAndCanDropAnswersWhetherTheSchemeHasIt) {
  const QebScript::Datum* pBazooka = SchemeMan::GetCurrentScheme().FindDatum("Bazooka");
  ASSERT_NE(pBazooka, nullptr);
  uint8_t uAmmo = 0;
  ASSERT_TRUE(SUCCEEDED(QebScript::ToNumber(pBazooka, "ammo", uAmmo)));
  const ValueMap<uint8_t>* pAmmo = SchemeValueMapping::GetMapping_Ammo();
  const ValueMap<bool>* pDrop = SchemeValueMapping::GetMapping_CanDrop();
  ASSERT_TRUE(pAmmo && pDrop);
  const int iAmmo = static_cast<int>(pAmmo->GetCount());
  cNDS_Store ammo;
  EXPECT_EQ(Fill(nds::kFieldSchemeWeaponAmmoList, ammo, XID(kEquip, 1)), iAmmo);
  EXPECT_EQ(ammo.GetCurrentIndex(), static_cast<int32_t>(pAmmo->FindEntry(uAmmo)));
  cNDS_Store drop;
  EXPECT_EQ(Fill(nds::kFieldSchemeWeaponCanDropList, drop, XID(kEquip, 1)), 1);
  // A weapon the scheme has no block for: the lists are still filled.
  ASSERT_EQ(SchemeMan::GetCurrentScheme().FindDatum(EquipEnum::GetEquipName(36)), nullptr);
  cNDS_Store none;
  EXPECT_EQ(Fill(nds::kFieldSchemeWeaponAmmoList, none, XID(kEquip, 37)), iAmmo);
  cNDS_Store noneDrop;
  EXPECT_EQ(Fill(nds::kFieldSchemeWeaponCanDropList, noneDrop, XID(kEquip, 37)), 0);
  EXPECT_EQ(noneDrop.GetIDList()->GetCount(), static_cast<int>(pDrop->GetCount()));
}

TEST_F(SchemeFieldsTest, WeaponEntriesWriteTheSchemesBlockAndOneByteOfTheLobbysWeaponRecord) {
  Net().SetOption(1, NetSetup::kOption_WeaponInfo, {{"w", 0}}, 0);
  Net().SetOptionData(1, NetSetup::kOption_WeaponInfo, 1, {7, 8, 0});
  const ValueMap<uint8_t>* pAmmo = SchemeValueMapping::GetMapping_Ammo();
  const ValueMap<uint8_t>* pDelay = SchemeValueMapping::GetMapping_Delay();
  const ValueMap<bool>* pDrop = SchemeValueMapping::GetMapping_CanDrop();
  ASSERT_TRUE(pAmmo && pDelay && pDrop);
  ASSERT_GE(pAmmo->GetCount(), 3u);
  ASSERT_GE(pDelay->GetCount(), 2u);
  const uint32_t uTrue = pDrop->FindEntry(true);
  uint8_t uBuiltIn = 0;
  ASSERT_TRUE(SUCCEEDED(QebScript::ToNumber(SchemeMan::GetScheme(0).FindDatum("Grenade"), "ammo", uBuiltIn)));
  // The grenade (equipment 1) row: the field sits below the row item.
  const Row row = MakeRow(kEquip, 1);
  SchemeMan::GetCurrentScheme().ClearModified();
  EXPECT_EQ(Call(Field(nds::kFieldSchemeWeaponAmmo), Entry(3), true, row.pMiddle), 1);
  EXPECT_EQ(Call(Field(nds::kFieldSchemeWeaponDelay), Entry(2), true, row.pMiddle), 1);
  EXPECT_EQ(Call(Field(nds::kFieldSchemeWeaponCanDrop), Entry(uTrue + 1), true, row.pMiddle), 1);
  const QebScript::Datum* pGrenade = SchemeMan::GetCurrentScheme().FindDatum("Grenade");
  ASSERT_NE(pGrenade, nullptr);
  uint8_t uAmmo = 0, uDelay = 0;
  bool bDrop = false;
  EXPECT_TRUE(SUCCEEDED(QebScript::ToNumber(pGrenade, "ammo", uAmmo)));
  EXPECT_TRUE(SUCCEEDED(QebScript::ToNumber(pGrenade, "delay", uDelay)));
  EXPECT_TRUE(SUCCEEDED(QebScript::ToBool(pGrenade, "candrop", bDrop)));
  EXPECT_EQ(uAmmo, pAmmo->GetValue(2));
  EXPECT_EQ(uDelay, pDelay->GetValue(1));
  EXPECT_TRUE(bDrop);
  EXPECT_TRUE(SchemeMan::GetCurrentScheme().IsModified());
  const NetSetup::WeaponInfo info = Net().GetWeaponInfo(1);
  EXPECT_EQ(info.Ammo, pAmmo->GetValue(2));
  EXPECT_EQ(info.Delay, pDelay->GetValue(1));
  EXPECT_EQ(info.CanDrop, 1);
  EXPECT_EQ(Net().GetSelectedOptionIndex(NetSetup::kOption_SchemeModified), 1);
  // The built-in scheme the copy came from is untouched.
  uint8_t uBuiltInAfter = 0;
  ASSERT_TRUE(
      SUCCEEDED(QebScript::ToNumber(SchemeMan::GetScheme(0).FindDatum("Grenade"), "ammo", uBuiltInAfter)));
  EXPECT_EQ(uBuiltInAfter, uBuiltIn);
}

TEST_F(SchemeFieldsTest, AWeaponEntryWithoutAParentItemWritesNothingButGivesItsToken) {
  Net().SetOption(1, NetSetup::kOption_WeaponInfo, {{"w", 0}}, 0);
  Net().SetOptionData(1, NetSetup::kOption_WeaponInfo, 1, {7, 8, 0});
  const QebPtr<QebScript::Datum> pBefore = SchemeMan::GetCurrentScheme().CloneData();
  SchemeMan::GetCurrentScheme().ClearModified();
  cVI2_2DP* pLoose = Item("LOOSE", nullptr);
  for (cVI2_2DP* pItem : {static_cast<cVI2_2DP*>(nullptr), pLoose}) {
    cNDS_Query query;
    Prepare(query, Entry(2), true, pItem);
    EXPECT_EQ(Field(nds::kFieldSchemeWeaponAmmo)(&query), 1);
    EXPECT_STREQ(Token(query), SchemeValueMapping::GetMapping_Ammo()->GetEntryText(1));
  }
  EXPECT_FALSE(SchemeMan::GetCurrentScheme().IsModified());
  const NetSetup::WeaponInfo info = Net().GetWeaponInfo(1);
  EXPECT_EQ(info.Ammo, 7);
  EXPECT_EQ(info.Delay, 8);
  uint8_t uAmmo = 0, uWas = 0;
  ASSERT_TRUE(
      SUCCEEDED(QebScript::ToNumber(SchemeMan::GetCurrentScheme().FindDatum("Grenade"), "ammo", uAmmo)));
  ASSERT_TRUE(SUCCEEDED(QebScript::ToNumber(pBefore->Find("Grenade"), "ammo", uWas)));
  EXPECT_EQ(uAmmo, uWas);
}

}  // namespace scheme_fields_test
