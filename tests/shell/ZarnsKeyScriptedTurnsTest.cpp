// A person's turn as `zarns` plays it, off screen: the first match's opening
// team is played by a person (its computer character taken out of the
// match file and the level baked again with that set-up, the game's own
// way of a local player's team), armed with a shotgun and a ninja rope in
// place of its grenades and its skip. A key script plays the person's
// first turn through the keyboard's road, as the default bindings read it:
// F2 takes the shotgun (F7 the rope), a tap of Right turns the creature
// towards the other team, Up or Down aims, Space fires. Two runs side by
// side, each stopped once its last picture is written:
//  - the shotgun: its bullet's tracer is drawn as a line record of the
//    primitive layers in the frame after the shot and in none before it, a
//    pale yellow dash in the sky, and the frame is the golden picture
//    (tests/shell/golden/KeyScriptedShotgunTick001110.png);
//  - the rope: fired down at the land from the hut's roof, it is drawn as
//    its textured ribbon from the grapple on the land to the creature (the
//    rope's brown braid covers a strip of the picture that was sky before)
//    and matches its golden picture (KeyScriptedRopeTick001130.png).
// (GoldenPicture.h says how a golden picture is refreshed.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// Engine key codes (PC scan codes) the default bindings read.
constexpr unsigned kKeyF2 = 0x3C, kKeyF7 = 0x41, kKeyRight = 0xCD, kKeyUp = 0xC8, kKeyDown = 0xD0, kKeySpace = 0x39;

std::string KeyScriptedPictureName(uint32_t uTick) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "Tick%06u.png", uTick);
  return szName;
}

// The opening team (the second in the file, "Tapezarn"'s) becomes a
// person's, with the shotgun and the ninja rope in place of its grenades
// and its skip. False when the match file is not as expected.
bool MakeTheOpeningTeamAPersonsWithAGunAndARope(std::string& s) {
  const std::string strAI = "Value = \"Tapezarn\";";
  const size_t uAI = s.find(strAI);
  const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
  if (uAI == std::string::npos || uSecondTeam == std::string::npos || uAI < uSecondTeam) return false;
  s.replace(uAI, strAI.size(), "Value = \"\";");
  for (const auto& [strFrom, strTo] : {std::pair<std::string, std::string>{"Grenade", "Shotgun"}, {"SkipGo", "NinjaRope"}}) {
    const std::string strEntry = "Value = \"" + strFrom + "\";";
    const size_t uAt = s.find(strEntry, uSecondTeam);
    if (uAt == std::string::npos || uAt > uAI) return false;
    s.replace(uAt, strEntry.size(), "Value = \"" + strTo + "\";");
  }
  return true;
}

struct KeyScriptedRun {
  bool bReady = false;
  RunResult run;
  fs::path pictures;
};

// The person's first turn (it starts at about tick 880) played by the key
// script, with pictures of the ticks; the run is asked to stop once the
// last is written.
KeyScriptedRun RunThePersonsTurn(const ScratchData& data, const std::string& strKeys,
                                 const std::vector<uint32_t>& ticks) {
  KeyScriptedRun result;
  if (!shelltest::EditFirstMatchAndRebake(data.Data(), MakeTheOpeningTeamAPersonsWithAGunAndARope)) return result;
  result.bReady = true;
  data.Write("keys.txt", strKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  result.pictures = data.User() / "zarns" / "Screenshots";
  std::string strTicks;
  for (uint32_t uTick : ticks) strTicks += (strTicks.empty() ? "" : ",") + std::to_string(uTick);
  const std::string strLast = "as " + KeyScriptedPictureName(ticks.back());
  result.run = data.RunUntil({"/KEYSCRIPT:" + (data.Data() / "keys.txt").string(), "/SCREENSHOTTICKS:" + strTicks},
                             {"LP_NUM_THREADS=2"}, 900.0, [&](const std::string& strOutput) {
                               return strOutput.find(strLast) != std::string::npos;
                             });
  return result;
}

// A key pressed at a tick and let go at another, as key script lines.
std::string KeyScriptedPress(unsigned uKey, uint32_t uDown, uint32_t uUp) {
  return std::to_string(uDown) + " " + std::to_string(uKey) + " down\n" + std::to_string(uUp) + " " +
         std::to_string(uKey) + " up\n";
}

// The primitive records' line the log gives before the picture of the
// tick: "The frame pictured drew N primitive records (...)".
std::string RecordsOfThePicture(const std::string& strLog, uint32_t uTick) {
  const size_t uPicture = strLog.find("as " + KeyScriptedPictureName(uTick));
  if (uPicture == std::string::npos) return std::string();
  const size_t uRecords = strLog.rfind("The frame pictured drew ", uPicture);
  if (uRecords == std::string::npos) return std::string();
  return strLog.substr(uRecords, strLog.find('\n', uRecords) - uRecords);
}

// Pixels of the tracer's pale yellow above the island's welcome text (whose
// glow is of the same colour): the upper 390 rows of the 800 x 600 screen.
size_t CountTracerYellowInTheSky(const goldentest::Picture& picture) {
  size_t uCount = 0;
  for (unsigned y = 0; y < 390 && y < picture.uHeight; ++y)
    for (unsigned x = 0; x < picture.uWidth; ++x) {
      const unsigned c = picture.RGB(x, y);
      uCount += ((c >> 16) > 230 && ((c >> 8) & 0xFF) > 190 && (c & 0xFF) < 170) ? 1u : 0u;
    }
  return uCount;
}

// Pixels of the rope's braid: a mid brown, much redder than blue.
size_t CountRopeBrown(const goldentest::Picture& picture) {
  size_t uCount = 0;
  for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) {
    const int r = picture.rgba[i], g = picture.rgba[i + 1], b = picture.rgba[i + 2];
    uCount += (r - b > 60 && r >= 130 && r <= 200 && g >= 90 && g <= 160) ? 1u : 0u;
  }
  return uCount;
}

