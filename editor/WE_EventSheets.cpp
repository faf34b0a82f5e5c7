/*
 * Builds the object pane's rows for one event by turning raw argument storage into editor rows and
 * wiring each row's action to write back through the same pointer. AddProperties makes the two
 * groups, finds the id that a message row depends on, then hands each argument to AddArgument,
 * which picks a row kind by comparing type-name strings. The row actions hold plain pointers to
 * the event, its function and the argument values, so those must outlive the rows. Edits that
 * change what other rows should list ask the view for a rebuild instead of touching those rows.
 */
#include "editor/WE_EventSheets.h"

#include <QPointF>
#include <QString>
#include <cstring>
#include <functional>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_GenericArg.h"
#include "common/eventsystem/ES_QueriestOperator.h"
#include "common/eventsystem/ES_System.h"
#include "common/eventsystem/XID.h"
#include "common/eventsystem/XID_TypeIDSystem.h"
#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "editor/WE_PropertiesView.h"
#include "editor/propertybrowser/QtVariantProperty.h"
#include "game/equipment/EquipEnum.h"
#include "game/levelscript/ES_AvatarsQuerists.h"
#include "game/levelscript/ES_AvatarsSpawners.h"
#include "game/levelscript/ES_GameEntities.h"
#include "qeb/xbase/XUID.h"

