// Curve evaluation: key look-up, step, Hermite and weighted segments, the
// infinity modes on both sides and the polynomial root finder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimCurve.h"

namespace {

XAnimChannelRecord Curve(std::vector<XAnimKey> keys, uint8_t uFlags = XAnimChannelRecord::kMustContribute,
                         uint32_t uPre = kInfinityConstant, uint32_t uPost = kInfinityConstant) {
  XAnimChannelRecord ch;
  ch.uFlags = uFlags;
  ch.keys = std::move(keys);
  ch.SetInfinity(uPre, uPost);
  return ch;
}

// Keys (0, 0) and (1, 2) with straight tangents: a line of slope 2.
XAnimChannelRecord Ramp(uint32_t uPre, uint32_t uPost) {
  return Curve({{0.0f, 0.0f, 1.0f, 2.0f, 1.0f, 2.0f}, {1.0f, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f}},
               XAnimChannelRecord::kMustContribute, uPre, uPost);
}

float At(const XAnimChannelRecord& ch, float t) {
  AnimCurveSegment s;
  return XAnimCurve::Evaluate(ch, t, s);
}

TEST(XAnimCurveTest, EpsilonIsTheSinglePrecisionMachineEpsilon) {
  EXPECT_EQ(XAnimCurve::Epsilon(), std::ldexp(1.0f, -23));
}

TEST(XAnimCurveTest, KeysStepsAndHermiteSegments) {
  EXPECT_EQ(At(Curve({}), 3.0f), 0.0f);
  const XAnimChannelRecord one =
      Curve({{2.0f, 7.0f, 1, 1, 1, 1}}, XAnimChannelRecord::kMustContribute, kInfinityCycle, kInfinityLinear);
  for (float t : {-5.0f, 2.0f, 9.0f}) EXPECT_EQ(At(one, t), 7.0f) << t;

  // Zero tangent y, tangent x 1: slopes 0 at both ends, c3 = -2, c2 = 3.
  const XAnimChannelRecord ease = Curve({{0, 0, 1, 0, 1, 0}, {1, 1, 1, 0, 1, 0}});
  EXPECT_FLOAT_EQ(At(ease, 0.5f), 0.5f);
  EXPECT_FLOAT_EQ(At(ease, 0.25f), 0.15625f);
  EXPECT_EQ(At(ease, 1.0f), 1.0f);   // on a key: its value
  EXPECT_EQ(At(ease, -1.0f), 0.0f);  // constant before
  EXPECT_EQ(At(ease, 4.0f), 1.0f);   // and after

  // Out-tangent (0, 0): a step holding the earlier value.
  const XAnimChannelRecord step = Curve({{0, 5, 1, 1, 0, 0}, {1, 9, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1}});
  EXPECT_EQ(At(step, 0.99f), 5.0f);
  EXPECT_EQ(At(step, 1.0f), 9.0f);
  EXPECT_NE(At(step, 1.5f), 9.0f);  // the next segment is no step

  // Static: the first value inside the keys, whatever the keys say.
  XAnimChannelRecord still = step;
  still.uFlags |= XAnimChannelRecord::kIsStatic;
  EXPECT_EQ(At(still, 1.5f), 5.0f);
  EXPECT_FLOAT_EQ(At(Ramp(0, 0), 0.25f), 0.5f);
}

TEST(XAnimCurveTest, InfinityModesOnBothSides) {
  struct Case {
    uint32_t uPre, uPost;
    float t, fExpected;
  };
  // The ramp: value 2t on [0, 1].
  const Case cases[] = {
      {kInfinityCycleRelative, 0, -0.25f, 1.5f - 2.0f},  // local 0.75, one cycle down
      {kInfinityCycleRelative, 0, -1.25f, 1.5f - 4.0f},
      {0, kInfinityCycleRelative, 1.25f, 0.5f + 2.0f},
      {kInfinityCycle, 0, -0.25f, 1.5f},
      {0, kInfinityCycle, 2.5f, 1.0f},
      {0, kInfinityOscillate, 1.25f, 1.5f},   // back from the last key
      {0, kInfinityOscillate, 2.25f, 0.5f},   // then forwards from the first
      {kInfinityOscillate, 0, -0.25f, 0.5f},  // mirrored about the first key
      {kInfinityLinear, 0, -1.0f, -2.0f},     // in-tangent (1, 2)
      {0, kInfinityLinear, 3.0f, 6.0f},
      {kInfinityInvalid, kInfinityInvalid, -1.0f, 0.0f},  // holds the end value
      {kInfinityInvalid, kInfinityInvalid, 5.0f, 2.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(At(Ramp(c.uPre, c.uPost), c.t), c.fExpected, 1e-5f)
        << c.uPre << "/" << c.uPost << " at " << c.t;

  // Linear with a vertical tangent holds the end value.
  const XAnimChannelRecord flat =
      Curve({{0, 1, 0, 5, 0, 5}, {1, 2, 0, 5, 0, 5}}, XAnimChannelRecord::kMustContribute, kInfinityLinear,
            kInfinityLinear);
  EXPECT_EQ(At(flat, -3.0f), 1.0f);
  EXPECT_EQ(At(flat, 3.0f), 2.0f);
}

TEST(XAnimCurveTest, WeightedSegmentsAreLinearOnlyAtExactThirds) {
  const uint8_t uWeighted = XAnimChannelRecord::kMustContribute | XAnimChannelRecord::kIsWeighted;
  // 0 to 3 with tangent x 3: control times 1 and 2, exactly a third apart.
  const XAnimChannelRecord wide = Curve({{0, 0, 3, 0, 3, 0}, {3, 3, 3, 0, 3, 0}}, uWeighted);
  AnimCurveSegment s;
  const float fWide = XAnimCurve::Evaluate(wide, 1.5f, s);
  EXPECT_TRUE(s.bLinear);
  // u = 0.5 is the parameter: the value cubic (0, 0, 3, 3) at one half.
  EXPECT_FLOAT_EQ(fWide, 1.5f);

  // The same shape on 0 to 1 rounds to 0.6666666: solved, same value.
  const XAnimChannelRecord narrow = Curve({{0, 0, 1, 0, 1, 0}, {1, 1, 1, 0, 1, 0}}, uWeighted);
  const float fNarrow = XAnimCurve::Evaluate(narrow, 0.5f, s);
  EXPECT_FALSE(s.bLinear);
  EXPECT_NEAR(fNarrow, 0.5f, 1e-5f);
  // Away from the middle the solved parameter differs from u.
  EXPECT_NEAR(XAnimCurve::Evaluate(narrow, 0.1f, s), 0.028f, 1e-3f);
  EXPECT_EQ(XAnimCurve::Evaluate(narrow, 1.0f, s), 1.0f);

  // A tangent reaching past the next key is pulled back: the curve stays a
  // function of time and finite.
  const XAnimChannelRecord wild = Curve({{0, 0, 1, 0, 9, 9}, {1, 1, 9, -9, 1, 0}}, uWeighted);
  for (float t = 0.05f; t < 1.0f; t += 0.1f)
    EXPECT_TRUE(std::isfinite(XAnimCurve::Evaluate(wild, t, s))) << t;
}

// Through a kept segment every channel gives the very bits the full
// evaluation gives, at any run of times: forward and back across keys, on
// keys (a shared key time among them), in steps, in weighted segments
// (never kept), cycled past the ends, and a static channel. Keys put in
// the channel's place after the segment was kept are evaluated afresh.
TEST(XAnimCurveTest, AKeptSegmentAnswersExactlyAsTheFullEvaluation) {
  const XAnimChannelRecord kChannels[] = {
      Curve({{0, 0, 1, 0.3f, 1, 0.7f}, {0.5f, 1, 1, -0.2f, 1, 0.4f}, {1, -1, 1, 2, 1, 2}}),
      Curve({{0, 5, 1, 1, 0, 0}, {1, 9, 1, 1, 1, 1}, {2, 1, 1, 1, 1, 1}}),
      Curve({{0, 1, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 1}, {1, 4, 1, 1, 1, 1}, {2, 3, 1, 1, 1, 1}}),
      Curve({{0, 0, 0.2f, 1, 0.5f, 2}, {1, 1, 0.4f, 0, 0.9f, 1}},
            XAnimChannelRecord::kMustContribute | XAnimChannelRecord::kIsWeighted),
      Curve({{0, 0, 1, 0.3f, 1, 0.7f}, {0.5f, 1, 1, -0.2f, 1, 0.4f}, {1, -1, 1, 2, 1, 2}},
            XAnimChannelRecord::kMustContribute, kInfinityCycle, kInfinityOscillate),
      Curve({{0, 0, 1, 0.3f, 1, 0.7f}, {1, 1, 1, 2, 1, 2}},
            XAnimChannelRecord::kMustContribute | XAnimChannelRecord::kIsStatic),
  };
  std::vector<float> times;
  for (int i = 0; i <= 150; ++i) times.push_back(-0.5f + i / 50.0f);  // forward, past both ends
  for (int i = 150; i >= 0; --i) times.push_back(-0.5f + i / 50.0f);  // and back
  for (float t : {0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.999f, 1.0f, 2.0f, 0.25f, 0.25f}) times.push_back(t);
  auto bits = [](float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    return u;
  };
  for (size_t c = 0; c < std::size(kChannels); ++c) {
    SCOPED_TRACE(c);
    AnimCurveCache cache;
    AnimCurveSegment s;
    for (float t : times) EXPECT_EQ(bits(XAnimCurve::Evaluate(kChannels[c], t, s, cache)), bits(At(kChannels[c], t))) << t;
  }
  // New keys in the channel: the segment kept of the old ones is not used.
  XAnimChannelRecord ch = kChannels[0];
  AnimCurveCache cache;
  AnimCurveSegment s;
  const float fOld = XAnimCurve::Evaluate(ch, 0.25f, s, cache);
  ch.keys = {{0, 10, 1, 0, 1, 0}, {0.5f, 20, 1, 0, 1, 0}, {1, 30, 1, 0, 1, 0}, {2, 40, 1, 0, 1, 0}};
  EXPECT_EQ(XAnimCurve::Evaluate(ch, 0.25f, s, cache), At(ch, 0.25f));
  EXPECT_NE(At(ch, 0.25f), fOld);
  // Fewer keys in the same storage, asked at the very time answered last:
  // neither the last answer nor the segment is used.
  const XAnimKey* pStorage = ch.keys.data();
  ch.keys.resize(2);
  ASSERT_EQ(ch.keys.data(), pStorage);
  ch.keys[1] = {0.5f, -20, 1, 0, 1, 0};
  EXPECT_EQ(XAnimCurve::Evaluate(ch, 0.25f, s, cache), At(ch, 0.25f));
}

TEST(XAnimCurveTest, RootFinderHonoursOpenAndClosedEnds) {
  float r[3];
  const float zero[4] = {0, 0, 0, 0};
  EXPECT_EQ(XAnimCurve::FindRoots(zero, 3, 0.0f, true, 1.0f, true, r), -1);
  const float line[2] = {-0.5f, 1.0f};  // x = 0.5
  ASSERT_EQ(XAnimCurve::FindRoots(line, 1, 0.0f, true, 1.0f, true, r), 1);
  EXPECT_FLOAT_EQ(r[0], 0.5f);
  const float atEnd[2] = {-1.0f, 1.0f};  // x = 1
  EXPECT_EQ(XAnimCurve::FindRoots(atEnd, 1, 0.0f, true, 1.0f, true, r), 1);
  EXPECT_EQ(XAnimCurve::FindRoots(atEnd, 1, 0.0f, true, 1.0f, false, r), 0);
  // (x - 0.2)(x - 0.5)(x - 0.9)
  const float cubic[4] = {-0.09f, 0.73f, -1.6f, 1.0f};
  ASSERT_EQ(XAnimCurve::FindRoots(cubic, 3, 0.0f, true, 1.0f, true, r), 3);
  EXPECT_NEAR(r[0], 0.2f, 1e-5f);
  EXPECT_NEAR(r[1], 0.5f, 1e-5f);
  EXPECT_NEAR(r[2], 0.9f, 1e-5f);
  ASSERT_EQ(XAnimCurve::FindRoots(cubic, 3, 0.3f, true, 0.7f, true, r), 1);
  EXPECT_NEAR(r[0], 0.5f, 1e-5f);
  // A double root at 0.5 is one root: (x - 0.5)^2.
  const float square[3] = {0.25f, -1.0f, 1.0f};
  ASSERT_EQ(XAnimCurve::FindRoots(square, 2, 0.0f, true, 1.0f, true, r), 1);
  EXPECT_NEAR(r[0], 0.5f, 1e-3f);
}

}  // namespace
