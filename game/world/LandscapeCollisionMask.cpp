#include "game/world/LandscapeCollisionMask.h"

#include <cmath>

#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"

namespace LandscapeCollisionMaskLocal {
LandscapeCollisionMask::LandState g_State;

bool WorldSystemIsSolid(float fWorldX, float fWorldY) {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld != nullptr && pWorld->GetCollisionManager().IsPixelSolid(static_cast<int32_t>(std::floor(fWorldX)),
                                                                         static_cast<int32_t>(std::floor(fWorldY))) != 0;
}

bool WorldSystemAnySolidIn(const CollisionRect& r) {
  WS_System* pWorld = WS_System::PeekInstance();
  return pWorld != nullptr && pWorld->GetCollisionManager().IsRectSolid(r.left, r.top, r.right, r.bottom) != 0;
}
// The mask test over the world system's land, with the same answer as the
// point test asked for each set byte of the mask, read by the collision
// manager in one go (a creature on the ground touches land in its lowest
// rows only: the others are passed over a word at a time). -1 when the
// pixels lie so far out that their coordinates as floats would not be
// exact: the point test's own walk answers those.
int32_t WorldLandUnderMask(int32_t dx, int32_t dy, const uint8_t* pBytes, int32_t iWidth, int32_t iHeight,
                           int32_t iFocusX, int32_t iFocusY) {
  if (iWidth <= 0 || iHeight <= 0) return 0;
  // The mask's first column (world x) and first row (legacy y, down).
  const int64_t x0 = static_cast<int64_t>(dx) - iFocusX;
  const int64_t y0 = static_cast<int64_t>(dy) - iFocusY;
  constexpr int64_t kExact = int64_t{1} << 24;
  if (x0 <= -kExact || y0 <= -kExact || x0 + iWidth >= kExact || y0 + iHeight >= kExact) return -1;
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr) return 0;  // no world: no pixel is solid
  return pWorld->GetCollisionManager().IsByteMaskOnSolid(static_cast<int32_t>(x0), static_cast<int32_t>(-y0),
                                                         pBytes, iWidth, iHeight)
             ? 1
             : 0;
}

}  // namespace LandscapeCollisionMaskLocal

void LandscapeCollisionMask::InstallWorldSystemLandState() {
  LandState state;
  state.pfnIsSolid = &LandscapeCollisionMaskLocal::WorldSystemIsSolid;
  state.pfnAnySolidIn = &LandscapeCollisionMaskLocal::WorldSystemAnySolidIn;
  SetLandState(state);
}

void LandscapeCollisionMask::SetLandState(const LandState& state) { LandscapeCollisionMaskLocal::g_State = state; }

bool LandscapeCollisionMask::HasLandState() { return LandscapeCollisionMaskLocal::g_State.pfnIsSolid != nullptr; }

bool LandscapeCollisionMask::IsSolidAtWorld(float fWorldX, float fWorldY) {
  const auto pfnIsSolid = LandscapeCollisionMaskLocal::g_State.pfnIsSolid;
  return pfnIsSolid != nullptr && pfnIsSolid(fWorldX, fWorldY);
}

// The world system's own grid is walked directly; any other land state
// through its point test, pixel for pixel the same walk.
float LandscapeCollisionMask::GetDistanceToLand(const CollisionVec2& from, const CollisionVec2& to) {
  const auto pfnIsSolid = LandscapeCollisionMaskLocal::g_State.pfnIsSolid;
  if (pfnIsSolid == &LandscapeCollisionMaskLocal::WorldSystemIsSolid) {
    WS_System* pWorld = WS_System::PeekInstance();
    if (pWorld == nullptr) return -1.0f;
    return pWorld->GetCollisionManager().FindFirstSolidOnLine(from.x, from.y, to.x, to.y);
  }
  if (pfnIsSolid == nullptr) return -1.0f;
  return WS_CollisionManager::WalkToFirstSolid(from.x, from.y, to.x, to.y, [pfnIsSolid](int32_t x, int32_t y) {
    return pfnIsSolid(static_cast<float>(x), static_cast<float>(y));
  });
}

