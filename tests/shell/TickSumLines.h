// The per-tick logical checksum files zarns writes ("/TICKSUMS:<file>"):
// one line a tick, "round tick hash chain", the chain covering every tick of
// the round before it; golden files keep every sixtieth tick and each
// round's last.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace shelltest {

struct TickLine {
  unsigned uRound = 0, uTick = 0;
  std::string strText;
};

inline std::vector<TickLine> ReadTickLines(const std::string& strPath) {
  std::vector<TickLine> lines;
  std::ifstream in(strPath);
  for (std::string s; std::getline(in, s);) {
    TickLine line;
    unsigned uHash = 0, uChain = 0;
    if (s.empty() || s[0] == '#') continue;
    if (std::sscanf(s.c_str(), "%u %u %x %x", &line.uRound, &line.uTick, &uHash, &uChain) != 4) {
      ADD_FAILURE() << strPath << ": not a tick line: " << s;
      continue;
    }
    line.strText = s;
    lines.push_back(line);
  }
  return lines;
}

// Two runs' checksum files agree on every tick both played, and they
// share more than uMoreThan ticks.
inline void ExpectTheSameSharedTicks(const std::string& strFirst, const std::string& strSecond, size_t uMoreThan) {
  const std::vector<TickLine> first = ReadTickLines(strFirst), second = ReadTickLines(strSecond);
  const size_t uShared = std::min(first.size(), second.size());
  ASSERT_GT(uShared, uMoreThan);
  for (size_t i = 0; i < uShared; ++i)
    ASSERT_EQ(second[i].strText, first[i].strText) << strSecond << " parts from " << strFirst << " at tick " << i;
}

// Every sixtieth tick of each round and each round's last tick.
inline std::vector<std::string> Pinned(const std::vector<TickLine>& lines) {
  std::vector<std::string> pinned;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool bLastOfRound = i + 1 == lines.size() || lines[i + 1].uRound != lines[i].uRound;
    if (lines[i].uTick % 60 == 0 || bLastOfRound) pinned.push_back(lines[i].strText);
  }
  return pinned;
}

// With ZARNS_WRITE_GOLDEN=1: writes the pinned lines to the golden file
// under its comment lines and answers true (the caller skips its check).
inline bool WriteTickGoldenWhenAsked(const std::string& strPath, const std::vector<std::string>& pinned,
                                     const char* pszComment) {
  const char* pszWrite = std::getenv("ZARNS_WRITE_GOLDEN");
  if (pszWrite == nullptr || *pszWrite != '1') return false;
  std::ofstream out(strPath);
  out << pszComment;
  for (const std::string& s : pinned) out << s << "\n";
  return true;
}

// The pinned lines, line for line as the golden file keeps them.
inline void ExpectTickGolden(const std::string& strPath, const std::vector<std::string>& pinned) {
  std::vector<std::string> golden;
  for (const TickLine& line : ReadTickLines(strPath)) golden.push_back(line.strText);
  ASSERT_FALSE(golden.empty()) << "no golden file at " << strPath;
  for (size_t i = 0; i < std::min(golden.size(), pinned.size()); ++i)
    ASSERT_EQ(pinned[i], golden[i]) << "the run parts from its golden " << strPath
                                    << " here (run with ZARNS_WRITE_GOLDEN=1 to measure it again after an intended "
                                       "change)";
  EXPECT_EQ(pinned.size(), golden.size());
}

}  // namespace shelltest
