// NetSetup's option tables: the three tables of 256 options, the lobby
// options each builds, a scheme copied into them, and the four options of
// each lobby player.
#include <cstdlib>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/equipment/EquipEnum.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/netplay/LobbyTeamDescription.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// Calls f(id, map, value) for the scheme options in the table's order:
// those before the weapon settings (option 48) when bFirst, else those
// after it. The value is the scheme's setting (none without a scheme).
template <class F>
void ForEachSchemeOption(const Scheme* pScheme, bool bFirst, F&& f) {
  using M = SchemeValueMapping;
  // With no scheme the getter is not called, yet its return type still supplies T{}. That type
  // must equal the T of the option's ValueMap, because both functors below deduce T from the map
  // and the value together, and a mismatch does not compile.
  const auto v = [pScheme](auto getter) {
    using T = decltype((pScheme->*getter)());
    return pScheme != nullptr ? (pScheme->*getter)() : T{};
  };
  // Both passes run over the same functor types, so an option added to either half is both built
  // by AddMapValues and selected by SelectMapValue without further wiring.
  if (!bFirst) {
    f(42, M::GetMapping_CraftingEnabled(), v(&Scheme::GetCraftingEnabled));
    f(43, M::GetMapping_StartingSpecialSauce(), v(&Scheme::GetStartingSpecialSauce));
    f(44, M::GetMapping_StartingDonkeyPaste(), v(&Scheme::GetStartingDonkeyPaste));
    f(45, M::GetMapping_StartingBananaBombSeeds(), v(&Scheme::GetStartingBananaBombSeeds));
    f(46, M::GetMapping_StartingTearsOfAZarn(), v(&Scheme::GetStartingTearsOfAZarn));
    return;
  }
  // The order of these calls, not the ids, fixes where each option lands: CreateOption fills the
  // first empty entry, so 22 follows 15 and 18 comes before 17. Lookups go by id and do not depend
  // on it, but GetTableEntry exposes the positions.
  f(10, M::GetMapping_TurnTime(), v(&Scheme::GetTurnTime));
  f(11, M::GetMapping_RoundTimer(), v(&Scheme::GetRoundTimer));
  f(12, M::GetMapping_NumberOfRounds(), v(&Scheme::GetNumberOfRounds));
  f(13, M::GetMapping_RetreatTime(), v(&Scheme::GetRetreatTime));
  f(14, M::GetMapping_HotseatTime(), v(&Scheme::GetHotseatTime));
  f(15, M::GetMapping_RopeRetreatTime(), v(&Scheme::GetRopeRetreatTime));
  f(22, M::GetMapping_JetpackFuel(), v(&Scheme::GetJetpackFuel));
  f(23, M::GetMapping_RopeSwings(), v(&Scheme::GetRopeSwings));
  f(26, M::GetMapping_NumberOfMines(), v(&Scheme::GetNumberOfMines));
  f(28, M::GetMapping_MineFuseTime(), v(&Scheme::GetMineFuse));
  f(29, M::GetMapping_NumberOfOilDrums(), v(&Scheme::GetNumberOfOilDrums));
  f(30, M::GetMapping_NumberOfElectromagnets(), v(&Scheme::GetNumberOfElectromagnets));
  f(31, M::GetMapping_NumberOfSentryGuns(), v(&Scheme::GetNumberOfSentryGuns));
  f(32, M::GetMapping_NumberOfVehicles(), v(&Scheme::GetNumberOfVehicles));
  f(33, M::GetMapping_NumberOfStaticGuns(), v(&Scheme::GetNumberOfStaticGuns));
  f(34, M::GetMapping_NumberOfAntiTankMines(), v(&Scheme::GetNumberOfAntiTankMines));
  f(35, M::GetMapping_WeaponPercentage(), v(&Scheme::GetWeaponPercentage));
  f(36, M::GetMapping_UtilityPercentage(), v(&Scheme::GetUtilityPercentage));
  f(37, M::GetMapping_HealthPercentage(), v(&Scheme::GetHealthPercentage));
  f(38, M::GetMapping_HealthValue(), v(&Scheme::GetHealthValue));
  f(39, M::GetMapping_CraftPercentage(), v(&Scheme::GetCraftPercentage));
  f(40, M::GetMapping_CraftValue(), v(&Scheme::GetCraftValue));
  f(41, M::GetMapping_VehiclePercentage(), v(&Scheme::GetVehiclePercentage));
  f(18, M::GetMapping_TeleportIn(), v(&Scheme::GetTeleportIn));
  f(17, M::GetMapping_EnableZarnSelect(), v(&Scheme::GetEnableZarnSelect));
  f(19, M::GetMapping_ArtilleryMode(), v(&Scheme::GetArtilleryMode));
  f(20, M::GetMapping_FallDamage(), v(&Scheme::GetFallDamage));
  f(21, M::GetMapping_GirderRestriction(), v(&Scheme::GetGirderRestriction));
  f(24, M::GetMapping_IndestructibleLand(), v(&Scheme::GetIndestructibleLand));
  f(25, M::GetMapping_Replays(), v(&Scheme::GetReplays));
  f(27, M::GetMapping_DudMines(), v(&Scheme::GetDudMines));
  f(16, M::GetMapping_ZarnHealth(), v(&Scheme::GetZarnHealth));
}

