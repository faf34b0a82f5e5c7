// What the movement gadgets (jet pack, parachute, ninja rope) share while
// another gadget is chained to them: the rule that freezes their own input,
// and the owner's analog movement values.
#pragma once

#include <cstdint>

class BaseGadget;
struct GadgetParams;

namespace GadgetChainBlock {

// The movement gadget takes no input while a chained targeting gadget
// (girders, strikes, teleports) has not deployed yet, or while a chained
// super sheep flies (deployed, with none of the movement permissions set).
bool IsInputBlocked(const BaseGadget& rGadget, const GadgetParams& rParams);

// A channel of a gadget's input record shows a press (edge bits).
inline bool IsPressed(uint8_t uState) { return (uState & 0xA0) != 0; }

}  // namespace GadgetChainBlock
