// The whole landscape as one physics entity: the single member of the land
// list, with the landscape mask at legacy (0, 0). It never moves, never
// takes momentum and the physics step skips it; queries still see it.
#pragma once

#include "game/world/PhysicsEntity.h"

inline constexpr GUID CLSID_LandPhysicsEntity = {
    0xB1B2609D, 0xBBC3, 0x4459, {0x98, 0xBF, 0xAD, 0x41, 0xC7, 0x36, 0x22, 0x6B}};

class LandPhysicsEntity : public PhysicsEntity {
  QEB_DECLARE_CLASS_RECORD(LandPhysicsEntity, XEntityClass)

 public:
  LandPhysicsEntity() = default;
  void Initialize() override;
  CollisionVec2 GetLegacyPosition() override { return {}; }
  CollisionVec2 GetLastTickPosition() override { return {}; }
  CollisionVec2 GetTwoTicksAgoPosition() override { return {}; }
  CollisionVec2 GetVelocity() override { return {}; }
  CollisionVec2 GetWorldVelocity() override { return {}; }
  CollisionVec2 GetMagnetPush() override { return {}; }
  // A contact with the land always ends in the mover's own bounce.
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override;
};
