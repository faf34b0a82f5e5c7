// The source tree's data folder, for tests that copy or read it. CTest
// gives every test QEB_SOURCE_DIR; a program run by hand from elsewhere
// falls back to "./data".
#pragma once

#include <cstdlib>
#include <string>

namespace test_support {

inline std::string SourceDataFolder() {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  return std::string(pszSource != nullptr ? pszSource : ".") + "/data";
}

}  // namespace test_support
