// What the front-end program tests drive the running program with: a
// navigation code pressed and released as a logic tick of a frame gives it
// (with the game's display current, as the program's frames have it), and
// the lines their runs write looked up.
#pragma once

#include <fstream>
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

// A front-end run's lines for the test to read, then whether the log
// named an item kind the scene loader does not know.
inline void WriteRunLines(const char* pszOut, const std::vector<std::string>& lines,
                          const std::string& strLog, const std::string& strMore = {}) {
  std::ofstream out(pszOut);
  for (const std::string& strLine : lines) out << strLine << "\n";
  if (!strMore.empty()) out << strMore << "\n";
  out << (strLog.find("Unable to create Node") == std::string::npos ? "NO UNKNOWN NODE" : "AN UNKNOWN NODE")
      << "\n";
}

// The run's lines, and all of them in one text for the failure messages.
inline std::vector<std::string> ReadRunLines(const char* pszOut, std::string& strAll) {
  std::vector<std::string> lines;
  std::ifstream in(pszOut);
  for (std::string strLine; std::getline(in, strLine);) lines.push_back(strLine);
  strAll.clear();
  for (const std::string& s : lines) strAll += s + "\n";
  return lines;
}

inline bool HasLine(const std::vector<std::string>& lines, const std::string& strLine) {
  for (const std::string& s : lines)
    if (s == strLine) return true;
  return false;
}

}  // namespace shelltest