namespace {

constexpr const char* kTypeTip = "Type of this item.";
// The highest object index an id row lists.
constexpr uint32_t kMaxEntityIndex = 199;

// The position in this table is the drop-down entry, and the number at that position is the type
// written into the id. Position 0 holds type 0, which TypeName shows as "None". AddEntityRows and
// EntityTypes both rely on this order.
constexpr uint16_t kEntityTypes[] = {0,
                                     ES_Types::GAME_ZARN,
                                     ES_Types::GAME_VEHICLE,
                                     ES_Types::GAME_CRATE,
                                     ES_Types::GAME_MINE,
                                     ES_Types::GAME_CRATE,
                                     ES_Types::GAME_EQUIP,
                                     ES_Types::GAME_TEAM,
                                     ES_Types::GAME_TARGET,
                                     ES_Types::WS_TYPE_NODE_TRIGGER,
                                     ES_Types::WS_TYPE_NODE_QEB_OBJECT,
                                     ES_Types::WS_TYPE_NODE_TEXT};
constexpr int kEntityTypeCount = static_cast<int>(sizeof(kEntityTypes) / sizeof(kEntityTypes[0]));

// One enumeration whose drop-down entry number is also the stored value, with no offset. An
// enumeration stored in another way, such as EquipEnum, cannot be a row here and has its own
// branch in EnumNames and AddArgument.
struct EnumRow {
  const char* pszType;
  const char* pszLabel;  // null: the argument's own name
  const char* const* ppszNames;
  int iCount;
};

constexpr const char* kCrateTypes[] = {"None", "Weapon", "Utility", "Health", "Cog", "Vehicle"};
// The position is the value stored in the argument, so entries may be renamed but not reordered or
// removed. "DO NOT USE" holds position 14, which keeps "Sheep On A Rope" at 15 and all later names
// in place.
constexpr const char* kCrateContents[] = {
    "None",          "Bazooka",         "Homing Missile",      "Grenade",       "Cluster Bomb",
    "Revide Dode",   "Shotgun",         "Uzi",                 "Firepunch",     "Prod",
    "Dynamite",      "Mine",            "Sheep",               "Super Sheep",   "DO NOT USE",
    "Sheep On A Rope", "Air Strike",    "Baseball Bat",        "Holy Hand Grenade", "Carpet Bomb",
    "Old Lady",      "Concrete Donkey", "Ragnavor",            "Sentry Gun",    "Bunker Buster",
    "Unwanted Present", "OMG Strike",   "Dodgy Phone Battery", "Blowtorch",     "Girder",
    "Ninja Rope",    "Parachute",       "Teleport",            "Skip Go",       "Zarn Select",
    "Jetpack",       "Electro Magnet",  "Zarn Health",         "Tumpys Special Sauce", "Sticky Donkey Paste",
    "Revide Dode Seeds", "Tears Of A Zarn"};
constexpr const char* kInventoryOperations[] = {"Set", "Add", "Subtract", "Multiply", "Divide"};
constexpr const char* kMissionTypes[] = {"Campaign", "Training", "Challenge"};
constexpr const char* kVehicles[] = {"None",          "Tank",          "Helicopter",           "Mech",
                                     "Static Machine Gun", "Static Mortar", "Static Flame Thrower", "Static Sniper"};
constexpr const char* kFacings[] = {"Left", "Right", "None"};
constexpr const char* kWindDirections[] = {"Random", "Left To Right", "Right To Left", "Don't click me."};
// "Random" takes position 0, so the numbered powers match their stored values: choosing "7" writes
// 7. The last entry writes 11.
constexpr const char* kWindPowers[] = {"Random", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "Don't click me."};

// The count comes from the array itself, so a name appended to a list shows up in its drop-down
// with no other change. It needs a real array: a pointer would give a wrong count.
#define WE_ENUM_ROW(type, label, names) {type, label, names, static_cast<int>(sizeof(names) / sizeof(names[0]))}
constexpr EnumRow kEnumRows[] = {
    WE_ENUM_ROW("CrateType::Value", nullptr, kCrateTypes),
    WE_ENUM_ROW("CrateContentList::ID", "Contents", kCrateContents),
    WE_ENUM_ROW("InventoryOperation", "Inventory Option", kInventoryOperations),
    WE_ENUM_ROW("MissionTypes", "Mission Type", kMissionTypes),
    WE_ENUM_ROW("eWindPower", "Wind Power", kWindPowers),
    WE_ENUM_ROW("eWindDirection", "Wind Power", kWindDirections),
    WE_ENUM_ROW("VehicleEnum", "Vehicle", kVehicles),
    WE_ENUM_ROW("eFacing", "Facing Direction", kFacings),
};
#undef WE_ENUM_ROW

// Compares the text, not the pointers, and returns a row of the static table or null. AddArgument
// uses null to move on to the types that are not plain enumerations.
const EnumRow* FindEnumRow(const char* pszType) {
  for (const EnumRow& row : kEnumRows)
    if (std::strcmp(row.pszType, pszType) == 0) return &row;
  return nullptr;
}

// Copies the four bytes instead of casting the pointer, so the storage may be of any 32-bit type
// and need not be aligned. The caller must make sure that four bytes are there.
int32_t ReadInt(const void* pValue) {
  int32_t i = 0;
  std::memcpy(&i, pValue, sizeof(i));
  return i;
}
void WriteInt(void* pValue, int32_t i) { std::memcpy(pValue, &i, sizeof(i)); }
// An id is stored as one 32-bit number holding both type and index; WriteID is the exact reverse.
// Changing one half therefore means reading the whole id and writing it back.
XID ReadID(const void* pValue) {
  uint32_t u = 0;
  std::memcpy(&u, pValue, sizeof(u));
  return XID::FromU32(u);
}
void WriteID(void* pValue, XID id) {
  const uint32_t u = id.ToU32();
  std::memcpy(pValue, &u, sizeof(u));
}

// The entry shown for a stored value: the first one when it is outside.
int Shown(int32_t iValue, int iCount) { return iValue >= 0 && iValue < iCount ? iValue : 0; }

// A drop-down whose choice, with the offset, is stored as a 32-bit integer.
void AddIntDropDown(WE_PropertiesView& view, QtProperty* pGroup, const QString& label, const QStringList& names,
                    void* pValue, int32_t iOffset) {
  // The offset is taken off for showing and put back for storing. With offset 1, a stored 3 shows
  // entry 2, and choosing entry 4 writes 5. A stored 0 gives -1, which Shown turns into entry 0,
  // while the stored 0 stays until the user makes a choice.
  QtProperty* pRow = view.AddDropDown(pGroup, label, names, Shown(ReadInt(pValue) - iOffset, names.size()));
  // The names are not captured: the entry number alone decides what is written. The view is held
  // by reference and the row by pointer, so the action must not run after either is gone.
  view.SetRowAction(pRow, [&view, pRow, pValue, iOffset] {
    WriteInt(pValue, view.GetEnumManager().value(pRow) + iOffset);
  });
}

XString TypeName(uint16_t uType) {
  // Type 0 is answered before the type system is asked, so "None" is there even when no type
  // system exists. Other types then get an empty name, which still takes up an entry and keeps the
  // positions aligned with kEntityTypes.
  if (uType == 0) return "None";
  const XID_TypeIDSystem* pTypes = XID_TypeIDSystem::GetInstance();
  return pTypes ? XString(pTypes->GetTypeRecord(uType).szEnumName) : XString();
}

// "ENTITY TYPE", then "ENTITY ID" of that type's indices in use.
void AddEntityRows(WE_PropertiesView& view, QtProperty* pGroup, void* pValue) {
  const XID id = ReadID(pValue);
  QStringList types;
  int iType = 0;
  for (int i = 0; i < kEntityTypeCount; ++i) {
    types.append(QString::fromUtf8(TypeName(kEntityTypes[i]).c_str()));
    // The first match wins, so a type listed twice shows its earlier entry. Position 0 is skipped
    // because iType == 0 also means "not found yet"; an id whose type is not in the table is shown
    // as "None".
    if (iType == 0 && i != 0 && kEntityTypes[i] == id.GetType()) iType = i;
  }
  QtProperty* pType = view.AddDropDown(pGroup, QStringLiteral("ENTITY TYPE"), types, iType);
  view.SetRowAction(pType, [&view, pType, pValue] {
    const int iChosen = view.GetEnumManager().value(pType);
    if (iChosen < 0 || iChosen >= kEntityTypeCount) return;
    // The index is read again at the moment of the edit, not taken from the id captured when the
    // rows were built. Only the type half changes; the old index is kept under the new type until
    // the user picks another.
    WriteID(pValue, XID(kEntityTypes[iChosen], ReadID(pValue).GetIndex()));
    // The id rows of the new type: built again once this change is over.
    view.RequestRebuild();
  });

  QStringList names{QStringLiteral("Null")};
  // Runs parallel to names but without the leading "Null", so drop-down entry n belongs to
  // indices[n - 1].
  QList<uint16_t> indices;
  int iShown = 0;
  ES_System* pEvents = ES_System::GetInstance();
  // Type 0 has no pool to look in, and a type without a pool gives null. In both cases the id
  // drop-down holds only "Null".
  if (const XUID* pPool = id.GetType() ? pEvents->GetEntityManager().FindTypeUIDs(id.GetType()) : nullptr) {
    // Only these three types are looked up as nodes to get a name. The others, and a node that is
    // not found, are listed by number as "Entity [n]".
    const bool bNamed = id.GetType() == ES_Types::WS_TYPE_NODE_QEB_OBJECT ||
                        id.GetType() == ES_Types::WS_TYPE_NODE_TRIGGER || id.GetType() == ES_Types::WS_TYPE_NODE_TEXT;
    // Starts at 1 because index 0 is what the "Null" entry writes. An id whose index is unused or
    // above the limit finds no entry here and is shown as "Null", with the stored value left
    // alone.
    for (uint32_t u = 1; u <= kMaxEntityIndex; ++u) {
      if (!pPool->IsUsed(u)) continue;
      const XID entity(id.GetType(), static_cast<uint16_t>(u));
      const WS_RSGNodeTrigger* pNode = bNamed ? ES_GameEntities::FindNode(entity) : nullptr;
      names.append(pNode ? QString::fromUtf8(pNode->GetName()) : QStringLiteral("Entity [%1]").arg(u));
      indices.append(static_cast<uint16_t>(u));
      // The size after the append is the entry number, since "Null" shifts everything by one. With
      // indices 2, 5 and 9 in use and a stored 5, the size is 2 at the match, and entry 2 of Null,
      // 2, 5, 9 is the 5.
      if (u == id.GetIndex()) iShown = static_cast<int>(indices.size());
    }
  }
  QtProperty* pID = view.AddDropDown(pGroup, QStringLiteral("ENTITY ID"), names, iShown);
  // The index list is captured by value because the action runs long after this function has
  // returned. It is a snapshot: an entry keeps meaning the index it had when the rows were built.
  view.SetRowAction(pID, [&view, pID, pValue, indices] {
    const int iChosen = view.GetEnumManager().value(pID);
    // An entry equal to the size is valid, as entry 0 is "Null": three indices give entries 0 to
    // 3, and entry 3 reads indices[2].
    if (iChosen < 0 || iChosen > indices.size()) return;
    const uint16_t uIndex = iChosen == 0 ? 0 : indices[iChosen - 1];
    WriteID(pValue, XID(ReadID(pValue).GetType(), uIndex));
    // Other rows may depend on this id: a querist's message row lists the messages of the trigger
    // named here, so the sheet has to be built again.
    view.RequestRebuild();
  });
}

// "Trigger Message": "Null", then the messages of the checked trigger.
void AddTriggerMessageRow(WE_PropertiesView& view, QtProperty* pGroup, void* pValue, uint32_t uTriggerID) {
  QStringList names{QStringLiteral("Null")};
  // Without such a trigger the row still appears, with "Null" as its one entry. The stored value
  // is the entry number, so 0 is "Null" and message i of the trigger is stored as i + 1.
  if (WS_RSGNodeTrigger* pTrigger = ES_GameEntities::FindNode(XID::FromU32(uTriggerID))) {
    for (uint32_t i = 0; i < pTrigger->GetRTMessageCount(); ++i)
      names.append(QString::fromUtf8(pTrigger->GetRTMessageRef(i).m_Name.c_str()));
  }
  AddIntDropDown(view, pGroup, QStringLiteral("Trigger Message"), names, pValue, 0);
}

// A read-only summary of the components with a sub-row for each.
void AddVectorRows(WE_PropertiesView& view, QtProperty* pGroup, const QString& label, float* pfValues, int iCount) {
  static const char* const kNames[] = {"X", "Y", "Z", "W"};
  QStringList parts;
  for (int i = 0; i < iCount; ++i) parts.append(QString::asprintf("%.2f", static_cast<double>(pfValues[i])));
  QtVariantProperty* pSummary =
      view.AddReadOnlyRow(pGroup, label, QStringLiteral("(%1)").arg(parts.join(QStringLiteral(", "))));
  for (int i = 0; i < iCount; ++i) {
    QtVariantProperty* pRow =
        view.AddRow(pSummary, QVariant::Double, QString::fromLatin1(kNames[i]), static_cast<double>(pfValues[i]));
    // Each sub-row gets the address of its own component, so editing Y writes the second float and
    // leaves the others as they are. The caller's array must hold at least iCount floats, and
    // iCount may not exceed the four names.
    float* pfComponent = pfValues + i;
    view.SetRowAction(pRow, [pRow, pfComponent] { *pfComponent = static_cast<float>(pRow->value().toDouble()); });
  }
}

}  // namespace

