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
//    (tests/shell/golden/KeyScriptedShotgunTick001110.png), off screen and
//    in a window (Xvfb) alike;
//  - the rope: fired down at the land from the hut's roof, it is drawn as
//    its textured ribbon from the grapple on the land to the creature (the
//    rope's brown braid covers a strip of the picture that was sky before)
//    and matches its golden picture (KeyScriptedRopeTick001130.png).
// A third run plays a person's team of one frail creature to the match's
// end, which fades the screen to black before play is left; a fourth opens
// a drop-down of the GUI's test menu with the person's Down key; a fifth
// pair plays the person's turn through the HUD's weapons panel and pause
// menu; a sixth fires a bazooka, its trail, fireball and smoke pictured; a
// seventh records matches whose bazooka turn is shown again (an instant
// replay) and plays each recording back to the same sums at every tick.
// (GoldenPicture.h says how a golden picture is refreshed.)
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/CursorArrow.h"
#include "tests/shell/DrawnTicksRun.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/PlaybackFindings.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/TickSumLines.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using shelltest::KeyScriptedPress;
using shelltest::TakeOutTheComputerCharacter;
using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// Engine key codes (PC scan codes) the default bindings read.
constexpr unsigned kKeyF1 = 0x3B, kKeyF2 = 0x3C, kKeyF7 = 0x41, kKeyRight = 0xCD, kKeyUp = 0xC8, kKeyDown = 0xD0, kKeySpace = 0x39,
                   kKeyLeft = 0xCB;

std::string KeyScriptedPictureName(uint32_t uTick) {
  char szName[32];
  std::snprintf(szName, sizeof(szName), "Tick%06u.png", uTick);
  return szName;
}

// ... with the shotgun and the ninja rope in place of its grenades and its
// skip.
bool MakeTheOpeningTeamAPersonsWithAGunAndARope(std::string& s) {
  return shelltest::MakeTheOpeningTeamAPersons(s, {{"Grenade", "Shotgun"}, {"SkipGo", "NinjaRope"}});
}

// ... with phone batteries in place of its grenades.
bool MakeTheOpeningTeamAPersonsWithBatteries(std::string& s) {
  return shelltest::MakeTheOpeningTeamAPersons(s, {{"Grenade", "DodgyPhoneBattery"}});
}

// ... with air strikes in place of its grenades.
bool MakeTheOpeningTeamAPersonsWithAirStrikes(std::string& s) {
  return shelltest::MakeTheOpeningTeamAPersons(s, {{"Grenade", "AirStrike"}});
}

// ... with bunker busters in place of its grenades.
bool MakeTheOpeningTeamAPersonsWithBunkerBusters(std::string& s) {
  return shelltest::MakeTheOpeningTeamAPersons(s, {{"Grenade", "BunkerBuster"}});
}

// The opening team becomes a person's of one creature with 1 of health:
// its own bazooka's blast ends the match. False when the match file is not
// as expected.
bool MakeTheOpeningTeamOneFrailPerson(std::string& s) {
  const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
  const size_t uAI = TakeOutTheComputerCharacter(s, "Tapezarn");
  if (uAI == std::string::npos || uSecondTeam == std::string::npos || uAI < uSecondTeam) return false;
  return shelltest::MakeTheOpeningTeamOneFrailCreature(s);
}

struct KeyScriptedRun {
  bool bReady = false;
  RunResult run;
  fs::path pictures;
};

