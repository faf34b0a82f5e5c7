/*
 * Converts between equipment numbers and the XIDs of UI contexts, finds the panel's team, decides
 * whether a gadget in flight blocks a piece of equipment, and writes colours and icons into a
 * query.
 */
#include "game/uicallbacks/NDS_PanelEquip.h"

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Query.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/GadgetMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"

namespace NDS_PanelEquip {

bool IsFlightGadgetKind(int32_t iKind) {
  return iKind == 5 || iKind == 6 || iKind == 7 || iKind == 21 || iKind == 22;
}

// Index 0 means no equipment, so equipment 0 travels as index 1; EquipXID adds the 1 taken off
// here, and the two must stay in step.
int32_t EquipOf(XID context) {
  if (context.GetType() != ES_Types::GAME_EQUIP || context.GetIndex() == 0) return -1;
  return static_cast<int32_t>(context.GetIndex()) - 1;
}

XID EquipXID(int32_t iEquip) { return XID(ES_Types::GAME_EQUIP, static_cast<uint16_t>(iEquip + 1)); }

bool PanelTeam(uint32_t& uTeam) {
  const int32_t iTeam = UICB_Scene_MainGame::GetPanelTeam();
  // On false uTeam is left unwritten, so callers must test the result first.
  if (iTeam < 0 || static_cast<uint32_t>(iTeam) == BaseTurnStats::kNoTeam) return false;
  uTeam = static_cast<uint32_t>(iTeam);
  return true;
}

bool IsBusyForEquip(uint32_t uTeam, int32_t iEquip) {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  const GadgetMan* pGadgets = GadgetMan::GetInstance();
  if (pTurn == nullptr || pGadgets == nullptr || pTurn->GetCurrentTeamIndex() != uTeam) return false;
  if (!IsFlightGadgetKind(pGadgets->GetCurrentGadgetType()) || !pTurn->IsEquipInUse()) return false;
  // While the gadget flies only a change the gadget manager allows is
  // taken; skipping the turn always is.
  return !(iEquip == EquipEnum::kEquip_SkipGo || pGadgets->IsSelectAllowed());
}

// White, 0xFFFFFFFF, is stored as -1; the flag, not the value, tells that a colour was given.
void SetColour(cNDS_Query& query, uint32_t uPacked) {
  query.m_ColourCode = static_cast<int32_t>(uPacked);
  query.m_bColourCodeSet = true;
}

void SetIcon(cNDS_Query& query, uint16_t uIcon) {
  query.SetTexture(XID(cNDS_Query::kTextureType, uIcon == 0 ? cNDS_Query::kBlankTextureIndex : uIcon));
}

}  // namespace NDS_PanelEquip