QStringList WE_EventSheets::UpdateTypeNames() {
  // The position is the number that AddProperties passes to SetEventType, so the order is part of
  // the data: "End Of Turn" is 2.
  return {QStringLiteral("OFF"), QStringLiteral("Real Time"), QStringLiteral("End Of Turn"),
          QStringLiteral("Beginning of turn"), QStringLiteral("Animation Update")};
}

const uint16_t* WE_EventSheets::EntityTypes(int& riCount) {
  // The caller gets the static table itself, which must not be freed. The count includes the
  // leading 0.
  riCount = kEntityTypeCount;
  return kEntityTypes;
}

QStringList WE_EventSheets::EnumNames(const char* pszTypeName) {
  QStringList names;
  if (std::strcmp(pszTypeName, "EquipEnum") == 0) {
    // The last equipment is included, so the list has one entry more than that constant's value.
    // Entry i carries the name of equipment number i in EquipEnum, and AddArgument stores it as i
    // + 1.
    for (int32_t i = 0; i <= EquipEnum::kEquip_StaticDubstepGun; ++i)
      names.append(QString::fromLatin1(EquipEnum::GetEquipName(i)));
  } else if (const EnumRow* pRow = FindEnumRow(pszTypeName)) {
    for (int i = 0; i < pRow->iCount; ++i) names.append(QString::fromUtf8(pRow->ppszNames[i]));
  }
  return names;
}

