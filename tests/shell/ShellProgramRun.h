// Runs the whole program in this process, headless, on a scratch copy of
// the data folder, as `zarns` runs: the same entry, no test-only hooks.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "game/tasktree/TaskMan.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_Logging.h"
#include "tests/shell/BakedWorldCache.h"
#include "tests/shell/LayoutQuestion.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/support/SourceData.h"

namespace shelltest {

// How often the text stands in the log.
inline size_t CountIn(const std::string& strLog, const std::string& strText) {
  size_t uCount = 0;
  for (size_t uAt = strLog.find(strText); uAt != std::string::npos; uAt = strLog.find(strText, uAt + 1))
    ++uCount;
  return uCount;
}

// The marks of a run whose match ended once with a winning alliance and
// whose program shut down cleanly: empty when both hold.
inline std::string WinnerAndCleanShutdownMarks(const std::string& strLog) {
  std::string strMarks;
  if (CountIn(strLog, "BaseRoundLogic: round over (round ender") != 1 || CountIn(strLog, ") is dead") == 0 ||
      CountIn(strLog, "winning alliance -1") != 0)
    strMarks += "NO-WINNER ";
  if (CountIn(strLog, "QtShell_Main: Clean shutdown") == 0) strMarks += "NO-CLEAN-SHUTDOWN ";
  return strMarks;
}

// For runs that need only a stretch of the match: once the match has played
// the given ticks, the game is asked to exit as the time limit would ask
// it, however slow the machine. Installed as the shell's quit query (which
// it never answers true itself); InstallExitAfterMatchTicks(0) removes it.
struct ExitAfterMatchTicksWatch {
  uint32_t uTicks = 0, uFirstFrame = 0;
  bool bInMatch = false, bExitAsked = false;
};
inline ExitAfterMatchTicksWatch g_ExitAfterMatchTicks;
inline bool ExitAfterMatchTicksProbe() {
  ExitAfterMatchTicksWatch& w = g_ExitAfterMatchTicks;
  const GameState* pState = GameState::GetInstance();
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pState == nullptr || pTaskMan == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  if (!w.bInMatch) {
    w.bInMatch = true;
    w.uFirstFrame = pTaskMan->GetLogicalFrame();
  }
  if (!w.bExitAsked && pTaskMan->GetLogicalFrame() - w.uFirstFrame >= w.uTicks) {
    w.bExitAsked = true;
    if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  }
  return false;
}
inline void InstallExitAfterMatchTicks(uint32_t uTicks) {
  g_ExitAfterMatchTicks = ExitAfterMatchTicksWatch{};
  g_ExitAfterMatchTicks.uTicks = uTicks;
  QtShell_App::SetQuitQuery(uTicks > 0 ? &ExitAfterMatchTicksProbe : nullptr);
}

// For runs that mean "the program ran for a while": once its logic has
// taken the given steps from the start (a length of the program's own time,
// the same on a slow machine as on a quick one), or sooner once pfnDone
// answers true, the game is asked to exit as the time limit would ask it
// (the limit stays, the ceiling of a run that hangs). Installed as the
// shell's quit query; InstallExitAfterTicks(0) removes it.
struct ExitAfterTicksWatch {
  uint32_t uTicks = 0;
  bool (*pfnDone)() = nullptr;
  bool bExitAsked = false;
};
inline ExitAfterTicksWatch g_ExitAfterTicks;
inline bool ExitAfterTicksProbe() {
  ExitAfterTicksWatch& w = g_ExitAfterTicks;
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  const bool bLongEnough = pTaskMan != nullptr && pTaskMan->GetLogicalFrame() >= w.uTicks;
  if (!w.bExitAsked && (bLongEnough || (w.pfnDone != nullptr && w.pfnDone()))) {
    w.bExitAsked = true;
    if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  }
  return false;
}
inline void InstallExitAfterTicks(uint32_t uTicks, bool (*pfnDone)() = nullptr) {
  g_ExitAfterTicks = ExitAfterTicksWatch{uTicks, pfnDone};
  QtShell_App::SetQuitQuery(uTicks > 0 ? &ExitAfterTicksProbe : nullptr);
}

// For runs that need the match only up to a point its log names: once the
// log has shown every one of the texts, the game is asked to exit as the
// time limit would ask it, however slow or quick the machine (the limit
// stays, the ceiling of a run that never gets there). The log of
// RunProgramOnDataCopy is watched as it is written, line by line. Installed
// as the shell's quit query; InstallExitOnceLogged({}) removes it.
struct ExitOnceLoggedWatch {
  std::vector<std::string> texts;
  std::atomic<bool> bReached{false};
  bool bExitAsked = false;
};
inline ExitOnceLoggedWatch g_ExitOnceLogged;
inline bool ExitOnceLoggedProbe() {
  ExitOnceLoggedWatch& w = g_ExitOnceLogged;
  if (w.bReached && !w.bExitAsked) {
    w.bExitAsked = true;
    if (GameApp* pApp = GameApp::GetInstance()) pApp->RequestExit();
  }
  return false;
}
inline void InstallExitOnceLogged(const std::vector<std::string>& texts) {
  ExitOnceLoggedWatch& w = g_ExitOnceLogged;
  w.texts = texts;
  w.bReached = false;
  w.bExitAsked = false;
  QtShell_App::SetQuitQuery(texts.empty() ? nullptr : &ExitOnceLoggedProbe);
}

// A run's log as the shell echoes it: each line ends with a flush, where
// the new text is searched for the watched ones (a line is never split).
class RunLogBuf : public std::stringbuf {
 protected:
  int sync() override {
    ExitOnceLoggedWatch& w = g_ExitOnceLogged;
    const std::string_view text = view();
    if (!w.texts.empty() && !w.bReached) {
      m_seen.resize(w.texts.size(), false);
      bool bAll = true;
      for (size_t i = 0; i < w.texts.size(); ++i) {
        if (!m_seen[i]) m_seen[i] = text.find(w.texts[i], m_uScanned) != std::string_view::npos;
        bAll = bAll && m_seen[i];
      }
      w.bReached = bAll;
    }
    m_uScanned = text.size();
    return 0;
  }