constexpr int kKeyScriptedChannelTolerance = 8;
constexpr double kKeyScriptedMostDifferingShare = 0.01;

TEST(ZarnsKeyScriptedTurnsTest, APersonsShotgunAndRopeTurnsAreDrawnAsTheirGoldenPictures) {
  ScratchData gunData("key_scripted_shotgun");
  ScratchData ropeData("key_scripted_rope");
  // The gun aimed up over the island towards the other team; the rope a little
  // down, onto the land beyond the hut.
  const std::string strGunKeys = "# tick key state\n" + KeyScriptedPress(kKeyF2, 950, 956) + KeyScriptedPress(kKeyRight, 1000, 1003) +
                                 KeyScriptedPress(kKeyUp, 1010, 1040) + KeyScriptedPress(kKeySpace, 1100, 1106);
  const std::string strRopeKeys = "# tick key state\n" + KeyScriptedPress(kKeyF7, 950, 956) + KeyScriptedPress(kKeyRight, 1000, 1003) +
                                  KeyScriptedPress(kKeyDown, 1010, 1030) + KeyScriptedPress(kKeySpace, 1100, 1106);
  const std::vector<uint32_t> gunTicks = {1030, 1110};
  const std::vector<uint32_t> ropeTicks = {1030, 1130};
  std::unique_ptr<KeyScriptedRun> pRope;
  std::thread ropeThread(
      [&] { pRope = std::make_unique<KeyScriptedRun>(RunThePersonsTurn(ropeData, strRopeKeys, ropeTicks)); });
  const KeyScriptedRun gun = RunThePersonsTurn(gunData, strGunKeys, gunTicks);
  ropeThread.join();

  {
    SCOPED_TRACE("shotgun");
    ASSERT_TRUE(gun.bReady) << "the level could not be baked with a person's team";
    ASSERT_FALSE(gun.run.bHung) << gun.run.HowFar();
    const std::string& strLog = gun.run.strOutput;
    for (const char* pszLine : {"Key script: key 60 down at tick 950", "Key script: key 57 down at tick 1100",
                                "ZarnPoser: creature 4 holds its Shotgun", "BaseGadget: creature 4 (team 1) uses Shotgun"})
      EXPECT_NE(strLog.find(pszLine), std::string::npos) << pszLine << "\n" << strLog;
    // The person's team fired it, in the person's turn: the computer's
    // team had not yet played.
    EXPECT_EQ(strLog.find("(team 0) uses"), std::string::npos) << strLog;
    const std::string strAimed = RecordsOfThePicture(strLog, gunTicks[0]);
    const std::string strFired = RecordsOfThePicture(strLog, gunTicks[1]);
    ASSERT_FALSE(strAimed.empty()) << strLog;
    ASSERT_FALSE(strFired.empty()) << strLog;
    EXPECT_EQ(strAimed.find(" line "), std::string::npos) << strAimed;
    EXPECT_NE(strFired.find(" line "), std::string::npos) << "no tracer in the frame of the shot: " << strFired;
    goldentest::Picture aimed, fired;
    ASSERT_TRUE(goldentest::ReadPicture(gun.pictures / KeyScriptedPictureName(gunTicks[0]), aimed)) << strLog;
    ASSERT_TRUE(goldentest::ReadPicture(gun.pictures / KeyScriptedPictureName(gunTicks[1]), fired)) << strLog;
    EXPECT_EQ(CountTracerYellowInTheSky(aimed), 0u);
    EXPECT_GT(CountTracerYellowInTheSky(fired), 15u);
    goldentest::ExpectGoldenPicture(gun.pictures / KeyScriptedPictureName(gunTicks[1]),
                                    "KeyScriptedShotgunTick001110.png", "shotgun", kKeyScriptedChannelTolerance,
                                    kKeyScriptedMostDifferingShare);
  }
  {
    SCOPED_TRACE("rope");
    ASSERT_TRUE(pRope && pRope->bReady) << "the level could not be baked with a person's team";
    ASSERT_FALSE(pRope->run.bHung) << pRope->run.HowFar();
    const std::string& strLog = pRope->run.strOutput;
    for (const char* pszLine : {"Key script: key 65 down at tick 950", "BaseGadget: creature 4 (team 1) uses NinjaRope"})
      EXPECT_NE(strLog.find(pszLine), std::string::npos) << pszLine << "\n" << strLog;
    EXPECT_EQ(strLog.find("NinjaRopeGraphicsMan: a rope point is not a finite number"), std::string::npos);
    goldentest::Picture before, onTheRope;
    ASSERT_TRUE(goldentest::ReadPicture(pRope->pictures / KeyScriptedPictureName(ropeTicks[0]), before)) << strLog;
    ASSERT_TRUE(goldentest::ReadPicture(pRope->pictures / KeyScriptedPictureName(ropeTicks[1]), onTheRope)) << strLog;
    // The ribbon is some 230 pixels long and 6 wide on this screen.
    EXPECT_GT(CountRopeBrown(onTheRope), CountRopeBrown(before) + 800);
    goldentest::ExpectGoldenPicture(pRope->pictures / KeyScriptedPictureName(ropeTicks[1]),
                                    "KeyScriptedRopeTick001130.png", "rope", kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
  }
}

}  // namespace
