// The object pane's sheets of an event: the update type, the function's
// name, a querist's comparison and a spawner's spawn data, a row per
// argument by its type name, and the argument drop-downs (enumerations,
// equipment from 1, object ids by type and index in use, a trigger's
// messages), each edit reaching the stored value.
#include "editor/WE_EventSheets.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "game/levelscript/ES_AvatarsQuerists.h"
#include "qeb/xbase/XUID.h"
#include "tests/editor/WE_PropertiesPaneFixture.h"

namespace {

// A function with one argument of every kind the sheets edit, and two
// they do not.
class EveryArgFunction : public ES_BaseFunction {
 public:
  // Each argument is registered with a pointer to a member of this object, so the object must stay
  // where it is as long as its arguments are used. The last number is the size in bytes: 12 for
  // three floats, 8 for two, 16 for four. The order of the calls is the order of the rows.
  EveryArgFunction() {
    m_Name = "Every Arg";
    AddArg("Where", "XVector3f", m_afWhere, false, 12);
    AddArg("Count", "int32", &m_iCount, false, 4);
    // A type name the sheets do not know: it gets no row and its value must stay 0 through all the
    // edits.
    AddArg("Mystery", "SomethingElse", &m_iMystery, false, 4);
    AddArg("Limit", "uint32", &m_uLimit, false, 4);
    AddArg("Flag", "bool", &m_bFlag, false, 1);
    AddArg("Speed", "float32", &m_fSpeed, false, 4);
    AddArg("Text", "XString", &m_Text, false, 0);
    AddArg("Plane", "XVector2f", m_afPlane, false, 8);
    AddArg("Colour", "XVector4f", m_afColour, false, 16);
    AddArg("Message", "RTMessageIndex", &m_uMessage, false, 4);  // no querist: no row
    AddArg("Weapon", "EquipEnum", &m_iWeapon, true, 4);
    AddArg("Crate", "CrateContentList::ID", &m_iCrate, true, 4);
    AddArg("Direction", "eWindDirection", &m_iDirection, true, 4);
    AddArg("Power", "eWindPower", &m_iPower, true, 4);
    AddArg("Kind", "CrateType::Value", &m_iKind, true, 4);
    AddArg("Who", "XID", &m_Who, false, 4);
  }
  bool Execute() override { return true; }
  void AcquireIDs() override {}

  float m_afWhere[3] = {1.0f, 2.5f, 0.0f};
  int32_t m_iCount = -4;
  int32_t m_iMystery = 0;
  uint32_t m_uLimit = 7;
  bool m_bFlag = false;
  float m_fSpeed = 1.5f;
  XString m_Text = "hello";
  float m_afPlane[2] = {0.5f, 1.0f};
  float m_afColour[4] = {0.0f, 0.25f, 0.5f, 1.0f};
  uint32_t m_uMessage = 0;
  int32_t m_iWeapon = 1;
  int32_t m_iCrate = 0;
  int32_t m_iDirection = 99;  // outside the entries
  int32_t m_iPower = 0;
  int32_t m_iKind = 3;
  XID m_Who{ES_Types::GAME_CRATE, 0};
};

class WE_EventSheetsTest : public wetest::PropertiesPaneFixture {
 protected:
  // The body runs after m_EventSystem has been constructed, so what that scope sets up is in place
  // when the sequence is added.
  WE_EventSheetsTest() : PropertiesPaneFixture("we_event_sheets_test") {
    m_pSequence = ES_System::GetInstance()->AddSequence("Sheets");
  }
  // The sequence takes over the function. The returned pointer is for looking only and is dead
  // once the event is removed.
  ES_EventBase* AddEvent(std::unique_ptr<ES_BaseFunction> pFunction) {
    return m_pSequence->AddEvent(std::move(pFunction));
  }
  ES_EventBase* AddFromCatalogue(uint16_t uFamily, uint16_t uIndex) {
    return AddEvent(ES_System::GetInstance()->CreateFunction(uFamily, uIndex));
  }
  // iIndex is the position in the drop-down, not the stored value. The assertion ends only this
  // helper; the calling test goes on after a missing row.
  void Choose(const char* pszRow, int iIndex, QtProperty* pParent = nullptr) {
    QtProperty* pRow = Row(pszRow, pParent);
    ASSERT_NE(pRow, nullptr) << pszRow;
    m_pPane->GetEnumManager().setValue(pRow, iIndex);
  }
  int Index(const char* pszRow) const { return m_pPane->GetEnumManager().value(Row(pszRow)); }
  QStringList Entries(const char* pszRow) const { return m_pPane->GetEnumManager().enumNames(Row(pszRow)); }

