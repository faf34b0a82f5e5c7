// Two people play a local match at one machine, in a window on the test's
// own X server (no window manager): the mouse on the front end's menus (the
// key script's mouse lines take the window's own road: the X pointer moves,
// the buttons come as the window's Qt events), a pad for the second person.
// A menu's buttons are picked by the pointer only under the scene's active
// menu; the main menu and the local lobby hold theirs under "MNU_Master".
// A left click on "Local Match" opens the lobby, which the lobby service
// opens with the keyboard's user (the primary player) in its first seat;
// there a click on "Add Pad Player" opens the
// pad discovery screen, where the start press of the script's virtual pad
// joins the second person (a peep of its own on the pad's record, though
// the computer's one account is the keyboard's too) in the next seat and
// leads back to the lobby. There each person takes the other saved team
// than the one their seat was given: the mouse opens the first row's
// drop-down and clicks "Mud Larks", the pad's d-pad and A take "The
// Invaders" in the second row. The lobby's one landscape besides the one it
// grows is the first level, a user-made level of the store's workshop that
// the program's store user is subscribed to (a loopback store service beside
// each run) and the data copy has installed: a click on "Landscape" opens
// the landscape settings, a click on the level's row, the one under "User
// levels", makes it the lobby's landscape, and Up and Return leave by Back.
// A click on the start button starts the match, loaded on the first level's
// island: the keyboard's user plays the first seat's team, the pad's the
// second's, each under the team chosen. In the first turn, the pad's team's, the pad's stick walks, the
// keyboard's Left is pressed and the pad's A, its fire button (the pad's
// first layout), is pressed with no weapon taken yet: the presses that reach
// a creature (each logged with its GUI user, creature and team) are the pad
// user's alone, to the team on turn; the pad's start pauses the walk, the
// stick turns in the pause, and the walk goes on the other way once start
// resumes it; the pad's right stick moves the camera and lets it go. Then
// the pad's B opens the weapons panel, the d-pad takes its focus onto the
// grenade and A takes it, the stick aims up, A held powers the throw and
// let go throws it: the grenade flies over the hut beside the thrower,
// comes down to the right and goes off on its fuse on open land, its blast
// on no one (the fire it starts burns a creature of the thrower's side a
// little), and the turn ends after it. The recording's playback
// holds the d-pad and A that worked the panel back from the creature, as
// the open panel did.
// The second turn, the keyboard's team's, is
// played by keyboard and mouse: a tap of Left ends its hot seat at once,
// Left walks, Up aims, a right click opens the weapons panel, the mouse
// moves its focus to the air strike and a left click takes it, the mouse
// steers the strike's target over the land and a left click calls it down
// (each press logged as the keyboard's GUI user's, to its team's creature):
// its bombs burst on the land between the hut and the nearest creature, on
// no one (their fire burns a little off a creature of each side); the
// strike's blast is pictured. The match is played under the road's own
// scheme (30-second turns, a 5-second hot seat, the air strike free from
// the first turn), written into the data copy as the lobby's default. In the
// third turn, the pad's again, the pad's start opens the pause
// menu, which pauses the clock, start again resumes it, a third start
// pauses again, and down, down and A take "Surrender": the
// pad's side gives up, the keyboard's wins, the match is over and its round
// results name both teams and the winner; Return leaves them, the flow
// goes back to the front end, and there the script's quit line ends the run
// the program's own way, with exit code 0. The first run's window is
// 1280 x 720. A second run side by side, on an X server of its own, in an
// 800 x 600 window that goes full screen and back while the
// creature walks (two display resets), plays the same match: the same match
// lines and the same sums at every tick, which are pinned in
// tests/shell/golden/LocalMatchTickSums.txt. The first run records the
// match (/REPLAYRECORD); its recording plays back headless, on the first
// level installed in the playback's data copy (no store needed), to the same
// sums at every tick, the pauses, the
// weapon taken from the panel and the surrender from the pause menu with
// them.
// Neither run draws more than its pictures need: the first draws the frames
// just before the lobby's picture, the second those just before a picture
// some ticks after each display reset (drawn on the display made again, of
// the full screen's size and then of the window's), and no frame after its
// last picture ("/UNDRAWNAFTERSHOTS"); the frames they leave undrawn run
// all a frame does, and the match is the same whatever is drawn.
// The lobby's picture, with both seated under their chosen teams and the
// pointer over the start button, is the golden picture tests/shell/golden/LocalMatchClickLobby.png;
// the first turn's hot seat is LocalMatchClickHotSeat.png, the air strike's
// blast LocalMatchClickAirStrike.png.
// The same match lines played headless, eight ticks a frame, with the
// lobby reached by keys, give the pinned sums too; and so does the wide
// window's very script played headless, its clicks and all, the script's
// pointer off screen starting at the display's middle as the window's X
// pointer does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/PlaybackFindings.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/TickSumLines.h"
#include "tests/shell/WorkshopLevels.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/XvfbPointer.h"
#include "tests/support/XvfbServer.h"

namespace zarns_local_match_click_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// The windows of the two runs, and where the test puts the X pointer once
// the home scene is entered: the window's middle, where the pointer of a
// run off screen starts too. Then the script's pointer moves in pixels
// (y down) between its clicks, the first into the band above the home
// panel, over no button.
// The UI's units cover the pixels from the middle, y up: 1920 x 1440 over
// 800 x 600 (2.4 units a pixel), 1920 x 1080 over 1280 x 720 (1.5). The
// moves go onto "Local Match" (the UI's 0, 120); in the lobby onto "Add
// Player" (-420, 200), down onto "Add Pad Player" (-420, -440); back from
// pad discovery onto the first row's team (-95, 210), then 100 units lower
// onto the second row of its open drop-down, then onto "Landscape" (690,
// -462); in the landscape settings onto the first level's row (620, -190);
// back in the lobby onto the start button (-420, -60); once the match is
// started, onto the place of the weapons
// panel's first cell, the bazooka's (401, 238), so that the keyboard's
// person's hand is on the mouse there when the panel opens in the match.
// In the match the pointer's moves over the weapons panel, in the
// window's pixels too: one cell right, one down, then back to the first
// column three rows lower (a cell is 120 x 64.5 of the UI's units).
struct Window {
  unsigned uWidth, uHeight;
  int iStartX, iStartY;
  const char* apszMoves[9];
  const char* apszPanelMoves[3];
};
constexpr Window kWide = {
    1280,
    720,
    640,
    360,
    {"0 -80", "-280 -53", "0 426", "217 -433", "0 67", "523 381", "-47 -181", "-693 -87", "547 -198"},
    {"80 0", "0 43", "-80 129"}};
constexpr Window kSmall = {
    800,
    600,
    400,
    300,
    {"0 -50", "-175 -33", "0 266", "135 -271", "0 42", "328 238", "-30 -113", "-433 -54", "342 -124"},
    {"50 0", "0 27", "-50 81"}};
// The second run's pictures after its two display resets (at match ticks
// 1300 and 1450): the full screen's frame, then the window's again.
constexpr uint32_t kAfterFullScreenTick = 1340, kAfterWindowedTick = 1490;
// The first run's picture of the pad's team's hot seat: its "Get ready!"
// panel counts down in the team's colour.
constexpr uint32_t kHotSeatTick = 200;
// The first run's picture of the keyboard's person's air strike: its
// bombs' blast on the land, their smoke trails above it.
constexpr uint32_t kStrikeTick = 4210;

