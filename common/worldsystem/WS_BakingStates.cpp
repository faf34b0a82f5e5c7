/*
 * Packs one byte per grid cell, row after row, holding a land bit, an indestructible bit and a
 * three-bit building number. Whole-cell and single-field writes share a flag that tells the clear
 * whether there may be anything to wipe. Writes outside the grid are dropped after an assert,
 * while reads there quietly give zero.
 */
#include "common/worldsystem/WS_BakingStates.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"

WS_BakingStates::WS_BakingStates()
    : m_pData(QebAllocateZeroed<uint8_t>(static_cast<size_t>(kWidth) * kHeight)) {}

void WS_BakingStates::Clear() {
  // Skips wiping the whole grid when nothing was written since the last clear, so any new code
  // that writes cells must set this flag too.
  if (!m_bMayHoldCells) return;
  std::memset(m_pData.get(), 0, static_cast<size_t>(kWidth) * kHeight);
  m_bMayHoldCells = false;
}

void WS_BakingStates::SetCell(uint32_t uColumn, uint32_t uRow, bool bLand, bool bIndestructible, uint32_t uBuilding) {
  const uint32_t uIo = uBuilding;
  QEB_ASSERT(uIo < WS_BUILDINGS_MAX);
  if (!IsInside(uColumn, uRow)) {
    QEB_ASSERT(0 && "WS_BakingStates::SetCell --> cell outside the grid");
    return;
  }
  m_bMayHoldCells = true;
  // Replaces the whole byte, old bits included: building 5 gives 5 << 3 = 40 before the two flag
  // bits are added.
  uint8_t uCell = static_cast<uint8_t>((uBuilding & 7u) << 3);
  if (bIndestructible) uCell |= kIndestructibleBit;
  if (bLand) uCell |= kLandBit;
  m_pData[uRow * kWidth + uColumn] = uCell;
}

void WS_BakingStates::SetField(uint32_t uColumn, uint32_t uRow, uint32_t uKind, uint32_t uValue) {
  if (!IsInside(uColumn, uRow)) {
    QEB_ASSERT(0 && "WS_BakingStates::SetField --> cell outside the grid");
    return;
  }
  m_bMayHoldCells = true;
  uint8_t& uCell = m_pData[uRow * kWidth + uColumn];
  switch (uKind) {
    case 0: {
      const uint32_t info = uValue;
      QEB_ASSERT(info < WS_BUILDINGS_MAX);
      // Masks out the old number first, since OR-ing 2 over 5 would leave 7.
      uCell = static_cast<uint8_t>((uCell & ~kBuildingBits) | ((uValue & 7u) << 3));
      break;
    }
    case 1:
      uCell = static_cast<uint8_t>(uValue ? (uCell | kIndestructibleBit) : (uCell & ~kIndestructibleBit));
      break;
    case 2:
      uCell = static_cast<uint8_t>(uValue ? (uCell | kLandBit) : (uCell & ~kLandBit));
      break;
    case 3:
      uCell = static_cast<uint8_t>(uValue ? (uCell | 0x08u) : (uCell & ~0x08u));
      break;
    default:
      QEB_ASSERT(0 && "ERROR : not implemented ");
      break;
  }
}

void WS_BakingStates::GetCell(uint32_t uColumn, uint32_t uRow, uint32_t* puLand, uint32_t* puIndestructible,
                              uint32_t* puBuilding) const {
  const uint8_t uCell = IsInside(uColumn, uRow) ? m_pData[uRow * kWidth + uColumn] : 0;
  // Hands back the masked bit itself, so callers should test for non-zero rather than compare with
  // 1.
  if (puLand) *puLand = uCell & kLandBit;
  if (puIndestructible) *puIndestructible = uCell & kIndestructibleBit;
  if (puBuilding) *puBuilding = (uCell & kBuildingBits) >> 3;
}

uint32_t WS_BakingStates::GetField(uint32_t uColumn, uint32_t uRow, uint32_t uKind) const {
  if (!IsInside(uColumn, uRow)) return 0;
  const uint8_t uCell = m_pData[uRow * kWidth + uColumn];
  switch (uKind) {
    case 0:
      return (uCell & kBuildingBits) >> 3u;
    case 1:
      return uCell & kIndestructibleBit;
    case 2:
      return uCell & kLandBit;
    default:
      return 0;
  }
}
