// The front end end to end, as a person takes it with the keyboard in a
// window: the start screen, home, the local lobby (the keyboard's user and
// a computer player seated, its level stepped down to 2, the second
// built-in scheme chosen and its turn time stepped down to 20 s, a seed
// typed into the landscape settings, which grow its landscape at once),
// that landscape baked, the computer's
// turn, the person's turn through the HUD's weapons
// panel (the bazooka aimed and fired), the pause menu opened, left and
// opened again, quit, the round results, home again and the quit key
// (Alt+F4) on home. One key script on the program's clock drives it
// (tests/shell/scripts/FrontEndRoad.txt) and names six shots, each matched
// against its golden picture tests/shell/golden/FrontEnd_<name>.png.
//
// Two windowed runs side by side, on X servers of their own, give the same
// per-tick checksums and byte-identical pictures: the first, on four job
// threads, draws only the two frames that run the last ticks up to each
// shot (the frames undrawn still run all a frame does: the shot is the
// same), the second draws every frame of the road; a run off screen, without a
// window, takes the same road to the same checksums, drawing only before
// its shots too. A second start with the user's folder the road left loads
// the save the first one wrote and comes home. A run whose data
// lacks the home scene stops with that scene's missing-file message and a
// non-zero exit, never a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/XvfbServer.h"

namespace qtshell_front_end_road_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr const char* kShots[] = {"Home", "Lobby", "HudTurn1", "Pause", "Results", "HomeAgain"};

// The road visits the landscape settings between the lobby's choices and
// its start: the match starts at tick 4700 of the program, this much later
// than the 2700 for which the match keys of the tests below that follow
// the road are written (each is put off by it).
constexpr int kLandscapeVisit = 2000;
// The lobby first grows the farm's landscape of another world seed (778):
// the match's is the one the seed typed in the settings grows (777).
constexpr const char* kLobbysFirstSeed = "4294968074";

// llvmpipe's rounding, as the drawn world's golden pictures allow it.
constexpr int kChannelTolerance = 3;
constexpr double kMostDifferingShare = 0.0025;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path RoadScript() {
  return fs::path(test_support::SourceDataFolder()) / ".." / "tests" / "shell" / "scripts" /
         "FrontEndRoad.txt";
}

struct RoadRun {
  bool bReady = false;  // an X server, where the run has a window
  RunResult run;
  std::string strTickSums;
  fs::path shots;
  fs::path user;  // the user's data folder as the run left it (its save)
};

