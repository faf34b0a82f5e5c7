/*
 * Checks how result codes are built and looked up: the low bits hold a name's slot in its table
 * and the bits from 24 up its severity. Tests that add names or fill the table use a local
 * ResultRegistry. The free functions RegisterResult and GetResultInfo work on the one table the
 * whole program shares, so the tests pass it only names it already holds. Refused registrations
 * run under a QebAssertCapture, which records the report for the test to inspect.
 */
#include <gtest/gtest.h>

#include <string>

#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace QebPlatform;

TEST(QebPlatformResultTest, StandardNamesGetTheirSlotsAndSeverities) {
  // A fresh table registering the standard names in order gives the
  // program's values, and so does the program's own table.
  ResultRegistry fresh;
  const std::span<const StandardResult> standard = GetStandardResults();
  ASSERT_EQ(standard.size(), 58u);
  for (uint32_t i = 0; i < standard.size(); ++i) {
    const Result code = fresh.Register(standard[i].uSeverity, standard[i].pszName);
    // Slots are handed out in call order from 0, so the sixth standard name, with severity 1, gets
    // 5 | (1 << 24) = 0x01000005.
    EXPECT_EQ(code, i | (static_cast<Result>(standard[i].uSeverity) << 24)) << standard[i].pszName;
    EXPECT_EQ(RegisterResult(standard[i].uSeverity, standard[i].pszName), code) << standard[i].pszName;
  }
  struct Row {
    Result code;
    Result value;
  };
  const Row kRows[] = {{kResult_Success, 0x00000000u},          {kResult_Running, 0x00000001u},
                       {kResult_Pending, 0x00000002u},          {kResult_Aborted, 0x00000003u},
                       {kResult_Failure, 0x00000004u},          {kResult_Expired, 0x01000005u},
                       {kResult_DataPage_InvalidName, 0x09000007u}, {kResult_DataPage_InvalidSize, 0x09000008u},
                       {kResult_DataPage_InvalidType, 0x09000009u}, {kResult_GamerLoggedOut, 0x04000012u},
                       {kResult_ConfabKicked, 0x02000019u},     {kResult_FileCorrupt, 0x0000001Eu},
                       {kResult_Steam_Shutdown, 0x07000030u},   {kResult_Connect_Error_Generic, 0x00000038u},
                       {kResult_ResyncFailure, 0x02000039u}};
  for (const Row& row : kRows) EXPECT_EQ(row.code, row.value) << GetResultName(row.value);
  // Still 58 after the loop registered every standard name again: a known name takes no new slot.
  // A test adding its own name to the shared table would break this count.
  EXPECT_EQ(GetResultRegistry().GetUsedCount(), 58u);
}

TEST(QebPlatformResultTest, ARegisteredNameKeepsItsCodeWhateverTheSeverity) {
  EXPECT_EQ(RegisterResult(7, "kResult_Failure"), 0x00000004u);
  // Starts at a value the lookup should not give, so the 0 below must have been written by the
  // call.
  uint8_t uSeverity = 99;
  GetResultInfo(kResult_Failure, &uSeverity, nullptr);
  EXPECT_EQ(uSeverity, 0);
  // Names compare with their letter case: another case is another name.
  ResultRegistry fresh;
  EXPECT_EQ(fresh.Register(3, "kResult_Thing"), 0x03000000u);
  EXPECT_EQ(fresh.Register(5, "kResult_thing"), 0x05000001u);
  EXPECT_EQ(fresh.Register(5, "kResult_Thing"), 0x03000000u);
}

TEST(QebPlatformResultTest, InfoOfKnownAndUnknownCodes) {
  struct Row {
    Result code;
    uint8_t uSeverity;
    const char* pszName;
  };
  // With 58 standard names the last slot is 57 (0x39), which makes 0x3A the first code past the
  // used ones.
  const Row kRows[] = {{0x09000006u, 9, "kResult_UnhandledDataPage"},
                       {0x05000004u, 0, "[Invalid Result]"},  // slot 4 with another severity
                       {0x00000000u, 0, "kResult_Success"},
                       {0x02000039u, 2, "kResult_ResyncFailure"},
                       {0x0000003Au, 0, "[Invalid Result]"},
                       {0xFFFFFFFFu, 0, "[Invalid Result]"}};
  for (const Row& row : kRows) {
    uint8_t uSeverity = 77;
    const char* pszName = nullptr;
    GetResultInfo(row.code, &uSeverity, &pszName);
    EXPECT_EQ(uSeverity, row.uSeverity) << row.pszName;
    EXPECT_STREQ(pszName, row.pszName);
  }
  GetResultInfo(kResult_Expired, nullptr, nullptr);  // both outputs are optional
}

TEST(QebPlatformResultTest, TheHundredAndFirstNameIsRefused) {
  static std::string s_Names[101];
  ResultRegistry fresh;
  for (uint32_t i = 0; i < 100; ++i) {
    s_Names[i] = "kResult_Name" + std::to_string(i);
    EXPECT_EQ(fresh.Register(1, s_Names[i].c_str()), i | 0x01000000u);
  }
  s_Names[100] = "kResult_OneTooMany";
  QebAssertCapture capture;
  // The refusal value is 0x00000004, distinct from the fifth name's code here, 0x01000004, because
  // these names carry severity 1.
  EXPECT_EQ(fresh.Register(1, s_Names[100].c_str()), kResult_Failure);
  EXPECT_TRUE(capture.HasExpression("false"));
  EXPECT_EQ(fresh.GetUsedCount(), 100u);
  // Names already there still answer.
  EXPECT_EQ(fresh.Register(0, s_Names[99].c_str()), 99u | 0x01000000u);
}

TEST(QebPlatformResultTest, ANullNameIsReportedAndFails) {
  QebAssertCapture capture;
  ResultRegistry fresh;
  EXPECT_EQ(fresh.Register(2, nullptr), kResult_Failure);
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_EQ(fresh.GetUsedCount(), 0u);
}

}  // namespace
