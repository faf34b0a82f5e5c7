// "/PLATFORMTRACE:<realm>": the online platform's realms start quiet (level
// 1); the option shows one realm's traces in the log. The storage's realm
// shown, a start of `zarns` to its first round traces each file record the
// storage's acknowledgements carry (the save's main file and its previous
// copy, loaded at start-up) and the storage's end at the clean shutdown; a
// realm no unit registered is named as such and changes nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <regex>
#include <string>

#include "tests/shell/ZarnsProcessSupport.h"

namespace {

TEST(ZarnsPlatformTraceTest, AShownStorageRealmTracesEachAcknowledgedFileRecordAndTheStoragesEnd) {
  zarnstest::ScratchData data("platform_trace");
  bool bSent = false;
  const zarnstest::RunResult run =
      data.Run({"/PLATFORMTRACE:QebPlatform::Storage", "/PLATFORMTRACE:NoSuchRealm"}, {}, 900.0,
               [&](pid_t pid, const std::string& strOutput) {
                 if (!bSent && strOutput.find("BaseRoundLogic: round running") != std::string::npos) {
                   ::kill(pid, SIGTERM);
                   bSent = true;
                 }
               });
  ASSERT_TRUE(bSent) << run.HowFar() << run.strOutput;
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  const std::string& strLog = run.strOutput;
  EXPECT_NE(strLog.find("Platform: the traces of realm \"QebPlatform::Storage\" are shown\n"), std::string::npos);
  EXPECT_NE(strLog.find("Platform: no trace realm is named \"NoSuchRealm\"\n"), std::string::npos);
  // Every record line is in its form, and the save's main file is among them.
  const std::regex record("Storage: file [0-9]+ '[^']*' Exists (true|false) Result kResult_[A-Za-z]+");
  size_t uRecords = 0;
  bool bMainData = false;
  for (size_t uAt = strLog.find("Storage: file "); uAt != std::string::npos;
       uAt = strLog.find("Storage: file ", uAt + 1)) {
    const std::string strLine = strLog.substr(uAt, strLog.find('\n', uAt) - uAt);
    EXPECT_TRUE(std::regex_match(strLine, record)) << strLine;
    bMainData = bMainData || strLine.find(" 'MainData' ") != std::string::npos;
    ++uRecords;
  }
  EXPECT_GE(uRecords, 1u) << strLog;
  EXPECT_TRUE(bMainData) << strLog;
  // The storage stops with the platform at the clean shutdown.
  EXPECT_NE(strLog.find("Storage: stopped: kResult_Success\n"), std::string::npos) << strLog;
}

}  // namespace
