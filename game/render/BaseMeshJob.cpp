/*
 * Queue passes the job itself as the pool's context, and RunJob casts it back to reach the same
 * Run as the inline path.
 */
#include "game/render/BaseMeshJob.h"

#include <cfenv>

#include "game/app/GameJobPool.h"
#include "game/render/BaseMesh.h"

void BaseMeshJob::Queue(float fTime) {
  m_fTime = fTime;
  if (GameJobPool::IsInstalled())
    GameJobPool::Queue(&BaseMeshJob::RunJob, this, 0);
  else
    Run();
}

void BaseMeshJob::Run() {
  // The rounding mode is per thread, so whichever thread runs the step sets it here; it stays set
  // afterwards.
  std::fesetround(FE_TONEAREST);
  if (m_pMesh != nullptr) m_pMesh->UpdateChannels(true);
}

void BaseMeshJob::RunJob(void* pContext, uint32_t) { static_cast<BaseMeshJob*>(pContext)->Run(); }
