// The classes an AI simulation builds through the class registry (its
// state, its physics manager and its phantoms), registered once for tests
// that make simulations without the program's start-up.
#pragma once

#include <utility>

#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIPhantomZarn.h"
#include "game/ai/AISimulationState.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/Qebmo.h"

namespace ai_sim_test {

inline void RegisterSimulationClasses() {
  const std::pair<const GUID*, QebClass*> kClasses[] = {
      {&CLSID_AISimulationState, &AISimulationState::c_class},
      {&CLSID_PhysicsMan, &PhysicsMan::c_class},
      {&CLSID_AIPhantomZarn, &AIPhantomZarn::c_class},
      {&CLSID_AIPayloadMan, &AIPayloadMan::c_class},
  };
  for (const auto& c : kClasses)
    if (Qebmo::GetInstance()->FindClass(*c.first) == nullptr) Qebmo::GetInstance()->RegisterClass(c.second);
}

}  // namespace ai_sim_test
