// The buildings' 196-byte block comes from replays and peers: any bytes are
// refused whole or restored into keys the world system can hold and flags
// of 0 or 1, from which the updates and queries run.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/worldsystem/WS_BuildingManager.h"
#include "fuzz/support/RestoreOverlay.h"
#include "game/world/BuildingMan.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // refusals and missing managers are reported, not fatal
  static BuildingMan* s_pBuildings = [] {
    auto* p = new BuildingMan;
    p->AddRef();
    p->Initialize();
    return p;
  }();
  const std::vector<uint8_t> good = FuzzRestoreOverlay(*s_pBuildings, pData, uSize, BuildingMan::kOwnDataSize);
  const BuildingMan::Data& d = s_pBuildings->GetData();
  if (d.m_bEnabled > 1 || d.m_bBeforeFirstTurn > 1) std::abort();
  for (uint32_t uKey : d.m_CreatureBuilding)
    if (uKey > WS_BuildingManager::kMaxID) std::abort();
  s_pBuildings->PostRestoreSnapshot();
  s_pBuildings->LogicUpdate(1.0f);
  s_pBuildings->GraphicalUpdate(1.0f);
  for (uint32_t uKey : {0u, 1u, d.m_CreatureBuilding[0]}) {
    (void)s_pBuildings->IsBuildingOccupiedBy(0, uKey);
    (void)s_pBuildings->FindEnemyInBuilding(0, uKey);
  }
  (void)s_pBuildings->IsTeamOutsideBuildings(0);
  (void)s_pBuildings->DoesTeamHoldEveryBuilding(0);
  s_pBuildings->RestoreData(good.data());
  return 0;
}
