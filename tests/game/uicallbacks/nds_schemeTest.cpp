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
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GuiTextLib.h"
#include "game/equipment/EquipEnum.h"
#include "game/input/Sibling.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "game/uicallbacks/UICallbacks_ALL_FLOW.h"
#include "game/uicallbacks/nds_scheme.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebscript/DatumAccess.h"

namespace scheme_fields_test {

namespace nds = NDSInterface_scheme;
// The type half of the IDs that stand for a place in a list. The same type serves a value map's
// entries and the schemes in the scheme list, so the field asked decides what the index means.
constexpr uint16_t kScheme = 13006;
constexpr uint16_t kEquip = 13010;
// The turn time's place in the lobby's option table. The field writes the chosen map entry's index
// there, not the value itself.
constexpr uint32_t kTurnTimeOption = 10;

// Indices are one-based: Entry(3) means map entry 2, and Entry(0) means no entry. A test that
// looks up a map position must add 1 before building the ID.
XID Entry(uint32_t k) { return XID(kScheme, static_cast<uint16_t>(k)); }

// Runs the scheme fields through a registry, as the screens reach them, so a test covers a field's
// registration as well as its code. Scheme and option table are reached through statics and Net(),
// so tests reset the marks they check before they act.
class SchemeFieldsTest : public uicbtest::LobbyFieldsTest {
 protected:
  void SetUp() override {
    uicbtest::LobbyFieldsTest::SetUp();
    // Registration has to succeed first, because Field() finds its callbacks in this registry.
    ASSERT_TRUE(m_Registry.Initialise({&nds::__RegisterInterface}));
    // Most tests write into the current scheme. One without a tree refuses edits, so the fixture
    // stops here instead of failing later in less obvious places.
    ASSERT_TRUE(SchemeMan::GetCurrentScheme().IsEditable());
    // Option list 1 is the local table, the one the fields write to while no session runs. The
    // tests read their results back from it.
    Net().SetCurrentOptionList(1);
  }
  // Returns the callback registered under a field index, as a function pointer. The cast is
  // unchecked: it holds only for fields that take a cNDS_Query* and return int.
  int (*Field(uint16_t uIndex))(cNDS_Query*) {
    return reinterpret_cast<int (*)(cNDS_Query*)>(
        m_Registry.GetRegistry().GetCallback(XID(cNDS_System::kFieldType, uIndex)));
  }
  // A list field's answer, with the list it filled.
  int Fill(uint16_t uField, cNDS_Store& store, XID context = XID()) {
    // The query is prepared without a user action, so the field lists and does not edit. The
    // answer is usually the number of entries, but the can-drop list answers whether the scheme
    // has the setting.
    cNDS_Query query;
    Prepare(query, context, false);
    query.m_pStore = &store;
    return Field(uField)(&query);
  }
  // Turns a null token into "", since EXPECT_STREQ treats a null pointer and an empty string as
  // different.
  static const char* Token(const cNDS_Query& query) {
    return query.m_TitleToken.c_str() ? query.m_TitleToken.c_str() : "";
  }
  // Belongs to the fixture object, which gtest builds anew for each test, so registrations do not
  // carry over.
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
  // The store gets one place more than the entries it holds: a map of 4 values gives a capacity of
  // 5 and an answer of 4.
  EXPECT_EQ(store.GetIDList()->GetCapacity(), static_cast<int>(pMap->GetCount()) + 1);
  for (uint32_t i = 0; i < pMap->GetCount(); ++i)
    EXPECT_EQ(store.GetID(static_cast<int32_t>(i)), Entry(i + 1));
  EXPECT_EQ(store.GetCurrentIndex(),
            static_cast<int32_t>(pMap->FindEntry(SchemeMan::GetCurrentScheme().GetTurnTime())));
  // The choice.
  Net().SelectOption(NetSetup::kOption_SchemeModified, 0);
  // Both edited marks, the lobby's and the scheme's, are down before the choice, so finding them
  // up afterwards proves that the choice raised them.
  SchemeMan::GetCurrentScheme().ClearModified();
  cNDS_Query pick;
  // Entry(3) is one-based: the scheme must receive GetValue(2) and the option table index 2.
  Prepare(pick, Entry(3), true);
  EXPECT_EQ(Field(nds::kFieldSchemeTurnTime)(&pick), 1);
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), pMap->GetValue(2));
  EXPECT_TRUE(SchemeMan::GetCurrentScheme().IsModified());
  EXPECT_EQ(Net().GetCurrentOptionList(), 1u) << "no session: the local table";
  EXPECT_EQ(Net().GetSelectedOptionIndex(kTurnTimeOption), 2);
  EXPECT_EQ(Net().GetSelectedOptionIndex(NetSetup::kOption_SchemeModified), 1);
  EXPECT_EQ(pick.m_ResultID, Entry(3));
  // The visible text is a single blank; the entry's wording travels in the token instead.
  EXPECT_STREQ(pick.m_DisplayText.c_str(), " ");
  EXPECT_STREQ(Token(pick), pMap->GetEntryText(2));
  // The list now selects the written value.
  cNDS_Store again;
  // A fresh store is filled after the edit, so the selection is worked out from the scheme's new
  // value: entry 2 of the map.
  Fill(nds::kFieldSchemeTurnTimeList, again);
  EXPECT_EQ(again.GetCurrentIndex(), 2);
}