  // As a member of the derived fixture it is destroyed before the members of the base fixture.
  wetest::EventSystemScope m_EventSystem;
  ES_EventSequence* m_pSequence = nullptr;
};

}  // namespace

TEST_F(WE_EventSheetsTest, AnEventShowsItsUpdateTypeAndItsFunctionByFamily) {
  ES_EventBase* pDelay = AddFromCatalogue(ES_Types::ES_TYPE_FUNC_QUERIST, 5);
  ASSERT_NE(pDelay, nullptr);
  pDelay->SetEventType(3);
  EXPECT_TRUE(m_pPane->ShowProperties(pDelay));
  EXPECT_EQ(Names(), (QStringList{"Base Information", "General Information", "Function Information"}));
  EXPECT_EQ(Row("Update Type")->valueText(), QStringLiteral("Beginning of turn"));
  EXPECT_EQ(Entries("Update Type"), WE_EventSheets::UpdateTypeNames());
  // Only the first two rows are fixed for a querist; those of the function's own arguments follow,
  // hence a lower bound before indexing.
  QStringList names = Names(Group("Function Information"));
  ASSERT_GE(names.size(), 2);
  EXPECT_EQ(names[0], QStringLiteral("Function Name"));
  EXPECT_EQ(names[1], QStringLiteral("Compare"));
  EXPECT_EQ(Row("Function Name")->valueText(), QStringLiteral("Delay"));
  EXPECT_TRUE(Variant("Function Name")->attributeValue(QStringLiteral("readOnly")).toBool());
  // The position of an entry is the operator index: choosing 2, "Less Than", below stores 2.
  EXPECT_EQ(Entries("Compare"), (QStringList{"Greater Than", "Equal To", "Less Than", "Different Than"}));

  Choose("Compare", 2);
  EXPECT_EQ(dynamic_cast<ES_QueristFunction*>(pDelay->GetFunction())->GetOperatorIndex(), 2);
  Choose("Update Type", 1);
  EXPECT_EQ(pDelay->GetEventType(), 1);
  EXPECT_TRUE(m_Host.pWindow->IsWorldModified());

  // A spawner: its spawn data, read-only, and no comparison.
  ES_EventBase* pMine = AddFromCatalogue(ES_Types::ES_TYPE_FUNC_SPAWNER, 2);
  ASSERT_NE(pMine, nullptr);
  m_pPane->ShowProperties(pMine);
  names = Names(Group("Function Information"));
  EXPECT_EQ(names.mid(0, 4), (QStringList{"Function Name", "Function Type", "Spawn Type", "Spawn ID"}));
  EXPECT_FALSE(names.contains(QStringLiteral("Compare")));
  EXPECT_EQ(Row("Function Type")->valueText(), QStringLiteral("Spawner"));
  // The spawn type is shown as the bare number of the type, not as a name.
  EXPECT_EQ(Row("Spawn Type")->valueText(), QString::number(ES_Types::GAME_MINE));
  EXPECT_TRUE(Variant("Spawn ID")->attributeValue(QStringLiteral("readOnly")).toBool());

  // An event that is gone is not shown again by a rebuild.
  m_pPane->ShowProperties(pMine);
  m_pSequence->RemoveEvent(pMine);
  // The request only queues the rebuild; Settle lets it run. By then the pane's event no longer
  // exists, so the pane has to let go of it without reading it.
  m_pPane->RequestRebuild();
  Settle();
  EXPECT_EQ(m_pPane->GetObject(), nullptr);
}

