/*
 * Serves the game-scheme screens: the lists of choices, the entries in them, and the actions that
 * select, save, rename, revert or delete a scheme. Options are described by constexpr descriptors
 * and handled by shared templates, so many primers only name their descriptor. A list hands out
 * ids whose index is the map entry + 1, and the entry primers decode the same ids. A user's choice
 * goes to SchemeMan's current scheme first and then to NetSetup, whose option table must be set
 * before an option is selected. Actions report their outcome by starting an event on the asking
 * item.
 */
#include "game/uicallbacks/nds_scheme.h"

#include <cstring>
#include <string>

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "common/ui/cVUZ_Report.h"
#include "game/app/GuiTextLib.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/NDS_LobbyOptions.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// Entries of an option's list: (GAME_SCHEME, value-map entry + 1).
constexpr uint16_t kContextScheme = 13006;

// One option of the scheme screen: its value map, the current scheme's
// accessors, its option in the lobby's tables, and whether its entry field
// marks the scheme edited itself (even when the setter refused the edit).
template <class T>
struct SchemeOption {
  // Held as a function so that the descriptor can be constexpr. The map itself is fetched on each
  // query and may be null, which the templates treat as a map without entries.
  const ValueMap<T>* (*pfnMap)();
  T (Scheme::*pfnGet)() const;
  // Receives the mapped value, not the entry index; the index goes to the lobby instead.
  void (Scheme::*pfnSet)(T);
  // The number of the option in NetSetup. TakeEntry selects the map entry's index there, so the
  // lobby's choices for an option have to stand in the same order as its value map.
  uint32_t uLobbyOption;
  // Of the rows below, VehiclePercentage, HealthValue and CraftValue set it.
  bool bMarksModified;
};

// One per-weapon setting: its value map, its key in the weapon's block of
// the scheme and its byte of the lobby's weapon record.
template <class T>
struct WeaponOption {
  const ValueMap<T>* (*pfnMap)();
  const char* pszKey;
  // 0 is ammo, 1 delay and 2 can-drop. TakeWeaponEntry uses it to pick the member of WeaponInfo to
  // change, and WeaponList recognises the can-drop list by the value 2.
  uint32_t uByte;
};

// The option rows: value type, scheme key, value map, lobby option, and
// whether the entry field marks the scheme edited itself.
#define SCHEME_OPTION_ROW(T, Key, Map, Option, bMarks)                                       \
  constexpr SchemeOption<T> k##Key{&SchemeValueMapping::GetMapping_##Map, &Scheme::Get##Key, \
                                   &Scheme::Set##Key, Option, bMarks};
// This row becomes kTurnTime, made of GetMapping_TurnTime, Scheme::GetTurnTime,
// Scheme::SetTurnTime and lobby option 10. T has to match the types of the map and the accessors
// exactly, or the pointers do not convert. Key and Map are separate because they can differ:
// MineFuse uses the map MineFuseTime. The lobby numbers do not follow the row order everywhere;
// HealthValue with 38 stands after VehiclePercentage with 41.
SCHEME_OPTION_ROW(uint8_t, TurnTime, TurnTime, 10, false)
SCHEME_OPTION_ROW(uint8_t, RoundTimer, RoundTimer, 11, false)
SCHEME_OPTION_ROW(uint8_t, NumberOfRounds, NumberOfRounds, 12, false)
SCHEME_OPTION_ROW(uint8_t, RetreatTime, RetreatTime, 13, false)
SCHEME_OPTION_ROW(uint8_t, HotseatTime, HotseatTime, 14, false)
SCHEME_OPTION_ROW(uint8_t, RopeRetreatTime, RopeRetreatTime, 15, false)
SCHEME_OPTION_ROW(uint32_t, ZarnHealth, ZarnHealth, 16, false)
SCHEME_OPTION_ROW(bool, EnableZarnSelect, EnableZarnSelect, 17, false)
SCHEME_OPTION_ROW(bool, TeleportIn, TeleportIn, 18, false)
SCHEME_OPTION_ROW(bool, ArtilleryMode, ArtilleryMode, 19, false)
SCHEME_OPTION_ROW(bool, FallDamage, FallDamage, 20, false)
SCHEME_OPTION_ROW(bool, GirderRestriction, GirderRestriction, 21, false)
SCHEME_OPTION_ROW(uint8_t, JetpackFuel, JetpackFuel, 22, false)
SCHEME_OPTION_ROW(uint8_t, RopeSwings, RopeSwings, 23, false)
SCHEME_OPTION_ROW(bool, IndestructibleLand, IndestructibleLand, 24, false)
SCHEME_OPTION_ROW(bool, Replays, Replays, 25, false)
SCHEME_OPTION_ROW(uint8_t, NumberOfMines, NumberOfMines, 26, false)
SCHEME_OPTION_ROW(bool, DudMines, DudMines, 27, false)
SCHEME_OPTION_ROW(uint8_t, MineFuse, MineFuseTime, 28, false)
SCHEME_OPTION_ROW(uint8_t, NumberOfOilDrums, NumberOfOilDrums, 29, false)
SCHEME_OPTION_ROW(uint8_t, NumberOfElectromagnets, NumberOfElectromagnets, 30, false)
SCHEME_OPTION_ROW(uint8_t, NumberOfSentryGuns, NumberOfSentryGuns, 31, false)
SCHEME_OPTION_ROW(uint8_t, NumberOfVehicles, NumberOfVehicles, 32, false)
SCHEME_OPTION_ROW(uint8_t, NumberOfStaticGuns, NumberOfStaticGuns, 33, false)
SCHEME_OPTION_ROW(uint8_t, NumberOfAntiTankMines, NumberOfAntiTankMines, 34, false)
SCHEME_OPTION_ROW(uint8_t, WeaponPercentage, WeaponPercentage, 35, false)
SCHEME_OPTION_ROW(uint8_t, UtilityPercentage, UtilityPercentage, 36, false)
SCHEME_OPTION_ROW(uint8_t, HealthPercentage, HealthPercentage, 37, false)
SCHEME_OPTION_ROW(uint8_t, CraftPercentage, CraftPercentage, 39, false)
SCHEME_OPTION_ROW(uint8_t, VehiclePercentage, VehiclePercentage, 41, true)
SCHEME_OPTION_ROW(uint8_t, HealthValue, HealthValue, 38, true)
SCHEME_OPTION_ROW(uint8_t, CraftValue, CraftValue, 40, true)
SCHEME_OPTION_ROW(bool, CraftingEnabled, CraftingEnabled, 42, false)
SCHEME_OPTION_ROW(uint8_t, StartingSpecialSauce, StartingSpecialSauce, 43, false)
SCHEME_OPTION_ROW(uint8_t, StartingDonkeyPaste, StartingDonkeyPaste, 44, false)
SCHEME_OPTION_ROW(uint8_t, StartingBananaBombSeeds, StartingBananaBombSeeds, 45, false)
SCHEME_OPTION_ROW(uint8_t, StartingTearsOfAZarn, StartingTearsOfAZarn, 46, false)
#undef SCHEME_OPTION_ROW

constexpr WeaponOption<uint8_t> kWeaponAmmo{&SchemeValueMapping::GetMapping_Ammo, "ammo", 0};
constexpr WeaponOption<uint8_t> kWeaponDelay{&SchemeValueMapping::GetMapping_Delay, "delay", 1};
// The bool value type selects the ReadWeaponSetting and WriteWeaponSetting overloads built on
// ToBool and SetBool; the two uint8_t settings go through the number overloads.
constexpr WeaponOption<bool> kWeaponCanDrop{&SchemeValueMapping::GetMapping_CanDrop, "candrop", 2};

// The lobby's table the scheme screens write: the online one while a
// session is active, else the local one.
uint32_t SchemeOptionTable() { return NetSetup::IsSessionActive() ? 0u : 1u; }