// Return at the start screen; the pad is plugged in before the menu. The
// pointer onto "Local Match", a click; in the lobby (the keyboard's person
// in its first seat) onto "Add Player", no click, onto "Add Pad Player", a
// click; at pad discovery the pad's start;
// back in the lobby onto the first row's team, whose click opens its
// drop-down, and a click on its second row takes "Mud Larks" for the
// keyboard's person; the pad's d-pad goes down to its own row, A opens it,
// up and A take "The Invaders" for the pad's person; onto "Landscape", a
// click; in the landscape settings onto the first level's row, a click, Up
// and Return (Back); in the lobby again onto the start
// button, the picture, a click, and the pointer onto the panel's first
// cell while the match loads. The results' Return and the quit count from
// the frame the results are shown. The menu comes after a threaded preload,
// at about frame 1650 here.
std::string Clicks(const Window& w) {
  const auto move = [&](int i) { return std::string("mouse move ") + w.apszMoves[i] + "\n"; };
  return ZARNS_START_SCREEN_KEYS
         "ui 160 pad 0 attach\n"
         "ui 2160 " +
         move(0) +
         "ui 2260 mouse button left down\nui 2270 mouse button left up\n"
         "ui 2760 " +
         move(1) + "ui 2960 " + move(2) +
         "ui 3060 mouse button left down\nui 3070 mouse button left up\n"
         "ui 3560 pad 0 button start down\nui 3570 pad 0 button start up\n"
         "ui 4160 " +
         move(3) +
         "ui 4260 mouse button left down\nui 4270 mouse button left up\n"
         "ui 4360 " +
         move(4) +
         "ui 4460 mouse button left down\nui 4470 mouse button left up\n"
         "ui 4560 pad 0 button dpdown down\nui 4570 pad 0 button dpdown up\n"
         "ui 4660 pad 0 button a down\nui 4670 pad 0 button a up\n"
         "ui 4760 pad 0 button dpup down\nui 4770 pad 0 button dpup up\n"
         "ui 4860 pad 0 button a down\nui 4870 pad 0 button a up\n"
         "ui 4960 " +
         move(5) +
         "ui 5060 mouse button left down\nui 5070 mouse button left up\n"
         "ui 5360 " +
         move(6) +
         "ui 5460 mouse button left down\nui 5470 mouse button left up\n"
         "ui 5560 200 down\nui 5563 200 up\nui 5620 28 down\nui 5623 28 up\n"
         "ui 5900 " +
         move(7) +
         "ui 6000 mouse button left down\nui 6010 mouse button left up\n"
         "ui 6040 " +
         move(8) +
         // At the round results: Return leaves them; back at the front end
         // the run ends.
         "ui 6040 wait Round Results\n"
         "ui 100 28 down\nui 106 28 up\n"
         "ui 700 quit\n";
}

// The match's own lines, timed by its ticks.
std::string MatchKeys(const Window& w) {
  const auto move = [&](int iTick, int i) {
    return std::to_string(iTick) + " mouse move " + w.apszPanelMoves[i] + "\n";
  };
  return
      // The pad's A comes well after the first turn's hot seat has run out
      // (its "Get ready!" panel counts down at tick 200); then, in the turn,
      // the pad's team's: the pad's stick walks left, the keyboard's Left is
      // pressed, the pad's A (fire) is pressed while the creature holds no
      // weapon.
      // While the creature walks the pad's start pauses the match; the stick
      // turns right in the pause, which start ends again, and the creature
      // walks on to the right.
      "1200 pad 0 button a down\n1210 pad 0 button a up\n"
      "1400 pad 0 axis leftx -1\n"
      "1430 pad 0 button start down\n1436 pad 0 button start up\n"
      "1444 pad 0 axis leftx 1\n"
      "1450 pad 0 button start down\n1456 pad 0 button start up\n"
      "1470 pad 0 axis leftx 0\n"
      "1420 203 down\n1440 203 up\n"
      "1500 pad 0 button a down\n1510 pad 0 button a up\n"
      "1600 pad 0 axis lefty 0\n"
      // The right stick pushed right for a second moves the camera, and
      // let go leaves it there.
      "1700 pad 0 axis rightx 1\n1760 pad 0 axis rightx 0\n"
      // The pad's B opens the weapons panel; Right on the d-pad puts the
      // focus on its first cell, the bazooka's, a second Right on the
      // grenade's, and A takes it. The stick up for a second aims high, over
      // the hut beside the thrower and the creature on its roof; A held for
      // 60 ticks powers the throw and its release throws the grenade, which
      // comes down to the right, by the magnet, and goes off on its 3-second
      // fuse, its blast on no one; the turn ends after it.
      "1800 pad 0 button b down\n1806 pad 0 button b up\n"
      "1830 pad 0 button dpright down\n1836 pad 0 button dpright up\n"
      "1860 pad 0 button dpright down\n1866 pad 0 button dpright up\n"
      "1890 pad 0 button a down\n1896 pad 0 button a up\n"
      "1920 pad 0 axis lefty 1\n1980 pad 0 axis lefty 0\n"
      "1990 pad 0 button a down\n2050 pad 0 button a up\n"
      // Turn 2, the keyboard's team's (from about tick 2960), opens with its
      // hot seat (5 s, after the turn's crate has dropped): a tap of Left in it
      // ends it at once. Then Left walks, Up aims, the right mouse button
      // opens the weapons panel.
      "3370 203 down\n3376 203 up\n"
      "3400 203 down\n3440 203 up\n"
      "3460 200 down\n3490 200 up\n"
      "3510 mouse button right down\n3514 mouse button right up\n"
      // The mouse moves the focus one cell to the right, one down the screen
      // (the same cells in a window as off screen of its size, the pointer's
      // place being the script's in both), and back to the first column three
      // rows lower, onto the air strike; a left click takes the cell under
      // the pointer.
      + move(3540, 0) + move(3550, 1) + move(3560, 2) +
      "3580 mouse button left down\n3586 mouse button left up\n"
      // The mouse steers the strike's target cursor from the creature over
      // the land between the hut and the nearest creature on its right (its
      // first move wakes the mouse, the others carry the cursor left), and a
      // left click there calls the strike down.
      "3610 mouse move -1 0\n3620 mouse move -135 0\n3640 mouse move -135 0\n"
      "3660 mouse move -135 0\n3680 mouse move -135 0\n"
      "3830 mouse button left down\n3836 mouse button left up\n"
      // In turn 3, the pad's team's, the pad's start opens the pause menu,
      // start again resumes, a third start opens it again; down twice to
      // "Surrender", A, which asks first; left to "Yes", A.
      "6246 pad 0 button start down\n6252 pad 0 button start up\n"
      "6276 pad 0 button start down\n6282 pad 0 button start up\n"
      "6306 pad 0 button start down\n6312 pad 0 button start up\n"
      "6346 pad 0 button dpdown down\n6352 pad 0 button dpdown up\n"
      "6386 pad 0 button dpdown down\n6392 pad 0 button dpdown up\n"
      "6426 pad 0 button a down\n6432 pad 0 button a up\n"
      "6446 pad 0 button dpleft down\n6452 pad 0 button dpleft up\n"
      "6466 pad 0 button a down\n6472 pad 0 button a up\n";
}

// The road's own scheme, the lobby's default: the shipped default's with
// 30-second turns and the air strike free from the first turn (shipped, it
// waits five turns); the hot seat stays 5 seconds, and the bazooka, the
// grenade, the girder and the ninja rope stay stocked.
void WriteTheRoadsScheme(const ScratchData& data) {
  std::string strScheme = data.Read("Scripts/Schemes/Default.txt");
  const auto replace = [&](const std::string& strFrom, const std::string& strTo, size_t uFrom = 0) {
    const size_t uAt = strScheme.find(strFrom, uFrom);
    ASSERT_NE(uAt, std::string::npos) << strFrom;
    strScheme.replace(uAt, strFrom.size(), strTo);
  };
  replace("TurnTime = \"45\";", "TurnTime = \"30\";");
  ASSERT_NE(strScheme.find("HotseatTime = 5;"), std::string::npos);
  replace("delay = 5;", "delay = 0;", strScheme.find("AirStrike ="));
  for (const char* pszKind : {"Bazooka =", "Grenade =", "Girder =", "NinjaRope ="}) {
    const size_t uKind = strScheme.find(pszKind);
    ASSERT_NE(uKind, std::string::npos) << pszKind;
    const std::string strBlock = strScheme.substr(uKind, strScheme.find('}', uKind) - uKind);
    EXPECT_EQ(strBlock.find("ammo = 0;"), std::string::npos) << strBlock;
  }
  data.Write("Scripts/Schemes/Default.txt", strScheme);
}

