// Scalar routines of the math library: the fast sine/cosine pair, the
// table-seeded inverse square root, small determinants, tolerance tests and
// a family of polynomial approximations.
//
// Conventions shared by all math types: matrices are stored row by row,
// points and directions are row vectors multiplied on the left (p' = p * M),
// the translation of a 4x4 matrix is its fourth row, angles are radians.
#pragma once

#include <cstdint>
#include <cstring>

namespace XMath {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;

// Phase steps per radian: 65536 steps per turn.
constexpr float kPhasePerRadian = 10430.378f;
// Radians per phase step, the float nearest to 2 pi / 65536.
constexpr float kRadianPerPhase = 9.58738e-5f;

// The seed table of InvSqrt (128 entries) and the recipe that defines it:
// entry i is the top eight mantissa bits of 1/sqrt(f), rounded, where f is the
// float with the bit pattern (i | 0x1F80) << 17; entry 64 is 255.
extern const uint8_t g_InvSqrtSeeds[128];
inline const uint8_t* GetInvSqrtTable() noexcept { return g_InvSqrtSeeds; }
uint8_t ComputeInvSqrtSeed(uint32_t uIndex) noexcept;
// Checks the built-in table against the recipe; true when they agree.
bool VerifyInvSqrtTable() noexcept;

constexpr float Determinant2(float a, float b, float c, float d) noexcept { return a * d - b * c; }
constexpr float Determinant3(float a, float b, float c, float d, float e, float f, float g, float h,
                             float i) noexcept {
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

inline bool IsNearlyEqual(float a, float b, float fTolerance) noexcept {
  const float d = a - b;
  return (d < 0.0f ? -d : d) < fTolerance;
}
inline bool IsNearlyZero(float a, float fTolerance) noexcept { return (a < 0.0f ? -a : a) < fTolerance; }

// Polynomial approximations without range reduction (x in radians where an
// angle is meant). The Phase forms take a phase word as FastSinCos makes it.
float FastSin(float x) noexcept;
float FastCos(float x) noexcept;
float FastTan(float x) noexcept;
float FastTanPrecise(float x) noexcept;
float FastAcos(float x) noexcept;
float FastAsin(float x) noexcept;
float FastAtan(float x) noexcept;
float FastAtanPrecise(float x) noexcept;
float FastAtanRational(float x) noexcept;
float PhaseCos(int32_t nPhase) noexcept;
float PhaseSin(int32_t nPhase) noexcept;
float PhaseSinNegated(int32_t nPhase) noexcept;

// The 16-bit phase of an angle as FastSinCos computes it (32768 stands for
// angle 0): the scaled angle truncated towards zero, low 16 bits. Angles
// whose scaled value leaves the 64-bit range give 0.
inline uint32_t AngleToPhase(float angle) noexcept {
  const float v = (angle + kPi) * kPhasePerRadian;
  if (!(v > -9.2e18f && v < 9.2e18f)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFFFFu;
}

namespace Detail {
// S(t) and C(t) of the phase routines.
inline float PolyS(float t) noexcept {
  const float t2 = t * t;
  return t * (1.0f - 0.16605f * t2 + 0.00761f * t2 * t2);
}
inline float PolyC(float t) noexcept {
  const float t2 = t * t;
  return 1.0f - 0.4967f * t2 + 0.03705f * t2 * t2;
}
}  // namespace Detail

// Sine and cosine of any angle whose scaled phase fits in 32 bits, from a
// 16-bit phase and two short polynomials. Absolute error below 1.3e-3.
inline void FastSinCos(float angle, float* pSin, float* pCos) noexcept {
  const int32_t d = static_cast<int32_t>(AngleToPhase(angle)) - 32768;
  const int32_t a = d < 0 ? -d : d;
  // Quarter turns beyond the first swap the polynomials and negate the
  // cosine; both polynomials are evaluated and the results selected by bit
  // masks, so the routine has no data-dependent branch.
  const uint32_t uUpper = 0u - static_cast<uint32_t>(a >= 16384);
  const float t = static_cast<float>(a - static_cast<int32_t>(uUpper & 16384u)) * kRadianPerPhase;
  const float ps = Detail::PolyS(t);
  const float pc = Detail::PolyC(t);
  uint32_t uS, uC;
  std::memcpy(&uS, &ps, 4);
  std::memcpy(&uC, &pc, 4);
  const uint32_t uSinSign = static_cast<uint32_t>(d < 0) << 31;
  const uint32_t uSin = ((uC & uUpper) | (uS & ~uUpper)) ^ uSinSign;
  const uint32_t uCos = ((uS ^ 0x80000000u) & uUpper) | (uC & ~uUpper);
  std::memcpy(pSin, &uSin, 4);
  std::memcpy(pCos, &uCos, 4);
}

// 1 / sqrt(x) from an 8-bit seed table and two Newton steps (relative error
// about 1e-7). Results for zero, negative, denormal or infinite x are not
// meaningful.
inline float InvSqrt(float x) noexcept {
  uint32_t b;
  std::memcpy(&b, &x, 4);
  const uint32_t e = (b >> 23) & 0xFFu;
  const uint32_t seed = (((380u - e) << 22) & 0xFF800000u) | (uint32_t(g_InvSqrtSeeds[(b >> 17) & 0x7Fu]) << 15);
  float y;
  std::memcpy(&y, &seed, 4);
  y = (3.0f - y * y * x) * y * 0.5f;
  y = (3.0f - y * y * x) * y * 0.5f;
  return y;
}

}  // namespace XMath