TEST_F(WE_EventSheetsTest, ArgumentsGetRowsByTheirTypeNameAndEditsReachTheirValues) {
  auto pOwned = std::make_unique<EveryArgFunction>();
  // The pointer is taken before the move, which leaves pOwned empty. It stays good while the event
  // is in the sequence.
  EveryArgFunction* pFunction = pOwned.get();
  ES_EventBase* pEvent = AddEvent(std::move(pOwned));
  m_pPane->ShowProperties(pEvent);
  // Sixteen arguments give fifteen rows after the name: "Mystery" and "Message" have none, and the
  // id takes two. Some labels follow the type and not the argument's name: "Weapon" appears as
  // "Equip", "Crate" as "Contents", and both wind arguments as "Wind Power".
  EXPECT_EQ(Names(Group("Function Information")),
            (QStringList{"Function Name", "Where", "Count", "Limit", "Flag", "Speed", "Text", "Plane", "Colour",
                         "Equip", "Contents", "Wind Power", "Wind Power", "Kind", "ENTITY TYPE", "ENTITY ID"}));
  EXPECT_EQ(Row("Where")->valueText(), QStringLiteral("(1.00, 2.50, 0.00)"));
  EXPECT_EQ(Names(Row("Where")), (QStringList{"X", "Y", "Z"}));
  EXPECT_EQ(Row("Colour")->valueText(), QStringLiteral("(0.00, 0.25, 0.50, 1.00)"));
  EXPECT_EQ(Variant("Count")->propertyType(), static_cast<int>(QVariant::Int));
  // An unsigned argument is edited in a signed integer row as well.
  EXPECT_EQ(Variant("Limit")->propertyType(), static_cast<int>(QVariant::Int));
  EXPECT_EQ(Variant("Count")->value().toInt(), -4);

  // Only the edited component may change, so the neighbours, 1 and 0, are checked with it.
  Variant("Y", Row("Where"))->setValue(7.25);
  EXPECT_FLOAT_EQ(pFunction->m_afWhere[0], 1.0f);
  EXPECT_FLOAT_EQ(pFunction->m_afWhere[1], 7.25f);
  EXPECT_FLOAT_EQ(pFunction->m_afWhere[2], 0.0f);
  Variant("W", Row("Colour"))->setValue(0.5);
  EXPECT_FLOAT_EQ(pFunction->m_afColour[3], 0.5f);
  Variant("Count")->setValue(12);
  EXPECT_EQ(pFunction->m_iCount, 12);
  Variant("Limit")->setValue(40);
  EXPECT_EQ(pFunction->m_uLimit, 40u);
  Variant("Flag")->setValue(true);
  EXPECT_TRUE(pFunction->m_bFlag);
  Variant("Speed")->setValue(2.75);
  EXPECT_FLOAT_EQ(pFunction->m_fSpeed, 2.75f);
  Variant("Text")->setValue(QStringLiteral("Grüße"));
  // The text is stored as UTF-8, two bytes for each of the two special letters. The literal is
  // split before the "e" because a hex escape takes in every hex digit that follows, and "e" is
  // one.
  EXPECT_STREQ(pFunction->m_Text.c_str(), "Gr\xC3\xBC\xC3\x9F" "e");
  // A two-component vector is edited as one point: x goes to the first float, y to the second.
  Variant("Plane")->setValue(QPointF(3.0, -1.5));
  EXPECT_FLOAT_EQ(pFunction->m_afPlane[0], 3.0f);
  EXPECT_FLOAT_EQ(pFunction->m_afPlane[1], -1.5f);
  EXPECT_EQ(pFunction->m_iMystery, 0);
  // The summary follows on the next build.
  m_pPane->ShowProperties(pEvent);
  EXPECT_EQ(Row("Where")->valueText(), QStringLiteral("(1.00, 7.25, 0.00)"));
}

