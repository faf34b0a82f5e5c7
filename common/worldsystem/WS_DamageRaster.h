// What the damage pass draws, as whole numbers, and the damage target kept
// on the CPU from the same rules.
//
// Each queued entry becomes a shape whose corners are rounded to quarter
// land-state pixels: a circle (blasts) or a convex polygon of up to eight
// corners (girders, laser-strike stamps and their occluders, clipped to
// the land first). A pixel is covered when its centre passes the shape's
// integer test. The damage pass's programs run the same test on the same
// numbers, so the GPU target and the CPU planes below agree bit for bit on
// any driver, and the land a run ends up with never depends on whether it
// draws.
//
// The CPU damage target holds, per land-state pixel, whether damage carved
// it (the target's red) and whether a girder added it (its alpha), packed
// as the land state is: eight pixels to a byte, 1,024 bytes a row.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xs/XDamageGeomEntries.h"

class XDamageGeomSet;

class WS_DamageRaster {
 public:
  static constexpr int32_t kColumns = 8192;
  static constexpr int32_t kRows = 4096;
  static constexpr uint32_t kRowBytes = 1024;
  static constexpr uint32_t kPlaneBytes = kRowBytes * kRows;
  // Shape coordinates are in quarter pixels from the land's bottom-left.
  static constexpr int32_t kSubPixels = 4;
  static constexpr int32_t kMaxCorners = 8;
  // Blasts wider than this radius (pixels) are drawn at it.
  static constexpr int32_t kMaxRadius = 4095;

  enum Mode : int32_t { kModeNone = 0, kModeBlast = 1, kModeOccluder = 2, kModeStamp = 3, kModeGirder = 5 };

  struct Shape {
    int32_t mode = kModeNone;
    // Pixels that may be covered: columns [c0, c1), rows [r0, r1), inside
    // the land; empty when c0 >= c1 or r0 >= r1.
    int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    // Circle: centre and squared radius, in quarter pixels.
    int32_t cx = 0, cy = 0, radius2 = 0;
    // Polygon: corners turning anticlockwise.
    int32_t count = 0;
    int32_t x[kMaxCorners] = {};
    int32_t y[kMaxCorners] = {};

    bool IsEmpty() const { return c0 >= c1 || r0 >= r1; }
    // Whether the centre of land-state pixel (column c, row r) is inside.
    bool Covers(int32_t c, int32_t r) const;
  };

  static Shape MakeBlast(const XDamageBlastEntry& blast);
  static Shape MakeGirder(const XDamageGirderEntry& girder);
  static Shape MakeOccluder(const XDamageOccluder& occluder);
  static Shape MakeStamp(const XDamageOmgEntry& strike);

  WS_DamageRaster() = default;
  WS_DamageRaster(const WS_DamageRaster&) = delete;
  WS_DamageRaster& operator=(const WS_DamageRaster&) = delete;

  // No damage anywhere (the planes are made on first use).
  void Clear();
  // Applies every queued entry in submission order, as the damage pass
  // draws them; the queues are left as they are.
  void Apply(const XDamageGeomSet& geometry);
  void ApplyBlast(const XDamageBlastEntry& blast);
  void ApplyGirder(const XDamageGirderEntry& girder);
  void ApplyStrike(const XDamageOmgEntry& strike);

  // Null until damage was applied.
  const uint8_t* GetCarved() const { return m_pCarved.get(); }
  const uint8_t* GetAdded() const { return m_pAdded.get(); }
  bool IsCarved(int32_t c, int32_t r) const { return Bit(m_pCarved.get(), c, r); }
  bool IsAdded(int32_t c, int32_t r) const { return Bit(m_pAdded.get(), c, r); }

 private:
  static bool Bit(const uint8_t* pPlane, int32_t c, int32_t r) {
    if (pPlane == nullptr || c < 0 || r < 0 || c >= kColumns || r >= kRows) return false;
    return ((pPlane[static_cast<uint32_t>(c) / 8 + static_cast<uint32_t>(r) * kRowBytes] >> (c % 8)) & 1u) !=
           0;
  }
  void MakePlanes();
  // Carves (blasts, stamps) or adds (girders) every covered pixel; pKeep,
  // when given, spares the box's pixels it marks (row after row).
  void Paint(const Shape& shape, bool bAdd, const uint8_t* pKeep);
  // A blast carves whole runs of each row: the columns whose centres lie
  // inside the circle form one run, found exactly with the circle's test.
  void PaintBlast(const Shape& s);

  std::unique_ptr<uint8_t[]> m_pCarved;
  std::unique_ptr<uint8_t[]> m_pAdded;
};