// The type name decides how the untyped value pointer is read, so it must describe the real
// storage. A wrong name would make a row read and write memory of another shape. An argument
// without a value is refused before anything is added.
bool WE_EventSheets::AddArgument(WE_PropertiesView& view, QtProperty* pGroup, const ES_GenericArg& arg,
                                 bool bQuerist, uint32_t uTriggerID) {
  const char* pszType = arg.GetTypeName().c_str();
  void* pValue = arg.GetValue();
  if (!pValue) return false;
  const QString label = WE_PropertiesView::Tr(arg.GetName().c_str());
  const auto is = [pszType](const char* pszName) { return std::strcmp(pszType, pszName) == 0; };
  if (const EnumRow* pRow = FindEnumRow(pszType)) {
    AddIntDropDown(view, pGroup, pRow->pszLabel ? QString::fromLatin1(pRow->pszLabel) : QString::fromUtf8(arg.GetName().c_str()),
                   EnumNames(pszType), pValue, 0);
  } else if (is("EquipEnum")) {
    // Stored from 1: the first equipment is 1.
    AddIntDropDown(view, pGroup, QStringLiteral("Equip"), EnumNames(pszType), pValue, 1);
  } else if (is("XID")) {
    AddEntityRows(view, pGroup, pValue);
  } else if (is("XVector2f")) {
    auto* pfValues = static_cast<float*>(pValue);
    QtVariantProperty* pRow = view.AddRow(pGroup, QVariant::PointF, label, QPointF(pfValues[0], pfValues[1]));
    // The point row makes its own sub-rows for the two components, and the step has to be set on
    // those because they are what the user steps through. Their edits arrive as a change of the
    // whole point, so one action writes both floats.
    for (QtProperty* pComponent : pRow->subProperties())
      view.GetVariantManager().setAttribute(pComponent, QStringLiteral("singleStep"), 0.1);
    view.SetRowAction(pRow, [pRow, pfValues] {
      const QPointF p = pRow->value().toPointF();
      pfValues[0] = static_cast<float>(p.x());
      pfValues[1] = static_cast<float>(p.y());
    });
  } else if (is("XVector3f")) {
    AddVectorRows(view, pGroup, label, static_cast<float*>(pValue), 3);
  } else if (is("XVector4f")) {
    AddVectorRows(view, pGroup, label, static_cast<float*>(pValue), 4);
  } else if (is("bool")) {
    auto* pbValue = static_cast<bool*>(pValue);
    QtVariantProperty* pRow = view.AddRow(pGroup, QVariant::Bool, label, *pbValue);
    view.SetRowAction(pRow, [pRow, pbValue] { *pbValue = pRow->value().toBool(); });
  } else if (is("uint32") || is("int32")) {
    // Signed and unsigned share one signed row. A stored 4294967295 shows as -1, and writing -1
    // back gives the same 32 bits.
    QtVariantProperty* pRow = view.AddRow(pGroup, QVariant::Int, label, ReadInt(pValue));
    view.SetRowAction(pRow, [pRow, pValue] { WriteInt(pValue, pRow->value().toInt()); });
  } else if (is("float32")) {
    auto* pfValue = static_cast<float*>(pValue);
    QtVariantProperty* pRow = view.AddRow(pGroup, QVariant::Double, label, static_cast<double>(*pfValue));
    view.SetRowAction(pRow, [pRow, pfValue] { *pfValue = static_cast<float>(pRow->value().toDouble()); });
  } else if (is("XString")) {
    auto* pText = static_cast<XString*>(pValue);
    QtVariantProperty* pRow = view.AddRow(pGroup, QVariant::String, QString::fromUtf8(arg.GetName().c_str()),
                                          QString::fromUtf8(pText->c_str()), WE_PropertiesView::Tr(kTypeTip));
    // Assigns to the existing string object rather than copying bytes, because an XString manages
    // its own text. The temporary UTF-8 array lives until the end of the statement, long enough
    // for the assignment.
    view.SetRowAction(pRow, [pRow, pText] { *pText = pRow->value().toString().toUtf8().constData(); });
  } else if (is("RTMessageIndex") && bQuerist) {
    // Only a querist has a trigger whose messages can be listed. For any other function this type
    // falls through to false and gets no row.
    AddTriggerMessageRow(view, pGroup, pValue, uTriggerID);
  } else {
    return false;
  }
  return true;
}

