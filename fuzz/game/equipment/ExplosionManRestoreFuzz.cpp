// The explosion manager's block comes from replays and peers: any bytes
// must be refused whole or restored into a list that the updates, removals
// and position queries walk without leaving it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/equipment/ExplosionMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  QebPtr<ExplosionMan> pMan = new ExplosionMan;
  pMan->Initialize();
  ExplosionDesc desc(10.0f, 20.0f);
  desc.SetSimulationID(-1);
  desc.m_ShockRangeMax = desc.m_PushRangeMax = 30.0f;
  desc.CalculateRange();
  pMan->AddExplosion(desc);
  pMan->AddExplosion(desc);
  const std::vector<uint8_t> good = FuzzRestoreOverlay(*pMan, pData, uSize);
  if (pMan->GetCount() > ExplosionMan::kExplosionListSize) std::abort();
  for (int i = 0; i < 4; ++i) pMan->LogicUpdate(0.0f);
  TrackableQuery query;
  for (uint32_t i = 0; i < pMan->GetCount(); ++i) pMan->Peek(0x32736F50u, query, i);
  pMan->RemoveExplosion(0);
  pMan->AddExplosion(desc);
  if (pMan->GetCount() > ExplosionMan::kExplosionListSize) std::abort();
  return 0;
}
