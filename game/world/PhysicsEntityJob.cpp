/*
 * Runs one entity's step on the calling thread: rounding mode first, then the entity's pre-step
 * work, then the manager's update, skipped without a manager.
 */
#include "game/world/PhysicsEntityJob.h"

#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "sys/base/SysThread.h"

void PhysicsEntityJob::Run() {
  sys::SetFloatRoundToNearest();
  m_pOwner->RunPreStepJobs();
  PhysicsMan* pManager = m_pOwner->GetPhysicsMan();
  if (pManager != nullptr) pManager->UpdateEntityFromJob(m_pOwner, m_pOwner->GetCollisionID(0));
}

void PhysicsEntityJob::RunFromPool(void* pContext, uint32_t) {
  static_cast<PhysicsEntity*>(pContext)->GetJob().Run();
}