TEST_F(SchemeFieldsTest, AValueNoMapEntryHoldsShowsTheWholeMapAndSelectsTheFirst) {
  const ValueMap<uint8_t>* pMap = SchemeValueMapping::GetMapping_TurnTime();
  ASSERT_NE(pMap, nullptr);
  // Writes the text straight into the scheme's tree, past SetTurnTime. 251 fits a uint8_t, so the
  // field reads it as a number but finds no map entry for it.
  ASSERT_TRUE(SUCCEEDED(QebScript::SetText(SchemeMan::GetCurrentScheme().GetData(), "TurnTime", "251")));
  cNDS_Store store;
  EXPECT_EQ(Fill(nds::kFieldSchemeTurnTimeList, store), static_cast<int>(pMap->GetCount()));
  // The selection falls back to the first entry, and the list is still filled in full.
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
  // A context of another type is answered with 1 and a blank even on a user action, while the
  // right type with index 0 is answered with 0.
  const Case cases[] = {
      {"another context type", XID(kEquip, 3), false, 1},
      {"another context type, acted on", XID(kEquip, 3), true, 1},
      {"no entry, acted on", Entry(0), true, 0},
  };
  // The value, the scheme's mark and the lobby's change count are taken before the loop and
  // compared after it, so a write by one of the fields in either case shows up.
  const uint8_t uBefore = SchemeMan::GetCurrentScheme().GetTurnTime();
  SchemeMan::GetCurrentScheme().ClearModified();
  const uint32_t uChanges = Net().GetOptionChangeCount();
  // Three scheme-wide fields and two per-weapon ones, which must answer these contexts alike.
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
      // The context comes back as the result ID even when the entry is refused.
      EXPECT_EQ(query.m_ResultID, c.context);
    }
  }
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), uBefore);
  EXPECT_FALSE(SchemeMan::GetCurrentScheme().IsModified());
  EXPECT_EQ(Net().GetOptionChangeCount(), uChanges);
  // A null query, and below it a list query without a store, are answered with 0.
  EXPECT_EQ(Field(nds::kFieldSchemeTurnTime)(nullptr), 0);
  cNDS_Query noStore;
  EXPECT_EQ(Field(nds::kFieldSchemeTurnTimeList)(&noStore), 0);
}

TEST_F(SchemeFieldsTest, TheRoundTimerShowsItsTokenAsItsText) {
  const ValueMap<uint8_t>* pMap = SchemeValueMapping::GetMapping_RoundTimer();
  ASSERT_NE(pMap, nullptr);
  ASSERT_GE(pMap->GetCount(), 2u);
  cNDS_Query query;
  // Shown without a user action. Entry(2) is map entry 1, and its text must appear both as display
  // text and as token, where the turn time field leaves the display text blank.
  Prepare(query, Entry(2), false);
  EXPECT_EQ(Field(nds::kFieldSchemeRoundTimer)(&query), 1);
  EXPECT_STREQ(query.m_DisplayText.c_str(), pMap->GetEntryText(1));
  EXPECT_STREQ(Token(query), pMap->GetEntryText(1));
}

