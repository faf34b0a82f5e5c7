/*
 * Runs the threading classes on real threads and checks what each one sees. Results found on a
 * second thread are mostly stored in a local or a member and compared on the main thread after a
 * join or a semaphore wait, which orders the write before the read. Where a plain return value
 * could hide a lost wake-up, the test is built to hang instead, so a stuck run counts as a failure
 * too.
 */
#include "qeb/xbase/XTThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XTCondition.h"
#include "qeb/xbase/XTCriticalSection.h"
#include "qeb/xbase/XTMutex.h"
#include "qeb/xbase/XTSemaphore.h"
#include "qeb/xbase/XTThreadLocal.h"
#include "sys/base/SysThread.h"

namespace {

// Run and OnExit both execute on the new thread and note what they see there. The test may read
// the fields once m_Done has been waited for, since the release follows the last write.
class RecordingThread : public XTThread {
 public:
  explicit RecordingThread(const char* pszName) : XTThread(pszName) {}
  void Run(void* pData) override {
    m_pSeenData = pData;
    m_pSeenCurrent = XTThread::GetCurrent();
    m_strSystemName = sys::GetCurrentThreadName();
    m_bHandleWhileRunning = GetThreadHandle() != 0;
  }
  void OnExit() override {
    m_bHandleAfterRun = GetThreadHandle() != 0;
    // Has to stay the last statement: from here on the test thread reads the fields and may leave
    // the scope that owns this object.
    m_Done.Release();
  }

