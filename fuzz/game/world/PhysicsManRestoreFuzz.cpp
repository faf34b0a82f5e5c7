// A physics manager's block comes from replays and peers: any bytes must be
// refused or restored into lists that every walk, query and list change can
// use without reading outside the table.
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
  PhysicsMan& man = *pWorld->m_pMan;
  const std::vector<uint8_t> good = FuzzRestoreOverlay(man, pData, uSize);
  if (!man.IsValidData(man.GetData())) std::abort();
  for (uint32_t i = 0; i < man.GetMainListCount(); ++i) man.GetMainListEntity(i);
  int32_t iList = 0;
  uint32_t uSlot = 0;
  for (int n = 0; n < 100 && man.GetNextEntityInRange({0.0f, 0.0f}, -1.0f, 0xFFFFFFFFu, &iList, &uSlot); ++n) {
  }
  man.SetThreadedCollision(false);
  man.LogicUpdate(0.0f);
  physics_world_test::WorldTestEntity* pFirst = pWorld->m_Entities[0].Get();
  man.CheckEntityCollision(pFirst, 20.0f, 0.0f, true);
  pFirst->SetCollisionActive(false);
  pFirst->SetCollisionActive(true);
  if (!man.IsValidData(man.GetData())) std::abort();
  man.RestoreData(good.data());
  return 0;
}