// The road's only landscape: the first level, offered as the one user-made
// level of the lobby's landscape settings, a workshop level the program's
// store user is subscribed to (the store service's only item) and that the
// data copy has installed (a copy of the first mission's baked world).
constexpr uint64_t kFirstLevelId = 303;
constexpr const char* kFirstLevelTitle = "First Level";
// The log's lines of its choice in the landscape settings (its row, the
// list's element (13035, 1), pressed through the row's own field) and of
// the match's load from its installed baked file.
constexpr const char* kFirstLevelChosen =
    "Landscape settings: the user level \"First Level\" (item 303) is the lobby's landscape";
constexpr const char* kFirstLevelRowPressed =
    "List 'LT_UserLevel' presses row 0 (13035, 1) of field 636, answered 1";
constexpr const char* kFirstLevelLoaded =
    "the user-made level UGC_303 is loaded from userLevels:/303/FirstLevel.bkw (";
void InstallTheFirstLevel(const ScratchData& data) {
  shelltest::InstallWorkshopLevel(data, kFirstLevelId, "FirstLevel", "Missions/FirstWorld.bkw");
}
void OfferTheFirstLevelAlone(const ScratchData& data, const test_support::StoreServiceProcess& service) {
  InstallTheFirstLevel(data);
  shelltest::SubscribeToWorkshopItems(service,
                                      {{kFirstLevelId, kFirstLevelTitle, "Level", "firstlevel.ugc"}});
}

// The road's data: the normal start playing the script given, the lobby
// opening on the landscape grown from the farm's fixed seed text, the first
// level as its only other landscape (the store's service given), and the
// run's options (the placement seed fixed, so that every run plays one
// match). The file the run writes its tick sums to.
fs::path PrepareTheRoad(ScratchData& data, const test_support::StoreServiceProcess& service,
                        const std::string& strKeys, double dSeconds) {
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  WriteTheRoadsScheme(data);
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  OfferTheFirstLevelAlone(data, service);
  const fs::path sums = data.Root() / "ticksums.txt";
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(dSeconds) +
                                " /PLACEMENTSEED:961 /TICKSUMS:" + sums.string() +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  return sums;
}

// One run of the road, in a window on an X server of its own: its output,
// its tick sums from match tick 0, and the lobby's picture.
struct RoadRun {
  bool bReady = false;      // an X server and its pointer, and the store's service
  std::string strNotReady;  // what was missing when not ready
  bool bMoved = false;
  RunResult run;
  std::string strTickSums;
  fs::path shots;
};

// A run in the window given, with the extra arguments too.
RoadRun PlayTheRoad(const std::string& strName, const Window& w, const std::vector<std::string>& extra = {}) {
  RoadRun road;
  road.strNotReady = "no X server could be started (/usr/bin/Xvfb)";
  test_support::XvfbServer server;
  if (!server.IsRunning()) return road;
  test_support::XvfbPointer pointer(server.GetDisplay());
  if (!pointer.IsOpen()) return road;
  test_support::StoreServiceProcess service;
  road.strNotReady = "the store's service did not start: " + service.GetLog();
  if (!service.IsReady()) return road;
  road.bReady = true;
  ScratchData data(strName, ScratchData::Copy::kHardLinks);
  const fs::path sums = PrepareTheRoad(data, service, Clicks(w) + MatchKeys(w), 900.0);
  road.shots = fs::path(strName + "_shots");
  std::error_code ec;
  fs::remove_all(road.shots, ec);
  int iLeft = 0, iTop = 0;
  std::vector<std::string> args = {
      "/WIN",
      "/W:" + std::to_string(w.uWidth),
      "/H:" + std::to_string(w.uHeight),
      "/SCREENSHOTFRAMES:6790",
      "/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures),
      "/UNDRAWNAFTERSHOTS"};
  args.insert(args.end(), extra.begin(), extra.end());
  road.run = data.Run(
      args,
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
       "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2",
       "ZARNS_STORE_SOCKET=" + service.GetSocket()},
      900.0 * shelltest::LoadFactor(), [&](pid_t /*pid*/, const std::string& strOutput) {
        if (!road.bMoved && strOutput.find("UICB_Scene_Home: entered") != std::string::npos &&
            pointer.FindWindow(w.uWidth, w.uHeight, iLeft, iTop))
          road.bMoved = pointer.MoveTo(iLeft + w.iStartX, iTop + w.iStartY);
      });
  std::ifstream in(sums);
  std::stringstream text;
  text << in.rdbuf();
  road.strTickSums = text.str();
  fs::copy(data.Root() / "user" / "zarns" / "Screenshots", road.shots, fs::copy_options::recursive, ec);
  return road;
}

// The match's own lines ("Match: "), from its start to its end (or to the
// line given).
std::string MatchLines(const std::string& strOutput, const char* pszEnd = "BaseMatchLogic: match dead") {
  std::string strLines;
  const size_t uStart = strOutput.find("BaseMatchLogic: match starts");
  const size_t uEnd = strOutput.find(pszEnd);
  if (uStart == std::string::npos || uEnd == std::string::npos) return strLines;
  std::istringstream in(strOutput.substr(uStart, uEnd - uStart));
  for (std::string strLine; std::getline(in, strLine);)
    if (strLine.find("] Match: ") != std::string::npos) strLines += strLine + "\n";
  return strLines;
}

// The x of the first place after the text given where a sound of the name
// given is heard ("<name> at (x, y, z)"); NaN when there is none.
double SoundXAfter(const std::string& strOutput, const std::string& strAfter, const std::string& strSound) {
  const size_t uAfter = strOutput.find(strAfter);
  if (uAfter == std::string::npos) return std::nan("");
  const std::string strAt = strSound + " at (";
  const size_t uAt = strOutput.find(strAt, uAfter);
  return uAt == std::string::npos ? std::nan("") : std::atof(strOutput.c_str() + uAt + strAt.size());
}

// The world x of the middle of the first crater after the text given: the
// land's columns the blast took ("the land state's rectangle of columns a
// to b"), one a unit from the round's left world bound; NaN when there is
// none.
double CraterXAfter(const std::string& strOutput, const std::string& strAfter) {
  const std::string strBounds = "the round's world bounds: left ",
                    strColumns = "the land state's rectangle of columns ";
  const size_t uBounds = strOutput.find(strBounds);
  const size_t uAfter = strOutput.find(strAfter);
  if (uBounds == std::string::npos || uAfter == std::string::npos) return std::nan("");
  const size_t uAt = strOutput.find(strColumns, uAfter);
  if (uAt == std::string::npos) return std::nan("");
  int iFirst = 0, iLast = 0;
  if (std::sscanf(strOutput.c_str() + uAt + strColumns.size(), "%d to %d", &iFirst, &iLast) != 2)
    return std::nan("");
  return std::atof(strOutput.c_str() + uBounds + strBounds.size()) + 0.5 * (iFirst + iLast);
}