// The road, in a window on an X server of its own or off screen; the
// options of the shipped data but for the normal start's two.
// With bEveryFrame every frame is drawn, from the first to the last.
RoadRun TakeTheRoad(const std::string& strName, bool bWindow, const std::vector<std::string>& extraEnv = {},
                    const char* pszRemove = nullptr, bool bEveryFrame = false) {
  RoadRun road;
  std::unique_ptr<test_support::XvfbServer> pServer;
  if (bWindow) {
    pServer = std::make_unique<test_support::XvfbServer>();
    if (!pServer->IsRunning()) return road;
  }
  road.bReady = true;
  ScratchData data(strName, ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, ReadText(RoadScript()).c_str());
  // The lobby first grows a landscape from a fixed seed text, the seed
  // typed in the settings is fixed, and so is the placement seed: every run
  // plays one match.
  shelltest::SetUserSeed(data, kLobbysFirstSeed);
  if (pszRemove) fs::remove(data.Data() / pszRemove);
  const fs::path sums = data.Root() / "ticksums.txt";
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + shelltest::ScaledSeconds(900.0) +
                                " /PLACEMENTSEED:961 /TICKSUMS:" + sums.string() +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  road.shots = fs::absolute(strName + "_shots");
  std::error_code ec;
  fs::remove_all(road.shots, ec);
  std::vector<std::string> env = {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"};
  if (bWindow) {
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("DISPLAY=" + pServer->GetDisplay());
    env.push_back("WAYLAND_DISPLAY");
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  // Only the frames that run the last ticks up to each shot are drawn (the
  // others run all a frame does), and none after the last.
  std::vector<std::string> args;
  if (!bEveryFrame)
    args = {"/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures), "/UNDRAWNAFTERSHOTS"};
  if (bWindow) args.insert(args.end(), {"/WIN", "/W:800", "/H:600"});
  road.run = data.Run(args, env, 900.0 * shelltest::LoadFactor());
  road.strTickSums = ReadText(sums);
  fs::copy(data.Root() / "user" / "zarns" / "Screenshots", road.shots, fs::copy_options::recursive, ec);
  road.user = fs::absolute(strName + "_user");
  fs::remove_all(road.user, ec);
  fs::copy(data.Root() / "user", road.user, fs::copy_options::recursive, ec);
  return road;
}

// The road off screen, taken once for every test of the program that
// compares a drawn road with it (the same run for each of them).
const RoadRun& TheRoadOffScreen() {
  static const RoadRun road = TakeTheRoad("front_end_road_headless", false);
  return road;
}

// The road in a window with every frame drawn, from the first to the last:
// the walk's second windowed run and the every-frame test's, taken once for
// both. (It is the longest run of all: on one job thread, which costs it
// less processor time than four where the processors are few.)
const RoadRun& TheRoadDrawnAtEveryFrame() {
  static const RoadRun road = TakeTheRoad("front_end_road_every_frame", true, {}, nullptr, true);
  return road;
}

// A second start with the user's data folder a road left: Return at the
// start screen, home, and the script's quit.
RunResult StartAtHomeWith(const fs::path& user) {
  ScratchData data("front_end_road_home_again", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(
      data, shelltest::WaitForTheStartScreen("clock program\n900 28 down\n910 28 up\n1500 quit\n").c_str());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + shelltest::ScaledSeconds(300.0) +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  return data.Run({}, {"XDG_DATA_HOME=" + user.string(), "LP_NUM_THREADS=2"},
                  300.0 * shelltest::LoadFactor());
}

// Key script lines written for a match started at tick 2700, put off by
// the road's visit of the landscape settings.
std::string PutOff(const std::string& strKeys) {
  std::istringstream lines(strKeys);
  std::string strOut, strLine;
  while (std::getline(lines, strLine))
    strOut += std::to_string(std::atoi(strLine.c_str()) + kLandscapeVisit) +
              strLine.substr(strLine.find(' ')) + "\n";
  return strOut;
}

// The road's key script with the home menu's options visited first: Down
// to "Options", Return, Return on "Audio" (the home's audio options), then
// Escape twice, back home with the focus on "Options", which Up leaves for
// "Local Match"; the road's own keys from "Local Match" on come a thousand
// ticks later, and stop where the match has begun (before the shot of its
// first turn), followed by the keys given.
std::string RoadAfterTheHomesAudio(const std::string& strMatchKeys) {
  std::istringstream road(ReadText(RoadScript()));
  std::string strKeys =
      "clock program\n900 28 down\n910 28 up\n1500 208 down\n1503 208 up\n1600 28 down\n"
      "1605 28 up\n1800 28 down\n1805 28 up\n2000 1 down\n2005 1 up\n2200 1 down\n2205 1 up\n"
      "2300 200 down\n2303 200 up\n";
  std::string strLine;
  while (std::getline(road, strLine)) {
    if (strLine.empty() || strLine[0] == '#' || strLine.find("shot") != std::string::npos) continue;
    const int iTick = std::atoi(strLine.c_str());
    if (iTick < 1500 || iTick >= 3600 + kLandscapeVisit) continue;
    strKeys += std::to_string(iTick + 1000) + strLine.substr(strLine.find(' ')) + "\n";
  }
  return strKeys + PutOff(strMatchKeys);
}

// The road's key script up to where the match has begun (before the shot
// of its first turn), followed by the keys given.
std::string RoadToTheMatch(const std::string& strMatchKeys) {
  std::istringstream road(ReadText(RoadScript()));
  std::string strKeys, strLine;
  while (std::getline(road, strLine)) {
    if (strLine.empty() || strLine[0] == '#' || strLine.find("shot") != std::string::npos) continue;
    if (std::atoi(strLine.c_str()) < 3600 + kLandscapeVisit) strKeys += strLine + "\n";
  }
  return strKeys + PutOff(strMatchKeys);
}

// Each of the road's six shots as its golden picture; with pSame, also
// byte for byte the same as that run's.
void ExpectTheShots(const RoadRun& road, const RoadRun* pSame) {
  for (const char* pszShot : kShots) {
    SCOPED_TRACE(pszShot);
    const std::string strFile = std::string(pszShot) + ".bmp";
    const std::string strPicture = ReadText(road.shots / strFile);
    ASSERT_FALSE(strPicture.empty()) << "no picture " << (road.shots / strFile);
    if (pSame) {
      EXPECT_TRUE(strPicture == ReadText(pSame->shots / strFile)) << "the windowed runs' pictures differ";
    }
    goldentest::ExpectGoldenPicture(
        road.shots / strFile, ("FrontEnd_" + std::string(pszShot) + ".png").c_str(),
        std::string("front end road ") + pszShot, kChannelTolerance, kMostDifferingShare);
  }
}

// The match's tick sums: the lines of the sums file (one a tick).
size_t CountLines(const std::string& str) {
  return static_cast<size_t>(std::count(str.begin(), str.end(), '\n'));
}

TEST(QtShellFrontEndRoadTest, APersonWalksFromTheStartScreenThroughALocalMatchAgainstTheComputerBackHome) {
  const RoadRun* pSecond = nullptr;
  const RoadRun* pHeadless = nullptr;
  std::thread second([&] { pSecond = &TheRoadDrawnAtEveryFrame(); });
  std::thread headless([&] { pHeadless = &TheRoadOffScreen(); });
  const RoadRun first = TakeTheRoad("front_end_road_1", true, {"ZARNS_JOB_THREADS=4"});
  second.join();
  headless.join();
  if (!first.bReady) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ASSERT_TRUE(pSecond->bReady);
  const RunResult& run = first.run;
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  // The road, in its order.
  size_t uAt = 0;
  for (const char* pszStep :
       {"given at their ticks of the program", "Flow scene 'Legal' entered", "Flow scene 'Splash' entered",
        "Flow scene 'Auto Save Warning' entered", "Flow scene 'Front End' entered",
        "UICB_Scene_Home: entered", "Key script: shot Home.bmp at tick 1400 of the program", "as Home.bmp",
        "Flow scene 'Local Lobby' entered", "UICB_Scene_LocalLobby: entered with 1 players",
        "CPU2 seated in slot 1 with team \"Mud Larks\"", "as Lobby.bmp",
        "Flow scene 'Landscape Generator' entered",
        "RandomLandscapeGenerator: generated seed '4294968073' (theme farm, world seed 777,",
        "Flow scene 'Local Lobby' entered again",
        "UICB_Scene_LocalLobby: the match starts with 2 players, lobby type 5",
        "Triggering OnLeave for scene: Local Lobby", "Flow scene 'Loading Random Landscape' entered",
        "UICB_Scene_LocalLobby: the match is the lobby's: teams \"The Invaders\" (4), \"Mud Larks\" (4), "
        "scheme "
        "\"Intermediate\", turn time 20 s",
        // The computer's level, stepped from 3 to 2 in its row.
        "UICB_Scene_LocalLobby: team 1 \"Mud Larks\" is the computer's at level 2, played as \"",
        "the generated landscape is baked (", "BaseMatchLogic: match starts", "TurnLogic: turn 1, team 1",
        "Flow question 42 (Can Enter Match) answered 1", "Flow scene 'Main Game' entered", "as HudTurn1.bmp",
        "TurnLogic: turn 2, team 0", "HUD weapons panel opens for team 0",
        "LegacyWeapons: the weapons panel chose Bazooka", "uses Bazooka",
        "HUD pause opens, the clock's pause reference taken", "as Pause.bmp",
        "HUD pause closes, the clock's pause reference released",
        "HUD pause opens, the clock's pause reference taken",
        "HUD pause menu asks first: 'TXT_PauseQuit' opens 'MNU_ExitGameDialog'",
        " *********** QUIT GAME - QUITTING", "Flow scene 'Round Results' entered", "as Results.bmp",
        "UICB_Scene_RoundResults: the results leave", "Flow scene 'Wait For Game To Quit' entered",
        // then the mid-game lobby check, which leaves at once for the front end
        "Flow scene 'Mid Game Lobby Check' entered", "Flow scene 'Front End' entered again",
        // Home shows the theme last played.
        "UICB_Scene_Home: backdrop of theme \"farm\"", "as HomeAgain.bmp",
        "The last listed picture is taken: no frame after it is drawn (/UNDRAWNAFTERSHOTS)",
        // The quit key ends the run on home, before the script's own quit.
        "Key script: key 62 down at tick 8603 of the program", "The quit key (Alt+F4): the game exits",
        "Clean shutdown"}) {
    const size_t uStep = strLog.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << " (after offset " << uAt << ")\n" << strLog;
    uAt = uStep + 1;
  }
  EXPECT_EQ(run.iExitCode, 0) << run.HowFar();
  EXPECT_EQ(strLog.find("Key script: quit at tick"), std::string::npos) << strLog;
  // The typed seed's landscape is the match's: the loading scene grows no
  // other.
  EXPECT_EQ(strLog.find("re-generating"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("Only the frames that run the " + std::to_string(zarnstest::kDrawnBeforeFramePictures) +
                        " ticks up to each of the key script's shots are drawn"),
            std::string::npos);
  EXPECT_EQ(strLog.find("Not Implemented [All][Scene][UICallback_Home]"), std::string::npos);
  EXPECT_EQ(strLog.find("Not Implemented [All][Scene][UICallback_LocalLobby]"), std::string::npos);
  EXPECT_EQ(strLog.find("Not Implemented [All][Scene][UICallback_MainGame]"), std::string::npos);
  EXPECT_EQ(strLog.find("Not Implemented [All][Scene][UICallback_RoundResults]"), std::string::npos);
  // Every front-end scene and field on the road is built whole: none of
  // them logs that it is a least form (other services may).
  {
    std::istringstream lines(strLog);
    std::string strLeast, strLine;
    while (std::getline(lines, strLine))
      if (strLine.find("least form") != std::string::npos) strLeast += strLine + "\n";
    for (const char* pszPart : {"UICB_", "NDS", "nds_"})
      EXPECT_EQ(strLeast.find(pszPart), std::string::npos) << strLeast;
  }

  // The same match on four job threads, and off screen.
  ASSERT_FALSE(pSecond->run.bHung) << pSecond->run.HowFar();
  ASSERT_FALSE(pHeadless->run.bHung) << pHeadless->run.HowFar();
  EXPECT_EQ(pSecond->run.iExitCode, 0) << pSecond->run.HowFar();
  EXPECT_EQ(pHeadless->run.iExitCode, 0) << pHeadless->run.HowFar();
  EXPECT_GT(CountLines(first.strTickSums), 2000u);
  EXPECT_TRUE(first.strTickSums == pSecond->strTickSums) << "the windowed runs' tick sums differ";
  EXPECT_TRUE(first.strTickSums == pHeadless->strTickSums)
      << "the window's and the off-screen run's tick sums differ";
  EXPECT_NE(pHeadless->run.strOutput.find("UICB_Scene_RoundResults: the results leave"), std::string::npos)
      << pHeadless->run.HowFar();

  // Each shot: the same in both windowed runs, and as its golden picture.
  ExpectTheShots(first, pSecond);

  // The save the first start wrote reads back: a second start with that
  // user's folder loads it (no template), with its two saved teams, and
  // comes home. (A match left from the pause menu ends before its round's
  // save, so what the match itself changed, "?LastPlayedTheme" among it, is
  // written only by a round played to its end.)
  EXPECT_NE(strLog.find("has no save yet: it starts from the template"), std::string::npos) << strLog;
  const RunResult again = StartAtHomeWith(first.user);
  ASSERT_FALSE(again.bHung) << again.HowFar();
  EXPECT_EQ(again.iExitCode, 0) << again.HowFar();
  const std::string& strAgain = again.strOutput;
  EXPECT_EQ(strAgain.find("has no save yet"), std::string::npos) << strAgain;
  size_t uAgain = 0;
  for (const char* pszStep :
       {"SaveGameMan: gamer ", " loaded, version ", "SaveGameMan: 2 saved teams of peep 1 loaded",
        "Flow scene 'Front End' entered", "UICB_Scene_Home: entered", "Clean shutdown"}) {
    const size_t uStep = strAgain.find(pszStep, uAgain);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << strAgain;
    uAgain = uStep + 1;
  }
}

// The road in a window with every frame drawn, one tick a frame from the
// first to the last (no frame left undrawn before a shot or after the
// last): the drawn frames reach nothing of the match, whose tick sums are
// those of the road off screen, and each shot is its golden picture, as the
// run that draws only the frames before its shots takes it (the walk's
// test holds the two byte for byte the same).
TEST(QtShellFrontEndRoadEveryFrameTest, DrawnAtEveryFrameTheRoadPlaysTheSameMatchToTheSamePictures) {
  // The road off screen is the one the walk's test compares its windows
  // with, where both run in one program.
  const RoadRun* pHeadless = nullptr;
  std::thread headless([&] { pHeadless = &TheRoadOffScreen(); });
  const RoadRun& drawn = TheRoadDrawnAtEveryFrame();
  headless.join();
  if (!drawn.bReady) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ASSERT_FALSE(drawn.run.bHung) << drawn.run.HowFar();
  EXPECT_EQ(drawn.run.iExitCode, 0) << drawn.run.HowFar();
  const std::string& strLog = drawn.run.strOutput;
  EXPECT_NE(shelltest::ExpectInOrder(
                strLog, {"Fixed step: every frame runs one logic tick", "UICB_Scene_Home: entered",
                         "as Home.bmp", "Flow scene 'Main Game' entered", "as HudTurn1.bmp", "as Results.bmp",
                         "as HomeAgain.bmp", "The quit key (Alt+F4): the game exits", "Clean shutdown"}),
            std::string::npos);
  EXPECT_EQ(strLog.find("Only the frames that run"), std::string::npos) << "every frame is drawn";
  EXPECT_EQ(strLog.find("no frame after it is drawn"), std::string::npos) << "every frame is drawn";
  ASSERT_FALSE(pHeadless->run.bHung) << pHeadless->run.HowFar();
  EXPECT_GT(CountLines(drawn.strTickSums), 2000u);
  EXPECT_TRUE(drawn.strTickSums == pHeadless->strTickSums)
      << "the drawn run's tick sums differ from the off-screen run's";
  ExpectTheShots(drawn, nullptr);
}

// A scene file missing from the data stops the walk there: its message,
// and a non-zero exit within the limit.
TEST(QtShellFrontEndRoadTest, AMissingSceneFileStopsTheWalkWithItsMessage) {
  const RoadRun road = TakeTheRoad("front_end_road_missing", false, {}, "UIData/menus/PQX_Home.scn");
  ASSERT_FALSE(road.run.bHung) << road.run.HowFar();
  EXPECT_NE(road.run.iExitCode, 0) << road.run.strOutput;
  EXPECT_NE(road.run.strOutput.find("PQX_Home.scn"), std::string::npos) << road.run.strOutput;
  EXPECT_EQ(road.run.strOutput.find("UICB_Scene_Home: entered"), std::string::npos) << road.run.strOutput;
}

// A match begun from home after the home's audio options were visited
// (their page stays live below the match): the pause menu's "Options" shows
// the match's own options menu over the paused HUD. Its "Audio": the music
// "-" and Apply save the level for the signed-in player and lead back to
// the match's options menu; its "Game": the camera sensitivity's "-" and
// Apply save it, and the match's camera takes it at once. Escape leads back
// to the pause menu, which a last Escape closes.
TEST(QtShellFrontEndRoadTest, ThePauseMenusOptionsOverAMatchFromHomeSaveTheSettingsAndTheMatchTakesThem) {
  std::string strMatch = "4700 1 down\n4705 1 up\n";
  auto press = [&strMatch](int iTick, int iKey) { strMatch += shelltest::KeyPress(iTick, iKey); };
  constexpr int kDown = 208, kUp = 200, kRight = 205, kReturn = 28, kEscape = 1;
  for (int i = 0; i < 4; ++i) press(4720 + 10 * i, kDown);
  // "Options", its "Audio", the music's "-", then down to Apply.
  press(4780, kReturn);
  press(4840, kReturn);
  press(4900, kReturn);
  for (int i = 0; i < 7; ++i) press(4920 + 10 * i, kDown);
  press(5000, kReturn);
  // "Game": down the four lists to the sensitivity's "-", then up and
  // right to Apply.
  press(5300, kDown);
  press(5400, kReturn);
  int iTick = 5700;
  for (int i = 0; i < 8; ++i, iTick += 30) press(iTick, kDown);
  press(iTick += 20, kReturn);
  for (int i = 0; i < 10; ++i) press(iTick += 30, kUp);
  press(iTick += 50, kRight);
  press(iTick += 50, kReturn);
  press(iTick += 300, kEscape);
  press(iTick += 100, kEscape);
  strMatch += std::to_string(iTick + 100) + " quit\n";
  ScratchData data("front_end_road_pause_options", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, RoadAfterTheHomesAudio(strMatch).c_str());
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + shelltest::ScaledSeconds(600.0) +
                                " /PLACEMENTSEED:961 /KEYSCRIPT:" + (data.Data() / "keys.txt").string() +
                                "\n");
  const RunResult run = data.Run({}, {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
                                 600.0 * shelltest::LoadFactor());
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  ASSERT_NE(
      shelltest::ExpectInOrder(strLog, {"Flow scene 'Audio' entered\n",
                                        "CameraMan: camera sensitivity 4: the stick moves the camera at",
                                        "Flow scene 'Main Game' entered\n",
                                        "HUD pause opens, the clock's pause reference taken",
                                        "HUD: a scene stands over the HUD, the match paused under it",
                                        "Flow scene 'Match Options' entered\n",
                                        "Flow scene 'Match Audio' entered",
                                        "Volume field: the audio output's music at 0.90",
                                        "Options: the music level is now 0.90",
                                        "NUI_Cache: options saved for gamer",
                                        "music 0.90",
                                        "Flow scene 'Match Options' entered again",
                                        "Flow scene 'Match Game Settings' entered\n",
                                        "NUI_Cache: options saved for gamer",
                                        "CameraMan: camera sensitivity 3: the stick moves the camera at",
                                        "Flow scene 'Match Options' entered again",
                                        "Flow scene 'Main Game' entered again",
                                        "HUD: the HUD is the current scene again, its pause menu still open",
                                        "HUD pause closes",
                                        "Clean shutdown"}),
      std::string::npos);
  EXPECT_EQ(shelltest::SavedSetting(data.User(), "MusicVolume"), "0.900000") << strLog;
  EXPECT_EQ(shelltest::SavedSetting(data.User(), "PadCameraSensitvity"), "3") << strLog;
  // The home's pages are not the ones shown over the match, and the HUD
  // never left.
  const size_t uMatch = strLog.find("Flow scene 'Main Game' entered\n");
  for (const char* pszHome :
       {"Flow scene 'Audio' entered", "Flow scene 'Options' entered", "Flow scene 'Game Settings' entered"})
    EXPECT_EQ(strLog.find(pszHome, uMatch), std::string::npos) << pszHome << "\n" << strLog;
  EXPECT_EQ(strLog.find("Triggering OnLeave for scene: Main Game"), std::string::npos) << strLog;
  // No remap: the pages' ways back put no bindings into effect and save
  // none.
  EXPECT_EQ(strLog.find("HUD pause menu: the new keys"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("NUI_Cache: key bindings saved"), std::string::npos) << strLog;
}

// The keyboard's person's turn of the road (turn 2): right Shift opens the
// weapons panel on the bazooka, Return takes it, Up aims; then the keys
// given, then the end of the run.
std::string TheBazookaTakenAndAimed(const std::string& strThen, int iQuit) {
  return "5300 54 down\n5306 54 up\n5360 28 down\n5364 28 up\n5380 200 down\n5400 200 up\n" + strThen +
         std::to_string(iQuit) + " quit\n";
}

// The first player's run of the road on fixed steps into its match, with
// the user's data folder of the scratch data (kept between its runs). The
// lines strAfter follow the match's keys as they are (waits, and lines
// counted from them).
RunResult RunTheRoadsMatch(ScratchData& data, const std::string& strMatchKeys,
                           const std::string& strAfter = "") {
  data.Write("keys.txt", RoadToTheMatch(strMatchKeys) + strAfter);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + shelltest::ScaledSeconds(600.0) +
                                " /PLACEMENTSEED:961 /KEYSCRIPT:" + (data.Data() / "keys.txt").string() +
                                "\n");
  return data.Run({}, {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
                  600.0 * shelltest::LoadFactor());
}

// Where the log says the key went down at the program's tick (written as
// the match keys given to the road are, put off as they are), npos when it
// does not.
size_t KeyDownAt(const std::string& strLog, int iKey, int iTick) {
  return strLog.find("Key script: key " + std::to_string(iKey) + " down at tick " +
                     std::to_string(iTick + kLandscapeVisit));
}

// In the person's turn of a match from home, the pause menu's controls
// list rebinds the fire from Space to G: the remap screen over the paused
// match takes G, and once it has closed the new key is the one the match
// reads (the pause resumed, Space fires nothing, G fires the bazooka) and
// the player's save holds it. The next start, on that save, plays the same
// turn with G as its fire key without any remap.
TEST(QtShellFrontEndRoadTest, ThePauseMenusRemapOfTheFireKeyWorksInTheMatchAtOnceAndAtTheNextStart) {
  constexpr int kSpace = 57, kG = 34;
  std::string strRemap = "5440 1 down\n5444 1 up\n5480 205 down\n5483 205 up\n";
  // "Fire" is the list's twenty-first action.
  for (int i = 0; i < 20; ++i)
    strRemap += std::to_string(5520 + 10 * i) + " 208 down\n" + std::to_string(5523 + 10 * i) + " 208 up\n";
  // Return opens the remap screen on it, G is the new key; back on the
  // pause menu Up and Down move along the list, Escape resumes.
  strRemap +=
      "5760 28 down\n5764 28 up\n5820 34 down\n5824 34 up\n5850 200 down\n5853 200 up\n"
      "5870 208 down\n5873 208 up\n5900 1 down\n5904 1 up\n";
  const std::string strOldThenNew = "5960 57 down\n6000 57 up\n6060 34 down\n6100 34 up\n";
  ScratchData data("front_end_road_pause_remap", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, "");
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  const RunResult run = RunTheRoadsMatch(data, TheBazookaTakenAndAimed(strRemap + strOldThenNew, 6400));
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  const size_t uAt = shelltest::ExpectInOrder(
      strLog,
      {"Flow scene 'Main Game' entered\n", "LegacyWeapons: the weapons panel chose Bazooka",
       "HUD pause menu: the controls list reads the primary player's bindings",
       "HUD pause opens, the clock's pause reference taken",
       "HUD pause menu: the controls list's focus is on \"Fire\", bound to \"Spacebar\"",
       "List 'LT_ControlMapping' commits element 20 (13032, 22)",
       "Flow scene 'Match Controller Remap' entered",
       "UICB_Scene_ControllerRemap: 'ZarnFireWeapon' takes \"g\" on the Keyboard",
       "NUI_Cache: key bindings saved for gamer", "HUD pause menu: the new keys take effect for peep ",
       " at once, saved for its player", "HUD: the HUD is the current scene again, its pause menu still open",
       "HUD pause menu: the controls list's focus is on \"Jump\", bound to \"Enter\"",
       "HUD pause menu: the controls list's focus is on \"Fire\", bound to \"g\"", "HUD pause closes"});
  ASSERT_NE(uAt, std::string::npos);
  EXPECT_NE(strLog.find(": MainData is saved", strLog.find("NUI_Cache: key bindings saved for gamer")),
            std::string::npos)
      << strLog;
  // Space, the old key, fires nothing; G does.
  const size_t uOld = KeyDownAt(strLog, kSpace, 5960), uNew = KeyDownAt(strLog, kG, 6060);
  ASSERT_NE(uOld, std::string::npos) << strLog;
  ASSERT_NE(uNew, std::string::npos) << strLog;
  EXPECT_GT(uOld, uAt) << "Space comes after the pause closed";
  const size_t uFired = strLog.find("uses Bazooka", uOld);
  EXPECT_GT(uFired, uNew) << strLog;
  EXPECT_NE(uFired, std::string::npos) << strLog;

  // The save holds G, not Space, for the fire.
  const QebPtr<QebScript::Datum> file = shelltest::SavedMainData(data.User());
  ASSERT_TRUE(file);
  std::vector<const QebScript::Datum*> binders;
  shelltest::CollectNamed(file.Get(), "Binder", binders);
  ASSERT_EQ(binders.size(), 1u);
  const QebScript::Datum* pFire = binders[0]->FindChild("ZarnFireWeapon");
  ASSERT_NE(pFire, nullptr);
  EXPECT_TRUE(shelltest::HoldsText(pFire, "g"));
  EXPECT_FALSE(shelltest::HoldsText(pFire, "Space"));

  // The next start, on that save: the same turn, no pause; Space fires
  // nothing, G fires.
  const RunResult next = RunTheRoadsMatch(
      data, TheBazookaTakenAndAimed("5440 57 down\n5480 57 up\n5540 34 down\n5580 34 up\n", 5900));
  ASSERT_FALSE(next.bHung) << next.HowFar();
  const std::string& strNext = next.strOutput;
  EXPECT_EQ(strNext.find("has no save yet"), std::string::npos) << strNext;
  EXPECT_EQ(strNext.find("HUD pause opens"), std::string::npos) << strNext;
  const size_t uNextOld = KeyDownAt(strNext, kSpace, 5440), uNextNew = KeyDownAt(strNext, kG, 5540);
  ASSERT_NE(uNextOld, std::string::npos) << strNext;
  ASSERT_NE(uNextNew, std::string::npos) << strNext;
  const size_t uNextFired = strNext.find("uses Bazooka", uNextOld);
  EXPECT_NE(uNextFired, std::string::npos) << strNext;
  EXPECT_GT(uNextFired, uNextNew) << strNext;
}

// A match played to its end saves what it changed: in the person's turn of
// the road's match (turn 2) Escape pauses, two Downs reach "Surrender",
// Return asks first, Left and Return answer "Yes"; the computer's side
// wins, and the round's end saves the player's data, the theme last played
// among it ("?LastPlayedTheme": the farm that the lobby's seed grew). Two
// Returns leave the results, home shows the farm's backdrop. The next
// start, on that save, comes home to the farm too, where a start without
// it shows the default theme, China (the saved name is the world's own,
// "Farm").
TEST(QtShellFrontEndRoadTest, AMatchPlayedToItsEndSavesItsThemeAndTheNextStartComesHomeToIt) {
  ScratchData data("front_end_road_last_theme", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, "");
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  const RunResult run = RunTheRoadsMatch(data,
                                         "5300 1 down\n5304 1 up\n5330 208 down\n5333 208 up\n"
                                         "5360 208 down\n5363 208 up\n5400 28 down\n5404 28 up\n"
                                         "5440 203 down\n5443 203 up\n5480 28 down\n5484 28 up\n",
                                         "7600 wait Round Results\n100 28 down\n106 28 up\n160 28 down\n"
                                         "166 28 up\n300 wait Front End\n200 quit\n");
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_EQ(run.iExitCode, 0) << run.HowFar();
  const std::string& strLog = run.strOutput;
  ASSERT_NE(shelltest::ExpectInOrder(
                strLog, {"has no save yet: it starts from the template",
                         "UICB_Scene_Home: backdrop of theme \"china\"", "Flow scene 'Main Game' entered\n",
                         "HUD pause menu asks first: 'TXT_PauseSurrender' opens 'MNU_SurrenderDialog'",
                         "BaseRoundLogic: round over (round ender 3, winning alliance 1)",
                         ": MainData is saved", "Flow scene 'Round Results' entered",
                         "UICB_Scene_RoundResults: the results leave", "Flow scene 'Front End' entered again",
                         "UICB_Scene_Home: backdrop of theme \"farm\"", "Clean shutdown"}),
            std::string::npos);
  // Saved under the world's own name for the theme.
  EXPECT_EQ(shelltest::SavedSetting(data.User(), "LastPlayedTheme"), "Farm") << strLog;

  const RunResult again = StartAtHomeWith(data.User());
  ASSERT_FALSE(again.bHung) << again.HowFar();
  EXPECT_EQ(again.iExitCode, 0) << again.HowFar();
  const std::string& strAgain = again.strOutput;
  EXPECT_EQ(strAgain.find("has no save yet"), std::string::npos) << strAgain;
  EXPECT_NE(shelltest::ExpectInOrder(
                strAgain, {" loaded, version ", "UICB_Scene_Home: the world's theme becomes \"Farm\"",
                           "UICB_Scene_Home: backdrop of theme \"Farm\"",
                           "UICB_Scene_Home: entered, theme \"Farm\"", "Clean shutdown"}),
            std::string::npos);
  EXPECT_EQ(strAgain.find("UICB_Scene_Home: backdrop of theme \"china\""), std::string::npos) << strAgain;
}

// A pad button given on the home's controls to an action the pad had no
// input for (the backflip, "ZarnJumpSecondary", on Backspace alone): the
// key script's virtual pad is plugged in, the controls' device list picks
// the gamepad, the action's remap screen takes the pad's left stick click,
// and Apply saves it, the key kept. The next start, on that save, plays the
// road's match with the pad plugged in: in the person's turn the stick's
// click reaches the creature on the backflip's channel.
TEST(QtShellFrontEndRoadTest, APadButtonGivenToAnActionWithoutOneIsSavedAndPlaysItInTheNextStartsMatch) {
  constexpr int kDown = 208, kUp = 200, kRight = 205, kReturn = 28;
  std::string strKeys = "800 pad 0 attach\n";
  // The controls, Up to the devices, Down to "Gamepad", Return; Down to the
  // pad's first action ("UserMenu") and sixteen more to the backflip (the
  // pad's list leaves out what it may not remap: "Pause" and the camera's
  // two axes), Return opens its remap.
  strKeys += shelltest::KeyPress(4300, kDown) + shelltest::KeyPress(4400, kReturn) +
             shelltest::KeyPress(4700, kUp) + shelltest::KeyPress(4800, kDown) +
             shelltest::KeyPress(4900, kReturn) + shelltest::KeyPress(5100, kDown);
  for (int i = 0; i < 16; ++i) strKeys += shelltest::KeyPress(5150 + 20 * i, kDown);
  strKeys += shelltest::KeyPress(5500, kReturn);
  strKeys += "5700 pad 0 button leftstick down\n5710 pad 0 button leftstick up\n";
  // Back on the list, Right reaches Apply.
  strKeys += shelltest::KeyPress(5900, kRight) + shelltest::KeyPress(6000, kReturn);
  ScratchData data("front_end_road_pad_remap", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, shelltest::WalkIntoTheOptions(strKeys).c_str());
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  shelltest::WriteStoppedFrontEndKeysStart(data);
  constexpr const char* kSaved = "NUI_Cache: key bindings saved for gamer";
  const RunResult remap = data.RunUntil({}, {}, 600.0 * shelltest::LoadFactor(), [&](const std::string& s) {
    const size_t uSaved = s.find(kSaved);
    return uSaved != std::string::npos && s.find(": MainData is saved", uSaved) != std::string::npos;
  });
  ASSERT_FALSE(remap.bHung) << remap.HowFar();
  ASSERT_NE(
      shelltest::ExpectInOrder(
          remap.strOutput, {"List 'LT_RemapDevice' commits element 1 (13032, 2)",
                            "List 'LT_ControlMapping' commits element 16 (13032, 20)",
                            "UICB_Scene_ControllerRemap: remapping 'ZarnJumpSecondary' on the GamePad",
                            "Key script: pad 0 button leftstick down",
                            "UICB_Scene_ControllerRemap: 'ZarnJumpSecondary' takes \"Lstick\" on the GamePad",
                            kSaved, ": MainData is saved"}),
      std::string::npos);
  // The save holds the pad's click, read from the user's pad (the script's
  // pad is the third the program knows), beside the key.
  const QebPtr<QebScript::Datum> file = shelltest::SavedMainData(data.User());
  ASSERT_TRUE(file) << remap.strOutput;
  std::vector<const QebScript::Datum*> binders, gets;
  shelltest::CollectNamed(file.Get(), "Binder", binders);
  ASSERT_EQ(binders.size(), 1u);
  const QebScript::Datum* pFlip = binders[0]->FindChild("ZarnJumpSecondary");
  ASSERT_NE(pFlip, nullptr);
  EXPECT_TRUE(shelltest::HoldsText(pFlip, "Backspace"));
  shelltest::CollectNamed(pFlip, "Mapper", gets);
  ASSERT_EQ(gets.size(), 1u) << remap.strOutput;
  const QebScript::Datum* pSource = gets[0]->FindChild("Source");
  const QebScript::Datum* pAction = gets[0]->FindChild("Action");
  ASSERT_TRUE(pSource != nullptr && pAction != nullptr);
  EXPECT_STREQ(pSource->GetValueText(), "GamePad2");
  EXPECT_STREQ(pAction->GetValueText(), "Lstick");

  // The next start: the road into its match, the pad plugged in during the
  // computer's turn, its stick clicked in the person's.
  const RunResult next = RunTheRoadsMatch(
      data,
      "5250 pad 0 attach\n5440 pad 0 button leftstick down\n5480 pad 0 button leftstick up\n5700 quit\n");
  ASSERT_FALSE(next.bHung) << next.HowFar();
  const std::string& strNext = next.strOutput;
  EXPECT_EQ(strNext.find("has no save yet"), std::string::npos) << strNext;
  const size_t uClick = strNext.find("Key script: pad 0 button leftstick down");
  ASSERT_NE(uClick, std::string::npos) << strNext;
  EXPECT_NE(strNext.find("input (channel 19) reaches creature", uClick), std::string::npos) << strNext;
}

}  // namespace
}  // namespace qtshell_front_end_road_test
