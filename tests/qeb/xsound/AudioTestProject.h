// An event project for tests: written to a scratch file and loaded into an
// audio manager whose system runs on the no-sound output (or the loopback
// device), so that groups, events and reverbs behave as in the game.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "qeb/xsound/XAudioManager.h"

namespace soundtest {

// A project named "Zarns" with these groups and events (events as JSON
// objects, e.g. R"({"path": "Zarns/Weapons/Equip"})").
// reverbs as the members of a JSON object (e.g. R"("Hall": "CAVE")").
inline std::string ProjectText(const std::vector<std::string>& groups, const std::vector<std::string>& events = {},
                               const std::string& strReverbs = "") {
  std::string strText = "{\"project\": \"Zarns\", \"events\": [";
  for (size_t i = 0; i < events.size(); ++i) strText += (i ? ", " : "") + events[i];
  strText += "], \"groups\": [";
  for (size_t i = 0; i < groups.size(); ++i) strText += std::string(i ? ", " : "") + "{\"path\": \"" + groups[i] + "\"}";
  return strText + "], \"reverbs\": {\"Building\": \"STONEROOM\", \"Cave\": \"CAVE\"" +
         (strReverbs.empty() ? "" : ", " + strReverbs) + "}}";
}

// The file's name holds the process's id: several test programs write projects
// of the same name at once, and one must not load or remove another's.
inline std::string WriteProject(const std::string& strName, const std::string& strText) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (strName + "-" + std::to_string(::getpid()) + ".fev");
  std::ofstream(path, std::ios::binary) << strText;
  return path.string();
}

// Starts the manager's system on the output asked for and loads the project.
inline bool StartWithProject(XAudioManager& audio, const std::string& strName, const std::string& strText,
                             XAudioManager::Output eOutput = XAudioManager::Output::kNone) {
  XAudioManager::SetOutput(eOutput);
  audio.InitialiseSystem();
  XAudioManager::SetOutput(XAudioManager::Output::kDevice);
  const std::string strFile = WriteProject(strName, strText);
  const bool bLoaded = audio.LoadProject(strFile.c_str()) == S_OK;
  std::filesystem::remove(strFile);
  return bLoaded;
}

}  // namespace soundtest