TEST_F(SchemeFieldsTest, AnUneditableSchemeRefusesTheEditButThreeOptionsMarkItEditedAndTheLobbyIsTold) {
  // bMarked tells whether the scheme ends up marked as edited although it refused the value. The
  // option number is the field's place in the lobby's table.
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
    // The count keeps growing over the loop, so each case compares with its own starting value.
    const uint32_t uAsserts = m_Asserts.Count();
    Net().SelectOption(NetSetup::kOption_SchemeModified, 0);
    // The option starts at 0 because Entry(2) must move it to index 1; a leftover 1 from elsewhere
    // would hide a missing write.
    Net().SelectOption(c.uOption, 0);
    EXPECT_EQ(Call(Field(c.uField), Entry(2), true), 1);
    EXPECT_GT(m_Asserts.Count(), uAsserts) << "the refused edit is reported";
    // The two sides are told separately: the lobby's option and its modified mark change in all
    // five cases, but the scheme's own mark goes up only where bMarked says so.
    EXPECT_EQ(SchemeMan::GetCurrentScheme().IsModified(), c.bMarked);
    // The refused edit must not create a tree for the scheme either.
    EXPECT_EQ(SchemeMan::GetCurrentScheme().GetData(), nullptr);
    EXPECT_EQ(Net().GetSelectedOptionIndex(c.uOption), 1);
    EXPECT_EQ(Net().GetSelectedOptionIndex(NetSetup::kOption_SchemeModified), 1);
  }
}

TEST_F(SchemeFieldsTest, WeaponListsSelectTheWeaponsSettingAndCanDropAnswersWhetherTheSchemeHasIt) {
  // The context XID(kEquip, 1) used below stands for this weapon: equipment contexts are one-based
  // too, so index 37 further down is equipment 36.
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
  // The answer here is 1 for "the scheme has this weapon's setting", not a count, unlike the ammo
  // list above.
  EXPECT_EQ(Fill(nds::kFieldSchemeWeaponCanDropList, drop, XID(kEquip, 1)), 1);
  // A weapon the scheme has no block for: the lists are still filled.
  ASSERT_EQ(SchemeMan::GetCurrentScheme().FindDatum(EquipEnum::GetEquipName(36)), nullptr);
  cNDS_Store none;
  EXPECT_EQ(Fill(nds::kFieldSchemeWeaponAmmoList, none, XID(kEquip, 37)), iAmmo);
  cNDS_Store noneDrop;
  // Answer 0 does not mean an empty list: the store still receives both the map's entries and
  // their IDs, as the next check shows. A caller must not take this answer for the number of
  // entries.
  EXPECT_EQ(Fill(nds::kFieldSchemeWeaponCanDropList, noneDrop, XID(kEquip, 37)), 0);
  EXPECT_EQ(noneDrop.GetIDList()->GetCount(), static_cast<int>(pDrop->GetCount()));
}

