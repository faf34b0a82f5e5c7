// What the key-scripted program tests share: a key pressed and let go as
// key script lines, and a team of the first match's text made a person's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace shelltest {

// A key pressed at a tick and let go at another, as key script lines.
inline std::string KeyScriptedPress(unsigned uKey, uint32_t uDown, uint32_t uUp) {
  return std::to_string(uDown) + " " + std::to_string(uKey) + " down\n" + std::to_string(uUp) + " " +
         std::to_string(uKey) + " up\n";
}

// The team of the computer character becomes a person's (its character
// empty); where its entry was, or npos when no team has it.
inline size_t TakeOutTheComputerCharacter(std::string& s, const std::string& strCharacter) {
  const std::string strAI = "Value = \"" + strCharacter + "\";";
  const size_t uAI = s.find(strAI);
  if (uAI != std::string::npos) s.replace(uAI, strAI.size(), "Value = \"\";");
  return uAI;
}

// The opening team (the second in the file, "Tapezarn"'s) becomes a
// person's, with each of its equipment entries given in place of another.
// False when the match file is not as expected.
inline bool MakeTheOpeningTeamAPersons(std::string& s,
                                       const std::vector<std::pair<std::string, std::string>>& swaps) {
  const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
  const size_t uAI = TakeOutTheComputerCharacter(s, "Tapezarn");
  if (uAI == std::string::npos || uSecondTeam == std::string::npos || uAI < uSecondTeam) return false;
  for (const auto& [strFrom, strTo] : swaps) {
    const std::string strEntry = "Value = \"" + strFrom + "\";";
    const size_t uAt = s.find(strEntry, uSecondTeam);
    if (uAt == std::string::npos || uAt > uAI) return false;
    s.replace(uAt, strEntry.size(), "Value = \"" + strTo + "\";");
  }
  return true;
}

}  // namespace shelltest
