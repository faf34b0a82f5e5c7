// A local match from the main menu, as a person starts it: the normal start
// reaches the menu, Enter on "Local Match" opens the local lobby, the
// lobby, which the lobby service opens with the keyboard's user (the
// primary player) in its first seat, seats a computer player by its button
// (each with one of the player's saved teams), steps the turn
// time and start the match, whose fade leads through the random landscape
// loading scene, which bakes the landscape the lobby generated (its rules
// are the match's, so it is not generated again), into the match's first
// round: the lobby's match, with its two teams and the turn time chosen, on
// that landscape. A key script of the front end's ticks gives the keys;
// without a window the run ends at its time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// Enter at the start screen; at the menu, well after it has shown, Enter
// takes "Local Match"; in the lobby, whose focus starts on "Add Player"
// and whose first seat is the keyboard's user's, a tap of Down reaches "Add
// Computer" and Enter seats a computer player (each on a side of its own);
// Right reaches
// the turn time's "<" button, whose press steps the turn time down; Left
// goes back to "Add Computer", Down reaches the start button and Enter
// starts the match. The keys are written with a quiet machine's frames
// (the menu's from 4000 on) and each scene's wait for it to be shown: the
// menu comes after a threaded preload, which the fixed-step frames wait
// for only so long, thousands of frames late on a loaded machine. Arrow
// keys are tapped (held for fewer ticks than the navigation's repeat
// delay), as a person taps them.
const std::string kKeys = shelltest::WaitingForEachScene(
    "4000 28 down\n4010 28 up\n"
    "4400 208 down\n4403 208 up\n4500 28 down\n4510 28 up\n"
    "4600 205 down\n4603 205 up\n4700 28 down\n4710 28 up\n"
    "4800 203 down\n4803 203 up\n"
    "4900 208 down\n4903 208 up\n5000 28 down\n5010 28 up\n",
    {shelltest::kMainMenuKeys, shelltest::kLocalLobbyKeys});

// The lobby road with "UserSeed" set (unless no seed is given) and a fixed
// placement seed, the tick sums written to a file; the run ends once the
// match is entered.
RunResult RunTheLobbyRoad(ScratchData& data, const char* pszSeed, std::vector<std::string>* pTickSums = nullptr,
                          const std::string& strOptions = std::string()) {
  shelltest::PrepareLocalMatchStart(data, kKeys.c_str());
  if (pszSeed) shelltest::SetUserSeed(data, pszSeed);
  const fs::path sums = data.Root() / "ticksums.txt";
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY" + strOptions + " /FIXEDSTEP /PLACEMENTSEED:961 /TICKSUMS:" +
                                sums.string() +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  // The limit is a quiet machine's: the wait stretches it by the load.
  RunResult run = data.RunUntil({}, {}, 360.0, [](const std::string& strOutput) {
    return strOutput.find("Flow scene 'Main Game' entered") != std::string::npos;
  });
  if (pTickSums) *pTickSums = shelltest::ReadLines(sums.string().c_str());
  return run;
}

// The line of the run's output that holds the text, from the text on.
std::string LineFrom(const std::string& strOutput, const char* pszText) {
  const size_t uAt = strOutput.find(pszText);
  if (uAt == std::string::npos) return std::string();
  return strOutput.substr(uAt, strOutput.find('\n', uAt) - uAt);
}

// Two runs of the lobby road on the farm's seed text, side by side, with
// their tick sums: played once for every test that reads them (whichever
// runs first plays them).
struct FarmLobbyRoads {
  RunResult first, second;
  std::vector<std::string> firstSums, secondSums;
};
const FarmLobbyRoads& TheFarmLobbyRoads() {
  static const FarmLobbyRoads roads = [] {
    FarmLobbyRoads made;
    ScratchData first("local_lobby_seed_a"), second("local_lobby_seed_b");
    std::thread other([&] { made.second = RunTheLobbyRoad(second, shelltest::kFarmSeed, &made.secondSums); });
    made.first = RunTheLobbyRoad(first, shelltest::kFarmSeed, &made.firstSums);
    other.join();
    return made;
  }();
  return roads;
}

