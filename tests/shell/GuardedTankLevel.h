// The guarded level of the program tests: the first match (baked into the
// level again) with a sentry gun of each team at the island's ends, an
// attracting and a repelling magnet between them, and a tank in the middle
// that a computer team's creature starts the match in.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace guardedtank {

// The island's land runs from x 200 to 1400; the tank stands in the middle.
// The west gun stands on the land between the first team's creature at the
// island's end and the hut (a gun dropped on a creature rides on its head).
constexpr float kGunX[2] = {270.0f, 1370.0f};
constexpr float kAttractX = 500.0f;
constexpr float kRepelX = 1100.0f;
constexpr float kTankX = 800.0f;
constexpr float kStandY = -50.0f;

inline std::string PlacedOnGround(const std::string& strIndent) {
  return shelltest::MatchLeaf(strIndent, "PlaceOnGround", "bool", "true");
}

// The match's list of laid sentry guns, (team, x) each, set down on the
// land below their places.
inline std::string LaidGuns(const std::vector<std::pair<int, float>>& guns) {
  const std::string i1 = "            ", i2 = "                ";
  std::string strList =
      "        SentryGuns = List\n        {\n" + shelltest::MatchLeaf(i1, "Count", "Size", std::to_string(guns.size()));
  for (size_t i = 0; i < guns.size(); ++i)
    strList += i1 + "[" + std::to_string(i) + "] = MatchSentryGun\n" + i1 + "{\n" +
               shelltest::MatchLeaf(i2, "OwningTeam", "int32", std::to_string(guns[i].first)) +
               shelltest::MatchPointLeaf(i2, "Position", guns[i].second, -20.0f) + PlacedOnGround(i2) + i1 + "}\n";
  return strList + "        }\n";
}

// The match's two everlasting magnets, the attracting one west of the tank.
inline std::string LaidMagnets() {
  const std::string i1 = "            ", i2 = "                ";
  std::string strList = "        Electromagnets = List\n        {\n" + shelltest::MatchLeaf(i1, "Count", "Size", "2");
  const float afMagnetX[2] = {kAttractX, kRepelX};
  for (int i = 0; i < 2; ++i)
    strList += i1 + "[" + std::to_string(i) + "] = MatchElectromagnet\n" + i1 + "{\n" +
               shelltest::MatchLeaf(i2, "Attract", "bool", i == 0 ? "true" : "false") +
               shelltest::MatchLeaf(i2, "Everlasting", "bool", "true") +
               shelltest::MatchPointLeaf(i2, "Position", afMagnetX[i], -20.0f) + PlacedOnGround(i2) + i1 + "}\n";
  return strList + "        }\n";
}

// The guns, the magnets and the tank with the first creature inside; false
// when the text is not as expected.
inline bool GuardTheTank(std::string& s) {
  const size_t uRoundTime = s.find("        RoundTimeMins = uint8");
  if (uRoundTime == std::string::npos) return false;
  s.insert(uRoundTime, LaidGuns({{0, kGunX[0]}, {1, kGunX[1]}}) + LaidMagnets());
  return shelltest::StandACreatureByAMech(s, 0, kTankX, kTankX, kStandY, true, "1");
}

// The guarded level with one laid gun, the first team's at the west end,
// and the opening (second) team armed with the sentry gun and the
// ingredients that craft it into its KX7 variant; false when the text is
// not as expected.
inline bool GuardTheTankWithAKX7(std::string& s) {
  const size_t uRoundTime = s.find("        RoundTimeMins = uint8");
  if (uRoundTime == std::string::npos) return false;
  s.insert(uRoundTime, LaidGuns({{0, kGunX[0]}}) + LaidMagnets());
  // The match's ingredients, after its last entry.
  const size_t uEnd = s.find("    }\n    m_Final = Final;");
  if (uEnd == std::string::npos) return false;
  const std::string i0 = "        ";
  s.insert(uEnd, shelltest::MatchLeaf(i0, "SpecialSauce", "uint8", "20") +
                     shelltest::MatchLeaf(i0, "DonkeyPaste", "uint8", "20") +
                     shelltest::MatchLeaf(i0, "TearsOfAZarn", "uint8", "20"));
  const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
  if (uSecondTeam == std::string::npos) return false;
  if (!shelltest::ArmTheTeamWith(s, uSecondTeam, std::string::npos, "SentryGun")) return false;
  return shelltest::StandACreatureByAMech(s, 0, kTankX, kTankX, kStandY, true, "1");
}

// The text of the copy's file with each of the edits (from, to) made once;
// false when one of the texts is missing.
inline bool EditDataFile(const std::filesystem::path& file,
                         const std::vector<std::pair<std::string, std::string>>& edits) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  for (const auto& [strFrom, strTo] : edits) {
    const size_t uAt = s.find(strFrom);
    if (uAt == std::string::npos) return false;
    s.replace(uAt, strFrom.size(), strTo);
  }
  std::ofstream(file) << s;
  return true;
}

// The copy of the data with the KX7 level: the computer players may set
// sentry guns down and craft them into their KX7 variant (the shipped
// weights leave both out), and the opening team's character always saves
// its crafting token; false when a text is not as expected.
inline bool PrepareTheKX7Level(const std::filesystem::path& root) {
  const std::filesystem::path ai = root / "Scripts" / "AI";
  return EditDataFile(ai / "WeaponPriorityWeights.txt",
                      {{"SentryGunWeight = 0.0;", "SentryGunWeight = 60.0;"},
                       {"KX7SentryGunWeight = 0.0;", "KX7SentryGunWeight = 60.0;"}}) &&
         EditDataFile(ai / "CpuCharacter.txt", {{"ChanceToCraft = 0.5;", "ChanceToCraft = 1.0;"},
                                                {"ChanceToDismantle = 0.1;", "ChanceToDismantle = 0.0;"}}) &&
         shelltest::EditFirstMatchAndRebake(root, &GuardTheTankWithAKX7);
}

}  // namespace guardedtank
