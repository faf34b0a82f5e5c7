#include "game/uicallbacks/nds_scheme.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/equipment/EquipEnum.h"
#include "game/matchspec/SchemeMan.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/NetSetup.h"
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
  const ValueMap<T>* (*pfnMap)();
  T (Scheme::*pfnGet)() const;
  void (Scheme::*pfnSet)(T);
  uint32_t uLobbyOption;
  bool bMarksModified;
};

// One per-weapon setting: its value map, its key in the weapon's block of
// the scheme and its byte of the lobby's weapon record.
template <class T>
struct WeaponOption {
  const ValueMap<T>* (*pfnMap)();
  const char* pszKey;
  uint32_t uByte;
};

constexpr SchemeOption<uint8_t> kTurnTime{&SchemeValueMapping::GetMapping_TurnTime, &Scheme::GetTurnTime,
                                          &Scheme::SetTurnTime, 10, false};
constexpr SchemeOption<uint8_t> kRoundTimer{&SchemeValueMapping::GetMapping_RoundTimer,
                                            &Scheme::GetRoundTimer, &Scheme::SetRoundTimer, 11, false};
constexpr SchemeOption<uint8_t> kNumberOfRounds{&SchemeValueMapping::GetMapping_NumberOfRounds,
                                                &Scheme::GetNumberOfRounds, &Scheme::SetNumberOfRounds, 12,
                                                false};
constexpr SchemeOption<uint8_t> kRetreatTime{&SchemeValueMapping::GetMapping_RetreatTime,
                                             &Scheme::GetRetreatTime, &Scheme::SetRetreatTime, 13, false};
constexpr SchemeOption<uint8_t> kHotseatTime{&SchemeValueMapping::GetMapping_HotseatTime,
                                             &Scheme::GetHotseatTime, &Scheme::SetHotseatTime, 14, false};
constexpr SchemeOption<uint8_t> kRopeRetreatTime{&SchemeValueMapping::GetMapping_RopeRetreatTime,
                                                 &Scheme::GetRopeRetreatTime, &Scheme::SetRopeRetreatTime, 15,
                                                 false};
constexpr SchemeOption<uint32_t> kZarnHealth{&SchemeValueMapping::GetMapping_ZarnHealth,
                                             &Scheme::GetZarnHealth, &Scheme::SetZarnHealth, 16, false};
constexpr SchemeOption<bool> kEnableZarnSelect{&SchemeValueMapping::GetMapping_EnableZarnSelect,
                                               &Scheme::GetEnableZarnSelect, &Scheme::SetEnableZarnSelect, 17,
                                               false};
constexpr SchemeOption<bool> kTeleportIn{&SchemeValueMapping::GetMapping_TeleportIn, &Scheme::GetTeleportIn,
                                         &Scheme::SetTeleportIn, 18, false};
constexpr SchemeOption<bool> kArtilleryMode{&SchemeValueMapping::GetMapping_ArtilleryMode,
                                            &Scheme::GetArtilleryMode, &Scheme::SetArtilleryMode, 19, false};
constexpr SchemeOption<bool> kFallDamage{&SchemeValueMapping::GetMapping_FallDamage, &Scheme::GetFallDamage,
                                         &Scheme::SetFallDamage, 20, false};
constexpr SchemeOption<bool> kGirderRestriction{&SchemeValueMapping::GetMapping_GirderRestriction,
                                                &Scheme::GetGirderRestriction, &Scheme::SetGirderRestriction,
                                                21, false};
constexpr SchemeOption<uint8_t> kJetpackFuel{&SchemeValueMapping::GetMapping_JetpackFuel,
                                             &Scheme::GetJetpackFuel, &Scheme::SetJetpackFuel, 22, false};
constexpr SchemeOption<uint8_t> kRopeSwings{&SchemeValueMapping::GetMapping_RopeSwings,
                                            &Scheme::GetRopeSwings, &Scheme::SetRopeSwings, 23, false};
constexpr SchemeOption<bool> kIndestructibleLand{&SchemeValueMapping::GetMapping_IndestructibleLand,
                                                 &Scheme::GetIndestructibleLand,
                                                 &Scheme::SetIndestructibleLand, 24, false};
constexpr SchemeOption<bool> kReplays{&SchemeValueMapping::GetMapping_Replays, &Scheme::GetReplays,
                                      &Scheme::SetReplays, 25, false};
constexpr SchemeOption<uint8_t> kNumberOfMines{&SchemeValueMapping::GetMapping_NumberOfMines,
                                               &Scheme::GetNumberOfMines, &Scheme::SetNumberOfMines, 26,
                                               false};
