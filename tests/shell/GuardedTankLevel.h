// The guarded level of the program tests: the first match (baked into the
// level again) with a sentry gun of each team at the island's ends, an
// attracting and a repelling magnet between them, and a tank in the middle
// that a computer team's creature starts the match in.
#pragma once

#include <string>

#include "tests/shell/ShellProgramRun.h"

namespace guardedtank {

// The island's land runs from x 200 to 1400; the tank stands in the middle.
constexpr float kGunX[2] = {230.0f, 1370.0f};
constexpr float kAttractX = 500.0f;
constexpr float kRepelX = 1100.0f;
constexpr float kTankX = 800.0f;
constexpr float kStandY = -50.0f;

inline std::string PlacedOnGround(const std::string& strIndent) {
  return shelltest::MatchLeaf(strIndent, "PlaceOnGround", "bool", "true");
}

// The guns, the magnets and the tank with the first creature inside; false
// when the text is not as expected.
inline bool GuardTheTank(std::string& s) {
  const size_t uRoundTime = s.find("        RoundTimeMins = uint8");
  if (uRoundTime == std::string::npos) return false;
  const std::string i1 = "            ", i2 = "                ";
  std::string strLists = "        SentryGuns = List\n        {\n" + shelltest::MatchLeaf(i1, "Count", "Size", "2");
  for (int i = 0; i < 2; ++i)
    strLists += i1 + "[" + std::to_string(i) + "] = MatchSentryGun\n" + i1 + "{\n" +
                shelltest::MatchLeaf(i2, "OwningTeam", "int32", std::to_string(i)) +
                shelltest::MatchPointLeaf(i2, "Position", kGunX[i], -20.0f) + PlacedOnGround(i2) + i1 + "}\n";
  strLists += "        }\n        Electromagnets = List\n        {\n" + shelltest::MatchLeaf(i1, "Count", "Size", "2");
  const float afMagnetX[2] = {kAttractX, kRepelX};
  for (int i = 0; i < 2; ++i)
    strLists += i1 + "[" + std::to_string(i) + "] = MatchElectromagnet\n" + i1 + "{\n" +
                shelltest::MatchLeaf(i2, "Attract", "bool", i == 0 ? "true" : "false") +
                shelltest::MatchLeaf(i2, "Everlasting", "bool", "true") +
                shelltest::MatchPointLeaf(i2, "Position", afMagnetX[i], -20.0f) + PlacedOnGround(i2) + i1 + "}\n";
  strLists += "        }\n";
  s.insert(uRoundTime, strLists);
  return shelltest::StandACreatureByAMech(s, 0, kTankX, kTankX, kStandY, true, "1");
}

}  // namespace guardedtank
