/*
 * Decides from the chained equipment's id and its deployed state whether the movement gadget's own
 * input is frozen; equipment not listed in the switch never freezes it.
 */
#include "game/gadgets/GadgetChainBlock.h"

#include "game/equipment/EquipEnum.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/GadgetParams.h"

bool GadgetChainBlock::IsInputBlocked(const BaseGadget& rGadget, const GadgetParams& rParams) {
  using namespace EquipEnum;
  const int32_t iEquip = rGadget.GetChainedEquipID();
  const bool bDeployed = rGadget.IsChainedGadgetDeployed();
  switch (iEquip) {
    case kEquip_Girder:
    case kEquip_AirStrike:
    case kEquip_BunkerBuster:
    case kEquip_Teleport:
    case kEquip_DemonStrike:
    case kEquip_TripleBunkerBuster:
    case kEquip_SafeTeleport:
    case kEquip_MineStrike:
    case kEquip_MegaBunkerBuster:
    case kEquip_GirderGirth:
      return !bDeployed;
    case kEquip_SuperSheep:
    case kEquip_SuperFlatulenceSheep:
      // One permission is enough to free the input: a deployed sheep with only MoveB set gives
      // false, as does a sheep not yet deployed.
      return bDeployed && !rParams.m_InputFlags.Get(GadgetParams::kInput_MoveA) &&
             !rParams.m_InputFlags.Get(GadgetParams::kInput_MoveB) &&
             !rParams.m_InputFlags.Get(GadgetParams::kInput_MoveC);
    default:
      return false;
  }
}
