// A physics manager with a few entities of several types in its lists, for
// the restore fuzz targets: the world they restore into.
#pragma once

#include <memory>
#include <vector>

#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebPtr.h"

namespace physics_fuzz {

// A plain physics entity that Place takes from construction to a validated set-up in one call, so
// the world below can add entities with only a type and an x.
class FuzzEntity : public PhysicsEntity {
 public:
  void Place(int32_t iType, float x) {
    Initialize();
    SetUp();
    SetTaskTypeAndMask(iType, CollisionMask_SmallBox);
    SetCollisionTypeMask(-1);
    // The position comes before SaveLastMotion, so the motion saved is that of the final place.
    SetLegacyPositionXY(x, 0.0f);
    SaveLastMotion();
    SetPhysicsEnabled(true);
    ValidateSetUp();
  }
};

struct FuzzWorld {
  FuzzWorld() {
    pMasks = new CollisionMasks;
    CollisionMasks::Picture picture;
    picture.iWidth = 1024;
    picture.iHeight = 64;
    picture.pixels.assign(1024u * 64u, 1u);
    // Every pixel of the 1024 by 64 picture is set, and the masks are built before the first
    // entity asks for its small box.
    pMasks->BuildMasks(CollisionMasks::MakeOneBitPicture(picture));
    pMan = new PhysicsMan;
    pMan->Initialize();
    PhysicsMan::SetMainInstance(pMan.Get());
    const int32_t kTypes[] = {TaskType_Zarn, TaskType_Crate, TaskType_Mine, TaskType_Crate, TaskType_Weapon, TaskType_Giblet};
    for (int32_t i = 0; i < 6; ++i) {
      QebPtr<FuzzEntity> p = new FuzzEntity;
      // Entities stand 20 units apart on y = 0, from x = 0 to x = 100.
      p->Place(kTypes[i], static_cast<float>(i) * 20.0f);
      entities.push_back(p);
    }
  }
  QebPtr<CollisionMasks> pMasks;
  QebPtr<PhysicsMan> pMan;
  // Declared last, so the entities are released before the manager and the masks.
  std::vector<QebPtr<FuzzEntity>> entities;
};

}  // namespace physics_fuzz