constexpr SchemeOption<bool> kDudMines{&SchemeValueMapping::GetMapping_DudMines, &Scheme::GetDudMines,
                                       &Scheme::SetDudMines, 27, false};
constexpr SchemeOption<uint8_t> kMineFuse{&SchemeValueMapping::GetMapping_MineFuseTime, &Scheme::GetMineFuse,
                                          &Scheme::SetMineFuse, 28, false};
constexpr SchemeOption<uint8_t> kNumberOfOilDrums{&SchemeValueMapping::GetMapping_NumberOfOilDrums,
                                                  &Scheme::GetNumberOfOilDrums, &Scheme::SetNumberOfOilDrums,
                                                  29, false};
constexpr SchemeOption<uint8_t> kNumberOfElectromagnets{
    &SchemeValueMapping::GetMapping_NumberOfElectromagnets, &Scheme::GetNumberOfElectromagnets,
    &Scheme::SetNumberOfElectromagnets, 30, false};
constexpr SchemeOption<uint8_t> kNumberOfSentryGuns{&SchemeValueMapping::GetMapping_NumberOfSentryGuns,
                                                    &Scheme::GetNumberOfSentryGuns,
                                                    &Scheme::SetNumberOfSentryGuns, 31, false};
constexpr SchemeOption<uint8_t> kNumberOfVehicles{&SchemeValueMapping::GetMapping_NumberOfVehicles,
                                                  &Scheme::GetNumberOfVehicles, &Scheme::SetNumberOfVehicles,
                                                  32, false};
constexpr SchemeOption<uint8_t> kNumberOfStaticGuns{&SchemeValueMapping::GetMapping_NumberOfStaticGuns,
                                                    &Scheme::GetNumberOfStaticGuns,
                                                    &Scheme::SetNumberOfStaticGuns, 33, false};
constexpr SchemeOption<uint8_t> kNumberOfAntiTankMines{&SchemeValueMapping::GetMapping_NumberOfAntiTankMines,
                                                       &Scheme::GetNumberOfAntiTankMines,
                                                       &Scheme::SetNumberOfAntiTankMines, 34, false};
constexpr SchemeOption<uint8_t> kWeaponPercentage{&SchemeValueMapping::GetMapping_WeaponPercentage,
                                                  &Scheme::GetWeaponPercentage, &Scheme::SetWeaponPercentage,
                                                  35, false};
constexpr SchemeOption<uint8_t> kUtilityPercentage{&SchemeValueMapping::GetMapping_UtilityPercentage,
                                                   &Scheme::GetUtilityPercentage,
                                                   &Scheme::SetUtilityPercentage, 36, false};
constexpr SchemeOption<uint8_t> kHealthPercentage{&SchemeValueMapping::GetMapping_HealthPercentage,
                                                  &Scheme::GetHealthPercentage, &Scheme::SetHealthPercentage,
                                                  37, false};
constexpr SchemeOption<uint8_t> kCraftPercentage{&SchemeValueMapping::GetMapping_CraftPercentage,
                                                 &Scheme::GetCraftPercentage, &Scheme::SetCraftPercentage, 39,
                                                 false};
constexpr SchemeOption<uint8_t> kVehiclePercentage{&SchemeValueMapping::GetMapping_VehiclePercentage,
                                                   &Scheme::GetVehiclePercentage,
                                                   &Scheme::SetVehiclePercentage, 41, true};
constexpr SchemeOption<uint8_t> kHealthValue{&SchemeValueMapping::GetMapping_HealthValue,
                                             &Scheme::GetHealthValue, &Scheme::SetHealthValue, 38, true};
constexpr SchemeOption<uint8_t> kCraftValue{&SchemeValueMapping::GetMapping_CraftValue,
                                            &Scheme::GetCraftValue, &Scheme::SetCraftValue, 40, true};
constexpr SchemeOption<bool> kCraftingEnabled{&SchemeValueMapping::GetMapping_CraftingEnabled,
                                              &Scheme::GetCraftingEnabled, &Scheme::SetCraftingEnabled, 42,
                                              false};
constexpr SchemeOption<uint8_t> kStartingSpecialSauce{&SchemeValueMapping::GetMapping_StartingSpecialSauce,
                                                      &Scheme::GetStartingSpecialSauce,
                                                      &Scheme::SetStartingSpecialSauce, 43, false};
constexpr SchemeOption<uint8_t> kStartingDonkeyPaste{&SchemeValueMapping::GetMapping_StartingDonkeyPaste,
                                                     &Scheme::GetStartingDonkeyPaste,
                                                     &Scheme::SetStartingDonkeyPaste, 44, false};