// Read from the first of the farm's two lobby roads.
TEST(ZarnsLocalLobbyTest, FromTheMainMenuTheLobbySeatsAUserAndAComputerPicksATurnTimeAndStartsTheFirstRound) {
  const RunResult& run = TheFarmLobbyRoads().first;
  ASSERT_FALSE(run.bHung) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszStep :
       {"saved teams of peep 1 loaded", "UICB_Scene_Home: entered", "UICB_Scene_LocalLobby: entered with 1 players",
        "CPU2 seated in slot 1 with team \"Mud Larks\"",
        "NDS_LobbyOptions: option 10 entry", "written into the scheme, option 47 \"true\"",
        "UICB_Scene_LocalLobby: the match starts with 2 players, lobby type 5",
        "Flow scene 'Loading Random Landscape' entered",
        "UICB_Scene_LocalLobby: the match is the lobby's: teams \"The Invaders\" (4), \"Mud Larks\" (4), scheme \"Default\", turn time 30 s",
        "WS_RandomGenerator: the generated world of theme ", "LoadingRandomLandscape: baking the generated landscape",
        "the generated landscape is baked (", "BaseMatchLogic: match starts", "BaseRoundLogic: round running",
        "Flow question 42 (Can Enter Match) answered 1", "Flow scene 'Main Game' entered"}) {
    const size_t uStep = run.strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("a match needs players on two sides"), std::string::npos) << run.strOutput;
  shelltest::ExpectThePrimaryPlayerSeatedOnce(run.strOutput);
  // The lobby's landscape is the match's: never generated again, and the
  // level's own loading screen is not taken.
  EXPECT_EQ(run.strOutput.find("re-generating"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Flow scene 'Loading' entered"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Missing Fade_Poly"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("the match cannot be loaded"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find(" 0 land pixels"), std::string::npos) << run.strOutput;
}

// Every shipped theme a lobby can roll grows a landscape with land in it and
// its round starts: a theme whose seed template cannot be read baked an
// empty world, and the match went back to the front end.
TEST(ZarnsLocalLobbyTest, EveryShippedThemesSeedGrowsALandscapeWithLandAndStartsItsRound) {
  // World seed 777 with theme fields 2 and 3 (the farm is 1).
  for (const char* pszSeed : {"8589935369", "12884902665"}) {
    SCOPED_TRACE(pszSeed);
    ScratchData data("local_lobby_theme");
    const RunResult run = RunTheLobbyRoad(data, pszSeed);
    ASSERT_FALSE(run.bHung) << run.strOutput;
    EXPECT_NE(run.strOutput.find("the generated landscape is baked ("), std::string::npos) << run.strOutput;
    EXPECT_EQ(run.strOutput.find(" 0 land pixels"), std::string::npos) << run.strOutput;
    EXPECT_EQ(run.strOutput.find("cannot be read"), std::string::npos) << run.strOutput;
    EXPECT_NE(run.strOutput.find("Flow scene 'Main Game' entered"), std::string::npos) << run.strOutput;
  }
}

// The demo ("/UI_MODE:DEMO") reads its own theme file, in which England is a
// landscape theme (the fourth), and England's resources: the lobby's match
// on the seed of theme field 4 grows from England's seed template, its
// random groups placing England's land pieces, bakes land and plays its
// round; without a seed the demo's lobby rolls England all the same. The
// normal start's theme file knows three themes and no England: the same
// seed's theme field wraps round to the beach.
TEST(ZarnsLocalLobbyTest, TheDemosLobbyGrowsItsMatchOnAnEnglandLandscapeOfItsOwnPieces) {
  constexpr const char* kThemeFieldFour = "17179870025";  // world seed 777, theme field 4
  const struct {
    const char* pszOptions;
    const char* pszSeed;
    const char* pszThemeFile;
    const char* pszGenerated;
    const char* pszBaking;
  } kRuns[] = {{" /UI_MODE:DEMO", kThemeFieldFour, "4 themes read from wsthemesDemo.thm",
                "(theme england, world seed 841, size 0, buildings off): 4 pieces placed [EnglandFields/Tor, "
                "EnglandDowns/Downs, EnglandHedges/Walls, EnglandMarks/Walls]",
                "Theme=england[4] ThemeTemplate=RLGTemplates:EnglandSeed.wld"},
               {" /UI_MODE:DEMO", nullptr, "4 themes read from wsthemesDemo.thm", "(theme england,",
                "Theme=england[4] ThemeTemplate=RLGTemplates:EnglandSeed.wld"},
               {"", kThemeFieldFour, "3 themes read from wsthemes.thm", "(theme beach, world seed 841,",
                "Theme=beach[2] ThemeTemplate=RLGTemplates:BeachSeed.wld"}};
  for (const auto& r : kRuns) {
    SCOPED_TRACE(std::string(r.pszThemeFile) + (r.pszSeed ? ", seed " : ", no seed"));
    ScratchData data("local_lobby_demo");
    const RunResult run = RunTheLobbyRoad(data, r.pszSeed, nullptr, r.pszOptions);
    ASSERT_FALSE(run.bHung) << run.HowFar();
    shelltest::ExpectInOrder(
        run.strOutput,
        {r.pszThemeFile, "UICB_Scene_LocalLobby: entered", "RandomLandscapeGenerator: generated seed",
         r.pszGenerated, "UICB_Scene_LocalLobby: the match starts with 2 players",
         "LoadingRandomLandscape: baking the generated landscape", r.pszBaking,
         "the generated landscape is baked (", "BaseMatchLogic: match starts",
         "BaseRoundLogic: round running", "Flow scene 'Main Game' entered"});
    EXPECT_EQ(run.strOutput.find(" 0 land pixels"), std::string::npos) << run.strOutput;
    EXPECT_EQ(run.strOutput.find("cannot be read"), std::string::npos) << run.strOutput;
    EXPECT_EQ(run.strOutput.find("Could not open reslist"), std::string::npos) << run.strOutput;
    EXPECT_EQ(run.strOutput.find("Theme Manager Load Issue"), std::string::npos) << run.strOutput;
    // England's pieces stand in the demo's table alone.
    EXPECT_EQ(run.strOutput.find("[England") != std::string::npos, *r.pszOptions != 0) << run.strOutput;
  }
}

// The theme row's arrows, pressed with the keys in the lobby (its keyboard
// user and a computer seated): Right twice and five Downs reach the row's
// ">", Enter presses it; two Lefts reach its "<", Enter presses that. In a
// normal start each press grows a landscape of the next or the previous
// theme, back to the first; the demo offers England alone, so the arrows
// hold: its one landscape is England's first.
TEST(ZarnsLocalLobbyTest, TheThemeRowsArrowsStepTheLandscapesThemeButHoldOnEnglandInTheDemo) {
  const std::string strKeys = std::string(shelltest::kToTheLocalLobbyKeys) +
                              "ui 100 208 down\nui 103 208 up\nui 200 28 down\nui 210 28 up\n"
                              "ui 300 205 down\nui 303 205 up\nui 340 205 down\nui 343 205 up\n"
                              "ui 380 208 down\nui 383 208 up\nui 420 208 down\nui 423 208 up\n"
                              "ui 460 208 down\nui 463 208 up\nui 500 208 down\nui 503 208 up\n"
                              "ui 540 208 down\nui 543 208 up\nui 600 28 down\nui 610 28 up\n"
                              "ui 700 203 down\nui 703 203 up\nui 740 203 down\nui 743 203 up\n"
                              "ui 800 28 down\nui 810 28 up\nui 1000 quit\n";
  constexpr const char* kGrown = "RandomLandscapeGenerator: generated seed '' (theme ";
  // The themes of the landscapes grown, in their order.
  const auto grown = [&](const std::string& strLog) {
    std::vector<std::string> themes;
    for (size_t uAt = strLog.find(kGrown); uAt != std::string::npos; uAt = strLog.find(kGrown, uAt + 1)) {
      const size_t uName = uAt + std::strlen(kGrown);
      themes.push_back(strLog.substr(uName, strLog.find(',', uName) - uName));
    }
    return themes;
  };
  for (const bool bDemo : {false, true}) {
    SCOPED_TRACE(bDemo ? "demo" : "normal start");
    ScratchData data(bDemo ? "local_lobby_theme_row_demo" : "local_lobby_theme_row");
    shelltest::PrepareNormalStart(data, strKeys.c_str());
    data.Write("Default.cfg", std::string("/RUNMODE:GAME_ONLY /FIXEDSTEP") + (bDemo ? " /UI_MODE:DEMO" : "") +
                                  " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
    const RunResult run = data.Run({}, {}, 300.0 * shelltest::LoadFactor());
    ASSERT_FALSE(run.bHung) << run.HowFar();
    shelltest::ExpectInOrder(run.strOutput,
                             {"UICB_Scene_LocalLobby: entered with 1 players", "CPU2 seated in slot 1",
                              "key 28 up at tick", "key 28 up at tick"});
    const std::vector<std::string> themes = grown(run.strOutput);
    if (bDemo) {
      EXPECT_EQ(themes, std::vector<std::string>{"england"}) << run.strOutput;
    } else {
      ASSERT_EQ(themes.size(), 3u) << run.strOutput;
      EXPECT_NE(themes[1], themes[0]) << "\">\" steps to another theme";
      EXPECT_EQ(themes[2], themes[0]) << "\"<\" steps back to the first";
    }
  }
}

// Two runs of the lobby road with the same seed text grow, bake and play
// the same landscape: the same pieces and tree, the same land pixel count,
// the same land at the first turn and the same sums at every tick both
// runs reached.
TEST(ZarnsLocalLobbyTest, TwoLobbyStartsWithTheSameSeedTextBakeTheSameLandscapeAndPlayTheSameTicks) {
  const FarmLobbyRoads& roads = TheFarmLobbyRoads();
  const RunResult& firstRun = roads.first;
  const RunResult& secondRun = roads.second;
  const std::vector<std::string>& firstSums = roads.firstSums;
  const std::vector<std::string>& secondSums = roads.secondSums;
  ASSERT_FALSE(firstRun.bHung) << firstRun.HowFar();
  ASSERT_FALSE(secondRun.bHung) << secondRun.HowFar();
  for (const char* pszLine : {"RandomLandscapeGenerator: generated seed", "the generated landscape is baked (",
                              "TurnLogic: turn 1,"}) {
    const std::string strFirst = LineFrom(firstRun.strOutput, pszLine);
    ASSERT_NE(strFirst, "") << pszLine << "\n" << firstRun.strOutput;
    EXPECT_EQ(LineFrom(secondRun.strOutput, pszLine), strFirst);
  }
  EXPECT_NE(LineFrom(firstRun.strOutput, "RandomLandscapeGenerator: generated seed").find("(theme farm, world seed 777"),
            std::string::npos);
  EXPECT_EQ(LineFrom(firstRun.strOutput, "the generated landscape is baked (").find(" 0 land pixels"), std::string::npos);
  const size_t uTicks = std::min(firstSums.size(), secondSums.size());
  ASSERT_GT(uTicks, 0u);
  EXPECT_TRUE(std::equal(firstSums.begin(), firstSums.begin() + static_cast<std::ptrdiff_t>(uTicks), secondSums.begin()));
}

// From the lobby, four taps of Down reach "Add Pad Player", whose press
// leads to the pad discovery screen; its "Add a Guest" (the focus there)
// seats a guest of the keyboard's user in the slot after the user's own
// (the lobby's first, where the lobby service seated the user), and the
// screen goes back to the lobby, whose focus is still on "Add Pad Player":
// a second press there leads to the screen again, whose button seats a
// second guest in the next slot.
const std::string kPadKeys = shelltest::WaitingForEachScene(
    "4000 28 down\n4010 28 up\n"
    "4300 208 down\n4303 208 up\n4400 208 down\n4403 208 up\n"
    "4500 208 down\n4503 208 up\n4600 208 down\n4603 208 up\n"
    "4700 28 down\n4710 28 up\n"
    "5000 28 down\n5010 28 up\n"
    "5300 28 down\n5310 28 up\n"
    "5600 28 down\n5610 28 up\n",
    {shelltest::kMainMenuKeys, shelltest::kLocalLobbyKeys});

TEST(ZarnsLocalLobbyTest, TheLobbysPadPlayerButtonLeadsToThePadScreenWhoseButtonSeatsAGuestAndComesBackToTheLobby) {
  ScratchData data("local_lobby_pad_headless");
  shelltest::PrepareNormalStart(data, kPadKeys.c_str());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  // The limit is a quiet machine's: the wait stretches it by the load.
  const RunResult run = data.RunUntil({}, {}, 360.0, [](const std::string& strOutput) {
    return strOutput.find("UICB_Scene_PadDiscovery: Guest 2 of") != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  size_t uAt = 0;
  for (const std::string& strStep : std::vector<std::string>{
           "UICB_Scene_LocalLobby: entered with 1 players", "Flow scene 'Pad Discovery' entered",
        "UICB_Scene_PadDiscovery: Guest 1 of", "joins in slot 1", "Triggering OnLeave for scene: Pad Discovery",
        "Key script: key 28 down " + shelltest::AtSceneFrame(run.strOutput, shelltest::kLocalLobbyKeys, 5300),
        "Flow scene 'Pad Discovery' entered",
        "UICB_Scene_PadDiscovery: Guest 2 of", "joins in slot 2"}) {
    const size_t uStep = run.strOutput.find(strStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << strStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
}


// In a window: the lobby with the keyboard's user and a computer player
// seated, each in a row of the players' list (its colour's swatch, its
// team's name, its team size and its level picture), as the golden picture
// tests/shell/golden/LocalLobby.png shows it.
constexpr const char* kSeatKeys = "# tick key state\n" ZARNS_START_SCREEN_KEYS
                                  "4000 28 down\n4010 28 up\n"
                                                                    "4400 208 down\n4403 208 up\n4500 28 down\n4510 28 up\n";

TEST(ZarnsLocalLobbyTest, InAWindowTheLobbyShowsItsTwoSeatedPlayersRowsAsTheGoldenPictureShowsIt) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("local_lobby_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, kSeatKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "4700", "Frame004700.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszStep : {"UICB_Scene_LocalLobby: entered with 1 players", "CPU2 seated in slot 1",
                              "as Frame004700.png"}) {
    const size_t uStep = run.strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
  shelltest::ExpectThePrimaryPlayerSeatedOnce(run.strOutput);
  // Each row's swatch, left of its team, is in that player's colour: the
  // user's blue and the computer's red, the colours their teams' names
  // take in the match.
  goldentest::Picture shot;
  ASSERT_TRUE(goldentest::ReadPicture(data.Root() / "user" / "zarns" / "Screenshots" / "Frame004700.png", shot));
  const auto rgb = [](const unsigned char (&c)[3]) { return (unsigned{c[0]} << 16) | (unsigned{c[1]} << 8) | c[2]; };
  EXPECT_EQ(shot.RGB(313, 213), rgb(goldentest::kFirstMatchTeamColours[1])) << std::hex << shot.RGB(313, 213);
  EXPECT_EQ(shot.RGB(313, 238), rgb(goldentest::kFirstMatchTeamColours[0])) << std::hex << shot.RGB(313, 238);
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / "Frame004700.png", "LocalLobby.png",
                                  "in_a_window", 3, 0.005);
}

}  // namespace

// In a window, the demo's lobby on England's landscape (the seed's theme
// field 4): the theme's row names England and its backdrop is England's
// lobby picture, as the golden picture tests/shell/golden/LocalLobbyDemo.png
// shows it.
TEST(ZarnsLocalLobbyTest, InAWindowTheDemosLobbyShowsEnglandAsItsLandscapesTheme) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("local_lobby_demo_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, kSeatKeys);
  shelltest::SetUserSeed(data, "17179870025");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /UI_MODE:DEMO /QUITAFTER:900 /FRONTENDKEYS:" +
                                (data.Data() / "keys.txt").string() + "\n");
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "4700", "Frame004700.png", bSent);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  shelltest::ExpectInOrder(run.strOutput, {"4 themes read from wsthemesDemo.thm",
                                           "UICB_Scene_LocalLobby: entered with 1 players",
                                           "generated seed '17179870025' (theme england,", "CPU2 seated in slot 1",
                                           "as Frame004700.png"});
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
  const fs::path picture = data.Root() / "user" / "zarns" / "Screenshots" / "Frame004700.png";
  goldentest::ExpectGoldenPicture(picture, "LocalLobbyDemo.png", "in_a_window", 3, 0.005);
  // The same lobby on the farm's landscape (the normal start's golden
  // picture) lies on the farm's backdrop: England's differs from it.
  goldentest::Picture shot, farm;
  ASSERT_TRUE(goldentest::ReadPicture(picture, shot));
  ASSERT_TRUE(goldentest::ReadPicture(goldentest::GoldenFolder() / "LocalLobby.png", farm));
  EXPECT_GT(goldentest::CountDifferingPixels(shot, farm, 3), shot.uWidth * shot.uHeight / 20);
}

// In a window, the demo's match on England (the lobby road's keys, the
// seed's theme field 4): the landscape England's pieces grow is drawn in
// England's own chalk downs, its pale chalk under a short turf, as the golden
// picture tests/shell/golden/EnglandMatchDemo.png shows it.
TEST(ZarnsLocalLobbyTest, InAWindowTheDemosEnglandMatchLiesOnEnglandsChalkDowns) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data("local_lobby_demo_match_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, kKeys.c_str());
  shelltest::SetUserSeed(data, "17179870025");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /UI_MODE:DEMO /FIXEDSTEP /PLACEMENTSEED:961 /FRONTENDKEYS:" +
                                (data.Data() / "keys.txt").string() + "\n");
  constexpr const char* kShot = "Tick006000.png";
  const RunResult run =
      data.RunUntil({"/WIN", "/W:800", "/H:600", "/SCREENSHOTTICKS:6000", "/DRAWNBEFORESHOTS:30"},
                    {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
                     "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
                    900.0 * shelltest::LoadFactor(), [&](const std::string& strOutput) {
                      return strOutput.find(std::string("as ") + kShot) != std::string::npos;
                    });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  shelltest::ExpectInOrder(
      run.strOutput,
      {"4 themes read from wsthemesDemo.thm", "generated seed '17179870025' (theme england,",
       "Theme=england[4] ThemeTemplate=RLGTemplates:EnglandSeed.wld", "the generated landscape is baked (",
       "BaseRoundLogic: round running", std::string("as ") + kShot});
  EXPECT_EQ(run.strOutput.find("cannot be read"), std::string::npos) << run.strOutput;
  const fs::path picture = data.Root() / "user" / "zarns" / "Screenshots" / kShot;
  goldentest::ExpectGoldenPicture(picture, "EnglandMatchDemo.png", "in_a_window", 8, 0.01);
  // Below the turf, between the team bars and the wind bar, the land is
  // pale chalk with grey flints: hardly a pixel of the brown earth the
  // farm's land shows there.
  goldentest::Picture shot;
  ASSERT_TRUE(goldentest::ReadPicture(picture, shot));
  ASSERT_EQ(shot.uWidth, 800u);
  ASSERT_EQ(shot.uHeight, 600u);
  size_t uPixels = 0, uBrown = 0, uPale = 0;
  for (unsigned y = 540; y < 596; ++y)
    for (unsigned x = 260; x < 600; ++x) {
      const unsigned c = shot.RGB(x, y), r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      ++uPixels;
      uBrown += r > b + 40 ? 1 : 0;
      uPale += std::min({r, g, b}) > 150 ? 1 : 0;
    }
  EXPECT_LE(uBrown, uPixels / 50) << "brown pixels in the land";
  EXPECT_GE(uPale, uPixels / 2) << "pale pixels in the land";
}
