// A trackable that answers its 2-D position to every peek, for tests of
// what follows activities (the camera, the HUD's off-screen pointers).
#pragma once

#include <cstdint>

#include "game/tasktree/Trackable.h"

class PositionThing : public Trackable {
 public:
  PositionThing(float x, float y) : m_X(x), m_Y(y) {}
  void Peek(uint32_t, TrackableQuery& query, uint32_t) override { query.SetVector2(m_X, m_Y); }
  float m_X, m_Y;
};
