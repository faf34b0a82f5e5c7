// The cell table of one baked landscape layer: the layer's picture cut into
// squares of 2048 x 2048 pixels, cell (x, y) at index x + y * width, cell
// row 0 at the bottom. Each cell knows where its pixel block lies among the
// stored blocks (-1: none), how many of its pixels were stored and its
// graphics texture (0 until the render side gives it one).
#pragma once

#include <cstdint>
#include <memory>

#include "common/worldsystem/WS_Geometry.h"

class IXStream;

struct WS_LayerGridCell {
  uint32_t m_uIndex = 0;
  int32_t m_iDataIndex = -1;
  uint32_t m_uPixelCount = 0;
  uint32_t m_uTexture = 0;
  // The cell's pixels that draw (alpha level above 0) lie in columns
  // [m_uDrawnX0, m_uDrawnX1) and rows [m_uDrawnY0, m_uDrawnY1), row 0 at
  // the bottom; the whole cell until its pixels are measured. Not streamed:
  // measured again from the pixels wherever the cell's texture is made.
  uint32_t m_uDrawnX0 = 0, m_uDrawnY0 = 0;
  uint32_t m_uDrawnX1 = 2048, m_uDrawnY1 = 2048;

  // Measures the drawn rectangle from the cell's uSide x uSide RGBA pixels
  // (the low three alpha bits give the alpha level the land's shaders
  // draw); an empty cell gets an empty rectangle.
  void MeasureDrawnPixels(const uint8_t* pPixels, uint32_t uSide);
};

class WS_LayerGrid {
 public:
  static constexpr uint32_t WS_CELL_PIXEL_RESOLUTION = 2048;
  static constexpr uint32_t WS_MAX_PIXEL_WIDTH = 8192;
  static constexpr uint32_t WS_MAX_PIXEL_HEIGHT = 4096;
  static constexpr uint32_t CURRENT_GRID_VERSION = 1;
  // Bytes of the grid part of a layer block for a grid of n cells.
  static constexpr uint32_t GridPartSize(uint32_t uCells) { return 24 + 8 * uCells; }

  WS_LayerGrid() { Clear(); }
  ~WS_LayerGrid() { Clear(); }
  WS_LayerGrid(const WS_LayerGrid&) = delete;
  WS_LayerGrid& operator=(const WS_LayerGrid&) = delete;

  // Sizes rounded up to whole cells; a size beyond the largest layer is
  // reported and refused (false, the grid left clear).
  bool Initialise(uint32_t uPixelWidth, uint32_t uPixelHeight);
  // Frees the cells and destroys the geometry; the cells' textures are not
  // deleted (ReleaseTextures does).
  void Clear();
  // Deletes every cell's texture on the graphics side, then clears.
  void ReleaseTextures();
  // The render context the cells' textures lived on is gone: their names
  // are forgotten (not deleted) and the geometry draws none.
  void ForgetTextures();
  bool isInitialised() const { return m_bInitialised; }

  // Null (reported) outside the grid.
  WS_LayerGridCell* GetCell(uint32_t uCellX, uint32_t uCellY);
  const WS_LayerGridCell* GetCell(uint32_t uCellX, uint32_t uCellY) const;
  // The cell holding the given data index, searched in index order.
  WS_LayerGridCell* FindCellByDataIndex(int32_t iDataIndex);
  void GetCellOrigin(uint32_t uCellIndex, uint32_t* puX, uint32_t* puY) const;

  uint32_t GetCellPixelRes() const { return m_uCellPixelRes; }
  uint32_t GetPixelWidth() const { return m_uPixelWidth; }
  uint32_t GetPixelHeight() const { return m_uPixelHeight; }
  uint32_t GetCellWidth() const { return m_CellWidth; }
  uint32_t GetCellHeight() const { return m_CellHeight; }
  uint32_t GetNumCells() const { return m_CellWidth * m_CellHeight; }
  WS_Geometry& GetGeometry() { return m_Geometry; }
  const WS_Geometry& GetGeometry() const { return m_Geometry; }

  // The grid part of a layer block: version, resolution, sizes, then the
  // cell entries column by column.
  bool SerialiseOut(IXStream* pStream) const;
  // Reads the grid part into this grid, which must already have the same
  // sizes; a grid part of other sizes or resolution is refused (false)
  // before any cell changes. A version other than 1 is only reported.
  bool SerialiseIn(IXStream* pStream);

 private:
  bool m_bInitialised = false;
  uint32_t m_uCellPixelRes = 0;
  uint32_t m_uPixelWidth = 0;
  uint32_t m_uPixelHeight = 0;
  uint32_t m_CellWidth = 0;
  uint32_t m_CellHeight = 0;
  std::unique_ptr<WS_LayerGridCell[]> m_pCells;
  WS_Geometry m_Geometry;
};
