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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The limit of TruncToInt32 for world coordinates: far beyond any land grid,
// and small enough that sums of a few coordinates stay inside int32_t.
constexpr int32_t kCoordinateLimit = 16777216;

// A float truncated toward zero as static_cast<int32_t> does for values in
// range, held inside [-iLimit, iLimit]; NaN gives 0. (The cast itself is
// undefined for NaN and out-of-range values, which restored state or data
// can hold.)
inline int32_t TruncToInt32(float f, int32_t iLimit = INT32_MAX) noexcept {
  const float fLimit = static_cast<float>(iLimit);
  if (!(f == f)) return 0;
  if (f >= fLimit) return iLimit;
  if (f <= -fLimit) return -iLimit;
  return static_cast<int32_t>(f);
}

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

namespace Detail {
// The low 16 bits of a scaled angle truncated towards zero; 0 when the value
// leaves the 64-bit range or is not a number. With SSE2 the truncating
// conversion does the range test itself: it answers 0x8000000000000000 for
// such values, whose low bits are 0, and every float of magnitude 2^40 or
// more is a multiple of 65536, so both forms agree everywhere.
inline uint32_t ScaledToPhase(float v) noexcept {
#if defined(__SSE2__) && defined(__x86_64__)
  return static_cast<uint32_t>(_mm_cvttss_si64(_mm_set_ss(v))) & 0xFFFFu;
#else
  if (!(v > -9.2e18f && v < 9.2e18f)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFFFFu;
#endif
}

// S(t) and C(t) of the phase routines.
inline float PolyS(float t) noexcept {
  const float t2 = t * t;
  return t * (1.0f - 0.16605f * t2 + 0.00761f * t2 * t2);
}
inline float PolyC(float t) noexcept {
  const float t2 = t * t;
  return 1.0f - 0.4967f * t2 + 0.03705f * t2 * t2;
}

#if defined(__SSE2__)
// FastSinCos evaluates S and C side by side, lane 0 giving the sine and lane
// 1 the cosine. Both polynomials have the form m * ((1 - k1 t2) + (k2 t2) t2)
// with m = t for S and 1 for C, and every sign the routine applies is a sign
// of m (a product with -t or -1 is exactly the negated product). So the four
// cases (first quarter turn or beyond, d >= 0 or d < 0) differ only in
// constants: each row holds the lanes' k1 and k2, the mask that keeps t in
// the lane whose m is t, and the bits ORed into m (1.0, -1.0, or the sign
// bit that turns t into -t). Every lane performs exactly the operations of
// PolyS or PolyC, in their order, so the results are bit for bit theirs.
struct alignas(16) SinCosLanes {
  float k1[4];
  float k2[4];
  uint32_t tMask[4];
  uint32_t mBits[4];
};
inline constexpr uint32_t kSinCosAll = 0xFFFFFFFFu, kSinCosOne = 0x3F800000u, kSinCosMinusOne = 0xBF800000u,
                          kSinCosSign = 0x80000000u;
// Row index: bit 0 set beyond the first quarter turn, bit 1 set for d < 0.
inline constexpr SinCosLanes kSinCosLanes[4] = {
    {{0.16605f, 0.4967f, 0.0f, 0.0f}, {0.00761f, 0.03705f, 0.0f, 0.0f}, {kSinCosAll, 0, 0, 0},
     {0, kSinCosOne, 0, 0}},  // sin S, cos C
    {{0.4967f, 0.16605f, 0.0f, 0.0f}, {0.03705f, 0.00761f, 0.0f, 0.0f}, {0, kSinCosAll, 0, 0},
     {kSinCosOne, kSinCosSign, 0, 0}},  // sin C, cos -S
    {{0.16605f, 0.4967f, 0.0f, 0.0f}, {0.00761f, 0.03705f, 0.0f, 0.0f}, {kSinCosAll, 0, 0, 0},
     {kSinCosSign, kSinCosOne, 0, 0}},  // sin -S, cos C
    {{0.4967f, 0.16605f, 0.0f, 0.0f}, {0.03705f, 0.00761f, 0.0f, 0.0f}, {0, kSinCosAll, 0, 0},
     {kSinCosMinusOne, kSinCosSign, 0, 0}},  // sin -C, cos -S
};
#endif
}  // namespace Detail

// The 16-bit phase of an angle as FastSinCos computes it (32768 stands for
// angle 0): the scaled angle truncated towards zero, low 16 bits. Angles
// whose scaled value leaves the 64-bit range give 0.
inline uint32_t AngleToPhase(float angle) noexcept { return Detail::ScaledToPhase((angle + kPi) * kPhasePerRadian); }

// Sine and cosine of any angle whose scaled phase fits in 32 bits, from a
// 16-bit phase and two short polynomials. Absolute error below 1.3e-3.
// The routine has no data-dependent branch.
inline void FastSinCos(float angle, float* pSin, float* pCos) noexcept {
  const int32_t d = static_cast<int32_t>(AngleToPhase(angle)) - 32768;
  const int32_t a = d < 0 ? -d : d;
  // Quarter turns beyond the first swap the polynomials and negate the
  // cosine; the sine is negated for negative d.
  const uint32_t uUpper = static_cast<uint32_t>(a >= 16384);
  const float t = static_cast<float>(a - static_cast<int32_t>(uUpper << 14)) * kRadianPerPhase;
  const uint32_t uSinSign = static_cast<uint32_t>(d < 0) << 31;
#if defined(__SSE2__)
  const Detail::SinCosLanes& L = Detail::kSinCosLanes[uUpper | (uSinSign >> 30)];
  const __m128 vt = _mm_set1_ps(t);
  const __m128 vt2 = _mm_mul_ps(vt, vt);
  __m128 q = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_mul_ps(_mm_load_ps(L.k1), vt2));
  q = _mm_add_ps(q, _mm_mul_ps(_mm_mul_ps(_mm_load_ps(L.k2), vt2), vt2));
  const __m128 m = _mm_or_ps(_mm_and_ps(vt, _mm_load_ps(reinterpret_cast<const float*>(L.tMask))),
                             _mm_load_ps(reinterpret_cast<const float*>(L.mBits)));
  const __m128 r = _mm_mul_ps(q, m);
  _mm_store_ss(pSin, r);
  _mm_store_ss(pCos, _mm_shuffle_ps(r, r, _MM_SHUFFLE(1, 1, 1, 1)));
#else
  const float ps = Detail::PolyS(t);
  const float pc = Detail::PolyC(t);
  uint32_t uS, uC;
  std::memcpy(&uS, &ps, 4);
  std::memcpy(&uC, &pc, 4);
  const uint32_t uSin = (uUpper ? uC : uS) ^ uSinSign;
  const uint32_t uCos = uUpper ? (uS ^ 0x80000000u) : uC;
  std::memcpy(pSin, &uSin, 4);
  std::memcpy(pCos, &uCos, 4);
#endif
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
