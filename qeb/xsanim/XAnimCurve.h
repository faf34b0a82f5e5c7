// XAnimCurve: the value of one keyed animation curve at a clip time.
// Hermite segments for ordinary tangents, Bezier segments whose parameter is
// solved from the time for weighted tangents, step segments, and the five
// ways a curve continues before its first and after its last key. All in
// 32-bit floats; nothing is allocated and nothing is cached between calls.
#pragma once

#include <cstdint>

struct XAnimChannelRecord;

// The segment being evaluated (one per animation instance as scratch). The
// Hermite form keeps its start time in fX0 and its cubic in afTime.
struct AnimCurveSegment {
  bool bStep = false;
  bool bLinear = false;
  float fX0 = 0.0f;
  float fX3 = 0.0f;
  float afTime[4] = {};   // power basis, lowest order first
  float afValue[4] = {};  // power basis, lowest order first
};

namespace XAnimCurve {

// The single-precision machine epsilon, found once by halving.
float Epsilon();

// The channel's value at time t (0 for a channel without keys).
float Evaluate(const XAnimChannelRecord& rChannel, float fTime, AnimCurveSegment& rSegment);

// Real roots of c[0] + c[1] x + ... + c[m] x^m on [fLow, fHigh], each end
// open or closed, written in increasing order into pRoots (room for m).
// The number of roots, or -1 when the polynomial is numerically zero.
// m is at most 3.
int32_t FindRoots(const float* pCoeffs, int32_t m, float fLow, bool bLowClosed, float fHigh, bool bHighClosed,
                  float* pRoots);

}  // namespace XAnimCurve
