/*
 * Moves SleepService through its states by calling an operation and then LogicalUpdate, while a
 * fake clock decides when a sleep deadline has passed. GoToSleep and WakeUp enter a state in
 * between, and an update completes the move: to sleeping once the observers are ready or time is
 * up, and to awake or lost focus according to the wake flag. Observers write what they are told to
 * m_Log, so the order of the calls is checked along with the state. The service is a singleton, so
 * the old one is released before another is made.
 */
#include "game/app/SleepService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The time in seconds that the service sees. It moves only when a test assigns it, so deadlines
// can be hit exactly.
float g_fNow = 0.0f;
float FakeSleepClock() { return g_fNow; }

class TestObserver : public SleepServiceObserver {
 public:
  TestObserver(const char* pszName, bool bReady, std::vector<std::string>* pLog)
      : m_pszName(pszName), m_bReady(bReady), m_pLog(pLog) {}
  void OnObserverAdded(int32_t iState) override { Note("added", iState); }
  void OnSleepStateChanged(int32_t iState) override { Note("state", iState); }
  const char* GetName() override { return m_pszName; }
  bool IsReadyToSleep() override { return m_bReady; }
  void Note(const char* pszWhat, int32_t iState) {
    // Gives entries such as "a state 1": the observer's name, the kind of call and the state
    // number.
    m_pLog->push_back(std::string(m_pszName) + " " + pszWhat + " " + std::to_string(iState));
  }
  // Only the pointer is kept, so the name has to outlive the observer; the tests pass string
  // literals.
  const char* m_pszName;
  // Public, so that a test can make an observer ready after it was added.
  bool m_bReady;
  // Not owned; it points to the fixture's m_Log.
  std::vector<std::string>* m_pLog;
};

class SleepServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starting away from 0 shows that a deadline is the clock plus the timeout and not the timeout
    // alone.
    g_fNow = 100.0f;
    SleepService::SetClock(&FakeSleepClock);
    m_pService = new SleepService;
  }
  void TearDown() override {
    m_pService = nullptr;
    SleepService::SetClock(nullptr);
  }
  // The argument stays 0, because the deadline is measured with g_fNow.
  void Update() { m_pService->LogicalUpdate(0.0f); }
  int32_t State() const { return m_pService->GetState(); }

  QebPtr<SleepService> m_pService;
  std::vector<std::string> m_Log;
};

TEST_F(SleepServiceTest, IsASingleton) {
  EXPECT_EQ(SleepService::GetInstance(), m_pService.Get());
  EXPECT_FLOAT_EQ(m_pService->LogicalUpdate(0.0f), 1.0f / 60.0f);
  // This drops the fixture's reference and destroys the service, after which GetInstance returns
  // null.
  m_pService = nullptr;
  EXPECT_EQ(SleepService::GetInstance(), nullptr);
  m_pService = new SleepService;
}

TEST_F(SleepServiceTest, ObserversAreToldOfEveryStateAndADuplicateFails) {
  QebPtr<TestObserver> pA(new TestObserver("a", true, &m_Log));
  QebPtr<TestObserver> pB(new TestObserver("b", true, &m_Log));
  ASSERT_EQ(m_pService->AddObserver(pA.Get()), S_OK);
  {
    QebAssertCapture capture;
    EXPECT_EQ(m_pService->AddObserver(pA.Get()), E_FAIL);
    EXPECT_TRUE(capture.HasExpression("Sleep service observer already added"));
    EXPECT_EQ(m_pService->AddObserver(nullptr), E_FAIL);
    EXPECT_TRUE(capture.HasExpression("observer != NULL"));
  }
  // Neither the duplicate nor the null observer was added to the list.
  EXPECT_EQ(m_pService->GetObserverCount(), 1u);
  ASSERT_EQ(m_pService->AddObserver(pB.Get()), S_OK);

  // Awake -> going to sleep -> sleeping -> waking -> awake, each told in
  // list order; a state entered again tells nobody.
  EXPECT_EQ(m_pService->GoToSleep(1.0f), S_OK);
  // Both observers are ready, so one update is enough although the deadline is a second away.
  Update();
  EXPECT_EQ(State(), SleepService::kSleeping);
  EXPECT_EQ(m_pService->ForceSleep(), S_OK);
  EXPECT_EQ(m_pService->WakeUp(false), S_OK);
  Update();
  EXPECT_EQ(State(), SleepService::kAwake);
  // The added entries carry the state at that moment, 0 for awake. Then come 1 going to sleep, 2
  // sleeping, 3 waking and 0 again. ForceSleep succeeded while already sleeping, yet there is no
  // second pair for state 2.
  EXPECT_EQ(m_Log, (std::vector<std::string>{"a added 0", "b added 0", "a state 1", "b state 1", "a state 2",
                                             "b state 2", "a state 3", "b state 3", "a state 0", "b state 0"}));

  EXPECT_EQ(m_pService->RemoveObserver(pA.Get()), S_OK);
  EXPECT_EQ(m_pService->RemoveObserver(pA.Get()), E_FAIL);
  m_Log.clear();
  m_pService->LoseFocus();
  // Losing focus is told at once, without an update, and only to the observer that is still in the
  // list.
  EXPECT_EQ(m_Log, (std::vector<std::string>{"b state 4"}));
}

