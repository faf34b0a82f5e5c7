// What the weapons panel's data fields share: the equipment a context
// names, the panel team, the gadget rule that leaves some equipment unusable
// while a flying or floating gadget is in use, and the colours the crafting
// fields give their texts and buttons (packed as the query reads them).
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"

class cNDS_Query;

namespace NDS_PanelEquip {

// The gadget kinds of the jet pack, the parachutes, the balloon and the
// jet pack's drop tank, under which only what the gadget allows is usable.
bool IsFlightGadgetKind(int32_t iKind);
// The equipment a context of the equipment type names (index - 1); -1 for
// another type or index 0.
int32_t EquipOf(XID context);
XID EquipXID(int32_t iEquip);
// The panel team as an unsigned team index; false when there is none.
bool PanelTeam(uint32_t& uTeam);
// True when the panel team is the current team, a flight gadget is current
// and in use, and it does not allow the equipment.
bool IsBusyForEquip(uint32_t uTeam, int32_t iEquip);

inline constexpr uint32_t kColourWhite = 0xFFFFFFFFu;
// (196, 39, 39) and (100, 100, 100), opaque.
inline constexpr uint32_t kColourRed = 0xFFu | (196u << 8) | (39u << 16) | (39u << 24);
inline constexpr uint32_t kColourGrey = 0xFFu | (100u << 8) | (100u << 16) | (100u << 24);
void SetColour(cNDS_Query& query, uint32_t uPacked);
// The query's icon texture: the index of the UI's texture type, the blank
// texture for index 0.
void SetIcon(cNDS_Query& query, uint16_t uIcon);

}  // namespace NDS_PanelEquip