// Fills the query's list with one entry per map entry and one spare place;
// -1 without a store or a list, else the count.
template <class T>
int FillMapEntries(cNDS_Query* pQuery, const ValueMap<T>* pMap) {
  // A missing query, store or list gives -1 so that callers can tell it from 0, the count for a
  // null or empty map. After a result of 0 or more m_pStore is known to be non-null, and
  // OptionList and WeaponList rely on that.
  if (pQuery == nullptr || pQuery->m_pStore == nullptr) return -1;
  if (!pQuery->m_pStore->CreateIDStore()) return -1;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return -1;
  const uint32_t n = pMap != nullptr ? pMap->GetCount() : 0u;
  pList->Allocate(static_cast<int32_t>(n) + 1);
  // Map entry 0 becomes index 1 and entry 4 index 5, because the entry primers read index 0 as no
  // entry.
  for (uint32_t i = 0; i < n; ++i) pList->Add(XID(kContextScheme, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

// Lists an option's values and points the store at the one the current scheme holds. Answers the
// number of entries, or 0 when the list could not be made.
template <class T>
int OptionList(cNDS_Query* pQuery, const SchemeOption<T>& option) {
  const ValueMap<T>* pMap = option.pfnMap();
  const int iCount = FillMapEntries(pQuery, pMap);
  if (iCount < 0) return 0;
  const Scheme& scheme = SchemeMan::GetCurrentScheme();
  // The getter's value is translated back to its place in the map. Without a map the list is empty
  // and the current index is set to 0.
  pQuery->m_pStore->SetCurrentIndex(
      pMap != nullptr ? static_cast<int32_t>(pMap->FindEntry((scheme.*option.pfnGet)())) : 0);
  return iCount;
}

// The entry's display token; null for index 0 or past the map's end.
template <class T>
const char* EntryToken(const ValueMap<T>* pMap, uint16_t uIndex) {
  // Index 0 has to be caught before the subtraction, since 0 - 1u wraps to 4294967295. Index 3
  // reads map entry 2.
  if (pMap == nullptr || uIndex == 0) return nullptr;
  return pMap->GetEntryText(uIndex - 1u);
}

// Steps 1 to 3 of an entry field: the id and a blank text. False when the
// query asks about something other than a value of a map.
bool BeginEntry(cNDS_Query* pQuery) {
  // These writes come before the type test, so a query with another context type still leaves with
  // its id and the blank text; the callers then answer 1 and do no more.
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  return pQuery->m_ContextID.GetType() == kContextScheme;
}

// The user's choice of an entry: the scheme's option, then the lobby's.
// False when the query names no entry.
template <class T>
bool TakeEntry(cNDS_Query* pQuery, const SchemeOption<T>& option) {
  // Both callers have already passed BeginEntry, which limits the type to kContextScheme, so an
  // index of 0 is what makes the choice fail here.
  const XID context = pQuery->m_ContextID;
  if (context.GetType() == 0 || context.GetIndex() == 0) return false;
  // With kTurnTime and context index 3, i is 2: the scheme gets the map's value for entry 2, while
  // lobby option 10 gets the index 2 itself.
  const uint32_t i = context.GetIndex() - 1u;
  const ValueMap<T>* pMap = option.pfnMap();
  Scheme& scheme = SchemeMan::GetCurrentScheme();
  (scheme.*option.pfnSet)(pMap != nullptr ? pMap->GetValue(i) : T{});
  if (option.bMarksModified) scheme.MarkModified();
  if (NetSetup* pNet = NetSetup::GetInstance()) {
    // The table has to be chosen before SelectOption on every change, because other code moves it:
    // SaveScheme, for one, ends with table 1 current even during an online session, which uses
    // table 0.
    pNet->SetCurrentOptionList(SchemeOptionTable());
    pNet->SelectOption(option.uLobbyOption, i);
    // The lobby's modified flag goes up for each choice, even one equal to the old value, as
    // nothing here compares the two. TellLobby and SchemeListEntry lower it again.
    pNet->SelectOption(NetSetup::kOption_SchemeModified, 1);
  }
  NDS_NoteModifiedLockGroup(pQuery);
  return true;
}

// Answers for one entry of an option list and, on a user action, makes it the option's new value.
// The result is 0 for a null query or a user action with index 0. Otherwise it is 1, also for a
// foreign context type, which gets just the blank text.
template <class T>
int OptionEntry(cNDS_Query* pQuery, const SchemeOption<T>& option) {
  if (pQuery == nullptr) return 0;
  if (!BeginEntry(pQuery)) return 1;
  if (NDS_IsUserAction(pQuery) && !TakeEntry(pQuery, option)) return 0;
  // With index 0 or an entry past the map's end there is no token, and the title stays as the
  // query brought it.
  if (const char* pszToken = EntryToken(option.pfnMap(), pQuery->m_ContextID.GetIndex()))
    pQuery->m_TitleToken = pszToken;
  return 1;
}

// The round timer's entries show their token as the text as well.
template <class T>
int RoundTimerEntry(cNDS_Query* pQuery, const SchemeOption<T>& option) {
  // The text is set before the choice is taken, the reverse of OptionEntry. The token depends on
  // the context and the map, not on the scheme's value, so the order does not change what is
  // shown.
  if (pQuery == nullptr) return 0;
  if (!BeginEntry(pQuery)) return 1;
  if (const char* pszToken = EntryToken(option.pfnMap(), pQuery->m_ContextID.GetIndex())) {
    pQuery->m_DisplayText = pszToken;
    pQuery->m_bDisplayTextLiteral = true;
    pQuery->m_TitleToken = pszToken;
  }
  if (NDS_IsUserAction(pQuery) && !TakeEntry(pQuery, option)) return 0;
  return 1;
}

// A weapon's setting as its block in a scheme holds it (0 or false when
// the key is missing).
uint8_t ReadWeaponSetting(const QebScript::Datum* pBlock, const WeaponOption<uint8_t>& option) {
  // The value is reset on failure, so whatever the conversion may have left in it does not reach
  // the caller.
  uint8_t uValue = 0;
  if (FAILED(QebScript::ToNumber(pBlock, option.pszKey, uValue))) uValue = 0;
  return uValue;
}
bool ReadWeaponSetting(const QebScript::Datum* pBlock, const WeaponOption<bool>& option) {
  bool bValue = false;
  if (FAILED(QebScript::ToBool(pBlock, option.pszKey, bValue))) bValue = false;
  return bValue;
}
// The overloads are told apart by the value's type. TakeWeaponEntry passes a T, so a uint8_t is
// stored as a number and a bool as a bool, matching the way ReadWeaponSetting fetches them.
void WriteWeaponSetting(QebScript::Datum* pBlock, const char* pszKey, uint8_t uValue) {
  QebScript::SetNumber(pBlock, pszKey, uValue);
}
void WriteWeaponSetting(QebScript::Datum* pBlock, const char* pszKey, bool bValue) {
  QebScript::SetBool(pBlock, pszKey, bValue);
}

// A weapon's block in the current scheme; null for a context that names
// no weapon or a weapon the scheme has no block for.
QebScript::Datum* WeaponBlock(uint32_t uWeapon) {
  // uWeapon counts from 0 and is turned into the equipment name, which is the key of the block.
  // The pointer leads into the current scheme's tree, so a write through it changes the scheme;
  // TakeWeaponEntry therefore tests IsEditable first.
  return SchemeMan::GetCurrentScheme().FindDatum(EquipEnum::GetEquipName(static_cast<int32_t>(uWeapon)));
}

// The weapon lists: the can-drop list answers 1, or 0 when the scheme has
// no block for the weapon; the other two the list's count.
template <class T>
int WeaponList(cNDS_Query* pQuery, const WeaponOption<T>& option) {
  // The context names the weapon here (index - 1), whereas in WeaponEntry the context names the
  // map entry and the weapon comes from the parent item.
  const ValueMap<T>* pMap = option.pfnMap();
  const int iCount = FillMapEntries(pQuery, pMap);
  if (iCount < 0) return 0;
  const bool bCanDropList = option.uByte == 2;
  const XID context = pQuery->m_ContextID;
  // Without a weapon the entries are still listed, but no current one is set.
  if (context.GetType() == 0 || context.GetIndex() == 0) return bCanDropList ? 1 : iCount;
  const QebScript::Datum* pBlock = WeaponBlock(context.GetIndex() - 1u);
  if (pBlock == nullptr) return bCanDropList ? 0 : iCount;
  // An absent key reads as 0 or false, and the entry for that value becomes the current one.
  if (pMap != nullptr)
    pQuery->m_pStore->SetCurrentIndex(
        static_cast<int32_t>(pMap->FindEntry(ReadWeaponSetting(pBlock, option))));
  return bCanDropList ? 1 : iCount;
}

// The user's choice of a weapon's setting: the weapon is the parent item's
// user data. A built-in scheme's tree is shared with the scheme list and
// is never written.
template <class T>
void TakeWeaponEntry(cNDS_Query* pQuery, const WeaponOption<T>& option) {
  // Two ids meet here: the parent's user data gives the weapon, the query's context the value.
  // With user data index 5 and context index 3, the setting of weapon 4 becomes the value of map
  // entry 2. A missing item or parent, or a user data index of 0, leaves scheme and lobby
  // unchanged.
  cVI2_2DP* pParent = pQuery->m_pItem != nullptr ? pQuery->m_pItem->GetParent() : nullptr;
  if (pParent == nullptr) return;
  const uint16_t uWeaponIndex = pParent->GetUserData().GetIndex();
  if (uWeaponIndex == 0) return;
  const uint32_t uWeapon = uWeaponIndex - 1u;
  const ValueMap<T>* pMap = option.pfnMap();
  // WeaponEntry has already refused a context index of 0, so the subtraction cannot wrap. A null
  // map gives 0 or false.
  const T value = pMap != nullptr ? pMap->GetValue(pQuery->m_ContextID.GetIndex() - 1u) : T{};
  Scheme& scheme = SchemeMan::GetCurrentScheme();
  QEB_ASSERT(scheme.IsEditable() && "Attempt to edit non-editable scheme");
  if (scheme.IsEditable())
    if (QebScript::Datum* pBlock = WeaponBlock(uWeapon)) WriteWeaponSetting(pBlock, option.pszKey, value);
  scheme.MarkModified();
  if (NetSetup* pNet = NetSetup::GetInstance()) {
    pNet->SetCurrentOptionList(SchemeOptionTable());
    // The record is read, changed in one member and written back whole, so the weapon's other
    // settings keep their lobby values.
    NetSetup::WeaponInfo info = pNet->GetWeaponInfo(uWeapon);
    // For weapons the lobby takes the value itself, not the entry index that TakeEntry selects. A
    // can-drop of true becomes 1.
    const uint8_t uByte = static_cast<uint8_t>(value);
    if (option.uByte == 0) info.Ammo = uByte;
    if (option.uByte == 1) info.Delay = uByte;
    if (option.uByte == 2) info.CanDrop = uByte;
    pNet->SetWeaponInfo(uWeapon, info);
    pNet->SelectOption(NetSetup::kOption_SchemeModified, 1);
  }
  NDS_NoteModifiedLockGroup(pQuery);
}

// Works like OptionEntry, but the value goes to one weapon's block. TakeWeaponEntry reports
// nothing back, so a press on an item without a parent or weapon still shows the entry's token and
// answers 1.
template <class T>
int WeaponEntry(cNDS_Query* pQuery, const WeaponOption<T>& option) {
  if (pQuery == nullptr) return 0;
  if (!BeginEntry(pQuery)) return 1;
  if (NDS_IsUserAction(pQuery)) {
    const XID context = pQuery->m_ContextID;
    if (context.GetType() == 0 || context.GetIndex() == 0) return 0;
    TakeWeaponEntry(pQuery, option);
  }
  if (const char* pszToken = EntryToken(option.pfnMap(), pQuery->m_ContextID.GetIndex()))
    pQuery->m_TitleToken = pszToken;
  return 1;
}

}  // namespace

namespace {

// The answers the scheme screens' actions start on the asking item.
constexpr int32_t kEventDone = 9;
// Started for an empty or invalid name, when a scheme that is not the player's would be saved
// under its own name, and when a game scheme would be renamed.
constexpr int32_t kEventInvalidName = 10;
// Started when the entered name is in use; saving or renaming to the current scheme's own name
// does not count.
constexpr int32_t kEventNameTaken = 12;
// Started when CanAddUserScheme refuses one more scheme for the primary user. Renaming adds none
// and so does not give this answer.
constexpr int32_t kEventLimitReached = 13;
// Started by NDSPRIMER_CurrentSchemeNameEvent14 in place of kEventDone.
constexpr int32_t kEventCurrentNameAction = 14;

// Does nothing for a null item, so callers need not test it. The event starts only if the item's
// event system has a handler for it; an item without one gets no reaction, though the debug line
// is still written.
void StartAnswer(cVI2_2DP* pItem, int32_t iEvent) {
  if (pItem == nullptr) return;
  VUZ_Debug("Scheme field of '%s' answers with event %d", pItem->GetName(), static_cast<int>(iEvent));
  if (cVI2_2DEventSys* pEvents = pItem->GetEventSystem())
    if (pEvents->HandlerGet(iEvent) != nullptr) pEvents->StartEvent(0.0f, iEvent);
}

// Starts the answer and answers the query (1).
int Answer(cVI2_2DP* pItem, int32_t iEvent) {
  // Refusals go through here too: the query counts as answered, and the event tells the item why
  // nothing was stored.
  StartAnswer(pItem, iEvent);
  return 1;
}

uint32_t PrimaryPeep() { return static_cast<uint32_t>(UserMan::GetPrimaryPeep()); }

// The display name is also what this code passes to FindScheme to locate the current scheme in the
// list.
XString CurrentName() { return SchemeMan::GetCurrentScheme().GetDisplayName(); }

// The current scheme is one of the player's own (a listed scheme that is
// not one of the game's).
bool CurrentIsPlayerScheme() {
  // A negative index means the name is not listed. It has to be ruled out before the cast, which
  // would turn -1 into 4294967295.
  const int32_t i = SchemeMan::FindScheme(CurrentName().c_str());
  return i >= 0 && SchemeMan::IsPlayerScheme(static_cast<uint32_t>(i));
}

// The current scheme's name as shown: a game scheme's name is a text key.
XString ShownCurrentName() {
  // A current scheme that is not in the list does not count as the player's, so its name goes
  // through GetText as well.
  const XString strName = CurrentName();
  return CurrentIsPlayerScheme() ? strName : GuiTextLib::GetText(strName.c_str());
}

// Takes a signed index so that FindScheme's result can be passed as it is: a negative index, or
// one past the end of the list, is simply not a game scheme, and IsBuiltIn is not asked about it.
bool IsGameScheme(int32_t i) {
  return i >= 0 && static_cast<uint32_t>(i) < SchemeMan::GetNumSchemes() &&
         SchemeMan::IsBuiltIn(static_cast<uint32_t>(i));
}

// The text the user typed into a text-entry item; empty for other items.
std::string EnteredName(const cVI2_2DP* pItem) {
  // The type test is what makes the downcast valid. RenameScheme and SaveNewScheme depend on the
  // empty result: with no text entry to read, they refuse the name as invalid.
  if (pItem == nullptr || pItem->GetType() != VI2UI_TYPE_TEXT_ENTRY) return std::string();
  return static_cast<const cVI2_2DTextEntry*>(pItem)->GetText();
}

// SaveSchemeAs and SaveScheme test this first and answer 1 without an event for other items,
// instead of reporting an invalid name.
bool HasTextEntry(const cVI2_2DP* pItem) {
  return pItem != nullptr && pItem->GetType() == VI2UI_TYPE_TEXT_ENTRY;
}

// The lobby takes the current scheme's options, as not edited.
void TellLobby() {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return;
  // The order matters: the table is chosen first, then filled from the scheme, and the modified
  // flag is cleared last, so that a flag raised by an earlier edit does not outlive the new
  // options.
  pNet->SetCurrentOptionList(SchemeOptionTable());
  pNet->SetOptionsFromScheme(SchemeMan::GetCurrentScheme());
  pNet->SelectOption(NetSetup::kOption_SchemeModified, 0);
}

// A renamed or new scheme in an online lobby: the scheme and the current
// copy show as the custom scheme to the other players; then the lobby
// takes it.
void TellLobbyOfNewName(const char* pszName) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return;
  // Outside an online session the names stay as entered, and just the options are passed on below.
  if (NetSetup::IsSessionActive()) {
    const int32_t i = SchemeMan::FindScheme(pszName);
    if (i >= 0 && static_cast<uint32_t>(i) < SchemeMan::GetNumSchemes()) {
      const XString strCustom = GuiTextLib::GetText("Gui.Custom");
      // A scheme for which IsDefault holds keeps its display name, both in the list and in the
      // current copy. The entered name itself is still what goes to QueueSchemeName.
      if (!SchemeMan::GetScheme(static_cast<uint32_t>(i)).IsDefault())
        SchemeMan::SetSchemeDisplayName(static_cast<uint32_t>(i), strCustom.c_str());
      if (!SchemeMan::GetCurrentScheme().IsDefault())
        SchemeMan::GetCurrentScheme().SetDisplayName(strCustom.c_str());
      // The platform checks the name before the others see it.
      pNet->QueueSchemeName(pszName);
    }
  }
  // Comes after the display names are replaced, so the lobby reads the current scheme in its final
  // state. Offline this is the function's whole effect.
  TellLobby();
}

// The answer refusing to store the current scheme under an entered name
// (the same name as the scheme's own, or a new one); 0 when it may be. A
// new scheme past the player's limit is refused, so nothing is stored.
int32_t SaveRefusal(const std::string& strName, bool bSame) {
  // Saving under the same name overwrites, which is allowed for the player's own schemes. A game
  // scheme, or one that is not listed, needs a new name.
  if (strName.empty() || (!CurrentIsPlayerScheme() && bSame)) return kEventInvalidName;
  // The scheme's own name is naturally in use, so it is let through when bSame is set.
  if (SchemeMan::IsSchemeNameUsed(strName.c_str()) && !bSame) return kEventNameTaken;
  if (!SchemeMan::IsValidSchemeName(strName.c_str())) return kEventInvalidName;
  // Overwriting adds no scheme, so a player at the limit can still save changes to an existing
  // one.
  if (!bSame && !SchemeMan::CanAddUserScheme(PrimaryPeep())) return kEventLimitReached;
  return 0;
}

// Stores the current scheme for the primary user under the entered name:
// a new name makes it a new player scheme (the caller checked the limit).
// Then the stored scheme becomes current again, not edited.
void StoreCurrentAs(const char* pszName, bool bSame) {
  const uint32_t uPeep = PrimaryPeep();
  Scheme& current = SchemeMan::GetCurrentScheme();
  // The old index is looked up while the current scheme still has its old name; after SetName
  // below the lookup could no longer find it.
  const int32_t iOld = SchemeMan::FindScheme(CurrentName().c_str());
  if (!bSame) {
    // The new scheme does not keep the id of the one it was made from. SaveNewScheme resets the id
    // in the same way.
    current.SetID(Scheme::kScheme_DefaultID);
    current.SetName(pszName);
    current.ClearModified();
  }
  Scheme copy = current;
  SchemeMan::SaveUserScheme(uPeep, copy);
  // Each save, rename or delete of a player scheme here is followed by this call, and the order
  // counts: the write has to come after the change it is meant to include.
  SchemeMan::WriteUserSchemes(uPeep);
  // A new name is in the list only after the save, so it is looked up now; an overwritten scheme
  // is selected by the index found at the start.
  const int32_t iStored = bSame ? iOld : SchemeMan::FindScheme(pszName);
  if (iStored >= 0) SchemeMan::SelectScheme(static_cast<uint32_t>(iStored));
  // Clearing comes after the selection, so the flag is lowered on the scheme that is current from
  // here on.
  SchemeMan::GetCurrentScheme().ClearModified();
}

}  // namespace

namespace NDSInterface_scheme {

// Fills the list of schemes through the lobby options helper, whose negative result means that no
// list was made, and marks the current scheme in it.
int NDSPRIMER_SchemeList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr) return 0;
  const int iCount = NDS_LobbyOptions::FillSchemeEntries(pQuery);
  if (iCount < 0) return 0;
  // The position is found by name on each query, so it follows a selection, rename or delete made
  // by another field.
  pQuery->m_pStore->SetCurrentIndex(SchemeMan::FindScheme(CurrentName().c_str()));
  return iCount;
}