// The person's first turn (it starts at about tick 880) played by the key
// script, with pictures of the ticks; the run ends by itself in the frame
// that writes the last ("/QUITAFTERSHOTS"), so its log ends at the same
// tick on every run. Told to go to the end, it plays on to the match's end
// instead.
KeyScriptedRun RunThePersonsTurn(const ScratchData& data, const std::string& strKeys,
                                 const std::vector<uint32_t>& ticks,
                                 bool (*pfnEdit)(std::string&) = MakeTheOpeningTeamAPersonsWithAGunAndARope,
                                 const std::string& strExtraArg = std::string(), bool bToTheEnd = false,
                                 const std::vector<std::string>& extraEnv = {},
                                 const std::vector<std::string>& moreArgs = {}) {
  KeyScriptedRun result;
  if (!shelltest::EditFirstMatchAndRebake(data.Data(), pfnEdit)) return result;
  result.bReady = true;
  data.Write("keys.txt", strKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  result.pictures = data.User() / "zarns" / "Screenshots";
  std::string strTicks;
  for (uint32_t uTick : ticks) strTicks += (strTicks.empty() ? "" : ",") + std::to_string(uTick);
  // Only the frames just before the pictures are drawn: the same pictures
  // (DrawnTicksRun.h says why).
  std::vector<std::string> args = {"/KEYSCRIPT:" + (data.Data() / "keys.txt").string(), "/SCREENSHOTTICKS:" + strTicks,
                                   "/DRAWNBEFORESHOTS:" + std::to_string(shelltest::kDrawnBeforePictures)};
  if (!strExtraArg.empty()) args.push_back(strExtraArg);
  args.insert(args.end(), moreArgs.begin(), moreArgs.end());
  if (!bToTheEnd) args.push_back("/QUITAFTERSHOTS");
  std::vector<std::string> env = {"LP_NUM_THREADS=2"};
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  result.run = data.Run(args, env, 900.0);
  return result;
}

// The last line starting with the words that the log gives before the
// picture of the tick.
std::string LineBeforeThePicture(const std::string& strLog, uint32_t uTick, const std::string& strStart) {
  const size_t uPicture = strLog.find("as " + KeyScriptedPictureName(uTick));
  if (uPicture == std::string::npos) return std::string();
  const size_t uLine = strLog.rfind(strStart, uPicture);
  if (uLine == std::string::npos) return std::string();
  return strLog.substr(uLine, strLog.find('\n', uLine) - uLine);
}
// The primitive records' line: "The frame pictured drew N primitive
// records (...)".
std::string RecordsOfThePicture(const std::string& strLog, uint32_t uTick) {
  return LineBeforeThePicture(strLog, uTick, "The frame pictured drew ");
}
// The water's wave clock: "The frame pictured has the waves at N ms".
std::string WavesOfThePicture(const std::string& strLog, uint32_t uTick) {
  return LineBeforeThePicture(strLog, uTick, "The frame pictured has the waves at ");
}

// Pixels of the tracer's pale yellow in the sky between the island's label
// (whose glow is of the same colour, in rows 160 to 230) and the plates:
// rows 240 to 389 of the 800 x 600 screen.
// Their places (row by row, as y * width + x).
std::vector<size_t> TracerYellowInTheSky(const goldentest::Picture& picture) {
  std::vector<size_t> places;
  for (unsigned y = 240; y < 390 && y < picture.uHeight; ++y)
    for (unsigned x = 0; x < picture.uWidth; ++x) {
      const unsigned c = picture.RGB(x, y);
      if ((c >> 16) > 230 && ((c >> 8) & 0xFF) > 190 && (c & 0xFF) < 170)
        places.push_back(size_t{y} * picture.uWidth + x);
    }
  return places;
}
size_t CountTracerYellowInTheSky(const goldentest::Picture& picture) {
  return TracerYellowInTheSky(picture).size();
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

// The shotgun's turn is also played in a window (Xvfb), whose picture is
// held to the same golden picture and shows the same tracer.
TEST(ZarnsKeyScriptedTurnsTest, APersonsShotgunAndRopeTurnsAreDrawnAsTheirGoldenPictures) {
  ScratchData gunData("key_scripted_shotgun");
  ScratchData gunWindowData("key_scripted_shotgun_window");
  ScratchData ropeData("key_scripted_rope");
  test_support::XvfbServer server;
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
  std::unique_ptr<KeyScriptedRun> pGunWindow;
  std::thread windowThread;
  if (server.IsRunning())
    windowThread = std::thread([&] {
      pGunWindow = std::make_unique<KeyScriptedRun>(RunThePersonsTurn(
          gunWindowData, strGunKeys, gunTicks, MakeTheOpeningTeamAPersonsWithAGunAndARope, "/WIN", false,
          {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, {"/W:800", "/H:600"}));
    });
  const KeyScriptedRun gun = RunThePersonsTurn(gunData, strGunKeys, gunTicks);
  ropeThread.join();
  if (windowThread.joinable()) windowThread.join();

  // The fired frame's tracer in each run (off screen first).
  std::vector<std::vector<size_t>> tracers;
  for (const KeyScriptedRun* pGun : std::vector<const KeyScriptedRun*>{&gun, pGunWindow.get()}) {
    if (pGun == nullptr) continue;  // no X server (said below)
    const bool bWindow = pGun == pGunWindow.get();
    const KeyScriptedRun& gun = *pGun;
    SCOPED_TRACE(bWindow ? "shotgun in a window" : "shotgun off screen");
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
    tracers.push_back(TracerYellowInTheSky(fired));
    if (bWindow) {
      EXPECT_NE(strLog.find("Qt started on platform \"xcb\""), std::string::npos) << strLog;
    }
    goldentest::ExpectGoldenPicture(gun.pictures / KeyScriptedPictureName(gunTicks[1]),
                                    "KeyScriptedShotgunTick001110.png", bWindow ? "shotgun-window" : "shotgun",
                                    kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
  }
  // The tracer's speed and length are drawn at random on the frames'
  // side: on repeatable frames the draws start from the same seed in every
  // run, so the two runs' tracers cover the very same pixels.
  if (tracers.size() == 2) {
    EXPECT_EQ(tracers[0], tracers[1])
        << "the shotgun's tracer is drawn differently off screen and in a window (" << tracers[0].size()
        << " and " << tracers[1].size() << " pixels)";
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
  if (!pGunWindow) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the shotgun's window frame is not compared";
}

// A person's phone battery: F6 takes it (its row of the weapons panel), a
// tap of Right turns the creature towards the other team, Up aims and a
// held Space throws it; once its fuse has run out it shocks a chain of the
// nearest creatures and objects, each link's damage dealt together after
// the last.
TEST(ZarnsKeyScriptedTurnsTest, APersonsPhoneBatteryThrownTowardsTheOtherTeamShocksItsChain) {
  ScratchData data("key_scripted_battery");
  constexpr unsigned kKeyF6 = 0x40;
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyF6, 950, 956) +
                              KeyScriptedPress(kKeyRight, 1000, 1003) + KeyScriptedPress(kKeyUp, 1010, 1030) +
                              KeyScriptedPress(kKeySpace, 1100, 1120);
  const KeyScriptedRun run = RunThePersonsTurn(data, strKeys, {1500}, MakeTheOpeningTeamAPersonsWithBatteries);
  ASSERT_TRUE(run.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  const std::string& strLog = run.run.strOutput;
  EXPECT_NE(strLog.find("BaseGadget: creature 4 (team 1) uses DodgyPhoneBattery"), std::string::npos) << strLog;
  const std::string strChain = "DodgyPhoneBatteryPayload: team 1's DodgyPhoneBattery shocked a chain of ";
  const size_t uChain = strLog.find(strChain);
  ASSERT_NE(uChain, std::string::npos) << strLog;
  unsigned uLinks = 0;
  int iDamage = -1;
  ASSERT_EQ(std::sscanf(strLog.c_str() + uChain + strChain.size(), "%u: %d damage", &uLinks, &iDamage), 2);
  EXPECT_LE(uLinks, 5u);  // its data's ShockLimit
  if (uLinks > 0) {
    EXPECT_GT(iDamage, 0);
  } else {
    EXPECT_EQ(iDamage, 0);
  }
}

// A person's bunker buster: F5 takes it (its row of the weapons panel), the
// target cursor is moved to the right with the arrow key and Space chooses
// the target; the plane flies over and drops the bomb, which goes off.
TEST(ZarnsKeyScriptedTurnsTest, APersonsBunkerBusterIsCalledDownOnATargetChosenWithTheKeysAndGoesOff) {
  ScratchData data("key_scripted_bunker_buster");
  constexpr unsigned kKeyF5 = 0x3F;
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyF5, 950, 956) +
                              KeyScriptedPress(kKeyRight, 1000, 1040) + KeyScriptedPress(kKeySpace, 1100, 1106);
  const KeyScriptedRun run = RunThePersonsTurn(data, strKeys, {1800}, MakeTheOpeningTeamAPersonsWithBunkerBusters);
  ASSERT_TRUE(run.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  const std::string& strLog = run.run.strOutput;
  for (const char* pszLine : {"Key script: key 63 down at tick 950", "BaseGadget: creature 4 (team 1) uses BunkerBuster",
                              "ExplosionMan: team 1's bomb drop payload (BunkerBuster) landed and exploded"})
    EXPECT_NE(strLog.find(pszLine), std::string::npos) << pszLine << "\n" << strLog;
  // The computer's team had not yet played.
  EXPECT_EQ(strLog.find("(team 0) uses"), std::string::npos) << strLog;
}

// ... with bunker busters in place of its grenades, and its last creature
// (on the land east of the hut) standing far off at the east shore.
bool MakeTheOpeningTeamAPersonsWithBunkerBustersAndOpenLandByTheHut(std::string& s) {
  const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
  const size_t uLast = uSecondTeam == std::string::npos ? uSecondTeam : s.find("[3] = MatchTeamZarn", uSecondTeam);
  return MakeTheOpeningTeamAPersonsWithBunkerBusters(s) && uLast != std::string::npos &&
         shelltest::PlaceCreatureAt(s, uLast, 1350.0f, -50.0f) != std::string::npos;
}

// A person's bunker buster called down on open land east of the hut, no
// creature near: it bores into the land first (the log names the point of
// entry and the distance it bores) and goes off inside it, after that. The
// island is 200 deep, less than the bomb's bore distance: this copy's bomb
// bores 100.
// The bunker buster's data with a bore of 100: the bomb's own bore
// distance and its gadget's (which the computer reads) alike.
void GiveTheBunkerBusterABoreOf100(const ScratchData& data) {
  std::string strBomb = data.Read("Scripts/equip/BunkerBuster.txt");
  const std::string strBoreDist = "BoreDist = 250.0;";
  unsigned uReplaced = 0;
  for (size_t uAt = strBomb.find(strBoreDist); uAt != std::string::npos; uAt = strBomb.find(strBoreDist, uAt), ++uReplaced)
    strBomb.replace(uAt, strBoreDist.size(), "BoreDist = 100.0;");
  ASSERT_EQ(uReplaced, 2u) << strBomb;
  data.Write("Scripts/equip/BunkerBuster.txt", strBomb);
}

// Where the person's one bunker buster of the run entered the land: its
// point of entry and the distance it bores from there.
struct BunkerBusterEntry {
  float fX = 0.0f, fY = 0.0f, fAfter = 0.0f;
};
void ReadTheOneBoreOfTheRun(const std::string& strLog, BunkerBusterEntry& rEntry) {
  const std::string strBore = "BunkerBusterPayload: team 1's BunkerBuster bores into the land at (";
  const std::string strBlast = "ExplosionMan: team 1's bomb drop payload (BunkerBuster) landed and exploded";
  const size_t uBore = strLog.find(strBore), uBlast = strLog.find(strBlast);
  ASSERT_NE(uBore, std::string::npos) << strLog;
  ASSERT_NE(uBlast, std::string::npos) << strLog;
  EXPECT_LT(uBore, uBlast);
  EXPECT_EQ(shelltest::CountIn(strLog, strBore), 1u);
  ASSERT_EQ(std::sscanf(strLog.c_str() + uBore + strBore.size(), "%f, %f), to go off after %f units", &rEntry.fX,
                        &rEntry.fY, &rEntry.fAfter),
            3);
}

TEST(ZarnsKeyScriptedTurnsTest, APersonsBunkerBusterCalledDownOnOpenLandBoresInBeforeItGoesOff) {
  ScratchData data("key_scripted_bunker_buster_bore");
  ASSERT_NO_FATAL_FAILURE(GiveTheBunkerBusterABoreOf100(data));
  constexpr unsigned kKeyF5 = 0x3F;
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyF5, 950, 956) +
                              KeyScriptedPress(kKeyRight, 1000, 1025) + KeyScriptedPress(kKeySpace, 1100, 1106);
  const KeyScriptedRun run =
      RunThePersonsTurn(data, strKeys, {1800}, MakeTheOpeningTeamAPersonsWithBunkerBustersAndOpenLandByTheHut);
  ASSERT_TRUE(run.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  BunkerBusterEntry entry;
  ASSERT_NO_FATAL_FAILURE(ReadTheOneBoreOfTheRun(run.run.strOutput, entry));
  const float fEntryX = entry.fX, fEntryY = entry.fY, fAfter = entry.fAfter;
  // It entered the island's top (100 down, in the land's own coordinates)
  // east of the hut, with its bore distance ahead of it.
  EXPECT_GT(fEntryX, 360.0f);
  EXPECT_LT(fEntryX, 520.0f);
  EXPECT_NEAR(fEntryY, 100.0f, 15.0f);
  EXPECT_EQ(fAfter, 100.0f);
}

// A person's air strike (the bunker buster, called down from a plane)
// aimed by the mouse, whose moves in the match take the mouse source's road
// as relative counts: F5 takes it, the mouse moves the target cursor (the
// first move after the targeting starts only wakes the mouse), and the left
// button chooses the target. The bomb enters the land where the cursor was
// moved to, one world unit a count, right and left of where the cursor
// starts; a left click with the mouse left still chooses the cursor's
// start. The blast, in the land it bored into, is pictured at 1280 x 720
// (KeyScriptedMouseStrikeBlastTick001505.png). A fifth run's right click
// opens the HUD's weapons panel.
TEST(ZarnsKeyScriptedTurnsTest, APersonsAirStrikeIsAimedByTheMouseAndCalledDownByItsLeftButton) {
  struct Case {
    const char* pszName;
    const char* pszMoves;
    float fCounts;  // the moves' counts to the right after the waking one
  };
  const std::vector<Case> cases = {{"still", "", 0.0f},
                                   {"right", "1000 mouse move 1 0\n1010 mouse move 40 0\n", 40.0f},
                                   {"further", "1000 mouse move 1 0\n1010 mouse move 60 0\n1020 mouse move 60 0\n", 120.0f},
                                   {"left", "1000 mouse move 1 0\n1010 mouse move -60 0\n", -60.0f}};
  // The run whose blast is pictured, and the tick of its picture: the
  // blast's flash in the land.
  constexpr size_t kPictured = 1;
  constexpr uint32_t kBlastTick = 1505;
  std::vector<std::unique_ptr<KeyScriptedRun>> runs(cases.size() + 1);
  // Each run's data (and so its pictures) kept to the end.
  std::vector<std::unique_ptr<ScratchData>> scratch;
  for (const Case& c : cases)
    scratch.push_back(std::make_unique<ScratchData>(std::string("key_scripted_mouse_strike_") + c.pszName));
  std::vector<std::thread> threads;
  for (size_t i = 0; i < cases.size(); ++i)
    threads.emplace_back([&, i] {
      const ScratchData& data = *scratch[i];
      GiveTheBunkerBusterABoreOf100(data);
      constexpr unsigned kKeyF5 = 0x3F;
      const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyF5, 950, 956) + cases[i].pszMoves +
                                  "1100 mouse button left down\n1106 mouse button left up\n";
      // The pictured run draws 1280 x 720 frames; the others the default.
      const std::vector<std::string> size =
          i == kPictured ? std::vector<std::string>{"/W:1280", "/H:720"} : std::vector<std::string>{};
      runs[i] = std::make_unique<KeyScriptedRun>(
          RunThePersonsTurn(data, strKeys, {i == kPictured ? kBlastTick : 1800u},
                            MakeTheOpeningTeamAPersonsWithBunkerBustersAndOpenLandByTheHut, std::string(), false, {},
                            size));
    });
  threads.emplace_back([&] {
    ScratchData data("key_scripted_mouse_panel");
    runs.back() = std::make_unique<KeyScriptedRun>(
        RunThePersonsTurn(data, "# tick key state\n930 mouse button right down\n934 mouse button right up\n", {1000},
                          MakeTheOpeningTeamAPersonsWithBunkerBusters));
  });
  for (std::thread& t : threads) t.join();
  std::vector<BunkerBusterEntry> entries(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].pszName);
    ASSERT_TRUE(runs[i]->bReady) << "the level could not be baked with a person's team";
    ASSERT_FALSE(runs[i]->run.bHung) << runs[i]->run.HowFar();
    const std::string& strLog = runs[i]->run.strOutput;
    EXPECT_NE(strLog.find("Key script: mouse left down at tick 1100 of the match"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("BaseGadget: creature 4 (team 1) uses BunkerBuster"), std::string::npos) << strLog;
    ASSERT_NO_FATAL_FAILURE(ReadTheOneBoreOfTheRun(strLog, entries[i]));
    // The computer's team had not yet played.
    EXPECT_EQ(strLog.find("(team 0) uses"), std::string::npos) << strLog;
  }
  for (size_t i = 1; i < cases.size(); ++i)
    EXPECT_NEAR(entries[i].fX, entries[0].fX + cases[i].fCounts, 1.5f) << cases[i].pszName;
  const std::string& strPictured = runs[kPictured]->run.strOutput;
  const size_t uPicture = strPictured.find("as " + KeyScriptedPictureName(kBlastTick));
  ASSERT_NE(uPicture, std::string::npos) << strPictured;
  EXPECT_LT(strPictured.find("landed and exploded"), uPicture);
  goldentest::Picture blast;
  ASSERT_TRUE(goldentest::ReadPicture(runs[kPictured]->pictures / KeyScriptedPictureName(kBlastTick), blast));
  EXPECT_EQ(blast.uWidth, 1280u);
  EXPECT_EQ(blast.uHeight, 720u);
  goldentest::ExpectGoldenPicture(runs[kPictured]->pictures / KeyScriptedPictureName(kBlastTick),
                                  "KeyScriptedMouseStrikeBlastTick001505.png", "off_screen",
                                  kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
  const RunResult& panel = runs.back()->run;
  ASSERT_TRUE(runs.back()->bReady);
  ASSERT_FALSE(panel.bHung) << panel.HowFar();
  shelltest::ExpectInOrder(panel.strOutput, {"Key script: mouse right up at tick 934 of the match",
                                             "HUD weapons panel opens for team 1"});
}

// The opening team becomes a person's, its equipment as the match gives it
// (the grenade second on F1, after the bazooka).
bool MakeTheOpeningTeamAPersonsAsItIs(std::string& s) { return shelltest::MakeTheOpeningTeamAPersons(s, {}); }

// The fuse set and the fuse thrown with, as the log gives them after its
// text ("FuseTimeHelper: the fuse is set to ", "... thrown with a fuse of ").
std::vector<std::string> SecondsAfter(const std::string& strLog, const std::string& strText) {
  std::vector<std::string> seconds;
  for (size_t uAt = strLog.find(strText); uAt != std::string::npos; uAt = strLog.find(strText, uAt + 1)) {
    const size_t uFrom = uAt + strText.size();
    seconds.push_back(strLog.substr(uFrom, strLog.find(" s", uFrom) - uFrom));
  }
  return seconds;
}

// A person's grenade, with the shipped choice of fuses (3, 4, 5, 1 and 2 s):
// F1 twice takes it (the bazooka, then it), a tap of Right turns the
// creature towards the other team, Up aims; the number keys pick a fuse
// time (the k-th shortest) and Tab steps to the next in the list's order,
// round to its first after its last; a held Space throws it, with 3 s when
// no key chose.
// Each change is announced and shown on the HUD's commentary line ("4
// second fuse"), and the grenade in flight carries the fuse last chosen and
// goes off. Each row of the table is a run of its own, side by
// side.
TEST(ZarnsKeyScriptedTurnsTest, APersonsGrenadeIsThrownWithTheFuseItsKeysChose) {
  constexpr unsigned kKey2 = 0x03, kKey4 = 0x05, kKey5 = 0x06, kKeyTab = 0x0F;
  struct Case {
    const char* pszName;
    std::vector<unsigned> fuseKeys;  // pressed 20 ticks apart
    std::vector<std::string> announced;
    const char* pszThrown;
  };
  const std::vector<Case> cases = {
      {"none: the list's first", {}, {}, "3.00"},
      {"5 then 4", {kKey5, kKey4}, {"5.00", "4.00"}, "4.00"},
      {"4 then Tab", {kKey4, kKeyTab}, {"4.00", "5.00"}, "5.00"},
      {"5 then Tab: on to the shortest", {kKey5, kKeyTab}, {"5.00", "1.00"}, "1.00"},
      {"2 then Tab: round to the list's first", {kKey2, kKeyTab}, {"2.00", "3.00"}, "3.00"},
  };
  std::vector<std::unique_ptr<ScratchData>> data;
  std::vector<KeyScriptedRun> runs(cases.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < cases.size(); ++i) {
    data.push_back(std::make_unique<ScratchData>("key_scripted_grenade_" + std::to_string(i)));
    std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyF1, 950, 956) + KeyScriptedPress(kKeyF1, 970, 976) +
                          KeyScriptedPress(kKeyRight, 1000, 1003) + KeyScriptedPress(kKeyUp, 1010, 1030);
    uint32_t uTick = 1040;
    for (unsigned uKey : cases[i].fuseKeys) strKeys += KeyScriptedPress(uKey, uTick, uTick + 4), uTick += 20;
    strKeys += KeyScriptedPress(kKeySpace, 1100, 1120);
    threads.emplace_back([&, i, strKeys] { runs[i] = RunThePersonsTurn(*data[i], strKeys, {1600}, MakeTheOpeningTeamAPersonsAsItIs); });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].pszName);
    const KeyScriptedRun& run = runs[i];
    ASSERT_TRUE(run.bReady) << "the level could not be baked with a person's team";
    ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
    const std::string& strLog = run.run.strOutput;
    EXPECT_NE(strLog.find("ZarnPoser: creature 4 holds its Grenade"), std::string::npos) << strLog;
    EXPECT_NE(strLog.find("BaseGadget: creature 4 (team 1) uses Grenade"), std::string::npos) << strLog;
    EXPECT_EQ(SecondsAfter(strLog, "FuseTimeHelper: the fuse is set to "), cases[i].announced) << strLog;
    // The commentary line shows each choice in whole seconds, in its order.
    std::vector<std::string> shown, expectedShown;
    const std::string strShown = "HUD commentary shows \"";
    for (size_t uAt = strLog.find(strShown); uAt != std::string::npos; uAt = strLog.find(strShown, uAt + 1)) {
      const size_t uFrom = uAt + strShown.size();
      const std::string strText = strLog.substr(uFrom, strLog.find('"', uFrom) - uFrom);
      if (strText.find("fuse") != std::string::npos) shown.push_back(strText);
    }
    for (const std::string& strSeconds : cases[i].announced)
      expectedShown.push_back(strSeconds.substr(0, strSeconds.find('.')) + " second fuse");
    EXPECT_EQ(shown, expectedShown) << strLog;
    EXPECT_EQ(SecondsAfter(strLog, "GrenadePayload: team 1's Grenade is thrown with a fuse of "),
              std::vector<std::string>{cases[i].pszThrown})
        << strLog;
    EXPECT_NE(strLog.find("ExplosionMan: team 1's launcher payload (Grenade) landed and exploded"), std::string::npos) << strLog;
    // The computer's team had not yet played.
    EXPECT_EQ(strLog.find("(team 0) uses"), std::string::npos) << strLog;
  }
}

// The game options of the scratch data with one option's line replaced.
void ReplaceGameOption(const ScratchData& data, const std::string& strFrom, const std::string& strTo) {
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  const size_t uAt = strOptions.find(strFrom);
  ASSERT_NE(uAt, std::string::npos) << strFrom;
  strOptions.replace(uAt, strFrom.size(), strTo);
  data.Write("Scripts/GameOptions.txt", strOptions);
}

// The game options of the scratch data without automatic instant replays.
void TurnAutomaticReplaysOff(const ScratchData& data) {
  ReplaceGameOption(data, "Replay_EnableAutoReplays = true;", "Replay_EnableAutoReplays = false;");
}

// The average of the picture's red, green and blue.
double KeyScriptedBrightness(const goldentest::Picture& picture) {
  double fSum = 0.0;
  for (size_t i = 0; i + 3 < picture.rgba.size(); i += 4) fSum += picture.rgba[i] + picture.rgba[i + 1] + picture.rgba[i + 2];
  return picture.rgba.empty() ? 0.0 : fSum / (3.0 * static_cast<double>(picture.rgba.size() / 4));
}

// The match's end fades the screen to black over half a second before
// play is left: the person's only creature, of 1 health, fires its bazooka
// at its feet and the other team wins. The fade is drawn from the tick the
// log names; the frame 15 ticks into it (tests/shell/golden/
// KeyScriptedFadeTick001748.png) is the scene at about half its brightness.
TEST(ZarnsKeyScriptedTurnsTest, TheMatchsEndFadesTheScreenToBlackBeforePlayIsLeft) {
  ScratchData data("key_scripted_fade");
  // The person's own shot kills its current creature, which earns an
  // automatic instant replay: off here, so that the fade is the match's.
  TurnAutomaticReplaysOff(data);
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyF1, 950, 956) +
                              KeyScriptedPress(kKeyDown, 1000, 1070) + KeyScriptedPress(kKeySpace, 1100, 1120);
  constexpr uint32_t kBefore = 1728, kInto = 1748;
  const KeyScriptedRun fade = RunThePersonsTurn(data, strKeys, {kBefore, kInto}, MakeTheOpeningTeamOneFrailPerson);
  ASSERT_TRUE(fade.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(fade.run.bHung) << fade.run.HowFar();
  const std::string& strLog = fade.run.strOutput;
  for (const char* pszLine : {"BaseGadget: creature 4 (team 1) uses Bazooka", "ZarnMan: creature 4 (team 1, unit 0) is dead",
                              "BaseRoundLogic: round over (round ender 3, winning alliance 0)", "BaseMatchLogic: match dead"})
    ASSERT_NE(strLog.find(pszLine), std::string::npos) << pszLine << "\n" << strLog;
  const std::string strFade =
      "FadeMan: a fade to (0.00, 0.00, 0.00, 1.00) over 0.50 s starts on PostProcessA:PPL_Fade (drawn) at tick ";
  const size_t uFade = strLog.find(strFade);
  ASSERT_NE(uFade, std::string::npos) << strLog;
  EXPECT_LT(strLog.find("BaseMatchLogic: match dead"), uFade);
  unsigned uStart = 0;
  ASSERT_EQ(std::sscanf(strLog.c_str() + uFade + strFade.size(), "%u", &uStart), 1);
  ASSERT_TRUE(uStart >= kBefore && uStart < kInto)
      << "the fade starts at tick " << uStart << ": the pictures' ticks no longer straddle it";
  goldentest::Picture before, into;
  ASSERT_TRUE(goldentest::ReadPicture(fade.pictures / KeyScriptedPictureName(kBefore), before)) << strLog;
  ASSERT_TRUE(goldentest::ReadPicture(fade.pictures / KeyScriptedPictureName(kInto), into)) << strLog;
  // The black's alpha grows by a thirtieth a tick (half a second).
  const double fExpected = 1.0 - static_cast<double>(kInto - uStart) / 30.0;
  EXPECT_NEAR(KeyScriptedBrightness(into) / KeyScriptedBrightness(before), fExpected, 0.05)
      << "the fade started at tick " << uStart;
  goldentest::ExpectGoldenPicture(fade.pictures / KeyScriptedPictureName(kInto), "KeyScriptedFadeTick001748.png",
                                  "fade", kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
}

// The other team (the first in the file, "Earthzarn"'s) becomes a
// person's: its user is GUI user 0, whose focus the test menu takes.
bool MakeTheSecondTeamAPersons(std::string& s) {
  const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
  const size_t uAI = TakeOutTheComputerCharacter(s, "Earthzarn");
  return uAI != std::string::npos && uAI < uSecondTeam;
}

// Pixels of the test menu's closed-entry olive (0x808000) in the rows from
// the first up to the second.
size_t CountMenuOlive(const goldentest::Picture& picture, unsigned uFromRow, unsigned uToRow = ~0u) {
  size_t uCount = 0;
  for (unsigned y = uFromRow; y < picture.uHeight && y < uToRow; ++y)
    for (unsigned x = 0; x < picture.uWidth; ++x) {
      const unsigned c = picture.RGB(x, y);
      const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
      uCount += (std::abs(r - 0x80) <= 8 && std::abs(g - 0x80) <= 8 && b <= 8) ? 1u : 0u;
    }
  return uCount;
}

// The GUI's test menu ("?GuiTestMenu") driven by the keyboard: in the
// person's turn (the second of the match: the other team opens it) a press
// of Down on the bar opens the focused entry's drop-down, whose entries
// hang below the bar in the menu's olive (the golden picture
// tests/shell/golden/GuiTestMenuDropDownTick002400.png); before it only the
// bar shows. In both pictures the person's pointer shows the GUI's
// "PointerCursor" arrow with its tip at the window's centre, where the
// pointer stands in the person's turn (nothing moves it here); away from
// it there is no arrow.
TEST(ZarnsKeyScriptedTurnsTest, ThePersonsDownKeyOpensADropDownOfTheTestMenu) {
  ScratchData data("key_scripted_test_menu");
  ASSERT_TRUE(zarnstest::AddGameOptions(data, "GuiTestMenu = true;"));
  constexpr uint32_t kClosed = 2330, kOpen = 2400;
  const KeyScriptedRun menu = RunThePersonsTurn(data, "# tick key state\n" + KeyScriptedPress(kKeyDown, 2340, 2346),
                                                {kClosed, kOpen}, MakeTheSecondTeamAPersons);
  ASSERT_TRUE(menu.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(menu.run.bHung) << menu.run.HowFar();
  const std::string& strLog = menu.run.strOutput;
  EXPECT_NE(strLog.find("GuiTest: the test menu bar shows for GUI user 0"), std::string::npos) << strLog;
  // The key came in the person's turn.
  const size_t uKey = strLog.find("Key script: key 208 down at tick 2340");
  ASSERT_NE(uKey, std::string::npos) << strLog;
  EXPECT_LT(strLog.find("TurnLogic: turn 2, team 0"), uKey) << strLog;
  EXPECT_EQ(strLog.find("TurnLogic: turn 3, "), std::string::npos) << strLog;
  goldentest::Picture closed, open;
  ASSERT_TRUE(goldentest::ReadPicture(menu.pictures / KeyScriptedPictureName(kClosed), closed)) << strLog;
  ASSERT_TRUE(goldentest::ReadPicture(menu.pictures / KeyScriptedPictureName(kOpen), open)) << strLog;
  // The bar is one band of olive a few rows high; below its rows the
  // drop-down's entries.
  unsigned uBarBottom = 0;
  for (unsigned y = 0; y < closed.uHeight; ++y)
    if (CountMenuOlive(closed, y, y + 1) > 0) uBarBottom = y;
  ASSERT_GT(CountMenuOlive(closed, 0), 1000u) << "no bar in the picture before the key";
  EXPECT_EQ(CountMenuOlive(closed, uBarBottom + 1), 0u);
  EXPECT_GT(CountMenuOlive(open, uBarBottom + 1), 500u) << "no drop-down below the bar";
  for (const goldentest::Picture* pPicture : {&closed, &open}) {
    // The tip may stand a pixel off the centre as the mode rounds.
    const goldentest::CursorPixels at =
        goldentest::CountCursorArrow(*pPicture, pPicture->uWidth / 2 - 2, pPicture->uHeight / 2 - 2);
    EXPECT_GT(at.uOutline, 100u) << "no cursor outline at the X pointer";
    EXPECT_GT(at.uFill, 60u) << "no cursor fill at the X pointer";
    const goldentest::CursorPixels away =
        goldentest::CountCursorArrow(*pPicture, pPicture->uWidth / 2 - 120, pPicture->uHeight / 2 - 2);
    EXPECT_LT(away.uOutline, 10u);
    EXPECT_LT(away.uFill, 10u);
  }
  goldentest::ExpectGoldenPicture(menu.pictures / KeyScriptedPictureName(kOpen), "GuiTestMenuDropDownTick002400.png",
                                  "test menu", kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
}


// The person's turn played through the HUD, in two runs side by side: the
// weapons panel's button (right shift) slides the panel in with the first
// cell, the bazooka, focused (the gold frame over its icon, its name on the
// plate below the cells, its numbers blank: its ammunition is infinite and
// it has no delay), Return takes it (through the weapon keys'
// pending choice, which the next tick applies) without the creature also
// jumping on it (the open panel holds the turn's input back), Up aims and
// Space fires it;
// then Escape pauses (the in-game clock's pause reference taken), resumes
// (released) and pauses again, and three presses of Down and Return take
// the menu's last option, quit, whose dialog asks first (the focus on its
// "No"); Left and Return answer "Yes", which leaves the match for the round
// results (the teams' names on their rows; round the plate the theme's sky
// and banner, the commander with the player's creature and a parade play
// as engine objects), then the scene that waits for
// the match to quit and the home scene (the run, left by itself once its
// match is over, does not wait at the results for a click). The open
// panel, the pause menu and the results are drawn as their golden pictures
// (KeyScriptedHudPanelTick001008.png, KeyScriptedHudPauseTick001320.png,
// KeyScriptedHudResultsTick001490.png), and both runs give the same
// checksums at every tick, the paused steps included.
constexpr unsigned kKeyRShift = 0x36, kKeyReturn = 0x1C, kKeyEscape = 0x01;

// A box of a picture, in pixels, and the pixels in it within 12 of a
// colour in each channel.
struct HudBox {
  unsigned x0, y0, x1, y1;
};
size_t CountHudColour(const goldentest::Picture& picture, const HudBox& box, int r, int g, int b) {
  size_t uCount = 0;
  for (unsigned y = box.y0; y < box.y1 && y < picture.uHeight; ++y)
    for (unsigned x = box.x0; x < box.x1 && x < picture.uWidth; ++x) {
      const unsigned c = picture.RGB(x, y);
      uCount += (std::abs(static_cast<int>(c >> 16) - r) <= 12 && std::abs(static_cast<int>((c >> 8) & 0xFF) - g) <= 12 &&
                 std::abs(static_cast<int>(c & 0xFF) - b) <= 12)
                    ? 1u
                    : 0u;
    }
  return uCount;
}

// The pixels of rows [y0, y1) in which two pictures of one size differ at
// all (every picture's size when they differ in size).
size_t CountRowsDiffering(const goldentest::Picture& a, const goldentest::Picture& b, unsigned y0, unsigned y1) {
  if (a.uWidth != b.uWidth || a.uHeight != b.uHeight) return std::max(a.rgba.size(), b.rgba.size()) / 4;
  size_t uCount = 0;
  for (unsigned y = y0; y < y1 && y < a.uHeight; ++y)
    for (unsigned x = 0; x < a.uWidth; ++x) uCount += a.RGB(x, y) != b.RGB(x, y) ? 1u : 0u;
  return uCount;
}

TEST(ZarnsKeyScriptedTurnsTest, APersonPlaysATurnThroughTheHudPausesResumesAndQuits) {
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyRShift, 950, 956) +
                              KeyScriptedPress(kKeyReturn, 1010, 1014) + KeyScriptedPress(kKeyUp, 1030, 1050) +
                              KeyScriptedPress(kKeySpace, 1100, 1106) + KeyScriptedPress(kKeyEscape, 1300, 1304) +
                              KeyScriptedPress(kKeyEscape, 1340, 1344) + KeyScriptedPress(kKeyEscape, 1380, 1384) +
                              KeyScriptedPress(kKeyDown, 1390, 1393) + KeyScriptedPress(kKeyDown, 1400, 1403) +
                              KeyScriptedPress(kKeyDown, 1410, 1413) + KeyScriptedPress(kKeyReturn, 1418, 1422) +
                              KeyScriptedPress(kKeyLeft, 1428, 1431) + KeyScriptedPress(kKeyReturn, 1440, 1444);
  // (Tick 1025 is pictured for its log line only.)
  const std::vector<uint32_t> ticks = {1008, 1025, 1320, 1490};
  ScratchData first("key_scripted_hud_play_1");
  ScratchData second("key_scripted_hud_play_2");
  const fs::path sums[2] = {first.Root() / "ticksums.txt", second.Root() / "ticksums.txt"};
  std::unique_ptr<KeyScriptedRun> pSecond;
  std::thread secondThread([&] {
    pSecond = std::make_unique<KeyScriptedRun>(RunThePersonsTurn(
        second, strKeys, ticks, MakeTheOpeningTeamAPersonsWithAGunAndARope, "/TICKSUMS:" + sums[1].string(), true));
  });
  const KeyScriptedRun play = RunThePersonsTurn(first, strKeys, ticks, MakeTheOpeningTeamAPersonsWithAGunAndARope,
                                                "/TICKSUMS:" + sums[0].string(), true);
  secondThread.join();
  ASSERT_TRUE(play.bReady && pSecond->bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(play.run.bHung) << play.run.HowFar();
  ASSERT_FALSE(pSecond->run.bHung) << pSecond->run.HowFar();
  const std::string& strLog = play.run.strOutput;
  // In their order: the panel, the choice, the shot, the pauses and the quit.
  size_t uAt = 0;
  for (const char* pszLine :
       {"HUD weapons panel opens for team 1",
        "HUD weapons panel: the focus is on Bazooka (ammunition \" \", delay \" \")", "as Tick001008.png",
        "LegacyWeapons: the weapons panel chose Bazooka",
        // The Return that took it did not also make the creature jump: it
        // stands (action 0) with the bazooka after the key's release.
        "In the picture of tick 1025 creature 4 is in action 0",
        "BaseGadget: creature 4 (team 1) uses Bazooka", "HUD pause opens, the clock's pause reference taken",
        "HUD pause closes, the clock's pause reference released", "HUD pause opens, the clock's pause reference taken",
        "HUD pause menu asks first: 'TXT_PauseQuit' opens 'MNU_ExitGameDialog'", " *********** QUIT GAME - QUITTING", "Flow scene 'Round Results' entered",
        // Quit before its round was over: the round kept no numbers.
        "UICB_Scene_RoundResults: row 1 shows team \"Red Team\", health -, kills -, damage -",
        "UICB_Scene_RoundResults: row 2 shows team \"Blue Team\", health -, kills -, damage -",
        "UICB_Scene_RoundResults: 2 teams, winner -1",
        "UICB_Scene_RoundResults: QEB_Generals plays CommanderAndPlayerZarnSuccess.xDesc's \"Go\"",
        "UICB_Scene_RoundResults: QEB_Sky plays ResultsSky.xDesc's \"Go\"",
        "UICB_Scene_RoundResults: QEB_Banner plays ResultsBanner.xDesc's \"Start\"",
        "UICB_Scene_RoundResults: QEB_Parade_01 plays ResultsParade01.xDesc's \"Go\"",
        "GameFlow: the front end leaves the match through its quit scenes",
        "UICB_Scene_RoundResults: the results leave", "Flow scene 'Wait For Game To Quit' entered",
        // then the mid-game lobby check, which leaves at once for the front end
        "Flow scene 'Mid Game Lobby Check' entered",
        "Flow scene 'Front End' entered", "UICB_Scene_Home: entered"}) {
    const size_t uFound = strLog.find(pszLine, uAt);
    ASSERT_NE(uFound, std::string::npos) << pszLine << " (after offset " << uAt << ")\n" << strLog;
    uAt = uFound + 1;
  }
  EXPECT_NE(strLog.find("Clean shutdown"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("did not leave the match"), std::string::npos) << strLog;
  // The check found its quit menu and that menu's event.
  EXPECT_EQ(strLog.find("Missing MNU_Quit from MidGameLobbyCheck Screen"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("pQuitEvent != NULL"), std::string::npos) << strLog;
  // The same checksums at every tick.
  std::string strSums[2];
  for (int i = 0; i < 2; ++i) {
    std::ifstream in(sums[i]);
    std::stringstream text;
    text << in.rdbuf();
    strSums[i] = text.str();
  }
  EXPECT_GT(std::count(strSums[0].begin(), strSums[0].end(), '\n'), 1000);
  EXPECT_TRUE(strSums[0] == strSums[1]) << "the two runs' tick sums differ";
  // The same pictures too, in the sea below the horizon (rows 330 down of
  // the 800 x 600 picture) where the waves, the tank's swell and its
  // surface line move, and the water's wave clock at each picture: nothing
  // drawn moves by the wall clock on repeatable frames, however long each
  // run took to boot (which differs by some milliseconds between the two).
  for (uint32_t uTick : ticks) {
    const std::string strWaves = WavesOfThePicture(strLog, uTick);
    EXPECT_NE(strWaves.find(" ms"), std::string::npos) << "tick " << uTick << "\n" << strLog;
    EXPECT_EQ(WavesOfThePicture(pSecond->run.strOutput, uTick), strWaves) << "tick " << uTick;
  }
  for (uint32_t uTick : {ticks[0], ticks[2], ticks[3]}) {
    goldentest::Picture pictures[2];
    ASSERT_TRUE(goldentest::ReadPicture(play.pictures / KeyScriptedPictureName(uTick), pictures[0])) << strLog;
    ASSERT_TRUE(goldentest::ReadPicture(pSecond->pictures / KeyScriptedPictureName(uTick), pictures[1]))
        << pSecond->run.strOutput;
    EXPECT_EQ(CountRowsDiffering(pictures[0], pictures[1], 330, 600), 0u) << "tick " << uTick;
  }
  // On the open panel: the bazooka's name in white on the strip below the
  // cells, and the gold frame round the first cell (at the panel's top
  // left), in the 800 x 600 picture.
  goldentest::Picture panel;
  ASSERT_TRUE(goldentest::ReadPicture(play.pictures / KeyScriptedPictureName(ticks[0]), panel)) << strLog;
  const HudBox kNameStrip = {560, 386, 780, 406}, kFirstCell = {538, 184, 596, 220};
  EXPECT_GT(CountHudColour(panel, kNameStrip, 255, 255, 255), 30u);
  size_t uGold = 0;
  for (unsigned y = kFirstCell.y0; y < kFirstCell.y1; ++y)
    for (unsigned x = kFirstCell.x0; x < kFirstCell.x1; ++x) {
      const int c = static_cast<int>(panel.RGB(x, y)), r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      uGold += (r > 150 && g > 110 && b < 90 && r - b > 100 && g - b > 70) ? 1u : 0u;
    }
  EXPECT_GT(uGold, 60u);
  goldentest::ExpectGoldenPicture(play.pictures / KeyScriptedPictureName(ticks[0]), "KeyScriptedHudPanelTick001008.png",
                                  "weapons panel", kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
  goldentest::ExpectGoldenPicture(play.pictures / KeyScriptedPictureName(ticks[2]), "KeyScriptedHudPauseTick001320.png",
                                  "pause menu", kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
  goldentest::ExpectGoldenPicture(play.pictures / KeyScriptedPictureName(ticks[3]),
                                  "KeyScriptedHudResultsTick001490.png", "round results", kKeyScriptedChannelTolerance,
                                  kKeyScriptedMostDifferingShare);
}

// The weapons panel's two tabs, played with the keys: the panel opens on
// its weapons tab, the panel's tab key (Tab) selects the crafting tab, whose page
// stands at the panel's left with its title, its craft and dismantle
// buttons and the cancel button, and a second press brings the weapons tab
// back and takes the page away. Each tab switch is the player's choice of
// a page: a log line each. The crafting page is drawn as its golden
// picture (KeyScriptedHudCraftingTick001030.png).
constexpr unsigned kKeyTab = 0x0F;

// ... in a match whose rules allow crafting (the first match's do not).
bool MakeTheOpeningTeamAPersonsWhoMayCraft(std::string& s) {
  const std::string strMatch = "    m_Match = Match\n    {\n";
  const size_t uMatch = s.find(strMatch);
  if (uMatch == std::string::npos || !MakeTheOpeningTeamAPersonsWithAGunAndARope(s)) return false;
  s.insert(uMatch + strMatch.size(), "        CraftingEnabled = bool\n        {\n            Value = true;\n        }\n");
  return true;
}

TEST(ZarnsKeyScriptedTurnsTest, APersonSwitchesTheWeaponsPanelToItsCraftingTabAndBack) {
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyRShift, 950, 956) +
                              KeyScriptedPress(kKeyTab, 1012, 1016) + KeyScriptedPress(kKeyTab, 1040, 1044);
  const std::vector<uint32_t> ticks = {1008, 1030, 1060};
  ScratchData data("key_scripted_hud_tabs");
  const KeyScriptedRun run = RunThePersonsTurn(data, strKeys, ticks, MakeTheOpeningTeamAPersonsWhoMayCraft);
  ASSERT_TRUE(run.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  const std::string& strLog = run.run.strOutput;
  size_t uAt = 0;
  for (const char* pszLine :
       {"Tab 'BTN_Weapons' of group 1 selected, page 'MNU_WeaponsPage' shown", "HUD weapons panel opens for team 1",
        "as Tick001008.png", "Tab 'BTN_Crafting' of group 1 selected, page 'MNU_CraftMode' shown", "as Tick001030.png",
        "Tab 'BTN_Weapons' of group 1 selected, page 'MNU_WeaponsPage' shown", "as Tick001060.png"}) {
    const size_t uFound = strLog.find(pszLine, uAt);
    ASSERT_NE(uFound, std::string::npos) << pszLine << " (after offset " << uAt << ")\n" << strLog;
    uAt = uFound + 1;
  }
  // The crafting page's plate and gold title at the panel's left (x 380 to
  // 540 of the 800 x 600 picture) only while its tab is selected; the
  // panel's own plate is there at all three ticks.
  goldentest::Picture pictures[3];
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(goldentest::ReadPicture(run.pictures / KeyScriptedPictureName(ticks[i]), pictures[i])) << strLog;
  const HudBox kCraftTitle = {400, 150, 540, 185};
  auto gold = [](const goldentest::Picture& picture, const HudBox& box) {
    size_t uGold = 0;
    for (unsigned y = box.y0; y < box.y1; ++y)
      for (unsigned x = box.x0; x < box.x1; ++x) {
        const int c = static_cast<int>(picture.RGB(x, y)), r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
        uGold += (r > 200 && g > 150 && b < 110) ? 1u : 0u;
      }
    return uGold;
  };
  EXPECT_LT(gold(pictures[0], kCraftTitle), 5u);
  EXPECT_GT(gold(pictures[1], kCraftTitle), 40u);
  EXPECT_LT(gold(pictures[2], kCraftTitle), 5u);
  goldentest::ExpectGoldenPicture(run.pictures / KeyScriptedPictureName(ticks[1]), "KeyScriptedHudCraftingTick001030.png",
                                  "crafting tab", kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
}

// The HUD's turn start and its round over as drawn, in a person's turn that
// fires nothing. A press of Right ends the hot seat (HUD states 10 -> 11 ->
// 2 -> 3): a few ticks later the turn timer counts in white over the round
// clock, the commentary line gives the turn's first words and the team
// panel holds both teams' cells (KeyScriptedHudTurnStartTick000960.png).
// Then Escape pauses, two presses of Down and Return take the menu's
// surrender, whose dialog asks first: Return on its "No" (focused as it
// opens) closes it, the match still paused and the menu's focus back on
// the entry; Return opens it again, and Left and Return answer "Yes" (the
// dialog over the pause menu with "Yes" in gold is drawn as
// KeyScriptedHudSurrenderDialogTick001069.png): the person's team gives
// up, the other wins, and the HUD goes
// through the turn's end to round over (12) and waits in 13, the team
// panel slid away and the timer back in grey-blue, until the match's end
// leaves for the results (KeyScriptedHudRoundOverTick001130.png).
TEST(ZarnsKeyScriptedTurnsTest, TheHudDrawsATurnStartAndTheRoundOverOfASurrender) {
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyRight, 950, 953) +
                              KeyScriptedPress(kKeyEscape, 1020, 1024) + KeyScriptedPress(kKeyDown, 1030, 1033) +
                              KeyScriptedPress(kKeyDown, 1038, 1041) + KeyScriptedPress(kKeyReturn, 1046, 1049) +
                              KeyScriptedPress(kKeyReturn, 1052, 1055) + KeyScriptedPress(kKeyReturn, 1058, 1060) +
                              KeyScriptedPress(kKeyLeft, 1062, 1064) + KeyScriptedPress(kKeyReturn, 1070, 1074);
  constexpr uint32_t kTurnStart = 960, kDialog = 1069, kRoundOver = 1130;
  ScratchData data("key_scripted_hud_surrender");
  const KeyScriptedRun play = RunThePersonsTurn(data, strKeys, {kTurnStart, kDialog, kRoundOver});
  ASSERT_TRUE(play.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(play.run.bHung) << play.run.HowFar();
  const std::string& strLog = play.run.strOutput;
  ASSERT_NE(
      shelltest::ExpectInOrder(
          strLog, {std::string("HUD state 10 -> 11"), std::string("Key script: key 205 down at tick 950"),
                   std::string("HUD state 11 -> 2"), std::string("HUD state 2 -> 3"),
                   "as " + KeyScriptedPictureName(kTurnStart),
                   std::string("HUD pause opens, the clock's pause reference taken"),
                   std::string("HUD pause menu asks first: 'TXT_PauseSurrender' opens 'MNU_SurrenderDialog'"),
                   std::string("HUD pause menu: 'MNU_SurrenderDialog' closes, back to 'TXT_PauseSurrender'"),
                   std::string("HUD pause menu asks first: 'TXT_PauseSurrender' opens 'MNU_SurrenderDialog'"),
                   "as " + KeyScriptedPictureName(kDialog), std::string("HUD state 3 -> 6"),
                   std::string("BaseRoundLogic: round over (round ender 3, winning alliance 0)"),
                   std::string("HUD state 7 -> 12"), std::string("HUD state 12 -> 13"),
                   "as " + KeyScriptedPictureName(kRoundOver)}),
      std::string::npos);
  EXPECT_EQ(strLog.find("uses Bazooka"), std::string::npos) << "nothing is fired";
  // "No" left the match paused: the pause closes only with the surrender.
  const size_t uNo = strLog.find("HUD pause menu: 'MNU_SurrenderDialog' closes");
  ASSERT_NE(uNo, std::string::npos) << strLog;
  EXPECT_GT(strLog.find("HUD pause closes"), strLog.find("as " + KeyScriptedPictureName(kDialog))) << strLog;
  EXPECT_GT(strLog.find("BaseRoundLogic: round over"), strLog.find("as " + KeyScriptedPictureName(kDialog)))
      << "the team gave up only on its \"Yes\"\n" << strLog;
  goldentest::Picture turnStart, roundOver;
  ASSERT_TRUE(goldentest::ReadPicture(play.pictures / KeyScriptedPictureName(kTurnStart), turnStart)) << strLog;
  ASSERT_TRUE(goldentest::ReadPicture(play.pictures / KeyScriptedPictureName(kRoundOver), roundOver)) << strLog;
  // The turn timer's digits: white in the turn, the scheme's grey-blue once
  // the round is over.
  const HudBox kTurnTimer = {8, 28, 100, 66}, kTeamCells = {0, 540, 260, 600}, kCommentary = {160, 28, 640, 52};
  EXPECT_GT(CountHudColour(turnStart, kTurnTimer, 255, 255, 255), 40u);
  EXPECT_LT(CountHudColour(turnStart, kTurnTimer, 125, 157, 157), 10u);
  EXPECT_GT(CountHudColour(roundOver, kTurnTimer, 125, 157, 157), 40u);
  EXPECT_LT(CountHudColour(roundOver, kTurnTimer, 255, 255, 255), 10u);
  // Both teams' cells in the turn; none once the panel has slid away.
  for (const auto& colour : goldentest::kFirstMatchTeamColours) {
    EXPECT_GT(CountHudColour(turnStart, kTeamCells, colour[0], colour[1], colour[2]), 400u);
    EXPECT_LT(CountHudColour(roundOver, kTeamCells, colour[0], colour[1], colour[2]), 20u);
  }
  // The commentary line's white text on its plate.
  EXPECT_GT(CountHudColour(turnStart, kCommentary, 255, 255, 255), 60u);
  // The surrender's dialog stands over the middle of the pause menu, its
  // "Yes" (left of the middle) in gold and its "No" (right) in white.
  goldentest::Picture dialog;
  ASSERT_TRUE(goldentest::ReadPicture(play.pictures / KeyScriptedPictureName(kDialog), dialog)) << strLog;
  const HudBox kYes = {290, 312, 380, 344}, kNo = {420, 312, 510, 344};
  EXPECT_GT(CountHudColour(dialog, kYes, 255, 204, 51), 20u) << strLog;
  EXPECT_LT(CountHudColour(dialog, kYes, 255, 255, 255), 5u);
  EXPECT_GT(CountHudColour(dialog, kNo, 255, 255, 255), 20u);
  EXPECT_LT(CountHudColour(dialog, kNo, 255, 204, 51), 5u);
  goldentest::ExpectGoldenPicture(play.pictures / KeyScriptedPictureName(kTurnStart),
                                  "KeyScriptedHudTurnStartTick000960.png", "turn start", kKeyScriptedChannelTolerance,
                                  kKeyScriptedMostDifferingShare);
  goldentest::ExpectGoldenPicture(play.pictures / KeyScriptedPictureName(kDialog),
                                  "KeyScriptedHudSurrenderDialogTick001069.png", "surrender dialog",
                                  kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
  goldentest::ExpectGoldenPicture(play.pictures / KeyScriptedPictureName(kRoundOver),
                                  "KeyScriptedHudRoundOverTick001130.png", "round over", kKeyScriptedChannelTolerance,
                                  kKeyScriptedMostDifferingShare);
}

// The log's lines from the resume (the key script's Escape at the tick)
// to the bazooka's shot through the weapons panel, pictured at the tick.
std::vector<std::string> ResumedToTheBazookasShot(uint32_t uResume, uint32_t uShot) {
  return {"Key script: key 1 down at tick " + std::to_string(uResume),
          "HUD pause closes, the clock's pause reference released",
          "HUD weapons panel opens for team 1",
          "LegacyWeapons: the weapons panel chose Bazooka",
          "BaseGadget: creature 4 (team 1) uses Bazooka",
          "as " + KeyScriptedPictureName(uShot)};
}

// A scene put over the paused HUD and left again: one pause, closed only by
// the resume (the key script's Escape at the tick); the HUD was never
// entered afresh (its record, and the match under it, went on as they
// stood); the scene's backdrop covers the screen in the picture of the
// covered tick, and back on the pause menu the match shows again.
void ExpectTheHudWentOnUnderTheCover(const KeyScriptedRun& play, uint32_t uResume, uint32_t uCovered,
                                     uint32_t uUncovered) {
  const std::string& strLog = play.run.strOutput;
  const size_t uResumed = strLog.find("Key script: key 1 down at tick " + std::to_string(uResume));
  EXPECT_EQ(strLog.find("HUD pause closes"), strLog.find("HUD pause closes", uResumed)) << strLog;
  EXPECT_EQ(strLog.find("Flow scene 'Main Game' entered\n"), strLog.rfind("Flow scene 'Main Game' entered\n"))
      << strLog;
  EXPECT_EQ(strLog.find("Triggering OnLeave for scene: Main Game"), std::string::npos) << strLog;
  goldentest::Picture covered, uncovered;
  ASSERT_TRUE(goldentest::ReadPicture(play.pictures / KeyScriptedPictureName(uCovered), covered)) << strLog;
  ASSERT_TRUE(goldentest::ReadPicture(play.pictures / KeyScriptedPictureName(uUncovered), uncovered))
      << strLog;
  const HudBox kScreen = {0, 0, 800, 600};
  EXPECT_GT(CountHudColour(covered, kScreen, 13, 23, 51), 200000u);
  EXPECT_LT(CountHudColour(uncovered, kScreen, 13, 23, 51), 20000u);
}

// The pause menu's "Options" shows the match's options menu over the
// paused match, and its audio options come back to it, by Apply and by the
// back input alike: the person pauses, goes down to "Options" and opens it,
// opens "Audio", lowers the music by its "-" and applies (the audio page
// leaves for the options menu), leaves the options by Escape (the HUD, the
// match still paused, the focus back on "Options"), opens the options and
// their audio again and leaves both by Escape, then resumes; the match goes
// on where it was: the same turn's weapons panel takes the bazooka, which
// is fired.
TEST(ZarnsKeyScriptedTurnsTest, ThePauseMenusOptionsStandOverThePausedMatchAndComeBackToIt) {
  std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyEscape, 1020, 1024);
  for (uint32_t uTick : {1030u, 1038u, 1046u, 1054u}) strKeys += KeyScriptedPress(kKeyDown, uTick, uTick + 3);
  strKeys += KeyScriptedPress(kKeyReturn, 1062, 1066) + KeyScriptedPress(kKeyReturn, 1100, 1104) +
             KeyScriptedPress(kKeyReturn, 1160, 1164);
  for (uint32_t i = 0; i < 7; ++i) strKeys += KeyScriptedPress(kKeyDown, 1180 + 10 * i, 1183 + 10 * i);
  strKeys += KeyScriptedPress(kKeyReturn, 1260, 1264) + KeyScriptedPress(kKeyEscape, 1320, 1324) +
             KeyScriptedPress(kKeyReturn, 1380, 1384) + KeyScriptedPress(kKeyReturn, 1420, 1424) +
             KeyScriptedPress(kKeyEscape, 1460, 1464) + KeyScriptedPress(kKeyEscape, 1500, 1504) +
             KeyScriptedPress(kKeyEscape, 1540, 1544) + KeyScriptedPress(kKeyRShift, 1560, 1566) +
             KeyScriptedPress(kKeyReturn, 1620, 1624) + KeyScriptedPress(kKeyUp, 1640, 1660) +
             KeyScriptedPress(kKeySpace, 1700, 1706);
  constexpr uint32_t kAudio = 1130, kPausedAgain = 1350, kShot = 1740;
  ScratchData data("key_scripted_hud_pause_options");
  const KeyScriptedRun play = RunThePersonsTurn(data, strKeys, {kAudio, kPausedAgain, kShot});
  ASSERT_TRUE(play.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(play.run.bHung) << play.run.HowFar();
  const std::string& strLog = play.run.strOutput;
  std::vector<std::string> lines = {
      std::string("HUD pause opens, the clock's pause reference taken"),
      std::string("HUD: a scene stands over the HUD, the match paused under it"),
      std::string("Flow scene 'Match Options' entered\n"), std::string("Flow scene 'Match Audio' entered"),
      "as " + KeyScriptedPictureName(kAudio), std::string("Options: the music level is now 0.90"),
      std::string("Flow scene 'Match Options' entered again"), std::string("Key script: key 1 down at tick 1320"),
      std::string("Flow scene 'Main Game' entered again"),
      std::string("HUD: the HUD is the current scene again, its pause menu still open"),
      "as " + KeyScriptedPictureName(kPausedAgain),
      // The focus came back to "Options": Return opens it again.
      std::string("Key script: key 28 up at tick 1384"),
      std::string("HUD: a scene stands over the HUD, the match paused under it"),
      std::string("Flow scene 'Match Options' entered\n"), std::string("Flow scene 'Match Audio' entered"),
      std::string("Key script: key 1 down at tick 1460"), std::string("Flow scene 'Match Options' entered again"),
      std::string("Key script: key 1 down at tick 1500"), std::string("Flow scene 'Main Game' entered again"),
      std::string("HUD: the HUD is the current scene again, its pause menu still open")};
  // Escape's release on the HUD is the options' back, not a resume: the
  // resume is the next Escape.
  for (std::string& strLine : ResumedToTheBazookasShot(1540, kShot)) lines.push_back(std::move(strLine));
  ASSERT_NE(shelltest::ExpectInOrder(strLog, lines), std::string::npos);
  ExpectTheHudWentOnUnderTheCover(play, 1540, kAudio, kPausedAgain);
}

// The pause menu's controls list shows the bindings in force: with the
// camera's zoom bound by the data to X in place of Z, the person pauses,
// goes right into the list and down to "Zoom", whose row shows "x".
TEST(ZarnsKeyScriptedTurnsTest, ThePauseMenusControlsListShowsAReboundKey) {
  std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyEscape, 1020, 1024) +
                        KeyScriptedPress(kKeyRight, 1040, 1043);
  for (uint32_t i = 0; i < 5; ++i) strKeys += KeyScriptedPress(kKeyDown, 1060 + 10 * i, 1063 + 10 * i);
  constexpr uint32_t kZoomRow = 1130;
  ScratchData data("key_scripted_hud_controls_list");
  const fs::path bindings = data.Data() / "Scripts" / "DefaultKeybindings.txt";
  std::string strBindings;
  {
    std::ifstream in(bindings);
    strBindings.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string strZoom = "CameraZoomToggle = { Key = Z;";
  const size_t uZoom = strBindings.find(strZoom);
  ASSERT_NE(uZoom, std::string::npos) << strBindings;
  strBindings.replace(uZoom, strZoom.size(), "CameraZoomToggle = { Key = X;");
  {
    std::ofstream out(bindings, std::ios::trunc);
    out << strBindings;
  }
  const KeyScriptedRun play = RunThePersonsTurn(data, strKeys, {kZoomRow});
  ASSERT_TRUE(play.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(play.run.bHung) << play.run.HowFar();
  const std::string& strLog = play.run.strOutput;
  // Right takes the focus into the list on its first row; each Down tells
  // the next row, the sixth "Zoom" on the key the data gave it.
  ASSERT_NE(
      shelltest::ExpectInOrder(
          strLog,
          {"HUD pause opens, the clock's pause reference taken", "Key script: key 205 down at tick 1040",
           "HUD pause menu: the controls list's focus is on \"User menu\", bound to \"F10\"",
           "HUD pause menu: the controls list's focus is on \"Camera track left\", bound to \"Left Ctrl\"",
           "Key script: key 208 down at tick 1100",
           "HUD pause menu: the controls list's focus is on \"Zoom\", bound to \"x\"",
           "as " + KeyScriptedPictureName(kZoomRow)}),
      std::string::npos);
  EXPECT_EQ(strLog.find("bound to \"z\""), std::string::npos) << strLog;
}

// The pause menu's controls list remaps a key over the paused match: the
// person pauses, goes down the list to "Zoom" (on Z) and accepts it, which
// opens the controller remap over the match; X is the new key, and the
// remap leads back to the pause menu with the focus on the list's "Zoom"
// row, which now shows "x" (Up and Down move along the list from there);
// X is the pausing player's zoom key from then on. Escape resumes, and the
// turn goes on through the weapons panel to the bazooka's shot.
TEST(ZarnsKeyScriptedTurnsTest, ThePauseMenusControlsListRemapsAKeyOverThePausedMatch) {
  constexpr unsigned kKeyX = 0x2D;
  std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyEscape, 1020, 1024) +
                        KeyScriptedPress(kKeyRight, 1040, 1043);
  for (uint32_t i = 0; i < 5; ++i) strKeys += KeyScriptedPress(kKeyDown, 1060 + 10 * i, 1063 + 10 * i);
  strKeys += KeyScriptedPress(kKeyReturn, 1140, 1144) + KeyScriptedPress(kKeyX, 1180, 1184) +
             KeyScriptedPress(kKeyUp, 1236, 1239) + KeyScriptedPress(kKeyDown, 1246, 1249) +
             KeyScriptedPress(kKeyEscape, 1260, 1264) + KeyScriptedPress(kKeyRShift, 1300, 1306) +
             KeyScriptedPress(kKeyReturn, 1360, 1364) + KeyScriptedPress(kKeyUp, 1380, 1400) +
             KeyScriptedPress(kKeySpace, 1440, 1446);
  constexpr uint32_t kBefore = 1130, kRemap = 1160, kAfter = 1230, kShot = 1480;
  ScratchData data("key_scripted_hud_controls_remap");
  const KeyScriptedRun play = RunThePersonsTurn(data, strKeys, {kBefore, kRemap, kAfter, kShot});
  ASSERT_TRUE(play.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(play.run.bHung) << play.run.HowFar();
  const std::string& strLog = play.run.strOutput;
  std::vector<std::string> lines = {
      std::string("HUD pause opens, the clock's pause reference taken"),
      std::string("HUD pause menu: the controls list's focus is on \"Zoom\", bound to \"z\""),
      "as " + KeyScriptedPictureName(kBefore),
      std::string("List 'LT_ControlMapping' commits element 5 (13032, 7)"),
      std::string("HUD: a scene stands over the HUD, the match paused under it"),
      std::string("Flow scene 'Match Controller Remap' entered"), "as " + KeyScriptedPictureName(kRemap),
      std::string("UICB_Scene_ControllerRemap: 'CameraZoomToggle' takes \"x\" on the Keyboard"),
      std::string("Flow scene 'Main Game' entered again"),
      // X was the tab-right's key: that action is left without one (the
      // row shows it so). The match started from the command line has no
      // signed-in player: the new key is the pausing player's for the match.
      std::string("HUD pause menu: 'NavigateTabRight' is left without a key"),
      std::string("HUD pause menu: the new keys take effect for peep 1 at once, for this match (no player to save "
                  "them for)"),
      std::string("HUD: the HUD is the current scene again, its pause menu still open"),
      "as " + KeyScriptedPictureName(kAfter),
      // The focus came back to the list's row: Up and Down move along it.
      std::string("Key script: key 200 down at tick 1236"),
      std::string("HUD pause menu: the controls list's focus is on \"Camera track down\""),
      std::string("Key script: key 208 down at tick 1246"),
      std::string("HUD pause menu: the controls list's focus is on \"Zoom\", bound to \"x\"")};
  for (std::string& strLine : ResumedToTheBazookasShot(1260, kShot)) lines.push_back(std::move(strLine));
  ASSERT_NE(shelltest::ExpectInOrder(strLog, lines), std::string::npos);
  ExpectTheHudWentOnUnderTheCover(play, 1260, kRemap, kAfter);
  goldentest::Picture before, after;
  ASSERT_TRUE(goldentest::ReadPicture(play.pictures / KeyScriptedPictureName(kBefore), before)) << strLog;
  ASSERT_TRUE(goldentest::ReadPicture(play.pictures / KeyScriptedPictureName(kAfter), after)) << strLog;
  // Back on the pause menu the controls' box is as it was before the remap
  // (the focused row's gold bar on "Zoom" included) but for the row's key:
  // the pixels that differ are all in its cell.
  const HudBox kControls = {542, 183, 792, 417}, kZoomKey = {695, 306, 785, 323};
  size_t uInKey = 0, uElsewhere = 0;
  for (unsigned y = kControls.y0; y < kControls.y1; ++y)
    for (unsigned x = kControls.x0; x < kControls.x1; ++x) {
      const unsigned a = before.RGB(x, y), b = after.RGB(x, y);
      bool bDiffers = false;
      for (unsigned uShift : {0u, 8u, 16u})
        bDiffers |= std::abs(static_cast<int>((a >> uShift) & 0xFF) -
                             static_cast<int>((b >> uShift) & 0xFF)) > kKeyScriptedChannelTolerance;
      if (!bDiffers) continue;
      const bool bKey = x >= kZoomKey.x0 && x < kZoomKey.x1 && y >= kZoomKey.y0 && y < kZoomKey.y1;
      ++(bKey ? uInKey : uElsewhere);
    }
  EXPECT_GT(uInKey, 10u) << "the row's key is drawn again";
  EXPECT_EQ(uElsewhere, 0u);
}

}  // namespace

// A person's bazooka turn: the creature on the hut's roof turns right, aims
// a little up and fires with some power at the other team. While the shot
// powers up (tick 1120) the creature holds the launcher on its shoulder,
// pointing along its aim, under the aim reticle and the power bar; its
// rocket trails smoke in flight (tick 1170), bursts into a fireball where it
// lands (1190, under the blast's flash and sepia) and leaves smoke behind
// (1220); each frame matches its golden picture
// (KeyScriptedBazooka...Tick00NNNN.png). The aiming frame is also taken in
// a window (Xvfb) and held to the same golden picture.
TEST(ZarnsKeyScriptedTurnsTest, APersonsBazookaIsAimedFromTheShoulderTrailsSmokeAndBurstsIntoAFireball) {
  ScratchData data("key_scripted_bazooka");
  ScratchData windowData("key_scripted_bazooka_window");
  test_support::XvfbServer server;
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyF1, 950, 956) +
                              KeyScriptedPress(kKeyRight, 1000, 1003) + KeyScriptedPress(kKeyUp, 1010, 1025) +
                              KeyScriptedPress(kKeySpace, 1100, 1140);
  constexpr uint32_t kAimTick = 1120;
  const std::vector<uint32_t> ticks = {kAimTick, 1170, 1190, 1220};
  std::unique_ptr<KeyScriptedRun> pWindow;
  std::thread windowThread;
  if (server.IsRunning())
    windowThread = std::thread([&] {
      pWindow = std::make_unique<KeyScriptedRun>(RunThePersonsTurn(
          windowData, strKeys, {kAimTick}, MakeTheOpeningTeamAPersonsWithAGunAndARope, "/WIN", false,
          {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY"}, {"/W:800", "/H:600"}));
    });
  const KeyScriptedRun run = RunThePersonsTurn(data, strKeys, ticks);
  if (windowThread.joinable()) windowThread.join();
  ASSERT_TRUE(run.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  const std::string& strLog = run.run.strOutput;
  for (const char* pszLine : {"Key script: key 57 up at tick 1140", "BaseGadget: creature 4 (team 1) uses Bazooka",
                              "ExplosionMan: team 1's launcher payload (Bazooka) landed and exploded"})
    ASSERT_NE(strLog.find(pszLine), std::string::npos) << pszLine << "\n" << strLog;
  // The blast comes between the flight's picture and the next.
  const size_t uBlast = strLog.find("landed and exploded");
  EXPECT_LT(strLog.find("as " + KeyScriptedPictureName(ticks[1])), uBlast);
  EXPECT_GT(strLog.find("as " + KeyScriptedPictureName(ticks[2])), uBlast);
  for (const char* pszName : {"KeyScriptedBazookaAimTick001120.png", "KeyScriptedBazookaTick001170.png",
                              "KeyScriptedBazookaTick001190.png", "KeyScriptedBazookaTick001220.png"}) {
    const char* pszTick = std::strstr(pszName, "Tick") + 4;
    const uint32_t uTick = static_cast<uint32_t>(std::atoi(pszTick));
    goldentest::ExpectGoldenPicture(run.pictures / KeyScriptedPictureName(uTick), pszName, "bazooka",
                                    kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
  }
  // The aiming frame, off screen and in a window: the shot powers up with
  // the launcher in sight at the creature's hand.
  for (const KeyScriptedRun* pRun : std::vector<const KeyScriptedRun*>{&run, pWindow.get()}) {
    if (pRun == nullptr) continue;  // no X server (said below)
    const bool bWindow = pRun == pWindow.get();
    SCOPED_TRACE(bWindow ? "aiming in a window" : "aiming off screen");
    ASSERT_FALSE(pRun->run.bHung) << pRun->run.HowFar();
    const std::string& strRunLog = pRun->run.strOutput;
    const std::string strSaid = "In the picture of tick " + std::to_string(kAimTick) + " creature 4 ";
    const size_t uSaid = strRunLog.find(strSaid);
    ASSERT_NE(uSaid, std::string::npos) << strRunLog;
    const std::string strLine = strRunLog.substr(uSaid, strRunLog.find('\n', uSaid) - uSaid);
    EXPECT_NE(strLine.find("holding its Bazooka at Hand_R, held, aimed at "), std::string::npos) << strLine;
    EXPECT_GT(shelltest::AimInThePicture(strRunLog, kAimTick), 0.5) << "aimed a little up: " << strLine;
    EXPECT_LT(strRunLog.find("Key script: key 57 down at tick 1100"), uSaid) << "the shot powers up in the picture";
    EXPECT_GT(strRunLog.find("Key script: key 57 up at tick 1140"), uSaid);
    if (bWindow) {
      EXPECT_NE(strRunLog.find("Qt started on platform \"xcb\""), std::string::npos) << strRunLog;
    }
    goldentest::ExpectGoldenPicture(pRun->pictures / KeyScriptedPictureName(kAimTick),
                                    "KeyScriptedBazookaAimTick001120.png", bWindow ? "bazooka-aim-window" : "bazooka-aim",
                                    kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
  }
  if (!pWindow) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb): the aiming frame's window is not compared";
}

namespace {

// The "blocks" sums of every turn the log starts, in order.
std::vector<std::string> TurnBlockSums(const std::string& strLog) {
  std::vector<std::string> sums;
  const std::string strTurn = "TurnLogic: turn ";
  for (size_t u = strLog.find(strTurn); u != std::string::npos; u = strLog.find(strTurn, u + 1)) {
    const size_t uBlocks = strLog.find("blocks ", u);
    const size_t uEnd = strLog.find('\n', u);
    if (uBlocks != std::string::npos && uBlocks < uEnd) sums.push_back(strLog.substr(u, uEnd - u));
  }
  return sums;
}

size_t CountOf(const std::string& strLog, const std::string& strText) {
  size_t uCount = 0;
  for (size_t u = strLog.find(strText); u != std::string::npos; u = strLog.find(strText, u + 1)) ++uCount;
  return uCount;
}

constexpr unsigned kKeyR = 0x13;

// The person's bazooka shot at the other team (as in the bazooka's run):
// F1 takes it, Right turns the creature, Up aims and Space powers and fires.
std::string BazookaShotAtTheOtherTeam() {
  return "# tick key state\n" + KeyScriptedPress(kKeyF1, 950, 956) + KeyScriptedPress(kKeyRight, 1000, 1003) +
         KeyScriptedPress(kKeyUp, 1010, 1025) + KeyScriptedPress(kKeySpace, 1100, 1140);
}

// R, asking for the replay while the shot powers up.
std::string AskedForReplay() { return KeyScriptedPress(kKeyR, 1120, 1126); }

// The viewer's Left: down as the turn ends, up only after the ticks the
// replay plays again (the replay's ticks are the turn's own, so a key script
// entry cannot fall inside it).
std::string ViewerHoldingLeft() { return KeyScriptedPress(kKeyLeft, 1604, 1612); }

// The line whose start stops the replay runs: the fourth turn's.
constexpr const char* kFourthTurn = "TurnLogic: turn 4,";

// Which instant replays the match shows without being asked.
enum class AutoReplays { kAsShipped, kOff, kForAnyDamage };

// The person's turn on the first match edited as given (and baked again),
// one logic tick a frame, so that every key reaches its tick, until the
// fourth turn starts; the arguments given besides.
KeyScriptedRun RunToTheFourthTurn(const ScratchData& data, bool (*pfnEdit)(std::string&), AutoReplays eAuto,
                                  const std::string& strKeys, std::vector<std::string> args) {
  KeyScriptedRun result;
  if (!shelltest::EditFirstMatchAndRebake(data.Data(), pfnEdit)) return result;
  if (eAuto == AutoReplays::kOff) TurnAutomaticReplaysOff(data);
  if (eAuto == AutoReplays::kForAnyDamage)
    ReplaceGameOption(data, "Replay_HighValueDamage = 60;", "Replay_HighValueDamage = 0;");
  result.bReady = true;
  data.Write("keys.txt", strKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  args.insert(args.begin(), {"/KEYSCRIPT:" + (data.Data() / "keys.txt").string(), "/FIXEDSTEP"});
  result.run = data.RunUntil(args, {"LP_NUM_THREADS=2"}, 900.0, [](const std::string& strOutput) {
    return strOutput.find(kFourthTurn) != std::string::npos;
  });
  return result;
}

// A run to the fourth turn recorded (/REPLAYRECORD:turns), with its tick
// sums, both kept in its scratch folder for the playback.
struct RecordedReplayRun {
  std::unique_ptr<ScratchData> pData;
  fs::path replays;
  fs::path tickSums;
  KeyScriptedRun recorded;
};

RecordedReplayRun RecordToTheFourthTurn(const std::string& strName, bool (*pfnEdit)(std::string&),
                                        AutoReplays eAuto, const std::string& strKeys) {
  RecordedReplayRun run;
  run.pData = std::make_unique<ScratchData>(strName);
  run.replays = run.pData->Root() / "recordings";
  run.tickSums = run.pData->Root() / "ticksums.txt";
  run.recorded = RunToTheFourthTurn(
      *run.pData, pfnEdit, eAuto, strKeys,
      {"/REPLAYFOLDER:" + run.replays.string(), "/REPLAYRECORD:turns", "/TICKSUMS:" + run.tickSums.string()});
  return run;
}

// The person's bazooka turn whose replay the person asks for by R, with
// automatic replays off (so that only the request shows the turn again),
// recorded; with bCutShort the viewer's Left is held as the replay starts.
// Both are played once, side by side, for every test that reads them (the
// requested replay's and the playback of its recording).
const RecordedReplayRun& TheAskedForReplayRecorded(bool bCutShort) {
  static const std::array<std::unique_ptr<RecordedReplayRun>, 2> runs = [] {
    std::array<std::unique_ptr<RecordedReplayRun>, 2> made;
    const std::string strKeys = BazookaShotAtTheOtherTeam() + AskedForReplay();
    std::thread cutShort([&] {
      made[1] = std::make_unique<RecordedReplayRun>(
          RecordToTheFourthTurn("key_scripted_replay_ended", MakeTheOpeningTeamAPersonsWithAGunAndARope,
                                AutoReplays::kOff, strKeys + ViewerHoldingLeft()));
    });
    made[0] = std::make_unique<RecordedReplayRun>(RecordToTheFourthTurn(
        "key_scripted_replay", MakeTheOpeningTeamAPersonsWithAGunAndARope, AutoReplays::kOff, strKeys));
    cutShort.join();
    return made;
  }();
  return *runs[bCutShort ? 1 : 0];
}

}  // namespace

// A person asks for the replay of their turn: while the bazooka shot at the
// other team (as in the bazooka's run) powers up, a press of R asks for the
// replay (once the shot is off the turn takes no request). When the turn is
// over the viewing sequence runs once, step by step, the shot is fired again
// in the replay, the match is put back and compared with the match before
// it, and the next turn starts. Both runs are stopped at the fourth turn.
// The runs with the request are recorded: the playback test below plays
// their recordings back.
TEST(ZarnsKeyScriptedTurnsTest, ARequestedInstantReplayShowsTheTurnAgainAndComparesTheMatchPutBack) {
  const std::string strStop = kFourthTurn;
  // Only the request shows the turn again: the shot's damage could earn
  // an automatic replay in every run. The run without the request plays
  // beside the recorded runs with it (the replay's own, and a third whose
  // viewer holds a key through the replay: the watch sees it at once and
  // ends the replay).
  ScratchData plainData("key_scripted_no_replay");
  std::unique_ptr<KeyScriptedRun> pPlain;
  std::thread plainThread([&] {
    pPlain = std::make_unique<KeyScriptedRun>(
        RunToTheFourthTurn(plainData, MakeTheOpeningTeamAPersonsWithAGunAndARope, AutoReplays::kOff,
                           BazookaShotAtTheOtherTeam(), {}));
  });
  const KeyScriptedRun& replay = TheAskedForReplayRecorded(false).recorded;
  const KeyScriptedRun* pEnded = &TheAskedForReplayRecorded(true).recorded;
  plainThread.join();

  ASSERT_TRUE(replay.bReady && pPlain && pPlain->bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(replay.run.bHung) << replay.run.HowFar();
  ASSERT_FALSE(pPlain->run.bHung) << pPlain->run.HowFar();
  const std::string& strLog = replay.run.strOutput;
  const std::string& strPlain = pPlain->run.strOutput;
  ASSERT_NE(strLog.find(strStop), std::string::npos) << strLog;
  ASSERT_NE(strPlain.find(strStop), std::string::npos) << strPlain;
  // Without the request no replay is shown.
  EXPECT_EQ(CountOf(strPlain, "Replay: step 1 Capture"), 0u) << strPlain;
  // The sequence, once and in order.
  size_t uAt = 0;
  for (uint32_t uStep = 1; uStep <= 12; ++uStep) {
    const std::string strStep = "Replay: step " + std::to_string(uStep) + " ";
    const size_t uStepAt = strLog.find(strStep);
    ASSERT_NE(uStepAt, std::string::npos) << strStep << "\n" << strLog;
    EXPECT_EQ(CountOf(strLog, strStep), 1u) << strStep;
    EXPECT_GT(uStepAt, uAt) << strStep;
    uAt = uStepAt;
  }
  EXPECT_NE(strLog.find("Replay: idle"), std::string::npos);
  // The request is heard, and the replay starts with its sound and plays
  // over its loop.
  for (const char* pszEvent : {"Zarns/Replay/RequestConfirmed (", "Zarns/Replay/Start (", "Zarns/Replay/Loop ("})
    EXPECT_NE(strLog.find(std::string("XAudioOutput: event ") + pszEvent), std::string::npos) << pszEvent;
  EXPECT_EQ(CountOf(strPlain, "XAudioOutput: event Zarns/Replay/"), 0u);
  // The shot again, while the replay plays.
  const std::string strFired = "BaseGadget: creature 4 (team 1) uses Bazooka";
  EXPECT_EQ(CountOf(strPlain, strFired), 1u);
  ASSERT_EQ(CountOf(strLog, strFired), 2u) << strLog;
  const size_t uSecondShot = strLog.find(strFired, strLog.find(strFired) + 1);
  EXPECT_GT(uSecondShot, strLog.find("Replay: step 7 "));
  EXPECT_LT(uSecondShot, strLog.find("Replay: step 10 "));
  // The match put back is the match before the replay, byte for byte (its
  // logical tree, the random generator, the world's state and the land's
  // damage records); the next turn starts after it and the match goes on.
  const size_t uChecked =
      strLog.find("Replay: the match is put back as it was before the replay", strLog.find("Replay: step 11 "));
  ASSERT_NE(uChecked, std::string::npos) << strLog;
  EXPECT_NE(strLog.find("TurnLogic: turn 2,", strLog.find("Replay: step 12 ")), std::string::npos);
  // The turn before the replay is the same in both runs.
  const std::vector<std::string> sums = TurnBlockSums(strLog), plainSums = TurnBlockSums(strPlain);
  ASSERT_GE(sums.size(), 1u);
  ASSERT_GE(plainSums.size(), 1u);
  EXPECT_EQ(sums.front(), plainSums.front());

  // Watched whole, the replay shows the shot's explosion again; the viewer's
  // key ends it before that, and the match is put back all the same.
  ASSERT_TRUE(pEnded && pEnded->bReady);
  ASSERT_FALSE(pEnded->run.bHung) << pEnded->run.HowFar();
  const std::string& strEnded = pEnded->run.strOutput;
  const std::string strExploded = "ExplosionMan: team 1's launcher payload (Bazooka) landed and exploded";
  EXPECT_EQ(CountOf(strLog, strExploded), 2u);
  const size_t uWatch = strEnded.find("Replay: step 7 "), uEndedAt = strEnded.find("Replay: step 8 ");
  ASSERT_NE(uWatch, std::string::npos) << strEnded;
  ASSERT_NE(uEndedAt, std::string::npos) << strEnded;
  EXPECT_EQ(strEnded.find(strExploded, uWatch), strEnded.find(strExploded, uEndedAt)) << strEnded;
  EXPECT_NE(strEnded.find("Replay: the match is put back as it was before the replay", uEndedAt), std::string::npos)
      << strEnded;
  EXPECT_NE(strEnded.find("Replay: idle", uEndedAt), std::string::npos);
  // However long the replay played, the match goes on from the state put
  // back: the later turns' shots leave the same land, turn for turn. (The
  // blocks sums differ by the viewer's key itself, which the team's input
  // state holds; and a run without the request is no measure of them: the
  // request is counted in the team's statistics and draws the replay's
  // comment.)
  auto lands = [](const std::vector<std::string>& turns) {
    std::vector<std::string> out;
    for (const std::string& strTurn : turns) out.push_back(strTurn.substr(strTurn.find(", land ")));
    return out;
  };
  const std::vector<std::string> endedSums = TurnBlockSums(strEnded);
  ASSERT_EQ(endedSums.size(), sums.size());
  EXPECT_EQ(lands(endedSums), lands(sums));
}

namespace {

// The line after an instant replay's ticks in a tick sums file (whose tick
// numbers go back to the replayed turn's and up again); 0 when no replay
// shows in it.
size_t LineAfterTheReplay(const std::vector<shelltest::TickLine>& lines) {
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].uTick >= lines[i - 1].uTick) continue;
    for (size_t j = i; j < lines.size(); ++j)
      if (lines[j].uTick > lines[i - 1].uTick) return j;
  }
  return 0;
}

}  // namespace

// A recorded match with an instant replay plays back from its recording
// (/REPLAYRECORD, then /REPLAYPLAYBACK on the same level) with the same sums
// at every tick, the replay's own ticks with them, and no recorded snapshot
// or random state differs: the person's bazooka shot hurts the other team's
// creature and the turn is shown again, as the turn earns it by its damage
// (the threshold lowered to none), as the person asks for it by R while the
// shot powers up (automatic replays off: the requested replay's own runs,
// above), or asked for and cut short by the viewer's Left held as
// the replay starts; and the person's air strike (F5 takes it in the
// grenade's place, Right moves its target, Space calls it down) hurts the
// other team and earns its replay by its damage. The playback runs with that
// Left held through its replay too: a match replay is driven by its
// recording alone, so its replay is watched whole or cut where the
// recording's was, whoever presses what meanwhile.
TEST(ZarnsKeyScriptedTurnsTest, AMatchWithAnInstantReplayPlaysBackFromItsRecordingTickForTick) {
  const std::string strShot = BazookaShotAtTheOtherTeam();
  const std::string strRequest = AskedForReplay();
  const std::string strViewer = ViewerHoldingLeft();
  constexpr unsigned kKeyF5 = 0x3F;
  const std::string strStrike = "# tick key state\n" + KeyScriptedPress(kKeyF5, 950, 956) +
                                KeyScriptedPress(kKeyRight, 1000, 1040) +
                                KeyScriptedPress(kKeySpace, 1100, 1106);
  // The asked-for replays are the recorded runs of the requested replay's
  // test (automatic replays off there, so that only the request shows the
  // turn again); the others are earned by any damage.
  const struct {
    const char* pszCase;
    bool (*pfnEdit)(std::string&);
    AutoReplays eAuto;
    std::string strKeys;
    bool bCutShort;
  } cases[] = {{"earned by its damage", MakeTheOpeningTeamAPersonsWithAGunAndARope,
                AutoReplays::kForAnyDamage, strShot, false},
               {"an air strike's, earned by its damage", MakeTheOpeningTeamAPersonsWithAirStrikes,
                AutoReplays::kForAnyDamage, strStrike, false},
               {"asked for", MakeTheOpeningTeamAPersonsWithAGunAndARope, AutoReplays::kOff,
                strShot + strRequest, false},
               {"asked for and cut short", MakeTheOpeningTeamAPersonsWithAGunAndARope, AutoReplays::kOff,
                strShot + strRequest + strViewer, true}};
  const std::string strStop = kFourthTurn;
  const std::string strPutBack = "Replay: the match is put back as it was before the replay";
  const std::string strCut = "ReplayFileMan: the viewer ended the instant replay at frame ";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszCase);
    std::unique_ptr<RecordedReplayRun> pOwn;
    const RecordedReplayRun* pRecording = nullptr;
    if (c.eAuto == AutoReplays::kOff) {
      pRecording = &TheAskedForReplayRecorded(c.bCutShort);
    } else {
      pOwn = std::make_unique<RecordedReplayRun>(
          RecordToTheFourthTurn("key_scripted_replay_recorded", c.pfnEdit, c.eAuto, c.strKeys));
      pRecording = pOwn.get();
    }
    const KeyScriptedRun& recorded = pRecording->recorded;
    ScratchData playData("key_scripted_replay_played");
    const fs::path sums[2] = {pRecording->tickSums, playData.Root() / "ticksums.txt"};
    ASSERT_TRUE(recorded.bReady) << "the level could not be baked with a person's team";
    ASSERT_FALSE(recorded.run.bHung) << recorded.run.HowFar();
    const std::string& strLog = recorded.run.strOutput;
    ASSERT_NE(strLog.find(strStop), std::string::npos) << strLog;
    ASSERT_EQ(CountOf(strLog, "Replay: step 12 "), 1u) << strLog;
    ASSERT_NE(strLog.find(strPutBack), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find(strCut) != std::string::npos, c.bCutShort) << strLog;
    const KeyScriptedRun played =
        RunToTheFourthTurn(playData, c.pfnEdit, c.eAuto, "# tick key state\n" + strViewer,
                           {"/REPLAYFOLDER:" + pRecording->replays.string(), "/REPLAYPLAYBACK:turns",
                            "/TICKSUMS:" + sums[1].string()});
    ASSERT_FALSE(played.run.bHung) << played.run.HowFar();
    const std::string& strPlayed = played.run.strOutput;
    EXPECT_NE(strPlayed.find("ReplayFileMan: playing the recording"), std::string::npos) << strPlayed;
    ASSERT_NE(strPlayed.find(strStop), std::string::npos) << strPlayed;
    EXPECT_EQ(CountOf(strPlayed, "Replay: step 12 "), 1u) << strPlayed;
    EXPECT_NE(strPlayed.find(strPutBack), std::string::npos) << strPlayed;
    EXPECT_EQ(
        strPlayed.find("ReplayFileMan: the recording's viewer ends the instant replay") != std::string::npos,
        c.bCutShort)
        << strPlayed;
    // The replay's ticks and the turn after it, every one the recording's.
    const size_t uAfter = LineAfterTheReplay(shelltest::ReadTickLines(sums[0].string()));
    ASSERT_GT(uAfter, 0u) << "no replay in the recording's sums";
    shelltest::ExpectTheSameSharedTicks(sums[0].string(), sums[1].string(), uAfter + 600);
    shelltest::ExpectPlaybackWithoutDesync(strPlayed, 2u);
  }
}

// The front end's standard dialog from the GUI test menu ("?GuiTestMenu"),
// in the person's turn: Right moves the bar to "Widgets", Down opens its
// drop-down and Return takes "Dialog", our developer entry, which changes
// to the "Widgets" screen and shows a two-button standard dialog over it
// (golden picture tests/shell/golden/WidgetsDialogTick002430.png: the
// screen's title and the match behind it dimmed by half under the cover,
// the dialog's title, body and its two buttons in front of it at full
// brightness, each the plain button mesh with its label over it; the white
// of the dialog's texts shows the cover lies under them). The dialog gives every user
// the focus of "ButtonB", so a second Return presses it: the dialog answers
// 3 for GUI user 0.
TEST(ZarnsKeyScriptedTurnsTest, TheTestMenusDialogEntryShowsAStandardDialogOverItsScreen) {
  ScratchData data("key_scripted_widgets_dialog");
  ASSERT_TRUE(zarnstest::AddGameOptions(data, "GuiTestMenu = true;"));
  constexpr uint32_t kShown = 2430, kAnswered = 2470;
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyRight, 2340, 2346) +
                              KeyScriptedPress(kKeyDown, 2352, 2358) + KeyScriptedPress(kKeyReturn, 2364, 2370) +
                              KeyScriptedPress(kKeyReturn, 2440, 2446);
  const KeyScriptedRun dialog = RunThePersonsTurn(data, strKeys, {kShown, kAnswered}, MakeTheSecondTeamAPersons);
  ASSERT_TRUE(dialog.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(dialog.run.bHung) << dialog.run.HowFar();
  const std::string& strLog = dialog.run.strOutput;
  const size_t uShown = strLog.find("Widgets.Dialog: the standard dialog shows over the Widgets screen");
  ASSERT_NE(uShown, std::string::npos) << strLog;
  EXPECT_LT(strLog.find("Key script: key 28 down at tick 2364"), uShown) << strLog;
  EXPECT_LT(uShown, strLog.find("as " + KeyScriptedPictureName(kShown))) << strLog;
  // No answer before the second Return, result 3 ("ButtonB") after it.
  const size_t uAnswered = strLog.find("Widgets.Dialog: answered with result ");
  ASSERT_NE(uAnswered, std::string::npos) << strLog;
  EXPECT_EQ(strLog.substr(uAnswered, strLog.find('\n', uAnswered) - uAnswered),
            "Widgets.Dialog: answered with result 3 by GUI user 0");
  EXPECT_LT(strLog.find("as " + KeyScriptedPictureName(kShown)), uAnswered) << strLog;
  EXPECT_LT(strLog.find("Key script: key 28 down at tick 2440"), uAnswered) << strLog;
  EXPECT_EQ(CountOf(strLog, "Widgets.Dialog: answered with result "), 1u) << strLog;
  EXPECT_EQ(strLog.find("runtime error"), std::string::npos) << strLog;
  goldentest::ExpectGoldenPicture(dialog.pictures / KeyScriptedPictureName(kShown), "WidgetsDialogTick002430.png",
                                  "standard dialog", kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
  // Answered, the dialog has left the screen: the white of its body text
  // and button labels (over the sky, which is never that white) is gone.
  goldentest::Picture shown, answered;
  ASSERT_TRUE(goldentest::ReadPicture(dialog.pictures / KeyScriptedPictureName(kShown), shown));
  ASSERT_TRUE(goldentest::ReadPicture(dialog.pictures / KeyScriptedPictureName(kAnswered), answered));
  auto dialogWhite = [](const goldentest::Picture& picture) {
    size_t uCount = 0;
    for (unsigned y = 245; y < 345 && y < picture.uHeight; ++y)
      for (unsigned x = 340; x < 570 && x < picture.uWidth; ++x) {
        const unsigned c = picture.RGB(x, y);
        uCount += ((c >> 16) > 235 && ((c >> 8) & 0xFF) > 235 && (c & 0xFF) > 235) ? 1u : 0u;
      }
    return uCount;
  };
  EXPECT_GT(dialogWhite(shown), 100u);
  EXPECT_EQ(dialogWhite(answered), 0u);
  // The dimming under the dialog reaches the frame's edges: a strip of sky
  // at each side is darker while the dialog shows than once it has gone.
  auto brightness = [](const goldentest::Picture& picture, unsigned x0, unsigned x1) {
    double fSum = 0.0;
    unsigned uCount = 0;
    for (unsigned y = 200; y < 320 && y < picture.uHeight; ++y)
      for (unsigned x = x0; x < x1 && x < picture.uWidth; ++x, ++uCount) {
        const unsigned c = picture.RGB(x, y);
        fSum += (c >> 16) + ((c >> 8) & 0xFF) + (c & 0xFF);
      }
    return uCount != 0 ? fSum / uCount : 0.0;
  };
  for (const auto& [x0, x1] : {std::pair<unsigned, unsigned>{2, 26}, {774, 798}}) {
    SCOPED_TRACE(x0);
    EXPECT_LT(brightness(shown, x0, x1), 0.8 * brightness(answered, x0, x1));
  }
}

// The webcam from the GUI test menu, in the person's turn: Down opens the
// bar's first drop-down, "Gui", two more reach its third entry "Webcam" and
// Return starts the webcam root's feed. This machine has no camera: the
// start says why, once, and the feed's rectangle is made with nothing to
// show (a machine with a camera shows its feed instead).
TEST(ZarnsKeyScriptedTurnsTest, TheTestMenusWebcamEntryStartsTheWebcamFeed) {
  ScratchData data("key_scripted_webcam");
  ASSERT_TRUE(zarnstest::AddGameOptions(data, "GuiTestMenu = true;"));
  constexpr uint32_t kAfter = 2430;
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyDown, 2340, 2346) +
                              KeyScriptedPress(kKeyDown, 2352, 2358) + KeyScriptedPress(kKeyDown, 2364, 2370) +
                              KeyScriptedPress(kKeyReturn, 2376, 2382);
  const KeyScriptedRun webcam = RunThePersonsTurn(data, strKeys, {kAfter}, MakeTheSecondTeamAPersons);
  ASSERT_TRUE(webcam.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(webcam.run.bHung) << webcam.run.HowFar();
  const std::string& strLog = webcam.run.strOutput;
  const size_t uReturn = strLog.find("Key script: key 28 down at tick 2376");
  ASSERT_NE(uReturn, std::string::npos) << strLog;
  const size_t uShown = strLog.find("GuiWebcam: the camera's feed shows at the top right");
  const size_t uMade = strLog.find("GuiWebcam: the webcam rectangle is made, with no feed");
  const size_t uStarted = uShown != std::string::npos ? uShown : uMade;
  ASSERT_NE(uStarted, std::string::npos) << strLog;
  EXPECT_LT(uReturn, uStarted) << strLog;
  EXPECT_LT(uStarted, strLog.find("as " + KeyScriptedPictureName(kAfter))) << strLog;
  if (uShown == std::string::npos) {
    const size_t uWhy = strLog.find("GuiWebcam: no camera feed (");
    EXPECT_LT(uWhy, uMade) << strLog;
    EXPECT_EQ(CountOf(strLog, "GuiWebcam: no camera feed ("), 1u) << strLog;
  }
  EXPECT_EQ(strLog.find("GuiWebcam: no movie instance can be made"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("runtime error"), std::string::npos) << strLog;
}

// The overlay notices from the GUI test menu: after "Dialog", a second Down
// reaches "Overlay", which starts the overlay service (nothing else in the
// game does) and posts a milestone notice at 3 of 10; the panel slides up
// from below the bottom edge, its title over the progress bar's "3 / 10" on
// the plain button mesh stretched to the panel (golden picture
// tests/shell/golden/WidgetsOverlayTick002440.png), and it
// has left the screen again 4 s after it came.
TEST(ZarnsKeyScriptedTurnsTest, TheTestMenusOverlayEntryShowsAMilestoneNoticeThatSlidesInAndOut) {
  ScratchData data("key_scripted_widgets_overlay");
  ASSERT_TRUE(zarnstest::AddGameOptions(data, "GuiTestMenu = true;"));
  constexpr uint32_t kIn = 2440;
  const std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyRight, 2340, 2346) +
                              KeyScriptedPress(kKeyDown, 2352, 2358) + KeyScriptedPress(kKeyDown, 2364, 2370) +
                              KeyScriptedPress(kKeyReturn, 2376, 2382);
  const KeyScriptedRun overlay = RunThePersonsTurn(data, strKeys, {kIn}, MakeTheSecondTeamAPersons);
  ASSERT_TRUE(overlay.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(overlay.run.bHung) << overlay.run.HowFar();
  const std::string& strLog = overlay.run.strOutput;
  const size_t uQueued = strLog.find("Widgets.Overlay: a milestone notice at 3 / 10 is queued");
  ASSERT_NE(uQueued, std::string::npos) << strLog;
  EXPECT_LT(strLog.find("Key script: key 28 down at tick 2376"), uQueued) << strLog;
  const size_t uIn = strLog.find("OverlayMan: the notice \"Widgets.Overlay.Title\" slides in at 3 of 0..10", uQueued);
  ASSERT_NE(uIn, std::string::npos) << strLog;
  EXPECT_LT(uIn, strLog.find("as " + KeyScriptedPictureName(kIn))) << strLog;
  EXPECT_EQ(strLog.find("runtime error"), std::string::npos) << strLog;
  goldentest::ExpectGoldenPicture(overlay.pictures / KeyScriptedPictureName(kIn), "WidgetsOverlayTick002440.png",
                                  "overlay notice", kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
}

// The pick list from the GUI test menu: a third Down reaches "Pick list",
// which changes to the "Widgets" screen and shows a scrolling pick list of
// twelve entries in four rows (the test bar closes as it does for every
// entry).
// Down four times takes the focus over rows 0-3 to the down arrow, three
// presses of Return on it scroll three rows (golden picture
// tests/shell/golden/WidgetsPickListTick002560.png: rows of entries 3-6 on
// the plain button mesh stretched to the list's panel, over the dimmed
// screen),
// Up goes back to row 3 and Return chooses entry 6 (id 1006), which the
// observer logs. Once the list has gone the bar opens again: Right, Down and
// Down reach "Overlay", whose notice with its bar at 3 of 10 slides in
// (golden picture tests/shell/golden/WidgetsPickListOverlayTick002730.png).
TEST(ZarnsKeyScriptedTurnsTest, TheTestMenusPickListScrollsThreeRowsAndTellsItsObserverTheChosenEntry) {
  ScratchData data("key_scripted_widgets_pick_list");
  ASSERT_TRUE(zarnstest::AddGameOptions(data, "GuiTestMenu = true;"));
  constexpr uint32_t kScrolled = 2560, kOverlay = 2730;
  std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyRight, 2340, 2346) +
                        KeyScriptedPress(kKeyDown, 2352, 2358) + KeyScriptedPress(kKeyDown, 2364, 2370) +
                        KeyScriptedPress(kKeyDown, 2376, 2382) + KeyScriptedPress(kKeyReturn, 2388, 2394);
  for (uint32_t uDown : {2470u, 2482u, 2494u, 2506u}) strKeys += KeyScriptedPress(kKeyDown, uDown, uDown + 6);
  for (uint32_t uScroll : {2518u, 2530u, 2542u}) strKeys += KeyScriptedPress(kKeyReturn, uScroll, uScroll + 6);
  strKeys += KeyScriptedPress(kKeyUp, 2562, 2568) + KeyScriptedPress(kKeyReturn, 2574, 2580);
  strKeys += KeyScriptedPress(kKeyRight, 2630, 2636) + KeyScriptedPress(kKeyDown, 2642, 2648) +
             KeyScriptedPress(kKeyDown, 2654, 2660) + KeyScriptedPress(kKeyReturn, 2666, 2672);
  const KeyScriptedRun run = RunThePersonsTurn(data, strKeys, {kScrolled, kOverlay}, MakeTheSecondTeamAPersons);
  ASSERT_TRUE(run.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  const std::string& strLog = run.run.strOutput;
  const size_t uShown = strLog.find("Widgets.PickList: a pick list of 12 entries in 4 rows shows over the Widgets screen");
  ASSERT_NE(uShown, std::string::npos) << strLog;
  EXPECT_LT(strLog.find("Key script: key 28 down at tick 2388"), uShown) << strLog;
  const size_t uTold = strLog.find("Widgets.PickList: the observer is told event 1 for entry id 1006 (high 0)", uShown);
  ASSERT_NE(uTold, std::string::npos) << strLog;
  EXPECT_LT(strLog.find("as " + KeyScriptedPictureName(kScrolled)), uTold) << strLog;
  const size_t uGone = strLog.find("Widgets.PickList: the pick list has gone; the test menu bar is open again", uTold);
  ASSERT_NE(uGone, std::string::npos) << strLog;
  const size_t uQueued = strLog.find("Widgets.Overlay: a milestone notice at 3 / 10 is queued", uGone);
  ASSERT_NE(uQueued, std::string::npos) << strLog;
  EXPECT_LT(uGone, strLog.find("Key script: key 205 down at tick 2630")) << strLog;
  EXPECT_LT(uQueued, strLog.find("as " + KeyScriptedPictureName(kOverlay))) << strLog;
  EXPECT_EQ(strLog.find("runtime error"), std::string::npos) << strLog;
  goldentest::ExpectGoldenPicture(run.pictures / KeyScriptedPictureName(kScrolled), "WidgetsPickListTick002560.png",
                                  "pick list", kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
  goldentest::ExpectGoldenPicture(run.pictures / KeyScriptedPictureName(kOverlay),
                                  "WidgetsPickListOverlayTick002730.png", "pick list then overlay",
                                  kKeyScriptedChannelTolerance, kKeyScriptedMostDifferingShare);
}

// The paged pick list and the list control from the GUI test menu, told by
// their logs. "Paged list" (the fourth entry) shows seven entries on the
// left and right columns of rows 0-2: Right, Down and Down reach the last
// right button, Right the down arrow, Return pages to the second page,
// whose one entry takes the focus, and Return chooses it (id 1006). Once
// the bar is open again, "List control" (the fifth entry) shows twelve
// entries on four buttons: Down four times reaches the down arrow, Return
// scrolls one entry, Up goes back to the last button and Return chooses
// the entry it shows, entry 4.
TEST(ZarnsKeyScriptedTurnsTest, TheTestMenusPagedListAndListControlPageScrollAndChoose) {
  ScratchData data("key_scripted_widgets_paged_list");
  ASSERT_TRUE(zarnstest::AddGameOptions(data, "GuiTestMenu = true;"));
  std::string strKeys = "# tick key state\n" + KeyScriptedPress(kKeyRight, 2340, 2346);
  for (uint32_t uDown : {2352u, 2364u, 2376u, 2388u}) strKeys += KeyScriptedPress(kKeyDown, uDown, uDown + 6);
  strKeys += KeyScriptedPress(kKeyReturn, 2400, 2406) + KeyScriptedPress(kKeyRight, 2480, 2486) +
             KeyScriptedPress(kKeyDown, 2492, 2498) + KeyScriptedPress(kKeyDown, 2504, 2510) +
             KeyScriptedPress(kKeyRight, 2516, 2522) + KeyScriptedPress(kKeyReturn, 2528, 2534) +
             KeyScriptedPress(kKeyReturn, 2540, 2546);
  strKeys += KeyScriptedPress(kKeyRight, 2600, 2606);
  for (uint32_t uDown : {2612u, 2624u, 2636u, 2648u, 2660u}) strKeys += KeyScriptedPress(kKeyDown, uDown, uDown + 6);
  strKeys += KeyScriptedPress(kKeyReturn, 2672, 2678);
  for (uint32_t uDown : {2760u, 2772u, 2784u, 2796u}) strKeys += KeyScriptedPress(kKeyDown, uDown, uDown + 6);
  strKeys += KeyScriptedPress(kKeyReturn, 2808, 2814) + KeyScriptedPress(kKeyUp, 2830, 2836) +
             KeyScriptedPress(kKeyReturn, 2842, 2848);
  const KeyScriptedRun run = RunThePersonsTurn(data, strKeys, {2900}, MakeTheSecondTeamAPersons);
  ASSERT_TRUE(run.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  const std::string& strLog = run.run.strOutput;
  EXPECT_EQ(shelltest::FirstOutOfOrder(
                strLog, {"Key script: key 28 down at tick 2400",
                         "Widgets.PagedList: a paged pick list of 7 entries on 6 buttons shows over the Widgets screen",
                         "Key script: key 28 down at tick 2540",
                         "Widgets.PickList: the observer is told event 1 for entry id 1006 (high 0)",
                         "Widgets.PagedList: the pick list has gone; the test menu bar is open again",
                         "Widgets.ListControl: a list control of 12 entries on 4 buttons shows over the Widgets screen",
                         "Key script: key 28 down at tick 2842", "Widgets.ListControl: entry 4 is chosen",
                         "Widgets.ListControl: the list control has gone; the test menu bar is open again"}),
            "")
      << strLog;
  EXPECT_EQ(strLog.find("runtime error"), std::string::npos) << strLog;
}

namespace {

// The action the picture log gives the creature in the picture of a tick
// ("In the picture of tick N creature 4 is in action A"), or -1.
int ActionInThePictureOf(const std::string& strLog, uint32_t uTick) {
  const std::string strText = "In the picture of tick " + std::to_string(uTick) + " creature 4 is in action ";
  const size_t uAt = strLog.find(strText);
  return uAt == std::string::npos ? -1 : std::atoi(strLog.c_str() + uAt + strText.size());
}

// The person's hot seat (the HUD's state 11, its "Get ready!" panel) comes
// before the turn and lasts past tick 1000 when nobody touches a key. A
// press in it ends it early, but does not act: Return (jump), Space (fire)
// and E (into a vehicle) held down together in it reach no creature, which
// stands on through them and after; the same Return pressed again in the
// turn jumps. In a second run, side by side, the hot seat is still on at
// tick 1000: that Return ends it and is dropped, no jump follows.
TEST(ZarnsKeyScriptedTurnsTest, JumpFireAndEnterPressedInTheHotSeatEndItButAreDropped) {
  constexpr unsigned kKeyReturn = 0x1C, kKeyE = 0x12;
  const std::string strJump = KeyScriptedPress(kKeyReturn, 1000, 1006);
  std::string strHeld = "# tick key state\n";
  for (unsigned uKey : {kKeyReturn, kKeySpace, kKeyE}) strHeld += "910 " + std::to_string(uKey) + " down\n";
  for (unsigned uKey : {kKeyReturn, kKeySpace, kKeyE}) strHeld += "940 " + std::to_string(uKey) + " up\n";
  ScratchData heldData("key_scripted_hot_seat_held");
  ScratchData jumpData("key_scripted_hot_seat_jump");
  KeyScriptedRun held;
  // The jump leaves the ground a quarter second after the press (tick 1015),
  // and says so then: the last picture comes after that, so that a run ends
  // only once the speech is in its log or is not coming.
  std::thread thread([&] { held = RunThePersonsTurn(heldData, strHeld + strJump, {920, 960, 1010, 1040}); });
  const KeyScriptedRun jump = RunThePersonsTurn(jumpData, "# tick key state\n" + strJump, {1010, 1040});
  thread.join();
  const std::string strReach = "Zarn: GUI user 1's input";
  {
    SCOPED_TRACE("held in the hot seat");
    ASSERT_TRUE(held.bReady) << "the level could not be baked with a person's team";
    ASSERT_FALSE(held.run.bHung) << held.run.HowFar();
    const std::string& strLog = held.run.strOutput;
    const size_t uTurn = shelltest::ExpectInOrder(
        strLog, {"HUD state 10 -> 11", "Key script: key 28 down at tick 910", "Key script: key 57 down at tick 910",
                 "Key script: key 18 down at tick 910", "HUD state 11 -> 2", "Key script: key 28 down at tick 1000"});
    // Nothing of the held keys reached the creature or made it act.
    EXPECT_EQ(strLog.find(strReach), strLog.find(strReach, uTurn)) << strLog;
    EXPECT_EQ(ActionInThePictureOf(strLog, 920), 0) << strLog;
    EXPECT_EQ(ActionInThePictureOf(strLog, 960), 0) << strLog;
    EXPECT_EQ(strLog.find(" uses "), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("says Jump"), strLog.find("says Jump", uTurn)) << strLog;
    // In the turn the same key jumps.
    EXPECT_NE(strLog.find(strReach, uTurn), std::string::npos) << strLog;
    EXPECT_EQ(ActionInThePictureOf(strLog, 1010), 2) << strLog;
    EXPECT_NE(strLog.find("says Jump", uTurn), std::string::npos) << strLog;
  }
  {
    SCOPED_TRACE("the jump in the hot seat");
    ASSERT_TRUE(jump.bReady) << "the level could not be baked with a person's team";
    ASSERT_FALSE(jump.run.bHung) << jump.run.HowFar();
    const std::string& strLog = jump.run.strOutput;
    shelltest::ExpectInOrder(strLog, {"HUD state 10 -> 11", "Key script: key 28 down at tick 1000", "HUD state 11 -> 2",
                                      "as " + KeyScriptedPictureName(1010)});
    EXPECT_EQ(strLog.find(strReach), std::string::npos) << strLog;
    EXPECT_EQ(ActionInThePictureOf(strLog, 1010), 0) << strLog;
    EXPECT_EQ(strLog.find("says Jump"), std::string::npos) << strLog;
  }
}

}  // namespace
