// A logical random value taken once at a fixed point of the logic and used
// later (for example on a worker thread), so that the draw order of the
// logical generator never depends on when the value is used.
#pragma once

#include <cstdint>

class XRandomLatch {
 public:
  XRandomLatch() = default;

  // When empty, draws a logical random float in [0, 1) and marks the latch
  // ready; true when it drew. Only during a logical update.
  bool Update();
  // When empty, holds a value drawn elsewhere (from a stream of the
  // caller's own, off the logic thread) and marks the latch ready; true
  // when it took the value.
  bool Fill(float fValue);
  // The value; empties the latch. Reports 'bReady && "Update not been
  // called, or already used"' when empty.
  float Take();
  // n times the value, truncated; empties the latch.
  uint32_t TakeIndex(uint32_t n);
  uint32_t TakeInt(uint32_t n) { return TakeIndex(n); }
  bool IsReady() const { return bReady; }

 private:
  bool bReady = false;
  float m_fValue = 0.0f;
};
