// The walk into the options as the program tests key it, and the check
// that a run's log shows the walk's lines in their order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shelltest {

// The front end's key script up to the options menu: Enter at the start
// screen; at the main menu (after its preload, well before tick 4000) Down
// reaches "Options" and Enter opens it, its focus on "Audio".
inline constexpr const char* kToTheOptionsKeys =
    "# tick key state\n"
    "900 28 down\n910 28 up\n"
    "4000 208 down\n4003 208 up\n4100 28 down\n4110 28 up\n";

// Each line in the output after the one before, from the given place on;
// the place after the last one found (npos when one is missing).
inline size_t ExpectInOrder(const std::string& strOutput, const std::vector<std::string>& steps, size_t uFrom = 0) {
  size_t uAt = uFrom;
  for (const std::string& strStep : steps) {
    const size_t uStep = strOutput.find(strStep, uAt);
    EXPECT_NE(uStep, std::string::npos) << strStep << "\n" << strOutput;
    if (uStep == std::string::npos) return uStep;
    uAt = uStep + 1;
  }
  return uAt;
}

}  // namespace shelltest