// One value per map entry, in map order: the entry's value and its name.
struct AddMapValues {
  NetSetup& net;
  template <class T>
  void operator()(int32_t iId, const ValueMap<T>* pMap, T) const {
    // An option without a map is never created, so FindOption later returns null for its id and
    // SelectMapValue passes over it.
    if (pMap == nullptr) return;
    for (uint32_t i = 0; i < pMap->GetNumEntries(); ++i) {
      const char* pszText = pMap->GetEntryText(i);
      // The option itself comes into being on the first pass, inside AddOptionValue. Index i in
      // the option is index i in the map, which SelectMapValue relies on. The first entry starts
      // out selected.
      net.AddOptionValue(iId, static_cast<uint64_t>(pMap->GetValue(i)), pszText != nullptr ? pszText : "", nullptr, 0,
                         i == 0, false);
    }
  }
};

// The first map entry of the scheme's value selected (0, reported, when the
// map lacks it).
struct SelectMapValue {
  NetSetup& net;
  template <class T>
  void operator()(int32_t iId, const ValueMap<T>* pMap, T value) const {
    NetOptions* pOption = net.FindOption(iId);
    if (pMap == nullptr || pOption == nullptr) return;
    // Searches the map, not the option, and reuses the index because both were filled in the same
    // order. If the map's values were 5, 10 and 15, a scheme value of 10 would stop the loop at i
    // = 1 and select option entry 1.
    int32_t iIndex = -1;
    for (uint32_t i = 0; i < pMap->GetNumEntries() && iIndex < 0; ++i)
      if (pMap->GetValue(i) == value) iIndex = static_cast<int32_t>(i);
    if (iIndex < 0) {
      QEB_ASSERT(false);
      iIndex = 0;
    }
    // The option may hold fewer values than the map, for example after SetOption replaced it, so
    // the map's index is checked against the option before use.
    if (static_cast<uint32_t>(iIndex) < pOption->GetOptionCount(false)) pOption->SelectValue(static_cast<uint32_t>(iIndex));
  }
};

// Byte order is ammo, delay, can-drop, the layout that GetWeaponInfo and SetWeaponOptionData also
// use. All three places must change together.
constexpr uint8_t kDefaultWeaponInfo[3] = {255, 0, 1};

bool IsRankedLobbyType(uint32_t uType) { return uType == 1 || uType == 2 || uType == 4; }

}  // namespace

// Selects the table that FindOption, CreateOption, AddOptionValue and DestroyCurrentOptionList
// work on. The choice stays in force until changed, and a number past the last table falls back to
// table 0.
void NetSetup::SetCurrentOptionList(uint32_t uList) {
  m_CurrentOptionList = uList < kNumOptionLists ? static_cast<int32_t>(uList) : 0;
}

// Lobby kinds 1, 2 and 4 use table 2 and the others, kind 3 included, use table 0. Table 1 is
// never the answer here.
uint32_t NetSetup::GetLobbyOptionTable() const { return IsRankedLobbyType(m_uLobbyKind) ? 2u : 0u; }

// Ids up to kLastLobbyOptionId are looked up in the current table only, so the result depends on
// SetCurrentOptionList. Higher ids belong to players and are searched in the records in use,
// whichever table is current. The pointer is borrowed: it dangles once the option is destroyed or
// replaced.
NetOptions* NetSetup::FindOption(int32_t iId) const {
  if (iId <= kLastLobbyOptionId) {
    for (const std::unique_ptr<NetOptions>& pOption : m_OptionLists[m_CurrentOptionList])
      if (pOption && pOption->GetId() == iId) return pOption.get();
    return nullptr;
  }
  for (const PlayerOptionTracking& record : m_PlayerOptionTracking) {
    if (record.used == 0) continue;
    for (const std::unique_ptr<NetOptions>& pOption : record.options)
      if (pOption && pOption->GetId() == iId) return pOption.get();
  }
  return nullptr;
}

