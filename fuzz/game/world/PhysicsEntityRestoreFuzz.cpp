// A physics entity's block comes from replays and peers: any bytes must be
// refused or restored into counts and ids that its lists can use.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PhysicsRestoreFuzzSupport.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  static physics_fuzz::FuzzWorld* s_pWorld = new physics_fuzz::FuzzWorld;
  physics_fuzz::FuzzEntity& e = *s_pWorld->entities[1];
  std::vector<uint8_t> good(e.GetDataSize());
  e.SaveData(good.data());
  std::vector<uint8_t> block = good;
  std::memcpy(block.data(), pData, uSize < block.size() ? uSize : block.size());
  if (e.RestoreData(block.data()) != block.size()) std::abort();
  if (!PhysicsEntity::IsValidData(e.GetPhysicsData())) std::abort();
  e.IsInIgnoreList(3);
  e.AddToIgnoreList(s_pWorld->entities[2].Get());
  e.AddPendingCollision(s_pWorld->entities[3].Get(), 1);
  e.RefreshCollisionCache();
  s_pWorld->pMan->CheckEntityCollision(&e, 0.0f, 0.0f, false);
  e.ProcessPendingCollisions();
  e.GetDebugDescription();
  e.RestoreData(good.data());
  return 0;
}
