// A physics entity's block comes from replays and peers: any bytes must be
// refused or restored into counts and ids that its lists can use.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/world/PhysicsEntity.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  physics_world_test::PhysicsWorld* pWorld = &physics_world_test::SharedMixedWorld();
  physics_world_test::WorldTestEntity& e = *pWorld->m_Entities[1];
  const std::vector<uint8_t> good = FuzzRestoreOverlay(e, pData, uSize);
  if (!PhysicsEntity::IsValidData(e.GetPhysicsData())) std::abort();
  e.IsInIgnoreList(3);
  e.AddToIgnoreList(pWorld->m_Entities[2].Get());
  e.AddPendingCollision(pWorld->m_Entities[3].Get(), 1);
  e.RefreshCollisionCache();
  pWorld->m_pMan->CheckEntityCollision(&e, 0.0f, 0.0f, false);
  e.ProcessPendingCollisions();
  e.GetDebugDescription();
  e.RestoreData(good.data());
  return 0;
}
