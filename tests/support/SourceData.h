// The game's data folders, for tests that copy or read them. CTest gives
// every test QEB_SOURCE_DIR and QEB_DATA_DIR; a program run by hand from
// elsewhere falls back to "./data".
#pragma once

#include <cstdlib>
#include <string>

namespace test_support {

// The source tree's data folder: sources only.
inline std::string SourceDataFolder() {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  return std::string(pszSource != nullptr ? pszSource : ".") + "/data";
}

// The build's data folder, as the program reads it: the sources and the
// files the tools make from them (boot bundles, GUI data, baked levels).
inline std::string DataFolder() {
  const char* pszData = std::getenv("QEB_DATA_DIR");
  return pszData != nullptr ? std::string(pszData) : SourceDataFolder();
}

}  // namespace test_support