// Changes no scheme; a user action just starts kEventDone on the item, and any other query gets
// its id back.
int NDSPRIMER_SchemeActionDone(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (NDS_IsUserAction(pQuery)) StartAnswer(pQuery->m_pItem, kEventDone);
  return 1;
}

// Names one scheme of the list and, on a user action, selects it. A wrong context type or index 0
// leaves the blank text and answers 1. Selection comes before the text is built, so the answer to
// a press already shows the new state.
int NDSPRIMER_SchemeListEntry(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != kContextScheme || context.GetIndex() == 0) return 1;
  const uint32_t i = context.GetIndex() - 1u;
  if (NDS_IsUserAction(pQuery)) {
    SchemeMan::SelectScheme(i);
    // The lobby gets the options from a copy of the listed scheme, with its modified flag at 0
    // because nothing has been edited since the choice.
    if (NetSetup* pNet = NetSetup::GetInstance()) {
      pNet->SetCurrentOptionList(SchemeOptionTable());
      pNet->SetOptionsFromScheme(SchemeMan::CopyScheme(i));
      pNet->SelectOption(NetSetup::kOption_SchemeModified, 0);
    }
    // Has to precede the text below, or the entry just chosen could still be shown with the mark
    // of an edited scheme.
    SchemeMan::GetCurrentScheme().ClearModified();
  }
  // Two forms of the name are needed: the listed one for the comparison with the current scheme,
  // and the looked-up text for display.
  const XString strListed = SchemeMan::CopyScheme(i).GetDisplayName();
  const XString strName = GuiTextLib::GetText(strListed.c_str());
  const Scheme& current = SchemeMan::GetCurrentScheme();
  XString strText;
  // The edited mark wins over the brackets. A game scheme shown as "Pro" reads "[Pro]" normally
  // and "Pro *" while it is the current scheme with edits; a player's own scheme has no brackets.
  if (current.IsModified() && std::strcmp(current.GetDisplayName().c_str(), strListed.c_str()) == 0)
    strText.Format("%s *", strName.c_str());
  else if (IsGameScheme(static_cast<int32_t>(i)))
    strText.Format("[%s]", strName.c_str());
  else
    strText = strName;
  pQuery->m_DisplayText = strText.c_str();
  return 1;
}

