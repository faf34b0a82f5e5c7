// A physics entity's block comes from replays and peers: any bytes must be
// refused or restored into counts and ids that its lists can use.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/world/PhysicsEntity.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  physics_world_test::PhysicsWorld* pWorld = &physics_world_test::SharedMixedWorld();
  physics_world_test::WorldTestEntity& e = *pWorld->m_Entities[1];
  std::vector<uint8_t> good(e.GetDataSize());
  e.SaveData(good.data());
  std::vector<uint8_t> block = good;
  std::memcpy(block.data(), pData, uSize < block.size() ? uSize : block.size());
  if (e.RestoreData(block.data()) != block.size()) std::abort();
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