// Takes the first empty entry of the current table and does not look for an existing option with
// the same id, so callers try FindOption first. A full table is reported and gives null.
NetOptions* NetSetup::CreateOption(int32_t iId) {
  for (std::unique_ptr<NetOptions>& pEntry : m_OptionLists[m_CurrentOptionList]) {
    if (pEntry) continue;
    pEntry = std::make_unique<NetOptions>(iId);
    return pEntry.get();
  }
  QEB_ASSERT(false);
  return nullptr;
}

// Creates the option on its first value, which is how the tables are filled without a separate
// declaration step. Pass lobby ids only: a player id is looked up in the player records but would
// be created in the table. Returns -1 when the table has no room for a new option.
int32_t NetSetup::AddOptionValue(int32_t iId, uint64_t uValue, const char* pszText, const void* pData, uint32_t uSize,
                                 bool bSelected, bool bHasText) {
  NetOptions* pOption = FindOption(iId);
  if (pOption == nullptr) pOption = CreateOption(iId);
  return pOption != nullptr ? pOption->AddValue(uValue, pszText, pData, uSize, bSelected, bHasText) : -1;
}

// Frees the options of the current table only; player records are untouched. Pointers obtained
// from FindOption for this table must not be used afterwards.
void NetSetup::DestroyCurrentOptionList() {
  for (std::unique_ptr<NetOptions>& pEntry : m_OptionLists[m_CurrentOptionList]) pEntry.reset();
}

// Counts filled entries rather than stopping at the first gap. A table number out of range counts
// as 0.
uint32_t NetSetup::CountOptions(uint32_t uList) const {
  uint32_t uCount = 0;
  if (uList < kNumOptionLists)
    for (const std::unique_ptr<NetOptions>& pEntry : m_OptionLists[uList]) uCount += pEntry ? 1u : 0u;
  return uCount;
}

// uEntry is a position in the table, not an option id. Null covers a table or position out of
// range as well as an empty entry.
NetOptions* NetSetup::GetTableEntry(uint32_t uList, uint32_t uEntry) const {
  return uList < kNumOptionLists && uEntry < kMaxOptions ? m_OptionLists[uList][uEntry].get() : nullptr;
}

// Appends to the current table, so that table must be empty: for an option already there,
// AddOptionValue would add the values a second time behind the old ones. Callers therefore destroy
// the list first.
void NetSetup::BuildOptionTable() {
  m_bMatchDataChanged = true;
  m_bMatchDataChangedSeen = false;
  // Entry index is the value minus 2: index 0 stands for 2 and index 4, the selected one, for 6.
  // SelectOption takes the index, not the value.
  for (uint64_t v = 2; v <= 6; ++v) {
    XString text;
    text.Format("%u", static_cast<unsigned>(v));
    AddOptionValue(2, v, text.c_str(), nullptr, 0, v == 6, false);
  }
  // The landscape themes of the world resources, when there are any.
  const WSRM_System* pResources = WSRM_System::PeekInstance();
  // Without world resources the count is 0, the loop does not run and option 4 does not exist in
  // the table.
  const uint32_t uThemes = pResources != nullptr ? pResources->GetThemeManager().GetThemeCount() : 0;
  bool bThemeSelected = false;
  for (uint32_t t = 1; t <= uThemes; ++t) {
    const char* pszTheme = pResources->GetThemeManager().GetThemeName(t);
    QEB_ASSERT(pszTheme != nullptr && "false");
    // The first theme that has a name is selected. A theme without one still gets an entry, shown
    // as "-", so that index and value stay t - 1: the manager counts themes from 1, the option
    // from 0.
    const bool bSelect = pszTheme != nullptr && !bThemeSelected;
    bThemeSelected = bThemeSelected || bSelect;
    AddOptionValue(4, t - 1, pszTheme != nullptr ? pszTheme : "-", nullptr, 0, bSelect, false);
  }
  AddOptionValue(3, 0, "Default", nullptr, 0, true, true);
  AddOptionValue(7, 0, "Random Seed", nullptr, 0, true, true);
  // Overwrites the 0 of the entry added just above. It must come after that line, since it changes
  // the selected entry and does nothing when there is none.
  SetSelectedOptionValue(7, GameOptions::GetRandomSeed(static_cast<uint32_t>(std::rand())));
  AddOptionValue(5, 0, "Theme Template", nullptr, 0, true, false);
  AddOptionValue(6, 0, "Theme Template Index", nullptr, 0, true, false);
  for (uint64_t v = 0; v <= 2; ++v) AddOptionValue(8, v, "Generate Landscape Size", nullptr, 0, v == 2, false);
  for (uint64_t v = 0; v <= 1; ++v) AddOptionValue(9, v, "Generate Landscape Size", nullptr, 0, v == 1, true);
  // No scheme is passed, so each getter value is a placeholder that AddMapValues ignores. The
  // tables get the possible values here, and a scheme's own choices come later from
  // ApplySchemeToOptions.
  ForEachSchemeOption(nullptr, true, AddMapValues{*this});
  // One entry per equipment number, kept even when the number has no name. The entry index is then
  // the equipment number itself, which the weapon accessors use directly.
  for (int32_t i = 0; i < static_cast<int32_t>(kNumEquipOptions); ++i) {
    const char* pszName = EquipEnum::GetEquipName(i);
    AddOptionValue(kOption_WeaponInfo, static_cast<uint64_t>(i), pszName != nullptr ? pszName : "", kDefaultWeaponInfo,
                   sizeof(kDefaultWeaponInfo), i == 0, false);
  }
  ForEachSchemeOption(nullptr, false, AddMapValues{*this});
  AddOptionValue(kOption_SchemeModified, 0, "false", nullptr, 0, true, false);
  AddOptionValue(kOption_SchemeModified, 1, "true", nullptr, 0, false, false);
  AddOptionValue(kOption_PrivateLobby, 0, "false", nullptr, 0, true, false);
  AddOptionValue(kOption_PrivateLobby, 1, "true", nullptr, 0, false, false);
  AddOptionValue(kOption_LandscapeChanged, 0, "", nullptr, 0, true, false);
}