constexpr SchemeOption<uint8_t> kStartingBananaBombSeeds{
    &SchemeValueMapping::GetMapping_StartingBananaBombSeeds, &Scheme::GetStartingBananaBombSeeds,
    &Scheme::SetStartingBananaBombSeeds, 45, false};
constexpr SchemeOption<uint8_t> kStartingTearsOfAZarn{&SchemeValueMapping::GetMapping_StartingTearsOfAZarn,
                                                      &Scheme::GetStartingTearsOfAZarn,
                                                      &Scheme::SetStartingTearsOfAZarn, 46, false};
constexpr WeaponOption<uint8_t> kWeaponAmmo{&SchemeValueMapping::GetMapping_Ammo, "ammo", 0};
constexpr WeaponOption<uint8_t> kWeaponDelay{&SchemeValueMapping::GetMapping_Delay, "delay", 1};
constexpr WeaponOption<bool> kWeaponCanDrop{&SchemeValueMapping::GetMapping_CanDrop, "candrop", 2};

// The lobby's table the scheme screens write: the online one while a
// session is active, else the local one.
uint32_t SchemeOptionTable() { return NetSetup::IsSessionActive() ? 0u : 1u; }

// Fills the query's list with one entry per map entry and one spare place;
// -1 without a store or a list, else the count.
template <class T>
int FillMapEntries(cNDS_Query* pQuery, const ValueMap<T>* pMap) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr) return -1;
  if (!pQuery->m_pStore->CreateIDStore()) return -1;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return -1;
  const uint32_t n = pMap != nullptr ? pMap->GetCount() : 0u;
  pList->Allocate(static_cast<int32_t>(n) + 1);
  for (uint32_t i = 0; i < n; ++i) pList->Add(XID(kContextScheme, static_cast<uint16_t>(i + 1)));
  return pList->GetCount();
}

template <class T>
int OptionList(cNDS_Query* pQuery, const SchemeOption<T>& option) {
  const ValueMap<T>* pMap = option.pfnMap();
  const int iCount = FillMapEntries(pQuery, pMap);
  if (iCount < 0) return 0;
  const Scheme& scheme = SchemeMan::GetCurrentScheme();
  pQuery->m_pStore->SetCurrentIndex(
      pMap != nullptr ? static_cast<int32_t>(pMap->FindEntry((scheme.*option.pfnGet)())) : 0);
  return iCount;
}

// The entry's display token; null for index 0 or past the map's end.
template <class T>
const char* EntryToken(const ValueMap<T>* pMap, uint16_t uIndex) {
  if (pMap == nullptr || uIndex == 0) return nullptr;
  return pMap->GetEntryText(uIndex - 1u);
}

// Steps 1 to 3 of an entry field: the id and a blank text. False when the
// query asks about something other than a value of a map.
bool BeginEntry(cNDS_Query* pQuery) {
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  return pQuery->m_ContextID.GetType() == kContextScheme;
}

// The user's choice of an entry: the scheme's option, then the lobby's.
// False when the query names no entry.
template <class T>
bool TakeEntry(cNDS_Query* pQuery, const SchemeOption<T>& option) {
  const XID context = pQuery->m_ContextID;
  if (context.GetType() == 0 || context.GetIndex() == 0) return false;
  const uint32_t i = context.GetIndex() - 1u;
  const ValueMap<T>* pMap = option.pfnMap();
  Scheme& scheme = SchemeMan::GetCurrentScheme();
  (scheme.*option.pfnSet)(pMap != nullptr ? pMap->GetValue(i) : T{});
  if (option.bMarksModified) scheme.MarkModified();
  if (NetSetup* pNet = NetSetup::GetInstance()) {
    pNet->SetCurrentOptionList(SchemeOptionTable());
    pNet->SelectOption(option.uLobbyOption, i);
    pNet->SelectOption(NetSetup::kOption_SchemeModified, 1);
  }
  NDS_NoteModifiedLockGroup(pQuery);
  return true;
}

template <class T>
int OptionEntry(cNDS_Query* pQuery, const SchemeOption<T>& option) {
  if (pQuery == nullptr) return 0;
  if (!BeginEntry(pQuery)) return 1;
  if (NDS_IsUserAction(pQuery) && !TakeEntry(pQuery, option)) return 0;
  if (const char* pszToken = EntryToken(option.pfnMap(), pQuery->m_ContextID.GetIndex()))
    pQuery->m_TitleToken = pszToken;
  return 1;
}