// This and the other one-line entry primers differ only in their descriptor; OptionEntry does the
// display, the edit and the lobby update.
int NDSPRIMER_SchemeTurnTime(cNDS_Query* pQuery) { return OptionEntry(pQuery, kTurnTime); }

// Goes through RoundTimerEntry because this option shows its token as the text as well as the
// title.
int NDSPRIMER_SchemeRoundTimer(cNDS_Query* pQuery) { return RoundTimerEntry(pQuery, kRoundTimer); }

int NDSPRIMER_SchemeRetreatTime(cNDS_Query* pQuery) { return OptionEntry(pQuery, kRetreatTime); }

int NDSPRIMER_SchemeRopeRetreatTime(cNDS_Query* pQuery) { return OptionEntry(pQuery, kRopeRetreatTime); }

int NDSPRIMER_SchemeHotseatTime(cNDS_Query* pQuery) { return OptionEntry(pQuery, kHotseatTime); }

int NDSPRIMER_SchemeZarnHealth(cNDS_Query* pQuery) { return OptionEntry(pQuery, kZarnHealth); }

int NDSPRIMER_SchemeNumberOfRounds(cNDS_Query* pQuery) { return OptionEntry(pQuery, kNumberOfRounds); }

int NDSPRIMER_SchemeEnableZarnSelect(cNDS_Query* pQuery) { return OptionEntry(pQuery, kEnableZarnSelect); }

int NDSPRIMER_SchemeTeleportIn(cNDS_Query* pQuery) { return OptionEntry(pQuery, kTeleportIn); }

int NDSPRIMER_SchemeArtilleryMode(cNDS_Query* pQuery) { return OptionEntry(pQuery, kArtilleryMode); }

int NDSPRIMER_SchemeFallDamage(cNDS_Query* pQuery) { return OptionEntry(pQuery, kFallDamage); }

int NDSPRIMER_SchemeGirderRestriction(cNDS_Query* pQuery) { return OptionEntry(pQuery, kGirderRestriction); }

