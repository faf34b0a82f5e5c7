/*
 * Answers the weapons panel's queries by turning cells into equipment ids, and those ids into
 * icons, texts and numbers. A cell list runs through FillCells: PanelCellEquipment sets the two
 * filter flags, then PickPanelCells chooses one id per cell from a table sorted once. The ids come
 * back as contexts of the per-cell primers. They travel as equipment number plus one, with 0 for
 * no equipment, so the one is taken off again before a lookup. Ammunition, delay and crafting
 * state are read from the match singletons at each call.
 */
#include "game/uicallbacks/nds_in_game_equip.h"

#include <utility>
#include <array>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/uicallbacks/NDS_PanelEquip.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "game/world/LandscapeMan.h"

namespace NDSInterface_in_game_equip {
namespace {

using NDS_PanelEquip::EquipOf;
using NDS_PanelEquip::EquipXID;

// The ids on the panel, sorted by panel cell with ids of one cell in id
// order: built once, the table is the program's own.
struct SortedIds {
  // Sized for the case that every id has a panel slot; only the first iCount entries are
  // meaningful, so readers must pass iCount along.
  std::array<PanelEntry, EquipEnum::kEquip_Max> aEntries{};
  int32_t iCount = 0;
};
const SortedIds& PanelIds() {
  // The lambda runs on the first call only, so a panel slot that changed later would not be seen.
  static const SortedIds s_Ids = [] {
    SortedIds ids;
    // Ids are gathered in rising order and the sort below swaps only on a strictly greater cell,
    // so equal cells keep that order. Ids 5 and 9 in cell 3 with id 7 in cell 1 come out as 7, 5,
    // 9. PickPanelCells depends on this, since the last id of a cell wins.
    for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id)
      if (EquipEnum::GetPanelSlot(id) != EquipEnum::kNoPanelSlot)
        ids.aEntries[ids.iCount++] = {static_cast<int16_t>(id), EquipEnum::GetPanelSlot(id)};
    // An insertion sort keeps the ids of a cell in id order (and needs no
    // buffer).
    for (int32_t i = 1; i < ids.iCount; ++i)
      for (int32_t j = i; j > 0 && ids.aEntries[j - 1].uCell > ids.aEntries[j].uCell; --j)
        std::swap(ids.aEntries[j - 1], ids.aEntries[j]);
    return ids;
  }();
  return s_Ids;
}

// These two flags are file state because PickPanelCells takes a plain function pointer, which
// cannot carry captured values. PanelCellEquipment sets both before each pick, and IsRefusedHere
// reads them during it.
bool s_bDemoFilter = false;
bool s_bCavernFilter = false;
// Either filter alone is enough to refuse an id. With both flags false nothing is refused.
bool IsRefusedHere(int32_t id) {
  return (s_bDemoFilter && id >= 32 && id <= 34) || (s_bCavernFilter && !EquipEnum::IsEnabledInCaverns(id));
}

bool IsCavern() {
  const LandscapeMan* pLand = LandscapeMan::GetInstance();
  return pLand != nullptr && pLand->IsCavern();
}

// A failed option read counts as not being in demo mode.
bool IsDemoMode() {
  bool bDemo = false;
  return SUCCEEDED(GameOptions::GetBool("?DemoMode", bDemo)) && bDemo;
}

// The list gets one id for each of the 35 cells, empty ones included as index 0, so the position
// in the list is the cell number. Leaving empty cells out would shift every later cell.
int FillCells(cNDS_Query* pQuery, bool bFiltered) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  uint16_t auCells[kPanelCells];
  PanelCellEquipment(bFiltered, auCells);
  if (!pList->Allocate(kPanelCells)) return 0;
  for (uint16_t uIndex : auCells) pList->Add(XID(ES_Types::GAME_EQUIP, uIndex));
  return pList->GetCount();
}

void SetText(cNDS_Query& query, const char* pszText) {
  query.m_DisplayText = pszText;
  query.m_bDisplayTextLiteral = true;
}

bool HasAmmo(const TeamLogic& teams, uint32_t uTeam, int32_t iEquip) { return teams.GetAmmo(uTeam, iEquip) != 0; }

// Without a crafting manager the result is 0, so none of the callers' bit tests match and the cell
// is treated as unrestricted by crafting.
uint32_t CraftCheck(uint32_t uTeam, int32_t iEquip) {
  const CraftingMan* pCrafting = CraftingMan::GetInstance();
  return pCrafting ? pCrafting->CanCraftWeapon(static_cast<int32_t>(uTeam), iEquip) : 0u;
}

}  // namespace

