// The wait for a run shows its callback the log as it grows, reading only
// what was written since the last look: what the callback holds after each
// look is the whole file, byte for byte, however the writes fall (a line
// cut in two, nothing new, a file not there yet, one written anew shorter).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/shell/ZarnsProcessSupport.h"

namespace log_read_test {
namespace {

namespace fs = std::filesystem;

TEST(LogReadTest, EachLookHoldsTheWholeFileAsItGrowsOrIsWrittenAnew) {
  const fs::path log = fs::absolute("log_read_test.txt");
  fs::remove(log);
  std::string strSoFar;
  zarnstest::ReadMoreOfTheLog(log, strSoFar);
  EXPECT_EQ(strSoFar, "") << "no file yet";

  struct Step {
    const char* pszCase;
    bool bAnew;          // the file is written again from its start
    std::string strBytes;
  };
  // A binary byte and a cut line among them: the reader keeps bytes, not lines.
  const Step kSteps[] = {
      {"a first line", false, "[20] Boot: started\n"},
      {"half a line", false, "[20] TurnLogic: tu"},
      {"nothing new", false, ""},
      {"the rest of it and more", false, std::string("rn 1, team 0\n\0\xff", 15) + "end\n"},
      {"written anew, shorter", true, "[20] again\n"},
      {"grown after being written anew", false, "[20] TurnLogic: turn 2\n"},
  };
  std::string strFile;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.pszCase);
    if (step.bAnew) strFile.clear();
    strFile += step.strBytes;
    std::ofstream(log, std::ios::binary | (step.bAnew ? std::ios::trunc : std::ios::app)) << step.strBytes;
    zarnstest::ReadMoreOfTheLog(log, strSoFar);
    EXPECT_EQ(strSoFar, strFile);
  }
  fs::remove(log);
}

}  // namespace
}  // namespace log_read_test
