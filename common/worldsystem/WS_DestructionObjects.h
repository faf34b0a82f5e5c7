// The three kinds of land damage the destruction manager records: blasts,
// laser-strike stamps and girders, and their snapshot encodings. Records
// are logical state: the same requests give the same records on every
// machine, with or without rendering.
#pragma once

#include <cstdint>

class StreamReader;
class StreamWriter;

// Numbered as the damage geometry's explosion types.
enum WS_DMKind : uint32_t { WS_DMKind_Blast = 0, WS_DMKind_Omg = 1, WS_DMKind_Girder = 2, WS_DMKind_None = 3 };

struct WS_DMExplosionBlast {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  float size = 0.0f;    // 2 x radius
  float angle = 0.0f;   // whole degrees, 0..359
  float cutOut = 0.0f;  // 1 - strength / 2
  float time = 0.0f;
  uint32_t id = 0;
  uint8_t submitted = 1;

  // 37 bytes after the manager's own kind word.
  static constexpr uint32_t kEncodedSize = 37;
  bool SerialiseOut(StreamWriter& writer) const;
  // False when the stream ends or the kind is not a blast.
  bool SerialiseIn(StreamReader& reader);
};

struct WS_DMOccluder {
  float x, y, z, width, height, angle;
};

// What the laser-strike weapon passes in, and the damage queue's entry.
struct WS_DMOmgDesc {
  static constexpr uint32_t kMaxOccluders = 64;
  float x, y, z;
  float width, height;
  float angle;  // radians when passed in, whole degrees once recorded
  uint32_t count;
  WS_DMOccluder occluders[kMaxOccluders];
};
static_assert(sizeof(WS_DMOmgDesc) == 28 + 64 * 24);

struct WS_DMExplosionOMG {
  WS_DMOmgDesc desc{};  // zeroed at construction
  float time = 0.0f;
  uint32_t id = 0;
  uint8_t submitted = 1;

  static constexpr uint32_t kBaseEncodedSize = 41;
  static constexpr uint32_t kOccluderEncodedSize = 24;
  bool SerialiseOut(StreamWriter& writer) const;
  // Refuses a count above 64 before reading any occluder.
  bool SerialiseIn(StreamReader& reader);
};

// The girder description: what the girder tool fills and moves, what the
// girder geometry draws and what snapshots carry raw (52 bytes).
struct WS_DMGirderDesc {
  static constexpr int32_t kStateLive = 1;
  static constexpr int32_t kStateBaked = 2;
  float x, y, z;
  float width, height;
  float r, g, b, a;
  float angle;  // whole degrees
  int32_t textureIndex;
  int32_t state;
  float orderKey;
};
static_assert(sizeof(WS_DMGirderDesc) == 52);

struct WS_DMGirder {
  WS_DMGirderDesc desc{};
  float time = 0.0f;
  uint32_t id = 0;
  uint8_t submitted = 1;

  static constexpr uint32_t kEncodedSize = 73;
  bool SerialiseOut(StreamWriter& writer) const;
  bool SerialiseIn(StreamReader& reader);
};
