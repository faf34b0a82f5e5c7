// What the front-end program tests drive the running program with: a
// navigation code pressed and released as a logic tick of a frame gives it
// (with the game's display current, as the program's frames have it), and
// the lines their runs write looked up.
#pragma once

#include <string>
#include <vector>

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"

namespace shelltest {

inline void PressNavigation(int32_t iCode) {
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  XDisplayBase* pGame = pDisplays->GetCurrent() ? nullptr : pDisplays->FindByName("Game");
  const bool bBegun = pGame && pDisplays->BeginDisplay(pGame->GetId()) == 0;
  cVI2_Navigation& nav = cVI2_2DSystem::GetInstance()->GetNavigation();
  nav.DispatchNavigation(iCode, true, 1.0f, 0);
  nav.DispatchNavigation(iCode, false, 0.0f, 0);
  if (bBegun) pDisplays->EndDisplay();
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& strLine) {
  for (const std::string& s : lines)
    if (s == strLine) return true;
  return false;
}

}  // namespace shelltest
