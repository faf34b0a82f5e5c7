// The data fields of the in-match weapons panel: which equipment each of the
// 35 panel cells shows (filtered for demo mode and caverns, or not), a
// cell's icon for the panel team's state, its prompt token, ammunition and
// delay, the five crafting slots, the crafting prompt and an equipment's
// long description. They only read; the HUD marks cells for a new query.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_in_game_equip {

inline constexpr uint16_t kFieldPanelCells = 0x3C;
inline constexpr uint16_t kFieldPanelEquipName = 0x3D;
inline constexpr uint16_t kFieldPanelEquipAmmo = 0x3E;
inline constexpr uint16_t kFieldPanelEquipDelay = 0x3F;
inline constexpr uint16_t kFieldEquipField40 = 0x40;
inline constexpr uint16_t kFieldPanelEquipIcon = 0x41;
inline constexpr uint16_t kFieldEquipField42 = 0x42;
inline constexpr uint16_t kFieldCraftingSlots = 0xAF;
inline constexpr uint16_t kFieldCraftingPrompt = 0xB4;
inline constexpr uint16_t kFieldEquipFieldB5 = 0xB5;
inline constexpr uint16_t kFieldPanelCellIcon = 0x1D8;
inline constexpr uint16_t kFieldAllPanelCells = 0x205;
inline constexpr uint16_t kFieldEquipDescription = 0x214;

inline constexpr int32_t kPanelCells = 35;

// The crafting check's bits that hide a cell's numbers in crafting mode.
inline constexpr uint32_t kCraftHidesNumbers = 0x6C;

int NDSPRIMER_PanelCells(cNDS_Query* pQuery);
int NDSPRIMER_PanelEquipName(cNDS_Query* pQuery);
int NDSPRIMER_PanelEquipAmmo(cNDS_Query* pQuery);
int NDSPRIMER_PanelEquipDelay(cNDS_Query* pQuery);
int NDSPRIMER_EquipField40(cNDS_Query* pQuery);
int NDSPRIMER_PanelEquipIcon(cNDS_Query* pQuery);
int NDSPRIMER_EquipField42(cNDS_Query* pQuery);
int NDSPRIMER_EquipField43(cNDS_Query* pQuery);
int NDSPRIMER_EquipField44(cNDS_Query* pQuery);
int NDSPRIMER_EquipField45(cNDS_Query* pQuery);
int NDSPRIMER_EquipField46(cNDS_Query* pQuery);
int NDSPRIMER_CraftingSlots(cNDS_Query* pQuery);
int NDSPRIMER_CraftingPrompt(cNDS_Query* pQuery);
int NDSPRIMER_EquipFieldB5(cNDS_Query* pQuery);
int NDSPRIMER_PanelCellIcon(cNDS_Query* pQuery);
int NDSPRIMER_AllPanelCells(cNDS_Query* pQuery);
int NDSPRIMER_EquipDescription(cNDS_Query* pQuery);

// The equipment of each panel cell (+1, 0 for an empty cell), with or
// without the demo and cavern filters; the sorted id table is built once.
void PanelCellEquipment(bool bFiltered, uint16_t (&auCells)[kPanelCells]);
// The pick itself, over entries sorted by cell (ids of one cell in id
// order). Filtered: the last id of a cell that is not refused; unfiltered:
// the last id of a cell, except that SkipGo keeps a cell once it holds it.
struct PanelEntry {
  int16_t iEquip;
  uint16_t uCell;
};
void PickPanelCells(const PanelEntry* pEntries, int32_t iCount, bool bFiltered, bool (*pfnRefused)(int32_t),
                    uint16_t (&auCells)[kPanelCells]);
// The icon the panel team's state gives the equipment.
uint16_t PanelCellIconIndex(uint32_t uTeam, int32_t iEquip);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_in_game_equip
