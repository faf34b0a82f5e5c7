// The three kinds of land damage the destruction manager records: blasts,
// laser-strike stamps and girders, and their snapshot encodings. Records
// are logical state: the same requests give the same records on every
// machine, with or without rendering.
#pragma once

#include <cstdint>

#include "qeb/xs/XDamageGeomEntries.h"

class StreamReader;
class StreamWriter;
struct XMatrix4f;
struct XVector4f;

// Gathers a snapshot's scalars (byte-reversed when the writer's stream asks
// for it, as its WriteScalar does) and raw blocks, and hands them to the
// writer a few kilobytes at a time: the same bytes, far fewer stream
// writes. Flush before the writer is used directly again.
class WS_DMStateWriter {
 public:
  explicit WS_DMStateWriter(StreamWriter& writer);
  WS_DMStateWriter(const WS_DMStateWriter&) = delete;
  WS_DMStateWriter& operator=(const WS_DMStateWriter&) = delete;

  // Size 1, 2, 4 or 8.
  void Scalar(const void* pValue, uint32_t uSize);
  void Raw(const void* pBytes, uint32_t uCount);
  // Writes what is gathered; false once any write failed.
  bool Flush();

 private:
  static constexpr uint32_t kBufferBytes = 4096;
  StreamWriter& m_Writer;
  bool m_bSwap = false;
  bool m_bOk = true;
  uint32_t m_uUsed = 0;
  uint8_t m_aBuffer[kBufferBytes];
};

// Numbered as the damage geometry's explosion types.
enum WS_DMKind : uint32_t {
  WS_DMKind_Blast = eDamageBlast,
  WS_DMKind_Omg = eDamageOmg,
  WS_DMKind_Girder = eDamageGirder,
  WS_DMKind_None = 3
};

// What a restored record may hold (a replay's, a checkpoint's or a peer's):
// places, sizes and angles within twice the world's width, finite times,
// and a girder's half-length and half-height within twice the widest the
// girder data gives (120). A record beyond them is refused.
inline constexpr float kPlaceBound = 16384.0f;
inline constexpr float kTimeBound = 1.0e9f;
inline constexpr float kGirderExtentBound = 256.0f;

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
  void SerialiseOut(WS_DMStateWriter& out) const;
  // False when the stream ends or the kind is not a blast.
  bool SerialiseIn(StreamReader& reader);
};

// What the laser-strike weapon passes in is the damage queue's entry.
using WS_DMOccluder = XDamageOccluder;
using WS_DMOmgDesc = XDamageOmgEntry;

struct WS_DMExplosionOMG {
  WS_DMOmgDesc desc{};  // zeroed at construction
  float time = 0.0f;
  uint32_t id = 0;
  uint8_t submitted = 1;

  static constexpr uint32_t kBaseEncodedSize = 41;
  static constexpr uint32_t kOccluderEncodedSize = 24;
  bool SerialiseOut(StreamWriter& writer) const;
  void SerialiseOut(WS_DMStateWriter& out) const;
  // Refuses a count above 64 before reading any occluder.
  bool SerialiseIn(StreamReader& reader);
};

// The girder description: what the girder tool fills and moves, what the
// girder geometry draws and what snapshots carry raw (52 bytes).
using WS_DMGirderDesc = XGirderDesc;

struct WS_DMGirder {
  WS_DMGirderDesc desc{};
  float time = 0.0f;
  uint32_t id = 0;
  uint8_t submitted = 1;

  static constexpr uint32_t kEncodedSize = 73;
  bool SerialiseOut(StreamWriter& writer) const;
  void SerialiseOut(WS_DMStateWriter& out) const;
  bool SerialiseIn(StreamReader& reader);
};

// The corners of a rectangle placed by a transform (row vectors, the
// translation in the last row): T(0, 0), T(width, 0), T(0, -height) and
// T(width, -height), each with (x0, y0) added to its first two components.
void GetOrientedRectCorners(float x0, float y0, float fWidth, float fHeight, const XMatrix4f& transform,
                            XVector4f aCorners[4]);
