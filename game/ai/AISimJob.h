// One test (a candidate shot or move) in one AI simulation, stepped until
// it reports completion. In a threaded simulation mode a job with a step
// bound runs on the game's job pool (which the game's task manager runs and
// waits for within its tick); otherwise it runs at once on the calling
// thread. A test that never completes is cut after kUpdateLimit + 1 steps.
#pragma once

#include <cstdint>

#include "game/ai/AISimMode.h"
#include "qeb/xbase/XTTask.h"

class AISimJob : public XTTask {
 public:
  static constexpr uint32_t kUpdateLimit = 50000;

  explicit AISimJob(AISimMode mode);
  ~AISimJob() override;

  void Run() override;
  virtual void Reset();
  // One step; true when the test is complete.
  virtual bool UpdateTest() = 0;
  // Steps per run; -1: until done.
  virtual int32_t GetMaxUpdates() { return -1; }
  virtual uint32_t GetUpdateLimit() { return kUpdateLimit; }

  // Prepares a test in the simulation (its dynamic entities are cleared).
  bool PrepareTest(int32_t iSimID);
  // Runs the job: queued on the job pool, or at once.
  void Start();
  bool IsDone() const { return m_bDone; }
  // The owner finished the test on its own thread.
  void MarkDone() { m_bDone = true; }
  // Whether the next step must run on the logic thread (the run stops
  // there when it is elsewhere).
  virtual bool WaitsForLogicThread() { return false; }
  int32_t GetSimulationID() const { return m_SimulationID; }
  uint32_t GetUpdateCount() const { return m_UpdateCount; }
  AISimMode GetSimMode() const { return m_SimMode; }
  // How often a test of this job was cut by the step limit.
  uint32_t GetLimitWarnings() const { return m_LimitWarnings; }

  // The job pool's entry.
  static void RunFromPool(void* pContext, uint32_t uIndex);

 private:
  AISimMode m_SimMode;
  bool m_bDone = true;
  uint32_t m_UpdateCount = 0;
  int32_t m_SimulationID = -1;
  uint32_t m_LimitWarnings = 0;
};
