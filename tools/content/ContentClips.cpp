/*
 * Turns the clips of a model into thinned Hermite key curves, one for each driven bone field.
 * Generate is the one source of values: Keys samples it, adds samples where the curve strays, then
 * drops those it can spare, while Value hands its result out directly. SampleClip expects the list
 * from BodyTargets as its body argument, so that clips driving the whole body share one set of
 * channels in one order. Nothing is kept between calls.
 */
#include "tools/content/ContentClips.h"

#include <algorithm>
#include <cmath>

namespace Content {

namespace {

constexpr double kTwoPi = 6.283185307179586;

bool IsBodyClip(const Clip& clip) {
  return clip.eKind == ClipKind::kCycle || clip.eKind == ClipKind::kKeyed || clip.eKind == ClipKind::kFlip;
}

// The target lists hold no duplicates, so sorting by this gives one fixed channel order, whatever
// the order of clips, waves and poses.
bool Before(const Target& a, const Target& b) {
  if (a.iBone != b.iBone) return a.iBone < b.iBone;
  if (a.eField != b.eField) return a.eField < b.eField;
  return a.uAxis < b.uAxis;
}

// A pose's value of the field: its own, or the rest value.
double PoseValue(const Model& model, const Pose& pose, const Target& target) {
  // The first matching set wins when a pose names a target twice. A translation is stored relative
  // to rest, so a rest of 5 and a set of -2 give 3; other fields replace the rest value.
  for (const auto& [set, fValue] : pose.sets)
    if (set == target) {
      if (target.eField == Field::kTranslate) return RestValue(model, target) + static_cast<double>(fValue);
      return fValue;
    }
  return RestValue(model, target);
}

double Generate(const Model& model, const Clip& clip, const Target& target, double t) {
  const double fLength = clip.fLength;
  if (clip.eKind == ClipKind::kControl) {
    if (!(clip.control == target)) return RestValue(model, target);
    const double fRest = target.eField == Field::kTranslate ? RestValue(model, target) : 0.0;
    return fRest + clip.fFrom + (static_cast<double>(clip.fTo) - clip.fFrom) * t / fLength;
  }
  double v = RestValue(model, target);
  if (!clip.poses.empty()) {
    // Finds the first pose later than t, so the poses must be in time order. Between two poses
    // a.fTime <= t < b.fTime then holds, which keeps the divisor below above zero; outside them
    // the nearest pose is held.
    const auto it = std::upper_bound(clip.poses.begin(), clip.poses.end(), t,
                                     [](double x, const Pose& p) { return x < p.fTime; });
    if (it == clip.poses.begin()) {
      v = PoseValue(model, clip.poses.front(), target);
    } else if (it == clip.poses.end()) {
      v = PoseValue(model, clip.poses.back(), target);
    } else {
      const Pose& a = *(it - 1);
      const Pose& b = *it;
      const double u = (t - a.fTime) / (static_cast<double>(b.fTime) - a.fTime);
      // Eases with zero slope at both poses: u = 0.25 gives 0.0625 * 2.5, about 0.156.
      const double s = u * u * (3.0 - 2.0 * u);
      const double va = PoseValue(model, a, target);
      v = va + (PoseValue(model, b, target) - va) * s;
    }
  }
  for (const Wave& wave : clip.waves)
    if (wave.target == target)
      v += wave.fOffset + wave.fAmplitude * std::sin(kTwoPi * (wave.iCycles * t / fLength + wave.fPhase));
  // Bone 0 turns about z, eased, while a half sine lifts it along y: at mid-length it has made
  // half its turns and stands fLift higher, and at the end the lift is back to zero.
  if (clip.eKind == ClipKind::kFlip && target.iBone == 0) {
    const double u = t / fLength;
    if (target.eField == Field::kRotate && target.uAxis == 2) v += clip.iTurns * kTwoPi * u * u * (3.0 - 2.0 * u);
    if (target.eField == Field::kTranslate && target.uAxis == 1) v += clip.fLift * std::sin(kTwoPi / 2.0 * u);
  }
  return v;
}

// A central difference that turns one-sided at the clip's ends, so Generate is not sampled outside
// the clip; the clip's length must be above zero.
double Slope(const Model& model, const Clip& clip, const Target& target, double t) {
  const double h = 1e-4;
  const double a = std::max(0.0, t - h), b = std::min(static_cast<double>(clip.fLength), t + h);
  return (Generate(model, clip, target, b) - Generate(model, clip, target, a)) / (b - a);
}

// The cubic Hermite between two keys at a time between them.
double Hermite(const XAnimKey& a, const XAnimKey& b, double t) {
  const double dx = static_cast<double>(b.fTime) - a.fTime;
  const double u = (t - a.fTime) / dx;
  const double u2 = u * u, u3 = u2 * u;
  // The tangents are slopes per time unit, so dx scales them to the 0 to 1 range of u.
  return (2 * u3 - 3 * u2 + 1) * a.fValue + (u3 - 2 * u2 + u) * dx * a.fOutTanY + (-2 * u3 + 3 * u2) * b.fValue +
         (u3 - u2) * dx * b.fInTanY;
}

std::vector<XAnimKey> Keys(const Model& model, const Clip& clip, const Target& target) {
  // The small subtraction absorbs rounding: a product of 24.00001 gives 24 intervals, not 25. Even
  // the shortest clip gets one interval.
  const uint32_t n = std::max(1u, static_cast<uint32_t>(std::ceil(clip.fLength * kKeysPerSecond - 1e-4f)));
  auto sample = [&](double t) {
    const float fSlope = static_cast<float>(Slope(model, clip, target, t));
    return XAnimKey{static_cast<float>(t), static_cast<float>(Generate(model, clip, target, t)), 1.0f, fSlope, 1.0f,
                    fSlope};
  };
  auto near = [&](const XAnimKey& a, const XAnimKey& b, double t) {
    return std::fabs(Hermite(a, b, t) - Generate(model, clip, target, t)) <= kThinTolerance * 0.5;
  };
  std::vector<XAnimKey> samples;
  bool bConstant = true;
  for (uint32_t i = 0; i <= n; ++i) {
    samples.push_back(sample(i == n ? clip.fLength : clip.fLength * static_cast<double>(i) / n));
    if (std::fabs(samples.back().fValue - samples.front().fValue) > 1e-7f) bConstant = false;
  }
  // A motion faster than the keys follow gets keys between them, halving
  // the step where the curve strays (a bounded number of times).
  for (int iPass = 0; iPass < 6 && !bConstant; ++iPass) {
    std::vector<XAnimKey> finer{samples.front()};
    bool bSplit = false;
    for (size_t i = 1; i < samples.size(); ++i) {
      const XAnimKey& a = samples[i - 1];
      const XAnimKey& b = samples[i];
      const double dt = static_cast<double>(b.fTime) - a.fTime;
      // Three points are tested because a curve can cross the generator at the middle and still
      // stray on either side.
      if (!near(a, b, a.fTime + dt * 0.25) || !near(a, b, a.fTime + dt * 0.5) || !near(a, b, a.fTime + dt * 0.75)) {
        finer.push_back(sample(a.fTime + dt * 0.5));
        bSplit = true;
      }
      finer.push_back(b);
    }
    samples.swap(finer);
    if (!bSplit) break;
  }
  if (bConstant) {
    XAnimKey k = samples.front();
    k.fInTanY = k.fOutTanY = 0.0f;
    return {k};
  }
  // Thinned: from each kept key, the farthest sample whose curve stays near
  // the generator at every sample and quarter point between.
  auto fits = [&](size_t a, size_t b) {
    for (size_t i = a; i < b; ++i) {
      const double t0 = samples[i].fTime, dt = static_cast<double>(samples[i + 1].fTime) - t0;
      // Sample b is skipped at f == 1.0: it is the candidate key itself, so the curve already
      // passes through it.
      for (double f : {0.25, 0.5, 0.75, 1.0})
        if (!(i + 1 == b && f == 1.0) && !near(samples[a], samples[b], t0 + dt * f)) return false;
    }
    return true;
  };
  std::vector<XAnimKey> kept{samples.front()};
  size_t a = 0;
  while (a + 1 < samples.size()) {
    // The next sample is accepted untested, so the loop moves on even where fits fails, and the
    // last sample always ends up kept.
    size_t b = a + 1;
    // A key spans at most 64 samples, so a long clip costs time in step with its length.
    while (b + 1 < samples.size() && b - a < 64 && fits(a, b + 1)) ++b;
    kept.push_back(samples[b]);
    a = b;
  }
  return kept;
}

// Appends to rTargets and skips what is already there, so BodyTargets can gather many clips into
// one list. The two flip targets match the fields Generate adds to for a flip.
void OwnTargets(const Clip& clip, std::vector<Target>& rTargets) {
  auto add = [&](const Target& t) {
    if (std::find(rTargets.begin(), rTargets.end(), t) == rTargets.end()) rTargets.push_back(t);
  };
  for (const Wave& wave : clip.waves) add(wave.target);
  for (const Pose& pose : clip.poses)
    for (const auto& set : pose.sets) add(set.first);
  if (clip.eKind == ClipKind::kFlip) {
    add(Target{0, Field::kRotate, 2});
    add(Target{0, Field::kTranslate, 1});
  }
}

}  // namespace

float RestValue(const Model& model, const Target& target) {
  if (target.eField == Field::kScale) return model.bones[static_cast<size_t>(target.iBone)].fScale;
  if (target.eField == Field::kTranslate) return model.bones[static_cast<size_t>(target.iBone)].afAt[target.uAxis];
  return 0.0f;
}

float Value(const Model& model, const Clip& clip, const Target& target, float fTime) {
  return static_cast<float>(Generate(model, clip, target, fTime));
}

std::vector<Target> BodyTargets(const Model& model) {
  std::vector<Target> targets;
  for (const Clip& clip : model.clips)
    if (IsBodyClip(clip) && clip.DrivesWholeBody(model.bWholeBody)) OwnTargets(clip, targets);
  std::sort(targets.begin(), targets.end(), Before);
  return targets;
}

std::vector<ChannelKeys> SampleClip(const Model& model, const Clip& clip, const std::vector<Target>& body) {
  std::vector<ChannelKeys> channels;
  if (clip.eKind == ClipKind::kControl) {
    channels.push_back(ChannelKeys{clip.control, Keys(model, clip, clip.control)});
  } else if (IsBodyClip(clip)) {
    // A whole-body clip gets a channel for each entry of body, even for fields it never sets;
    // those stay at rest and come out of Keys as one flat key.
    const bool bWhole = clip.DrivesWholeBody(model.bWholeBody);
    std::vector<Target> own;
    if (!bWhole) {
      OwnTargets(clip, own);
      std::sort(own.begin(), own.end(), Before);
    }
    for (const Target& target : bWhole ? body : own)
      channels.push_back(ChannelKeys{target, Keys(model, clip, target)});
  }
  return channels;
}

}  // namespace Content
