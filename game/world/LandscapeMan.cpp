#include "game/world/LandscapeMan.h"

#include <cmath>

#include "common/worldsystem/WS_System.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_LandscapeManInfo = {"LandscapeMan", 0, sizeof(LandscapeMan), &CLSID_LandscapeMan,
                                                &g_GameUnit,    0, 0, 0,                nullptr,            nullptr};
XEntityClass LandscapeMan::c_class(&s_LandscapeManInfo, &BaseManager::c_class, &QebCreateTracked<LandscapeMan>,
                                   kCategoryEntity, nullptr);

namespace LandscapeManLocal {

// The world of a round without a loaded landscape size: wide enough for the
// baked worlds of this build.
constexpr float kDefaultBounds[4] = {-2048.0f, 2048.0f, 2048.0f, -512.0f};

// The first solid point of the column at x from the top down, coarse then
// exact; false when the column has no land above the bottom.
bool FindSurface(float x, float fTop, float fBottom, float& fSurfaceOut) {
  constexpr float kCoarse = 8.0f;
  for (float y = fTop; y >= fBottom; y -= kCoarse) {
    if (!LandscapeCollisionMask::IsSolidAtWorld(x, y)) continue;
    float fFine = y + kCoarse;
    while (fFine > y && !LandscapeCollisionMask::IsSolidAtWorld(x, fFine - 1.0f)) fFine -= 1.0f;
    fSurfaceOut = fFine;
    return true;
  }
  return false;
}

}  // namespace LandscapeManLocal

LandscapeMan::LandscapeMan() : m_Bounds{} {
  if (c_pTheInstance != nullptr) QebAssertFailed("LandscapeMan", __LINE__, "c_pTheInstance == nullptr");
  c_pTheInstance = this;
  SetWorldBounds(LandscapeManLocal::kDefaultBounds[0], LandscapeManLocal::kDefaultBounds[1],
                 LandscapeManLocal::kDefaultBounds[2], LandscapeManLocal::kDefaultBounds[3]);
}

LandscapeMan::~LandscapeMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// The match's landscape is set up: the world's bounds come from the world
// system, and its destruction manager takes the match's land-indestructible
// option (unforced damage then only probes).
void LandscapeMan::Initialize() {
  BaseManager::Initialize();
  if (WS_System* pWorld = WS_System::PeekInstance()) {
    const float(&b)[4] = pWorld->GetWorldInfoBounds();
    SetWorldBounds(b[0], b[1], b[2], b[3]);
    pWorld->GetDestructionManager().m_bLandIndestructible =
        MatchSpec::IsAlive() && MatchSpec::GetLandIndestructible() ? 1 : 0;
  }
}

bool LandscapeMan::ClipRayToLand(const CollisionVec2& from, CollisionVec2& to) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float fLength = std::sqrt(dx * dx + dy * dy);
  if (!std::isfinite(fLength)) return false;
  // A bounded walk: rays longer than any world are cut at 65536 steps.
  const int32_t iSteps = static_cast<int32_t>(std::fmin(fLength, 65536.0f));
  const float sx = fLength > 0.0f ? dx / fLength : 0.0f, sy = fLength > 0.0f ? dy / fLength : 0.0f;
  for (int32_t i = 0; i <= iSteps; ++i) {
    const float x = from.x + sx * static_cast<float>(i), y = from.y + sy * static_cast<float>(i);
    if (LandscapeCollisionMask::IsSolidAtWorld(x, y)) {
      to = {x, y};
      return true;
    }
  }
  return false;
}

void LandscapeMan::GetWorldBounds(float (&afOut)[4]) const {
  for (int i = 0; i < 4; ++i) afOut[i] = m_Bounds[i];
}

void LandscapeMan::SetWorldBounds(float fLeft, float fTop, float fRight, float fBottom) {
  m_Bounds[0] = fLeft;
  m_Bounds[1] = fTop;
  m_Bounds[2] = fRight;
  m_Bounds[3] = fBottom;
}

bool LandscapeMan::FindPlacementPosition(const PlacementParams& params, CollisionVec2& positionOut,
                                         bool& bAreaAboveClearOut, const char*) {
  // Without land there is nothing to stand on (and no draw is made).
  if (!LandscapeCollisionMask::HasLandState()) return false;
  const float fHalfW = std::fabs(params.m_Width) * 0.5f;
  const float fHalfH = std::fabs(params.m_Height) * 0.5f;
  const float fLeft = m_Bounds[0] + fHalfW, fRight = m_Bounds[2] - fHalfW;
  if (!(fRight > fLeft)) return false;
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  const float fWater = pStats != nullptr ? pStats->GetWaterLevel(false) : m_Bounds[3];
  const float fBottom = fWater > m_Bounds[3] ? fWater : m_Bounds[3];
  PhysicsMan* pPhysics = PhysicsMan::GetMainInstance();
  const int32_t iAttempts = params.m_Attempts > 0 && params.m_Attempts <= 1000 ? params.m_Attempts : 100;
  for (int32_t i = 0; i < iAttempts; ++i) {
    const float x = std::floor(fLeft + QebLogicalRandomFloat() * (fRight - fLeft));
    float fSurface = 0.0f;
    if (!LandscapeManLocal::FindSurface(x, m_Bounds[1], fBottom, fSurface)) continue;
    const float y = fSurface + fHalfH + 1.0f;
    if (y - fHalfH <= fWater || y + fHalfH > m_Bounds[1]) continue;
    if (params.m_pEntity != nullptr && params.m_AvoidMask != 0 && pPhysics != nullptr) {
      // The physics entities' positions are legacy (y down).
      if (pPhysics->CheckEntityCollisionTypes(params.m_pEntity, x, -y, params.m_AvoidMask, false) != nullptr) continue;
    }
    positionOut = {x, y};
    // The column was searched from the top: nothing solid lies above.
    bAreaAboveClearOut = true;
    return true;
  }
  return false;
}
