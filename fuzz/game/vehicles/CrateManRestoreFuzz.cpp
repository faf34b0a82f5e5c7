// The crate manager's 28-byte block and a cog crate's own block come from
// replays and peers: any bytes are refused whole or restored into values
// the manager and the crate run from.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/support/RestoreOverlay.h"
#include "game/vehicles/CogCrate.h"
#include "game/vehicles/CrateMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals are reported, not fatal
  physics_world_test::SharedMixedWorld();
  static CrateMan* s_pMan = [] {
    auto* p = new CrateMan;
    p->AddRef();
    return p;
  }();
  static CogCrate* s_pCog = [] {
    auto* p = new CogCrate;
    p->AddRef();
    p->Initialize();
    p->SetUpCrate(CrateDesc());
    p->PlaceCrate({40.0f, 20.0f}, nullptr, -1, false, true, false, false, false, -1.0f, -1, 0xFFFFFFFFu);
    return p;
  }();
  const std::vector<uint8_t> good = FuzzRestoreOverlay(*s_pMan, pData, uSize, CrateMan::kOwnDataSize);
  if (!CrateMan::IsValidData(s_pMan->GetData())) std::abort();
  for (uint32_t a = 0; a < 6; ++a) (void)s_pMan->AreVitalCratesCollected(a);
  s_pMan->LogicUpdate(1.0f);
  s_pMan->RestoreData(good.data());
  const size_t uCogSize = CogCrate::kOwnDataSize + BaseCrate::kOwnDataSize;
  const std::vector<uint8_t> cogGood = FuzzRestoreOverlay(*s_pCog, pData, uSize, uCogSize);
  const int32_t iType = s_pCog->GetCogData().m_SoundType;
  if (iType < -1 || iType > 3 || s_pCog->GetCogData().m_SoundPending > 1) std::abort();
  s_pCog->LogicUpdate(2.0f);
  s_pCog->RestoreData(cogGood.data());
  return 0;
}