int NDSPRIMER_SchemeJetpackFuel(cNDS_Query* pQuery) { return OptionEntry(pQuery, kJetpackFuel); }

int NDSPRIMER_SchemeRopeSwings(cNDS_Query* pQuery) { return OptionEntry(pQuery, kRopeSwings); }

int NDSPRIMER_SchemeIndestructibleLand(cNDS_Query* pQuery) {
  return OptionEntry(pQuery, kIndestructibleLand);
}

int NDSPRIMER_SchemeReplays(cNDS_Query* pQuery) { return OptionEntry(pQuery, kReplays); }

int NDSPRIMER_SchemeNumberOfMines(cNDS_Query* pQuery) { return OptionEntry(pQuery, kNumberOfMines); }

int NDSPRIMER_SchemeDudMines(cNDS_Query* pQuery) { return OptionEntry(pQuery, kDudMines); }

int NDSPRIMER_SchemeMineFuse(cNDS_Query* pQuery) { return OptionEntry(pQuery, kMineFuse); }

int NDSPRIMER_SchemeNumberOfOilDrums(cNDS_Query* pQuery) { return OptionEntry(pQuery, kNumberOfOilDrums); }

int NDSPRIMER_SchemeNumberOfSentryGuns(cNDS_Query* pQuery) {
  return OptionEntry(pQuery, kNumberOfSentryGuns);
}

int NDSPRIMER_SchemeNumberOfVehicles(cNDS_Query* pQuery) { return OptionEntry(pQuery, kNumberOfVehicles); }

int NDSPRIMER_SchemeNumberOfStaticGuns(cNDS_Query* pQuery) {
  return OptionEntry(pQuery, kNumberOfStaticGuns);
}

// Ignores the query and answers 0; like the other stubs here it still has a row in kPrimers, so
// its field index is registered.
int NDSPRIMER_SchemeStub0021(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfAntiTankMines(cNDS_Query* pQuery) {
  return OptionEntry(pQuery, kNumberOfAntiTankMines);
}

// Shows a single space as literal text, the same blank that the entry primers start from, and
// ignores user actions.
int NDSPRIMER_SchemeBlankText(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

int NDSPRIMER_SchemeWeaponPercentage(cNDS_Query* pQuery) { return OptionEntry(pQuery, kWeaponPercentage); }

int NDSPRIMER_SchemeUtilityPercentage(cNDS_Query* pQuery) { return OptionEntry(pQuery, kUtilityPercentage); }

int NDSPRIMER_SchemeHealthPercentage(cNDS_Query* pQuery) { return OptionEntry(pQuery, kHealthPercentage); }

int NDSPRIMER_SchemeCraftPercentage(cNDS_Query* pQuery) { return OptionEntry(pQuery, kCraftPercentage); }

int NDSPRIMER_SchemeVehiclePercentage(cNDS_Query* pQuery) { return OptionEntry(pQuery, kVehiclePercentage); }

int NDSPRIMER_SchemeHealthValue(cNDS_Query* pQuery) { return OptionEntry(pQuery, kHealthValue); }

int NDSPRIMER_SchemeCraftValue(cNDS_Query* pQuery) { return OptionEntry(pQuery, kCraftValue); }

// For the three weapon entry primers the weapon is not in the query's context but in the user data
// of the item's parent, so on a user action they depend on how the screen nests its items.
int NDSPRIMER_SchemeWeaponAmmo(cNDS_Query* pQuery) { return WeaponEntry(pQuery, kWeaponAmmo); }

int NDSPRIMER_SchemeWeaponDelay(cNDS_Query* pQuery) { return WeaponEntry(pQuery, kWeaponDelay); }

int NDSPRIMER_SchemeStub002D(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeWeaponCanDrop(cNDS_Query* pQuery) { return WeaponEntry(pQuery, kWeaponCanDrop); }

int NDSPRIMER_SchemeStub002F(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

// The list primers share descriptors with their entry primers, so that index n in a list and index
// n in an entry query mean the same map entry.
int NDSPRIMER_SchemeTurnTimeList(cNDS_Query* pQuery) { return OptionList(pQuery, kTurnTime); }

int NDSPRIMER_SchemeRoundTimerList(cNDS_Query* pQuery) { return OptionList(pQuery, kRoundTimer); }

int NDSPRIMER_SchemeNumberOfRoundsList(cNDS_Query* pQuery) { return OptionList(pQuery, kNumberOfRounds); }

int NDSPRIMER_SchemeRetreatTimeList(cNDS_Query* pQuery) { return OptionList(pQuery, kRetreatTime); }

int NDSPRIMER_SchemeHotseatTimeList(cNDS_Query* pQuery) { return OptionList(pQuery, kHotseatTime); }

int NDSPRIMER_SchemeRopeRetreatTimeList(cNDS_Query* pQuery) { return OptionList(pQuery, kRopeRetreatTime); }

int NDSPRIMER_SchemeZarnHealthList(cNDS_Query* pQuery) { return OptionList(pQuery, kZarnHealth); }

int NDSPRIMER_SchemeEnableZarnSelectList(cNDS_Query* pQuery) { return OptionList(pQuery, kEnableZarnSelect); }

int NDSPRIMER_SchemeTeleportInList(cNDS_Query* pQuery) { return OptionList(pQuery, kTeleportIn); }

int NDSPRIMER_SchemeArtilleryModeList(cNDS_Query* pQuery) { return OptionList(pQuery, kArtilleryMode); }

int NDSPRIMER_SchemeFallDamageList(cNDS_Query* pQuery) { return OptionList(pQuery, kFallDamage); }

int NDSPRIMER_SchemeGirderRestrictionList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kGirderRestriction);
}

int NDSPRIMER_SchemeJetpackFuelList(cNDS_Query* pQuery) { return OptionList(pQuery, kJetpackFuel); }

int NDSPRIMER_SchemeRopeSwingsList(cNDS_Query* pQuery) { return OptionList(pQuery, kRopeSwings); }

int NDSPRIMER_SchemeIndestructibleLandList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kIndestructibleLand);
}

int NDSPRIMER_SchemeReplaysList(cNDS_Query* pQuery) { return OptionList(pQuery, kReplays); }

int NDSPRIMER_SchemeNumberOfMinesList(cNDS_Query* pQuery) { return OptionList(pQuery, kNumberOfMines); }

int NDSPRIMER_SchemeDudMinesList(cNDS_Query* pQuery) { return OptionList(pQuery, kDudMines); }

int NDSPRIMER_SchemeMineFuseList(cNDS_Query* pQuery) { return OptionList(pQuery, kMineFuse); }

int NDSPRIMER_SchemeNumberOfOilDrumsList(cNDS_Query* pQuery) { return OptionList(pQuery, kNumberOfOilDrums); }

int NDSPRIMER_SchemeNumberOfElectromagnetsList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kNumberOfElectromagnets);
}

int NDSPRIMER_SchemeNumberOfSentryGunsList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kNumberOfSentryGuns);
}

int NDSPRIMER_SchemeNumberOfVehiclesList(cNDS_Query* pQuery) { return OptionList(pQuery, kNumberOfVehicles); }

int NDSPRIMER_SchemeNumberOfStaticGunsList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kNumberOfStaticGuns);
}

int NDSPRIMER_SchemeNumberOfAntiTankMinesList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kNumberOfAntiTankMines);
}

int NDSPRIMER_SchemeStub0116(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeWeaponPercentageList(cNDS_Query* pQuery) { return OptionList(pQuery, kWeaponPercentage); }

int NDSPRIMER_SchemeUtilityPercentageList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kUtilityPercentage);
}

int NDSPRIMER_SchemeHealthPercentageList(cNDS_Query* pQuery) { return OptionList(pQuery, kHealthPercentage); }

int NDSPRIMER_SchemeCraftPercentageList(cNDS_Query* pQuery) { return OptionList(pQuery, kCraftPercentage); }

int NDSPRIMER_SchemeVehiclePercentageList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kVehiclePercentage);
}

int NDSPRIMER_SchemeHealthValueList(cNDS_Query* pQuery) { return OptionList(pQuery, kHealthValue); }

int NDSPRIMER_SchemeCraftValueList(cNDS_Query* pQuery) { return OptionList(pQuery, kCraftValue); }