// Tables 0 and 1 get the full set, table 2 only the ranked landscape option. Each is made current
// and emptied before it is filled. Table 0 is current on return, whatever was current before.
void NetSetup::RebuildOptionTables() {
  SetCurrentOptionList(1);
  DestroyCurrentOptionList();
  BuildOptionTable();
  SetCurrentOptionList(2);
  DestroyCurrentOptionList();
  AddOptionValue(kOption_RankedLandscape, 0, "0", nullptr, 0, true, true);
  SetCurrentOptionList(0);
  DestroyCurrentOptionList();
  BuildOptionTable();
  // Marks the table that the lobby kind uses, which is table 2 for a ranked kind, not the table
  // that is current at this point.
  MarkAllOptionsChanged();
  SetCurrentOptionList(0);
}

void NetSetup::LogOptionTablesOnce() const {
  // The flag is shared by all NetSetup objects, so the counts are logged once per run and show the
  // tables as they are at that first call.
  static bool s_bLogged = false;
  if (s_bLogged) return;
  s_bLogged = true;
  for (uint32_t t = 0; t < kNumOptionLists; ++t)
    GameApp::Log(20, "NetSetup", "option table %u holds %u options", t, CountOptions(t));
}

// Works on the current table and changes selections and data in place, so the options must already
// be built. Options that are absent are passed over one by one.
void NetSetup::ApplySchemeToOptions(const Scheme& scheme) {
  SetOptionValueText(kOption_Scheme, 0, scheme.GetDisplayName().c_str());
  ForEachSchemeOption(&scheme, true, SelectMapValue{*this});
  if (NetOptions* pWeapons = FindOption(kOption_WeaponInfo)) {
    for (int32_t i = 0; i < static_cast<int32_t>(kNumEquipOptions); ++i) {
      const char* pszName = EquipEnum::GetEquipName(i);
      // A weapon's settings are a block in the scheme named after the weapon. A weapon with no
      // name has nothing to look up and is treated like one without a block.
      const QebScript::Datum* pBlock = pszName != nullptr ? scheme.FindDatum(pszName) : nullptr;
      if (pBlock == nullptr) continue;  // no settings: the weapon keeps its data
      // Settings missing from a block count as 0 or false, not as the table's default: a block
      // holding only ammo 3 gives the bytes 3, 0, 0, replacing 255, 0, 1 entirely. A failed
      // conversion sets the value back to 0, so nothing it may have written is kept.
      uint32_t uAmmo = 0;
      uint32_t uDelay = 0;
      bool bCanDrop = false;
      if (const QebScript::Datum* p = pBlock->FindChild("ammo"); p && FAILED(p->GetValue().ToNumber(uAmmo))) uAmmo = 0;
      if (const QebScript::Datum* p = pBlock->FindChild("delay"); p && FAILED(p->GetValue().ToNumber(uDelay))) uDelay = 0;
      if (const QebScript::Datum* p = pBlock->FindChild("candrop"); p && FAILED(p->GetValue().ToBool(bCanDrop)))
        bCanDrop = false;
      // The two numbers are cut to their low 8 bits: 255 is the largest that survives, and 300
      // would be stored as 44.
      const uint8_t info[3] = {static_cast<uint8_t>(uAmmo), static_cast<uint8_t>(uDelay), static_cast<uint8_t>(bCanDrop ? 1 : 0)};
      if (static_cast<uint32_t>(i) < pWeapons->GetOptionCount(false)) pWeapons->SetData(info, 3, static_cast<uint32_t>(i));
    }
  }
  ForEachSchemeOption(&scheme, false, SelectMapValue{*this});
}