TEST_F(SchemeFieldsTest, WeaponEntriesWriteTheSchemesBlockAndOneByteOfTheLobbysWeaponRecord) {
  // The weapon option has to exist before its data can be seeded on the next line.
  Net().SetOption(1, NetSetup::kOption_WeaponInfo, {{"w", 0}}, 0);
  // Seeds the record of equipment 1 with ammo 7, delay 8 and can-drop 0, so a byte changed by the
  // wrong field can be told from one left alone.
  Net().SetOptionData(1, NetSetup::kOption_WeaponInfo, 1, {7, 8, 0});
  const ValueMap<uint8_t>* pAmmo = SchemeValueMapping::GetMapping_Ammo();
  const ValueMap<uint8_t>* pDelay = SchemeValueMapping::GetMapping_Delay();
  const ValueMap<bool>* pDrop = SchemeValueMapping::GetMapping_CanDrop();
  ASSERT_TRUE(pAmmo && pDelay && pDrop);
  ASSERT_GE(pAmmo->GetCount(), 3u);
  ASSERT_GE(pDelay->GetCount(), 2u);
  // The place of "true" is looked up, not assumed, and 1 is added when it becomes an entry ID.
  const uint32_t uTrue = pDrop->FindEntry(true);
  uint8_t uBuiltIn = 0;
  // Remembers the built-in scheme's ammo, for the check at the end that the edits reached just the
  // current copy.
  ASSERT_TRUE(SUCCEEDED(QebScript::ToNumber(SchemeMan::GetScheme(0).FindDatum("Grenade"), "ammo", uBuiltIn)));
  // The grenade (equipment 1) row: the field sits below the row item.
  const Row row = MakeRow(kEquip, 1);
  SchemeMan::GetCurrentScheme().ClearModified();
  // The context names the chosen value, so it cannot name the weapon as well. The field takes the
  // weapon from the row above the item passed in, which is why pMiddle is needed.
  EXPECT_EQ(Call(Field(nds::kFieldSchemeWeaponAmmo), Entry(3), true, row.pMiddle), 1);
  EXPECT_EQ(Call(Field(nds::kFieldSchemeWeaponDelay), Entry(2), true, row.pMiddle), 1);
  EXPECT_EQ(Call(Field(nds::kFieldSchemeWeaponCanDrop), Entry(uTrue + 1), true, row.pMiddle), 1);
  const QebScript::Datum* pGrenade = SchemeMan::GetCurrentScheme().FindDatum("Grenade");
  ASSERT_NE(pGrenade, nullptr);
  uint8_t uAmmo = 0, uDelay = 0;
  // Starts as false, so a read that leaves it untouched cannot pass for a written true.
  bool bDrop = false;
  EXPECT_TRUE(SUCCEEDED(QebScript::ToNumber(pGrenade, "ammo", uAmmo)));
  EXPECT_TRUE(SUCCEEDED(QebScript::ToNumber(pGrenade, "delay", uDelay)));
  EXPECT_TRUE(SUCCEEDED(QebScript::ToBool(pGrenade, "candrop", bDrop)));
  EXPECT_EQ(uAmmo, pAmmo->GetValue(2));
  EXPECT_EQ(uDelay, pDelay->GetValue(1));
  EXPECT_TRUE(bDrop);
  EXPECT_TRUE(SchemeMan::GetCurrentScheme().IsModified());
  // The three choices went into one record in turn. Ammo must still hold its new value after the
  // delay and can-drop writes, which shows that each replaces its own byte and keeps the others.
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
  // A clone, because pointers into the live tree would show an unwanted edit on both sides of the
  // comparison.
  const QebPtr<QebScript::Datum> pBefore = SchemeMan::GetCurrentScheme().CloneData();
  SchemeMan::GetCurrentScheme().ClearModified();
  // An item with no parent, so there is no row above it from which to learn the weapon.
  cVI2_2DP* pLoose = Item("LOOSE", nullptr);
  // Both ways of having no weapon, no item at all and an item without a parent, must behave the
  // same: answer 1 and give the token, but write nothing.
  for (cVI2_2DP* pItem : {static_cast<cVI2_2DP*>(nullptr), pLoose}) {
    cNDS_Query query;
    Prepare(query, Entry(2), true, pItem);
    EXPECT_EQ(Field(nds::kFieldSchemeWeaponAmmo)(&query), 1);
    EXPECT_STREQ(Token(query), SchemeValueMapping::GetMapping_Ammo()->GetEntryText(1));
  }
  EXPECT_FALSE(SchemeMan::GetCurrentScheme().IsModified());
  const NetSetup::WeaponInfo info = Net().GetWeaponInfo(1);
  // The seeded 7 and 8 must survive, as a weapon assumed by default would have overwritten one of
  // them.
  EXPECT_EQ(info.Ammo, 7);
  EXPECT_EQ(info.Delay, 8);
  uint8_t uAmmo = 0, uWas = 0;
  ASSERT_TRUE(
      SUCCEEDED(QebScript::ToNumber(SchemeMan::GetCurrentScheme().FindDatum("Grenade"), "ammo", uAmmo)));
  ASSERT_TRUE(SUCCEEDED(QebScript::ToNumber(pBefore->Find("Grenade"), "ammo", uWas)));
  // Compared with the clone taken before the calls, so the test does not depend on the authored
  // ammo value.
  EXPECT_EQ(uAmmo, uWas);
}

