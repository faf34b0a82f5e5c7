// The walk into the options as the program tests key it, the check that a
// run's log shows the walk's lines in their order, and the save file the
// walk leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/shell/StartScreenKeys.h"

namespace shelltest {

// The front end's key script up to the options menu at fixed frames, for
// the runs whose pictures are taken at fixed frames: Enter at the start
// screen; at the main menu (after its preload, well before tick 4000) Down
// reaches "Options" and Enter opens it, its focus on "Audio".
inline constexpr const char* kToTheOptionsKeys =
    "# tick key state\n" ZARNS_START_SCREEN_KEYS "4000 208 down\n4003 208 up\n4100 28 down\n4110 28 up\n";

// The frame kToTheOptionsKeys' Enter opens the options at: the lines that
// follow the walk are written from there on.
inline constexpr int kOptionsWalkFrame = 4100;

// The same walk with each scene's keys waiting for their scene (the start
// screen, the main menu 100 frames after it is shown, the options menu),
// then the lines given: the front end's plain lines, written with the
// frames they have after kToTheOptionsKeys (from 4100 on), each handed out
// as many frames after the options menu is shown as it was written after
// 4100. A line before 4100 (a pad plugged in during the boot, say) keeps its
// own frame.
inline std::string WalkIntoTheOptions(const std::string& strLines) {
  std::string strOut = "# tick key state\n" ZARNS_START_SCREEN_KEYS
                       "ui 70 wait Front End\n"
                       "ui 100 208 down\nui 103 208 up\nui 200 28 down\nui 210 28 up\n"
                       "ui 210 wait Options\n";
  for (const std::string& strLine : ScriptLines(strLines)) {
    char* pEnd = nullptr;
    const long lFrame = std::strtol(strLine.c_str(), &pEnd, 10);
    if (pEnd == strLine.c_str() || lFrame < kOptionsWalkFrame)
      strOut += strLine + "\n";
    else
      strOut += "ui " + std::to_string(lFrame - kOptionsWalkFrame) + pEnd + "\n";
  }
  return strOut;
}

// "at tick N of the front end" of the walk's line written at iFrame
// (WalkIntoTheOptions) in the run whose log is given: N counts from the
// frame the log says the options menu was shown.
inline std::string AtWalkFrame(const std::string& strOutput, int iFrame) {
  return "at tick " + std::to_string(WaitMetAt(strOutput, "Options") + iFrame - kOptionsWalkFrame) +
         " of the front end";
}

// A key script's press and release of a key (its scan code) at a tick.
inline std::string KeyPress(int iTick, int iKey) {
  return std::to_string(iTick) + " " + std::to_string(iKey) + " down\n" + std::to_string(iTick + 5) + " " +
         std::to_string(iKey) + " up\n";
}

// The lines (of KeyPress, TypeIntoField and the like) as lines of the front
// end's frames ("ui"), for a script whose frames count from a wait.
inline std::string AsUiLines(const std::string& strLines) {
  std::string strOut;
  for (size_t uAt = 0; uAt < strLines.size();) {
    size_t uEnd = strLines.find('\n', uAt);
    if (uEnd == std::string::npos) uEnd = strLines.size();
    if (uEnd > uAt) strOut += "ui " + strLines.substr(uAt, uEnd - uAt) + "\n";
    uAt = uEnd + 1;
  }
  return strOut;
}

// A text field typed into by keys from the tick given on: Return starts the
// typing, Backspaces clear what the field shows, then the keys (scan codes)
// are typed, 10 ticks apart; the tick moves past the last key. The caller
// ends the typing (Return commits, Escape throws it away).
inline std::string TypeIntoField(int& iTick, const std::vector<int>& keys, int iBackspaces) {
  constexpr int kReturn = 28, kBackspace = 14;
  std::string s = KeyPress(iTick, kReturn);
  iTick += 40;
  for (int i = 0; i < iBackspaces; ++i, iTick += 10) s += KeyPress(iTick, kBackspace);
  for (const int iKey : keys) {
    s += KeyPress(iTick, iKey);
    iTick += 10;
  }
  return s;
}

// Each line in the output after the one before, from the given place on;
// the place after the last one found (npos when one is missing).
inline size_t ExpectInOrder(const std::string& strOutput, const std::vector<std::string>& steps,
                            size_t uFrom = 0) {
  size_t uAt = uFrom;
  for (const std::string& strStep : steps) {
    const size_t uStep = strOutput.find(strStep, uAt);
    EXPECT_NE(uStep, std::string::npos) << strStep << "\n" << strOutput;
    if (uStep == std::string::npos) return uStep;
    uAt = uStep + 1;
  }
  return uAt;
}

// The main save file of the run's one player, read as a tree, under the
// run's user data folder; null when there is none.
inline QebPtr<QebScript::Datum> SavedMainData(const std::filesystem::path& user) {
  std::filesystem::path remote;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(user / "zarns" / "users", ec))
    remote = entry.path() / "remote";
  if (remote.empty()) return QebPtr<QebScript::Datum>();
  std::ifstream in(remote / "MainData.dat", std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return savetest::ParseTree(savetest::MainText(savetest::Deciphered(bytes)));
}

// Whether a node of the tree, or one below it, holds the text.
inline bool HoldsText(const QebScript::Datum* pNode, const char* pszText) {
  if (pNode == nullptr) return false;
  if (pNode->GetValueText() != nullptr && std::string(pNode->GetValueText()) == pszText) return true;
  for (uint32_t i = 0; i < pNode->GetChildCount(); ++i)
    if (HoldsText(pNode->GetChild(i), pszText)) return true;
  return false;
}

// Every node of that name in the tree, from the top down.
inline void CollectNamed(const QebScript::Datum* pNode, const char* pszName,
                         std::vector<const QebScript::Datum*>& rFound) {
  if (pNode == nullptr) return;
  if (pNode->GetNameText() != nullptr && std::string(pNode->GetNameText()) == pszName)
    rFound.push_back(pNode);
  for (uint32_t i = 0; i < pNode->GetChildCount(); ++i) CollectNamed(pNode->GetChild(i), pszName, rFound);
}

// The saved value (its text) of the one setting of that name in the save
// file under the user data folder, or why there is none.
inline std::string SavedSetting(const std::filesystem::path& user, const char* pszName) {
  const QebPtr<QebScript::Datum> file = SavedMainData(user);
  if (!file) return "(no save file)";
  std::vector<const QebScript::Datum*> found;
  CollectNamed(file.Get(), pszName, found);
  if (found.size() != 1u) return "(" + std::to_string(found.size()) + " settings named so)";
  return found[0]->GetValueText();
}

}  // namespace shelltest
