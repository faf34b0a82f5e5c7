/*
 * Steps one test in its simulation, on the calling thread or on the pool. PrepareTest binds the
 * job to a simulation, Start picks the thread, and Run calls UpdateTest until the test completes,
 * the bound per run is spent or the step limit is passed. The step count outlives a run, so a
 * later Start continues a test that is not done.
 */
#include "game/ai/AISimJob.h"

#include <cstdio>

#include "game/ai/AIDebug.h"
#include "game/ai/AISimulationManager.h"
#include "game/app/GameJobPool.h"
#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysThread.h"

AISimJob::AISimJob(AISimMode mode) : m_SimMode(mode) {
  if (mode == AISimMode::kLegacy || mode == AISimMode::kInvalid)
    QebAssertFailed("AISimJob", __LINE__,
                    "m_SimMode != AISimMode::kLegacy && m_SimMode != AISimMode::kInvalid");
}

// A job still queued when its owner goes (the match torn down mid-search)
// must not run on freed memory.
AISimJob::~AISimJob() { GameJobPool::Cancel(this); }

void AISimJob::Reset() {
  m_SimulationID = -1;
  m_bDone = true;
  m_UpdateCount = 0;
}

bool AISimJob::PrepareTest(int32_t iSimID) {
  Reset();
  m_SimulationID = iSimID;
  m_bDone = false;
  if (AISimulationManager* pSims = AISimulationManager::GetInstance(); pSims != nullptr)
    pSims->ClearDynamicEntities(iSimID);
  return false;
}

void AISimJob::Run() {
  sys::SetFloatRoundToNearest();
  if (m_SimulationID == -1) return;
  AISimulationManager* pSims = AISimulationManager::GetInstance();
  // Inside the main update the simulation has already been started; outside it the run starts and
  // stops its own.
  const bool bOutside = pSims != nullptr && !pSims->IsInMainUpdate();
  if (bOutside) pSims->BeginUpdate(m_SimulationID);
  const int32_t n = GetMaxUpdates();
  bool bDone = false;
  for (int32_t i = 0; n < 0 || i < n; ++i) {
    // Breaking here leaves m_bDone false, so the owner can see that a step is still due on the
    // logic thread.
    if (bOutside && WaitsForLogicThread()) break;
    bDone = UpdateTest();
    ++m_UpdateCount;
    if (bDone) break;
    // The count runs over all runs since PrepareTest: with 100 steps per run and the limit of
    // 50000, the first step of run 501 is cut.
    if (m_UpdateCount > GetUpdateLimit()) {
      char szLine[200];
      std::snprintf(
          szLine, sizeof(szLine),
          "WARNING - AISimJob::UpdateTest [SIM#%d] loop reached %u iterations!!! There is likely a bug in "
          "the thing being simulated (see above).\n",
          m_SimulationID, m_UpdateCount);
      AIDebug::Print(szLine);
      ++m_LimitWarnings;
      bDone = true;
      break;
    }
  }
  m_bDone = bDone;
  if (bOutside) pSims->EndUpdate(m_SimulationID);
}

void AISimJob::RunFromPool(void* pContext, uint32_t) { static_cast<AISimJob*>(pContext)->Run(); }

void AISimJob::Start() {
  const AISimulationManager* pSims = AISimulationManager::GetInstance();
  // A job without a bound (-1) could hold a pool thread for as long as its test lasts, so it runs
  // on the caller's thread.
  if (pSims != nullptr && pSims->IsThreadedSimEnabled(m_SimMode) && GetMaxUpdates() > 0 &&
      GameJobPool::IsInstalled())
    GameJobPool::Queue(&AISimJob::RunFromPool, this, 0, GameJobPool::kHeavyJob, GameJobPool::kWave_Simulations);
  else
    Run();
}