TEST_F(WE_EventSheetsTest, EnumerationDropDownsStoreTheirIndexAndEquipmentCountsFromOne) {
  auto pOwned = std::make_unique<EveryArgFunction>();
  EveryArgFunction* pFunction = pOwned.get();
  ES_EventBase* pEvent = AddEvent(std::move(pOwned));
  m_pPane->ShowProperties(pEvent);
  // The stored value is the position plus one: 1 shows the first entry, "Bazooka", and position 1
  // stores 2. The 126 entries thus stand for the values 1 to 126.
  EXPECT_EQ(Entries("Equip").size(), 126);
  EXPECT_EQ(Row("Equip")->valueText(), QStringLiteral("Bazooka"));
  EXPECT_EQ(Entries("Equip").back(), QStringLiteral("StaticDubstepGun"));
  Choose("Equip", 1);
  EXPECT_EQ(pFunction->m_iWeapon, 2);  // "Grenade"
  EXPECT_EQ(Entries("Contents").size(), 42);
  EXPECT_EQ(Row("Contents")->valueText(), QStringLiteral("None"));
  // The crate contents count from zero, so here position and stored value are the same, with
  // "None" at 0.
  Choose("Contents", 1);
  EXPECT_EQ(pFunction->m_iCrate, 1);
  EXPECT_EQ(Row("Kind")->valueText(), QStringLiteral("Health"));

  // Both wind rows are "Wind Power": the direction first, the strength next.
  QList<QtProperty*> wind;
  // A lookup by name cannot tell the two wind rows apart, so they are collected in the order they
  // stand, which is the order of the AddArg calls.
  for (QtProperty* pRow : Group("Function Information")->subProperties())
    if (pRow->propertyName() == QLatin1String("Wind Power")) wind.append(pRow);
  ASSERT_EQ(wind.size(), 2);
  QtEnumPropertyManager& enums = m_pPane->GetEnumManager();
  EXPECT_EQ(enums.enumNames(wind[0]).size(), 4);
  EXPECT_EQ(enums.enumNames(wind[1]).size(), 12);
  // A stored value outside the entries shows the first and stays as it is.
  EXPECT_EQ(enums.value(wind[0]), 0);
  EXPECT_EQ(pFunction->m_iDirection, 99);
  // The 99 is replaced only now, by a choice. Position 3 is the last of the four directions, as 11
  // is the last of the twelve strengths.
  enums.setValue(wind[0], 3);
  EXPECT_EQ(pFunction->m_iDirection, 3);
  enums.setValue(wind[1], 11);
  EXPECT_EQ(pFunction->m_iPower, 11);
  EXPECT_EQ(enums.valueText(wind[1]), QStringLiteral("Don't click me."));

  // An equipment value of 0 (none from 1) shows the first entry, unwritten.
  pFunction->m_iWeapon = 0;
  m_pPane->ShowProperties(pEvent);
  EXPECT_EQ(Index("Equip"), 0);
  EXPECT_EQ(pFunction->m_iWeapon, 0);
}