TEST_F(SleepServiceTest, TransitionsFromEachState) {
  // From a state reached by a set-up, an operation, and the state after
  // one update.
  struct Row {
    const char* pszCase;
    // Plain function pointers, so the lambdas in the table cannot capture and are handed the
    // service instead.
    void (*pfnSetUp)(SleepService&);
    void (*pfnAct)(SleepService&);
    int32_t iExpected;
  };
  const Row kRows[] = {
      {"no observers: sleeps on the first update", [](SleepService&) {},
       [](SleepService& s) { s.GoToSleep(5.0f); }, SleepService::kSleeping},
      {"from lost focus", [](SleepService& s) { s.LoseFocus(); }, [](SleepService& s) { s.GoToSleep(5.0f); },
       SleepService::kSleeping},
      {"wake into lost focus", [](SleepService& s) { s.ForceSleep(); }, [](SleepService& s) { s.WakeUp(true); },
       SleepService::kLostFocus},
      {"wake into awake", [](SleepService& s) { s.ForceSleep(); }, [](SleepService& s) { s.WakeUp(false); },
       SleepService::kAwake},
      {"focus lost while waking, then gained",
       [](SleepService& s) {
         s.ForceSleep();
         s.WakeUp(true);
       },
       [](SleepService& s) {
         s.LoseFocus();
         s.GainFocus();
       },
       SleepService::kAwake},
      {"focus lost while waking clears the wake flag",
       [](SleepService& s) {
         s.ForceSleep();
         s.WakeUp(true);
         s.LoseFocus();
       },
       [](SleepService& s) { s.WakeUp(true); }, SleepService::kLostFocus},
      {"gaining focus while awake does nothing", [](SleepService&) {},
       [](SleepService& s) { s.GainFocus(); }, SleepService::kAwake},
      {"gaining focus while sleeping does nothing", [](SleepService& s) { s.ForceSleep(); },
       [](SleepService& s) { s.GainFocus(); }, SleepService::kSleeping},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    // Assigning the new service directly would construct it while the old one is still alive,
    // giving two instances of a singleton for a moment.
    m_pService = nullptr;
    m_pService = new SleepService;
    QebAssertCapture capture;  // WakeUp from a state other than sleeping is reported
    row.pfnSetUp(*m_pService);
    // One update settles the set-up before the operation runs, and a second one settles the
    // operation.
    Update();
    row.pfnAct(*m_pService);
    Update();
    EXPECT_EQ(State(), row.iExpected);
  }
}

TEST_F(SleepServiceTest, GoToSleepIsRefusedWhileSleepingOrWaking) {
  m_pService->ForceSleep();
  QebAssertCapture capture;
  EXPECT_EQ(m_pService->GoToSleep(1.0f), E_FAIL);
  EXPECT_EQ(State(), SleepService::kSleeping);
  // No update follows, so the service is still waking when the next GoToSleep is refused.
  m_pService->WakeUp(true);
  EXPECT_EQ(m_pService->GoToSleep(1.0f), E_FAIL);
  EXPECT_EQ(State(), SleepService::kWaking);
  EXPECT_TRUE(capture.HasExpression("m_State == kAwake || m_State == kLostFocus"));
  // One report for each refused call, first while sleeping and then while waking; neither changes
  // the state.
  EXPECT_EQ(capture.Count(), 2u);
}

TEST_F(SleepServiceTest, TheDeadlineBoundsTheWaitForAnObserver) {
  QebPtr<TestObserver> pSlow(new TestObserver("slow", false, &m_Log));
  QebPtr<TestObserver> pReady(new TestObserver("ready", true, &m_Log));
  m_pService->AddObserver(pReady.Get());
  m_pService->AddObserver(pSlow.Get());
  ASSERT_EQ(m_pService->GoToSleep(2.0f), S_OK);
  EXPECT_FLOAT_EQ(m_pService->GetSleepDeadline(), 102.0f);
  // The deadline is 100 + 2 = 102, so even 101.99 keeps waiting. One observer that is not ready
  // holds the service back, although the other is ready.
  for (float fNow : {100.0f, 101.0f, 101.99f}) {
    g_fNow = fNow;
    Update();
    EXPECT_EQ(State(), SleepService::kGoingToSleep);
  }
  EXPECT_EQ(m_pService->GetNotReadyNames(), (std::vector<std::string>{"slow"}));
  // Half a second past the deadline: the service now sleeps without the slow observer and reports
  // the timeout.
  g_fNow = 102.5f;
  QebAssertCapture capture;
  Update();
  EXPECT_EQ(State(), SleepService::kSleeping);
  EXPECT_TRUE(capture.HasExpression("SleepService timed out while going to sleep"));

  // Once the observer is ready the service sleeps before its deadline.
  m_pService->WakeUp(false);
  Update();
  // The new deadline is 102.5 + 60 = 162.5 and the clock stands still, so the sleep that follows
  // comes from the observers being ready.
  pSlow->m_bReady = true;
  m_pService->GoToSleep(60.0f);
  Update();
  EXPECT_EQ(State(), SleepService::kSleeping);
}

TEST_F(SleepServiceTest, ResetRestoresTheWakeFlag) {
  m_pService->ForceSleep();
  m_pService->WakeUp(false);
  EXPECT_FALSE(m_pService->GetWakeIntoLostFocus());
  // WakeUp(false) cleared the flag, which would lead to awake. The reset sets it again, so the
  // next update ends in lost focus.
  m_pService->Reset();
  EXPECT_TRUE(m_pService->GetWakeIntoLostFocus());
  Update();
  EXPECT_EQ(State(), SleepService::kLostFocus);
}

}  // namespace