// Walks the entries once: k is not reset between cells, so each cell continues where the one
// before stopped. This needs entries sorted by cell. Entries for cells from 35 up are never
// reached.
void PickPanelCells(const PanelEntry* pEntries, int32_t iCount, bool bFiltered, bool (*pfnRefused)(int32_t),
                    uint16_t (&auCells)[kPanelCells]) {
  int32_t k = 0;
  for (int32_t c = 0; c < kPanelCells; ++c) {
    int32_t iKept = -1;
    for (; k < iCount && pEntries[k].uCell <= c; ++k) {
      const int32_t id = pEntries[k].iEquip;
      // With sorted entries this test does not fire, as the previous cells have already consumed
      // everything below c. An out-of-order entry is skipped instead of landing in the wrong cell.
      if (pEntries[k].uCell != c) continue;
      // For ids 10 and 20 in one cell with 20 refused, the filtered pick keeps 10. The unfiltered
      // pick takes 20, or stays at 10 if 10 is SkipGo. A null pfnRefused refuses nothing.
      if (bFiltered) {
        if (pfnRefused == nullptr || !pfnRefused(id)) iKept = id;
      } else if (iKept != EquipEnum::kEquip_SkipGo) {
        iKept = id;
      }
    }
    // A cell without a kept id still holds -1, which becomes 0; a kept id 20 is stored as 21.
    auCells[c] = static_cast<uint16_t>(iKept + 1);
  }
}

void PanelCellEquipment(bool bFiltered, uint16_t (&auCells)[kPanelCells]) {
  const SortedIds& ids = PanelIds();
  // Both flags must be written before the pick below. An unfiltered call clears them and skips the
  // landscape and option reads.
  s_bCavernFilter = bFiltered && IsCavern();
  s_bDemoFilter = bFiltered && IsDemoMode();
  PickPanelCells(ids.aEntries.data(), ids.iCount, bFiltered, &IsRefusedHere, auCells);
}

// Chooses between three icons by the first rule that applies, so the order of the tests is the
// priority. Without TeamLogic there is no state to judge, and the normal icon is used.
uint16_t PanelCellIconIndex(uint32_t uTeam, int32_t iEquip) {
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const uint16_t uNormal = EquipEnum::GetIconResourceID(iEquip);
  const uint16_t uSecond = EquipEnum::GetDelayedIconResourceID(iEquip);
  const uint16_t uThird = EquipEnum::GetUnavailableIconResourceID(iEquip);
  if (pTeams == nullptr) return uNormal;
  const uint8_t a = pTeams->GetAmmo(uTeam, iEquip);
  const uint8_t d = pTeams->GetEquipDelay(uTeam, iEquip);
  // Without round statistics the turn is not taken as the first, so a delay of one then counts.
  const bool bFirstTurn = pRound != nullptr && pRound->GetNumTeamTurnsPlayed(static_cast<int32_t>(uTeam)) == 0;
  // A delay of one in the team's first turn does not count.
  const bool bDelayCounts = d != 0 && !(bFirstTurn && d == 1);
  // Crafting mode decides completely here, so the cavern, busy and vehicle tests below do not
  // apply to it. Any bit of 0x64 wins first. With ammunition, bit 0x10 matters only while a delay
  // counts: k = 0x10 gives uThird with a delay and uNormal without. With no ammunition, 0x10 or
  // 0x08 gives uThird and anything else uSecond.
  if (g_bCraftingMode) {
    const uint32_t k = CraftCheck(uTeam, iEquip);
    if (k & 0x64u) return uThird;
    if (a != 0) return !bDelayCounts ? uNormal : ((k & 0x10u) ? uThird : uSecond);
    return (k & 0x18u) ? uThird : uSecond;
  }
  if (IsCavern() && !EquipEnum::IsEnabledInCaverns(iEquip)) return uThird;
  if (a != 0 && NDS_PanelEquip::IsBusyForEquip(uTeam, iEquip)) return uThird;
  if (a == 0) return uThird;
  // Reached only with ammunition in hand, so the delay icon never hides that the team has none. It
  // also comes before the vehicle test.
  if (bDelayCounts) return uSecond;
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  Zarn* pZarn = pZarns ? pZarns->GetCurrentZarnEntity() : nullptr;
  // The vehicle test looks at the Zarn whose turn it is, so it may only affect the icon when the
  // asked team is the one playing.
  const bool bCurrentTeam = pTurn != nullptr && pTurn->GetCurrentTeamIndex() == uTeam;
  if (pZarn != nullptr && bCurrentTeam && pZarn->IsInVehicle() && !pZarn->CanUseEquipInVehicle(iEquip)) return uThird;
  return uNormal;
}

