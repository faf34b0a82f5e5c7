#include "common/worldsystem/WSRM_Resource.h"

#include <algorithm>

#include "common/worldsystem/WSRM_System.h"
#include "qeb/xbase/QebAssert.h"

WSRM_Texture::WSRM_Texture() : WSRM_Resource(RM_TYPE_TEXTURE) {}

namespace {

// The land cells of a picture: W x H bits, row 0 at the picture's bottom.
class CellGrid {
 public:
  CellGrid(uint32_t uWidth, uint32_t uHeight)
      : m_uWidth(uWidth), m_uHeight(uHeight), m_Bits(uWidth * uHeight, 0) {}
  bool Get(int32_t x, int32_t y) const { return m_Bits[Index(x, y)] != 0; }
  void Set(int32_t x, int32_t y, bool bValue) { m_Bits[Index(x, y)] = bValue ? 1 : 0; }

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * m_uWidth + static_cast<size_t>(x);
  }
  uint32_t m_uWidth;
  uint32_t m_uHeight;
  std::vector<uint8_t> m_Bits;
};

// Grows one rectangle from a land cell, clearing the cells it takes.
WSRM_CollisionRect GrowCollisionRect(CellGrid& grid, int32_t x, int32_t y, int32_t W, int32_t H) {
  const int32_t kCell = static_cast<int32_t>(WSRM_Texture::kCellSize);
  // Left run.
  int32_t L = x;
  if (x >= 2) {
    L = 1;
    for (int32_t c = x; c >= 2; --c) {
      if (!grid.Get(c, y)) {
        L = c;
        break;
      }
      grid.Set(c, y, false);
    }
  }
  // Right run.
  int32_t R = x + 1;
  while (R < W && grid.Get(R, y)) {
    grid.Set(R, y, false);
    ++R;
  }
  const int32_t iLeft = L * kCell;
  const int32_t iSubWidth = (R - L) * kCell;
  QEB_ASSERT(iSubWidth > 0 && "subWidth > 0");
  const int32_t iRight = iLeft + iSubWidth;

  auto RowIsLand = [&](int32_t row) {
    if (!grid.Get(x, row)) return false;
    for (int32_t c = L; c < R; ++c)
      if (!grid.Get(c, row)) return false;
    return true;
  };
  auto ClearRow = [&](int32_t row) {
    grid.Set(x, row, false);
    for (int32_t c = L; c < R; ++c) grid.Set(c, row, false);
  };

  grid.Set(x, y, true);
  int32_t r = y;
  while (r < H && RowIsLand(r)) {
    ClearRow(r);
    ++r;
  }
  int32_t m = y - 1;
  while (m > 1 && RowIsLand(m)) {
    ClearRow(m);
    --m;
  }
  const int32_t iTop = (r - H) * kCell;
  const int32_t iSubHeight = (r - m) * kCell;
  QEB_ASSERT(iSubHeight > 0 && "subHeight > 0");
  WSRM_CollisionRect rect;
  rect.fLeft = static_cast<float>(iLeft);
  rect.fTop = static_cast<float>(iTop);
  rect.fRight = static_cast<float>(iRight);
  rect.fBottom = static_cast<float>(iTop - iSubHeight);
  return rect;
}

}  // namespace

void WSRM_Texture::BuildCollisionMask(const uint8_t* pData, uint32_t uWidth, uint32_t uHeight,
                                      uint32_t uBytesPerChannel, uint32_t uBytesPerPixel) {
  QEB_ASSERT(uBytesPerChannel == 1 && "numberOfBytesPerChannel == 1");
  if (uBytesPerChannel != 1 || !pData) return;
  const uint32_t W = uWidth / kCellSize;
  const uint32_t H = uHeight / kCellSize;
  QEB_ASSERT(W != 0 && "sampledWidth != 0");
  QEB_ASSERT(H != 0 && "sampledHeight != 0");
  m_CollisionMasks.clear();
  if (W == 0 || H == 0) return;

  CellGrid grid(W, H);
  // Only bytes inside the picture are read: for pixels of fewer than four
  // bytes the alpha offset of the last pixels lies past the picture's end.
  const uint64_t uLimit = static_cast<uint64_t>(uWidth) * uHeight * uBytesPerPixel;
  for (uint32_t cy = 0; cy < H; ++cy) {
    for (uint32_t cx = 0; cx < W; ++cx) {
      uint32_t uSum = 0;
      for (uint32_t py = cy * kCellSize; py < cy * kCellSize + kCellSize; ++py) {
        for (uint32_t px = cx * kCellSize; px < cx * kCellSize + kCellSize; ++px) {
          const uint64_t uOffset = (static_cast<uint64_t>(py) * uWidth + px) * uBytesPerPixel + 3u;
          if (uOffset < uLimit) uSum += pData[uOffset];
        }
      }
      if (uSum != 0) grid.Set(static_cast<int32_t>(cx), static_cast<int32_t>(H - 1 - cy), true);
    }
  }
  if (W < 8 || H < 8) return;

  const int32_t iW = static_cast<int32_t>(W);
  const int32_t iH = static_cast<int32_t>(H);
  const int32_t sx = std::max(iW / 100, 1);
  const int32_t sy = std::max(iH / 100, 1);
  struct Pass {
    bool bUpward;
    bool bRightHalf;
  } const kPasses[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  for (const Pass& pass : kPasses) {
    uint32_t uBudget = kRectsPerPass;
    const int32_t iColumnStart = pass.bRightHalf ? iW / 2 : 0;
    const int32_t iColumnEnd = pass.bRightHalf ? iW : iW / 2;
    for (int32_t r = iH / 2; pass.bUpward ? r <= iH - 1 : r > 1; r += pass.bUpward ? sy : -sy) {
      for (int32_t c = iColumnStart; c < iColumnEnd; c += sx) {
        if (uBudget == 0 || !grid.Get(c, r)) continue;
        m_CollisionMasks.push_back(GrowCollisionRect(grid, c, r, iW, iH));
        --uBudget;
      }
    }
  }
  QEB_ASSERT(!m_CollisionMasks.empty() && "m_CollisionMasksCount > 0");
}

void WSRM_Texture::EnsureCollisionMasks() {
  if (m_bCollisionMasksReady) return;
  WSRM_System* pResources = WSRM_System::PeekInstance();
  const WSRM_CollisionCallback pfnCollision =
      pResources ? pResources->GetManager(RM_TYPE_TEXTURE).GetCollision() : nullptr;
  QEB_ASSERT(pfnCollision && "func");
  if (pfnCollision) pfnCollision(this);
  m_bCollisionMasksReady = true;
}