 private:
  size_t m_uScanned = 0;
  std::vector<bool> m_seen;
};

// A data copy that starts no match on its own and runs on fixed steps for
// the seconds given (stretched as RunProgramOnDataCopy's): the front end
// stays up.
inline void KeepTheFrontEndUp(const std::filesystem::path& root, const char* pszSeconds) {
  const std::filesystem::path options = root / "Scripts" / "GameOptions.txt";
  std::ifstream in(options);
  std::string strOptions((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const size_t uAt = strOptions.find("AutoExec = true;");
  if (uAt != std::string::npos) strOptions.replace(uAt, 16, "AutoExec = false;");
  std::filesystem::remove(options);
  std::ofstream(options) << strOptions;
  std::ofstream(root / "Default.cfg") << "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" << ScaledSeconds(pszSeconds)
                                      << "\n";
}

// A data copy that takes the normal start as `zarns` runs it (no match of
// its own, the front end from the legal screen on) with the front end's key
// script given, for the seconds given (stretched as RunProgramOnDataCopy's).
inline void StartNormallyWithKeys(const std::filesystem::path& root, const char* pszSeconds, const std::string& strKeys,
                                  bool bFixedStep) {
  const std::filesystem::path options = root / "Scripts" / "GameOptions.txt";
  std::ifstream in(options);
  std::string strOptions((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  for (const auto& [pszFrom, pszTo] : {std::pair<const char*, const char*>{"AutoExec = true;", "AutoExec = false;"},
                                       {"UIMode = \"DEVELOPER\";", "UIMode = \"NORMAL\";"}}) {
    const size_t uAt = strOptions.find(pszFrom);
    if (uAt != std::string::npos) strOptions.replace(uAt, std::strlen(pszFrom), pszTo);
  }
  std::filesystem::remove(options);
  std::ofstream(options) << strOptions;
  std::ofstream(root / "keys.txt") << strKeys;
  std::ofstream(root / "Default.cfg") << "/RUNMODE:GAME_ONLY " << (bFixedStep ? "/FIXEDSTEP " : "")
                                      << "/QUITAFTER:" << ScaledSeconds(pszSeconds)
                                      << " /FRONTENDKEYS:" << (root / "keys.txt").string() << "\n";
}

// Copies the data folder to <scratch> below the working folder, ends the run
// after the given seconds at the latest (stretched by the suite's load
// factor, so that a loaded machine plays as far), replaces the UI flow file when a
// text is given, lets the caller change the copy, and answers the exit code
// and the log. The run's user config folder is <scratch>_config, new for
// the run: no other run's settings file reaches it, and its user data folder
// <scratch>_user, emptied before the caller's change, which may seed it (a
// save of the player's, say).
// The user data folder RunProgramOnDataCopy gives the run on <scratch>.
inline std::filesystem::path RunUserFolder(const char* pszScratch) {
  return std::filesystem::absolute(pszScratch).string() + "_user";
}

inline int RunProgramOnDataCopy(const char* pszScratch, const char* pszSeconds, const char* pszFlow,
                                std::string& strLog,
                                const std::function<void(const std::filesystem::path&)>& prepare = {}) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  namespace fs = std::filesystem;
  const fs::path root = fs::absolute(pszScratch);
  fs::remove_all(root);
  fs::copy(test_support::DataFolder(), root, fs::copy_options::recursive);
  MarkLayoutQuestionAnswered(root);
  std::ofstream(root / "Default.cfg") << "/RUNMODE:GAME_ONLY /QUITAFTER:" << ScaledSeconds(pszSeconds) << "\n";
  if (pszFlow != nullptr) std::ofstream(root / "UIData" / "system" / "system.flw") << pszFlow;
  // The user's data folder (saves, logs) is the run's own too.
  const fs::path user = RunUserFolder(pszScratch);
  fs::remove_all(user);
  if (prepare) prepare(root);
  const fs::path config = root.string() + "_config";
  fs::remove_all(config);
  fs::create_directories(config);
  const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
  const std::string strConfigBefore = pszConfig != nullptr ? pszConfig : "";
  const bool bConfigBefore = pszConfig != nullptr;
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  const char* pszUser = std::getenv("XDG_DATA_HOME");
  const std::string strUserBefore = pszUser != nullptr ? pszUser : "";
  const bool bUserBefore = pszUser != nullptr;
  setenv("XDG_DATA_HOME", user.c_str(), 1);
  setenv("ZARNS_DATA_ROOT", root.c_str(), 1);
  RunLogBuf logBuf;
  std::ostream log(&logBuf);
  QtShell_Logging::SetEchoStream(&log);
  char name[] = "zarns";
  char* argv[] = {name, nullptr};
  const int iExit = QtShell_Main(1, argv);
  QtShell_Logging::SetEchoStream(nullptr);
  unsetenv("ZARNS_DATA_ROOT");
  if (bConfigBefore)
    setenv("XDG_CONFIG_HOME", strConfigBefore.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  if (bUserBefore)
    setenv("XDG_DATA_HOME", strUserBefore.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  strLog = logBuf.str();
  return iExit;
}

// For a death test's child (the engine starts once per process): runs the
// program as RunProgramOnDataCopy does, writes to pszOut every log line's
// text from pszMarker on, prints "<tag>-OK" (or "<tag>-FAILED") and exits
// with the program's code.
// Further command-line options, when given, follow the run mode in the
// copy's Default.cfg.
[[noreturn]] inline void RunProgramKeepingLines(const char* pszScratch, const char* pszSeconds,
                                                const char* pszMarker, const char* pszOut,
                                                const char* pszTag, const char* pszOptions = nullptr) {
  std::string strLog;
  const int iExit = RunProgramOnDataCopy(pszScratch, pszSeconds, nullptr, strLog,
                                         [pszSeconds, pszOptions](const std::filesystem::path& root) {
                                           if (pszOptions == nullptr) return;
                                           std::ofstream(root / "Default.cfg") << "/RUNMODE:GAME_ONLY /QUITAFTER:"
                                                                               << ScaledSeconds(pszSeconds) << " "
                                                                               << pszOptions
                                                                               << "\n";
                                         });
  std::ofstream out(pszOut);
  std::istringstream lines(strLog);
  for (std::string strLine; std::getline(lines, strLine);)
    if (strLine.find(pszMarker) != std::string::npos) out << strLine.substr(strLine.find(pszMarker)) << "\n";
  out.close();
  std::fprintf(stderr, "%s-%s\n", pszTag, iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

// For a death test's child: runs the program as RunProgramOnDataCopy does on
// a copy the caller prepares, ended once the log has shown every one of
// the exit texts (InstallExitOnceLogged); writes to pszOut "NOT-PREPARED"
// when the preparation left that mark in the copy, then every log line's
// text from the first of the markers it holds on; prints "<tag>-OK" (or
// "<tag>-FAILED") and exits with the program's code.
[[noreturn]] inline void RunPreparedProgramKeepingLines(const char* pszScratch, const char* pszSeconds,
                                                        const std::vector<std::string>& exitTexts,
                                                        const std::function<void(const std::filesystem::path&)>& prepare,
                                                        const std::vector<std::string>& markers, const char* pszOut,
                                                        const char* pszTag);

// The level the loading scene plays carries its own match set-up: bakes the
// copy's level again from its source and the changed match file with the
// baked-world tool (CTest names it in the environment), its land painted
// with the copy's world textures as the build paints it. False when the tool
// is missing or fails.
inline bool RebakeFirstWorld(const std::filesystem::path& root) {
  const char* pszBaker = std::getenv("ZARNS_BAKEDWORLD");
  if (pszBaker == nullptr) return false;
  const std::string strSource = (root / "Missions" / "FirstWorld.txt").string();
  const std::string strMatch = (root / "Scripts" / "MatchSpecs" / "FirstMatch.txt").string();
  const std::string strOut = (root / "Missions" / "FirstWorld.bkw").string();
  const std::string strTextures = (root / "Worlds" / "Textures").string();
  // The same data baked before by this program: its bake is taken.
  const std::string strKey = BakedWorldCache::KeyOf(pszBaker, root, strOut);
  if (BakedWorldCache::CopyEarlierBake(strKey, strOut)) return true;
  const pid_t pid = ::fork();
  if (pid == 0) {
    char* argv[] = {const_cast<char*>(pszBaker),      const_cast<char*>(strSource.c_str()),
                    const_cast<char*>(strMatch.c_str()), const_cast<char*>(strOut.c_str()),
                    const_cast<char*>(strTextures.c_str()), nullptr};
    ::execv(pszBaker, argv);
    ::_exit(127);
  }
  int iStatus = 0;
  const bool bBaked =
      pid > 0 && ::waitpid(pid, &iStatus, 0) == pid && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
  if (bBaked) BakedWorldCache::Keep(strKey, strOut);
  return bBaked;
}

// Changes the copy's first match file with the given edit and bakes the
// level again with it (the loading scene plays the match the level
// carries). False when the file cannot be read, the edit refuses (answers
// false) or the bake fails.
inline bool EditFirstMatchAndRebake(const std::filesystem::path& root,
                                    const std::function<bool(std::string& strMatch)>& edit) {
  const std::filesystem::path match = root / "Scripts" / "MatchSpecs" / "FirstMatch.txt";
  std::ifstream in(match);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string strMatch = text.str();
  if (!edit(strMatch)) return false;
  std::ofstream(match) << strMatch;
  return RebakeFirstWorld(root);
}
// In the first match's text: the teams' entries of one equipment (each
// team has one, in team order) become the weapons given, team by team.
inline void ReplaceTheTeamsEquipment(std::string& s, const std::string& strFrom,
                                     const std::vector<std::string>& weapons) {
  const std::string strEntry = "Value = \"" + strFrom + "\";";
  for (const std::string& strWeapon : weapons) {
    const size_t at = s.find(strEntry);
    if (at == std::string::npos) return;
    s.replace(at, strEntry.size(), "Value = \"" + strWeapon + "\";");
  }
}

// The text after the first place of the mark, up to the end of its line
// ("" when the mark is not there).
inline std::string LineAfter(const std::string& strLog, const std::string& strMark) {
  const size_t uAt = strLog.find(strMark);
  if (uAt == std::string::npos) return "";
  const size_t uStart = uAt + strMark.size();
  return strLog.substr(uStart, strLog.find('\n', uStart) - uStart);
}

// The text's lines, without their line ends.
inline std::vector<std::string> LinesOf(const std::string& strText) {
  std::vector<std::string> lines;
  for (size_t uAt = 0; uAt < strText.size();) {
    const size_t uEnd = std::min(strText.find('\n', uAt), strText.size());
    lines.push_back(strText.substr(uAt, uEnd - uAt));
    uAt = uEnd + 1;
  }
  return lines;
}

// Where each text is first found in the log, searching on from the one
// before it: the first text not found, or empty when all are in order.
inline std::string FirstOutOfOrder(const std::string& strLog, const std::vector<std::string>& texts) {
  size_t uFrom = 0;
  for (const std::string& strText : texts) {
    const size_t uAt = strLog.find(strText, uFrom);
    if (uAt == std::string::npos) return strText;
    uFrom = uAt + strText.size();
  }
  return std::string();
}

// In the first match's text: the team's three entries of equipment
// (bazooka, grenade, skip), found from uTeam on and before uTeamEnd, all
// become the weapon. False when the text is not as expected.
inline bool ArmTheTeamWith(std::string& s, size_t uTeam, size_t uTeamEnd, const std::string& strWeapon) {
  for (const char* pszFrom : {"Bazooka", "Grenade", "SkipGo"}) {
    const std::string strEntry = std::string("Value = \"") + pszFrom + "\";";
    const size_t uAt = s.find(strEntry, uTeam);
    if (uAt == std::string::npos || uAt > uTeamEnd) return false;
    s.replace(uAt, strEntry.size(), "Value = \"" + strWeapon + "\";");
  }
  return true;
}

// In the first match's text: every creature listed from uFrom on (up to
// uTo) starts the match with the given health, an entry set before its
// placement mode. The count of creatures changed.
inline uint32_t SetTheCreaturesHealth(std::string& s, uint32_t uHealth, size_t uFrom = 0,
                                      size_t uTo = std::string::npos) {
  const std::string kMode = "PlacementMode = eZarnPlacementMode";
  const std::string strHealth = "Health = uint32\n{\nValue = " + std::to_string(uHealth) + ";\n}\n" + kMode;
  uint32_t uCount = 0;
  for (size_t uAt = s.find(kMode, uFrom); uAt != std::string::npos && uAt < uTo;
       uAt = s.find(kMode, uAt + strHealth.size())) {
    s.replace(uAt, kMode.size(), strHealth);
    if (uTo != std::string::npos) uTo += strHealth.size() - kMode.size();
    ++uCount;
  }
  return uCount;
}

// In the first match's text: the opening team (the second in the file) has
// one creature, of 1 health, whichever side plays it. False when the text
// is not as expected.
inline bool MakeTheOpeningTeamOneFrailCreature(std::string& s) {
  const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
  const size_t uList = uSecondTeam == std::string::npos ? uSecondTeam : s.find("Zarns = List", uSecondTeam);
  const std::string strFour = "Value = 4;";
  const size_t uCount = uList == std::string::npos ? uList : s.find(strFour, uList);
  if (uCount == std::string::npos) return false;
  s.replace(uCount, strFour.size(), "Value = 1;");
  const size_t uFirst = s.find("[0] = MatchTeamZarn", uCount);
  if (uFirst == std::string::npos) return false;
  return SetTheCreaturesHealth(s, 1, uFirst, s.find("[1] = MatchTeamZarn", uFirst)) == 1;
}


// For a death test's child, after its run: writes to pszOut (a first line
// pszFirstLine when given) every log line's text from any of the markers
// on, prints "<tag>-OK" (or "<tag>-FAILED") and exits with the program's
// code.
[[noreturn]] inline void KeepMarkedLinesAndExit(const std::string& strLog, const std::vector<std::string>& markers,
                                                const char* pszOut, const char* pszFirstLine, const char* pszTag,
                                                int iExit) {
  std::ofstream out(pszOut);
  if (pszFirstLine != nullptr) out << pszFirstLine << "\n";
  std::istringstream lines(strLog);
  for (std::string strLine; std::getline(lines, strLine);)
    for (const std::string& strMarker : markers)
      if (strLine.find(strMarker) != std::string::npos) out << strLine.substr(strLine.find(strMarker)) << "\n";
  out.close();
  std::fprintf(stderr, "%s-%s\n", pszTag, iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

// A match file's entry of one value, and of one point, at the indent.
inline std::string MatchLeaf(const std::string& strIndent, const char* pszName, const char* pszType,
                             const std::string& strValue) {
  return strIndent + pszName + " = " + pszType + "\n" + strIndent + "{\n" + strIndent + "    Value = " + strValue +
         ";\n" + strIndent + "}\n";
}
inline std::string MatchPointLeaf(const std::string& strIndent, const char* pszName, float x, float y) {
  return strIndent + pszName + " = XVector2f\n" + strIndent + "{\n" + strIndent + "    Value =\n" + strIndent +
         "    {\n" + strIndent + "        X = " + std::to_string(x) + ";\n" + strIndent +
         "        Y = " + std::to_string(y) + ";\n" + strIndent + "    }\n" + strIndent + "}\n";
}

// Places the first creature listed from uFrom in the match text at (x, y),
// by position, its own entries (strLeaves, at the creature's indent) before
// its position. Answers where its entries end, or npos when the text is not
// as expected.
inline size_t PlaceCreatureAt(std::string& s, size_t uFrom, float x, float y,
                              const std::function<std::string(const std::string& strIndent)>& leaves = {}) {
  const size_t uMode = s.find("PlacementMode = eZarnPlacementMode", uFrom);
  const size_t uPosition = uMode == std::string::npos ? uMode : s.find("Position = XVector2f", uMode);
  if (uPosition == std::string::npos) return std::string::npos;
  // The creature's own position block, replaced whole up to its closing
  // brace at the block's indent; then its placement mode.
  const size_t uLine = s.rfind('\n', uPosition) + 1;
  const std::string strIndent = s.substr(uLine, uPosition - uLine);
  const size_t uEnd = s.find("\n" + strIndent + "}\n", uPosition);
  if (uEnd == std::string::npos) return std::string::npos;
  const std::string strBlock = (leaves ? leaves(strIndent) : std::string()) + MatchPointLeaf(strIndent, "Position", x, y);
  s.replace(uLine, uEnd + strIndent.size() + 3 - uLine, strBlock);
  const size_t uModeValue = s.find("Value = ", uMode);
  s.replace(uModeValue, s.find(';', uModeValue) - uModeValue, "Value = 0x00000000");
  return uLine + strBlock.size();
}

// Lays one mech (health 200, facing right; or the vehicle kind given) at
// (fMechX, y) among the match's vehicles, and stands the first creature
// listed from uFrom in the match text at (fCreatureX, y), placed by
// position; with bStartsInside the creature starts the match in the vehicle
// at its place. False when the text is not as expected.
inline bool StandACreatureByAMech(std::string& s, size_t uFrom, float fCreatureX, float fMechX, float y,
                                  bool bStartsInside = false, const char* pszVehicleID = "3") {
  const size_t uMode = s.find("PlacementMode = eZarnPlacementMode", uFrom);
  const size_t uRoundTime = s.find("        RoundTimeMins = uint8");
  if (uMode == std::string::npos || uRoundTime == std::string::npos || uRoundTime < uMode) return false;
  const std::string i1 = "            ", i2 = "                ";
  s.insert(uRoundTime, "        Vehicles = List\n        {\n" + MatchLeaf(i1, "Count", "Size", "1") + i1 +
                           "[0] = MatchVehicle\n" + i1 + "{\n" + MatchLeaf(i2, "VehicleID", "VehicleEnum", pszVehicleID) +
                           MatchPointLeaf(i2, "Position", fMechX, y) + MatchLeaf(i2, "Facing", "eFacing", "1") +
                           MatchLeaf(i2, "Health", "uint32", "200") + MatchLeaf(i2, "MaxHealth", "uint32", "200") +
                           i1 + "}\n        }\n");
  return PlaceCreatureAt(s, uFrom, fCreatureX, y, [bStartsInside](const std::string& strIndent) {
           return bStartsInside ? MatchLeaf(strIndent, "SpawnInVehicle", "bool", "true") : std::string();
         }) != std::string::npos;
}

// For a death test's child: runs the program as RunProgramOnDataCopy does
// on a copy whose first match the edit changed (the level baked again with
// it), writes to pszOut every log line's text from any of the markers on
// ("NOT-REBAKED" first when the level could not be baked again), prints
// "<tag>-OK" (or "<tag>-FAILED") and exits with the program's code.
[[noreturn]] inline void RunProgramOnChangedFirstMatch(const char* pszScratch, const char* pszSeconds,
                                                       const std::function<void(std::string&)>& edit,
                                                       const std::vector<std::string>& markers, const char* pszOut,
                                                       const char* pszTag) {
  bool bRebaked = false;
  std::string strLog;
  const int iExit = RunProgramOnDataCopy(pszScratch, pszSeconds, nullptr, strLog,
                                         [&edit, &bRebaked](const std::filesystem::path& root) {
                                           bRebaked = EditFirstMatchAndRebake(root, [&edit](std::string& s) {
                                             edit(s);
                                             return true;
                                           });
                                         });
  KeepMarkedLinesAndExit(strLog, markers, pszOut, bRebaked ? nullptr : "NOT-REBAKED", pszTag, iExit);
}

// Each log line's text from the first of the markers it holds on, in order.
inline std::vector<std::string> LinesFrom(const std::string& strLog, const std::vector<std::string>& markers) {
  std::vector<std::string> lines;
  std::istringstream in(strLog);
  for (std::string strLine; std::getline(in, strLine);)
    for (const std::string& strMarker : markers)
      if (const size_t uAt = strLine.find(strMarker); uAt != std::string::npos) {
        lines.push_back(strLine.substr(uAt));
        break;
      }
  return lines;
}

// Replaces the first strFrom of the text with strTo; false when it has none.
inline bool ReplaceFirst(std::string& s, const std::string& strFrom, const std::string& strTo) {
  const size_t uAt = s.find(strFrom);
  if (uAt == std::string::npos) return false;
  s.replace(uAt, strFrom.size(), strTo);
  return true;
}

// Replaces the first strFrom of a data file (the first block of a file of
// several is the one in use) with strTo; false when the file has none.
// The file is replaced, not written into, so that a copy sharing the
// build's files through hard links keeps the build's own.
inline bool ReplaceFirstInFile(const std::filesystem::path& file, const std::string& strFrom,
                               const std::string& strTo) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  if (!ReplaceFirst(s, strFrom, strTo)) return false;
  std::filesystem::remove(file);
  std::ofstream(file) << s;
  return true;
}

// The grenade of the data copy at root keeps its former single 3 s fuse in
// place of the shipped choice of fuses. For the runs whose checks rest on
// what the computer happens to do in a match: its weighing of grenade
// throws draws a fuse from the choice (a draw of the match's random
// stream), and that moves its play from its first such weighing on. False
// when the grenade's file is not as shipped.
inline bool GiveTheGrenadeOneFixedFuse(const std::filesystem::path& root) {
  const std::filesystem::path grenade = root / "Scripts" / "equip" / "Grenade.txt";
  return ReplaceFirstInFile(grenade, "FuseTimeHelper = { t0 = 3.0; t1 = 4.0; t2 = 5.0; t3 = 1.0; t4 = 2.0; } ", "") &&
         ReplaceFirstInFile(grenade, "FuseTimeSecs = 0.0;", "FuseTimeSecs = 3.0;");
}

[[noreturn]] inline void RunPreparedProgramKeepingLines(const char* pszScratch, const char* pszSeconds,
                                                        const std::vector<std::string>& exitTexts,
                                                        const std::function<void(const std::filesystem::path&)>& prepare,
                                                        const std::vector<std::string>& markers, const char* pszOut,
                                                        const char* pszTag) {
  std::string strLog;
  InstallExitOnceLogged(exitTexts);
  const int iExit = RunProgramOnDataCopy(pszScratch, pszSeconds, nullptr, strLog, prepare);
  std::ofstream out(pszOut);
  if (std::filesystem::exists(std::filesystem::path(pszScratch) / "NOT-PREPARED")) out << "NOT-PREPARED\n";
  for (const std::string& strLine : LinesFrom(strLog, markers)) out << strLine << "\n";
  out.close();
  std::fprintf(stderr, "%s-%s\n", pszTag, iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

// The computer players of the data copy at root weigh the equipment before
// any other (the shipped weights may leave it untried) and test a dozen
// candidate shots of it; false when the AI files lack its entries.
inline bool MakeTheComputerTryFirst(const std::filesystem::path& root, const std::string& strEquip) {
  const std::filesystem::path ai = root / "Scripts" / "AI";
  const bool bWeight =
      ReplaceFirstInFile(ai / "WeaponPriorityWeights.txt", strEquip + "Weight = 0.0;", strEquip + "Weight = -1.0;");
  const bool bTests = ReplaceFirstInFile(ai / "WeaponTestSettings.txt", strEquip + " = 0.0;", strEquip + " = 12.0;");
  return bWeight && bTests;
}

// One team's whole equipment list: the one item, without limit.
inline std::string OneItemList(const std::string& strIndent, const std::string& strName) {
  const std::string i1 = strIndent + "    ", i2 = i1 + "    ", i3 = i2 + "    ";
  return "Equip = List\n" + strIndent + "{\n" + i1 + "Count = Size\n" + i1 + "{\n" + i2 + "Value = 1;\n" + i1 +
         "}\n" + i1 + "[0] = MatchTeamEquip\n" + i1 + "{\n" + i2 + "Name = XString\n" + i2 + "{\n" + i3 +
         "Value = \"" + strName + "\";\n" + i2 + "}\n" + i2 + "Ammo = uint8\n" + i2 + "{\n" + i3 + "Value = 255;\n" +
         i2 + "}\n" + i2 + "Delay = uint8\n" + i2 + "{\n" + i3 + "Value = 0;\n" + i2 + "}\n" + i1 + "}\n" +
         strIndent + "}";
}

// The match file's second team holds only that equipment, without limit;
// the first keeps its weapons. False when the file is not as expected.
inline bool ArmTheSecondTeamWithOnly(const std::filesystem::path& match, const std::string& strEquip) {
  std::ifstream in(match);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  // The second team's list.
  const size_t uFirst = s.find("Equip = List");
  if (uFirst == std::string::npos) return false;
  const size_t uStart = s.find("Equip = List", uFirst + 1);
  const size_t uEnd = s.find("AICharacter = XString", uStart);
  if (uStart == std::string::npos || uEnd == std::string::npos) return false;
  const size_t uLineStart = s.rfind('\n', uStart) + 1;
  const std::string strIndent = s.substr(uLineStart, uStart - uLineStart);
  // The list's closing brace ends the line before the character's.
  const size_t uClose = s.rfind('}', uEnd);
  s.replace(uStart, uClose + 1 - uStart, OneItemList(strIndent, strEquip));
  std::ofstream(match) << s;
  return true;
}

// The lines of a file RunProgramKeepingLines wrote (none when it is missing).
inline std::vector<std::string> ReadLines(const char* pszPath) {
  std::vector<std::string> lines;
  std::ifstream in(pszPath);
  for (std::string strLine; std::getline(in, strLine);) lines.push_back(strLine);
  return lines;
}

}  // namespace shelltest