// The scheme list's screens: a name entry with the four answers, and
// player schemes of the primary user made from the first scheme.
class SchemeListTest : public SchemeFieldsTest {
 protected:
  void SetUp() override {
    // The base goes first: it sets up the registry and the current scheme that the rest of this
    // setup and the tests build on.
    SchemeFieldsTest::SetUp();
    // A primary user with a gamer of its own (player schemes belong to one).
    m_uOldPrimary = UserMan::GetPrimaryPeep();
    // AddPeepForSibling can fail with kInvalidPeep, so the result is checked before it becomes the
    // primary user.
    m_uPlayer = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x5151), 0));
    ASSERT_NE(m_uPlayer, UserMan::kInvalidPeep);
    UserMan::SetPrimaryPeep(m_uPlayer);
    // The cast is valid because the item is asked for as VI2UI_TYPE_TEXT_ENTRY; the two must be
    // changed together.
    m_pEntry = static_cast<cVI2_2DTextEntry*>(Item("NAME", nullptr, VI2UI_TYPE_TEXT_ENTRY));
    // Prepares the events a save or rename may start. In these tests 9 means stored, 10 a name or
    // scheme refused, 12 a name already taken and 13 the limit reached; 14 is watched so that an
    // unexpected start is noticed.
    for (int32_t iEvent : {9, 10, 12, 13, 14}) Event(m_pEntry, iEvent);
  }
  // A player scheme of the primary user named so; its place in the list.
  static int32_t AddPlayerScheme(const char* pszName) {
    // Works on a clone of a copy of scheme 0, so naming it and setting "Default" to 0 leaves the
    // built-in scheme alone. The checks are EXPECTs because gtest's fatal ones need a function
    // returning void.
    QebPtr<QebScript::Datum> pTree = SchemeMan::CopyScheme(0).CloneData();
    EXPECT_TRUE(SUCCEEDED(QebScript::SetText(pTree.Get(), "Name", pszName)));
    EXPECT_TRUE(SUCCEEDED(QebScript::SetNumber(pTree.Get(), "Default", 0u)));
    SchemeMan::AddUserScheme(static_cast<uint32_t>(UserMan::GetPrimaryPeep()), pTree.Get());
    // The zero-based place, or -1 if the scheme was not stored. Add 1 to use it with Entry().
    return SchemeMan::FindScheme(pszName);
  }
  // The field acted on with the name typed; the answer event started (0
  // for none).
  int32_t Act(uint16_t uField, const char* pszName) {
    // Calls to Act share one text entry, so an event still active from the previous call would be
    // counted as this call's answer.
    for (int32_t iEvent : {9, 10, 12, 13, 14}) Event(m_pEntry, iEvent)->StopAndRewind();
    m_pEntry->SetText(pszName, true);
    // The field answers 1 whether it stores or refuses; the outcome shows only in the event it
    // starts.
    EXPECT_EQ(Call(Field(uField), XID(), true, m_pEntry), 1);
    int32_t iStarted = 0;
    for (int32_t iEvent : {9, 10, 12, 13, 14})
      if (Event(m_pEntry, iEvent)->IsActive()) {
        // A second active event is an error, so the loop runs on through all five instead of
        // stopping at the first.
        EXPECT_EQ(iStarted, 0) << "one answer";
        iStarted = iEvent;
      }
    return iStarted;
  }
  void TearDown() override {
    // gtest runs TearDown even after a failed assertion in SetUp, so the user may not exist. The
    // old primary user is restored before the added one is removed, so the primary index does not
    // point at a removed user.
    if (m_uPlayer != UserMan::kInvalidPeep) {
      UserMan::SetPrimaryPeep(m_uOldPrimary);
      UserMan::RemovePeep(m_uPlayer);
    }
    SchemeFieldsTest::TearDown();
  }
  cVI2_2DTextEntry* m_pEntry = nullptr;
  PeepIndex m_uOldPrimary = UserMan::kInvalidPeep;
  PeepIndex m_uPlayer = UserMan::kInvalidPeep;
};

TEST_F(SchemeListTest, SavingUnderABadTakenOrBuiltInNameIsRefusedAndStoresNothing) {
  AddPlayerScheme("Mine");
  // Counted after "Mine" was added, so the total stays at this number through the refusals.
  const uint32_t uSchemes = SchemeMan::GetNumSchemes();
  // Copied into strings that outlive the case table, because the table keeps their c_str()
  // pointers.
  const std::string strOther = SchemeMan::GetScheme(1).GetDisplayName().c_str();
  const std::string strOwn = SchemeMan::GetCurrentScheme().GetDisplayName().c_str();
  struct Case {
    const char* pszName;
    int32_t iEvent;
  };
  const Case cases[] = {
      {"", 10},
      {"ABCDEFGHIJKLMNOPQ", 10},  // 17 characters
      {"Bad[Name", 10},
      {"Trailing ", 10},
      {"Per%cent", 10},
      {"Quo\"te", 10},
      {strOwn.c_str(), 10},    // a built-in scheme's copy under its own name
      {strOther.c_str(), 12},  // another scheme's name
      {"Mine", 12},
  };
  for (uint16_t uField : {nds::kFieldSaveSchemeAs, nds::kFieldSaveScheme, nds::kFieldSaveNewScheme}) {
    for (const Case& c : cases) {
      // Saving as new treats the scheme's own name as taken instead, so the expected 10 would not
      // fit this field.
      if (uField == nds::kFieldSaveNewScheme && c.pszName == strOwn) continue;  // a taken name there
      SCOPED_TRACE(std::string(c.pszName) + " field " + std::to_string(uField));
      EXPECT_EQ(Act(uField, c.pszName), c.iEvent);
      EXPECT_EQ(SchemeMan::GetNumSchemes(), uSchemes);
    }
  }
  // Sixteen characters of several bytes each are a valid name.
  EXPECT_EQ(Act(nds::kFieldSaveNewScheme,
                "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
                "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"),
            9);
  // The name is 16 characters of 2 bytes, 32 bytes in all, yet passes where 17 single-byte
  // characters fail: the limit counts characters. The count rises by exactly one over the whole
  // test.
  EXPECT_EQ(SchemeMan::GetNumSchemes(), uSchemes + 1);
}