// Ammo and delay answer the number of entries; the context, if it names a weapon, picks the
// current one.
int NDSPRIMER_SchemeWeaponAmmoList(cNDS_Query* pQuery) { return WeaponList(pQuery, kWeaponAmmo); }

int NDSPRIMER_SchemeWeaponDelayList(cNDS_Query* pQuery) { return WeaponList(pQuery, kWeaponDelay); }

// Answers 1 or 0 instead of a count: 0 when the list cannot be made or the named weapon has no
// block in the scheme, otherwise 1.
int NDSPRIMER_SchemeWeaponCanDropList(cNDS_Query* pQuery) { return WeaponList(pQuery, kWeaponCanDrop); }

// Gives the current scheme's shown name as the query's second text on every query; a user action
// adds the done event and changes no scheme.
int NDSPRIMER_CurrentSchemeName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Text2 = ShownCurrentName().c_str();
  if (NDS_IsUserAction(pQuery)) StartAnswer(pQuery->m_pItem, kEventDone);
  return 1;
}

// Deletes on a user action only; any other query gets its id back and 1. The first scheme of the
// list becomes current afterwards, and the lobby follows it.
int NDSPRIMER_DeleteCurrentScheme(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (!NDS_IsUserAction(pQuery)) return 1;
  // The count and the name are taken before the deletion, since the debug line below reports both
  // and the current scheme changes later.
  const uint32_t uPeep = PrimaryPeep();
  const uint32_t uBefore = SchemeMan::CountUserSchemes(uPeep);
  const XString strName = CurrentName();
  SchemeMan::DeleteUserScheme(uPeep, Scheme(SchemeMan::GetCurrentScheme()));
  SchemeMan::WriteUserSchemes(uPeep);
  VUZ_Debug("Scheme '%s' deleted: the player has %u schemes of %u before", strName.c_str(),
            SchemeMan::CountUserSchemes(uPeep), uBefore);
  // The current scheme's entry may be gone from the list, so another one has to be selected before
  // TellLobby reads the current scheme; index 0 is used whatever was deleted.
  SchemeMan::SelectScheme(0);
  SchemeMan::GetCurrentScheme().ClearModified();
  NDS_ClearModifiedLockGroup(pQuery);
  TellLobby();
  return 1;
}

int NDSPRIMER_SchemeNumberOfElectromagnets(cNDS_Query* pQuery) {
  return OptionEntry(pQuery, kNumberOfElectromagnets);
}

int NDSPRIMER_SchemeCraftingEnabledList(cNDS_Query* pQuery) { return OptionList(pQuery, kCraftingEnabled); }

int NDSPRIMER_SchemeStartingSpecialSauceList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kStartingSpecialSauce);
}

int NDSPRIMER_SchemeStartingDonkeyPasteList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kStartingDonkeyPaste);
}

int NDSPRIMER_SchemeStartingBananaBombSeedsList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kStartingBananaBombSeeds);
}

int NDSPRIMER_SchemeStartingTearsOfAZarnList(cNDS_Query* pQuery) {
  return OptionList(pQuery, kStartingTearsOfAZarn);
}

int NDSPRIMER_SchemeCraftingEnabled(cNDS_Query* pQuery) { return OptionEntry(pQuery, kCraftingEnabled); }

int NDSPRIMER_SchemeStartingSpecialSauce(cNDS_Query* pQuery) {
  return OptionEntry(pQuery, kStartingSpecialSauce);
}

int NDSPRIMER_SchemeStartingDonkeyPaste(cNDS_Query* pQuery) {
  return OptionEntry(pQuery, kStartingDonkeyPaste);
}

int NDSPRIMER_SchemeStartingBananaBombSeeds(cNDS_Query* pQuery) {
  return OptionEntry(pQuery, kStartingBananaBombSeeds);
}

int NDSPRIMER_SchemeStartingTearsOfAZarn(cNDS_Query* pQuery) {
  return OptionEntry(pQuery, kStartingTearsOfAZarn);
}

// Differs from CurrentSchemeName in giving the name without a text lookup, so a game scheme
// appears as its text key.
int NDSPRIMER_CurrentSchemeNameRaw(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Text2 = CurrentName().c_str();
  if (NDS_IsUserAction(pQuery)) StartAnswer(pQuery->m_pItem, kEventDone);
  return 1;
}

// Hands the context back as the result and has no effect on a user action.
int NDSPRIMER_SchemeContext(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}

// Empties the second text, which the CurrentSchemeName primers fill, and starts the done event on
// a user action.
int NDSPRIMER_SchemeClearExtraText(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Text2 = "";
  if (NDS_IsUserAction(pQuery)) StartAnswer(pQuery->m_pItem, kEventDone);
  return 1;
}

// Gives the same text as CurrentSchemeName but starts event 14, so an item can attach a different
// reaction to the press.
int NDSPRIMER_CurrentSchemeNameEvent14(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_Text2 = ShownCurrentName().c_str();
  if (NDS_IsUserAction(pQuery)) StartAnswer(pQuery->m_pItem, kEventCurrentNameAction);
  return 1;
}

// Goes back to the listed scheme of the same name and lowers its modified flag. Without a user
// action or an item it only returns the id.
int NDSPRIMER_RevertCurrentScheme(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (!NDS_IsUserAction(pQuery) || pQuery->m_pItem == nullptr) return 1;
  QEB_ASSERT(NetSetup::GetInstance() != nullptr && "pNetSetup != NULL");
  // The lock group is released while the query's item is known to exist, as the test above has
  // ruled out a null one.
  NDS_ReleaseModifiedLockGroup(pQuery);
  SchemeMan::SelectSchemeByName(CurrentName().c_str());
  SchemeMan::GetCurrentScheme().ClearModified();
  return 1;
}

// The display half of SchemeListEntry: the same bracketed name for game schemes, but no edited
// mark and no selection on a user action.
int NDSPRIMER_SchemeListEntryName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != kContextScheme || context.GetIndex() == 0) return 1;
  const int32_t i = context.GetIndex() - 1;
  const XString strName =
      GuiTextLib::GetText(SchemeMan::CopyScheme(static_cast<uint32_t>(i)).GetDisplayName().c_str());
  XString strText;
  if (IsGameScheme(i))
    strText.Format("[%s]", strName.c_str());
  else
    strText = strName;
  pQuery->m_DisplayText = strText.c_str();
  return 1;
}

// Offers the current name as text and, on a user action, stores the current scheme under the name
// typed into the item. The name decides the kind of save: unchanged it overwrites, changed it
// makes a new player scheme.
int NDSPRIMER_SaveSchemeAs(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = ShownCurrentName().c_str();
  pQuery->m_bDisplayTextLiteral = true;
  if (!NDS_IsUserAction(pQuery) || !HasTextEntry(pQuery->m_pItem)) return 1;
  cVI2_2DP* pItem = pQuery->m_pItem;
  const std::string strName = EnteredName(pItem);
  // Compared with the raw name, while the text offered above is the shown one. The two differ for
  // a game scheme whose key has a translation.
  const bool bSame = strName == CurrentName().c_str();
  // All refusals are settled before StoreCurrentAs touches the current scheme, so a refused name
  // leaves it as it was.
  if (const int32_t iRefusal = SaveRefusal(strName, bSame)) return Answer(pItem, iRefusal);
  StoreCurrentAs(strName.c_str(), bSame);
  NDS_ClearModifiedLockGroup(pQuery);
  StartAnswer(pItem, kEventDone);
  // Has to follow StoreCurrentAs, because the lobby takes its options from whatever scheme is
  // current.
  TellLobby();
  return 1;
}