int NDSPRIMER_PanelCells(cNDS_Query* pQuery) { return FillCells(pQuery, true); }

int NDSPRIMER_AllPanelCells(cNDS_Query* pQuery) { return FillCells(pQuery, false); }

int NDSPRIMER_PanelEquipName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // A context of another type answers 1 with just the value id set; text and title token stay as
  // they were.
  if (pQuery->m_ContextID.GetType() != ES_Types::GAME_EQUIP) return 1;
  SetText(*pQuery, " ");
  const XString key =
      EquipEnum::GetPromptTextKey(static_cast<int32_t>(pQuery->m_ContextID.GetIndex()) - 1);
  // A key without a string becomes an empty token, so no null pointer is assigned.
  pQuery->m_TitleToken = key.c_str() ? key.c_str() : "";
  return 1;
}

int NDSPRIMER_PanelEquipAmmo(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  if (pTeams == nullptr) return 1;
  const int32_t iEquip = EquipOf(pQuery->m_ContextID);
  uint32_t uTeam = 0;
  if (iEquip < 0 || !NDS_PanelEquip::PanelTeam(uTeam)) {
    pQuery->m_Value = 0;
    SetText(*pQuery, " ");
    return 1;
  }
  const uint8_t a = pTeams->GetAmmo(uTeam, iEquip);
  // Counts 0 and 255 are shown as a blank, though m_Value still receives them: 3 gives the text 3,
  // 255 gives a blank with m_Value 255.
  bool bShown = a != 0 && a != 255;
  // The mask 0x6C leaves out bit 0x10, so a cell with only that bit keeps its number.
  if (bShown && g_bCraftingMode && (CraftCheck(uTeam, iEquip) & kCraftHidesNumbers) != 0) bShown = false;
  SetText(*pQuery, bShown ? NDS_InGame::Printf("%u", static_cast<unsigned>(a)).c_str() : " ");
  pQuery->m_Value = a;
  return 1;
}

int NDSPRIMER_PanelEquipDelay(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  SetText(*pQuery, " ");
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  const int32_t iEquip = EquipOf(pQuery->m_ContextID);
  uint32_t uTeam = 0;
  if (pTeams == nullptr || iEquip < 0 || !NDS_PanelEquip::PanelTeam(uTeam)) return 1;
  const uint8_t d = pTeams->GetEquipDelay(uTeam, iEquip);
  // Outside crafting mode a delay appears only for equipment the team has ammunition for, and 255
  // stays blank. Crafting mode drops both conditions and asks the crafting check instead. A
  // first-turn delay of one is shown too, although PanelCellIconIndex does not count it.
  const bool bShown = g_bCraftingMode ? (CraftCheck(uTeam, iEquip) & kCraftHidesNumbers) == 0 && d != 0
                                      : d != 0 && d != 255 && HasAmmo(*pTeams, uTeam, iEquip);
  if (bShown) SetText(*pQuery, NDS_InGame::Printf("%u", static_cast<unsigned>(d)).c_str());
  pQuery->m_Value = d;
  return 1;
}

// Gives the equipment's plain icon whatever the team's state; NDSPRIMER_PanelCellIcon is the one
// that follows ammunition, delay and crafting.
int NDSPRIMER_PanelEquipIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (pQuery->m_ContextID.GetType() != ES_Types::GAME_EQUIP) {
    pQuery->SetBlankTexture();
    return 1;
  }
  NDS_PanelEquip::SetIcon(*pQuery,
                          EquipEnum::GetIconResourceID(static_cast<int32_t>(pQuery->m_ContextID.GetIndex()) - 1));
  return 1;
}

