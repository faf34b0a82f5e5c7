// The base of the AI's path planners: a planner turns a goal into a
// sequence of commands that the move commands read.
#pragma once

#include <cstdint>

class AIPathPlanner {
 public:
  virtual ~AIPathPlanner() = default;
  virtual bool Plan(int32_t, int32_t, int32_t, int32_t) { return true; }
  virtual bool Step(bool& bFound) {
    bFound = false;
    return true;
  }
  virtual bool BuildPath() { return false; }
};
