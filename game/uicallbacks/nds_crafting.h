// The data fields of the weapons panel's crafting page: a recipe's cost in
// the four ingredients against what the panel team owns, what dismantling
// gives back, the team's counts, the recipe's description, the variations
// of a weapon, and the craft, dismantle and cancel buttons, whose refusals
// play the reject sound and queue one commentary line.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_crafting {

inline constexpr uint16_t kFieldCraftCostSeeds = 0x1D;
inline constexpr uint16_t kFieldTeamSauceCount = 0xA4;
inline constexpr uint16_t kFieldTeamPasteCount = 0xA5;
inline constexpr uint16_t kFieldTeamSeedsCount = 0xA6;
inline constexpr uint16_t kFieldTeamTearsCount = 0xA7;
inline constexpr uint16_t kFieldDismantleButton = 0xA8;
inline constexpr uint16_t kFieldCraftButton = 0xA9;
inline constexpr uint16_t kFieldCraftCostSauce = 0xAA;
inline constexpr uint16_t kFieldCraftVariationList = 0xAB;
inline constexpr uint16_t kFieldCraftCostPaste = 0xAC;
inline constexpr uint16_t kFieldCraftCostTears = 0xAE;
inline constexpr uint16_t kFieldCraftCancelButton = 0xCA;
inline constexpr uint16_t kFieldCraftDescription = 0x135;
inline constexpr uint16_t kFieldDismantleYieldSeeds = 0x1A8;
inline constexpr uint16_t kFieldDismantleYieldPaste = 0x1A9;
inline constexpr uint16_t kFieldDismantleYieldSauce = 0x1AA;
inline constexpr uint16_t kFieldDismantleYieldTears = 0x1AB;

inline constexpr const char* kRejectSound = "Zarns/HUD/Crafting_Reject";

int NDSPRIMER_CraftCostSeeds(cNDS_Query* pQuery);
int NDSPRIMER_CraftCostSauce(cNDS_Query* pQuery);
int NDSPRIMER_CraftCostPaste(cNDS_Query* pQuery);
int NDSPRIMER_CraftCostTears(cNDS_Query* pQuery);
int NDSPRIMER_TeamSauceCount(cNDS_Query* pQuery);
int NDSPRIMER_TeamPasteCount(cNDS_Query* pQuery);
int NDSPRIMER_TeamSeedsCount(cNDS_Query* pQuery);
int NDSPRIMER_TeamTearsCount(cNDS_Query* pQuery);
int NDSPRIMER_DismantleButton(cNDS_Query* pQuery);
int NDSPRIMER_CraftButton(cNDS_Query* pQuery);
int NDSPRIMER_CraftVariationList(cNDS_Query* pQuery);
int NDSPRIMER_CraftCancelButton(cNDS_Query* pQuery);
int NDSPRIMER_CraftDescription(cNDS_Query* pQuery);
int NDSPRIMER_DismantleYieldSeeds(cNDS_Query* pQuery);
int NDSPRIMER_DismantleYieldPaste(cNDS_Query* pQuery);
int NDSPRIMER_DismantleYieldSauce(cNDS_Query* pQuery);
int NDSPRIMER_DismantleYieldTears(cNDS_Query* pQuery);

// The commentary kind of a refusal: the first of its bits in the order
// 0x04, 0x10, 0x20, 0x40, 0x100, 0x08; -1 when none of them is set.
int32_t RefusalCommentKind(uint32_t uBits);
// A button's colour: grey for 0x400, red for any of 0x7E (and, with the
// delay rule, a delayed equipment), else white.
uint32_t ButtonColour(uint32_t uBits, bool bDelayed);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_crafting
