/*
 * Connects the current creature to the match's gadget manager. Both entry points find the creature
 * through the creature manager, build a fresh parameter block with FillParams and hand it to the
 * gadget manager, one for the regular update and one for an equipment request. The block lives for
 * a single call and is not read back. Missing managers or a missing creature end either call
 * early.
 */
#include "game/creatures/ZarnGadgetLink.h"

#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/GadgetParams.h"
#include "game/tasktree/TaskMan.h"

namespace ZarnGadgetLink {

const char* LeastFormNote() {
  return "Creature gadget link: least form, the current creature runs its gadget and asks for equipment, but applies "
         "none of the gadget's requests (facing, force, velocity, position, camera interest, position tests)";
}

// The movement flags come from the current state alone, without a ground query or a look at a
// pending state. A drowning creature therefore reads as on the ground and in the sea at once.
void FillParams(Zarn& rZarn, GadgetParams& rParams) {
  const int32_t iState = rZarn.GetState();
  const bool bJumping = iState == ZarnState_PreJump || iState == ZarnState_Jumping;
  const bool bFalling = iState == ZarnState_Falling || iState == ZarnState_Blasted;
  const bool bSliding = iState == ZarnState_Sliding || iState == ZarnState_Prawning;
  // Cleared first, so that owner flags not set below do not carry over from whatever the block
  // held.
  rParams.m_OwnerFlags.m_Bits = 0;
  rParams.m_OwnerFlags.Set(GadgetParams::kOwner_OnGround, !bJumping && !bFalling && !bSliding);
  rParams.m_OwnerFlags.Set(GadgetParams::kOwner_Sliding, bSliding);
  rParams.m_OwnerFlags.Set(GadgetParams::kOwner_Jumping, bJumping);
  rParams.m_OwnerFlags.Set(GadgetParams::kOwner_Falling, bFalling);
  rParams.m_OwnerFlags.Set(GadgetParams::kOwner_Walking, iState == ZarnState_Walking);
  rParams.m_OwnerFlags.Set(GadgetParams::kOwner_FirePermitted, true);
  rParams.m_OwnerFlags.Set(GadgetParams::kOwner_InSea, iState == ZarnState_Drowning);
  const TaskMan* pTasks = TaskMan::GetInstance();
  rParams.m_Time = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
  rParams.m_CreatureIndex = rZarn.GetZarnIndex();
  rParams.m_Input.m_CurrentTeamIndex = rZarn.GetTeamIndex();
  rParams.m_Input.m_CurrentUnitIndex = rZarn.GetUnitIndex();
  // A facing of 0 counts as right here.
  rParams.m_Input.m_Facing = rZarn.GetFacing() < 0 ? 0 : 1;
  rParams.m_VehicleIndex = -1;
  rParams.m_OwnerCollisionID = rZarn.GetCollisionID(0);
  // The gadgets take their owner's position in landscape coordinates (y down).
  const CollisionVec2 pos = rZarn.GetLegacyPosition();
  rParams.m_PosX = pos.x;
  rParams.m_PosY = pos.y;
  // The creature reads no movement controls of its own yet: its analog
  // values are the ones its gadget's input record received this tick.
  const GadgetMan* pGadgets = GadgetMan::GetInstance();
  // Without a current gadget the four values are left as the caller's block had them.
  if (const BaseGadget* pGadget = pGadgets != nullptr ? pGadgets->GetCurrentGadget() : nullptr) {
    rParams.m_OwnerValues[GadgetParams::kOwnerValue_Left] = pGadget->GetInputValue(BaseGadget::kInput_Left);
    rParams.m_OwnerValues[GadgetParams::kOwnerValue_Right] = pGadget->GetInputValue(BaseGadget::kInput_Right);
    rParams.m_OwnerValues[GadgetParams::kOwnerValue_Up] = pGadget->GetInputValue(BaseGadget::kInput_Up);
    rParams.m_OwnerValues[GadgetParams::kOwnerValue_Down] = pGadget->GetInputValue(BaseGadget::kInput_Down);
  }
}

void UpdateCurrent() {
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pGadgets == nullptr || pZarns == nullptr || !pGadgets->IsGadgetActive()) return;
  const int32_t iZarn = pZarns->GetCurrentZarn(-1);
  Zarn* pZarn = pZarns->GetZarnEntity(iZarn);
  // The null test comes first, so the in-play question is asked only for an index that has a
  // creature.
  if (pZarn == nullptr || !pZarns->IsInPlay(iZarn)) return;
  GadgetParams params;
  FillParams(*pZarn, params);
  pGadgets->UpdateGadget(params);
}

// Unlike UpdateCurrent this needs neither an active gadget nor a creature in play.
bool RequestCurrentEquip(int32_t iEquip) {
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  const ZarnMan* pZarns = ZarnMan::GetInstance();
  if (pGadgets == nullptr || pZarns == nullptr) return false;
  Zarn* pZarn = pZarns->GetZarnEntity(pZarns->GetCurrentZarn(-1));
  if (pZarn == nullptr) return false;
  GadgetParams params;
  FillParams(*pZarn, params);
  // The creature's own record changes only after the manager accepts, so a refusal leaves it with
  // the equipment it held.
  if (!pGadgets->RequestEquip(iEquip, &params)) return false;
  pZarn->SetCurrentEquip(iEquip);
  return true;
}

}  // namespace ZarnGadgetLink
