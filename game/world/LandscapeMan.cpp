#include "game/world/LandscapeMan.h"

#include <cmath>
#include <cstring>

#include "common/worldsystem/WS_BuildingManager.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/effects/GibletMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "game/world/ThemeMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xmath/XTranscendental.h"

static const QebClassInfo s_LandscapeManInfo = {
    "LandscapeMan", 0, sizeof(LandscapeMan), &CLSID_LandscapeMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass LandscapeMan::c_class(&s_LandscapeManInfo, &BaseManager::c_class,
                                   &QebCreateTracked<LandscapeMan>, kCategoryEntity, nullptr);

namespace LandscapeManLocal {

// The world of a round before its world is read: wide enough for the baked
// worlds of this build.
constexpr float kDefaultBounds[4] = {-2048.0f, 2048.0f, 2048.0f, -512.0f};
constexpr float kUnlimited = LandscapeMan::kUnlimitedLength;
constexpr float kDegreesPerRadian = 180.0f / 3.1415927f;
// The land grid spans far less than this; a coordinate beyond it is no
// land and is never converted to an integer.
constexpr float kCoordinateLimit = 1.0e8f;

void Report(int iLine, const char* pszText) { QebAssertFailed("LandscapeMan.cpp", iLine, pszText); }

bool IsPointInLand(float x, float y) {
  if (!(std::fabs(x) < kCoordinateLimit) || !(std::fabs(y) < kCoordinateLimit)) return false;
  return LandscapeCollisionMask::IsSolidAtWorld(static_cast<float>(static_cast<int32_t>(x)),
                                                static_cast<float>(static_cast<int32_t>(y)));
}

float DistanceToLand(float x0, float y0, float x1, float y1) {
  return LandscapeCollisionMask::GetDistanceToLand({x0, y0}, {x1, y1});
}

float DistanceToAir(float x0, float y0, float x1, float y1) {
  return LandscapeCollisionMask::GetDistanceToAir({x0, y0}, {x1, y1});
}

float LengthOrUnlimited(float fLength) { return fLength > 0.0f ? fLength : kUnlimited; }

}  // namespace LandscapeManLocal

namespace LML = LandscapeManLocal;

// What one placement search keeps while it tries candidates.
struct LandscapeMan::Search {
  PhysicsMan* pPhysics = nullptr;
  uint32_t uWorkingMask = 0;
  float fSpacing = -1.0f;
  float fRayCastLength = 10.0f;
  float fWater = 0.0f;
};

LandscapeMan::LandscapeMan() : m_Bounds{} {
  if (c_pTheInstance != nullptr) LML::Report(__LINE__, "c_pTheInstance == NULL");
  c_pTheInstance = this;
  m_Ld.m_Reserved[0] = 0;
  m_Ld.m_Reserved[1] = 0;
  // Initialize decides; until then (a manager that never joins a tree) the
  // level is no cavern. The padding keeps the task objects' fill.
  m_Ld.m_bIsCavern = 0;
  SetWorldBounds(LML::kDefaultBounds[0], LML::kDefaultBounds[1], LML::kDefaultBounds[2],
                 LML::kDefaultBounds[3]);
}

LandscapeMan::~LandscapeMan() {
  if (c_pTheInstance == nullptr) LML::Report(__LINE__, "c_pTheInstance != NULL");
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// The round's world is loaded: its bounds, the theme's giblet set, the
// match's land-indestructible option for the destruction manager, and
// whether the level is a cavern.
void LandscapeMan::Initialize() {
  BaseManager::Initialize();
  const XString theme = ThemeMan::GetCurrentThemeName();
  m_GibletSetName = std::string(theme.c_str() != nullptr ? theme.c_str() : "") + "Giblets";
  if (GibletMan* pGiblets = GibletMan::GetInstance(); pGiblets != nullptr)
    pGiblets->CreateGibletPool(m_GibletSetName.c_str());
  QebPrintf("LandscapeMan: the round's giblets are the set \"%s\"\n", m_GibletSetName.c_str());
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld != nullptr) {
    const float(&b)[4] = pWorld->GetWorldInfoBounds();
    SetWorldBounds(b[0], b[1], b[2], b[3]);
    QebPrintf("LandscapeMan: the round's world bounds: left %.1f, top %.1f, right %.1f, bottom %.1f\n",
              static_cast<double>(b[0]), static_cast<double>(b[1]), static_cast<double>(b[2]),
              static_cast<double>(b[3]));
    pWorld->GetDestructionManager().m_bLandIndestructible =
        MatchSpec::IsAlive() && MatchSpec::GetLandIndestructible() ? 1 : 0;
  }
  DetectCavern();
}

void LandscapeMan::DetectCavern() {
  WS_System* pWorld = WS_System::PeekInstance();
  WS_WorldInfo* pInfo = pWorld != nullptr ? &pWorld->GetWorldInfo() : nullptr;
  if (pInfo != nullptr && pInfo->m_bIsCavernOverridden) {
    SetLogical(m_Ld.m_bIsCavern, static_cast<uint8_t>(pInfo->m_bIsCavern ? 1 : 0));
    return;
  }
  const float fLeft = m_Bounds[0], fTop = m_Bounds[1], fRight = m_Bounds[2];
  // Land in the row just below the top, or in the columns just inside the
  // left and right edges.
  const float afRays[3][4] = {{fLeft, fTop - 1.0f, fLeft + LML::kUnlimited, fTop - 1.0f},
                              {fLeft + 1.0f, fTop, fLeft + 1.0f, fTop - LML::kUnlimited},
                              {fRight - 1.0f, fTop, fRight - 1.0f, fTop - LML::kUnlimited}};
  bool bCavern = false;
  for (int i = 0; i < 3 && !bCavern; ++i) {
    const float d = LML::DistanceToLand(afRays[i][0], afRays[i][1], afRays[i][2], afRays[i][3]);
    bCavern = d >= 0.0f && d < LML::kUnlimited;
  }
  if (!bCavern && pInfo != nullptr && pInfo->m_bIsCavern) bCavern = true;
  SetLogical(m_Ld.m_bIsCavern, static_cast<uint8_t>(bCavern ? 1 : 0));
  if (bCavern && pInfo != nullptr) pInfo->m_bIsCavern = true;
}

float LandscapeMan::LogicUpdate(float) { return 1.0f / 60.0f; }

FLOW_DATA_DEFINE_CHAIN(LandscapeMan, BaseManager, m_Ld)
FLOW_DATA_DEFINE_NAMES(LandscapeMan, BaseManager, m_Ld)

uint32_t LandscapeMan::RestoreData(const uint8_t* pIn) {
  Data incoming;
  std::memcpy(&incoming, pIn, kOwnDataSize);
  // A flag that is neither 0 nor 1 is a damaged block: refused whole, the
  // manager's own data stays as it was.
  if (incoming.m_bIsCavern <= 1)
    FlowData::Restore(this, "LandscapeMan", &m_Ld, pIn, kOwnDataSize);
  else
    LML::Report(__LINE__, "restored LandscapeMan block refused");
  return kOwnDataSize + BaseManager::RestoreData(pIn + kOwnDataSize);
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

float LandscapeMan::GetWaterLevel() const {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr ? pStats->GetWaterLevel(false) : m_Bounds[3];
}

// --- land queries ----------------------------------------------------------

bool LandscapeMan::IsLandAt(const CollisionVec2& point) const { return LML::IsPointInLand(point.x, point.y); }

float LandscapeMan::FindSurfaceY(const CollisionVec2& p, float fRange) const {
  const bool bInLand = LML::IsPointInLand(p.x, p.y);
  const float fLength = LML::LengthOrUnlimited(fRange);
  const float d = bInLand ? LML::DistanceToAir(p.x, p.y, p.x, p.y + fLength)
                          : LML::DistanceToLand(p.x, p.y, p.x, p.y - fLength);
  if (d < 0.0f) return m_Bounds[3];
  return bInLand ? p.y + d : p.y - d;
}

float LandscapeMan::GetHeadroom(const CollisionVec2& p, float fRange) const {
  const float s = FindSurfaceY(p, fRange);
  if (GetWaterLevel() >= s) return -1.0f;
  // The overhang is looked for from one unit above the surface, taken to
  // its nearest whole row: the line walks measure from a pixel's centre to
  // a pixel's corner, so a surface found from the air lies a hair below the
  // top land pixel's lower edge, and s + 1 would still be in the land.
  const float fFrom = std::floor(s + 0.5f) + 1.0f;
  const float d = LML::DistanceToLand(p.x, fFrom, p.x, fFrom + LML::LengthOrUnlimited(fRange));
  return d >= 0.0f && d <= fRange ? d : -1.0f;
}

float LandscapeMan::MeasureLandAbove(const CollisionVec2& p, float fDistance, float& fYOut) const {
  fYOut = p.y;
  float y = p.y;
  float r = fDistance < 0.0f ? m_Bounds[1] - y : fDistance;
  if (!(r > 0.0f)) return 0.0f;
  if (!(std::fabs(p.x) < LML::kCoordinateLimit)) return 0.0f;
  const float x = static_cast<float>(static_cast<int32_t>(p.x));
  float fLand = 0.0f;
  while (r > 0.0f) {
    float fStep = r;
    if (LML::IsPointInLand(x, y)) {
      const float d = LML::DistanceToAir(x, y, x, y + r);
      fStep = d < 0.0f ? r : d + 1.0f;
      fLand += fStep;
      y += fStep;
      fYOut = y;
    } else {
      const float d = LML::DistanceToLand(x, y, x, y + r);
      if (d == 0.0f) LML::Report(__LINE__, "fDistToLand != 0.0f");
      fStep = d < 0.0f ? r : d + 1.0f;
      y += fStep;
    }
    r -= fStep;
  }
  return fLand;
}

bool LandscapeMan::ClipRayToLand(const CollisionVec2& start, CollisionVec2& end) {
  const float d = LML::DistanceToLand(start.x, start.y, end.x, end.y);
  if (d < 0.0f) return false;
  const float dx = end.x - start.x, dy = end.y - start.y;
  const float fLengthSq = dx * dx + dy * dy;
  if (fLengthSq == 0.0f) {
    LML::Report(__LINE__, "x * x + y * y != 0.0f");
    return true;
  }
  const float fLength = std::sqrt(fLengthSq);
  end = {start.x + dx / fLength * d, start.y + dy / fLength * d};
  return true;
}

float LandscapeMan::GetRayDistanceToLand(const CollisionVec2& s, const CollisionVec2& dir,
                                         float fLength) const {
  const float L = LML::LengthOrUnlimited(fLength);
  return LML::DistanceToLand(s.x, s.y, s.x + dir.x * L, s.y + dir.y * L);
}

float LandscapeMan::GetRayDistanceToAir(const CollisionVec2& s, const CollisionVec2& dir,
                                        float fLength) const {
  const float L = LML::LengthOrUnlimited(fLength);
  return LML::DistanceToAir(s.x, s.y, s.x + dir.x * L, s.y + dir.y * L);
}

bool LandscapeMan::IsLegacyLandAt(int32_t x, int32_t y) {
  return LandscapeCollisionMask::IsSolidAtWorld(static_cast<float>(x), -static_cast<float>(y));
}

float LandscapeMan::GetMaskLineDistance(float x0, float y0, float dx, float dy, float fMaxDistSq) const {
  // A zero step would test the same point for ever.
  if (dx == 0.0f && dy == 0.0f) return -1.0f;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(dx) || !std::isfinite(dy)) return -1.0f;
  float px = x0, py = y0;
  for (;;) {
    const float ox = px - x0, oy = py - y0;
    const float fDistSq = ox * ox + oy * oy;
    if (!(fDistSq <= fMaxDistSq)) return -1.0f;
    if (m_Bounds[0] <= px && px <= m_Bounds[2] && m_Bounds[3] <= -py && -py <= m_Bounds[1] &&
        IsLegacyLandAt(static_cast<int32_t>(px), static_cast<int32_t>(py)))
      return std::sqrt(fDistSq);
    const float nx = px + dx, ny = py + dy;
    // A step too small to move the point any more ends the line.
    if (nx == px && ny == py) return -1.0f;
    px = nx;
    py = ny;
  }
}

int32_t LandscapeMan::FindMaskStepIndex(float x, float y, float dx, float dy, int32_t iCount) const {
  if (iCount < 0) return -1;
  for (int32_t i = 0; i <= iCount; ++i) {
    if (std::fabs(x) < LML::kCoordinateLimit && std::fabs(y) < LML::kCoordinateLimit &&
        IsLegacyLandAt(static_cast<int32_t>(x), static_cast<int32_t>(y)))
      return i;
    x += dx;
    y += dy;
  }
  return -1;
}

void LandscapeMan::SpawnGiblets(const CollisionVec2& position, const CollisionVec2& direction, float fScale) {
  GibletMan* pGiblets = GibletMan::GetInstance();
  if (pGiblets == nullptr) return;
  const float afPosition[2] = {position.x, position.y};
  const float afDirection[2] = {direction.x, direction.y};
  pGiblets->RequestGiblets(m_GibletSetName.c_str(), afPosition, afDirection, fScale);
}

// --- placement -------------------------------------------------------------

bool LandscapeMan::IsBoxClear(const PlacementParams& params, float x, float y, float fPivot) const {
  const float fBottom = y - (params.centred ? params.height * 0.5f : fPivot * params.height);
  const float fRayLength = params.width > 0.0f ? params.width : LML::kUnlimited;
  const float fLeft = x - params.width * 0.5f;
  const int32_t iRows =
      params.height > 0.0f && params.height < LML::kUnlimited ? static_cast<int32_t>(params.height) : 0;
  for (int32_t i = 0; i < iRows; ++i) {
    const float fRow = fBottom + static_cast<float>(i);
    if (LML::DistanceToLand(fLeft, fRow, fLeft + fRayLength, fRow) >= 0.0f) return false;
  }
  return true;
}

// A box that fits sinks until it touches land, one that does not rises
// until it is free; it ends two units up.
bool LandscapeMan::SettleBox(const PlacementParams& params, float x, float& y) const {
  const bool e = IsBoxClear(params, x, y, params.pivot);
  const bool f = IsBoxClear(params, x, y, 0.5f);
  if (e == f) {
    const float fStep = e ? -1.0f : 1.0f;
    for (;;) {
      y += fStep;
      if (y < m_Bounds[3] || y > m_Bounds[1]) return false;
      if (IsBoxClear(params, x, y, 0.5f) != e) break;
    }
  }
  y += 2.0f;
  return true;
}

// The entity sinks (legacy y grows) while it fits, or rises until it fits.
bool LandscapeMan::SettleEntity(PhysicsEntity& entity, float x, float y) const {
  const float lx = x;
  float ly = -y;
  const bool e = entity.MoveIfFreeXY(lx, ly);
  const float fStep = e ? 1.0f : -1.0f;
  for (;;) {
    if (entity.MoveIfFreeXY(lx, ly) != e) return true;
    ly += fStep;
    if (ly < -m_Bounds[1] || ly > -m_Bounds[3]) return false;
  }
}

bool LandscapeMan::TryCandidate(Search& s, PlacementParams& params, float& x, float& y) const {
  const float fLeft = m_Bounds[0], fTop = m_Bounds[1], fBottom = m_Bounds[3];
  const float W = m_Bounds[2] - fLeft, H = fTop - fBottom;
  const float r1 = QebLogicalRandomFloat();
  const float r2 = QebLogicalRandomFloat();
  x = fLeft + 16.0f + r1 * (W - 32.0f);
  y = fBottom + r2 * H;
  const float w = params.width, h = params.height;

  // Down (or up) to the surface: from a cavern's ceiling first down to its
  // air, then as from the air; buried, up to the first free point.
  const bool bLand = LML::IsPointInLand(x, y);
  const bool bCeiling = bLand && m_Ld.m_bIsCavern != 0 && y >= fTop - H / 3.0f;
  if (bCeiling) {
    const float d = LML::DistanceToAir(x, y, x, y - LML::kUnlimited);
    if (d < 1.0f) return false;
    y -= d;
  }
  if (!bLand || bCeiling) {
    const float d = LML::DistanceToLand(x, y, x, y - LML::kUnlimited);
    if (d < 1.0f) return false;
    y -= d - 1.0f;
  } else {
    const float d = LML::DistanceToAir(x, y, x, y + LML::kUnlimited);
    if (d < 1.0f) return false;
    y += d;
  }
  if (y >= fTop - 1.0f || s.fWater >= y) return false;

  if (params.checkBuildingSpawn) {
    if (WS_System* pWorld = WS_System::PeekInstance(); pWorld != nullptr) {
      const uint32_t uBuilding =
          pWorld->QueryBakedState(static_cast<int32_t>(x), static_cast<int32_t>(y), 2u);
      const WS_Building* pBuilding = uBuilding != 0 ? pWorld->GetBuildingManager().Get(uBuilding) : nullptr;
      if (uBuilding != 0 && (pBuilding == nullptr || !pBuilding->GetAllowVehicleSpawn())) return false;
    }
  }

  // Lift the footprint out of the land, a row at a time.
  {
    float b = y - (params.centred ? h * 0.5f : params.pivot * h);
    const int32_t n = w > 0.0f && w < LML::kUnlimited ? static_cast<int32_t>(w * 0.5f) : 0;
    for (int32_t i = 0; i < n; ++i) {
      const float fRowLeft = x - w * 0.5f - 1.0f;
      if (LML::DistanceToLand(fRowLeft, b, fRowLeft + w + 2.0f, b) < 0.0f) {
        y = b + 1.0f;
        break;
      }
      b += 1.0f;
    }
  }

  // No steeper than 45 degrees under the box.
  const float xL = x - w * 0.5f, xR = xL + w;
  {
    const float yT = y + h;
    const float d1 = LML::DistanceToLand(xL, yT, xL, yT - LML::kUnlimited);
    const float d2 = LML::DistanceToLand(xR, yT, xR, yT - LML::kUnlimited);
    if (!(d1 >= 1.0f && d2 >= 1.0f)) return false;
    const float fSlope =
        static_cast<float>(XMath::Atan(static_cast<double>(std::fabs(d1 - d2) / w))) * LML::kDegreesPerRadian;
    if (!(fSlope <= 45.0f)) return false;
  }

  // Room for the head.
  {
    const float yH = params.centred ? y + h * 0.5f : y + (1.0f - params.pivot) * h;
    if (LML::IsPointInLand(x - w * 0.5f, yH) || LML::IsPointInLand(x + w * 0.5f, yH)) return false;
  }

  // Settle on the land.
  if (params.pEntity != nullptr) {
    const bool bSettled = SettleEntity(*params.pEntity, x, y);
    const CollisionVec2 legacy = params.pEntity->GetLegacyPosition();
    x = legacy.x;
    y = -legacy.y;
    if (!bSettled) return false;
  } else if (!SettleBox(params, x, y)) {
    return false;
  }

  // At spacing 0 creatures may stand together: the request gives the
  // creature bit up for good.
  if (params.taskType == kTaskType_Zarn && !(s.fSpacing > 0.0f)) {
    s.uWorkingMask &= ~(1u << kTaskType_Zarn);
    params.avoidMask &= ~(1u << kTaskType_Zarn);
  }

  PhysicsMan& physics = *s.pPhysics;
  if (params.pEntity != nullptr) {
    params.pEntity->SetCollisionTypeMask(static_cast<int32_t>(s.uWorkingMask));
    if (physics.CheckEntityCollision(params.pEntity, x, -(y + h * 0.5f), false) != nullptr) return false;
  } else {
    const float R = h > w ? h : w;
    const uint32_t uMask = s.uWorkingMask & ~(1u << kTaskType_Land);
    const bool bFirst = physics.GetFirstEntityInRange({x, y}, R, uMask, nullptr, nullptr) != nullptr;
    if (physics.GetFirstEntityInRange({x, y + h * 0.5f}, R, uMask, nullptr, nullptr) != nullptr || bFirst)
      return false;
  }

  // Entities found in range, the request's own entity left out.
  const auto anyOtherInRange = [&](float fRadius, uint32_t uMask, bool bSkipCoincident) {
    int32_t iList = 1;
    uint32_t uSlot = 0;
    while (PhysicsEntity* pFound = physics.GetNextEntityInRange({x, y}, fRadius, uMask, &iList, &uSlot)) {
      if (pFound == params.pEntity) continue;
      if (bSkipCoincident) {
        const CollisionVec2 at = pFound->GetLegacyPosition();
        const float dx = at.x - x, dy = -at.y - y;
        if (dx * dx + dy * dy <= 1e-18f) continue;
      }
      return true;
    }
    return false;
  };

  if (params.avoidMask != 0 && params.avoidRadius > 0.0f &&
      anyOtherInRange(params.avoidRadius, params.avoidMask, false))
    return false;

  if (s.fSpacing > 0.0f) {
    const uint32_t uOwnType = params.taskType >= 0 && params.taskType < 32 ? 1u << params.taskType : 0u;
    if (uOwnType != 0 && anyOtherInRange(s.fSpacing, uOwnType, params.pEntity == nullptr)) return false;
    if (params.taskType == kTaskType_Crate) {
      // A crate never drops onto a vehicle: neither of its sides inside a
      // part's horizontal extent.
      if (VehicleMan* pVehicles = VehicleMan::GetInstance(); pVehicles != nullptr) {
        for (int32_t v = 0; v < VehicleMan::kMaxVehiclesCreated; ++v) {
          BaseVehicle* pVehicle = pVehicles->GetVehicle(v);
          if (pVehicle == nullptr || !pVehicle->IsInPlay(false, false)) continue;
          for (uint32_t p = 0; p < pVehicle->GetNumParts(); ++p) {
            VehiclePart* pPart = pVehicle->GetPart(p);
            const CollisionMask* pMask = pPart != nullptr ? pPart->GetCollisionMask() : nullptr;
            if (pMask == nullptr) continue;
            const float fw = static_cast<float>(pMask->GetWidth());
            const float fStart = pPart->GetLegacyPosition().x - std::floor(fw * 0.5f);
            const float fEnd = fStart + fw;
            if ((xL > fStart && xL < fEnd) || (xR > fStart && xR < fEnd)) return false;
          }
        }
      }
    }
  }

  if (params.checkStaticGunRays) {
    // The gun faces the middle of the world; its muzzle must see out.
    const float fSide = x < 0.0f ? 1.0f : -1.0f;
    const float mx = x + 57.5f * fSide, my = y + 37.5f;
    const float fDiagonal = 1.0f / std::sqrt(2.0f);
    const float afDirections[3][2] = {
        {fSide * fDiagonal, fDiagonal}, {fSide, 0.0f}, {fSide * fDiagonal, -fDiagonal}};
    int32_t iBlocked = 0;
    for (const auto& dir : afDirections) {
      const float d =
          LML::DistanceToLand(mx, my, mx + dir[0] * LML::kUnlimited, my + dir[1] * LML::kUnlimited);
      if (d >= 0.0f && d < s.fRayCastLength) ++iBlocked;
    }
    if (iBlocked >= 2) return false;
  }

  if (params.avoidElectromagnets) {
    if (PayloadMan* pPayloads = PayloadMan::GetInstance(); pPayloads != nullptr) {
      const struct {
        int32_t iEquip, iKind;
      } kMagnets[2] = {
          {EquipEnum::kEquip_Electromagnet, PayloadEnum::kPayload_Electromagnet},
          {EquipEnum::kEquip_IndustrialElectromagnet, PayloadEnum::kPayload_IndustrialElectromagnet}};
      for (const auto& magnet : kMagnets) {
        float afXY[16];
        const uint32_t uCount = pPayloads->GetPositionsOfKind(magnet.iKind, afXY, 8);
        if (uCount == 0) continue;
        // A magnet's reach is its range: the armed radius answers only for
        // mines and sentry guns (any other kind is refused with the largest
        // float, which would fail every candidate).
        const float fReach = pPayloads->GetPlacementAvoidRadius(magnet.iEquip);
        const double fReachSq = static_cast<double>(fReach) * static_cast<double>(fReach);
        for (uint32_t i = 0; i < uCount && i < 8; ++i) {
          const double dx = static_cast<double>(afXY[2 * i] - x),
                       dy = static_cast<double>(afXY[2 * i + 1] - y);
          if (dx * dx + dy * dy < fReachSq) return false;
        }
      }
    }
  }

  if (params.requireOpenSide) {
    const float L = params.openSideLength > 1.0f ? params.openSideLength : 1.0f;
    const float afDirections[3][2] = {{-1.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    bool bOpen = false;
    for (const auto& dir : afDirections) {
      const float d = LML::DistanceToLand(x, y, x + dir[0] * LML::kUnlimited, y + dir[1] * LML::kUnlimited);
      if (d < 0.0f || d >= L) {
        bOpen = true;
        break;
      }
    }
    if (!bOpen) return false;
  }
  return true;
}

bool LandscapeMan::FindPlacementPosition(PlacementParams& params, CollisionVec2& positionOut,
                                         bool& bAreaAboveClearOut, const char*) {
  m_uLastCandidates = 0;
  Search s;
  s.pPhysics = params.pEntity != nullptr ? params.pEntity->GetPhysicsMan() : PhysicsMan::GetMainInstance();
  if (s.pPhysics == nullptr) {
    LML::Report(__LINE__, "Entity with no assigned PhysicsMan!");
    return false;
  }
  if (params.pEntity != nullptr) {
    PhysicsEntity& entity = *params.pEntity;
    params.taskType = entity.getTaskType();
    params.collisionMask = static_cast<uint32_t>(entity.GetCollisionTypeMask());
    const CollisionMask* pMask = entity.GetCollisionMask();
    if (pMask == nullptr) {
      // Every candidate would be settled through the whole height of the
      // world and fail there: a search of minutes that places nothing.
      LML::Report(__LINE__, "Entity with no collision mask cannot be placed");
      return false;
    }
    params.width = static_cast<float>(pMask->GetWidth());
    params.height = static_cast<float>(pMask->GetHeight());
    params.centred = pMask->GetRadiusSq() != 0.0f;
  }
  s.uWorkingMask = params.collisionMask;
  s.fSpacing = params.spacingRadius;
  GameOptions::GetFloat("LandscapeObjects.StaticGuns.RayCastLength", s.fRayCastLength);
  s.fWater = GetWaterLevel();

  const auto restoreMask = [&]() {
    if (params.pEntity != nullptr)
      params.pEntity->SetCollisionTypeMask(static_cast<int32_t>(params.collisionMask));
  };
  uint32_t uAttempt = 0;
  for (;;) {
    float x = 0.0f, y = 0.0f;
    ++m_uLastCandidates;
    if (TryCandidate(s, params, x, y)) {
      restoreMask();
      positionOut = {x, y};
      bAreaAboveClearOut = true;
      const float yT = y + params.height;
      const float C = m_Bounds[1] - yT;
      const float fRay = C > 0.0f ? C : LML::kUnlimited;
      const float afColumns[2] = {x - params.width * 0.5f, x + params.width * 0.5f};
      for (float fColumn : afColumns) {
        if (!bAreaAboveClearOut) break;
        const float d = LML::DistanceToLand(fColumn, yT, fColumn, yT + fRay);
        if (d > 0.0f && d < C) bAreaAboveClearOut = false;
      }
      return true;
    }
    if (++uAttempt <= params.attemptsPerRadius) continue;
    // The spacing shrinks to its smallest, never below the default's "none"
    // (-1): a smallest far below it (from data) would take a round per unit
    // down to it.
    const float fMinSpacing = params.minSpacingRadius > -1.0f ? params.minSpacingRadius : -1.0f;
    if (s.fSpacing > fMinSpacing) {
      // Shrink by the object's width, and by at least one unit so that a
      // request without a width (or a tiny one) reaches its smallest
      // spacing within a bounded number of rounds.
      const float fShrink = params.width >= 1.0f ? params.width : 1.0f;
      const float fNext = s.fSpacing - fShrink;
      // (a step too small to change a huge radius goes to the smallest)
      s.fSpacing = fNext > fMinSpacing && fNext < s.fSpacing ? fNext : fMinSpacing;
      uAttempt = 0;
      continue;
    }
    restoreMask();
    return false;
  }
}
