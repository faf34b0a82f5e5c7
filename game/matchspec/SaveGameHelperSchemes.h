// The save-data accessors of the last deathmatch set-up that need the
// scheme list: the stored set-up (SaveGameHelper::GetLastDeathMatchSetup)
// turned into a scheme, and a scheme stored as the set-up.
#pragma once

#include <cstdint>

#include "game/matchspec/Scheme.h"

namespace SaveGameHelper {

// The listed scheme whose display name is the saved one, with the saved
// round timer, turn time, rounds and teleport-in; a copy of scheme 0 when
// the set-up is missing, unreadable or names no listed scheme. The copy is
// also left in rOut.
Scheme GetLastDeathMatchScheme(Scheme& rOut, uint64_t uGamerCode);
void SetLastDeathMatchScheme(uint64_t uGamerCode, const Scheme& rScheme);

}  // namespace SaveGameHelper
