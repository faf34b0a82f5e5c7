// The data's options for the normal start as `zarns` runs it ("?UIMode"
// "NORMAL", no "?AutoExec") and the front end's key script that drives it;
// and the keys that take that start into a local match.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "sys/base/SysProcess.h"
#include "tests/shell/PadTeamLobbyKeys.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/XvfbWindowPointer.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbServer.h"

namespace shelltest {

// The name the offline lobby gives the primary player: its gamer's, which
// is the machine account's name on the store target without a service.
inline std::string PrimaryPlayerName() {
  std::string strName;
  if (!sys::GetUserName(strName)) strName = "Player";
  return strName;
}

// The lobby service's line when it seats the primary player in an empty
// offline lobby (its record 0).
inline std::string PrimaryPlayerSeatLine() {
  return "NetSetup: the offline lobby seats the primary player \"" + PrimaryPlayerName() + "\" as local player 0";
}

// The run's lobby got the primary player from the lobby service once, before
// the local lobby showed it (in its first seat), and the front end seated
// nobody else in that seat.
inline void ExpectThePrimaryPlayerSeatedOnce(const std::string& strOutput) {
  const std::string strLine = PrimaryPlayerSeatLine();
  const size_t uAt = strOutput.find(strLine);
  ASSERT_NE(uAt, std::string::npos) << strLine << "\n" << strOutput;
  EXPECT_EQ(strOutput.find(strLine, uAt + 1), std::string::npos) << "the primary player is seated once";
  const size_t uEntered = strOutput.find("UICB_Scene_LocalLobby: entered with 1 players");
  EXPECT_LT(uAt, uEntered) << "the lobby opens with the primary player in it";
  EXPECT_EQ(strOutput.find("seated in slot 0"), std::string::npos) << "a second player took the primary's seat";
}

inline void PrepareNormalStart(zarnstest::ScratchData& data, const char* pszKeys) {
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  for (const auto& [strFrom, strTo] : {std::pair<std::string, std::string>{"AutoExec = true;", "AutoExec = false;"},
                                       {"UIMode = \"DEVELOPER\";", "UIMode = \"NORMAL\";"}}) {
    const size_t uAt = strOptions.find(strFrom);
    ASSERT_NE(uAt, std::string::npos) << strFrom;
    strOptions.replace(uAt, strFrom.size(), strTo);
  }
  data.Write("Scripts/GameOptions.txt", strOptions);
  data.Write("keys.txt", pszKeys);
}

// Each key pressed for 8 ticks, one every 20 ticks from the tick given, as
// lines of the front end's key script.
inline void AddKeyPresses(std::string& strKeys, uint32_t uTick, std::initializer_list<uint32_t> keys) {
  for (const uint32_t uKey : keys) {
    strKeys += std::to_string(uTick) + " " + std::to_string(uKey) + " down\n" + std::to_string(uTick + 8) + " " +
               std::to_string(uKey) + " up\n";
    uTick += 20;
  }
}

// Enter at the start screen once it is shown; at the menu, 100 frames
// after it is shown, Enter takes "Local Match"; in the lobby, which seats
// the primary player itself and whose focus starts on "Add Player", Enter
// seats a second player on this machine (each on a side of its own), Down
// reaches the start button and Enter starts the match. The menu comes after a threaded preload (at about tick 1650 on a quiet
// machine, thousands later on a loaded one): the keys wait for each scene
// rather than for a frame that a slow preload might not have reached.
#define ZARNS_TO_THE_LOCAL_LOBBY_KEYS          \
  "# tick key state\n" ZARNS_START_SCREEN_KEYS \
  "ui 70 wait Front End\n"                     \
  "ui 100 28 down\nui 110 28 up\n"             \
  "ui 110 wait Local Lobby\n"
// The road to the local lobby alone: the lines a script adds count from the
// frame the lobby is shown.
inline constexpr const char* kToTheLocalLobbyKeys = ZARNS_TO_THE_LOCAL_LOBBY_KEYS;
inline constexpr const char* kLocalMatchKeys =
    ZARNS_TO_THE_LOCAL_LOBBY_KEYS
    "ui 200 28 down\nui 210 28 up\n"
    "ui 300 208 down\nui 310 208 up\nui 400 28 down\nui 410 28 up\n";

// A scene of the front end whose keys, in a script written with a quiet
// machine's front-end frames, are the lines after iFrom.
struct SceneKeys {
  int iFrom;
  const char* pszScene;
};

// The start screen's keys (ZARNS_START_SCREEN_KEYS), then the front end's
// plain lines given (written with a quiet machine's frames, the main menu's
// from 4000 on), each scene's lines waiting for their scene: a line after
// scenes[k].iFrom (and not after the next scene's) is handed out as many
// frames after scene k is shown as it was written after iFrom; its wait
// starts at the last line of the scene before (70 frames after the start
// screen's wait for the first). Lines before the first scene's keep their
// own frames. The main menu is shown after the boot's threaded preload,
// which the fixed-step frames wait for only so long: on a loaded machine it
// comes thousands of frames later than on a quiet one, and keys at fixed
// frames would land in other scenes. The scenes come in frame order.
inline std::string WaitingForEachScene(const std::string& strLines, std::initializer_list<SceneKeys> scenes) {
  std::string strOut = "# tick key state\n" ZARNS_START_SCREEN_KEYS;
  const SceneKeys* pScene = nullptr;  // the scene whose lines are being written
  long lLastInScene = 70;             // the last line's frame from the scene's (or the start screen's) wait
  for (const std::string& strLine : ScriptLines(strLines)) {
    char* pEnd = nullptr;
    const long lFrame = std::strtol(strLine.c_str(), &pEnd, 10);
    if (pEnd == strLine.c_str()) {  // a comment or a blank line
      if (!strLine.empty() && strLine[0] == '#') continue;
      strOut += strLine + "\n";
      continue;
    }
    const SceneKeys* pOf = nullptr;
    for (const SceneKeys& scene : scenes)
      if (lFrame > scene.iFrom) pOf = &scene;
    if (pOf == nullptr) {
      strOut += strLine + "\n";
      continue;
    }
    if (pOf != pScene) {
      strOut += "ui " + std::to_string(lLastInScene) + " wait " + pOf->pszScene + "\n";
      pScene = pOf;
    }
    lLastInScene = lFrame - pOf->iFrom;
    strOut += "ui " + std::to_string(lLastInScene) + pEnd + "\n";
  }
  return strOut;
}

// "at tick N " of the line written at iFrame for the scene (WaitingForEachScene)
// in the run whose log is given: N counts from the frame the log says the
// scene was shown.
inline std::string AtSceneFrame(const std::string& strOutput, const SceneKeys& scene, int iFrame) {
  return "at tick " + std::to_string(WaitMetAt(strOutput, scene.pszScene) + iFrame - scene.iFrom) + " ";
}

// The main menu's keys as written from 4000 on, 100 frames after it is
// shown (as ZARNS_TO_THE_LOCAL_LOBBY_KEYS presses them).
inline constexpr SceneKeys kMainMenuKeys = {3900, "Front End"};
// The local lobby's, opened by Return at the main menu at 4000 (up at 4010).
inline constexpr SceneKeys kLocalLobbyKeys = {4010, "Local Lobby"};

// The copy's start on fixed steps with its front-end key script (keys.txt)
// and no quit time of its own: the caller's wait stops the run once its log
// shows what the run is for, and the wait's limit, which goes on while the
// log grows, ends one that hangs. A quit time of the program's own is
// wall-clock time, stretched once by the load measured before the run, and
// a machine that grows busier during the run would cut it short of its
// lines.
inline void WriteStoppedFrontEndKeysStart(zarnstest::ScratchData& data) {
  data.Write("Default.cfg",
             "/RUNMODE:GAME_ONLY /FIXEDSTEP /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
}

// The normal start driven into a local match by kLocalMatchKeys (or the
// keys given), stopped by the caller's wait (WriteStoppedFrontEndKeysStart).
inline void PrepareLocalMatchStart(zarnstest::ScratchData& data, const char* pszKeys = kLocalMatchKeys) {
  PrepareNormalStart(data, pszKeys);
  WriteStoppedFrontEndKeysStart(data);
}

// A local match started from the lobby plays the lobby's choices on the
// landscape it generated; a test whose level carries a match made for it
// forces the level by the landscape override, which takes the lobby's start
// to the level's loading screen and keeps the level's own match set-up.
inline void KeepTheLevelsMatch(zarnstest::ScratchData& data) {
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  const std::string strLevel = "AutoLoadLevel = \"FirstWorld\";";
  const size_t uAt = strOptions.find(strLevel);
  ASSERT_NE(uAt, std::string::npos) << strLevel;
  strOptions.insert(uAt + strLevel.size(), " LoadLandscapeOverride = \"FirstWorld\";");
  data.Write("Scripts/GameOptions.txt", strOptions);
}

// The farm (theme field 1) with world seed 777: the shipped theme whose
// seed template and random groups grow a landscape, for a lobby's start.
inline constexpr const char* kFarmSeed = "4294968073";

// The game option "UserSeed": the landscapes the lobby generates grow from
// the seed text given.
inline void SetUserSeed(zarnstest::ScratchData& data, const char* pszSeed) {
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  const std::string strAnchor = "AutoBakeWorld = false;";
  const size_t uAt = strOptions.find(strAnchor);
  ASSERT_NE(uAt, std::string::npos) << strAnchor;
  strOptions.insert(uAt + strAnchor.size(), std::string(" UserSeed = \"") + pszSeed + "\";");
  data.Write("Scripts/GameOptions.txt", strOptions);
}

// A lobby match's recording played back from the program's automatic
// start: the farm's seed, and the automatic load's level "IslandWorld"
// baked at load (a grown landscape takes its place) instead of the baked
// first level.
inline void PrepareLobbyPlayback(zarnstest::ScratchData& data) {
  SetUserSeed(data, kFarmSeed);
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  for (const auto& [strFrom, strTo] :
       {std::pair<std::string, std::string>{"AutoBakeWorld = false;", "AutoBakeWorld = true;"},
        {"AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"IslandWorld\";"}}) {
    const size_t uAt = strOptions.find(strFrom);
    ASSERT_NE(uAt, std::string::npos) << strFrom;
    strOptions.replace(uAt, strFrom.size(), strTo);
  }
  data.Write("Scripts/GameOptions.txt", strOptions);
}

// The normal start prepared (its key script by the program's clock, in the
// data's keys.txt), run with the placement seed fixed and the data's own
// user folder; the program's options given are added.
inline zarnstest::RunResult RunKeyedNormalStart(zarnstest::ScratchData& data, const std::vector<std::string>& args) {
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /PLACEMENTSEED:961 /QUITAFTER:" + ScaledSeconds(300.0) +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  return data.Run(args, {"XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
                  300.0 * LoadFactor());
}

// The normal start prepared (its key script in the data's keys.txt, by the
// program's own clock) played in an 800 x 600 window on the test's X
// server, with its own user folder: the picture of frame pszFrame is taken
// and the frames after it stay undrawn. Once the log shows pszReady, the X
// pointer is put at (iX, iY) of the window (bPlaced says whether it was),
// and the script's mouse moves go on from there; the run ends once pfnDone
// says so. uDrawnBefore frames are drawn up to the picture.
inline zarnstest::RunResult RunNormalStartInAWindow(
    zarnstest::ScratchData& data, const test_support::XvfbServer& server, const char* pszFrame, const char* pszReady,
    int iX, int iY, bool& bPlaced, const std::function<bool(const std::string&)>& pfnDone,
    uint32_t uDrawnBefore = zarnstest::kDrawnBeforeFramePictures) {
  constexpr unsigned kWidth = 800, kHeight = 600;
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + ScaledSeconds(600.0) +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  bPlaced = false;
  return data.RunUntil(
      {"/WIN", "/W:" + std::to_string(kWidth), "/H:" + std::to_string(kHeight),
       std::string("/SCREENSHOTFRAMES:") + pszFrame,
       "/DRAWNBEFORESHOTS:" + std::to_string(uDrawnBefore), "/UNDRAWNAFTERSHOTS"},
      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
       "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
      900.0 * LoadFactor(), [&](const std::string& strOutput) {
        if (!bPlaced && strOutput.find(pszReady) != std::string::npos)
          bPlaced = test_support::PutThePointerInWindow(server.GetDisplay(), kWidth, kHeight, iX, iY);
        return pfnDone(strOutput);
      });
}

}  // namespace shelltest