bool WE_EventSheets::AddProperties(WE_PropertiesView& view, XIDBase& object) {
  // The cast is the test for "is an event". It comes before any group is made, so a refused object
  // leaves the view untouched for the caller to try something else.
  auto* pEvent = dynamic_cast<ES_EventBase*>(&object);
  if (!pEvent) return false;
  QtVariantProperty* pGeneral = view.AddGroup(nullptr, WE_PropertiesView::Tr("General Information"));
  const QStringList updateTypes = UpdateTypeNames();
  QtProperty* pUpdate = view.AddDropDown(pGeneral, QStringLiteral("Update Type"), updateTypes,
                                         Shown(pEvent->GetEventType(), updateTypes.size()));
  view.SetRowAction(pUpdate, [&view, pUpdate, pEvent] { pEvent->SetEventType(view.GetEnumManager().value(pUpdate)); });
  // The group is made without a parent and handed to the pane only now, when its rows are in
  // place. The second group follows the same order.
  view.addProperty(pGeneral);

  QtVariantProperty* pGroup = view.AddGroup(nullptr, WE_PropertiesView::Tr("Function Information"));
  ES_BaseFunction* pFunction = pEvent->GetFunction();
  if (pFunction) {
    view.AddReadOnlyRow(pGroup, WE_PropertiesView::Tr("Function Name"),
                        QString::fromUtf8(pFunction->GetFunctionName().c_str()), WE_PropertiesView::Tr(kTypeTip));
    // Kept beyond this block: it adds the comparison row here and later tells AddArgument whether
    // a trigger message row is allowed.
    auto* pQuerist = dynamic_cast<ES_QueristFunction*>(pFunction);
    if (pQuerist) {
      // The operators of this unit's own table, by index.
      QStringList operators;
      for (int32_t i = 0; i < ES_QueriestOperators::kCount; ++i)
        operators.append(QString::fromUtf8(g_QueriestOperatorTable[i]->GetName().c_str()));
      QtProperty* pCompare = view.AddDropDown(pGroup, QStringLiteral("Compare"), operators,
                                              Shown(pQuerist->GetOperatorIndex(), operators.size()));
      view.SetRowAction(pCompare,
                        [&view, pCompare, pQuerist] { pQuerist->SetOperatorIndex(view.GetEnumManager().value(pCompare)); });
    }
    if (const auto* pSpawner = dynamic_cast<const ES_SpawnerFunction*>(pFunction)) {
      const XID spawned = pSpawner->GetSpawnedEntityXID();
      view.AddReadOnlyRow(pGroup, WE_PropertiesView::Tr("Function Type"), QStringLiteral("Spawner"),
                          WE_PropertiesView::Tr(kTypeTip));
      view.AddReadOnlyRow(pGroup, WE_PropertiesView::Tr("Spawn Type"), QString::number(spawned.GetType()));
      view.AddReadOnlyRow(pGroup, WE_PropertiesView::Tr("Spawn ID"), QString::number(spawned.GetIndex()));
    }
    // The trigger a querist checks: its (first) id argument.
    uint32_t uTriggerID = 0;
    // A separate pass before the rows are made, because the message argument may stand before the
    // id argument. An id argument without a value is passed over, and with none left the trigger
    // id stays 0.
    for (const ES_GenericArg& arg : pFunction->GetArgs()) {
      if (std::strcmp(arg.GetTypeName().c_str(), "XID") != 0 || !arg.GetValue()) continue;
      uTriggerID = ReadID(arg.GetValue()).ToU32();
      break;
    }
    // The result is not needed: an argument of a type without a row is left out and the rest still
    // get theirs.
    for (const ES_GenericArg& arg : pFunction->GetArgs()) AddArgument(view, pGroup, arg, pQuerist != nullptr, uTriggerID);
  }
  view.addProperty(pGroup);
  return true;
}
