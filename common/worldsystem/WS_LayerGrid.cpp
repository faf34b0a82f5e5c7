/*
 * Keeps the cell table of a landscape layer: sizes it, finds cells, measures what they draw and
 * streams their block entries. Initialise has to succeed before SerialiseIn, which only fills a
 * table of matching sizes and never builds one. Cells lie row by row in memory but are streamed
 * column by column. Textures are held as plain names, so the owner chooses between
 * ReleaseTextures, which deletes them, and ForgetTextures, which only drops the names.
 */
#include "common/worldsystem/WS_LayerGrid.h"

#include <algorithm>

#include "common/worldsystem/WS_BakedStream.h"
#include "common/worldsystem/WS_RenderData.h"
#include "qeb/xbase/QebAssert.h"

bool WS_LayerGrid::Initialise(uint32_t uPixelWidth, uint32_t uPixelHeight) {
  const uint32_t pixelWidth = uPixelWidth;
  const uint32_t pixelHeight = uPixelHeight;
  QEB_ASSERT(pixelWidth <= WS_MAX_PIXEL_WIDTH);
  QEB_ASSERT(pixelHeight <= WS_MAX_PIXEL_HEIGHT);
  Clear();
  // A larger layer would write outside the land-state grid.
  if (pixelWidth > WS_MAX_PIXEL_WIDTH || pixelHeight > WS_MAX_PIXEL_HEIGHT) return false;
  m_uCellPixelRes = WS_CELL_PIXEL_RESOLUTION;
  // Rounds up to whole cells: a width of 5000 gives (5000 + 2047) / 2048 = 3 cells, so the stored
  // pixel width becomes 6144.
  m_CellWidth = (pixelWidth + WS_CELL_PIXEL_RESOLUTION - 1) / WS_CELL_PIXEL_RESOLUTION;
  m_CellHeight = (pixelHeight + WS_CELL_PIXEL_RESOLUTION - 1) / WS_CELL_PIXEL_RESOLUTION;
  m_uPixelWidth = m_CellWidth * WS_CELL_PIXEL_RESOLUTION;
  m_uPixelHeight = m_CellHeight * WS_CELL_PIXEL_RESOLUTION;
  // A size of zero still allocates one cell, which keeps the pointer non-null for an initialised
  // grid; the cell count stays 0, so the loops pass over it.
  m_pCells.reset(new WS_LayerGridCell[GetNumCells() > 0 ? GetNumCells() : 1]);
  for (uint32_t i = 0; i < GetNumCells(); ++i) m_pCells[i].m_uIndex = i;
  m_bInitialised = true;
  return true;
}

void WS_LayerGrid::Clear() {
  m_pCells.reset();
  m_uCellPixelRes = 0;
  m_uPixelWidth = 0;
  m_uPixelHeight = 0;
  m_CellWidth = 0;
  m_CellHeight = 0;
  m_Geometry.Destroy();
  m_bInitialised = false;
}

void WS_LayerGrid::ReleaseTextures() {
  for (uint32_t i = 0; m_pCells && i < GetNumCells(); ++i) {
    // The names have to be handed back before Clear, which frees the cells and with them the only
    // record the grid has of the textures.
    WS_RenderData::DeleteTexture(m_pCells[i].m_uTexture);
    m_pCells[i] = WS_LayerGridCell();
  }
  Clear();
}

void WS_LayerGrid::ForgetTextures() {
  for (uint32_t i = 0; m_pCells && i < GetNumCells(); ++i) m_pCells[i].m_uTexture = 0;
  m_Geometry.ForgetTextures();
}

