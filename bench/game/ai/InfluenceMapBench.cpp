// The influence map's per-tick work: one 35-square slice of a land-cover
// pass over a hilly landscape, and the blur of the fine grid. The target is
// at most 0.1 ms per tick.
#include <benchmark/benchmark.h>

#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIInfluenceMapCell.h"
#include "game/ai/AIInfluenceMapData.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"

namespace {

bool InfluenceMapBenchLand(float x, float y) { return y < 300.0f - x * 0.2f; }

AIInfluenceMap* InfluenceMapBenchMap() {
  static QebPtr<AIInfluenceMap> s_pMap = [] {
    if (Qebmo::GetInstance()->FindClass(CLSID_AIInfluenceMapCell) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&AIInfluenceMapCell::c_class);
    LandscapeCollisionMask::LandState land;
    land.pfnIsSolid = &InfluenceMapBenchLand;
    LandscapeCollisionMask::SetLandState(land);
    QebPtr<AIInfluenceMap> p = new AIInfluenceMap;
    p->Initialize();
    p->LogicUpdate(0.0f);
    return p;
  }();
  return s_pMap.Get();
}

// Each iteration is one logic tick of a turn start's update (kinds 5, 3, 9
// and 1 in turn: slices, blurs and the darkside build).
void BM_InfluenceMapTick(benchmark::State& state) {
  QebAssertCapture capture;
  AIInfluenceMap* pMap = InfluenceMapBenchMap();
  for (auto _ : state) {
    if (pMap->GetKind() == 0 && (pMap->GetPending() & AIInfluenceMap::kAllDirty) == 0) pMap->MarkAllDirty();
    pMap->LogicUpdate(0.0f);
  }
}
BENCHMARK(BM_InfluenceMapTick);

void BM_InfluenceMapBlur(benchmark::State& state) {
  for (uint16_t& v : AIInfluenceMapData::s_Fine) v = 60;
  for (auto _ : state) {
    BlurInfluenceGrid(static_cast<int32_t>(state.range(0)));
    benchmark::DoNotOptimize(AIInfluenceMapData::s_Fine[600]);
  }
}
BENCHMARK(BM_InfluenceMapBlur)->Arg(2)->Arg(3);

}  // namespace

