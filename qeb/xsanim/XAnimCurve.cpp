#include "qeb/xsanim/XAnimCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "qeb/xsanim/XAnimClipLibrary.h"

namespace XAnimCurveImpl {

constexpr float kOneThird = 0.33333334f;
constexpr float kTwoThirds = 0.6666667f;
constexpr float kFourThirds = 1.3333334f;
// The slope of a tangent with no time extent.
constexpr float kVerticalSlope = 5729578.0f;
// Brent's method converges in a few dozen steps; a bad bracket must not
// loop for ever.
constexpr int kMaxBrentSteps = 100;

float Poly(const float* c, int32_t m, float x) {
  float v = c[m];
  for (int32_t i = m - 1; i >= 0; --i) v = v * x + c[i];
  return v;
}

// Bracketed root of the polynomial between a and b (fa, fb of opposite
// signs): inverse quadratic interpolation, secant and bisection.
float Brent(const float* pc, int32_t m, float a, float b, float fa, float fb) {
  const float eps = XAnimCurve::Epsilon();
  if (std::fabs(fa) <= eps) return a;
  if (std::fabs(fb) <= eps) return b;
  float c = a;
  float fc = fa;
  float d = b - a;
  float e = d;
  for (int iStep = 0; iStep < kMaxBrentSteps; ++iStep) {
    if ((fb > 0.0f) == (fc > 0.0f)) {
      c = a;
      fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b;
      b = c;
      c = a;
      fa = fb;
      fb = fc;
      fc = fa;
    }
    const float tol = 2.0f * eps * std::fabs(b);
    const float half = 0.5f * (c - b);
    if (std::fabs(half) <= tol || std::fabs(fb) <= eps) return b;
    if (std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb)) {
      d = e = half;
    } else {
      const float s = fb / fa;
      float p;
      float q;
      if (a == c) {
        p = 2.0f * half * s;
        q = 1.0f - s;
      } else {
        const float qa = fa / fc;
        const float r = fb / fc;
        p = s * (2.0f * half * qa * (qa - r) - (b - a) * (r - 1.0f));
        q = (qa - 1.0f) * (r - 1.0f) * (s - 1.0f);
      }
      if (p > 0.0f)
        q = -q;
      else
        p = -p;
      if (2.0f * p < std::fmin(3.0f * half * q - std::fabs(tol * q), std::fabs(e * q))) {
        e = d;
        d = p / q;
      } else {
        d = e = half;
      }
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (half > 0.0f ? tol : -tol);
    fb = Poly(pc, m, b);
  }
  return b;
}

// Bezier values (a, b, c, d) in the power basis.
void ToPower(float a, float b, float c, float d, float* pOut) {
  pOut[0] = a;
  pOut[1] = 3.0f * (b - a);
  pOut[2] = 3.0f * (c - 2.0f * b + a);
  pOut[3] = d - 3.0f * c + 3.0f * b - a;
}

// Keeps the time curve of a weighted segment increasing.
void MakeMonotonic(float& ta, float& tb) {
  const float eps = XAnimCurve::Epsilon();
  float tc = 1.0f - tb;
  if (ta < 0.0f) ta = 0.0f;
  if (tc < 0.0f) tc = 0.0f;
  if ((ta > 1.0f || tc > 1.0f) && ta * (ta - 2.0f + tc) + tc * (tc - 2.0f) + 1.0f + eps > 0.0f) {
    if (ta + eps >= kFourThirds) {
      ta = kFourThirds - eps;
      tc = kOneThird - eps;
    } else {
      const float q = ta - 2.0f;
      const float w = static_cast<float>(
          std::sqrt(static_cast<double>(q * q) - 4.0 * static_cast<double>((ta - 1.0f) * (ta - 1.0f))));
      if (tc + eps > (w - q) / 2.0f)
        tc = (w - q) / 2.0f - eps;
      else if (tc < (-q - w) / 2.0f + eps)
        tc = (-q - w) / 2.0f + eps;
    }
  }
  tb = 1.0f - tc;
}

void SetUpHermite(AnimCurveSegment& s, const float* x, const float* y) {
  s.fX0 = x[0];
  s.fX3 = x[3];
  const float m1 = x[1] == x[0] ? kVerticalSlope : (y[1] - y[0]) / (x[1] - x[0]);
  const float m2 = x[3] == x[2] ? kVerticalSlope : (y[3] - y[2]) / (x[3] - x[2]);
  const float dx = x[3] - x[0];
  const float dy = y[3] - y[0];
  const float d1 = m1 * dx;
  const float d2 = m2 * dx;
  s.afTime[3] = (d1 + d2 - 2.0f * dy) / (dx * dx * dx);
  s.afTime[2] = (3.0f * dy - 2.0f * d1 - d2) / (dx * dx);
  s.afTime[1] = m1;
  s.afTime[0] = y[0];
}

float EvaluateHermite(const AnimCurveSegment& s, float t) {
  const float d = t - s.fX0;
  return ((s.afTime[3] * d + s.afTime[2]) * d + s.afTime[1]) * d + s.afTime[0];
}

// False when the segment has no time extent (nothing set up).
bool SetUpWeighted(AnimCurveSegment& s, float* x, float* y) {
  if (x[3] == x[0]) return false;
  const float fSpan = x[3] - x[0];
  float ta = (x[1] - x[0]) / fSpan;
  float tb = (x[2] - x[0]) / fSpan;
  s.bLinear = ta == kOneThird && tb == kTwoThirds;
  const float oa = ta;
  const float ob = tb;
  if (ta < 0.0f) ta = 0.0f;
  if (tb > 1.0f) tb = 1.0f;
  if (ta > 1.0f || tb < -1.0f) MakeMonotonic(ta, tb);
  if (ta != oa) {
    x[1] = x[0] + ta * fSpan;
    if (oa != 0.0f) y[1] = y[0] + (y[1] - y[0]) * ta / oa;
  }
  if (tb != ob) {
    x[2] = x[0] + tb * fSpan;
    if (ob != 1.0f) y[2] = y[3] - (y[3] - y[2]) * (1.0f - tb) / (1.0f - ob);
  }
  s.fX0 = x[0];
  s.fX3 = x[3];
  ToPower(0.0f, ta, tb, 1.0f, s.afTime);
  ToPower(y[0], y[1], y[2], y[3], s.afValue);
  return true;
}

float EvaluateWeighted(const AnimCurveSegment& s, float t) {
  float u;
  if (t == s.fX0)
    u = 0.0f;
  else if (t == s.fX3)
    u = 1.0f;
  else
    u = (t - s.fX0) / (s.fX3 - s.fX0);
  float p = u;
  if (!s.bLinear) {
    float c[4] = {s.afTime[0] - u, s.afTime[1], s.afTime[2], s.afTime[3]};
    float afRoots[3];
    p = XAnimCurve::FindRoots(c, 3, 0.0f, true, 1.0f, true, afRoots) == 1 ? afRoots[0] : 0.0f;
  }
  return Poly(s.afValue, 3, p);
}

// The Bezier points of the segment from key p to key q, times and values.
void SegmentPoints(const XAnimKey& p, const XAnimKey& q, float (&x)[4], float (&y)[4]) {
  x[0] = p.fTime;
  x[1] = p.fTime + p.fOutTanX * kOneThird;
  x[2] = q.fTime - q.fInTanX * kOneThird;
  x[3] = q.fTime;
  y[0] = p.fValue;
  y[1] = p.fValue + p.fOutTanY * kOneThird;
  y[2] = q.fValue - q.fInTanY * kOneThird;
  y[3] = q.fValue;
}

// The plain (unweighted or step) segment from key i - 1 to key i, kept in
// the cache, its cubic set up here unless given; false for a weighted
// segment, which is not kept.
bool CacheSegment(const XAnimChannelRecord& ch, int32_t i, AnimCurveCache& c,
                  const AnimCurveSegment* pSetUp = nullptr) {
  const XAnimKey& p = ch.keys[static_cast<size_t>(i - 1)];
  const XAnimKey& q = ch.keys[static_cast<size_t>(i)];
  const bool bStep = p.fOutTanX == 0.0f && p.fOutTanY == 0.0f;
  if (!bStep && (ch.uFlags & XAnimChannelRecord::kIsWeighted)) return false;
  c.pKeys = ch.keys.data();
  c.pKeysEnd = std::to_address(ch.keys.end());
  c.bStep = bStep;
  c.bOwnStart = i == 1 || ch.keys[static_cast<size_t>(i - 2)].fTime < p.fTime;
  c.fX0 = p.fTime;
  c.fX3 = q.fTime;
  c.fValue0 = p.fValue;
  if (!bStep) {
    AnimCurveSegment s;
    if (!pSetUp) {
      float x[4], y[4];
      SegmentPoints(p, q, x, y);
      SetUpHermite(s, x, y);
      pSetUp = &s;
    }
    std::copy(std::begin(pSetUp->afTime), std::end(pSetUp->afTime), c.afTime);
  }
  return true;
}

// Inside the key range (or on a side whose infinity is constant). With a
// cache, a time in the kept segment is answered from it, and a segment
// found is kept: at its start time (a key's own time, which no other key
// shares) the key's value, within it the step value or the cubic, each as
// the search below gives it.
float EvaluateInside(const XAnimChannelRecord& ch, float t, AnimCurveSegment& s, AnimCurveCache* pCache = nullptr) {
  const XAnimKey* k = ch.keys.data();
  const int32_t n = static_cast<int32_t>(ch.keys.size());
  if (ch.uFlags & XAnimChannelRecord::kIsStatic) return k[0].fValue;
  float fKept = 0.0f;
  if (pCache && pCache->Answer(k, k + n, t, fKept)) return fKept;
  int32_t lo = 0;
  int32_t hi = n - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    if (t < k[mid].fTime) {
      hi = mid - 1;
    } else if (t > k[mid].fTime) {
      lo = mid + 1;
    } else {
      // On a key: the segment it starts is kept when its time is its own.
      if (pCache && mid + 1 < n && k[mid + 1].fTime > t && (mid == 0 || k[mid - 1].fTime < t))
        CacheSegment(ch, mid + 1, *pCache);
      return k[mid].fValue;
    }
  }
  if (lo == 0) return k[0].fValue;
  if (lo >= n) return k[n - 1].fValue;
  const XAnimKey& p = k[lo - 1];
  const XAnimKey& q = k[lo];
  s.bStep = p.fOutTanX == 0.0f && p.fOutTanY == 0.0f;
  if (s.bStep) {
    if (pCache) CacheSegment(ch, lo, *pCache);
    return p.fValue;
  }
  float x[4], y[4];
  SegmentPoints(p, q, x, y);
  if (ch.uFlags & XAnimChannelRecord::kIsWeighted) {
    // Keys sharing one time leave no span to solve over: the earlier value.
    return SetUpWeighted(s, x, y) ? EvaluateWeighted(s, t) : p.fValue;
  }
  s.bLinear = false;
  SetUpHermite(s, x, y);
  if (pCache) CacheSegment(ch, lo, *pCache, &s);
  return EvaluateHermite(s, t);
}

