/*
 * Clamps the index instead of rejecting it and returns references into a constant table, valid
 * throughout.
 */
#include "game/world/TeamColours.h"

namespace {
const uint32_t kTeamColours[7] = {0xFF616AE1u, 0xFFE09A3Eu, 0xFF26C06Du, 0xFFF34F8Du,
                                  0xFF54E5EEu, 0xFFD7E231u, 0xFFFFFFFFu};
}  // namespace

const uint32_t& GetTeamColour(uint32_t uIndex) { return kTeamColours[uIndex > 6 ? 6 : uIndex]; }