// The strike went where the mouse steered its target: its first crater is
// far left of where the creature that took it was placed (it walked a few
// steps left since), where the cursor starts (the four moves carry it 540
// pixels, a world unit each).
void ExpectTheStrikeSteeredLeftByTheMouse(const std::string& strOutput) {
  const std::string strPlaced = "BaseZarnPlacerLogic: creature 0 placed at (";
  const size_t uPlaced = strOutput.find(strPlaced);
  ASSERT_NE(uPlaced, std::string::npos) << strOutput;
  const double dCreatureX = std::atof(strOutput.c_str() + uPlaced + strPlaced.size());
  const double dBlastX = CraterXAfter(strOutput, "uses AirStrike");
  ASSERT_FALSE(std::isnan(dBlastX)) << strOutput;
  EXPECT_LT(dBlastX, dCreatureX - 400.0)
      << "the strike's blast at x " << dBlastX << ", the creature at " << dCreatureX;
}

// The pad's grenade was thrown up and to the right, not dropped at the
// thrower's feet: it went off on its fuse well right of where it was taken
// (the first equip sound of the match), at the place the first explosion
// sound is heard, which is its crater's too.
void ExpectTheGrenadeThrownAway(const std::string& strOutput) {
  const double dThrowerX = SoundXAfter(strOutput, "the weapons panel chose Grenade", "Zarns/Weapons/Equip");
  const double dSoundX = SoundXAfter(strOutput, "uses Grenade", "Weapons/Explosion/Medium");
  const double dCraterX = CraterXAfter(strOutput, "uses Grenade");
  ASSERT_FALSE(std::isnan(dThrowerX) || std::isnan(dSoundX) || std::isnan(dCraterX)) << strOutput;
  EXPECT_GT(dSoundX, dThrowerX + 80.0)
      << "the grenade went off at x " << dSoundX << ", thrown at " << dThrowerX;
  EXPECT_NEAR(dCraterX, dSoundX, 20.0);
}

// The match is played on the level's own runtime scene graph, the one its
// baked file holds (the island's trigger, the sign's text and the chimney's
// smoke), not on one built from the landscape the lobby grew: the level's
// trigger fires when the creatures stand on the island, as it does in the
// recording's playback.
void ExpectTheLevelsOwnRuntimeGraph(const std::string& strOutput) {
  EXPECT_NE(shelltest::ExpectInOrder(strOutput, {kFirstLevelLoaded,
                                                 "LoadingRandomLandscape: runtime scene graph: 4 triggers, 0 "
                                                 "collidable objects, 1 texts, 1 particle emitters",
                                                 "BaseMatchLogic: match starts"}),
            std::string::npos);
  const std::string strFired = "first fired \"IslandEntered\" at (800, -60)";
  const size_t uFired = strOutput.find(strFired);
  EXPECT_NE(uFired, std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find(strFired, uFired + 1), std::string::npos) << "the trigger fired its first time twice";
}