TEST_F(SchemeListTest, ANewNameStoresANewPlayerSchemeAndItsOwnNameOverwritesItInPlace) {
  const uint32_t uSchemes = SchemeMan::GetNumSchemes();
  // An edit before the save, so the cleared marks checked below are the save's doing.
  SchemeMan::GetCurrentScheme().SetTurnTime(SchemeValueMapping::GetMapping_TurnTime()->GetValue(0));
  EXPECT_EQ(Act(nds::kFieldSaveSchemeAs, "Fresh"), 9);
  ASSERT_EQ(SchemeMan::GetNumSchemes(), uSchemes + 1);
  const int32_t iFresh = SchemeMan::FindScheme("Fresh");
  ASSERT_GE(iFresh, 0);
  EXPECT_TRUE(SchemeMan::IsPlayerScheme(static_cast<uint32_t>(iFresh)));
  // The ID is kept to tell an overwrite from a removal followed by a new entry, which could carry
  // the same name.
  const int32_t nId = SchemeMan::GetScheme(static_cast<uint32_t>(iFresh)).GetID();
  EXPECT_STREQ(SchemeMan::GetCurrentScheme().GetDisplayName().c_str(), "Fresh");
  // Saving makes the stored scheme the current one and takes down both marks, the scheme's and the
  // lobby's.
  EXPECT_FALSE(SchemeMan::GetCurrentScheme().IsModified());
  EXPECT_EQ(Net().GetSelectedOptionIndex(NetSetup::kOption_SchemeModified), 0);
  // Edited and saved under its own name: the same scheme, in place.
  const uint8_t uTurn = SchemeValueMapping::GetMapping_TurnTime()->GetValue(1);
  SchemeMan::GetCurrentScheme().SetTurnTime(uTurn);
  // The second field saves without a further edit, so an unchanged scheme must also be accepted
  // and keep its place and ID.
  for (uint16_t uField : {nds::kFieldSaveSchemeAs, nds::kFieldSaveScheme}) {
    SCOPED_TRACE(uField);
    EXPECT_EQ(Act(uField, "Fresh"), 9);
    EXPECT_EQ(SchemeMan::GetNumSchemes(), uSchemes + 1);
    EXPECT_EQ(SchemeMan::FindScheme("Fresh"), iFresh);
    EXPECT_EQ(SchemeMan::GetScheme(static_cast<uint32_t>(iFresh)).GetID(), nId);
    EXPECT_EQ(SchemeMan::GetScheme(static_cast<uint32_t>(iFresh)).GetTurnTime(), uTurn);
    EXPECT_STREQ(SchemeMan::GetCurrentScheme().GetDisplayName().c_str(), "Fresh");
    EXPECT_EQ(SchemeMan::GetCurrentScheme().GetID(), nId);
  }
}

