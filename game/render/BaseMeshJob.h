// BaseMeshJob: one mesh's channel step as a job of the tick's job pool
// (GameJobPool). The mesh's own logical update does the same step directly;
// the job is for owners that step many meshes at once. It writes only its
// mesh's block, so the result does not depend on the worker count.
#pragma once

#include <cstdint>

class BaseMesh;

class BaseMeshJob {
 public:
  explicit BaseMeshJob(BaseMesh* pMesh) : m_pMesh(pMesh) {}

  // Queues the step into the pool's next run (inline when the pool's step
  // is not installed). The mesh must live until the run.
  void Queue(float fTime);
  // The step: rounding to nearest (precision control has no meaning with
  // SSE), then the channel update with advancing.
  void Run();
  float GetTime() const { return m_fTime; }

 private:
  static void RunJob(void* pContext, uint32_t uIndex);

  BaseMesh* m_pMesh;
  float m_fTime = 0.0f;
};