TEST(ZarnsLocalMatchClickTest, ClicksAndAPadSeatTwoPeopleWhoPlayTheirMatchToItsResultsAndHome) {
  std::unique_ptr<RoadRun> pSecond;
  // The second run's window goes full screen at the screen's size at match
  // tick 1300 and back at tick 1450, while the creature walks: two display
  // resets in the match, each followed by a drawn picture.
  std::thread second([&] {
    pSecond = std::make_unique<RoadRun>(PlayTheRoad(
        "local_match_click_window_2", kSmall,
        {"/TOGGLEFULLSCREENTICKS:1300,1450",
         "/SCREENSHOTTICKS:" + std::to_string(kAfterFullScreenTick) + "," + std::to_string(kAfterWindowedTick)}));
  });
  // The first run records the match into a replay folder of the test's own.
  const fs::path replays = fs::absolute("local_match_click_replays");
  std::error_code ecReplays;
  fs::remove_all(replays, ecReplays);
  const RoadRun first =
      PlayTheRoad("local_match_click_window", kWide,
                  {"/REPLAYFOLDER:" + replays.string(), "/REPLAYRECORD:road",
                   "/SCREENSHOTTICKS:" + std::to_string(kHotSeatTick) + "," + std::to_string(kStrikeTick)});
  second.join();
  ASSERT_TRUE(first.bReady || first.strNotReady.rfind("no X server", 0) == 0) << first.strNotReady;
  if (!first.bReady) GTEST_SKIP() << first.strNotReady;
  ASSERT_TRUE(pSecond->bReady) << pSecond->strNotReady;
  const RunResult& run = first.run;
  ASSERT_FALSE(run.bHung) << run.HowFar();
  ASSERT_TRUE(first.bMoved) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszStep :
       {"UICB_Scene_Home: entered",
        // The wide window's first move, onto "Local Match".
        "Key script: mouse move 0 -80 at tick 3000 of the front end",
        "Key script: mouse left up at tick 3110 of the front end",
        "UICB_Scene_LocalLobby: entered with 1 players",
        "Key script: mouse left up at tick 3910 of the front end",
        "UserMan: controller discovery: 1 pads connected",
        "Key script: pad 0 button start up at tick 4410 of the front end",
        // The keyboard's person took the start screen on pad 2's record
        // (peep 1); pad 2 itself goes to the pad's person, who presses its
        // start, on the first free record.
        "UserMan: discovery: peep 0 joined on pad 2", "joins in slot 1",
        // Each person chooses the other saved team: the mouse the first
        // seat's, the pad's d-pad and A the second's.
        "Key script: mouse left up at tick 5310 of the front end",
        "NDS_OfflineLobby: the player of slot 0 takes team \"Mud Larks\"",
        "Key script: pad 0 button a up at tick 5710 of the front end",
        "NDS_OfflineLobby: the player of slot 1 takes team \"The Invaders\"",
        // The mouse opens the landscape settings, whose one user level, the
        // first level, a click on its row makes the lobby's landscape; Up
        // and Return leave by Back, and the start button's click loads the
        // match on that level.
        "Key script: mouse left up at tick 5910 of the front end", "Flow scene 'Landscape Generator' entered",
        "Key script: mouse left up at tick 6310 of the front end", kFirstLevelChosen, kFirstLevelRowPressed,
        "Flow scene 'Local Lobby' entered again", "Key script: mouse left up at tick 6850 of the front end",
        "UICB_Scene_LocalLobby: the match starts with 2 players",
        "Flow scene 'Loading Random Landscape' entered",
        "UICB_Scene_LocalLobby: the match is the lobby's: teams \"Mud Larks\" (4), \"The Invaders\" (4)",
        kFirstLevelLoaded, "BaseMatchLogic: match starts",
        // The keyboard's user plays the first seat's team, the pad's the
        // second's.
        "BaseMatchLogic: team 0 is played by peep 1 (GUI user 0, pad 2)",
        "BaseMatchLogic: team 1 is played by peep 0 (GUI user 1, pad 2)", "TurnLogic: turn 1, team 1",
        "Key script: pad 0 axis leftx -1.000 at tick 1400", "ZarnPoser: creature 4 walks from tick 1402",
        "Key script: key 203 down at tick 1420 of the match",
        // The walk's pause, the stick turned in it.
        "Key script: pad 0 button start up at tick 1436 of the match",
        "HUD pause opens, the clock's pause reference taken",
        "Key script: pad 0 axis leftx 1.000 at tick 1444 of the match",
        "Key script: pad 0 button start up at tick 1456 of the match",
        "HUD pause closes, the clock's pause reference released",
        "Key script: pad 0 button a down at tick 1500",
        "Key script: pad 0 axis lefty 0.000 at tick 1600 of the match",
        // The right stick takes the camera and lets it go.
        "Key script: pad 0 axis rightx 1.000 at tick 1700 of the match",
        "the player drives the camera by stick from",
        "Key script: pad 0 axis rightx 0.000 at tick 1760 of the match", "the player lets the camera go at",
        // The pad's B opens the weapons panel, the d-pad takes the focus
        // to the grenade, A takes it; the stick aims up, A held powers the
        // throw and its release throws: the grenade goes off on its fuse,
        // its blast on no one, and the turn ends.
        "Key script: pad 0 button b up at tick 1806 of the match", "HUD weapons panel opens for team 1",
        "Key script: pad 0 button dpright down at tick 1860 of the match",
        "HUD weapons panel: the focus is on Grenade",
        "Key script: pad 0 button a up at tick 1896 of the match",
        "LegacyWeapons: the weapons panel chose Grenade", "ZarnPoser: creature 4 holds its Grenade",
        "Key script: pad 0 axis lefty 1.000 at tick 1920 of the match",
        "Zarn: GUI user 1's input (channel 17) reaches creature 4 of team 1",
        "Key script: pad 0 button a down at tick 1990 of the match", "Zarns/Weapons/PowerUp at",
        "Key script: pad 0 button a up at tick 2050 of the match",
        "BaseGadget: creature 4 (team 1) uses Grenade",
        "GrenadePayload: team 1's Grenade is thrown with a fuse of 3.00 s",
        "ExplosionMan: team 1's launcher payload (Grenade) landed and exploded: 0 damage to creatures",
        // Turn 1 ends after the throw; turn 2 is the keyboard's. A tap of
        // Left in its hot seat ends the hot seat at once, and walks nobody.
        "TurnLogic: turn 2, team 0", "Key script: key 203 down at tick 3370 of the match",
        "creature 0 says TurnStart", "Key script: key 203 up at tick 3376 of the match",
        // In the turn Left walks and Up aims the keyboard's creature.
        "Key script: key 203 down at tick 3400 of the match",
        "Zarn: GUI user 0's input (channel 15) reaches creature 0 of team 0",
        "Key script: key 200 down at tick 3460 of the match",
        "Zarn: GUI user 0's input (channel 17) reaches creature 0 of team 0",
        // The right click opens the weapons panel on the team's first cell,
        // the bazooka's, under the pointer.
        "Key script: mouse right down at tick 3510 of the match", "HUD weapons panel opens for team 0",
        // The mouse moves the focus to the next cell, the one below it (a
        // move down the screen is one down the panel in the match too), then
        // back to the first column three rows lower, onto the air strike,
        // which the road's scheme gives from the first turn; a left click
        // takes it.
        "Key script: mouse move 80 0 at tick 3540 of the match", "HUD weapons panel: the focus is on Grenade",
        "Key script: mouse move 0 43 at tick 3550 of the match", "HUD weapons panel: the focus is on Uzi",
        "Key script: mouse move -80 129 at tick 3560 of the match",
        "HUD weapons panel: the focus is on AirStrike (ammunition \"1\", delay \" \")",
        "Key script: mouse left down at tick 3580 of the match",
        "LegacyWeapons: the weapons panel chose AirStrike", "HUD commentary shows \"Air Strike\"",
        // The mouse steers the target cursor over the land, and a left
        // click there calls the strike down: the keyboard's team's, its
        // blasts on no one.
        "Key script: mouse move -135 0 at tick 3680 of the match",
        "Zarn: GUI user 0's input (channel 117) reaches creature 0 of team 0",
        "Key script: mouse left down at tick 3830 of the match",
        "BaseGadget: creature 0 (team 0) uses AirStrike", "BombDropGadget: AirStrike released 5 of 5 bombs",
        "ExplosionMan: team 0's bomb drop payload (AirStrike) landed and exploded: 0 damage to creatures",
        "TurnLogic: turn 3, team 1",
        // In turn 3 the pad's player gives up from the pause menu: the other
        // side wins.
        "Key script: pad 0 button start down at tick 6246 of the match",
        "HUD pause opens, the clock's pause reference taken",
        "Key script: pad 0 button start down at tick 6276 of the match",
        "HUD pause closes, the clock's pause reference released",
        "Key script: pad 0 button start down at tick 6306 of the match",
        "HUD pause opens, the clock's pause reference taken",
        "Key script: pad 0 button a up at tick 6432 of the match",
        "HUD pause menu asks first: 'TXT_PauseSurrender' opens 'MNU_SurrenderDialog'",
        "Key script: pad 0 button a up at tick 6472 of the match",
        "BaseRoundLogic: round over (round ender 3, winning alliance 0)",
        "BaseMatchLogic: match over after 1 round(s)", "Flow scene 'Round Results' entered",
        "UICB_Scene_RoundResults: row 1 shows team \"Mud Larks\"",
        "UICB_Scene_RoundResults: row 2 shows team \"The Invaders\"",
        "UICB_Scene_RoundResults: 2 teams, winner 0",
        "Key script: the scene \"Round Results\" is shown at tick ", "Key script: key 28 down at tick ",
        "UICB_Scene_RoundResults: the results leave", "Flow scene 'Wait For Game To Quit' entered",
        // then the mid-game lobby check, which leaves at once for the front end
        "Flow scene 'Mid Game Lobby Check' entered", "Flow scene 'Front End' entered again",
        "Key script: quit at tick ", "Clean shutdown"}) {
    const size_t uStep = run.strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  // The results' Return and the quit count their frames from the frame the
  // results were shown.
  const long lResults = shelltest::WaitMetAt(run.strOutput, "Round Results");
  ASSERT_GT(lResults, 0) << run.strOutput;
  for (const auto& [lAfter, strLine] : {std::pair<long, std::string>{100, "Key script: key 28 down at tick "},
                                        {700, "Key script: quit at tick "}})
    EXPECT_NE(run.strOutput.find(strLine + std::to_string(lResults + lAfter) + " of the front end"),
              std::string::npos)
        << strLine << "\n"
        << run.strOutput;
  // Ended by the script's quit, the game's own way out.
  EXPECT_EQ(run.iExitCode, 0) << run.HowFar();
  EXPECT_EQ(pSecond->run.iExitCode, 0) << pSecond->run.HowFar();
  EXPECT_NE(run.strOutput.find("MatchParameters: the placement seed is fixed at 961"), std::string::npos)
      << run.strOutput;
  // The store offered the first level alone, and the match's loading scene
  // loaded it: no landscape was grown or baked for the match.
  EXPECT_NE(run.strOutput.find("UGCStartupSync: 1 subscribed item listed"), std::string::npos)
      << run.strOutput;
  const size_t uLoading = run.strOutput.find("Flow scene 'Loading Random Landscape' entered");
  ASSERT_NE(uLoading, std::string::npos);
  for (const char* pszGrown : {"RandomLandscapeGenerator: generated seed", "baking the generated landscape"})
    EXPECT_EQ(run.strOutput.find(pszGrown, uLoading), std::string::npos) << pszGrown << "\n" << run.strOutput;
  EXPECT_EQ(run.strOutput.find("a match needs players on two sides"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("CPU2 seated"), std::string::npos) << "a computer player was seated";
  shelltest::ExpectThePrimaryPlayerSeatedOnce(run.strOutput);
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
  // The keyboard's Left, held from tick 1420 to 1440 while the pad's stick
  // walks the creature left, is not the pad person's: the walk goes on past
  // the key's release (read by the pad's peep too, the key and the stick on
  // one channel cancelled, and the walk stopped at tick 1422).
  const std::string strStop = "ZarnPoser: creature 4 stops walking at tick ";
  const size_t uStop = run.strOutput.find(strStop);
  ASSERT_NE(uStop, std::string::npos) << run.strOutput;
  EXPECT_GT(std::atoi(run.strOutput.c_str() + uStop + strStop.size()), 1440)
      << run.strOutput.substr(uStop, 80);
  ExpectTheStrikeSteeredLeftByTheMouse(run.strOutput);
  ExpectTheGrenadeThrownAway(run.strOutput);
  ExpectTheLevelsOwnRuntimeGraph(run.strOutput);
  // The results show the numbers the round finished with, though the round
  // is gone by then: the winners' four creatures less what the fire of the
  // strike's blasts burnt off one of them, and the damage that fire did to
  // the other side (a team's harm to itself is not its damage: the grenade's
  // fire burnt a creature of the thrower's), the side that gave up left with
  // none.
  for (const char* pszRow :
       {"UICB_Scene_RoundResults: row 1 shows team \"Mud Larks\", health 388, kills 0, damage 55\n",
        "UICB_Scene_RoundResults: row 2 shows team \"The Invaders\", health 0, kills 0, damage 0\n"})
    EXPECT_NE(run.strOutput.find(pszRow), std::string::npos) << pszRow << run.strOutput;
  // Every press that reached a creature came from the GUI user of the team
  // on turn, to a creature of that team: in turns 1 and 3 the pad's user
  // (GUI user 1, team 1; the keyboard's Left held in turn 1 reaches
  // nothing), in turn 2 the keyboard's and mouse's (GUI user 0, team 0).
  // The turn lines split the log; each turn has presses of its own.
  const std::string strReach = "Zarn: GUI user ";
  struct Turn {
    const char* pszLine;
    int iGuiUser, iTeam;
  };
  const Turn turns[] = {{"TurnLogic: turn 1, team 1", 1, 1},
                        {"TurnLogic: turn 2, team 0", 0, 0},
                        {"TurnLogic: turn 3, team 1", 1, 1},
                        {"BaseRoundLogic: round over", -1, -1}};
  for (size_t t = 0; t + 1 < std::size(turns); ++t) {
    SCOPED_TRACE(turns[t].pszLine);
    const size_t uFrom = run.strOutput.find(turns[t].pszLine);
    const size_t uTo = run.strOutput.find(turns[t + 1].pszLine, uFrom);
    ASSERT_NE(uFrom, std::string::npos);
    ASSERT_NE(uTo, std::string::npos);
    size_t uPresses = 0;
    for (size_t u = run.strOutput.find(strReach, uFrom); u < uTo; u = run.strOutput.find(strReach, u + 1)) {
      const size_t uLineEnd = run.strOutput.find('\n', u);
      const std::string strLine = run.strOutput.substr(u, uLineEnd - u);
      SCOPED_TRACE(strLine);
      EXPECT_EQ(std::atoi(strLine.c_str() + strReach.size()), turns[t].iGuiUser)
          << "a press of the person not on turn reached a creature";
      const size_t uTeam = strLine.find(" of team ");
      ASSERT_NE(uTeam, std::string::npos);
      EXPECT_EQ(std::atoi(strLine.c_str() + uTeam + 9), turns[t].iTeam);
      ++uPresses;
    }
    EXPECT_GE(uPresses, 1u) << run.strOutput;
  }

  // The second run of the same script and placement seed plays the same
  // match though its window was resized twice in it (each a display reset):
  // the same match lines and the same sums at every tick.
  ASSERT_FALSE(pSecond->run.bHung) << pSecond->run.HowFar();
  for (const char* pszShown : {"After the display reset the game window is shown full screen",
                               "After the display reset the game window is shown as a window at 800 x 600"})
    EXPECT_NE(pSecond->run.strOutput.find(pszShown), std::string::npos) << pszShown << "\n" << pSecond->run.strOutput;
  EXPECT_EQ(run.strOutput.find("After the display reset"), std::string::npos);
  // Its clicks in the smaller window chose the first level too.
  EXPECT_NE(shelltest::ExpectInOrder(pSecond->run.strOutput,
                                     {kFirstLevelChosen, kFirstLevelRowPressed, kFirstLevelLoaded}),
            std::string::npos);
  ExpectTheLevelsOwnRuntimeGraph(pSecond->run.strOutput);
  EXPECT_NE(pSecond->run.strOutput.find("the player drives the camera by stick from"), std::string::npos)
      << pSecond->run.strOutput;
  for (const RoadRun* pRoad : {&first, static_cast<const RoadRun*>(pSecond.get())})
    EXPECT_NE(pRoad->run.strOutput.find("The last listed picture is taken: no frame after it is drawn"),
              std::string::npos)
        << pRoad->run.strOutput;
  // The frames after each reset draw on the display made again: the full
  // screen's size, then the window's.
  for (const auto& [uTick, uWidth] : {std::pair<uint32_t, unsigned>{kAfterFullScreenTick, 1280u},
                                      std::pair<uint32_t, unsigned>{kAfterWindowedTick, kSmall.uWidth}}) {
    char szName[32];
    std::snprintf(szName, sizeof(szName), "Tick%06u.png", uTick);
    goldentest::Picture after;
    ASSERT_TRUE(goldentest::ReadPicture(pSecond->shots / szName, after)) << szName << "\n" << pSecond->run.strOutput;
    EXPECT_EQ(after.uWidth, uWidth) << szName;
  }
  const std::string strLines = MatchLines(run.strOutput);
  EXPECT_NE(strLines.find("round over"), std::string::npos) << run.strOutput;
  EXPECT_EQ(MatchLines(pSecond->run.strOutput), strLines);
  EXPECT_GT(std::count(first.strTickSums.begin(), first.strTickSums.end(), '\n'), 600);
  EXPECT_TRUE(first.strTickSums == pSecond->strTickSums) << "the two runs' tick sums differ";
  // And the match as it is pinned: every sixtieth tick's sums and the last.
  const fs::path sums = fs::absolute("local_match_click_ticksums.txt");
  std::ofstream(sums) << first.strTickSums;
  const std::vector<shelltest::TickLine> lines = shelltest::ReadTickLines(sums.string());
  std::error_code ec;
  fs::remove(sums, ec);
  const std::vector<std::string> pinned = shelltest::Pinned(lines);
  const std::string strGolden = test_support::SourceDataFolder() + "/../tests/shell/golden/LocalMatchTickSums.txt";
  if (!shelltest::WriteTickGoldenWhenAsked(
          strGolden, pinned,
          "# The local match's per-tick logical checksums (zarns /TICKSUMS:<file>) as two people play it "
          "from the\n"
          "# lobby on the first level, placement seed 961: round, tick, the tick's hash, the chain over the\n"
          "# round's ticks so far; every sixtieth tick and the round's last. Written by "
          "ZarnsLocalMatchClickTest\n"
          "# with ZARNS_WRITE_GOLDEN=1.\n"))
    shelltest::ExpectTickGolden(strGolden, pinned);

  // The first run's recording plays back headless, with no window, pad or
  // script: the match set-up comes from the replay, which names the user-made
  // level it was made on; the playback reads that level's baked file from
  // its installed folder, though its options would bake a landscape grown
  // from the seed text at load. Every tick of the match is the
  // recorded one, through the pauses (which hold the clock: the presses
  // made while the menu is open are recorded under the held frame) to the
  // surrender made from the pause menu, which the recording keeps as a
  // record of its own: the same round ends the same way at the same tick.
  {
    SCOPED_TRACE("replay");
    ASSERT_TRUE(fs::is_regular_file(replays / "road.pqxr")) << run.strOutput;
    ScratchData playback("local_match_click_playback", ScratchData::Copy::kHardLinks);
    ASSERT_NO_FATAL_FAILURE(shelltest::PrepareLobbyPlayback(playback));
    ASSERT_NO_FATAL_FAILURE(InstallTheFirstLevel(playback));
    const fs::path playedSums = playback.Root() / "ticksums.txt";
    playback.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) +
                                      " /TICKSUMS:" + playedSums.string() + "\n");
    // Stopped once the match is over and the playback has said what it
    // compared.
    const RunResult play = playback.RunUntil(
        {"/FIXEDSTEP", "/NORENDER", "/REPLAYFOLDER:" + replays.string(), "/REPLAYPLAYBACK:road"},
        {"XDG_DATA_HOME=" + (playback.Root() / "user").string()}, 900.0, [](const std::string& strOutput) {
          return strOutput.find(shelltest::kPlaybackCompared) != std::string::npos;
        });
    ASSERT_FALSE(play.bHung) << play.HowFar();
    // On the first level, read from its installed folder: no landscape is
    // grown.
    EXPECT_NE(shelltest::ExpectInOrder(
                  play.strOutput,
                  {"ReplayFileMan: playing the recording",
                   "ReplayFileMan: the recording was made on the user-made level 303",
                   "baked level 'userLevels:/303/FirstLevel.bkw' loaded (", "BaseMatchLogic: match starts"}),
              std::string::npos);
    EXPECT_EQ(play.strOutput.find("RandomLandscapeGenerator: generated seed"), std::string::npos)
        << play.strOutput;
    EXPECT_NE(play.strOutput.find("The replay's team 1 gives up from the pause menu"), std::string::npos)
        << play.strOutput;
    // The round's start snapshot and the one of its ending turn, after the
    // surrender, matched.
    ASSERT_NO_FATAL_FAILURE(shelltest::ExpectPlaybackWithoutDesync(play.strOutput, 2u));
    std::ifstream in(playedSums);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(text.str() == first.strTickSums) << "the playback's sums differ from the recording's";
    // The same course to the same end, the size of the round's start
    // snapshot with it (the lobby's loading scene and the playback's loading
    // screen read the same baked file, runtime scene graph and all). A turn
    // line's block digest reads every byte of the logical blocks, the
    // leftovers of unused entries with them (which the sums leave out), and
    // those differ between a match started from the lobby and one started
    // from its recording: it is not compared.
    const auto courseOf = [](const std::string& strOutput) {
      return std::regex_replace(MatchLines(strOutput, "BaseRoundLogic: round over"),
                                std::regex("blocks [0-9a-f]{8}"), "blocks -");
    };
    EXPECT_EQ(courseOf(play.strOutput), courseOf(run.strOutput));
  }
  fs::remove_all(replays, ec);

  goldentest::Picture lobby;
  ASSERT_TRUE(goldentest::ReadPicture(first.shots / "Frame006790.png", lobby));
  ASSERT_EQ(lobby.uWidth, kWide.uWidth);
  ASSERT_EQ(lobby.uHeight, kWide.uHeight);
  goldentest::ExpectGoldenPicture(first.shots / "Frame006790.png", "LocalMatchClickLobby.png", "in_a_window",
                                  8, 0.01);
  char szHotSeat[32];
  std::snprintf(szHotSeat, sizeof(szHotSeat), "Tick%06u.png", kHotSeatTick);
  goldentest::ExpectGoldenPicture(first.shots / szHotSeat, "LocalMatchClickHotSeat.png", "in_a_window", 8, 0.01);
  // The strike's picture is taken once its bombs have burst on the land.
  char szStrike[32];
  std::snprintf(szStrike, sizeof(szStrike), "Tick%06u.png", kStrikeTick);
  const size_t uStrikeShot = run.strOutput.find(std::string("as ") + szStrike);
  ASSERT_NE(uStrikeShot, std::string::npos) << run.strOutput;
  EXPECT_LT(run.strOutput.find("ExplosionMan: team 0's bomb drop payload (AirStrike) landed and exploded"),
            uStrikeShot);
  goldentest::ExpectGoldenPicture(first.shots / szStrike, "LocalMatchClickAirStrike.png", "in_a_window", 8,
                                  0.01);
  fs::remove_all(first.shots, ec);
  fs::remove_all(pSecond->shots, ec);
}

