// The manager's per-frame update pass over registered instances.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "XrmTestKind.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using xrmtest::GrmTestScope;
using xrmtest::TestInstance;

float g_fUpdatePassClock = 0.0f;
float UpdatePassClock() { return g_fUpdatePassClock; }

struct UpdatePassScope : GrmTestScope {
  explicit UpdatePassScope(const QebConfigEntry* pConfig = nullptr) : GrmTestScope(pConfig) {
    g_fUpdatePassClock = 0.0f;
    pGrm->SetClock(&UpdatePassClock);
    Start();
    AddDescriptor("Blob");
  }
  ~UpdatePassScope() {
    for (TestInstance* p : made) {
      if (!p) continue;
      pGrm->UnregisterForUpdate(p);
      p->Release();
    }
  }
  TestInstance* Make(bool bRealtime = false) {
    made.push_back(Create("Blob", nullptr, bRealtime));
    return made.back();
  }
  std::vector<TestInstance*> made;
};

TEST(XGrmUpdatePassTest, ALongFrameGivesEveryInstanceATenthOfASecondOnSixWorkers) {
  UpdatePassScope scope;
  TestInstance* pA = scope.Make();
  TestInstance* pB = scope.Make(true);
  scope.pGrm->RegisterForUpdate(pA);
  scope.pGrm->RegisterForUpdate(pB);
  EXPECT_EQ(scope.pGrm->Update(1.0f / 60.0f), 0);  // the first pass has no previous time
  EXPECT_EQ(scope.pGrm->GetUpdateWorkerCount(), 6u);
  EXPECT_EQ(pA->fLastStep, 0.0f);
  g_fUpdatePassClock = 0.5f;
  scope.pGrm->Update(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(pA->fLastStep, 0.1f);
  EXPECT_FLOAT_EQ(pB->fLastStep, 0.1f);
  g_fUpdatePassClock = 0.55f;
  scope.pGrm->Update(0.0f);
  EXPECT_NEAR(pA->fLastStep, 0.05f, 1e-6f);
  EXPECT_EQ(pA->uUpdates.load(), 3u);
}

TEST(XGrmUpdatePassTest, APauseRunsOnlyRealtimeAndNewInstancesAndFoldsThemInOrderAfterwards) {
  UpdatePassScope scope;
  TestInstance* pBefore = scope.Make();
  TestInstance* pRealtime = scope.Make(true);
  scope.pGrm->RegisterForUpdate(pBefore);
  scope.pGrm->RegisterForUpdate(pRealtime);
  EXPECT_EQ(scope.pGrm->SetPaused(true), 0);
  EXPECT_EQ(scope.pGrm->SetPaused(true), 1);  // already paused: nothing changes
  TestInstance* pDuring = scope.Make();
  scope.pGrm->RegisterForUpdate(pDuring);
  EXPECT_EQ(scope.pGrm->GetPausedUpdateListSize(), 1u);
  scope.pGrm->Update(0.0f);
  scope.pGrm->UpdateSingleThreaded(0.0f);
  EXPECT_EQ(pBefore->uUpdates.load(), 0u);
  EXPECT_EQ(pDuring->uUpdates.load(), 2u);
  EXPECT_EQ(pRealtime->uUpdates.load(), 2u);
  EXPECT_EQ(scope.pGrm->SetPaused(false), 0);
  scope.pGrm->Update(0.0f);
  EXPECT_EQ(pBefore->uUpdates.load(), 1u);
  EXPECT_EQ(pDuring->uUpdates.load(), 3u);
  ASSERT_EQ(scope.pGrm->GetUpdateListSize(), 2u);
  EXPECT_EQ(scope.pGrm->GetUpdateList()[0], pBefore);
  EXPECT_EQ(scope.pGrm->GetUpdateList()[1], pDuring);
  EXPECT_EQ(scope.pGrm->GetPausedUpdateListSize(), 0u);
}

TEST(XGrmUpdatePassTest, UnregisteringInsideAPassWaitsForItsEnd) {
  UpdatePassScope scope;
  scope.pGrm->SetMinInstancesPerUpdateThread(1);  // the second on a worker
  TestInstance* pSelf = scope.Make();
  TestInstance* pOther = scope.Make();
  scope.pGrm->RegisterForUpdate(pSelf);
  scope.pGrm->RegisterForUpdate(pOther);
  pSelf->bUnregisterInUpdate = true;
  scope.pGrm->Update(0.0f);
  EXPECT_EQ(pSelf->uUpdates.load(), 1u);
  EXPECT_EQ(scope.pGrm->GetUpdateListSize(), 1u);
  EXPECT_EQ(scope.pGrm->GetUpdateList()[0], pOther);
  scope.pGrm->Update(0.0f);
  EXPECT_EQ(pSelf->uUpdates.load(), 1u);
  QebAssertCapture asserts;
  EXPECT_EQ(scope.pGrm->UnregisterForUpdate(pSelf), E_FAIL);  // twice, outside a pass
  EXPECT_TRUE(asserts.HasExpression("false"));
  // Single-threaded passes defer the same way.
  pOther->bUnregisterInUpdate = true;
  scope.pGrm->UpdateSingleThreaded(0.0f);
  EXPECT_EQ(scope.pGrm->GetUpdateListSize(), 0u);
  scope.made.clear();
  pSelf->Release();
  pOther->Release();
}

// A pass takes one thread per full share of the least instances worth a
// thread, the calling thread included, at most seven (six workers and the
// caller); a pass too small for two shares wakes no worker. Whatever the
// split, every instance is updated exactly once, the calling thread
// updating the first share and the workers the rest.
TEST(XGrmUpdatePassTest, APassUsesAThreadPerFullShareAndUpdatesEachInstanceOnce) {
  struct Case {
    uint32_t uInstances;
    uint32_t uMinPerThread;  // 0: the manager's default
    uint32_t uThreads;
  };
  const uint32_t kDefault = XGraphicalResourceManager::kMinInstancesPerUpdateThread;
  const Case cases[] = {
      {0, 1, 0},
      {1, 1, 1},
      {2, 1, 2},
      {7, 1, 7},
      {13, 1, 7},  // capped: the seven share 13 as 2,2,2,2,2,2,1
      {9, 4, 2},
      {11, 4, 2},  // 11 / 4 is 2 full shares, split 6 and 5
      {12, 4, 3},
      {40, 0, 1},  // the first match's passes: no worker woken
      {kDefault * 2 - 1, 0, 1},
      {kDefault * 2, 0, 2},
      {6000, 0, 7},
  };
  const QebConfigEntry many[] = {{"GRM.MaxNulls", "6000"}, {nullptr, nullptr}};
  GrmTestScope scope(many);
  scope.Start();
  scope.AddDescriptor("Blob");
  std::vector<TestInstance*> all;
  for (int i = 0; i < 6000; ++i) {
    all.push_back(scope.Create("Blob", nullptr, i % 7 == 0));
    ASSERT_NE(all.back(), nullptr);
  }
  const std::thread::id caller = std::this_thread::get_id();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.uInstances << " instances, " << c.uMinPerThread << " a thread");
    for (uint32_t i = 0; i < c.uInstances; ++i) scope.pGrm->RegisterForUpdate(all[i]);
    for (TestInstance* p : all) {
      p->uUpdates = 0;
      p->updateThread = std::thread::id();
    }
    scope.pGrm->SetMinInstancesPerUpdateThread(c.uMinPerThread);
    EXPECT_EQ(scope.pGrm->GetMinInstancesPerUpdateThread(), c.uMinPerThread == 0 ? 1u : c.uMinPerThread);
    if (c.uMinPerThread == 0) scope.pGrm->SetMinInstancesPerUpdateThread(kDefault);
    QebAssertCapture asserts;
    scope.pGrm->Update(0.0f);
    EXPECT_EQ(asserts.Count(), 0u);  // far from the pool's task slots
    EXPECT_EQ(scope.pGrm->GetLastPassThreads(), c.uThreads);
    // The realtime instances come first in the pass, then the others, each
    // list in its order.
    std::vector<TestInstance*> pass;
    for (uint32_t i = 0; i < c.uInstances; ++i)
      if (i % 7 == 0) pass.push_back(all[i]);
    for (uint32_t i = 0; i < c.uInstances; ++i)
      if (i % 7 != 0) pass.push_back(all[i]);
    const size_t uFirstShare = c.uThreads == 0 ? 0 : (pass.size() + c.uThreads - 1) / c.uThreads;
    for (size_t i = 0; i < pass.size(); ++i) {
      ASSERT_EQ(pass[i]->uUpdates.load(), 1u) << "instance " << i << " of the pass";
      // The first share on the calling thread, the others on workers.
      ASSERT_EQ(pass[i]->updateThread == caller, i < uFirstShare) << "instance " << i;
    }
    for (uint32_t i = c.uInstances; i < all.size(); ++i) ASSERT_EQ(all[i]->uUpdates.load(), 0u);
    for (uint32_t i = 0; i < c.uInstances; ++i) scope.pGrm->UnregisterForUpdate(all[i]);
  }
  for (TestInstance* p : all) p->Release();
}

