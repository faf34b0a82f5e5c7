/*
 * Computes the trigonometric functions, their inverses, exponential, logarithm, power and
 * remainder in double, and offers the same for float. Sin, Cos, SinCos and Tan pass through
 * Reduce, which yields a quadrant and a small remainder for the two kernels. Asin and Acos go
 * through Atan2, which relies on Atan, and Pow falls back on Exp and Log. NaN, infinities and
 * other special inputs are dealt with before the polynomials, which hold only for reduced
 * arguments. No state is kept between calls.
 */
#include "qeb/xmath/XTranscendental.h"

#include <cmath>
#include <cstdint>
#include <limits>

// Every routine below reduces its argument exactly (or with a tracked low
// part) and evaluates a fixed polynomial. Only IEEE-754 basic operations and
// the exact helpers frexp, ldexp, floor and copysign are used, so the results
// do not depend on the C library.

namespace {

// pi/2 split so that n * kPio2_1 and n * kPio2_2 are exact for n < 2^20.
constexpr double kPio2_1 = 0x1.921fb54400000p+0;
constexpr double kPio2_2 = 0x1.0b4611a600000p-34;
// Holds the bits of pi/2 below the first two parts. Its product with n is rounded, but at that
// size the error no longer matters.
constexpr double kPio2_3 = 0x1.3198a2e037073p-69;
constexpr double kInvPio2 = 0x1.45f306dc9c883p-1;
// The nearest double to pi/2 and the remainder it drops; adding the low part to a smaller term
// first recovers bits that one constant would lose.
constexpr double kPio2Hi = 0x1.921fb54442d18p+0;
constexpr double kPio2Lo = 0x1.1a62633145c07p-54;
constexpr double kPiHi = 0x1.921fb54442d18p+1;
constexpr double kPiLo = 0x1.1a62633145c07p-53;
constexpr double kPio4 = 0x1.921fb54442d18p-1;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kReduceLimit = 1.6e6;  // below 2^20 * pi/2

// ln 2 split so that k * kLn2Hi is exact for |k| < 2^21.
constexpr double kLn2Hi = 0x1.62e42ff000000p-1;
// Negative because kLn2Hi is rounded up past ln 2.
constexpr double kLn2Lo = -0x1.718432a1b0e26p-35;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;

// atan(k / 16), k = 0 ... 16, as a high part and the rest.
constexpr double kAtanHi[17] = {
    0.0,
    0x1.ff55bb72cfdeap-5, 0x1.fd5ba9aac2f6ep-4, 0x1.7b97b4bce5b02p-3, 0x1.f5b75f92c80ddp-3,
    0x1.362773707ebccp-2, 0x1.6f61941e4def1p-2, 0x1.a64eec3cc23fdp-2, 0x1.dac670561bb4fp-2,
    0x1.0657e94db30d0p-1, 0x1.1e00babdefeb4p-1, 0x1.345f01cce37bbp-1, 0x1.4978fa3269ee1p-1,
    0x1.5d58987169b18p-1, 0x1.700a7c5784634p-1, 0x1.819d0b7158a4dp-1, 0x1.921fb54442d18p-1};
constexpr double kAtanLo[17] = {
    0.0,
    -0x1.c934d86d23f1dp-60, -0x1.cd37686760c17p-59, 0x1.347b0b4f881cap-58, 0x1.8ab6e3cf7afbdp-57,
    -0x1.963a544b672d8p-57, -0x1.c63aae6f6e918p-56, -0x1.24dec1b50b7ffp-56, 0x1.a2b7f222f65e2p-56,
    -0x1.d5b495f6349e6p-56, -0x1.928df287a668fp-58, 0x1.1021137c71102p-55, 0x1.2419a87f2a458p-56,
    0x1.0028e4bc5e7cap-57, -0x1.8c34d25aadef6p-56, -0x1.bf76229d3b917p-56, 0x1.1a62633145c07p-55};

// 1 / n!
constexpr double kF2 = 0x1.0000000000000p-1;
// Stored positive: Exp uses them as they are, while the sine and cosine kernels write the
// alternating signs into their polynomials.
constexpr double kF3 = 0x1.5555555555555p-3;
constexpr double kF4 = 0x1.5555555555555p-5;
constexpr double kF5 = 0x1.1111111111111p-7;
constexpr double kF6 = 0x1.6c16c16c16c17p-10;
constexpr double kF7 = 0x1.a01a01a01a01ap-13;
constexpr double kF8 = 0x1.a01a01a01a01ap-16;
constexpr double kF9 = 0x1.71de3a556c734p-19;
constexpr double kF10 = 0x1.27e4fb7789f5cp-22;
constexpr double kF11 = 0x1.ae64567f544e4p-26;
constexpr double kF12 = 0x1.1eed8eff8d898p-29;
constexpr double kF13 = 0x1.6124613a86d09p-33;
constexpr double kF14 = 0x1.93974a8c07c9dp-37;
constexpr double kF15 = 0x1.ae7f3e733b81fp-41;
constexpr double kF16 = 0x1.ae7f3e733b81fp-45;
constexpr double kF17 = 0x1.952c77030ad4ap-49;
constexpr double kF18 = 0x1.6827863b97d97p-53;

// sin(r + lo) for |r| <= pi/4, lo a correction far below ulp(r).
double KernelSin(double r, double lo) {
  const double z = r * r;
  const double p =
      -kF3 + z * (kF5 + z * (-kF7 + z * (kF9 + z * (-kF11 + z * (kF13 + z * (-kF15 + z * kF17))))));
  // lo * (1 - z/2) approximates lo * cos(r), the first-order effect of the correction. The small
  // terms are summed first and r comes last, so the large part is rounded once.
  return r + (r * z * p + lo * (1.0 - 0.5 * z));
}

// cos(r + lo) for |r| <= pi/4.
double KernelCos(double r, double lo) {
  const double z = r * r;
  const double hz = 0.5 * z;
  const double q =
      z * z * (kF4 + z * (-kF6 + z * (kF8 + z * (-kF10 + z * (kF12 + z * (-kF14 + z * (kF16 - z * kF18)))))));
  const double w = 1.0 - hz;
  // (1 - w) - hz is what rounding lost when w was formed, and -r * lo is the first-order effect of
  // lo, as cosine falls with slope sin(r), about r.
  return w + (((1.0 - w) - hz) + (q - r * lo));
}

// x = n * pi/2 + (r + lo); returns n mod 4.
int Reduce(double x, double& r, double& lo) {
  const double ax = std::fabs(x);
  if (ax <= kPio4) {
    r = x;
    lo = 0.0;
    return 0;
  }
  // Fmod leaves a magnitude below 2 pi, so the recursion goes one level deep.
  if (ax >= kReduceLimit) {
    // Outside the range of exact reduction: bring it into one turn first.
    // Deterministic, but the low bits of such huge angles carry no meaning.
    return Reduce(XMath::Fmod(x, kTwoPi), r, lo);
  }
  // The nearest multiple of pi/2, so |r| stays within about pi/4. For x = 2, n = floor(1.273 +
  // 0.5) = 1 and r is about 0.429; Sin then returns cos(0.429) = 0.909.
  const double n = std::floor(x * kInvPio2 + 0.5);
  const double t1 = x - n * kPio2_1;  // exact
  const double w = n * kPio2_2;       // exact
  const double t = t1 - w;
  // Collects the rounding error of t together with the third part of pi/2; the next two lines
  // split the sum into r and the bits that r cannot hold.
  const double err = ((t1 - t) - w) - n * kPio2_3;
  r = t + err;
  lo = err - (r - t);
  // The mask also works for negative n: -1 & 3 is 3, the quadrant just below zero.
  return static_cast<int>(static_cast<int64_t>(n) & 3);
}

// atan(t) for 0 <= t <= 1.
double AtanUnit(double t) {
  // Picks the nearest table point c = k / 16, so |u| is at most about 1/32 and a short series is
  // enough. For t = 0.3, k = 5, c = 0.3125 and u is about -0.0114. A t above 1 would index past
  // the tables.
  const int k = static_cast<int>(t * 16.0 + 0.5);
  const double c = k * 0.0625;
  // atan(t) - atan(c) = atan((t - c) / (1 + t * c)).
  const double u = (t - c) / (1.0 + t * c);
  const double z = u * u;
  const double s =
      u * z * (-1.0 / 3 + z * (1.0 / 5 + z * (-1.0 / 7 + z * (1.0 / 9 + z * (-1.0 / 11 + z * (1.0 / 13))))));
  return kAtanHi[k] + (kAtanLo[k] + (u + s));
}

// False for fractions, NaN and infinities. Halving an odd number leaves a fraction: -3 gives -1.5,
// whose floor is -2.
bool IsOddInteger(double y) {
  if (std::floor(y) != y) return false;
  if (std::fabs(y) >= 0x1p53) return false;  // every such double is even
  return std::floor(y * 0.5) != y * 0.5;
}

}  // namespace