TEST_F(SchemeListTest, AtTwentyPlayerSchemesEveryNewSchemeIsRefusedWithTheLimit) {
  // Fills the player's allowance with P0 to P19.
  for (int i = 0; i < 20; ++i) AddPlayerScheme(("P" + std::to_string(i)).c_str());
  ASSERT_FALSE(SchemeMan::CanAddUserScheme(static_cast<uint32_t>(UserMan::GetPrimaryPeep())));
  const uint32_t uSchemes = SchemeMan::GetNumSchemes();
  const uint32_t uAsserts = m_Asserts.Count();
  for (uint16_t uField : {nds::kFieldSaveSchemeAs, nds::kFieldSaveScheme, nds::kFieldSaveNewScheme}) {
    SCOPED_TRACE(uField);
    // The name itself is valid and free, so 13 can come only from the limit.
    EXPECT_EQ(Act(uField, "Another"), 13);
    EXPECT_EQ(SchemeMan::GetNumSchemes(), uSchemes);
    EXPECT_EQ(SchemeMan::FindScheme("Another"), -1);
  }
  EXPECT_EQ(m_Asserts.Count(), uAsserts) << "nothing reaches the manager's own limit check";
  // A player scheme saved under its own name is still stored.
  SchemeMan::SelectScheme(static_cast<uint32_t>(SchemeMan::FindScheme("P3")));
  // Overwriting adds no scheme, so the limit does not apply. P3 has to be the current scheme
  // first; otherwise its name would count as another scheme's.
  EXPECT_EQ(Act(nds::kFieldSaveSchemeAs, "P3"), 9);
}

TEST_F(SchemeListTest, TheListLeavesOutOtherGamersSchemesAndMarksTheEditedAndBuiltInOnes) {
  const int32_t iMine = AddPlayerScheme("Mine");
  // Another gamer's scheme.
  QebPtr<QebScript::Datum> pTree = SchemeMan::CopyScheme(0).CloneData();
  ASSERT_TRUE(SUCCEEDED(QebScript::SetText(pTree.Get(), "Name", "Theirs")));
  ASSERT_TRUE(SUCCEEDED(QebScript::SetNumber(pTree.Get(), "Default", 0u)));
  const PeepIndex other = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0xBEEF), 0));
  ASSERT_NE(other, UserMan::kInvalidPeep);
  // The owner must exist while the scheme is added and is removed right after. The scheme stays in
  // the manager, which the lookup below confirms, so the list itself has to leave it out.
  SchemeMan::AddUserScheme(static_cast<uint32_t>(other), pTree.Get());
  UserMan::RemovePeep(other);
  const int32_t iTheirs = SchemeMan::FindScheme("Theirs");
  ASSERT_GE(iTheirs, 0);
  cNDS_Store store;
  const int iCount = Fill(nds::kFieldSchemeList, store);
  EXPECT_EQ(iCount, static_cast<int>(SchemeMan::GetNumSchemes()) - 1);
  // An entry's ID comes from the scheme's place in the manager plus 1, so the left-out scheme can
  // be recognised by its ID.
  for (int i = 0; i < iCount; ++i) EXPECT_NE(store.GetID(i), Entry(static_cast<uint32_t>(iTheirs + 1)));
  EXPECT_EQ(store.GetCurrentIndex(),
            SchemeMan::FindScheme(SchemeMan::GetCurrentScheme().GetDisplayName().c_str()));
  // Entries: the edited current scheme with " *", a built-in one in
  // brackets, a player's as it stands.
  SchemeMan::GetCurrentScheme().SetTurnTime(SchemeValueMapping::GetMapping_TurnTime()->GetValue(0));
  // The display name goes through GuiTextLib, as the entry shows the looked-up text and not the
  // stored name.
  const std::string strZero = GuiTextLib::GetText(SchemeMan::GetScheme(0).GetDisplayName().c_str()).c_str();
  const std::string strOne = GuiTextLib::GetText(SchemeMan::GetScheme(1).GetDisplayName().c_str()).c_str();
  // Entry(1) is scheme 0, both built-in and the edited current one; the " *" takes the place of
  // the brackets and is not added to them.
  EXPECT_EQ(Text(Field(nds::kFieldSchemeListEntry), Entry(1)), strZero + " *");
  EXPECT_EQ(Text(Field(nds::kFieldSchemeListEntry), Entry(2)), "[" + strOne + "]");
  EXPECT_EQ(Text(Field(nds::kFieldSchemeListEntry), Entry(static_cast<uint32_t>(iMine + 1))), "Mine");
  EXPECT_EQ(Text(Field(nds::kFieldSchemeListEntryName), Entry(2)), "[" + strOne + "]");
  // Choosing an entry makes a fresh copy of it current, not edited.
  EXPECT_EQ(Call(Field(nds::kFieldSchemeListEntry), Entry(2), true), 1);
  EXPECT_STREQ(SchemeMan::GetCurrentScheme().GetDisplayName().c_str(),
               SchemeMan::GetScheme(1).GetDisplayName().c_str());
  EXPECT_FALSE(SchemeMan::GetCurrentScheme().IsModified());
  EXPECT_EQ(Net().GetSelectedOptionIndex(NetSetup::kOption_SchemeModified), 0);
}