void NetSetup::SetOptionsFromScheme(const Scheme& scheme) {
  // Option 10 stands in for the whole table: if it is absent, the table counts as not built.
  // Emptying the list first keeps leftovers from getting their values twice.
  if (FindOption(10) == nullptr) {
    DestroyCurrentOptionList();
    BuildOptionTable();
  }
  ApplySchemeToOptions(scheme);
}

void NetSetup::MarkAllOptionsChanged() {
  for (const std::unique_ptr<NetOptions>& pOption : m_OptionLists[GetLobbyOptionTable()])
    if (pOption) pOption->MarkChanged();
}

void NetSetup::SelectOption(int32_t iId, uint32_t uEntry) {
  // While a confab is active, option 2 may not drop below the number of occupied slots. With 4
  // slots taken, entry 1 (value 3) is refused and entry 2 (value 4) passes. A refusal leaves both
  // the selection and the change counter alone.
  if (iId == 2 && Platform::GetConfab().IsActive()) {
    const uint32_t uUsed = GetNumOccupiedSlots() < kMaxSlots ? GetNumOccupiedSlots() : kMaxSlots;
    if (GetOptionValue(2, uEntry) < uUsed) {
      QEB_ASSERT(false);
      return;
    }
  }
  NetOptions* pOption = FindOption(iId);
  if (pOption == nullptr || uEntry >= pOption->GetOptionCount(false)) return;
  pOption->SelectValue(uEntry);
  // Counts accepted calls, including one that selects the entry already selected. Direct calls to
  // SelectValue, as when a scheme is applied, do not count.
  ++m_uOptionChanges;
}

int32_t NetSetup::GetSelectedOptionIndex(int32_t iId) const {
  const NetOptions* pOption = FindOption(iId);
  return pOption != nullptr ? pOption->FindSelectedIndex() : -1;
}

// A result of 0 may be a real value, a missing option or an option with nothing selected.
// GetSelectedOptionIndex tells them apart by returning -1 for the last two.
uint64_t NetSetup::GetSelectedOptionValue(int32_t iId) const {
  const NetOptions* pOption = FindOption(iId);
  const int32_t iSelected = pOption != nullptr ? pOption->FindSelectedIndex() : -1;
  return iSelected >= 0 ? pOption->GetValue(static_cast<uint32_t>(iSelected)) : 0;
}

// A missing option gives a single space, not an empty string, so testing the result for emptiness
// does not detect it.
XString NetSetup::GetOptionText(int32_t iId, uint32_t uIndex) const {
  const NetOptions* pOption = FindOption(iId);
  return pOption != nullptr ? pOption->GetText(uIndex) : XString(" ");
}

XString NetSetup::GetSelectedOptionText(int32_t iId) const {
  const NetOptions* pOption = FindOption(iId);
  const int32_t iSelected = pOption != nullptr ? pOption->FindSelectedIndex() : -1;
  return iSelected >= 0 ? pOption->GetText(static_cast<uint32_t>(iSelected)) : XString(" ");
}

void NetSetup::SetOptionValueText(int32_t iId, uint32_t uIndex, const char* pszText) {
  if (NetOptions* pOption = FindOption(iId); pOption != nullptr && uIndex < pOption->GetOptionCount(false))
    pOption->SetText(pszText, uIndex);
}

// Rewrites the number stored in the selected entry; it does not move the selection to an entry
// that has that value. SelectOption does the latter.
void NetSetup::SetSelectedOptionValue(int32_t iId, uint64_t uValue) {
  NetOptions* pOption = FindOption(iId);
  const int32_t iSelected = pOption != nullptr ? pOption->FindSelectedIndex() : -1;
  if (iSelected >= 0) pOption->SetValue(uValue, static_cast<uint32_t>(iSelected));
}

// The fallback is 0, 0, 1, which differs from the 255 ammo of a freshly built table. It is
// returned when the option is missing or when the entry's data is not exactly the size of
// WeaponInfo, the second case being reported.
NetSetup::WeaponInfo NetSetup::GetWeaponInfo(uint32_t uEquip) const {
  WeaponInfo info{0, 0, 1};
  const NetOptions* pOption = FindOption(kOption_WeaponInfo);
  if (pOption == nullptr) return info;
  uint32_t len = 0;
  const uint8_t* pData = pOption->GetData(uEquip, len);
  QEB_ASSERT(len == sizeof(WeaponInfo));
  if (pData == nullptr || len != sizeof(WeaponInfo)) return info;
  info.Ammo = pData[0];
  info.Delay = pData[1];
  info.CanDrop = pData[2];
  return info;
}