namespace XMath {

double Sin(double x) noexcept {
  // x - x turns an infinity into NaN and passes a NaN on.
  if (!std::isfinite(x)) return x - x;
  // The cubic term is below half a unit in the last place here, and returning x keeps the sign of
  // -0.
  if (std::fabs(x) < 0x1p-27) return x;
  double r, lo;
  switch (Reduce(x, r, lo)) {
    case 0: return KernelSin(r, lo);
    case 1: return KernelCos(r, lo);
    case 2: return -KernelSin(r, lo);
    default: return -KernelCos(r, lo);
  }
}

double Cos(double x) noexcept {
  if (!std::isfinite(x)) return x - x;
  double r, lo;
  switch (Reduce(x, r, lo)) {
    case 0: return KernelCos(r, lo);
    case 1: return -KernelSin(r, lo);
    case 2: return -KernelCos(r, lo);
    default: return KernelSin(r, lo);
  }
}

// Gives the same values as separate Sin and Cos calls; the tiny-argument case of Sin is repeated
// for s so that the two agree there as well.
void SinCos(double x, double* pSin, double* pCos) noexcept {
  if (!std::isfinite(x)) {
    *pSin = *pCos = x - x;
    return;
  }
  double r, lo;
  const int q = Reduce(x, r, lo);
  const double s = std::fabs(x) < 0x1p-27 ? x : KernelSin(r, lo);
  const double c = KernelCos(r, lo);
  switch (q) {
    case 0: *pSin = s; *pCos = c; break;
    case 1: *pSin = c; *pCos = -s; break;
    case 2: *pSin = -s; *pCos = -c; break;
    default: *pSin = -c; *pCos = s; break;
  }
}

double Tan(double x) noexcept {
  if (!std::isfinite(x)) return x - x;
  if (std::fabs(x) < 0x1p-27) return x;
  double r, lo;
  const int q = Reduce(x, r, lo);
  const double s = KernelSin(r, lo);
  const double c = KernelCos(r, lo);
  // In odd quadrants tan(r + pi/2) = -cos(r) / sin(r); in quadrant 2 the signs of sine and cosine
  // cancel.
  return (q & 1) ? -c / s : s / c;
}

double Atan(double x) noexcept {
  if (std::isnan(x)) return x + x;
  const double ax = std::fabs(x);
  if (ax < 0x1p-27) return x;
  double a;
  if (ax <= 1.0) {
    a = AtanUnit(ax);
  } else if (std::isinf(ax)) {
    a = kPio2Hi;
  } else {
    // Uses atan(x) = pi/2 - atan(1/x) to bring the argument into the range of AtanUnit.
    a = kPio2Hi - (AtanUnit(1.0 / ax) - kPio2Lo);
  }
  return std::copysign(a, x);
}

double Atan2(double y, double x) noexcept {
  if (std::isnan(x) || std::isnan(y)) return x + y;
  // The sign of a zero counts: Atan2(0, -1) is pi and Atan2(-0, -1) is -pi, while for positive x
  // or +0 the zero itself comes back.
  if (y == 0.0) {
    if (x > 0.0 || (x == 0.0 && !std::signbit(x))) return y;
    return std::copysign(kPiHi, y);
  }
  if (x == 0.0) return std::copysign(kPio2Hi, y);
  const double ax = std::fabs(x);
  const double ay = std::fabs(y);
  double a;
  // Must come before the divisions, since infinity over infinity is NaN. An infinite y with a
  // finite x needs no case: ax / ay is 0 and the result is pi/2.
  if (std::isinf(ax)) {
    if (std::isinf(ay))
      a = x > 0.0 ? kPio4 : 3.0 * kPio4;
    else
      a = x > 0.0 ? 0.0 : kPiHi;
    return std::copysign(a, y);
  }
  // Dividing the smaller by the larger keeps the quotient within [0, 1].
  if (ay <= ax)
    a = Atan(ay / ax);
  else
    a = kPio2Hi - (Atan(ax / ay) - kPio2Lo);
  // Mirrors the angle into the left half-plane: for (y, x) = (1, -1), pi/4 becomes 3 pi/4. The
  // sign of y is applied last.
  if (x < 0.0) a = kPiHi - (a - kPiLo);
  return std::copysign(a, y);
}

double Asin(double x) noexcept {
  if (std::isnan(x)) return x + x;
  const double ax = std::fabs(x);
  if (ax > 1.0) return kNaN;
  if (ax < 0x1p-27) return x;
  // The product form stays accurate near |x| = 1, where 1 - x * x would lose digits by
  // cancellation.
  return Atan2(x, std::sqrt((1.0 - ax) * (1.0 + ax)));
}

double Acos(double x) noexcept {
  if (std::isnan(x)) return x + x;
  const double ax = std::fabs(x);
  if (ax > 1.0) return kNaN;
  // The first argument is never negative, so the result lies in [0, pi]; x = -0.5 gives
  // Atan2(0.866, -0.5) = 2.094.
  return Atan2(std::sqrt((1.0 - ax) * (1.0 + ax)), x);
}

double Exp(double x) noexcept {
  if (std::isnan(x)) return x + x;
  // Beyond these two bounds the result overflows to infinity or underflows to zero.
  if (x > 709.782712893384) return HUGE_VAL;
  if (x < -745.1332191019412) return 0.0;
  if (std::fabs(x) < 0x1p-54) return 1.0 + x;
  // Writes x = k ln 2 + r with |r| up to about 0.347. For x = 1, k = 1 and r = 0.307; e^0.307 =
  // 1.359, doubled, is 2.718.
  const double k = std::floor(x * kInvLn2 + 0.5);
  const double hi = x - k * kLn2Hi;
  const double lo = k * kLn2Lo;
  const double r = hi - lo;
  const double p =
      kF2 + r * (kF3 + r * (kF4 + r * (kF5 + r * (kF6 + r * (kF7 + r * (kF8 + r * (kF9 + r * (kF10 +
      r * (kF11 + r * (kF12 + r * kF13))))))))));
  const double e = 1.0 + (r + r * r * p);
  // Scales in one step, so k = 1024 (x = 709.5) works although 2^1024 is not a double.
  return std::ldexp(e, static_cast<int>(k));
}

double Log(double x) noexcept {
  if (std::isnan(x)) return x + x;
  if (x < 0.0) return kNaN;
  if (x == 0.0) return -HUGE_VAL;
  if (std::isinf(x)) return x;
  int e = 0;
  double m = std::frexp(x, &e);
  // Moves m into [sqrt(1/2), sqrt(2)), centred on 1, which keeps s small. For x = 10, frexp gives
  // 0.625 and 4, which become 1.25 and 3: 3 ln 2 + ln 1.25 = 2.3026.
  if (m < 0x1.6a09e667f3bcdp-1) {  // sqrt(1/2)
    m *= 2.0;
    --e;
  }
  const double f = m - 1.0;
  const double s = f / (2.0 + f);
  const double z = s * s;
  // R = sum over k >= 1 of 2 z^k / (2k + 1)
  const double R =
      z * (2.0 / 3 + z * (2.0 / 5 + z * (2.0 / 7 + z * (2.0 / 9 + z * (2.0 / 11 + z * (2.0 / 13 +
      z * (2.0 / 15 + z * (2.0 / 17 + z * (2.0 / 19 + z * (2.0 / 21 + z * (2.0 / 23 + z * (2.0 / 25))))))))))));
  const double hfsq = 0.5 * f * f;
  const double dk = e;
  // ln(1 + f) = f - hfsq + s * (hfsq + R). The small terms are combined first and dk * kLn2Hi,
  // which is exact, is added last.
  return dk * kLn2Hi - ((hfsq - (s * (hfsq + R) + dk * kLn2Lo)) - f);
}

double Pow(double x, double y) noexcept {
  // Comes before the NaN test, so these two cases give 1 even when the other argument is NaN.
  if (y == 0.0 || x == 1.0) return 1.0;
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (y == 1.0) return x;
  const bool yOdd = IsOddInteger(y);
  if (x == 0.0) {
    if (y < 0.0) return yOdd ? std::copysign(HUGE_VAL, x) : HUGE_VAL;
    return yOdd ? x : 0.0;
  }
  if (std::isinf(y)) {
    const double ax = std::fabs(x);
    if (ax == 1.0) return 1.0;
    // Infinity when |x| > 1 and y is positive, or |x| < 1 and y is negative; otherwise zero.
    return (ax > 1.0) == (y > 0.0) ? HUGE_VAL : 0.0;
  }
  if (std::isinf(x)) {
    const double m = y > 0.0 ? HUGE_VAL : 0.0;
    return (x < 0.0 && yOdd) ? -m : m;
  }
  // From here on a negative x has an integer y, so the work is done on |x| and the last line
  // restores the sign.
  if (x < 0.0 && std::floor(y) != y) return kNaN;
  const double ax = std::fabs(x);
  double r;
  if (std::floor(y) == y && std::fabs(y) <= 1024.0) {
    // Small integer powers by repeated squaring: exact whenever the result
    // is representable, and far closer than exp(y log x) otherwise.
    uint32_t n = static_cast<uint32_t>(std::fabs(y));
    double base = ax;
    r = 1.0;
    while (n) {
      // Multiplies in the powers whose bit is set: y = 10 is binary 1010, so r = base^2 * base^8.
      if (n & 1u) r *= base;
      n >>= 1;
      // Skips the squaring after the last bit, which nothing would use.
      if (n) base *= base;
    }
    if (y < 0.0) r = 1.0 / r;
  } else if (y == 0.5) {
    r = std::sqrt(ax);
  } else {
    r = Exp(y * Log(ax));
  }
  return (x < 0.0 && yOdd) ? -r : r;
}

double Fmod(double x, double y) noexcept {
  if (std::isnan(x) || std::isnan(y) || std::isinf(x) || y == 0.0) return kNaN;
  if (std::isinf(y)) return x;
  const double ay = std::fabs(y);
  double r = std::fabs(x);
  if (r < ay) return x;
  int ey = 0;
  std::frexp(ay, &ey);
  // r more than halves on each pass, so the loop ends. Fmod(10, 3): t = 12 is too big, 6 leaves 4;
  // then t = 6 is too big, 3 leaves 1.
  while (r >= ay) {
    int er = 0;
    std::frexp(r, &er);
    double t = std::ldexp(ay, er - ey);  // same binade as r: exact
    if (t > r) t = std::ldexp(t, -1);    // still >= ay: exact
    r -= t;                              // t <= r < 2t: exact
  }
  return std::copysign(r, x);
}

double Sqrt(double x) noexcept { return std::sqrt(x); }

// The cast to double selects the double overload; without it the function would call itself.
float Sin(float x) noexcept { return static_cast<float>(Sin(static_cast<double>(x))); }
float Cos(float x) noexcept { return static_cast<float>(Cos(static_cast<double>(x))); }
void SinCos(float x, float* pSin, float* pCos) noexcept {
  double s, c;
  SinCos(static_cast<double>(x), &s, &c);
  *pSin = static_cast<float>(s);
  *pCos = static_cast<float>(c);
}
float Tan(float x) noexcept { return static_cast<float>(Tan(static_cast<double>(x))); }
float Asin(float x) noexcept { return static_cast<float>(Asin(static_cast<double>(x))); }
float Acos(float x) noexcept { return static_cast<float>(Acos(static_cast<double>(x))); }
float Atan(float x) noexcept { return static_cast<float>(Atan(static_cast<double>(x))); }
float Atan2(float y, float x) noexcept {
  return static_cast<float>(Atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Exp(float x) noexcept { return static_cast<float>(Exp(static_cast<double>(x))); }
float Log(float x) noexcept { return static_cast<float>(Log(static_cast<double>(x))); }
float Pow(float x, float y) noexcept {
  return static_cast<float>(Pow(static_cast<double>(x), static_cast<double>(y)));
}
float Fmod(float x, float y) noexcept {
  return static_cast<float>(Fmod(static_cast<double>(x), static_cast<double>(y)));
}
float Sqrt(float x) noexcept { return std::sqrt(x); }

}  // namespace XMath