float LandscapeCollisionMask::GetDistanceToAir(const CollisionVec2& from, const CollisionVec2& to) {
  const auto pfnIsSolid = LandscapeCollisionMaskLocal::g_State.pfnIsSolid;
  if (pfnIsSolid == &LandscapeCollisionMaskLocal::WorldSystemIsSolid) {
    WS_System* pWorld = WS_System::PeekInstance();
    if (pWorld == nullptr) return 0.0f;
    return pWorld->GetCollisionManager().FindFirstClearOnLine(from.x, from.y, to.x, to.y);
  }
  // Without land every point is free: the start itself.
  if (pfnIsSolid == nullptr) return 0.0f;
  return WS_CollisionManager::WalkToFirstClear(from.x, from.y, to.x, to.y, [pfnIsSolid](int32_t x, int32_t y) {
    return pfnIsSolid(static_cast<float>(x), static_cast<float>(y));
  });
}

LandscapeCollisionMask::LandscapeCollisionMask() : CollisionMask(kType_Landscape) {
  m_CentreX = 4096;
  m_CentreY = 2048;
  m_fRadiusSq = 20971520.0f;  // (8192^2 + 4096^2) / 4
}

bool LandscapeCollisionMask::TestOverlap(int32_t x1, int32_t y1, const CollisionMask& other, int32_t x2, int32_t y2,
                                         const CollisionVec2& velA, const CollisionVec2& velB) const {
  if (other.GetType() == kType_Box) return other.TestOverlap(x2, y2, *this, x1, y1, velB, velA);
  return CollisionMask::TestOverlap(x1, y1, other, x2, y2, velA, velB);
}

bool LandscapeCollisionMask::TestRawMask(int32_t dx, int32_t dy, const uint8_t* pBytes, int32_t iWidth,
                                         int32_t iHeight, int32_t iFocusX, int32_t iFocusY) const {
  const auto pfnIsSolid = LandscapeCollisionMaskLocal::g_State.pfnIsSolid;
  if (pfnIsSolid == nullptr || pBytes == nullptr) return false;
  if (pfnIsSolid == &LandscapeCollisionMaskLocal::WorldSystemIsSolid) {
    const int32_t iAnswer =
        LandscapeCollisionMaskLocal::WorldLandUnderMask(dx, dy, pBytes, iWidth, iHeight, iFocusX, iFocusY);
    if (iAnswer >= 0) return iAnswer != 0;
  }
  for (int32_t j = 0; j < iHeight; ++j)
    for (int32_t i = 0; i < iWidth; ++i) {
      if (pBytes[static_cast<size_t>(j) * static_cast<size_t>(iWidth) + static_cast<size_t>(i)] == 0) continue;
      const int32_t lx = dx - iFocusX + i;
      const int32_t ly = dy - iFocusY + j;
      if (pfnIsSolid(static_cast<float>(lx), static_cast<float>(-ly))) return true;
    }
  return false;
}

const uint8_t* LandscapeCollisionMask::GetRawData() const {
  QebAssertFailed("LandscapeCollisionMask", __LINE__, "0 && \"the landscape has no raw data\"");
  return nullptr;
}

bool LandscapeCollisionMask::IsSolidAt(int32_t x, int32_t y) const {
  const auto pfnIsSolid = LandscapeCollisionMaskLocal::g_State.pfnIsSolid;
  return pfnIsSolid != nullptr && pfnIsSolid(static_cast<float>(x), static_cast<float>(-y));
}

bool LandscapeCollisionMask::AnySolidIn(const CollisionRect& rect) {
  const auto pfnAny = LandscapeCollisionMaskLocal::g_State.pfnAnySolidIn;
  return pfnAny != nullptr && pfnAny(rect);
}
