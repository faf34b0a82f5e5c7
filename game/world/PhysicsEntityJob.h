// The job that runs one physics entity's step: a member of the entity,
// built with it and never deleted on its own. Run sets round-to-nearest on
// the thread that runs it (the precision modes of the x87 have no meaning
// on SSE) and then the step through the entity's physics manager.
#pragma once

#include "qeb/xbase/XTTask.h"

class PhysicsEntity;

class PhysicsEntityJob : public XTTask {
 public:
  explicit PhysicsEntityJob(PhysicsEntity* pOwner) : m_pOwner(pOwner) {}
  ~PhysicsEntityJob() override = default;
  void Run() override;
  PhysicsEntity* GetOwner() const { return m_pOwner; }

  // The entry of the game job pool: runs the job of the entity pContext.
  static void RunFromPool(void* pContext, uint32_t uIndex);

 private:
  PhysicsEntity* const m_pOwner;
};