// The round timer's entries show their token as the text as well.
template <class T>
int RoundTimerEntry(cNDS_Query* pQuery, const SchemeOption<T>& option) {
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
  uint8_t uValue = 0;
  if (FAILED(QebScript::ToNumber(pBlock, option.pszKey, uValue))) uValue = 0;
  return uValue;
}
bool ReadWeaponSetting(const QebScript::Datum* pBlock, const WeaponOption<bool>& option) {
  bool bValue = false;
  if (FAILED(QebScript::ToBool(pBlock, option.pszKey, bValue))) bValue = false;
  return bValue;
}
void WriteWeaponSetting(QebScript::Datum* pBlock, const char* pszKey, uint8_t uValue) {
  QebScript::SetNumber(pBlock, pszKey, uValue);
}
void WriteWeaponSetting(QebScript::Datum* pBlock, const char* pszKey, bool bValue) {
  QebScript::SetBool(pBlock, pszKey, bValue);
}

// A weapon's block in the current scheme; null for a context that names
// no weapon or a weapon the scheme has no block for.
QebScript::Datum* WeaponBlock(uint32_t uWeapon) {
  return SchemeMan::GetCurrentScheme().FindDatum(EquipEnum::GetEquipName(static_cast<int32_t>(uWeapon)));
}

// The weapon lists: the can-drop list answers 1, or 0 when the scheme has
// no block for the weapon; the other two the list's count.
template <class T>
int WeaponList(cNDS_Query* pQuery, const WeaponOption<T>& option) {
  const ValueMap<T>* pMap = option.pfnMap();
  const int iCount = FillMapEntries(pQuery, pMap);
  if (iCount < 0) return 0;
  const bool bCanDropList = option.uByte == 2;
  const XID context = pQuery->m_ContextID;
  if (context.GetType() == 0 || context.GetIndex() == 0) return bCanDropList ? 1 : iCount;
  const QebScript::Datum* pBlock = WeaponBlock(context.GetIndex() - 1u);
  if (pBlock == nullptr) return bCanDropList ? 0 : iCount;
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
  cVI2_2DP* pParent = pQuery->m_pItem != nullptr ? pQuery->m_pItem->GetParent() : nullptr;
  if (pParent == nullptr) return;
  const uint16_t uWeaponIndex = pParent->GetUserData().GetIndex();
  if (uWeaponIndex == 0) return;
  const uint32_t uWeapon = uWeaponIndex - 1u;
  const ValueMap<T>* pMap = option.pfnMap();
  const T value = pMap != nullptr ? pMap->GetValue(pQuery->m_ContextID.GetIndex() - 1u) : T{};
  Scheme& scheme = SchemeMan::GetCurrentScheme();
  QEB_ASSERT(scheme.IsEditable() && "Attempt to edit non-editable scheme");
  if (scheme.IsEditable())
    if (QebScript::Datum* pBlock = WeaponBlock(uWeapon)) WriteWeaponSetting(pBlock, option.pszKey, value);
  scheme.MarkModified();
  if (NetSetup* pNet = NetSetup::GetInstance()) {
    pNet->SetCurrentOptionList(SchemeOptionTable());
    NetSetup::WeaponInfo info = pNet->GetWeaponInfo(uWeapon);
    const uint8_t uByte = static_cast<uint8_t>(value);
    if (option.uByte == 0) info.Ammo = uByte;
    if (option.uByte == 1) info.Delay = uByte;
    if (option.uByte == 2) info.CanDrop = uByte;
    pNet->SetWeaponInfo(uWeapon, info);
    pNet->SelectOption(NetSetup::kOption_SchemeModified, 1);
  }
  NDS_NoteModifiedLockGroup(pQuery);
}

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

namespace NDSInterface_scheme {

int NDSPRIMER_SchemeList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeActionDone(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeListEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeTurnTime(cNDS_Query* pQuery) { return OptionEntry(pQuery, kTurnTime); }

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

int NDSPRIMER_SchemeStub0021(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeNumberOfAntiTankMines(cNDS_Query* pQuery) {
  return OptionEntry(pQuery, kNumberOfAntiTankMines);
}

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

int NDSPRIMER_SchemeWeaponAmmoList(cNDS_Query* pQuery) { return WeaponList(pQuery, kWeaponAmmo); }

int NDSPRIMER_SchemeWeaponDelayList(cNDS_Query* pQuery) { return WeaponList(pQuery, kWeaponDelay); }

int NDSPRIMER_SchemeWeaponCanDropList(cNDS_Query* pQuery) { return WeaponList(pQuery, kWeaponCanDrop); }

int NDSPRIMER_CurrentSchemeName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DeleteCurrentScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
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

int NDSPRIMER_CurrentSchemeNameRaw(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeContext(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeClearExtraText(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_CurrentSchemeNameEvent14(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RevertCurrentScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SchemeListEntryName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SaveSchemeAs(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RenameScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SaveScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SaveNewScheme(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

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
