/*
 * Turns the stored deathmatch set-up into a scheme and back, with the display name as the link
 * between the two. The name and four option values travel this way; the other options come from
 * the listed scheme of that name.
 */
#include "game/matchspec/SaveGameHelperSchemes.h"

#include <cstring>

#include "game/matchspec/SchemeMan.h"
#include "game/saves/SaveGameHelper.h"

Scheme SaveGameHelper::GetLastDeathMatchScheme(Scheme& rOut, uint64_t uGamerCode) {
  DeathMatchSetup setup;
  if (GetLastDeathMatchSetup(uGamerCode, setup) >= 0) {
    for (uint32_t i = 0; i < SchemeMan::GetNumSchemes(); ++i) {
      if (std::strcmp(SchemeMan::GetSchemeDisplayName(i).c_str(), setup.Name.c_str()) != 0) continue;
      // CopyScheme clones the tree, so the saved values set below do not reach the listed scheme.
      rOut = SchemeMan::CopyScheme(i);
      rOut.SetRoundTimer(static_cast<uint8_t>(setup.uRoundTime));
      rOut.SetTurnTime(static_cast<uint8_t>(setup.uTurnTime));
      rOut.SetNumberOfRounds(static_cast<uint8_t>(setup.uRoundsToWin));
      rOut.SetTeleportIn(setup.uTeleportIn != 0);
      return rOut;
    }
  }
  rOut = SchemeMan::CopyScheme(0);
  return rOut;
}

void SaveGameHelper::SetLastDeathMatchScheme(uint64_t uGamerCode, const Scheme& rScheme) {
  DeathMatchSetup setup;
  setup.Name = rScheme.GetDisplayName();
  setup.uRoundTime = rScheme.GetRoundTimer();
  setup.uTurnTime = rScheme.GetTurnTime();
  setup.uRoundsToWin = rScheme.GetNumberOfRounds();
  setup.uTeleportIn = rScheme.GetTeleportIn() ? 1u : 0u;
  SetLastDeathMatchSetup(uGamerCode, setup);
}