int NDSPRIMER_PanelCellIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  // Answers 0 before any texture is set, although PanelCellIconIndex itself could cope with some
  // of these being absent.
  if (TeamLogic::GetInstance() == nullptr || BaseTurnStats::GetInstance() == nullptr ||
      CraftingMan::GetInstance() == nullptr || BaseRoundStats::GetInstance() == nullptr)
    return 0;
  const int32_t iEquip = EquipOf(pQuery->m_ContextID);
  uint32_t uTeam = 0;
  if (pQuery->m_ContextID.GetType() != ES_Types::GAME_EQUIP || iEquip < 0 || !NDS_PanelEquip::PanelTeam(uTeam)) {
    pQuery->SetBlankTexture();
    return 1;
  }
  NDS_PanelEquip::SetIcon(*pQuery, PanelCellIconIndex(uTeam, iEquip));
  return 1;
}

int NDSPRIMER_CraftingSlots(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  const TeamLogic* pTeams = TeamLogic::GetInstance();
  uint32_t uTeam = 0;
  if (pTeams == nullptr || BaseTurnStats::GetInstance() == nullptr || !NDS_PanelEquip::PanelTeam(uTeam)) return 0;
  if (!pList->Allocate(TeamLogic::kMaxUpgradedWeaponTypes)) return 0;
  for (uint32_t s = 0; s < TeamLogic::kMaxUpgradedWeaponTypes; ++s) {
    const int32_t e = pTeams->GetUpgradeSlotEquip(uTeam, s);
    // An empty slot is still added, as index 0, so the position in the list remains the slot
    // number.
    pList->Add(e == EquipEnum::kEquip_Nothing ? XID(ES_Types::GAME_EQUIP, 0) : EquipXID(e));
  }
  return pList->GetCount();
}

int NDSPRIMER_CraftingPrompt(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // The cached value is already in the plus-one form: it goes into the id unchanged and loses the
  // one for the key lookup. Without a cache it is 0.
  const int32_t s = pCache ? pCache->m_CraftPreviewEquipment : 0;
  pQuery->m_ResultID = XID(ES_Types::GAME_EQUIP, static_cast<uint16_t>(s));
  SetText(*pQuery, " ");
  const XString key = EquipEnum::GetPromptTextKey(s - 1);
  pQuery->m_TitleToken = key.c_str() ? key.c_str() : "";
  return 1;
}

int NDSPRIMER_EquipDescription(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const int32_t iEquip = EquipOf(pQuery->m_ContextID);
  // With no equipment the display text is left untouched, unlike the ammunition and delay fields,
  // which blank it.
  if (iEquip < 0) return 1;
  const XString text = EquipEnum::GetDescription(iEquip);
  SetText(*pQuery, text.c_str() ? text.c_str() : "");
  return 1;
}

// Fields of the file no item reads.
int NDSPRIMER_EquipField40(cNDS_Query*) { return 0; }
int NDSPRIMER_EquipField42(cNDS_Query*) { return 0; }
int NDSPRIMER_EquipField43(cNDS_Query*) { return 0; }
int NDSPRIMER_EquipField44(cNDS_Query*) { return 0; }
int NDSPRIMER_EquipField45(cNDS_Query*) { return 0; }
int NDSPRIMER_EquipField46(cNDS_Query*) { return 0; }
int NDSPRIMER_EquipFieldB5(cNDS_Query*) { return 0; }

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  // The index beside each function decides which field it answers, so a wrong pairing would feed
  // one field's data to another. No row count is passed along with the table.
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_PanelCells, kFieldPanelCells},
      {&NDSPRIMER_PanelEquipName, kFieldPanelEquipName},
      {&NDSPRIMER_PanelEquipAmmo, kFieldPanelEquipAmmo},
      {&NDSPRIMER_PanelEquipDelay, kFieldPanelEquipDelay},
      {&NDSPRIMER_EquipField40, kFieldEquipField40},
      {&NDSPRIMER_PanelEquipIcon, kFieldPanelEquipIcon},
      {&NDSPRIMER_EquipField42, 0x42},
      {&NDSPRIMER_EquipField43, 0x43},
      {&NDSPRIMER_EquipField44, 0x44},
      {&NDSPRIMER_EquipField45, 0x45},
      {&NDSPRIMER_EquipField46, 0x46},
      {&NDSPRIMER_CraftingSlots, kFieldCraftingSlots},
      {&NDSPRIMER_CraftingPrompt, kFieldCraftingPrompt},
      {&NDSPRIMER_EquipFieldB5, kFieldEquipFieldB5},
      {&NDSPRIMER_PanelCellIcon, kFieldPanelCellIcon},
      {&NDSPRIMER_AllPanelCells, kFieldAllPanelCells},
      {&NDSPRIMER_EquipDescription, kFieldEquipDescription},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_in_game_equip
