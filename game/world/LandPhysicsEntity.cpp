/*
 * Registers the landscape with the physics as a fixed entity and declines each contact, whatever
 * the mover or direction.
 */
#include "game/world/LandPhysicsEntity.h"

#include "game/tasktree/GameUnit.h"
#include "game/world/CollisionMasks.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_LandPhysicsEntityInfo = {"LandPhysicsEntity", 0, sizeof(LandPhysicsEntity),
                                                     &CLSID_LandPhysicsEntity, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass LandPhysicsEntity::c_class(&s_LandPhysicsEntityInfo, &PhysicsEntity::c_class,
                                        &QebCreateTracked<LandPhysicsEntity>, kCategoryEntity, nullptr);

void LandPhysicsEntity::Initialize() {
  SetUp();
  PhysicsEntity::Initialize();
  SetTaskTypeAndMask(TaskType_Land, CollisionMask_Landscape);
  ValidateSetUp();
  // Asks for a move to the origin, where the land belongs; a refusal is reported, but set-up still
  // continues.
  if (!MoveIfFree({0.0f, 0.0f})) QebAssertFailed("LandPhysicsEntity", __LINE__, "0");
  SetPhysicsSuspended(true);
  SetPhysicsEnabled(true);
}

bool LandPhysicsEntity::CollideWithEntity(PhysicsEntity*, int32_t, bool bPush) {
  // A push is reported as an error, yet the answer stays false.
  if (bPush) QebAssertFailed("LandPhysicsEntity", __LINE__, "!bOverriddenPush");
  return false;
}