// Outside the keys on one side; an invalid mode holds the end value.
float EvaluateInfinity(const XAnimChannelRecord& ch, float t, bool bBefore, AnimCurveSegment& s,
                       AnimCurveCache* pCache = nullptr) {
  const XAnimKey& first = ch.keys.front();
  const XAnimKey& last = ch.keys.back();
  const float f = first.fTime;
  const float l = last.fTime;
  const float fRange = l - f;
  if (fRange == 0.0f) return first.fValue;
  const InfinityType eMode = bBefore ? ch.PreInfinity() : ch.PostInfinity();
  const float c = bBefore ? (f - t) / fRange : (t - l) / fRange;
  const float k = std::trunc(c);
  const float fOffset = std::fabs(c - k) * fRange;
  const float fCycles = std::fabs(k) + 1.0f;
  float fLocal;
  switch (eMode) {
    case kInfinityLinear:
      if (bBefore)
        return first.fInTanX == 0.0f ? first.fValue : first.fValue - (f - t) * first.fInTanY / first.fInTanX;
      return last.fOutTanX == 0.0f ? last.fValue : last.fValue + (t - l) * last.fOutTanY / last.fOutTanX;
    case kInfinityCycle:
    case kInfinityCycleRelative:
      fLocal = bBefore ? l - fOffset : f + fOffset;
      break;
    case kInfinityOscillate: {
      const bool bOdd = std::fmod(fCycles, 2.0f) != 0.0f;
      if (bOdd)
        fLocal = bBefore ? f + fOffset : l - fOffset;
      else
        fLocal = bBefore ? l - fOffset : f + fOffset;
      break;
    }
    default:
      return bBefore ? first.fValue : last.fValue;
  }
  const float v = EvaluateInside(ch, fLocal, s, pCache);
  if (eMode != kInfinityCycleRelative) return v;
  const float fRise = (last.fValue - first.fValue) * fCycles;
  return bBefore ? v - fRise : v + fRise;
}