TEST_F(SchemeListTest, RenamingABuiltInSchemeIsRefusedAndAPlayerSchemeIsRenamed) {
  // "Renamed" is a valid, free name, as the last rename shows, so the 10 here is due to the
  // built-in scheme and not to the name.
  EXPECT_EQ(Act(nds::kFieldRenameScheme, "Renamed"), 10);
  EXPECT_EQ(SchemeMan::FindScheme("Renamed"), -1);
  const int32_t iMine = AddPlayerScheme("Mine");
  AddPlayerScheme("Other");
  SchemeMan::SelectScheme(static_cast<uint32_t>(iMine));
  EXPECT_EQ(Act(nds::kFieldRenameScheme, "Other"), 12);
  EXPECT_EQ(Act(nds::kFieldRenameScheme, "Bad]"), 10);
  EXPECT_EQ(Act(nds::kFieldRenameScheme, "Renamed"), 9);
  // Found at the same place as before: the scheme is renamed where it stands, not stored a second
  // time.
  EXPECT_EQ(SchemeMan::FindScheme("Renamed"), iMine);
  EXPECT_EQ(SchemeMan::FindScheme("Mine"), -1);
  EXPECT_STREQ(SchemeMan::GetCurrentScheme().GetDisplayName().c_str(), "Renamed");
}

TEST_F(SchemeListTest, DeletingAndRevertingThePlayersScheme) {
  const int32_t iMine = AddPlayerScheme("Mine");
  const uint32_t uSchemes = SchemeMan::GetNumSchemes();
  SchemeMan::SelectScheme(static_cast<uint32_t>(iMine));
  const uint8_t uStored = SchemeMan::GetCurrentScheme().GetTurnTime();
  const ValueMap<uint8_t>* pMap = SchemeValueMapping::GetMapping_TurnTime();
  // Picks a value sure to differ from the stored one: entry 1 if the stored value is entry 0, else
  // entry 0. Without a real change the revert would prove nothing.
  SchemeMan::GetCurrentScheme().SetTurnTime(pMap->GetValue(pMap->FindEntry(uStored) == 0 ? 1 : 0));
  // A valid lock group is set beforehand, so that finding it invalid later shows the revert
  // cleared it.
  m_pScene->SetModifiedLockGroup(XID(7, 7));
  EXPECT_EQ(Call(Field(nds::kFieldRevertCurrentScheme), XID(), true, m_pEntry), 1);
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetTurnTime(), uStored);
  EXPECT_FALSE(SchemeMan::GetCurrentScheme().IsModified());
  EXPECT_FALSE(m_pScene->GetModifiedLockGroup().IsValid());
  EXPECT_EQ(Call(Field(nds::kFieldDeleteCurrentScheme), XID(), true, m_pEntry), 1);
  EXPECT_EQ(SchemeMan::GetNumSchemes(), uSchemes - 1);
  EXPECT_EQ(SchemeMan::FindScheme("Mine"), -1);
  // Deleting the current scheme leaves no gap: scheme 0 becomes the current one.
  EXPECT_STREQ(SchemeMan::GetCurrentScheme().GetDisplayName().c_str(),
               SchemeMan::GetScheme(0).GetDisplayName().c_str());
}

// The return to the title forgets the players' own schemes (the next
// sign-in's save brings that player's back); the built-in ones stay.
TEST_F(SchemeListTest, TheReturnToTheTitleForgetsThePlayersSchemesAndKeepsTheBuiltInOnes) {
  // Counted before a player scheme is added, so this is the number that must remain after the
  // reset.
  const uint32_t uBuiltIn = SchemeMan::GetNumSchemes();
  ASSERT_GE(AddPlayerScheme("Mine"), 0);
  ASSERT_EQ(SchemeMan::GetNumSchemes(), uBuiltIn + 1);
  cVI2_RFlowQuestion question;
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_ResetToTitle(nullptr, &question), 0);
  EXPECT_EQ(SchemeMan::FindScheme("Mine"), -1);
  EXPECT_EQ(SchemeMan::GetNumSchemes(), uBuiltIn);
}

}  // namespace scheme_fields_test
