// The start screen's press as the program tests key it. Kept apart from the
// test support so that the benchmarks, which have no test framework, press
// it the same way.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

// Return at the start screen ("Splash"): at frame 900, as the tests have
// always pressed it, or 60 frames after the scene takes input when it does
// later than frame 840. The boot before it waits on threads, so on a loaded
// machine the scene comes at a later frame than on a quiet one. A wait for
// the start screen is met once its clip has played (three seconds, in which
// it takes no press) and its pad discovery is set up; the 60 frames keep a
// quiet machine's press at 900. The wait is met at frame 840
// (or when the scene takes input, if later): the "ui" lines after these count
// their frames from there, so that frame 840 + n is the old frame of a line
// "ui n"; a script's plain lines (the front end's keys of /FRONTENDKEYS:)
// keep their own frames.
#define ZARNS_START_SCREEN_KEYS "ui 840 wait Splash\nui 60 28 down\nui 70 28 up\n"
// The same for a script on the program's clock ("clock program"), whose
// lines carry no "ui": every line after these counts from the wait's frame.
#define ZARNS_START_SCREEN_PROGRAM_CLOCK_KEYS "840 wait Splash\n60 28 down\n70 28 up\n"

namespace shelltest {
inline constexpr const char* kStartScreenKeys = ZARNS_START_SCREEN_KEYS;
inline constexpr const char* kStartScreenProgramClockKeys = ZARNS_START_SCREEN_PROGRAM_CLOCK_KEYS;

// A script's lines in order, without their line ends; a last line needs
// none.
inline std::vector<std::string> ScriptLines(const std::string& strScript) {
  std::vector<std::string> lines;
  for (size_t uAt = 0; uAt < strScript.size();) {
    size_t uEnd = strScript.find('\n', uAt);
    if (uEnd == std::string::npos) uEnd = strScript.size();
    lines.push_back(strScript.substr(uAt, uEnd - uAt));
    uAt = uEnd + 1;
  }
  return lines;
}

// The frame the start screen's wait is met at on a machine whose boot shows
// the scene in time: the lines after it count from there.
inline constexpr int kStartScreenWaitFrame = 840;

// The front-end frame (or program tick) the log says the key script's wait
// for the scene was met at; -1 when it says none. The first such line from
// uFrom on.
inline long WaitMetAt(const std::string& strOutput, const std::string& strScene, size_t uFrom = 0) {
  const std::string strLine = "Key script: the scene \"" + strScene + "\" is shown at tick ";
  const size_t uAt = strOutput.find(strLine, uFrom);
  if (uAt == std::string::npos) return -1;
  return std::stol(strOutput.substr(uAt + strLine.size(), 12));
}

// A script on the program's clock written with the ticks of a quiet machine
// ("clock program", then the start screen's Return as the first key lines,
// "900 28 down" and its "28 up" before tick 1000, then the rest in tick
// order): the same script with the start screen's press waiting for its
// scene (kStartScreenProgramClockKeys) and every later line's tick counted
// from the wait's frame (the tick written less 840), so that on a quiet
// machine every line still comes at the tick written, and on a loaded one
// as long after the start screen. With iMenuFrom, the lines from that tick
// on (the main menu's keys) wait for the menu too ("Front End", 70 ticks
// after the start screen's wait) and come as many ticks after it is shown
// as they were written after iMenuFrom, plus 100 (see AtMenuTick). A
// script of another shape comes back as one the program refuses at
// start-up, its line saying so.
inline std::string WaitForTheStartScreen(const std::string& strScript, int iMenuFrom = 0) {
  const std::string strRefused = "clock program\nWaitForTheStartScreen cannot wait in this script\n";
  std::string strOut, strLine;
  bool bClock = false, bPressed = false, bReleased = false, bAtMenu = false;
  for (size_t uAt = 0; uAt < strScript.size();) {
    size_t uEnd = strScript.find('\n', uAt);
    if (uEnd == std::string::npos) uEnd = strScript.size();
    strLine = strScript.substr(uAt, uEnd - uAt);
    uAt = uEnd + 1;
    const size_t uFirst = strLine.find_first_not_of(" \t");
    if (uFirst == std::string::npos || strLine[uFirst] == '#') {
      strOut += strLine + "\n";
      continue;
    }
    if (!bClock) {
      if (strLine.compare(uFirst, 13, "clock program") != 0) return strRefused;
      bClock = true;
      strOut += strLine + "\n";
      continue;
    }
    char* pEnd = nullptr;
    const long lTick = std::strtol(strLine.c_str() + uFirst, &pEnd, 10);
    const std::string strRest(pEnd);
    if (!bPressed) {
      if (lTick != 900 || strRest.find(" 28 down") != 0) return strRefused;
      bPressed = true;
      strOut += kStartScreenProgramClockKeys;
      continue;
    }
    if (!bReleased) {
      if (lTick < 900 || lTick >= 1000 || strRest.find(" 28 up") != 0) return strRefused;
      bReleased = true;
      if (iMenuFrom > 0) strOut += "70 wait Front End\n";
      continue;
    }
    if (iMenuFrom > 0 && lTick >= iMenuFrom) {
      bAtMenu = true;
      strOut += std::to_string(lTick - iMenuFrom + 100) + strRest + "\n";
      continue;
    }
    if (lTick < kStartScreenWaitFrame || bAtMenu || iMenuFrom > 0) return strRefused;
    strOut += std::to_string(lTick - kStartScreenWaitFrame) + strRest + "\n";
  }
  return bReleased ? strOut : strRefused;
}

// "at tick N " of the line written at iTick of a script that
// WaitForTheStartScreen waited into the menu from iMenuFrom, in the run
// whose log is given: N counts from the tick the log says the menu was
// shown.
inline std::string AtMenuTick(const std::string& strOutput, int iTick, int iMenuFrom) {
  return "at tick " + std::to_string(WaitMetAt(strOutput, "Front End") + iTick - iMenuFrom + 100) + " ";
}
}  // namespace shelltest
