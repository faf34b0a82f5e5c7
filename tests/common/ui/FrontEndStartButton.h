// What the shipped front-end scene's start button shows at a time of its
// "ON CREATE" timeline: up from 1200 to 800 and from clear to opaque over 0
// to 40, then down to half over 40 to 70 and back over 70 to 100, where the
// timeline goes back to 40. Read by the scene's own test and by the program
// test that plays it.
#pragma once

namespace frontendtest {

struct StartButtonState {
  float fX, fY, fAlpha;
};

inline StartButtonState StartButtonAt(float t) {
  if (t <= 40.0f) return {720.0f, 1200.0f - 10.0f * t, t / 40.0f};
  if (t <= 70.0f) return {720.0f, 800.0f, 1.0f - 0.5f * (t - 40.0f) / 30.0f};
  return {720.0f, 800.0f, 0.5f + 0.5f * (t - 70.0f) / 30.0f};
}

}  // namespace frontendtest