bool KeyIsFinite(const XAnimKey& k) {
  return std::isfinite(k.fTime) && std::isfinite(k.fValue) && std::isfinite(k.fInTanX) &&
         std::isfinite(k.fInTanY) && std::isfinite(k.fOutTanX) && std::isfinite(k.fOutTanY);
}

// Whether the segment from key p to key q of one value holds that value
// all through, as EvaluateInside evaluates it.
bool SegmentIsLevel(const XAnimChannelRecord& ch, const XAnimKey& p, const XAnimKey& q) {
  if (!(p.fValue == q.fValue)) return false;
  if (p.fOutTanX == 0.0f && p.fOutTanY == 0.0f) return true;  // a step holds p's value
  if (p.fOutTanY != 0.0f || q.fInTanY != 0.0f) return false;
  // Weighted: every Bezier value is the keys' value. Hermite: a tangent
  // with no time extent (even one that rounds away against the key's
  // time) is taken as vertical.
  if (ch.uFlags & XAnimChannelRecord::kIsWeighted) return true;
  float x[4], y[4];
  SegmentPoints(p, q, x, y);
  return x[1] != x[0] && x[3] != x[2];
}

}  // namespace XAnimCurveImpl

namespace XAnimCurve {

bool IsConstant(const XAnimChannelRecord& rChannel) {
  using namespace XAnimCurveImpl;
  const std::vector<XAnimKey>& keys = rChannel.keys;
  if (keys.empty() || (rChannel.uFlags & XAnimChannelRecord::kIsStatic)) return true;
  for (const XAnimKey& k : keys)
    if (!KeyIsFinite(k)) return false;
  for (size_t i = 1; i < keys.size(); ++i)
    if (!SegmentIsLevel(rChannel, keys[i - 1], keys[i])) return false;
  // Cycles and oscillation repeat the keys, and a relative cycle rises by
  // the last key less the first: nothing. A linear side follows its end
  // key's tangent, level without a rise or without a time extent.
  const XAnimKey& first = keys.front();
  const XAnimKey& last = keys.back();
  if (rChannel.PreInfinity() == kInfinityLinear && first.fInTanX != 0.0f && first.fInTanY != 0.0f)
    return false;
  if (rChannel.PostInfinity() == kInfinityLinear && last.fOutTanX != 0.0f && last.fOutTanY != 0.0f)
    return false;
  return true;
}

float Epsilon() {
  static const float s_fEpsilon = [] {
    volatile float h = 1.0f;
    for (;;) {
      const volatile float fHalf = h * 0.5f;
      const volatile float fSum = 1.0f + fHalf;
      if (!(fSum > 1.0f)) break;
      h = fHalf;
    }
    return static_cast<float>(h);
  }();
  return s_fEpsilon;
}

namespace {
float EvaluateWith(const XAnimChannelRecord& rChannel, float fTime, AnimCurveSegment& rSegment,
                   AnimCurveCache* pCache) {
  using namespace XAnimCurveImpl;
  if (rChannel.keys.empty()) return 0.0f;
  if (rChannel.PreInfinity() != kInfinityConstant && fTime < rChannel.keys.front().fTime)
    return EvaluateInfinity(rChannel, fTime, true, rSegment, pCache);
  if (rChannel.PostInfinity() != kInfinityConstant && fTime > rChannel.keys.back().fTime)
    return EvaluateInfinity(rChannel, fTime, false, rSegment, pCache);
  return EvaluateInside(rChannel, fTime, rSegment, pCache);
}
}  // namespace

float Evaluate(const XAnimChannelRecord& rChannel, float fTime, AnimCurveSegment& rSegment) {
  return EvaluateWith(rChannel, fTime, rSegment, nullptr);
}

float Evaluate(const XAnimChannelRecord& rChannel, float fTime, AnimCurveSegment& rSegment, AnimCurveCache& rCache) {
  uint32_t uBits = 0;
  std::memcpy(&uBits, &fTime, sizeof uBits);
  float v = 0.0f;
  const XAnimKey* pBegin = rChannel.keys.data();
  const XAnimKey* pEnd = std::to_address(rChannel.keys.end());
  if (rCache.Recall(pBegin, pEnd, uBits, v)) return v;
  v = EvaluateWith(rChannel, fTime, rSegment, &rCache);
  rCache.Remember(pBegin, pEnd, uBits, v);
  return v;
}

int32_t FindRoots(const float* pCoeffs, int32_t m, float fLow, bool bLowClosed, float fHigh, bool bHighClosed,
                  float* pRoots) {
  using namespace XAnimCurveImpl;
  if (m < 0) return 0;
  if (m > 3) m = 3;
  const float eps = Epsilon();
  float c[4] = {};
  float fSum = 0.0f;
  for (int32_t i = 0; i <= m; ++i) {
    c[i] = pCoeffs[i];
    fSum += std::fabs(c[i]);
  }
  const float tol = (std::fabs(fLow) + std::fabs(fHigh)) * static_cast<float>(m + 1) * eps;
  if (fSum <= tol) return -1;
  for (int32_t i = 0; i <= m; ++i) c[i] /= fSum;
  while (m > 0 && std::fabs(c[m]) < tol) --m;
  if (m == 0) return 0;
  if (m == 1) {
    float r = -c[0] / c[1];
    const float fFrom = bLowClosed ? fLow - tol : fLow + tol;
    const float fTo = bHighClosed ? fHigh + tol : fHigh - tol;
    if (!(r >= fFrom && r <= fTo)) return 0;
    if (bLowClosed && r < fLow) r = fLow;
    if (bHighClosed && r > fHigh) r = fHigh;
    pRoots[0] = r;
    return 1;
  }
  float d[3] = {};
  for (int32_t i = 0; i < m; ++i) d[i] = static_cast<float>(i + 1) * c[i + 1];
  float afEnds[5];
  int32_t nCritical = FindRoots(d, m - 1, fLow, false, fHigh, false, afEnds + 1);
  if (nCritical < 0) nCritical = 0;
  afEnds[0] = fLow;
  afEnds[nCritical + 1] = fHigh;
  int32_t n = 0;
  auto add = [&](float r) {
    if (n > 0 && std::fabs(r - pRoots[n - 1]) <= tol)
      pRoots[n - 1] = 0.5f * (pRoots[n - 1] + r);
    else if (n < m)
      pRoots[n++] = r;
  };
  float fa = Poly(c, m, fLow);
  if (bLowClosed && std::fabs(fa) <= tol) add(fLow);
  for (int32_t i = 0; i <= nCritical; ++i) {
    const float a = afEnds[i];
    const float b = afEnds[i + 1];
    const float fb = Poly(c, m, b);
    if (std::fabs(fa) > tol && std::fabs(fb) > tol && (fa < 0.0f) != (fb < 0.0f))
      add(Brent(c, m, a, b, fa, fb));
    if (std::fabs(fb) <= tol && (i < nCritical || bHighClosed)) add(b);
    fa = fb;
  }
  return n;
}

}  // namespace XAnimCurve
