// Logical draws made while a job scope is open come from the scope's own
// stream: the same seed gives the same draws, the thread's generator is
// untouched, scopes nest, and each scope's first draw is reported once.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XJobRandomScope.h"
#include "qeb/xbase/XRandom.h"

namespace {

int g_iReports = 0;
void CountReport() { ++g_iReports; }

class XJobRandomScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pManager = new TaskManager;
    g_iReports = 0;
    m_pfnPrevious = XJobRandomScope::SetReportHook(&CountReport);
  }
  void TearDown() override {
    XJobRandomScope::SetReportHook(m_pfnPrevious);
    m_pManager = nullptr;
  }
  QebPtr<TaskManager> m_pManager;
  XJobRandomScope::ReportHook m_pfnPrevious = nullptr;
};

TEST_F(XJobRandomScopeTest, DrawsInAScopeComeFromItsSeedAndLeaveTheGeneratorAsItWas) {
  const TaskManager::LogicalUpdateScope logical;
  QebLogicalRandomSeed(5);
  std::vector<uint32_t> first, second;
  {
    const XJobRandomScope scope(77);
    EXPECT_EQ(XJobRandomScope::Current(), &scope);
    for (int i = 0; i < 4; ++i) first.push_back(QebLogicalRandom());
    QebLogicalRandomFloat();
    QebLogicalRandomIndex(10);
    EXPECT_EQ(g_iReports, 1);
    {
      // An inner scope draws from its own seed and is reported for itself.
      const XJobRandomScope inner(77);
      for (int i = 0; i < 4; ++i) second.push_back(QebLogicalRandom());
      EXPECT_EQ(g_iReports, 2);
    }
    EXPECT_EQ(XJobRandomScope::Current(), &scope);
  }
  EXPECT_EQ(XJobRandomScope::Current(), nullptr);
  XRandom reference;
  reference.Seed(77);
  for (const uint32_t u : first) EXPECT_EQ(u, reference.Draw());
  EXPECT_EQ(second, first);
  // The thread's own generator took none of those draws.
  XRandom match;
  match.Seed(5);
  EXPECT_EQ(QebLogicalRandom(), match.Draw());
  // A scope that draws nothing is not reported.
  { const XJobRandomScope quiet(1); }
  EXPECT_EQ(g_iReports, 2);
}

TEST_F(XJobRandomScopeTest, AScopeBelongsToTheThreadThatOpenedIt) {
  const TaskManager::LogicalUpdateScope logical;
  const XJobRandomScope scope(3);
  XJobRandomScope* pSeen = &const_cast<XJobRandomScope&>(scope);
  std::thread([&] { pSeen = XJobRandomScope::Current(); }).join();
  EXPECT_EQ(pSeen, nullptr);
  EXPECT_EQ(XJobRandomScope::Current(), &scope);
}

}  // namespace
