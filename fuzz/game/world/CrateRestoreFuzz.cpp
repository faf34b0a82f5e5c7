// A crate's 80-byte block comes from replays and peers: any bytes are
// refused or restored into a state the crate's logic runs from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/world/BaseCrate.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  physics_world_test::SharedMixedWorld();
  static BaseCrate* s_pCrate = [] {
    auto* p = new BaseCrate;
    p->AddRef();
    p->Initialize();
    CrateDesc desc;
    desc.m_ParachuteSpawnHeight = 300.0f;
    desc.m_ChainedPayloadID = "kPayload_Mine";
    desc.m_ChainedPayloads = 2;
    p->SetUpCrate(desc);
    p->PlaceCrate({40.0f, 20.0f}, nullptr, -1, true, false, false, false, false, -1.0f, -1, 0xFFFFFFFFu);
    return p;
  }();
  BaseCrate::SetChainedSpawnHook([](int32_t, float, float, float, float, int32_t, float) {});
  const std::vector<uint8_t> good = FuzzRestoreOverlay(*s_pCrate, pData, uSize, BaseCrate::kOwnDataSize);
  if (!BaseCrate::IsValidData(s_pCrate->GetCrateData())) std::abort();
  float t = 1.0f;
  for (int i = 0; i < 4; ++i) s_pCrate->LogicUpdate(t += 1.0f / 60.0f);
  s_pCrate->ReleaseChainedPayloads(t, {0.0f, 0.0f}, -1);
  s_pCrate->RestoreData(good.data());
  return 0;
}
