// One world file (".wld", JSON), read and written for the game, the random
// generator and the editor alike. The root object holds four objects:
//
//   "Master":      {"Version": 1}, the file's format version
//   "EventSystem": the event system's object
//   "MatchSpec":   the level's match set-up as the editor keeps it
//   "World":       {"application": {"title", "version": 1.0}, "system",
//                   "scenegraph", "WS_WorldInfo", "WS_Environment"}
//
// The writer emits styled JSON whose members are sorted by key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Json {
class Value;
}

class WS_System;

class WS_WorldFile {
 public:
  static constexpr int32_t kMasterVersion = 1;
  static constexpr double kApplicationVersion = 1.0;
  static constexpr const char* kApplicationTitle = "Zarns PQX World Editor File";
  // The largest world file read.
  static constexpr uint32_t kMaxBytes = 64u << 20;

  // Who reads: the editor refuses a file of another format version, the
  // game reads the version and goes on.
  enum Host : int32_t { kHost_Game = 0, kHost_Editor = 1 };

  // Parses a world file's text into an object; a text that does not parse
  // (or holds no object) is warned "WS_App::SerialiserIn --> Problem
  // Parsing World JSON File [%s]" with the path, and gives false.
  static bool Parse(const char* pText, size_t uSize, const char* pszPath, Json::Value& document);
  // The same on the file read through the engine's storage (aliases such
  // as "worlds:" work); a file that does not read gives false.
  static bool Load(const char* pszPath, Json::Value& document);
  // "Master"/"Version" (0 when missing or not a number).
  static int32_t GetMasterVersion(const Json::Value& document);
  // True for version 1; the editor's host asserts "currentVersion == 1" and
  // refuses any other, the game's passes it over.
  static bool CheckMaster(const Json::Value& document, Host eHost);
  // The "World" object into the world system: "application"/"version"
  // other than 1.0 is warned and reading goes on; the world's loading flag
  // is set around WS_System::SerialiserIn.
  static bool ReadWorld(const Json::Value& document, WS_System& world);
  // The four root objects; false when the world system does not write
  // (warned "Problem Saving out World [%s]" with the world's name).
  static bool Write(WS_System& world, const Json::Value& eventSystem, const Json::Value& matchSpec,
                    const char* pszWorldName, Json::Value& document);
  static std::string ToText(const Json::Value& document);
  // Writes the document's text to a host file.
  static bool Save(const char* pszPath, const Json::Value& document);
};
