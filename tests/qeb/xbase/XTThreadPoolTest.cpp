#include "qeb/xbase/XTThreadPoolLocal.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XTTask.h"
#include "qeb/xbase/XTTaskThread.h"
#include "qeb/xbase/XTThreadPool.h"
#include "qeb/xbase/XTThreadPoolManager.h"

namespace {

// Records the order in which tasks finish.
struct Journal {
  std::mutex lock;
  std::vector<int> order;
  void Add(int i) {
    std::lock_guard<std::mutex> guard(lock);
    order.push_back(i);
  }
  int PositionOf(int i) {
    std::lock_guard<std::mutex> guard(lock);
    for (size_t k = 0; k < order.size(); ++k)
      if (order[k] == i) return static_cast<int>(k);
    return -1;
  }
};

class JournalTask : public XTTask {
 public:
  JournalTask(Journal* pJournal, int iId, int iSpin = 0) : m_pJournal(pJournal), m_iId(iId), m_iSpin(iSpin) {}
  void Run() override {
    std::atomic<int> iSpin{0};  // a little work, so that tasks overlap
    while (iSpin.load(std::memory_order_relaxed) < m_iSpin) iSpin.fetch_add(1, std::memory_order_relaxed);
    m_iRuns.fetch_add(1);
    m_pWorker = XTThread::GetCurrent();
    if (m_pJournal) m_pJournal->Add(m_iId);
  }
  Journal* m_pJournal;
  int m_iId;
  int m_iSpin;
  std::atomic<int> m_iRuns{0};
  XTThread* m_pWorker = nullptr;
};

std::vector<std::unique_ptr<JournalTask>> MakeTasks(int n, Journal* pJournal, int iSpin = 0) {
  std::vector<std::unique_ptr<JournalTask>> tasks;
  for (int i = 0; i < n; ++i) tasks.push_back(std::make_unique<JournalTask>(pJournal, i, iSpin));
  return tasks;
}

TEST(XTThreadPoolTest, RunsEveryTaskOnItsWorkers) {
  XTThreadPoolLocal pool;
  EXPECT_STREQ(pool.GetTypeName(), "XTThreadPoolLocal");
  EXPECT_STREQ(pool.GetName(), "XTT - Gen");
  EXPECT_EQ(pool.Initialise(0, -1, -1), 2);
  EXPECT_FALSE(pool.isInitialised());
  ASSERT_EQ(pool.Initialise(4, -1, 300), 0);
  EXPECT_EQ(pool.Initialise(4, -1, 300), 0);  // already initialised
  EXPECT_EQ(pool.GetWorkerCount(), 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(pool.GetWorker(i)->GetAffinity(), 1 << i);
    EXPECT_EQ(pool.GetWorker(i)->GetPriority(), 300);
  }

  Journal journal;
  auto tasks = MakeTasks(2, &journal);
  for (auto& t : tasks) pool.AddTask(t.get());
  pool.Start();
  EXPECT_EQ(pool.GetStartedWorkers(), 2u);  // min(tasks, workers)
  pool.Wait();
  EXPECT_FALSE(pool.isStarted());
  EXPECT_EQ(pool.GetTaskCount(), 0u);
  for (auto& t : tasks) {
    EXPECT_EQ(t->m_iRuns.load(), 1);
    bool bOnWorker = false;
    for (uint32_t i = 0; i < 4; ++i) bOnWorker |= t->m_pWorker == pool.GetWorker(i);
    EXPECT_TRUE(bOnWorker);
  }

  // Several batches in a row on the same workers.
  for (int batch = 0; batch < 20; ++batch) {
    auto many = MakeTasks(300, nullptr);
    for (auto& t : many) pool.AddTask(t.get());
    pool.Start();
    pool.Wait();
    for (auto& t : many) ASSERT_EQ(t->m_iRuns.load(), 1);
  }
}

// A start may wake fewer workers than it could: every task still runs, on
// the woken workers only, dependencies included; a cap of 0 still wakes
// one.
TEST(XTThreadPoolTest, AStartWakingFewerWorkersStillRunsEveryTaskOnThem) {
  XTThreadPoolLocal pool;
  ASSERT_EQ(pool.Initialise(4, -1, -1), 0);
  struct Case {
    int iTasks;
    uint32_t uCap;
    uint32_t uWoken;
    bool bChain;
  };
  const Case cases[] = {
      {10, 2, 2, false}, {10, 0, 1, false}, {3, 9, 3, false}, {40, 1, 1, true}, {40, 3, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iTasks << " tasks, cap " << c.uCap << (c.bChain ? ", a chain" : ""));
    Journal journal;
    auto tasks = MakeTasks(c.iTasks, &journal, 100);
    if (c.bChain)
      for (size_t i = 1; i < tasks.size(); ++i) tasks[i]->DependsOn(tasks[i - 1].get());
    for (auto& t : tasks) pool.AddTask(t.get());
    pool.Start(c.uCap);
    EXPECT_EQ(pool.GetStartedWorkers(), c.uWoken);
    pool.Wait();
    std::vector<XTThread*> workers;
    for (int i = 0; i < c.iTasks; ++i) {
      ASSERT_EQ(tasks[static_cast<size_t>(i)]->m_iRuns.load(), 1);
      if (c.bChain) {
        EXPECT_EQ(journal.PositionOf(i), i);
      }
      XTThread* pWorker = tasks[static_cast<size_t>(i)]->m_pWorker;
      if (std::find(workers.begin(), workers.end(), pWorker) == workers.end()) workers.push_back(pWorker);
    }
    EXPECT_LE(workers.size(), c.uWoken);
  }
}

TEST(XTThreadPoolTest, TheSameTaskRunsAgainInLaterBatches) {
  // A task keeps its batch bookkeeping from the batch before; that must not
  // make it look like a duplicate when it is added again (the logic tick
  // adds the same work item every frame).
  XTThreadPoolLocal pool;
  ASSERT_EQ(pool.Initialise(2, -1, -1), 0);
  JournalTask first(nullptr, 0), second(nullptr, 1);
  for (int batch = 1; batch <= 3; ++batch) {
    pool.AddTask(&first);
    pool.AddTask(&second);
    pool.Start();
    pool.Wait();
    EXPECT_EQ(first.m_iRuns.load(), batch);
    EXPECT_EQ(second.m_iRuns.load(), batch);
  }
  // In the reverse order the leftover indexes point at each other's slots.
  pool.AddTask(&second);
  pool.AddTask(&first);
  pool.Start();
  pool.Wait();
  EXPECT_EQ(first.m_iRuns.load(), 4);
  EXPECT_EQ(second.m_iRuns.load(), 4);
}

TEST(XTThreadPoolTest, DependenciesHoldUnderLoad) {
  XTThreadPoolLocal pool;
  ASSERT_EQ(pool.Initialise(4, -1, -1), 0);
  for (int round = 0; round < 30; ++round) {
    Journal journal;
    auto tasks = MakeTasks(200, &journal, 200);
    // Task i (odd) waits for i - 1; every tenth task also waits for task 0;
    // task 199 waits for all of 150..198.
    for (int i = 1; i < 200; i += 2) tasks[i]->DependsOn(tasks[i - 1].get());
    for (int i = 10; i < 200; i += 10) tasks[i]->DependsOn(tasks[0].get());
    for (int i = 150; i < 199; ++i) tasks[199]->DependsOn(tasks[i].get());
    // The prerequisite last in the list: workers pass B and come back for it.
    tasks[5]->DependsOn(tasks[190].get());
    for (auto& t : tasks) pool.AddTask(t.get());
    pool.Start();
    pool.Wait();
    ASSERT_EQ(journal.order.size(), 200u);
    for (int i = 1; i < 200; i += 2) ASSERT_LT(journal.PositionOf(i - 1), journal.PositionOf(i));
    for (int i = 10; i < 200; i += 10) ASSERT_LT(journal.PositionOf(0), journal.PositionOf(i));
    for (int i = 150; i < 199; ++i) ASSERT_LT(journal.PositionOf(i), journal.PositionOf(199));
    ASSERT_LT(journal.PositionOf(190), journal.PositionOf(5));
    for (auto& t : tasks) ASSERT_FALSE(t->IsWaiting());  // dependencies hold for one run
  }
}

TEST(XTThreadPoolTest, AChainRunsInOrder) {
  XTThreadPoolLocal pool;
  ASSERT_EQ(pool.Initialise(3, -1, -1), 0);
  Journal journal;
  auto tasks = MakeTasks(100, &journal);
  for (int i = 1; i < 100; ++i) tasks[i]->DependsOn(tasks[i - 1].get());
  for (int i = 99; i >= 0; --i) pool.AddTask(tasks[i].get());  // listed backwards
  pool.Start();
  pool.Wait();
  ASSERT_EQ(journal.order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(journal.order[i], i);
}

TEST(XTThreadPoolTest, DependentLimit) {
  QebAssertCapture capture;
  Journal journal;
  auto tasks = MakeTasks(102, &journal);
  for (int i = 1; i <= 99; ++i) tasks[i]->DependsOn(tasks[0].get());
  EXPECT_EQ(capture.Count(), 0u);  // 99 dependents are silent
  tasks[100]->DependsOn(tasks[0].get());
  EXPECT_EQ(capture.Count(), 1u);  // the 100th is reported and recorded
  EXPECT_EQ(tasks[0]->GetDependentsIndex(), 100u);
  EXPECT_TRUE(tasks[100]->IsWaiting());
  tasks[101]->DependsOn(tasks[0].get());  // no slot left: reported and refused
  EXPECT_EQ(capture.Count(), 2u);
  EXPECT_EQ(tasks[0]->GetDependentsIndex(), 100u);
  EXPECT_FALSE(tasks[101]->IsWaiting());
  EXPECT_TRUE(capture.HasExpression("(pTask->m_DependentsIndex + 1) < XT_TASK_MAX_DEPENDENTS"));
  tasks[1]->DependsOn(tasks[0].get());  // already declared: ignored
  tasks[1]->DependsOn(tasks[1].get());  // itself: ignored
  tasks[1]->DependsOn(nullptr);
  EXPECT_EQ(tasks[1]->GetDependentCount(), 1u);

  XTThreadPoolLocal pool;
  ASSERT_EQ(pool.Initialise(4, -1, -1), 0);
  for (auto& t : tasks) pool.AddTask(t.get());
  pool.Start();
  pool.Wait();
  for (auto& t : tasks) EXPECT_EQ(t->m_iRuns.load(), 1);  // the 100th was released like the others
  for (int i = 1; i <= 100; ++i) EXPECT_LT(journal.PositionOf(0), journal.PositionOf(i));
}

TEST(XTThreadPoolTest, TaskListLimit) {
  XTThreadPoolLocal pool;
  ASSERT_EQ(pool.Initialise(2, -1, -1), 0);
  auto tasks = MakeTasks(5001, nullptr);
  QebAssertCapture capture;
  for (int i = 0; i < 4999; ++i) pool.AddTask(tasks[i].get());
  EXPECT_EQ(capture.Count(), 0u);
  pool.AddTask(tasks[4999].get());  // the 5,000th is reported and kept
  EXPECT_EQ(capture.Count(), 1u);
  EXPECT_EQ(pool.GetTaskCount(), 5000u);
  pool.AddTask(tasks[5000].get());  // no slot: reported and refused
  EXPECT_EQ(capture.Count(), 2u);
  EXPECT_EQ(pool.GetTaskCount(), 5000u);
  EXPECT_TRUE(capture.HasExpression("m_TaskListCount < (XT_THREADPOOL_MAX_TASKS - 1)"));
  pool.Start();
  pool.Wait();
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(tasks[i]->m_iRuns.load(), 1);
  EXPECT_EQ(tasks[5000]->m_iRuns.load(), 0);
}

TEST(XTThreadPoolTest, BatchesThatCannotFinishAreRefusedAtStart) {
  XTThreadPoolLocal pool;
  ASSERT_EQ(pool.Initialise(2, -1, -1), 0);
  auto tasks = MakeTasks(6, nullptr);
  JournalTask outside(nullptr, 99);
  tasks[1]->DependsOn(&outside);           // its prerequisite is not in the batch
  tasks[2]->DependsOn(tasks[1].get());     // waits for a refused task
  tasks[3]->DependsOn(tasks[4].get());     // a cycle
  tasks[4]->DependsOn(tasks[3].get());
  tasks[5]->DependsOn(tasks[0].get());     // fine
  for (auto& t : tasks) pool.AddTask(t.get());
  pool.AddTask(tasks[0].get());  // added twice: runs once
  QebAssertCapture capture;
  pool.Start();
  pool.Wait();  // returns: no worker waits for what cannot come
  EXPECT_EQ(pool.GetRefusedCount(), 4u);
  EXPECT_TRUE(capture.HasExpression("a task waits for a task that is not in its batch"));
  EXPECT_TRUE(capture.HasExpression("a task was added twice to one batch"));
  EXPECT_EQ(tasks[0]->m_iRuns.load(), 1);
  EXPECT_EQ(tasks[5]->m_iRuns.load(), 1);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(tasks[i]->m_iRuns.load(), 0);
}

TEST(XTThreadPoolTest, AddingAfterStartIsRefused) {
  XTThreadPoolLocal pool;
  ASSERT_EQ(pool.Initialise(1, -1, -1), 0);
  auto tasks = MakeTasks(2, nullptr);
  pool.AddTask(tasks[0].get());
  pool.AddTask(nullptr);  // ignored
  pool.Start();
  QebAssertCapture capture;
  pool.AddTask(tasks[1].get());
  EXPECT_TRUE(capture.HasExpression("!isStarted()"));
  pool.Wait();
  EXPECT_EQ(tasks[0]->m_iRuns.load(), 1);
  EXPECT_EQ(tasks[1]->m_iRuns.load(), 0);
}

// A task run on its caller runs there at once, as the pool's work, and the
// pool's workers stay asleep; a worker's tasks also know their pool. It is
// refused while a batch runs and for a task that waits for another.
class PoolSeenTask : public XTTask {
 public:
  void Run() override {
    ++m_iRuns;
    m_Thread = std::this_thread::get_id();
    m_pPool = XTThreadPoolLocal::GetRunningPool();
  }
  int m_iRuns = 0;
  std::thread::id m_Thread;
  const XTThreadPoolLocal* m_pPool = nullptr;
};

TEST(XTThreadPoolTest, ATaskRunOnItsCallerRunsThereAsThePoolsWork) {
  XTThreadPoolLocal pool;
  ASSERT_EQ(pool.Initialise(1, -1, -1), 0);
  EXPECT_EQ(XTThreadPoolLocal::GetRunningPool(), nullptr);
  PoolSeenTask task;
  pool.RunOnCaller(&task);
  EXPECT_EQ(task.m_iRuns, 1);
  EXPECT_EQ(task.m_Thread, std::this_thread::get_id());
  EXPECT_EQ(task.m_pPool, &pool);
  EXPECT_EQ(XTThreadPoolLocal::GetRunningPool(), nullptr);  // only while it runs
  EXPECT_FALSE(pool.isStarted());
  EXPECT_EQ(pool.GetTaskCount(), 0u);

  // On a worker, the same task sees the same pool, from another thread.
  PoolSeenTask onWorker;
  pool.AddTask(&onWorker);
  pool.Start();
  pool.Wait();
  EXPECT_EQ(onWorker.m_iRuns, 1);
  EXPECT_NE(onWorker.m_Thread, std::this_thread::get_id());
  EXPECT_EQ(onWorker.m_pPool, &pool);

  // Refused: during a batch, and a task that waits for another.
  PoolSeenTask during, waiting, prerequisite;
  pool.AddTask(&onWorker);
  pool.Start();
  {
    QebAssertCapture capture;
    pool.RunOnCaller(&during);
    EXPECT_TRUE(capture.HasExpression("!isStarted()"));
  }
  pool.Wait();
  waiting.DependsOn(&prerequisite);
  {
    QebAssertCapture capture;
    pool.RunOnCaller(&waiting);
    EXPECT_TRUE(capture.HasExpression("a task run on its caller waits for others"));
  }
  EXPECT_EQ(during.m_iRuns, 0);
  EXPECT_EQ(waiting.m_iRuns, 0);
  pool.RunOnCaller(nullptr);  // ignored
}

TEST(XTThreadPoolTest, WorkerNames) {
  XTThreadPoolLocal pool;
  pool.SetName("AnimTP");
  ASSERT_EQ(pool.Initialise(6, -1, 300), 0);
  for (uint32_t i = 0; i < 6; ++i) {
    const std::string strExpected = "AnimTP->" + std::to_string(i) + "\n";
    EXPECT_STREQ(pool.GetWorker(i)->GetNameField(), strExpected.c_str());
  }
  const std::string strLong(300, 'p');
  pool.SetName(strLong.c_str());
  EXPECT_EQ(std::strlen(pool.GetName()), 127u);
}

// Processor time used so far by the pool's workers.
double WorkerCpuSeconds(const XTThreadPoolLocal& pool) {
  double dSeconds = 0;
  for (uint32_t i = 0; i < pool.GetWorkerCount(); ++i) {
    clockid_t clock;
    const pthread_t thread = static_cast<pthread_t>(pool.GetWorker(i)->GetThreadHandle());
    if (thread == 0 || pthread_getcpuclockid(thread, &clock) != 0) continue;
    timespec ts;
    clock_gettime(clock, &ts);
    dSeconds += ts.tv_sec + ts.tv_nsec * 1e-9;
  }
  return dSeconds;
}

TEST(XTThreadPoolTest, IdleWorkersSleepAndDestructionReturns) {
  auto pPool = std::make_unique<XTThreadPoolLocal>();
  ASSERT_EQ(pPool->Initialise(4, -1, -1), 0);
  auto tasks = MakeTasks(8, nullptr);
  for (auto& t : tasks) pPool->AddTask(t.get());
  pPool->Start();
  pPool->Wait();
  // Idle workers block on the start semaphore: a spinning worker would use
  // about as much processor time as the wall time of the pause.
  for (uint32_t i = 0; i < 4; ++i) ASSERT_NE(pPool->GetWorker(i)->GetThreadHandle(), 0u);
  const double dBefore = WorkerCpuSeconds(*pPool);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(WorkerCpuSeconds(*pPool) - dBefore, 0.05);
  pPool.reset();  // wakes each worker once and returns after all have ended
  SUCCEED();
}

TEST(XTThreadPoolTest, SingletonsAndNamedPools) {
  XTThreadPool* pPool = XTThreadPool::GetInstance();
  EXPECT_EQ(pPool, XTThreadPool::GetInstance());
  EXPECT_STREQ(pPool->GetTypeName(), "XTThreadPool");
  EXPECT_FALSE(pPool->isInitialised());
  XTThreadPool::Release();

  XTThreadPoolManager* pManager = XTThreadPoolManager::GetInstance();
  XTThreadPoolLocal* pLogical = pManager->GetPool(0);
  ASSERT_NE(pLogical, nullptr);
  EXPECT_EQ(pLogical, pManager->GetPool(0));
  EXPECT_STREQ(pLogical->GetName(), "XT-Logical");
  EXPECT_STREQ(pManager->GetPool(1)->GetName(), "XT-Graphical");
  EXPECT_STREQ(pManager->GetPool(2)->GetName(), "XT-Render");
  EXPECT_EQ(pManager->GetPool(3), nullptr);
  ASSERT_EQ(pLogical->Initialise(1, 16, 300), 0);
  JournalTask task(nullptr, 1);
  pLogical->AddTask(&task);
  pLogical->Start();
  pLogical->Wait();
  EXPECT_EQ(task.m_iRuns.load(), 1);
  XTThreadPoolManager::Release();
}

}  // namespace
