// The influence map's blocks come back from snapshots, replays and peers:
// any bytes must be refused whole or restored into a state whose passes,
// queries and random draws stay in range. The first byte picks the block
// (the manager's, the root cell's or a child's), the rest is the block.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/ai/AIInfluenceMap.h"
#include "game/ai/AIInfluenceMapCell.h"
#include "game/ai/AIInfluenceMapData.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"

namespace {

bool InfluenceMapRestoreFuzzLand(float x, float y) { return y < 0.0f && x > -1000.0f; }

AIInfluenceMap& InfluenceMapRestoreFuzzMap() {
  static AIInfluenceMap* s_pMap = [] {
    QebAssertCapture capture;
    if (Qebmo::GetInstance()->FindClass(CLSID_AIInfluenceMapCell) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&AIInfluenceMapCell::c_class);
    LandscapeCollisionMask::LandState land;
    land.pfnIsSolid = &InfluenceMapRestoreFuzzLand;
    LandscapeCollisionMask::SetLandState(land);
    AIInfluenceMap* p = new AIInfluenceMap;
    p->AddRef();
    p->Initialize();
    p->LogicUpdate(0.0f);
    p->MarkAllDirty();
    for (int i = 0; i < 300; ++i) p->LogicUpdate(0.0f);
    return p;
  }();
  return *s_pMap;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  QebAssertCapture capture;  // refusals are reported, not fatal
  AIInfluenceMap& map = InfluenceMapRestoreFuzzMap();
  const uint8_t uPick = pData[0] % 37;
  TaskObject* pTarget = &map;
  if (uPick == 1) pTarget = map.GetRoot();
  if (uPick > 1) pTarget = map.GetRoot()->GetChild((uPick - 2) % 7, (uPick - 2) / 7);
  if (pTarget == nullptr) std::abort();
  std::vector<uint8_t> good(pTarget->GetDataSize());
  pTarget->SaveData(good.data());
  std::vector<uint8_t> block = good;
  const size_t uCopy = uSize - 1 < block.size() ? uSize - 1 : block.size();
  std::memcpy(block.data(), pData + 1, uCopy);
  if (pTarget->RestoreData(block.data()) != block.size()) std::abort();
  // What the restored map does next must stay in range.
  if (map.GetRoot()->GetDarksidePairCount() > AIInfluenceMapCell::kMaxDarksidePairs) std::abort();
  map.MarkAllDirty();
  for (int i = 0; i < 80; ++i) map.LogicUpdate(0.0f);
  map.GetRandomFloat();
  map.GetScoreAt(0.0f, 0.0f, AIInfluenceMapCell::kScore_LandDensity);
  float fX = 0.0f, fY = 0.0f;
  map.FindDarksidePoint(0.0f, 100.0f, &fX, &fY, 1, 1);
  pTarget->RestoreData(good.data());
  return 0;
}