void NetSetup::SetWeaponOptionData(uint32_t uEquip, const WeaponInfo& info) {
  NetOptions* pOption = FindOption(kOption_WeaponInfo);
  if (pOption == nullptr || uEquip >= pOption->GetOptionCount(false)) return;
  const uint8_t bytes[3] = {info.Ammo, info.Delay, info.CanDrop};
  pOption->SetData(bytes, 3, uEquip);
}

// Asks for the count with true, while the index checks elsewhere in NetSetup ask with false.
uint32_t NetSetup::GetOptionCount(int32_t iId) const {
  const NetOptions* pOption = FindOption(iId);
  return pOption != nullptr ? pOption->GetOptionCount(true) : 0u;
}

uint64_t NetSetup::GetOptionValue(int32_t iId, uint32_t uEntry) const {
  const NetOptions* pOption = FindOption(iId);
  return pOption != nullptr ? pOption->GetValue(uEntry) : 0u;
}

// Replaces an option as a whole: values of the old one that are not in entries are lost, and
// pointers to it become invalid. Nothing is selected through this call when nSelected matches no
// index, as with -1.
void NetSetup::SetOption(uint32_t uList, uint32_t uId, const std::vector<OptionEntry>& entries, int32_t nSelected) {
  if (uList >= kNumOptionLists) return;
  const int32_t iCurrent = m_CurrentOptionList;
  // CreateOption works on the current table, so the target is made current for the duration and
  // the caller's choice is put back at the end. An early return added in between would have to
  // restore it too.
  m_CurrentOptionList = static_cast<int32_t>(uList);
  std::unique_ptr<NetOptions> pFresh = std::make_unique<NetOptions>(static_cast<int32_t>(uId));
  for (size_t i = 0; i < entries.size(); ++i)
    pFresh->AddValue(entries[i].Value, entries[i].Text.c_str(), nullptr, 0, static_cast<int32_t>(i) == nSelected, true);
  bool bPlaced = false;
  for (std::unique_ptr<NetOptions>& pEntry : m_OptionLists[uList]) {
    if (pEntry && pEntry->GetId() == static_cast<int32_t>(uId)) {
      // Swapping within the entry keeps the option's position in the table.
      pEntry = std::move(pFresh);
      bPlaced = true;
      break;
    }
  }
  if (!bPlaced) {
    // CreateOption is used to claim an empty entry; the blank option it puts there is then
    // exchanged for the filled one. When the table is full it returns null and the new option is
    // discarded.
    NetOptions* pNew = CreateOption(static_cast<int32_t>(uId));
    for (std::unique_ptr<NetOptions>& pEntry : m_OptionLists[uList])
      if (pEntry.get() == pNew && pNew != nullptr) pEntry = std::move(pFresh);
  }
  m_CurrentOptionList = iCurrent;
}

void NetSetup::SetOptionData(uint32_t uList, uint32_t uId, uint32_t uKey, const std::vector<uint8_t>& bytes) {
  if (uList >= kNumOptionLists) return;
  const int32_t iCurrent = m_CurrentOptionList;
  m_CurrentOptionList = static_cast<int32_t>(uList);
  NetOptions* pOption = FindOption(static_cast<int32_t>(uId));
  if (pOption == nullptr) pOption = CreateOption(static_cast<int32_t>(uId));
  // Adds blank values until index uKey exists, each with its own index as value. With 2 values
  // present and key 4, entries 2, 3 and 4 are added and the data goes into entry 4. A key of
  // kMaxValues or more fills the option to its limit and its data is dropped.
  while (pOption != nullptr && pOption->GetOptionCount(false) <= uKey && pOption->GetOptionCount(false) < NetOptions::kMaxValues)
    pOption->AddValue(pOption->GetOptionCount(false), "", nullptr, 0, false, false);
  if (pOption != nullptr && uKey < pOption->GetOptionCount(false))
    pOption->SetData(bytes.data(), static_cast<uint32_t>(bytes.size()), uKey);
  m_CurrentOptionList = iCurrent;
}

// --- player options ---

int32_t NetSetup::GetPlayerOptionTrackingIndex(uint64_t uCode) const {
  // The used flag is tested along with the code because ForgetPlayerOptions leaves code 0 in freed
  // records; without it a search for code 0 would hit one of them.
  for (uint32_t i = 0; i < kMaxPlayerOptionTracking; ++i)
    if (m_PlayerOptionTracking[i].used != 0 && m_PlayerOptionTracking[i].code == uCode) return static_cast<int32_t>(i);
  return -1;
}

