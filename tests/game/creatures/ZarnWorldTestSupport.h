// Creatures for tests and benchmarks: a rigid floor for the test physics
// world, a creature stood on whatever is below it, and the match of two
// teams of two that the creature manager builds its creatures from.
#pragma once

#include <cstdint>

#include "game/creatures/Zarn.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace zarn_world_test {

// Like the land: never takes a contact over, so a creature lands on it.
class RigidFloor : public physics_world_test::WorldTestEntity {
 public:
  bool CollideWithEntity(PhysicsEntity*, int32_t, bool) override { return false; }
};

// A floor (a wide box, 252 units wide around x) that never moves.
inline void AddFloor(physics_world_test::PhysicsWorld& world, float x, float y) {
  QebPtr<physics_world_test::WorldTestEntity> pFloor = new RigidFloor;
  pFloor->Place(TaskType_Crate, CollisionMask_WideBox, x, y, 0);
  pFloor->SetPhysicsSuspended(true);
  pFloor->SetCollisionActive(true);
  world.m_Entities.push_back(pFloor);
}

// A creature with 100 health set up at x and stood on the first thing of
// the type mask below y = 0 (within 200 units), its collision active.
template <class T>
QebPtr<T> MakeStandingZarn(int32_t iIndex, int32_t iTeam, int32_t iUnit, float x, int32_t iTypeMask) {
  QebPtr<T> p = new T;
  p->Initialize();
  p->SetUp(iIndex, iTeam, iUnit, x, 0.0f);
  p->SetMaxHealth(100);
  p->SetHealth(100);
  p->SetCollisionTypeMask(iTypeMask);
  float y = 0.0f;
  while (!p->IsBlockedAt(x, y + 1.0f) && y < 200.0f) y += 1.0f;
  p->SetLegacyPositionXY(x, y);
  p->SetCollisionActive(true);
  return p;
}

inline void OpenTwoTeamsOfTwo() {
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 2);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
}

}  // namespace zarn_world_test