// The same match lines, headless (Qt's offscreen platform, eight logic ticks
// a frame, no window and no X server: the lobby is reached and filled by
// keys, the same two people in the same seats), play the same match: each
// line reaches the game at the tick it names, whichever tick of a frame
// that is (a mouse move with it: the input is polled after the tick before
// it, as a frame of one tick polls it before its tick), and the sums at
// every pinned tick are the ones the window's run pinned. The keyboard's turn takes the weapons panel's cell
// under the pointer with a click here as in the window. The lobby's keys as far as the pad's person is seated
// (shelltest::kPadTeamSeatedKeys), then, counted from the frame the lobby
// is shown again, the two saved teams chosen as the
// window's run chooses them: four taps of Up reach "Add Player", Right the
// first row's drop-down, Return opens it, Down and Return take "Mud
// Larks"; the pad's d-pad goes down to its own row, A opens it, up and A
// take "The Invaders"; Up goes back to the first row, Left to "Add
// Player", Down to "Add Computer", Right twice to the turn time's ">" and
// six Downs to "Landscape", whose Return opens the landscape settings on
// the current theme: Right reaches "Generate", two Downs pass Back into the
// user levels' list, where Return takes the one level, the first; Up and
// Return leave by Back. In the lobby again Left three times reaches "Add
// Pad Player", two Ups the start button, and Return starts the match.
std::string HeadlessLobbyKeys() {
  return std::string(shelltest::kPadTeamSeatedKeys) +
         "ui 100 200 down\nui 103 200 up\nui 150 200 down\nui 153 200 up\n"
         "ui 200 200 down\nui 203 200 up\nui 250 200 down\nui 253 200 up\n"
         "ui 300 205 down\nui 303 205 up\n"
         "ui 400 28 down\nui 410 28 up\n"
         "ui 500 208 down\nui 503 208 up\nui 600 28 down\nui 610 28 up\n"
         "ui 700 pad 0 button dpdown down\nui 710 pad 0 button dpdown up\n"
         "ui 800 pad 0 button a down\nui 810 pad 0 button a up\n"
         "ui 900 pad 0 button dpup down\nui 910 pad 0 button dpup up\n"
         "ui 1000 pad 0 button a down\nui 1010 pad 0 button a up\n"
         "ui 1060 200 down\nui 1063 200 up\n"
         "ui 1100 203 down\nui 1103 203 up\n"
         "ui 1200 208 down\nui 1203 208 up\n"
         "ui 1280 205 down\nui 1283 205 up\nui 1310 205 down\nui 1313 205 up\n"
         "ui 1340 208 down\nui 1343 208 up\nui 1370 208 down\nui 1373 208 up\nui 1400 208 down\nui 1403 208 "
         "up\n"
         "ui 1430 208 down\nui 1433 208 up\nui 1460 208 down\nui 1463 208 up\nui 1490 208 down\nui 1493 208 "
         "up\n"
         "ui 1520 28 down\nui 1530 28 up\n"
         "ui 1820 205 down\nui 1823 205 up\nui 1870 208 down\nui 1873 208 up\n"
         "ui 1920 208 down\nui 1923 208 up\n"
         "ui 1970 28 down\nui 1980 28 up\n"
         "ui 2220 200 down\nui 2223 200 up\nui 2270 28 down\nui 2280 28 up\n"
         "ui 2570 203 down\nui 2573 203 up\nui 2600 203 down\nui 2603 203 up\nui 2630 203 down\nui 2633 203 "
         "up\n"
         "ui 2660 200 down\nui 2663 200 up\nui 2690 200 down\nui 2693 200 up\n"
         "ui 2750 28 down\nui 2760 28 up\n"
         // While the match loads, the pointer to where the window's
         // script leaves it: over the weapons panel's first cell.
         "ui 2770 mouse move 267 -158\n";
}

