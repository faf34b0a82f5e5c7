// The event-name table holds 4096 names; the 4,097th is reported and
// refused, and nothing is written past the table. Runs in a child process,
// since filling the process-wide table would starve the other tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XEventLog.h"

namespace {

void FillEventTableChild() {
  // Names must live for the whole run.
  static std::vector<std::string> s_Names;
  const uint32_t uStart = XEventLog::GetEventCount();
  s_Names.reserve(XEventLog::kMaxEventNames + 2);
  for (uint32_t i = uStart; i < XEventLog::kMaxEventNames + 1; ++i)
    s_Names.push_back("Event" + std::to_string(i));
  for (uint32_t i = 0; i + 1 < s_Names.size(); ++i)
    if (XEventLog::RegisterEvent(s_Names[i].c_str()) != uStart + i) std::exit(3);
  if (XEventLog::GetEventCount() != XEventLog::kMaxEventNames) std::exit(4);
  QebAssertCapture capture;
  if (XEventLog::RegisterEvent(s_Names.back().c_str()) != XEventLog::kInvalidToken) std::exit(5);
  if (capture.Count() != 1) std::exit(6);
  if (XEventLog::GetEventCount() != XEventLog::kMaxEventNames) std::exit(7);
  // A registered name still resolves to its token when the table is full.
  if (XEventLog::RegisterEvent(s_Names[10].c_str()) != uStart + 10) std::exit(8);
  const char* pszLast = XEventLog::GetEventName(static_cast<uint16_t>(XEventLog::kMaxEventNames - 1));
  if (pszLast == nullptr || std::strcmp(pszLast, s_Names[s_Names.size() - 2].c_str()) != 0) std::exit(9);
  std::fprintf(stderr, "refused: %s\n", capture.Records()[0].strExpression.c_str());
  std::exit(0);
}

TEST(XEventLogFullTableDeathTest, The4097thNameIsReportedAndRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(FillEventTableChild(), ::testing::ExitedWithCode(0), "refused: .*4096");
}

}  // namespace
