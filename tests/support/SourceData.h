// The game's data folders, for tests and benchmarks that copy or read them.
// QEB_SOURCE_DIR and QEB_DATA_DIR in the environment (CTest gives them to
// every test) come first; a program the build made knows its own tree and
// data folder (QEB_BUILD_SOURCE_DIR, QEB_BUILD_DATA_DIR, compile
// definitions of the benchmark programs), so that it runs from anywhere;
// the last fallback is "./data".
#pragma once

#include <cstdlib>
#include <string>

namespace test_support {

// The source tree's data folder: sources only.
inline std::string SourceDataFolder() {
  if (const char* pszSource = std::getenv("QEB_SOURCE_DIR"); pszSource != nullptr && *pszSource != '\0')
    return std::string(pszSource) + "/data";
#ifdef QEB_BUILD_SOURCE_DIR
  return std::string(QEB_BUILD_SOURCE_DIR) + "/data";
#else
  return "./data";
#endif
}

// The build's data folder, as the program reads it: the sources and the
// files the tools make from them (boot bundles, GUI data, baked levels).
inline std::string DataFolder() {
  if (const char* pszData = std::getenv("QEB_DATA_DIR"); pszData != nullptr && *pszData != '\0') return pszData;
#ifdef QEB_BUILD_DATA_DIR
  return QEB_BUILD_DATA_DIR;
#else
  return SourceDataFolder();
#endif
}

}  // namespace test_support
