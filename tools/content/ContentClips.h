// The clips of a model: each clip kind's generator gives a value of every
// animated bone field at any time, which is sampled at 30 keys a second
// into Hermite curves (the slope at each key from the generator; keys
// added between where a motion is faster than that) and then thinned: a
// key goes while the curve without it stays within 0.0001 of the generator
// (radians for rotations), well within the 0.001 promised.
//
// A body clip (cycle, keyed, flip) drives every field any body clip drives,
// resting ones included, so that the clip it follows leaves nothing behind
// in the pose, unless it (or its model) drives only its own fields, as
// clips played beside the body's do; a control clip drives its one rotation, added over the body;
// a timing clip drives nothing. Values are those the bone group's transform
// takes: a rotation in radians, a translation its rest offset plus the
// clip's, a scale as given (1 at rest).
#pragma once

#include <vector>

#include "qeb/xsanim/XAnimClipLibrary.h"
#include "tools/content/ContentModel.h"

namespace Content {

inline constexpr float kKeysPerSecond = 30.0f;
inline constexpr float kCurveTolerance = 0.001f;
// What the thinning keeps to: tighter than the promise, so that a bone the
// engine poses is within 1e-4 of the generator at any time.
inline constexpr float kThinTolerance = 0.0001f;

struct ChannelKeys {
  Target target;
  std::vector<XAnimKey> keys;
};

// The field's rest value.
float RestValue(const Model& model, const Target& target);
// What the clip's generator gives the field at the time.
float Value(const Model& model, const Clip& clip, const Target& target, float fTime);
// The fields the body clips drive, in bone, field and axis order.
std::vector<Target> BodyTargets(const Model& model);
// The clip's channels: one per body field for a body clip, one for a
// control clip, none for a timing clip.
std::vector<ChannelKeys> SampleClip(const Model& model, const Clip& clip, const std::vector<Target>& body);

}  // namespace Content