// Renames the current scheme in place, in both the current copy and the list. Unlike the save
// primers it does not test for a text entry: another item yields an empty name and so
// kEventInvalidName.
int NDSPRIMER_RenameScheme(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = CurrentName().c_str();
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_bForceDisplayText = true;
  if (!NDS_IsUserAction(pQuery)) return 1;
  cVI2_2DP* pItem = pQuery->m_pItem;
  const std::string strName = EnteredName(pItem);
  const XString strCurrent = CurrentName();
  const int32_t i = SchemeMan::FindScheme(strCurrent.c_str());
  const bool bDiffers = strName != strCurrent.c_str();
  // An index of -1, for a scheme that is not listed, passes IsGameScheme as false.
  if (strName.empty() || IsGameScheme(i)) return Answer(pItem, kEventInvalidName);
  // Asked before the validity test, so a name that fails both is reported as taken. The unchanged
  // name is exempt because it is in use by this very scheme.
  if (bDiffers && SchemeMan::IsSchemeNameUsed(strName.c_str())) return Answer(pItem, kEventNameTaken);
  if (!SchemeMan::IsValidSchemeName(strName.c_str())) return Answer(pItem, kEventInvalidName);
  // Entering the unchanged name stores nothing and still ends with kEventDone.
  if (bDiffers && i >= 0) {
    SchemeMan::GetCurrentScheme().SetName(strName.c_str());
    SchemeMan::RenameScheme(static_cast<uint32_t>(i), strName.c_str());
    // The write comes before TellLobbyOfNewName, which in an online session replaces the display
    // name with the custom one, so it runs while the scheme still carries the entered name.
    SchemeMan::WriteUserSchemes(PrimaryPeep());
    SchemeMan::SelectSchemeByName(strName.c_str());
    SchemeMan::GetCurrentScheme().ClearModified();
    TellLobbyOfNewName(strName.c_str());
  }
  StartAnswer(pItem, kEventDone);
  return 1;
}

// Saves by the same rules as SaveSchemeAs, through SaveRefusal and StoreCurrentAs. It differs in
// what follows: the lock group is released only if the enclosing menu has one, and the lobby is
// updated only where it has this scheme selected.
int NDSPRIMER_SaveScheme(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  QEB_ASSERT(NUI_Cache::GetInstance() != nullptr && "pCache != NULL");
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = ShownCurrentName().c_str();
  pQuery->m_bDisplayTextLiteral = true;
  if (!NDS_IsUserAction(pQuery) || !HasTextEntry(pQuery->m_pItem)) return 1;
  cVI2_2DP* pItem = pQuery->m_pItem;
  const std::string strName = EnteredName(pItem);
  const bool bSame = strName == CurrentName().c_str();
  if (const int32_t iRefusal = SaveRefusal(strName, bSame)) return Answer(pItem, iRefusal);
  StoreCurrentAs(strName.c_str(), bSame);
  // Climbs from the item's parent to the nearest menu and stops there. That menu alone decides; if
  // it has no valid lock group, menus further up are not asked.
  for (const cVI2_2DP* pUp = pItem->GetParent(); pUp != nullptr; pUp = pUp->GetParent()) {
    if (pUp->GetType() != VI2UI_TYPE_MENU) continue;
    if (XID::FromU32(pUp->GetModifiedLockGroup()).IsValid()) NDS_ReleaseModifiedLockGroup(pQuery);
    break;
  }
  StartAnswer(pItem, kEventDone);
  if (NetSetup* pNet = NetSetup::GetInstance()) {
    // Read again after the save, so it is the name the scheme was stored under, not the one it had
    // before.
    const XString strCurrent = CurrentName();
    // Both the online table (0) and the local one (1) are visited, whatever the session state.
    // Each later change in this code chooses its table anew, so it does not matter which one is
    // left current.
    for (uint32_t uTable : {0u, 1u}) {
      pNet->SetCurrentOptionList(uTable);
      const int32_t iSelected = pNet->GetSelectedOptionIndex(NetSetup::kOption_Scheme);
      // A negative index means no scheme is selected in this table; the test has to come before
      // the cast to unsigned.
      if (iSelected < 0) continue;
      // A table that has another scheme selected keeps its options and its modified flag.
      if (pNet->GetOptionText(NetSetup::kOption_Scheme, static_cast<uint32_t>(iSelected)) != strCurrent)
        continue;
      pNet->SetOptionsFromScheme(SchemeMan::GetCurrentScheme());
      pNet->SelectOption(NetSetup::kOption_SchemeModified, 0);
    }
  }
  return 1;
}

// Stores the current scheme as an additional player scheme. The text starts empty rather than with
// the current name, and an overwrite is not possible here: a name already in use is refused, even
// the scheme's own.
int NDSPRIMER_SaveNewScheme(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = "";
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_bForceDisplayText = true;
  if (!NDS_IsUserAction(pQuery)) return 1;
  cVI2_2DP* pItem = pQuery->m_pItem;
  const std::string strName = EnteredName(pItem);
  // The first failing test gives the answer, so a player at the limit hears of it before the name
  // is judged. The current scheme is renamed only after all four have passed.
  if (strName.empty()) return Answer(pItem, kEventInvalidName);
  if (!SchemeMan::CanAddUserScheme(PrimaryPeep())) return Answer(pItem, kEventLimitReached);
  if (SchemeMan::IsSchemeNameUsed(strName.c_str())) return Answer(pItem, kEventNameTaken);
  if (!SchemeMan::IsValidSchemeName(strName.c_str())) return Answer(pItem, kEventInvalidName);
  Scheme& current = SchemeMan::GetCurrentScheme();
  current.SetName(strName.c_str());
  current.SetID(Scheme::kScheme_DefaultID);
  Scheme copy = current;
  SchemeMan::SaveUserScheme(PrimaryPeep(), copy);
  SchemeMan::WriteUserSchemes(PrimaryPeep());
  // The stored scheme is made current and its flag cleared before the lobby is told, since
  // TellLobbyOfNewName looks the scheme up by this name and then reads the current one.
  SchemeMan::SelectSchemeByName(strName.c_str());
  SchemeMan::GetCurrentScheme().ClearModified();
  TellLobbyOfNewName(strName.c_str());
  StartAnswer(pItem, kEventDone);
  return 1;
}