TEST_F(WE_EventSheetsTest, AnIdShowsItsTypeAndTheIndicesInUseAndAChangeRebuildsThePaneLater) {
  ES_EntityManager& entities = ES_System::GetInstance()->GetEntityManager();
  // Two mine indices are in use and no crate index. The id below has the type crate at first, so
  // its list holds just "Null" although its index is 7.
  entities.FindTypeUIDs(ES_Types::GAME_MINE)->ReserveUniqueID(3);
  entities.FindTypeUIDs(ES_Types::GAME_MINE)->ReserveUniqueID(7);
  auto pOwned = std::make_unique<EveryArgFunction>();
  EveryArgFunction* pFunction = pOwned.get();
  pFunction->m_Who = XID(ES_Types::GAME_CRATE, 7);
  ES_EventBase* pEvent = AddEvent(std::move(pOwned));
  m_pPane->ShowProperties(pEvent);
  EXPECT_EQ(Entries("ENTITY TYPE").size(), 12);
  EXPECT_EQ(Entries("ENTITY TYPE").value(0), QStringLiteral("None"));
  EXPECT_EQ(Entries("ENTITY TYPE").value(9), QStringLiteral("WS_TYPE_NODE_TRIGGER"));
  // Two entries stand for the crate type, so finding the entry from the stored type has to settle
  // on one of them.
  EXPECT_EQ(Index("ENTITY TYPE"), 3);  // the first crate entry, not the second
  EXPECT_EQ(Entries("ENTITY ID"), QStringList{"Null"});

  Choose("ENTITY TYPE", 4);
  EXPECT_EQ(pFunction->m_Who, XID(ES_Types::GAME_MINE, 7));  // the index half stays
  // The rows of the new type come on the next pass, not inside the change.
  EXPECT_TRUE(m_pPane->IsRebuildPending());
  // Rebuilding at once would remove the very row whose change is still being handled, so the old
  // list stays until the event loop runs.
  EXPECT_EQ(Entries("ENTITY ID"), QStringList{"Null"});
  Settle();
  EXPECT_EQ(Entries("ENTITY ID"), (QStringList{"Null", "Entity [3]", "Entity [7]"}));
  // The index 7 kept from the crate id is also in use among the mines, so it is found at position
  // 2 of the new list.
  EXPECT_EQ(Index("ENTITY ID"), 2);

  // The position is translated to the index in use: position 1 stores 3, not 1. "Null" at position
  // 0 stores index 0 and keeps the type.
  Choose("ENTITY ID", 1);
  EXPECT_EQ(pFunction->m_Who, XID(ES_Types::GAME_MINE, 3));
  Settle();
  EXPECT_EQ(Index("ENTITY ID"), 1);
  Choose("ENTITY ID", 0);
  EXPECT_EQ(pFunction->m_Who, XID(ES_Types::GAME_MINE, 0));
}

TEST_F(WE_EventSheetsTest, ATriggerMessageListsTheMessagesOfTheTriggerTheQueristChecks) {
  auto* pTrigger = Make<WS_RSGNodeTrigger>(WS_TYPE_NODE_TRIGGER);
  ASSERT_NE(pTrigger, nullptr);
  pTrigger->SetName("Gate");
  for (const char* pszName : {"Open", "Close"}) {
    RT_Message message;
    message.SetName(pszName);
    pTrigger->AddRTMessage(message);
  }
  const XID triggerID(ES_Types::WS_TYPE_NODE_TRIGGER, 4);
  ES_EntityManager& entities = ES_System::GetInstance()->GetEntityManager();
  // Reserving puts the index in the list of those in use, and registering ties it to the node.
  // With both, the entry shows the node's name, "Gate"; an index that is only reserved shows as
  // "Entity [3]".
  entities.FindTypeUIDs(triggerID.GetType())->ReserveUniqueID(4);
  entities.RegisterEntity(triggerID, pTrigger);

  ES_EventBase* pEvent = AddFromCatalogue(ES_Types::ES_TYPE_FUNC_QUERIST, 10);  // "Check Trigger Event"
  ASSERT_NE(pEvent, nullptr);
  const std::vector<ES_GenericArg>& args = pEvent->GetFunction()->GetArgs();
  ASSERT_EQ(args.size(), 2u);
  m_pPane->ShowProperties(pEvent);
  EXPECT_EQ(Entries("Trigger Message"), QStringList{"Null"});  // no trigger yet

  // Entry 9 is the trigger type. Each choice decides what the next list holds, so the queued
  // rebuild has to run before the next row is used.
  Choose("ENTITY TYPE", 9);
  Settle();
  EXPECT_EQ(Entries("ENTITY ID"), (QStringList{"Null", "Gate"}));
  Choose("ENTITY ID", 1);
  Settle();
  EXPECT_EQ(Entries("Trigger Message"), (QStringList{"Null", "Open", "Close"}));
  // "Null" takes position 0, so the stored number counts the messages from one: "Open" is 1 and
  // "Close" is 2.
  Choose("Trigger Message", 2);
  uint32_t uMessage = 0;
  // The argument hands out its raw storage, so the bytes are copied into a variable of the right
  // type. The message is the second argument, after the trigger's id.
  std::memcpy(&uMessage, args[1].GetValue(), sizeof(uMessage));
  EXPECT_EQ(uMessage, 2u);
  Settle();
  EXPECT_EQ(Row("Trigger Message")->valueText(), QStringLiteral("Close"));
}