  void* m_pSeenData = nullptr;
  XTThread* m_pSeenCurrent = nullptr;
  std::string m_strSystemName;
  bool m_bHandleWhileRunning = false;
  // Starts as true, so the false expected later proves that OnExit ran and wrote it.
  bool m_bHandleAfterRun = true;
  XTSemaphore m_Done{0};
};

TEST(XTThreadTest, RunsThenExitsOnItsOwnThread) {
  EXPECT_EQ(XTThread::GetCurrent(), nullptr);  // the main thread is not an engine thread
  RecordingThread thread("Worker->3\n");
  int iData = 7;
  EXPECT_EQ(thread.Start(&iData), 0);
  thread.m_Done.Wait();
  EXPECT_EQ(thread.m_pSeenData, &iData);
  EXPECT_EQ(thread.m_pSeenCurrent, &thread);
  // The newline at the end of the given name does not reach the system: ten characters go in and
  // nine come back.
  EXPECT_EQ(thread.m_strSystemName, "Worker->3");
  EXPECT_TRUE(thread.m_bHandleWhileRunning);
  EXPECT_FALSE(thread.m_bHandleAfterRun);  // the thread closed its own handle
  EXPECT_EQ(thread.GetPriority(), -1);
  EXPECT_EQ(thread.GetAffinity(), -1);
}

TEST(XTThreadTest, NameFieldKeeps128Characters) {
  const std::string strLong(200, 'n');
  RecordingThread thread(strLong.c_str());
  // 200 characters go in and the first 128 fill the whole field, so the comparison is by length; a
  // string comparison would read past the end.
  EXPECT_EQ(std::memcmp(thread.GetNameField(), strLong.data(), 128), 0);  // no terminator
  thread.SetName("short");
  EXPECT_STREQ(thread.GetNameField(), "short");
  thread.SetName(nullptr);
  EXPECT_STREQ(thread.GetNameField(), "");
}

TEST(XTThreadTest, ThreadNamingAndBusyCallback) {
  std::thread other([] {
    QebSetThreadName("XReadChangesServer");
    // 15 of the 18 characters remain: Linux limits a thread name to 16 bytes with its terminator.
    EXPECT_EQ(sys::GetCurrentThreadName(), "XReadChangesSer");
  });
  other.join();

  EXPECT_EQ(QebGetBusyCallback(), nullptr);
  // Static because the callback is a plain function pointer, which a lambda with captures cannot
  // become. It is reset below so that a repeated run in one process counts from 0 again.
  static int s_iCalls;
  s_iCalls = 0;
  QebSetBusyCallback([](int32_t a, int32_t b) { s_iCalls += 1 + a + b; });
  QebGetBusyCallback()(0, 0);
  EXPECT_EQ(s_iCalls, 1);
  // Puts back the null that the check at the start of this part expects on a repeated run.
  QebSetBusyCallback(nullptr);
}

TEST(XTCriticalSectionTest, TryEnterFromAnotherThread) {
  XTCriticalSection cs;
  {
    QebAssertCapture capture;
    cs.Enter();  // not initialised: reported, nothing happens
    EXPECT_TRUE(capture.HasExpression("isInitialised()"));
  }
  cs.Initialise();
  EXPECT_TRUE(cs.isInitialised());
  cs.Enter();
  EXPECT_TRUE(cs.TryEnter());  // recursive for its owner
  // Undoes one of two entries, so the section is still held when the other thread tries it.
  cs.Leave();
  bool bOtherGot = true;
  std::thread other([&] { bOtherGot = cs.TryEnter(); });
  other.join();
  EXPECT_FALSE(bOtherGot);
  cs.Leave();
  std::thread again([&] {
    bOtherGot = cs.TryEnter();
    // Leaves on the thread that entered, because ownership belongs to a thread and ends only
    // there.
    if (bOtherGot) cs.Leave();
  });
  again.join();
  EXPECT_TRUE(bOtherGot);
  cs.Shutdown();
  EXPECT_FALSE(cs.isInitialised());
  cs.Initialise();  // again after a shut-down
  EXPECT_TRUE(cs.TryEnter());
  cs.Leave();
}

TEST(XTMutexTest, TryLockTakesAFreeMutex) {
  XTMutex mutex;
  EXPECT_TRUE(mutex.TryLock());
  bool bOtherGot = true;
  // A second thread does the trying, so the result does not depend on whether the mutex would let
  // its own holder in again.
  std::thread other([&] { bOtherGot = mutex.TryLock(); });
  other.join();
  EXPECT_FALSE(bOtherGot);  // held by the caller
  mutex.Unlock();
  mutex.Lock();
  mutex.Unlock();
}

TEST(XTSemaphoreTest, CountsAndLimits) {
  XTSemaphore sem(2);
  EXPECT_TRUE(sem.TryWait());
  EXPECT_TRUE(sem.TryWait());
  EXPECT_FALSE(sem.TryWait());
  EXPECT_TRUE(sem.Release(3));
  sem.Wait();
  sem.Wait();
  sem.Wait();
  EXPECT_FALSE(sem.TryWait());
  // A refused release must add nothing: the count is still 0 afterwards, which is why the full
  // kMaxCount fits in the next call and a single one more does not.
  EXPECT_FALSE(sem.Release(XTSemaphore::kMaxCount + 1));
  EXPECT_TRUE(sem.Release(XTSemaphore::kMaxCount));
  EXPECT_FALSE(sem.Release());

  XTSemaphore handoff(0);
  std::atomic<int> iStage{0};
  std::thread waiter([&] {
    handoff.Wait();
    iStage = 1;
  });
  // Works in either order: if the waiter is not asleep yet, the count stays at 1 until it arrives.
  handoff.Release();
  waiter.join();
  EXPECT_EQ(iStage.load(), 1);
  sem.Close();
  EXPECT_FALSE(sem.Release());
}

// Two threads hand one count back and forth many times, and one release
// of n wakes n sleepers at once: a wake-up lost between a waiter's look at
// the count and its sleep would hang here.
TEST(XTSemaphoreTest, HandsOverWithoutLosingAWakeUp) {
  XTSemaphore ping(0), pong(0);
  constexpr int kRounds = 20000;
  std::thread partner([&] {
    for (int i = 0; i < kRounds; ++i) {
      ping.Wait();
      pong.Release();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ping.Release();
    pong.Wait();
  }
  partner.join();
  // Each release was matched by one wait, so a count left over here would mean a release was
  // counted twice.
  EXPECT_FALSE(ping.TryWait());
  EXPECT_FALSE(pong.TryWait());

  constexpr uint32_t kSleepers = 6;
  XTSemaphore start(0), done(0);
  std::atomic<uint32_t> uWoken{0};
  std::vector<std::thread> sleepers;
  for (uint32_t i = 0; i < kSleepers; ++i)
    sleepers.emplace_back([&] {
      start.Wait();
      uWoken.fetch_add(1);
      done.Release();
    });
  EXPECT_TRUE(start.Release(kSleepers));
  for (uint32_t i = 0; i < kSleepers; ++i) done.Wait();
  for (std::thread& t : sleepers) t.join();
  EXPECT_EQ(uWoken.load(), kSleepers);
  EXPECT_FALSE(start.TryWait());
}

// A waiter may end its semaphore as soon as it has its count, while the
// releasing thread is still in the release.
TEST(XTSemaphoreTest, AWaiterMayDestroyItAsSoonAsItHasItsCount) {
  for (int i = 0; i < 2000; ++i) {
    auto* pSem = new XTSemaphore(0);
    std::thread releaser([pSem] { pSem->Release(); });
    pSem->Wait();
    delete pSem;
    // Joined only after the delete. Joining first would let Release finish before the semaphore
    // goes away, and the overlap that the loop tries 2000 times would never occur.
    releaser.join();
  }
}

TEST(XTConditionTest, WaitsUntilThePredicateDecides) {
  struct State {
    int iValue = 0;
  } state;
  XTCondition condition;
  std::thread waiter([&] {
    // The value goes 0, 1, 2, 3, and the predicate asks for more waiting until it reads 3. It is a
    // plain int that both threads use through their callbacks, so the test relies on the condition
    // running these one at a time.
    int32_t r = condition.WaitUntil(
        [](void* p) -> int32_t { return static_cast<State*>(p)->iValue == 3 ? XTCondition::kSuccess : XTCondition::kKeepWaiting; },
        &state);
    EXPECT_EQ(r, XTCondition::kSuccess);
  });
  for (int i = 0; i < 3; ++i)
    condition.NotifyIf([](void* p) -> int32_t { ++static_cast<State*>(p)->iValue; return XTCondition::kSuccess; }, &state);
  waiter.join();
  // No other thread is left to notify, so a failure code has to end the wait on the first look at
  // the predicate.
  EXPECT_EQ(condition.WaitUntil([](void*) -> int32_t { return XTCondition::kFailure; }, nullptr), XTCondition::kFailure);
}

TEST(XTThreadLocalTest, OneValuePerThread) {
  XTThreadLocal slot;
  EXPECT_EQ(slot.Get(), nullptr);
  int a = 1, b = 2;
  slot.Set(&a);
  std::thread other([&] {
    EXPECT_EQ(slot.Get(), nullptr);
    slot.Set(&b);
    EXPECT_EQ(slot.Get(), &b);
  });
  other.join();
  EXPECT_EQ(slot.Get(), &a);
  slot.Free();
  EXPECT_EQ(slot.Get(), nullptr);
  XTThreadLocal second;
  EXPECT_EQ(second.Get(), nullptr);  // never sees a freed slot's value
}

}  // namespace
