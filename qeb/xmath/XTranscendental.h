// The engine's own transcendental functions.
//
// Everything that reaches game logic (rotations, angles, physics, AI) takes
// its sine, cosine, arc tangent, exponential and remainder from here and
// never from the C library, whose results differ between versions and
// vendors. Each routine is a fixed sequence of IEEE-754 double operations
// (the tree is built without contraction into fused multiply-adds), so a
// given input gives bit-identical results on every machine.
//
// Accuracy: within about one unit in the last place of a double for the
// ranges the engine uses; the float overloads compute in double and round
// once, which gives the correctly rounded float in all but rare ties.
// Sin, Cos and Tan reduce their argument exactly for |x| < 1.6e6 and fall
// back to a plain (still deterministic) reduction beyond that. Pow goes
// through Exp(y * Log(x)); its relative error grows with |y * log x| (about
// 1e-14 for the exponents the engine uses), far below a float's step.
#pragma once

namespace XMath {

double Sin(double x) noexcept;
double Cos(double x) noexcept;
// Both at once, sharing the argument reduction.
void SinCos(double x, double* pSin, double* pCos) noexcept;
double Tan(double x) noexcept;
double Asin(double x) noexcept;   // NaN outside [-1, 1]
double Acos(double x) noexcept;   // NaN outside [-1, 1]
double Atan(double x) noexcept;
double Atan2(double y, double x) noexcept;  // the C library's quadrant and zero rules
double Exp(double x) noexcept;
double Log(double x) noexcept;    // -inf for 0, NaN for negative values
double Pow(double x, double y) noexcept;
double Fmod(double x, double y) noexcept;   // exact, the sign of x
double Sqrt(double x) noexcept;   // correctly rounded by IEEE-754

float Sin(float x) noexcept;
float Cos(float x) noexcept;
void SinCos(float x, float* pSin, float* pCos) noexcept;
float Tan(float x) noexcept;
float Asin(float x) noexcept;
float Acos(float x) noexcept;
float Atan(float x) noexcept;
float Atan2(float y, float x) noexcept;
float Exp(float x) noexcept;
float Log(float x) noexcept;
float Pow(float x, float y) noexcept;
float Fmod(float x, float y) noexcept;
float Sqrt(float x) noexcept;

}  // namespace XMath
