// What a playback of a recording found, as its run's log gives it once the
// playback service goes: "ReplayFileMan: the playback compared N
// snapshot(s) (D desynced, R refused) and M random state(s) (X differed)".
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace shelltest {

inline constexpr const char* kPlaybackCompared = "ReplayFileMan: the playback compared ";

// At least uMinSnapshots snapshots compared, none desynced or refused, no
// random state differing, and no "Replay desync" anywhere in the output.
inline void ExpectPlaybackWithoutDesync(const std::string& strOutput, unsigned uMinSnapshots) {
  const size_t uAt = strOutput.find(kPlaybackCompared);
  ASSERT_NE(uAt, std::string::npos) << strOutput;
  unsigned uSnapshots = 0, uDesynced = 1, uRefused = 1, uRandoms = 0, uDiffered = 1;
  ASSERT_EQ(std::sscanf(strOutput.c_str() + uAt + std::string(kPlaybackCompared).size(),
                        "%u snapshot(s) (%u desynced, %u refused) and %u random state(s) (%u differed)", &uSnapshots,
                        &uDesynced, &uRefused, &uRandoms, &uDiffered),
            5)
      << strOutput.substr(uAt, 200);
  EXPECT_GE(uSnapshots, uMinSnapshots);
  EXPECT_EQ(uDesynced, 0u);
  EXPECT_EQ(uRefused, 0u);
  EXPECT_EQ(uDiffered, 0u);
  EXPECT_EQ(strOutput.find("Replay desync"), std::string::npos);
}

}  // namespace shelltest
