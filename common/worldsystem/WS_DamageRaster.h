// The damage target kept on the CPU: each queued entry covers the pixels
// its XDamageShape covers, the same whole-number test the damage pass's
// programs run, so the GPU target and the CPU planes below agree bit for
// bit on any driver, and the land a run ends up with never depends on
// whether it draws.
//
// The CPU damage target holds, per land-state pixel, whether damage carved
// it (the target's red) and whether a girder added it (its alpha), packed
// as the land state is: eight pixels to a byte, 1,024 bytes a row.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/QebZeroedBlock.h"
#include "qeb/xs/XDamageShape.h"

class XDamageGeomSet;

class WS_DamageRaster {
 public:
  static constexpr int32_t kColumns = XDamageShape::kColumns;
  static constexpr int32_t kRows = XDamageShape::kRows;
  static constexpr uint32_t kRowBytes = 1024;
  static constexpr uint32_t kPlaneBytes = kRowBytes * kRows;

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
  // Makes the planes (zeroed) on first use; each painting calls it.
  void MakePlanes();
  // Carves (blasts, stamps) or adds (girders) every covered pixel; pKeep,
  // when given, spares the box's pixels it marks (row after row).
  void Paint(const XDamageShape& shape, bool bAdd, const uint8_t* pKeep);
  // A blast carves whole runs of each row: the columns whose centres lie
  // inside the circle form one run, found exactly with the circle's test.
  void PaintBlast(const XDamageShape& s);

  // Made zeroed (4 MiB each): a run whose land is never damaged touches
  // none of their pages.
  QebZeroedBlock<uint8_t> m_pCarved;
  QebZeroedBlock<uint8_t> m_pAdded;
  // Set by each painting, cleared by Clear.
  bool m_bMayHoldDamage = false;
};
