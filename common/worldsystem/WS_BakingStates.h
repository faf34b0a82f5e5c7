// The land-state grid of a baked world: one byte per world unit over the
// whole baked area (8192 x 4096), row 0 at the bottom. Bit 7 is land, bit 6
// indestructible land, bits 3 to 5 the building id (0 none); bits 0 to 2
// stay 0 (the baked layers keep their alpha level there). Allocated once
// (32 MiB, zeroed by the system: a run that loads no world never touches
// it) and reused by every load. A clear sweeps the grid only when a cell
// may have been written since it was last zero (a cell set, or the bytes
// handed out for writing), so the first world of a run fills untouched
// pages instead of zeroing them all first. Main thread writes, logic
// thread reads, never at once.
#pragma once

#include <cstdint>
#include <memory>

#include "qeb/xbase/QebZeroedBlock.h"

// Building ids 1 to 6 fit the grid's three bits; 0 is no building.
inline constexpr uint32_t WS_BUILDINGS_MAX = 7;

class WS_BakingStates {
 public:
  static constexpr uint32_t kWidth = 8192;
  static constexpr uint32_t kHeight = 4096;
  static constexpr uint8_t kLandBit = 0x80;
  static constexpr uint8_t kIndestructibleBit = 0x40;
  static constexpr uint8_t kBuildingBits = 0x38;

  WS_BakingStates();
  WS_BakingStates(const WS_BakingStates&) = delete;
  WS_BakingStates& operator=(const WS_BakingStates&) = delete;

  // Every cell 0 again.
  void Clear();
  // Out-of-grid cells are reported and left alone (reads give 0).
  void SetCell(uint32_t uColumn, uint32_t uRow, bool bLand, bool bIndestructible, uint32_t uBuilding);
  // Kinds: 0 building, 1 indestructible bit, 2 land bit, 3 bit 3 alone.
  void SetField(uint32_t uColumn, uint32_t uRow, uint32_t uKind, uint32_t uValue);
  // Land as 0x80 or 0, indestructible as 0x40 or 0, building 0 to 7.
  void GetCell(uint32_t uColumn, uint32_t uRow, uint32_t* puLand, uint32_t* puIndestructible,
               uint32_t* puBuilding) const;
  // Kinds: 0 building, 1 the 0x40 bit, 2 the 0x80 bit, others 0.
  uint32_t GetField(uint32_t uColumn, uint32_t uRow, uint32_t uKind) const;

  // The raw cell byte; the caller keeps the cell inside the grid.
  uint8_t Cell(uint32_t uColumn, uint32_t uRow) const { return m_pData[uRow * kWidth + uColumn]; }
  // The bytes for writing: the next clear sweeps them.
  uint8_t* GetData() {
    m_bMayHoldCells = true;
    return m_pData.get();
  }
  const uint8_t* GetData() const { return m_pData.get(); }
  uint32_t GetWidth() const { return kWidth; }
  uint32_t GetHeight() const { return kHeight; }

 private:
  static bool IsInside(uint32_t uColumn, uint32_t uRow) { return uColumn < kWidth && uRow < kHeight; }
  QebZeroedBlock<uint8_t> m_pData;
  bool m_bMayHoldCells = false;  // a cell may differ from 0
};