TEST(ZarnsLocalMatchClickTest, TheSameMatchLinesHeadlessAtEightTicksAFramePlayTheSameMatch) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("local_match_click_headless", ScratchData::Copy::kHardLinks);
  const fs::path sums = PrepareTheRoad(data, service, HeadlessLobbyKeys() + MatchKeys(kWide), 600.0);
  // Stopped once the match is over (its sums are written tick by tick).
  const RunResult run = data.RunUntil(
      {"/WIN", "/W:" + std::to_string(kWide.uWidth), "/H:" + std::to_string(kWide.uHeight)},
      {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "ZARNS_STORE_SOCKET=" + service.GetSocket()},
      900.0 * shelltest::LoadFactor(), [](const std::string& strOutput) {
        return strOutput.find("BaseMatchLogic: match over") != std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_NE(run.strOutput.find("Headless: the game runs 8 logic tick(s) a frame"), std::string::npos) << run.strOutput;
  shelltest::ExpectInOrder(
      run.strOutput,
      {"NDS_OfflineLobby: the player of slot 0 takes team \"Mud Larks\"",
       "NDS_OfflineLobby: the player of slot 1 takes team \"The Invaders\"", kFirstLevelChosen,
       kFirstLevelRowPressed, "Flow scene 'Local Lobby' entered again",
       "UICB_Scene_LocalLobby: the match is the lobby's: teams \"Mud Larks\" (4), \"The Invaders\" (4)",
       kFirstLevelLoaded, "BaseMatchLogic: team 1 is played by peep 0 (GUI user 1, pad 2)",
       // Lines of ticks inside a frame, each at its own tick.
       "Key script: pad 0 axis leftx -1.000 at tick 1400 of the match",
       "Key script: key 203 down at tick 1420 of the match",
       "Key script: pad 0 button start up at tick 1436 of the match",
       "Key script: pad 0 axis leftx 1.000 at tick 1444 of the match",
       // The right stick's camera, as in the window.
       "Key script: pad 0 axis rightx 1.000 at tick 1700 of the match",
       "the player drives the camera by stick from", "the player lets the camera go at",
       // The pad's grenade, powered while A is held and thrown when it is
       // let go.
       "LegacyWeapons: the weapons panel chose Grenade",
       "Key script: pad 0 button a down at tick 1990 of the match",
       "Key script: pad 0 button a up at tick 2050 of the match",
       "BaseGadget: creature 4 (team 1) uses Grenade",
       "ExplosionMan: team 1's launcher payload (Grenade) landed and exploded: 0 damage to creatures",
       // The keyboard's turn: the panel's air strike taken
       // by the click as in the window, and fired.
       "TurnLogic: turn 2, team 0", "HUD weapons panel opens for team 0",
       "Key script: mouse left down at tick 3580 of the match",
       "LegacyWeapons: the weapons panel chose AirStrike",
       "Key script: mouse move -1 0 at tick 3610 of the match",
       "Zarn: GUI user 0's input (channel 117) reaches creature 0 of team 0",
       "Key script: mouse left down at tick 3830 of the match",
       "BaseGadget: creature 0 (team 0) uses AirStrike",
       "ExplosionMan: team 0's bomb drop payload (AirStrike) landed and exploded: 0 damage to creatures",
       "Key script: pad 0 button a up at tick 6472 of the match",
       "BaseRoundLogic: round over (round ender 3, winning alliance 0)"});
  ExpectTheStrikeSteeredLeftByTheMouse(run.strOutput);
  ExpectTheGrenadeThrownAway(run.strOutput);
  ExpectTheLevelsOwnRuntimeGraph(run.strOutput);
  const std::vector<shelltest::TickLine> lines = shelltest::ReadTickLines(sums.string());
  EXPECT_GT(lines.size(), 600u);
  shelltest::ExpectTickGolden(test_support::SourceDataFolder() + "/../tests/shell/golden/LocalMatchTickSums.txt",
                              shelltest::Pinned(lines));
}

// The wide window's very script, its clicks on the front end's menus and
// all, played headless at eight ticks a frame on a game display of the
// window's size: the script's pointer starts at the display's middle, where
// the window's test puts the X pointer, and goes where the X pointer goes,
// so the same clicks seat the same two people under the same teams, the
// panel's focus follows the mouse over the same cells, and the match gives
// the pinned sums; the round's results lead home and the quit line ends the
// run with exit code 0.
TEST(ZarnsLocalMatchClickTest, TheWideWindowsVeryScriptHeadlessPlaysTheSameRoadAndMatch) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("local_match_click_same_script", ScratchData::Copy::kHardLinks);
  const fs::path sums = PrepareTheRoad(data, service, Clicks(kWide) + MatchKeys(kWide), 600.0);
  const RunResult run = data.Run(
      {"/WIN", "/W:" + std::to_string(kWide.uWidth), "/H:" + std::to_string(kWide.uHeight)},
      {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "ZARNS_STORE_SOCKET=" + service.GetSocket()},
      900.0 * shelltest::LoadFactor());
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_NE(run.strOutput.find("Headless: the game runs 8 logic tick(s) a frame"), std::string::npos)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("The game display draws off screen: "), std::string::npos) << run.strOutput;
  shelltest::ExpectInOrder(run.strOutput,
                           {"Key script: mouse move 0 -80 at tick 3000 of the front end",
                            "UICB_Scene_LocalLobby: entered with 1 players",
                            "UserMan: controller discovery: 1 pads connected",
                            "joins in slot 1",
                            "NDS_OfflineLobby: the player of slot 0 takes team \"Mud Larks\"",
                            "NDS_OfflineLobby: the player of slot 1 takes team \"The Invaders\"",
                            kFirstLevelChosen,
                            kFirstLevelRowPressed,
                            "UICB_Scene_LocalLobby: the match starts with 2 players",
                            kFirstLevelLoaded,
                            "BaseMatchLogic: team 0 is played by peep 1 (GUI user 0, pad 2)",
                            "BaseMatchLogic: team 1 is played by peep 0 (GUI user 1, pad 2)",
                            "TurnLogic: turn 2, team 0",
                            "HUD weapons panel opens for team 0",
                            "Key script: mouse move 80 0 at tick 3540 of the match",
                            "HUD weapons panel: the focus is on Grenade",
                            "Key script: mouse move 0 43 at tick 3550 of the match",
                            "HUD weapons panel: the focus is on Uzi",
                            "Key script: mouse move -80 129 at tick 3560 of the match",
                            "HUD weapons panel: the focus is on AirStrike",
                            "LegacyWeapons: the weapons panel chose AirStrike",
                            "Key script: mouse move -135 0 at tick 3680 of the match",
                            "Zarn: GUI user 0's input (channel 117) reaches creature 0 of team 0",
                            "Key script: mouse left down at tick 3830 of the match",
                            "BaseGadget: creature 0 (team 0) uses AirStrike",
                            "ExplosionMan: team 0's bomb drop payload (AirStrike) landed and exploded",
                            "BaseRoundLogic: round over (round ender 3, winning alliance 0)",
                            "UICB_Scene_RoundResults: 2 teams, winner 0",
                            "Flow scene 'Front End' entered again",
                            "Key script: quit at tick ",
                            "Clean shutdown"});
  EXPECT_EQ(run.iExitCode, 0) << run.HowFar();
  ExpectTheStrikeSteeredLeftByTheMouse(run.strOutput);
  ExpectTheGrenadeThrownAway(run.strOutput);
  ExpectTheLevelsOwnRuntimeGraph(run.strOutput);
  const std::vector<shelltest::TickLine> lines = shelltest::ReadTickLines(sums.string());
  EXPECT_GT(lines.size(), 600u);
  shelltest::ExpectTickGolden(
      test_support::SourceDataFolder() + "/../tests/shell/golden/LocalMatchTickSums.txt",
      shelltest::Pinned(lines));
}

}  // namespace
}  // namespace zarns_local_match_click_test
