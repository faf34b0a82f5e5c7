// XAnimCurve: the value of one keyed animation curve at a clip time.
// Hermite segments for ordinary tangents, Bezier segments whose parameter is
// solved from the time for weighted tangents, step segments, and the five
// ways a curve continues before its first and after its last key. All in
// 32-bit floats; nothing is allocated, and only a caller's cache keeps a
// segment between calls.
#pragma once

#include <cstddef>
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

// The last plain segment one channel was evaluated inside, kept by its
// caller from one evaluation to the next: a time strictly inside it is
// answered from its cubic (or its step value) without the key search or
// the set-up, with the very value the full evaluation gives. It names the
// keys it was made from; other keys make it again.
struct AnimCurveCache {
  const void* pKeys = nullptr;  // the keys' first and past-the-last entry
  const void* pKeysEnd = nullptr;
  bool bStep = false;
  bool bOwnStart = false;  // no other key has the start time
  float fX0 = 0.0f;
  float fX3 = 0.0f;
  float fValue0 = 0.0f;  // the value at fX0 (and all through a step)
  float afTime[4] = {};
  // The last answer, the keys it was of and the time's bits it was given
  // for: a clip held at one time (a team's colour, a tint, a control) is
  // answered again without its segment. Bits, not values: 0 and -0 may
  // answer zeros of different signs.
  const void* pLastKeys = nullptr;
  const void* pLastKeysEnd = nullptr;
  uint32_t uLastTimeBits = 0;
  float fLastValue = 0.0f;

  // True, with the value, when the time is the last one answered for these
  // keys.
  bool Recall(const void* pBegin, const void* pEnd, uint32_t uTimeBits, float& rValue) const {
    if (pLastKeys != pBegin || uLastTimeBits != uTimeBits || pLastKeysEnd != pEnd) return false;
    rValue = fLastValue;
    return true;
  }
  void Remember(const void* pBegin, const void* pEnd, uint32_t uTimeBits, float fValue) {
    pLastKeys = pBegin;
    pLastKeysEnd = pEnd;
    uLastTimeBits = uTimeBits;
    fLastValue = fValue;
  }

  // True, with the value, when the time lies in the segment kept of these
  // keys; the full evaluation answers the rest.
  bool Answer(const void* pBegin, const void* pEnd, float t, float& rValue) const {
    if (pKeys != pBegin || pKeysEnd != pEnd || !((t > fX0 || (t == fX0 && bOwnStart)) && t < fX3)) return false;
    if (bStep || t == fX0) {
      rValue = fValue0;
    } else {
      const float d = t - fX0;
      rValue = ((afTime[3] * d + afTime[2]) * d + afTime[1]) * d + afTime[0];
    }
    return true;
  }
};

namespace XAnimCurve {

// The single-precision machine epsilon, found once by halving.
float Epsilon();

// True when the channel answers one value at every time: no keys, a static
// channel, or keys of one value whose segments are steps or flat (no
// tangent rises, none stands vertical) and whose sides outside the keys
// stay level. Any key number that is not finite answers false.
bool IsConstant(const XAnimChannelRecord& rChannel);

// The channel's value at time t (0 for a channel without keys).
float Evaluate(const XAnimChannelRecord& rChannel, float fTime, AnimCurveSegment& rSegment);
// The same value, through the channel's cache.
float Evaluate(const XAnimChannelRecord& rChannel, float fTime, AnimCurveSegment& rSegment, AnimCurveCache& rCache);

// Real roots of c[0] + c[1] x + ... + c[m] x^m on [fLow, fHigh], each end
// open or closed, written in increasing order into pRoots (room for m).
// The number of roots, or -1 when the polynomial is numerically zero.
// m is at most 3.
int32_t FindRoots(const float* pCoeffs, int32_t m, float fLow, bool bLowClosed, float fHigh, bool bHighClosed,
                  float* pRoots);

}  // namespace XAnimCurve
