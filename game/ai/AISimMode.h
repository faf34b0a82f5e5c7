// The AI simulation modes: how many simulations are in use, whether they
// use phantoms and whether their jobs may run on the game job pool.
#pragma once

#include <cstdint>

enum class AISimMode : int32_t {
  kTraversal = 0,
  kShot = 1,
  kLegacy = 2,
  kInvalid = 3,
};
