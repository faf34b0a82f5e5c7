// The creature the creature fuzz targets drive: set up once per process on
// the shared physics world, team 0, at x 200, with 100 health.
#pragma once

#include "game/app/GameOptions.h"
#include "game/creatures/Zarn.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

inline Zarn* ZarnFuzzMakeCreature() {
  QebAssertCapture capture;
  GameOptions::Create();
  physics_world_test::SharedMixedWorld();
  Zarn* p = new Zarn;
  p->AddRef();
  p->Initialize();
  p->SetUp(0, 0, 0, 200.0f, 0.0f);
  p->SetMaxHealth(100);
  p->SetHealth(100);
  return p;
}
