// The resource log a `zarns` run writes with "/RESOURCELOG:<file>": read in
// its form (a header line, then "asker state kind asks missed name" per
// resource, in order of asker and name, each once), its counts held to the
// run's closing line; and the check that every resource the run asked for
// was found.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/shell/ZarnsProcessSupport.h"

namespace shelltest {

struct ResourceLogEntry {
  std::string strAsker, strState, strKind, strName;
  unsigned uAsks = 0, uMissed = 0;
};

// The resource log the run wrote and said it wrote: in its form, in order,
// each name once, its counts those of the run's closing line.
inline void ReadResourceLog(const std::filesystem::path& log, const zarnstest::RunResult& run,
                            std::vector<ResourceLogEntry>& entries) {
  unsigned uFound = 0, uMissing = 0, uPlaceholder = 0;
  const std::string strSaid = "GameApp: The resource log " + log.string() + " lists ";
  const size_t uSaid = run.strOutput.find(strSaid);
  ASSERT_NE(uSaid, std::string::npos) << run.HowFar();
  ASSERT_EQ(
      std::sscanf(run.strOutput.c_str() + uSaid + strSaid.size(),
                  "%u found, %u missing and %u placeholder resources", &uFound, &uMissing, &uPlaceholder),
      3);

  std::ifstream in(log);
  std::string strLine;
  ASSERT_TRUE(std::getline(in, strLine)) << log;
  EXPECT_EQ(strLine, "# asker state kind asks missed name");
  const std::regex form("(grm|ui|world|particles) (found|missing|placeholder) (\\S+) ([0-9]+) ([0-9]+) (.+)");
  std::map<std::string, unsigned> states;
  while (std::getline(in, strLine)) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(strLine, m, form)) << "not an entry: " << strLine;
    ResourceLogEntry e{m[1],
                       m[2],
                       m[3],
                       m[6],
                       static_cast<unsigned>(std::stoul(m[4])),
                       static_cast<unsigned>(std::stoul(m[5]))};
    EXPECT_GE(e.uAsks, 1u) << strLine;
    EXPECT_LE(e.uMissed, e.uAsks) << strLine;
    // The last ask found nothing: at least that ask missed. A kind is
    // unknown only for a name never found.
    if (e.strState == "missing") {
      EXPECT_GE(e.uMissed, 1u) << strLine;
    }
    if (e.strKind == "unknown") {
      EXPECT_EQ(e.uMissed, e.uAsks) << strLine;
    }
    if (!entries.empty()) {
      EXPECT_LT(std::make_pair(entries.back().strAsker, entries.back().strName),
                std::make_pair(e.strAsker, e.strName))
          << "out of order or twice: " << strLine;
    }
    ++states[e.strState];
    entries.push_back(e);
  }
  EXPECT_EQ(states["found"], uFound);
  EXPECT_EQ(states["missing"], uMissing);
  EXPECT_EQ(states["placeholder"], uPlaceholder);
}

// Every entry found: each one missing or a placeholder fails, named.
inline void ExpectAllFound(const std::vector<ResourceLogEntry>& entries) {
  for (const ResourceLogEntry& e : entries)
    if (e.strState != "found")
      ADD_FAILURE() << e.strAsker << " " << e.strKind << " " << e.strName << " is " << e.strState;
}

}  // namespace shelltest
