// The team colour palette: seven 32-bit ARGB colours; an index above 6
// reads entry 6 (white).
#pragma once

#include <cstdint>

const uint32_t& GetTeamColour(uint32_t uIndex);