void NetSetup::CreatePlayerOptionTracking(uint64_t uCode, bool bNotInConfab) {
  // A second call for the same player changes nothing, so choices already made are kept.
  if (GetPlayerOptionTrackingIndex(uCode) >= 0) return;
  int32_t iFree = -1;
  for (uint32_t i = 0; i < kMaxPlayerOptionTracking && iFree < 0; ++i)
    if (m_PlayerOptionTracking[i].used == 0) iFree = static_cast<int32_t>(i);
  if (iFree < 0) {
    QEB_ASSERT(false);
    return;
  }
  PlayerOptionTracking& record = m_PlayerOptionTracking[iFree];
  record.code = uCode;
  // The record's index shifts all four ids by a multiple of the stride, which keeps them distinct
  // between players and lets FindOption locate one by id alone. A freed index is reused, so an id
  // belongs to a record, not permanently to a player.
  const int32_t iBase = kPlayerOptionStride * iFree;
  std::unique_ptr<NetOptions> pTeam = std::make_unique<NetOptions>(kPlayerOption_Team + iBase);
  // Ten blank team entries, the first selected. SetPlayerTeamOption fills them in but adds none,
  // so it accepts entries 0 to 9.
  for (uint32_t i = 0; i < 10; ++i) pTeam->AddValue(0, "", nullptr, 0, i == 0, true);
  std::unique_ptr<NetOptions> pAi = std::make_unique<NetOptions>(kPlayerOption_AiLevel + iBase);
  for (uint64_t v = 1; v <= 5; ++v) {
    XString text;
    text.Format("%u", static_cast<unsigned>(v));
    pAi->AddValue(v, text.c_str(), nullptr, 0, v == 3, false);
  }
  // The alliance looks at the other players' alliances: pick it before
  // this record counts as used.
  const int32_t iSlot = FindLobbySlotByCode(uCode);
  // A player without a slot passes kMaxLobbyPlayers in place of a seat number. The call also
  // changes the current option table, which stays changed when this method returns.
  const int32_t iAlliance = PickFreeAlliance(iSlot >= 0 ? static_cast<uint32_t>(iSlot) : kMaxLobbyPlayers, bNotInConfab);
  std::unique_ptr<NetOptions> pAlliance = std::make_unique<NetOptions>(kPlayerOption_Alliance + iBase);
  // The picked alliance is an index and the stored value is one higher: a pick of 1 selects the
  // entry with value 2.
  for (uint64_t v = 1; v <= 6; ++v) {
    XString text;
    text.Format("%u", static_cast<unsigned>(v));
    pAlliance->AddValue(v, text.c_str(), nullptr, 0, static_cast<int32_t>(v - 1) == iAlliance, false);
  }
  std::unique_ptr<NetOptions> pCount = std::make_unique<NetOptions>(kPlayerOption_ZarnCount + iBase);
  for (uint64_t v = 1; v <= 8; ++v) {
    XString text;
    text.Format("%u", static_cast<unsigned>(v));
    pCount->AddValue(v, text.c_str(), nullptr, 0, v == 4, false);
  }
  // The positions are fixed: the team methods read options[0] and PickFreeAlliance reads
  // options[2] directly, without going through the ids.
  record.options[0] = std::move(pTeam);
  record.options[1] = std::move(pAi);
  record.options[2] = std::move(pAlliance);
  record.options[3] = std::move(pCount);
  record.used = 1;
}

// Frees the player's four options and opens the record for reuse; an unknown code is ignored.
// Pointers to these options end here.
void NetSetup::ForgetPlayerOptions(uint64_t uCode) {
  const int32_t i = GetPlayerOptionTrackingIndex(uCode);
  if (i < 0) return;
  PlayerOptionTracking& record = m_PlayerOptionTracking[i];
  record.used = 0;
  record.code = 0;
  for (std::unique_ptr<NetOptions>& pOption : record.options) pOption.reset();
}

int32_t NetSetup::PickFreeAlliance(uint32_t uPlayer, bool bFlag) {
  // This selection outlasts the call. Callers that need another table must select it again
  // afterwards.
  SetCurrentOptionList(bFlag ? 1u : GetLobbyOptionTable());
  const uint32_t uCount = GetNumOccupiedSlots();
  // Index 1 is tried before 0. With nobody else holding an alliance the pick is 1, the next player
  // gets 0, then 2 and so on. Players without a record block nothing, and when all six are taken
  // the result is 0, shared with someone.
  for (const int32_t iCandidate : {1, 0, 2, 3, 4, 5}) {
    bool bTaken = false;
    for (uint32_t p = 0; p < uCount && !bTaken; ++p) {
      if (p == uPlayer) continue;
      const int32_t iRecord = GetPlayerOptionTrackingIndex(GetLobbyPlayerCode(p));
      const NetOptions* pAlliance = iRecord >= 0 ? m_PlayerOptionTracking[iRecord].options[2].get() : nullptr;
      bTaken = pAlliance != nullptr && pAlliance->FindSelectedIndex() == iCandidate;
    }
    if (!bTaken) return iCandidate;
  }
  return 0;
}