// The bound is part of the type: adding a row means raising it, and a bound larger than the number
// of rows would leave zeroed rows with a null function at the end. Rows need not follow the order
// of the definitions, but each function must stand beside its own field constant.
const NDS_PrimerRow kPrimers[100] = {
    {&NDSPRIMER_SchemeList, kFieldSchemeList},
    {&NDSPRIMER_SchemeActionDone, kFieldSchemeActionDone},
    {&NDSPRIMER_SchemeListEntry, kFieldSchemeListEntry},
    {&NDSPRIMER_SchemeTurnTime, kFieldSchemeTurnTime},
    {&NDSPRIMER_SchemeRoundTimer, kFieldSchemeRoundTimer},
    {&NDSPRIMER_SchemeRetreatTime, kFieldSchemeRetreatTime},
    {&NDSPRIMER_SchemeRopeRetreatTime, kFieldSchemeRopeRetreatTime},
    {&NDSPRIMER_SchemeHotseatTime, kFieldSchemeHotseatTime},
    {&NDSPRIMER_SchemeZarnHealth, kFieldSchemeZarnHealth},
    {&NDSPRIMER_SchemeNumberOfRounds, kFieldSchemeNumberOfRounds},
    {&NDSPRIMER_SchemeEnableZarnSelect, kFieldSchemeEnableZarnSelect},
    {&NDSPRIMER_SchemeTeleportIn, kFieldSchemeTeleportIn},
    {&NDSPRIMER_SchemeArtilleryMode, kFieldSchemeArtilleryMode},
    {&NDSPRIMER_SchemeFallDamage, kFieldSchemeFallDamage},
    {&NDSPRIMER_SchemeGirderRestriction, kFieldSchemeGirderRestriction},
    {&NDSPRIMER_SchemeJetpackFuel, kFieldSchemeJetpackFuel},
    {&NDSPRIMER_SchemeRopeSwings, kFieldSchemeRopeSwings},
    {&NDSPRIMER_SchemeIndestructibleLand, kFieldSchemeIndestructibleLand},
    {&NDSPRIMER_SchemeReplays, kFieldSchemeReplays},
    {&NDSPRIMER_SchemeNumberOfMines, kFieldSchemeNumberOfMines},
    {&NDSPRIMER_SchemeDudMines, kFieldSchemeDudMines},
    {&NDSPRIMER_SchemeMineFuse, kFieldSchemeMineFuse},
    {&NDSPRIMER_SchemeNumberOfOilDrums, kFieldSchemeNumberOfOilDrums},
    {&NDSPRIMER_SchemeNumberOfSentryGuns, kFieldSchemeNumberOfSentryGuns},
    {&NDSPRIMER_SchemeNumberOfVehicles, kFieldSchemeNumberOfVehicles},
    {&NDSPRIMER_SchemeNumberOfStaticGuns, kFieldSchemeNumberOfStaticGuns},
    {&NDSPRIMER_SchemeStub0021, kFieldSchemeStub0021},
    {&NDSPRIMER_SchemeNumberOfAntiTankMines, kFieldSchemeNumberOfAntiTankMines},
    {&NDSPRIMER_SchemeBlankText, kFieldSchemeBlankText},
    {&NDSPRIMER_SchemeWeaponPercentage, kFieldSchemeWeaponPercentage},
    {&NDSPRIMER_SchemeUtilityPercentage, kFieldSchemeUtilityPercentage},
    {&NDSPRIMER_SchemeHealthPercentage, kFieldSchemeHealthPercentage},
    {&NDSPRIMER_SchemeCraftPercentage, kFieldSchemeCraftPercentage},
    {&NDSPRIMER_SchemeVehiclePercentage, kFieldSchemeVehiclePercentage},
    {&NDSPRIMER_SchemeHealthValue, kFieldSchemeHealthValue},
    {&NDSPRIMER_SchemeCraftValue, kFieldSchemeCraftValue},
    {&NDSPRIMER_SchemeWeaponAmmo, kFieldSchemeWeaponAmmo},
    {&NDSPRIMER_SchemeWeaponDelay, kFieldSchemeWeaponDelay},
    {&NDSPRIMER_SchemeStub002D, kFieldSchemeStub002D},
    {&NDSPRIMER_SchemeWeaponCanDrop, kFieldSchemeWeaponCanDrop},
    {&NDSPRIMER_SchemeStub002F, kFieldSchemeStub002F},
    {&NDSPRIMER_SchemeTurnTimeList, kFieldSchemeTurnTimeList},
    {&NDSPRIMER_SchemeRoundTimerList, kFieldSchemeRoundTimerList},
    {&NDSPRIMER_SchemeNumberOfRoundsList, kFieldSchemeNumberOfRoundsList},
    {&NDSPRIMER_SchemeRetreatTimeList, kFieldSchemeRetreatTimeList},
    {&NDSPRIMER_SchemeHotseatTimeList, kFieldSchemeHotseatTimeList},
    {&NDSPRIMER_SchemeRopeRetreatTimeList, kFieldSchemeRopeRetreatTimeList},
    {&NDSPRIMER_SchemeZarnHealthList, kFieldSchemeZarnHealthList},
    {&NDSPRIMER_SchemeEnableZarnSelectList, kFieldSchemeEnableZarnSelectList},
    {&NDSPRIMER_SchemeTeleportInList, kFieldSchemeTeleportInList},
    {&NDSPRIMER_SchemeArtilleryModeList, kFieldSchemeArtilleryModeList},
    {&NDSPRIMER_SchemeFallDamageList, kFieldSchemeFallDamageList},
    {&NDSPRIMER_SchemeGirderRestrictionList, kFieldSchemeGirderRestrictionList},
    {&NDSPRIMER_SchemeJetpackFuelList, kFieldSchemeJetpackFuelList},
    {&NDSPRIMER_SchemeRopeSwingsList, kFieldSchemeRopeSwingsList},
    {&NDSPRIMER_SchemeIndestructibleLandList, kFieldSchemeIndestructibleLandList},
    {&NDSPRIMER_SchemeReplaysList, kFieldSchemeReplaysList},
    {&NDSPRIMER_SchemeNumberOfMinesList, kFieldSchemeNumberOfMinesList},
    {&NDSPRIMER_SchemeDudMinesList, kFieldSchemeDudMinesList},
    {&NDSPRIMER_SchemeMineFuseList, kFieldSchemeMineFuseList},
    {&NDSPRIMER_SchemeNumberOfOilDrumsList, kFieldSchemeNumberOfOilDrumsList},
    {&NDSPRIMER_SchemeNumberOfElectromagnetsList, kFieldSchemeNumberOfElectromagnetsList},
    {&NDSPRIMER_SchemeNumberOfSentryGunsList, kFieldSchemeNumberOfSentryGunsList},
    {&NDSPRIMER_SchemeNumberOfVehiclesList, kFieldSchemeNumberOfVehiclesList},
    {&NDSPRIMER_SchemeNumberOfStaticGunsList, kFieldSchemeNumberOfStaticGunsList},
    {&NDSPRIMER_SchemeNumberOfAntiTankMinesList, kFieldSchemeNumberOfAntiTankMinesList},
    {&NDSPRIMER_SchemeStub0116, kFieldSchemeStub0116},
    {&NDSPRIMER_SchemeWeaponPercentageList, kFieldSchemeWeaponPercentageList},
    {&NDSPRIMER_SchemeUtilityPercentageList, kFieldSchemeUtilityPercentageList},
    {&NDSPRIMER_SchemeHealthPercentageList, kFieldSchemeHealthPercentageList},
    {&NDSPRIMER_SchemeCraftPercentageList, kFieldSchemeCraftPercentageList},
    {&NDSPRIMER_SchemeVehiclePercentageList, kFieldSchemeVehiclePercentageList},
    {&NDSPRIMER_SchemeHealthValueList, kFieldSchemeHealthValueList},
    {&NDSPRIMER_SchemeCraftValueList, kFieldSchemeCraftValueList},
    {&NDSPRIMER_SchemeWeaponAmmoList, kFieldSchemeWeaponAmmoList},
    {&NDSPRIMER_SchemeWeaponDelayList, kFieldSchemeWeaponDelayList},
    {&NDSPRIMER_SchemeWeaponCanDropList, kFieldSchemeWeaponCanDropList},
    {&NDSPRIMER_CurrentSchemeName, kFieldCurrentSchemeName},
    {&NDSPRIMER_DeleteCurrentScheme, kFieldDeleteCurrentScheme},
    {&NDSPRIMER_SchemeNumberOfElectromagnets, kFieldSchemeNumberOfElectromagnets},
    {&NDSPRIMER_SchemeCraftingEnabledList, kFieldSchemeCraftingEnabledList},
    {&NDSPRIMER_SchemeStartingSpecialSauceList, kFieldSchemeStartingSpecialSauceList},
    {&NDSPRIMER_SchemeStartingDonkeyPasteList, kFieldSchemeStartingDonkeyPasteList},
    {&NDSPRIMER_SchemeStartingBananaBombSeedsList, kFieldSchemeStartingBananaBombSeedsList},
    {&NDSPRIMER_SchemeStartingTearsOfAZarnList, kFieldSchemeStartingTearsOfAZarnList},
    {&NDSPRIMER_SchemeCraftingEnabled, kFieldSchemeCraftingEnabled},
    {&NDSPRIMER_SchemeStartingSpecialSauce, kFieldSchemeStartingSpecialSauce},
    {&NDSPRIMER_SchemeStartingDonkeyPaste, kFieldSchemeStartingDonkeyPaste},
    {&NDSPRIMER_SchemeStartingBananaBombSeeds, kFieldSchemeStartingBananaBombSeeds},
    {&NDSPRIMER_SchemeStartingTearsOfAZarn, kFieldSchemeStartingTearsOfAZarn},
    {&NDSPRIMER_CurrentSchemeNameRaw, kFieldCurrentSchemeNameRaw},
    {&NDSPRIMER_SchemeContext, kFieldSchemeContext},
    {&NDSPRIMER_SchemeClearExtraText, kFieldSchemeClearExtraText},
    {&NDSPRIMER_CurrentSchemeNameEvent14, kFieldCurrentSchemeNameEvent14},
    {&NDSPRIMER_RevertCurrentScheme, kFieldRevertCurrentScheme},
    {&NDSPRIMER_SchemeListEntryName, kFieldSchemeListEntryName},
    {&NDSPRIMER_SaveSchemeAs, kFieldSaveSchemeAs},
    {&NDSPRIMER_RenameScheme, kFieldRenameScheme},
    {&NDSPRIMER_SaveScheme, kFieldSaveScheme},
    {&NDSPRIMER_SaveNewScheme, kFieldSaveNewScheme},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_scheme
