// The entries of the damage and girder geometries' per-frame queues: what
// the world system hands to the damage pass (blasts, laser-strike stamps,
// girders cut into the land) and the girders the girder geometry draws.
// Plain fixed-width records: the world system keeps the same layouts in its
// damage history.
#pragma once

#include <cstdint>

// The kinds of land damage, in the damage geometry's numbering.
enum XDamageExplosionType : uint32_t { eDamageBlast = 0, eDamageOmg = 1, eDamageGirder = 2 };

struct XDamageBlastEntry {
  float x, y, z;
  float size;   // drawn as the radius
  float angle;  // whole degrees
  float cutOut;
};
static_assert(sizeof(XDamageBlastEntry) == 24);

// One occluder of a laser strike: a quad that keeps its beam off the land.
struct XDamageOccluder {
  float x, y, z, width, height, angle;
};

// A laser strike's stamp: a triangle with its apex at (x, y), and the
// occluders drawn before it.
struct XDamageOmgEntry {
  static constexpr uint32_t kMaxOccluders = 64;
  float x, y, z;
  float width, height;
  float angle;
  uint32_t count;  // occluders in use
  XDamageOccluder occluders[kMaxOccluders];
};
static_assert(sizeof(XDamageOmgEntry) == 28 + 64 * 24);

struct XDamageGirderEntry {
  float width, height;
  float x, y, z;
  float angle;  // whole degrees
};
static_assert(sizeof(XDamageGirderEntry) == 24);

// The order of the damage queue: kind and index in that kind's queue.
struct XDamageSubmission {
  uint32_t kind;
  uint32_t index;
};

// A girder as the girder geometry draws it (52 bytes, every field 4 bytes).
struct XGirderDesc {
  static constexpr int32_t kStateLive = 1;
  static constexpr int32_t kStateBaked = 2;
  float x, y, z;
  float width, height;
  float r, g, b, a;  // additive colour
  float angle;       // whole degrees
  int32_t textureIndex;
  int32_t state;
  float orderKey;
};
static_assert(sizeof(XGirderDesc) == 52);