void WS_LayerGridCell::MeasureDrawnPixels(const uint8_t* pPixels, uint32_t uSide) {
  // Starts as an inverted rectangle, so the first drawn pixel sets every bound through min and
  // max. In a cell of side 4 with drawn pixels at columns 1 and 3 of row 2, the result is columns
  // [1, 4) and rows [2, 3).
  uint32_t x0 = uSide, y0 = uSide, x1 = 0, y1 = 0;
  for (uint32_t y = 0; pPixels != nullptr && y < uSide; ++y) {
    const uint8_t* pRow = pPixels + static_cast<size_t>(y) * uSide * 4;
    uint32_t uFirst = uSide;
    for (uint32_t x = 0; x < uSide; ++x)
      if ((pRow[4 * x + 3] & 7u) != 0) {
        uFirst = x;
        break;
      }
    if (uFirst == uSide) continue;
    uint32_t uLast = uFirst;
    // Scans back from the right edge and stops at uFirst at the latest, so the pixels between the
    // two ends are not read again.
    for (uint32_t x = uSide; x-- > uFirst;)
      if ((pRow[4 * x + 3] & 7u) != 0) {
        uLast = x;
        break;
      }
    x0 = std::min(x0, uFirst);
    x1 = std::max(x1, uLast + 1);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  // Still inverted means that no pixel draws or that pPixels was null; both become the empty
  // rectangle at 0.
  if (x0 >= x1) x0 = x1 = y0 = y1 = 0;
  m_uDrawnX0 = x0;
  m_uDrawnY0 = y0;
  m_uDrawnX1 = x1;
  m_uDrawnY1 = y1;
}

WS_LayerGridCell* WS_LayerGrid::GetCell(uint32_t uCellX, uint32_t uCellY) {
  const uint32_t cellX = uCellX;
  const uint32_t cellY = uCellY;
  QEB_ASSERT(cellX < m_CellWidth && cellY < m_CellHeight);
  QEB_ASSERT(m_pCells != NULL);
  if (cellX >= m_CellWidth || cellY >= m_CellHeight || !m_pCells) return nullptr;
  return &m_pCells[cellX + cellY * m_CellWidth];
}

const WS_LayerGridCell* WS_LayerGrid::GetCell(uint32_t uCellX, uint32_t uCellY) const {
  return const_cast<WS_LayerGrid*>(this)->GetCell(uCellX, uCellY);
}

// A linear search; asking for -1 gives the first cell that has no stored block.
WS_LayerGridCell* WS_LayerGrid::FindCellByDataIndex(int32_t iDataIndex) {
  for (uint32_t i = 0; m_pCells && i < GetNumCells(); ++i)
    if (m_pCells[i].m_iDataIndex == iDataIndex) return &m_pCells[i];
  return nullptr;
}

void WS_LayerGrid::GetCellOrigin(uint32_t uCellIndex, uint32_t* puX, uint32_t* puY) const {
  // A cleared grid has width 0, and 1 stands in to avoid dividing by zero. With a width of 4,
  // index 5 is column 1 of row 1, so its origin is (2048, 2048). The index itself is not checked
  // against the table.
  const uint32_t uWidth = m_CellWidth > 0 ? m_CellWidth : 1;
  if (puX) *puX = (uCellIndex % uWidth) * WS_CELL_PIXEL_RESOLUTION;
  if (puY) *puY = (uCellIndex / uWidth) * WS_CELL_PIXEL_RESOLUTION;
}

bool WS_LayerGrid::SerialiseOut(IXStream* pStream) const {
  using namespace WS_BakedStream;
  if (!WriteU32(pStream, CURRENT_GRID_VERSION) || !WriteU32(pStream, m_uCellPixelRes) ||
      !WriteU32(pStream, m_uPixelWidth) || !WriteU32(pStream, m_uPixelHeight) || !WriteU32(pStream, m_CellWidth) ||
      !WriteU32(pStream, m_CellHeight))
    return false;
  // The column is the outer loop, and SerialiseIn has to walk the same way: a grid of 2 x 2 cells
  // is written in the index order 0, 2, 1, 3.
  for (uint32_t x = 0; x < m_CellWidth; ++x)
    for (uint32_t y = 0; y < m_CellHeight; ++y) {
      const WS_LayerGridCell& cell = m_pCells[x + y * m_CellWidth];
      if (!WriteU32(pStream, static_cast<uint32_t>(cell.m_iDataIndex)) || !WriteU32(pStream, cell.m_uPixelCount))
        return false;
    }
  return true;
}

bool WS_LayerGrid::SerialiseIn(IXStream* pStream) {
  using namespace WS_BakedStream;
  uint32_t aHeader[6] = {};
  for (uint32_t& uValue : aHeader)
    if (!ReadU32(pStream, &uValue)) return false;
  const uint32_t gridVersion = aHeader[0];
  QEB_ASSERT(gridVersion == CURRENT_GRID_VERSION);
  // Only a grid part of this grid's own sizes can be placed.
  if (!m_bInitialised || aHeader[1] != m_uCellPixelRes || aHeader[2] != m_uPixelWidth ||
      aHeader[3] != m_uPixelHeight || aHeader[4] != m_CellWidth || aHeader[5] != m_CellHeight)
    return false;
  const uint32_t uCells = GetNumCells();
  // Each entry takes 8 bytes. Checking for all of them up front means a truncated block is refused
  // before the first cell is overwritten.
  if (Remaining(pStream) < 8 * uCells) return false;
  for (uint32_t x = 0; x < m_CellWidth; ++x)
    for (uint32_t y = 0; y < m_CellHeight; ++y) {
      uint32_t uDataIndex = 0;
      uint32_t uPixelCount = 0;
      if (!ReadU32(pStream, &uDataIndex) || !ReadU32(pStream, &uPixelCount)) return false;
      WS_LayerGridCell& cell = m_pCells[x + y * m_CellWidth];
      // An index of -1 was written as 0xFFFFFFFF and returns to -1 here. The cell's own index,
      // texture and drawn rectangle are left as they were.
      cell.m_iDataIndex = static_cast<int32_t>(uDataIndex);
      cell.m_uPixelCount = uPixelCount;
    }
  return true;
}
