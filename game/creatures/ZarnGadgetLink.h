// The current creature's side of the gadget machinery, in its least form:
// once per logic tick it fills the gadget parameters from the current
// creature (owner indices, position, velocity-free state, facing and the
// ground, jump and fall flags) and runs the gadget manager's update, and it
// asks the manager for equipment on the creature's behalf. The creature
// applies none of the requests its gadget writes back (facing, force,
// velocity, position, camera interest, position tests).
#pragma once

#include <cstdint>

struct GadgetParams;
class Zarn;

namespace ZarnGadgetLink {

// The start-up log's line for this least form.
const char* LeastFormNote();
// The creature's owner part of the parameters.
void FillParams(Zarn& rZarn, GadgetParams& rParams);
// The per-tick step for the current creature; nothing without a gadget
// manager, a current creature or a creature in play.
void UpdateCurrent();
// Asks the gadget manager to make the equipment current for the current
// creature, which then holds it as its current equipment; false when refused
// or when there is no current creature.
bool RequestCurrentEquip(int32_t iEquip);

}  // namespace ZarnGadgetLink
