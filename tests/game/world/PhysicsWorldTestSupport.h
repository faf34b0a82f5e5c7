// A physics manager made the main instance, with the masks cut from a fully
// set picture, and test entities placed in it; torn down in order.
#pragma once

#include <memory>
#include <vector>

#include "game/world/CollisionMasks.h"
#include "game/world/LandPhysicsEntity.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace physics_world_test {

class WorldTestEntity : public PhysicsEntity {
 public:
  // Registers, sets up and activates collision at a legacy point.
  void Place(int32_t iType, int32_t iMask, float x, float y, uint32_t uTypeMask) {
    Initialize();
    SetUp();
    SetTaskTypeAndMask(iType, iMask);
    SetCollisionTypeMask(static_cast<int32_t>(uTypeMask));
    SetLegacyPositionXY(x, y);
    SetPositionXY(x, -y);
    SaveLastMotion();
    SetPhysicsEnabled(true);
    ValidateSetUp();
  }
  PhysicsMan* GetPhysicsMan() override {
    if (m_pRunLog != nullptr) m_pRunLog->push_back(this);
    return PhysicsEntity::GetPhysicsMan();
  }
  // Puts the entity to rest, as the physics step does when it lands.
  void SetLanded(int32_t iLanded) { m_PhysLd.m_Landed = iLanded; }
  // Test entities can hang on a rope, as creatures do.
  RopePoint* GetRopeData() override { return m_RopeData; }
  const RopePoint* GetRopeDataConst() const override { return m_RopeData; }
  std::vector<PhysicsEntity*>* m_pRunLog = nullptr;
  RopePoint m_RopeData[kMaxRopePoints] = {};
};

class PhysicsWorld {
 public:
  PhysicsWorld() {
    m_pMasks = new CollisionMasks;
    CollisionMasks::Picture picture;
    picture.iWidth = 1024;
    picture.iHeight = 64;
    picture.pixels.assign(1024u * 64u, 1u);
    m_pMasks->BuildMasks(CollisionMasks::MakeOneBitPicture(picture));
    m_pMan = new PhysicsMan;
    m_pMan->Initialize();
    PhysicsMan::SetMainInstance(m_pMan.Get());
  }
  ~PhysicsWorld() {
    m_Entities.clear();
    m_pLandEntity = nullptr;
    m_pMan->OnRemoved();
    m_pMan = nullptr;
    m_pMasks = nullptr;
  }
  WorldTestEntity* Add(int32_t iType, int32_t iMask, float x, float y, uint32_t uTypeMask = 0) {
    QebPtr<WorldTestEntity> p = new WorldTestEntity;
    p->Place(iType, iMask, x, y, uTypeMask);
    m_Entities.push_back(p);
    return p.Get();
  }
  // Six entities of five types in a row, 20 units apart.
  void AddMixedRow() {
    const int32_t kTypes[] = {TaskType_Zarn, TaskType_Crate, TaskType_Mine, TaskType_Crate, TaskType_Weapon,
                              TaskType_Giblet};
    for (int32_t i = 0; i < 6; ++i)
      Add(kTypes[i], CollisionMask_SmallBox, static_cast<float>(i) * 20.0f, 0.0f, 0xFFFFFFFFu);
  }
  // The land entity, through which entities meet the land state.
  void AddLandEntity() {
    m_pLandEntity = new LandPhysicsEntity;
    m_pLandEntity->Initialize();
  }
  PhysicsMan& Man() { return *m_pMan; }

  QebAssertCapture m_Asserts;
  QebPtr<CollisionMasks> m_pMasks;
  QebPtr<PhysicsMan> m_pMan;
  std::vector<QebPtr<WorldTestEntity>> m_Entities;
  QebPtr<LandPhysicsEntity> m_pLandEntity;
};

// One world of a mixed row that lives for the whole program (the fuzz
// targets restore blocks into it run after run).
inline PhysicsWorld& SharedMixedWorld() {
  static PhysicsWorld* s_pWorld = [] {
    auto* pWorld = new PhysicsWorld;
    pWorld->AddMixedRow();
    return pWorld;
  }();
  return *s_pWorld;
}

}  // namespace physics_world_test
