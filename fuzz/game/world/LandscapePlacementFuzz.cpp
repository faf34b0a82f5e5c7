// The landscape manager's restored block (it comes from replays and peers)
// and placement requests of any shape on land drawn from the input: every
// search ends, and answers a place on the world's land or none.
//
// Requests come from the game's own callers, never from outside; their
// sizes and radii are kept to the world's scale here (a request whose
// spacing is a million times its width would take that many rounds).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/world/LandscapeCollisionMask.h"
#include "game/world/LandscapeMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

// Columns of land whose heights the input gives (16 columns of 64 units).
uint8_t g_aHeights[16];

// The land ends at the world's bottom, as the program's land grid does: a
// walk through land below the world would otherwise go on for as long as
// its length allows, which no real level has.
bool FuzzLandIsSolid(float x, float y) {
  if (!(y >= -400.0f)) return false;
  const float fColumn = std::floor((x + 512.0f) / 64.0f);
  if (!(fColumn >= 0.0f && fColumn < 16.0f)) return false;
  const int32_t iColumn = static_cast<int32_t>(fColumn);
  return y < static_cast<float>(g_aHeights[iColumn]) * 4.0f - 300.0f;
}

bool FuzzLandAnySolidIn(const CollisionRect& r) {
  for (float x = std::floor(r.left); x <= r.right; x += 1.0f)
    if (FuzzLandIsSolid(x, r.bottom)) return true;
  return false;
}

float ReadFloat(const uint8_t*& p, const uint8_t* pEnd, float fLimit) {
  if (pEnd - p < 4) return 1.0f;
  float f = 0.0f;
  std::memcpy(&f, p, 4);
  p += 4;
  if (!std::isfinite(f)) return f;  // NaN and infinities are kept
  return std::fmod(f, fLimit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // (logical draws outside a tick, zero-length rays)
  static physics_world_test::PhysicsWorld* s_pWorld = [] {
    auto* pWorld = new physics_world_test::PhysicsWorld;
    pWorld->AddLandEntity();
    pWorld->Add(TaskType_Zarn, CollisionMask_SmallBox, 0.0f, -400.0f, 0x6u);
    return pWorld;
  }();
  static LandscapeMan* s_pLand = [] {
    auto* p = new LandscapeMan;
    p->AddRef();
    p->SetWorldBounds(-512.0f, 700.0f, 512.0f, -400.0f);
    return p;
  }();
  (void)s_pWorld;
  const uint8_t* p = pData;
  const uint8_t* const pEnd = pData + uSize;
  // The block, as a snapshot restores it.
  std::vector<uint8_t> block(s_pLand->GetDataSize(), 0);
  s_pLand->SaveData(block.data());
  for (size_t i = 0; i < LandscapeMan::kOwnDataSize && p < pEnd; ++i) block[i] = *p++;
  s_pLand->RestoreData(block.data());
  for (uint8_t& h : g_aHeights) h = p < pEnd ? *p++ : 0;
  LandscapeCollisionMask::LandState land;
  land.pfnIsSolid = &FuzzLandIsSolid;
  land.pfnAnySolidIn = &FuzzLandAnySolidIn;
  LandscapeCollisionMask::SetLandState(land);

  LandscapeMan::PlacementParams params;
  // Object sizes of 1 to 100 units, as the callers' masks give.
  const auto size = [](float f) { return std::isfinite(f) ? 1.0f + std::fabs(std::fmod(f, 99.0f)) : 1.0f; };
  params.width = size(ReadFloat(p, pEnd, 200.0f));
  params.height = size(ReadFloat(p, pEnd, 200.0f));
  params.pivot = ReadFloat(p, pEnd, 2.0f);
  params.avoidRadius = ReadFloat(p, pEnd, 1000.0f);
  params.spacingRadius = ReadFloat(p, pEnd, 2000.0f);
  params.minSpacingRadius = ReadFloat(p, pEnd, 2000.0f);
  params.openSideLength = ReadFloat(p, pEnd, 1000.0f);
  const uint8_t uFlags = p < pEnd ? *p++ : 0;
  params.taskType = p < pEnd ? static_cast<int32_t>(*p++ % 40) - 4 : 0;
  params.collisionMask = p < pEnd ? static_cast<uint32_t>(*p++) * 0x01010101u : 0;
  params.avoidMask = p < pEnd ? static_cast<uint32_t>(*p++) << 2 : 0;
  params.attemptsPerRadius = p < pEnd ? *p++ % 40u : 100u;
  params.centred = (uFlags & 1) != 0;
  params.checkBuildingSpawn = (uFlags & 2) != 0;
  params.checkStaticGunRays = (uFlags & 4) != 0;
  params.avoidElectromagnets = (uFlags & 8) != 0;
  params.requireOpenSide = (uFlags & 16) != 0;
  if ((uFlags & 32) != 0 && !s_pWorld->m_Entities.empty()) params.pEntity = s_pWorld->m_Entities[0].Get();
  QebLogicalRandomSeed(uSize);
  CollisionVec2 position{0.0f, 0.0f};
  bool bClear = false;
  if (s_pLand->FindPlacementPosition(params, position, bClear, "Fuzz")) {
    if (!(position.x >= -512.0f && position.x <= 512.0f)) std::abort();
  }
  // The queries on the same land, from the input's point.
  const CollisionVec2 at{ReadFloat(p, pEnd, 4000.0f), ReadFloat(p, pEnd, 4000.0f)};
  float fY = 0.0f;
  (void)s_pLand->FindSurfaceY(at, ReadFloat(p, pEnd, 20000.0f));
  (void)s_pLand->GetHeadroom(at, ReadFloat(p, pEnd, 20000.0f));
  (void)s_pLand->MeasureLandAbove(at, ReadFloat(p, pEnd, 2000.0f), fY);
  (void)s_pLand->GetMaskLineDistance(at.x, at.y, ReadFloat(p, pEnd, 8.0f), ReadFloat(p, pEnd, 8.0f), 1.0e6f);
  LandscapeCollisionMask::SetLandState({});
  return 0;
}
