#include "game/equipment/TankGunPayload.h"

#include <cmath>

#include "game/tasktree/GameUnit.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_TankGunPayload = {
    0x5C2E91A7, 0x3B48, 0x4F0D, {0x8A, 0x61, 0x27, 0xD3, 0x94, 0x0E, 0xB5, 0x7C}};

static const QebClassInfo s_TankGunPayloadInfo = {
    "TankGunPayload", 0,      sizeof(TankGunPayload), &CLSID_TankGunPayload, &g_GameUnit, 0, 0, 0,
    nullptr,          nullptr};
XEntityClass TankGunPayload::c_class(&s_TankGunPayloadInfo, &MissilePayload::c_class,
                                     &QebCreateTracked<TankGunPayload>, kCategoryEntity, nullptr);

bool TankGunPayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  MissilePayload::Collide(pOther, iDirection);
  if (IsArmed() || pOther == nullptr || !pOther->OwnsCollisionID(GetLauncherCollisionID())) return true;
  // Only a shell that has not moved yet this tick is inside its tank.
  const CollisionVec2 p = GetLegacyPosition();
  const Vec2& start = GetPrevPositionRef();
  if (std::fabs(p.x - start.x) >= 1e-9f || std::fabs(p.y - start.y) >= 1e-9f) return true;
  const CollisionVec2 v = GetVelocity();
  const float fLen = std::sqrt(v.x * v.x + v.y * v.y);
  if (!(fLen > 0.0f)) {
    QebAssertFailed("TankGunPayload", __LINE__, "x * x + y * y != 0.0f");
    return true;
  }
  const float dx = v.x / fLen, dy = v.y / fLen;
  float x = p.x + dx, y = p.y + dy;
  // One unit at a time along the flight while still in the launcher, never
  // further than the shell would fly this tick.
  for (PhysicsEntity* pAt = QueryCollisionAt(x, y);
       pAt != nullptr && pAt->OwnsCollisionID(GetLauncherCollisionID()) &&
       std::sqrt((x - p.x) * (x - p.x) + (y - p.y) * (y - p.y)) < fLen;
       pAt = QueryCollisionAt(x, y)) {
    x += dx;
    y += dy;
  }
  SetLegacyPositionXY(x, y);
  return true;
}