TEST(XGrmUpdatePassTest, InstancesRegisteredDuringAPassAreReportedAndRunFromTheNextPass) {
  const QebConfigEntry config[] = {{"GRM.MaxNulls", "300"}, {nullptr, nullptr}};
  UpdatePassScope scope(config);
  std::vector<TestInstance*> first, later;
  for (int i = 0; i < 100; ++i) {
    first.push_back(scope.Make());
    scope.pGrm->RegisterForUpdate(first.back());
  }
  // Enough registrations to move the list while other shares are being
  // updated on the workers.
  scope.pGrm->SetMinInstancesPerUpdateThread(1);
  for (int i = 0; i < 200; ++i) later.push_back(scope.Make());
  first[0]->pRegisterInUpdate = &later;
  QebAssertCapture asserts;
  scope.pGrm->Update(0.0f);
  EXPECT_TRUE(asserts.HasExpression("!m_bUpdating"));
  for (TestInstance* p : first) ASSERT_EQ(p->uUpdates.load(), 1u);
  for (TestInstance* p : later) ASSERT_EQ(p->uUpdates.load(), 0u);
  ASSERT_EQ(scope.pGrm->GetUpdateListSize(), 300u);
  scope.pGrm->Update(0.0f);
  for (TestInstance* p : first) ASSERT_EQ(p->uUpdates.load(), 2u);
  for (TestInstance* p : later) ASSERT_EQ(p->uUpdates.load(), 1u);
}

TEST(XGrmUpdatePassTest, NoPassRunsBeforeInitialise) {
  GrmTestScope scope;
  scope.AddDescriptor("Blob");
  EXPECT_EQ(scope.pGrm->Update(0.0f), 0);
  EXPECT_EQ(scope.pGrm->GetUpdateWorkerCount(), 0u);
}

}  // namespace