// --- team descriptions ---

void NetSetup::SetLobbyOptionTeam(uint32_t uIndex, uint32_t uEntry, const UserTeam* pTeam) {
  // The local lobby scene sets player 0's team on entry, before anybody is
  // seated and with no team when the primary user has none: a null team or
  // a player past the end change nothing, without a report.
  if (pTeam == nullptr || uIndex >= GetNumOccupiedSlots()) return;
  SetPlayerTeamOption(GetLobbyPlayerCode(uIndex), uEntry, pTeam, static_cast<int32_t>(uIndex));
}

// False means there was no team or its description did not fit the buffer. True is also returned
// when the player has no record or the entry is out of range, so it does not show that the team
// was stored. iIndex serves only the log line.
bool NetSetup::SetPlayerTeamOption(uint64_t uCode, uint32_t uEntry, const UserTeam* pTeam, int32_t iIndex) {
  if (pTeam == nullptr) return false;
  // The description is assembled in the shared send buffer, so whatever was there before may be
  // overwritten. Write returns the end of what it wrote, or null when the space runs out.
  uint8_t* const pBuffer = m_pSendBuffer.get();
  const uint8_t* pEnd = LobbyTeamDescription::Write(*pTeam, pBuffer, pBuffer + kSendBufferSize);
  if (pEnd == nullptr) {
    GameApp::Log(30, "NetSetup", "the team \"%s\" does not fit a lobby message and is not set", pTeam->GetTeamName().c_str());
    return false;
  }
  const int32_t iRecord = GetPlayerOptionTrackingIndex(uCode);
  NetOptions* pOption = iRecord >= 0 ? m_PlayerOptionTracking[iRecord].options[0].get() : nullptr;
  if (pOption == nullptr) {
    QEB_ASSERT(0 && "optId!=eInvalidId");
    return true;
  }
  if (uEntry >= pOption->GetOptionCount(false)) return true;
  // Name and description go into the same entry: the text holds the team's name, the data is what
  // GetLobbyOptionTeam reads back.
  pOption->SetText(pTeam->GetTeamName().c_str(), uEntry);
  pOption->SetData(pBuffer, static_cast<uint32_t>(pEnd - pBuffer), uEntry);
  QebPrintf("--- SetLobbyOptionTeam: playerIndex:%d, optionIndex:%d, TeamName:%s\n", iIndex, static_cast<int>(uEntry),
            pTeam->GetTeamName().c_str());
  return true;
}

UserTeam NetSetup::GetLobbyOptionTeam(uint32_t uIndex, uint32_t uEntry) const {
  UserTeam team;
  // The seat is checked before its code is fetched. An empty seat, a player without a record and
  // an entry without data all give a default-constructed team, with nothing logged.
  const int32_t iRecord = uIndex < GetNumOccupiedSlots() ? GetPlayerOptionTrackingIndex(GetLobbyPlayerCode(uIndex)) : -1;
  const NetOptions* pOption = iRecord >= 0 ? m_PlayerOptionTracking[iRecord].options[0].get() : nullptr;
  if (pOption == nullptr) return team;
  uint32_t len = 0;
  const uint8_t* pData = pOption->GetData(uEntry, len);
  if (pData != nullptr && !LobbyTeamDescription::Read(pData, len, team))
    GameApp::Log(30, "NetSetup", "player %u's team description is refused: a string does not end within it", uIndex);
  return team;
}

UserTeam NetSetup::GetLobbyOptionTeam(uint32_t uIndex) const {
  const int32_t iRecord = uIndex < GetNumOccupiedSlots() ? GetPlayerOptionTrackingIndex(GetLobbyPlayerCode(uIndex)) : -1;
  const NetOptions* pOption = iRecord >= 0 ? m_PlayerOptionTracking[iRecord].options[0].get() : nullptr;
  // With no option or no selection, entry 0 is used, and the other overload then handles the
  // missing record.
  const int32_t iSelected = pOption != nullptr ? pOption->FindSelectedIndex() : 0;
  return GetLobbyOptionTeam(uIndex, iSelected >= 0 ? static_cast<uint32_t>(iSelected) : 0u);
}
