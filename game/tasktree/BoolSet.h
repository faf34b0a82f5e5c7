// A set of 32 flags addressed by number, and small shared helpers.
#pragma once

#include <cmath>
#include <cstdint>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

class BoolSet {
 public:
  bool IsSet(uint32_t BoolId) const {
    QEB_ASSERT((BoolId < 32) && "Boolset ID value too high");
    return (m_Bits >> (BoolId & 31u)) & 1u;
  }
  void Set(uint32_t BoolId, bool bValue) {
    QEB_ASSERT((BoolId < 32) && "Boolset ID value too high");
    const uint32_t uMask = 1u << (BoolId & 31u);
    m_Bits = bValue ? (m_Bits | uMask) : (m_Bits & ~uMask);
  }
  uint32_t GetBits() const { return m_Bits; }
  void SetBits(uint32_t uBits) { m_Bits = uBits; }

 private:
  uint32_t m_Bits = 0;
};
static_assert(sizeof(BoolSet) == 4);

inline float ClampFloat(float fValue, float fMin, float fMax) {
  if (fValue < fMin) return fMin;
  if (fValue > fMax) return fMax;
  return fValue;
}

inline constexpr float kTwoPi = 6.2831855f;

// Angles in turns (one turn is 360 degrees).
// The engine's own transcendentals, so that every machine gets the same bits.
inline float AtanTurns(float x) { return static_cast<float>(XMath::Atan(static_cast<double>(x)) / kTwoPi); }
inline float DirectionTurns(float x, float y) {
  return static_cast<float>(XMath::Atan2(static_cast<double>(y), static_cast<double>(x)) / kTwoPi);
}
inline float Length2(float x, float y) {
  return static_cast<float>(XMath::Sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y));
}
// Divides both components by the length; returns the length.
inline float Normalise2(float& x, float& y) {
  const float fLength = Length2(x, y);
  x /= fLength;
  y /= fLength;
  return fLength;
}
