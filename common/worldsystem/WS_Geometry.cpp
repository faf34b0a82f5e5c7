/*
 * Turns a layer's cell grid into the vertex, index and texture arrays of the landscape geometry
 * set. Create stores the grid and layer, has the geometry set made, then Build fills it. Every
 * cell owns a fixed slot in the arrays, addressed by its row-major index, while a separate tile
 * list names the cells that hold pixels. When textures are lost, ForgetTextures zeroes the texture
 * slots, and a later Build reads them from the grid again.
 */
#include "common/worldsystem/WS_Geometry.h"

#include <algorithm>

#include "common/worldsystem/WS_BakedLayer.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_LayerGrid.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XSpriteSet.h"

// The grid is centred on the world origin. In a grid of 6144 x 4096 pixels, cell (0, 0) starts at
// x = -3072 and y = -2048, and cell (1, 0) at x = -1024. The v coordinate rises with y.
void WS_Geometry::CellQuad(uint32_t uCellX, uint32_t uCellY, uint32_t uPixelWidth, uint32_t uPixelHeight,
                           float aOut[20]) {
  constexpr float kRes = static_cast<float>(WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION);
  const float x0 = static_cast<float>(uCellX) * kRes - static_cast<float>(uPixelWidth / 2);
  const float x1 = x0 + kRes;
  const float y0 = static_cast<float>(uCellY) * kRes - static_cast<float>(uPixelHeight / 2);
  const float y1 = y0 + kRes;
  const float aQuad[20] = {x0, y1, 0.0f, 0.0f, 1.0f, x0, y0, 0.0f, 0.0f, 0.0f,
                           x1, y0, 0.0f, 1.0f, 0.0f, x1, y1, 0.0f, 1.0f, 1.0f};
  for (int i = 0; i < 20; ++i) aOut[i] = aQuad[i];
}

namespace {
// Narrows a cell's quad (CellQuad's layout) to the rectangle of its pixels
// that draw: the land's shaders discard every other pixel, so the picture
// is the same while the rasteriser visits only the drawn part of the cell.
void NarrowToDrawnPixels(const WS_LayerGridCell& cell, float aQuad[20]) {
  constexpr float kRes = static_cast<float>(WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION);
  // Floats 5 and 6 are the second vertex's x and y, the cell's low corner. They are read before
  // the quad is overwritten.
  const float x0 = aQuad[5], y0 = aQuad[6];
  // The bounds are held to the cell's resolution, so no texture coordinate passes 1. With 2048
  // pixels a cell, drawn columns 512 to 1024 give x0 + 512 to x0 + 1024 and u from 0.25 to 0.5:
  // position and texture shrink together, so no pixel moves.
  const float fX0 = static_cast<float>(std::min(cell.m_uDrawnX0, WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION));
  const float fX1 = static_cast<float>(std::min(cell.m_uDrawnX1, WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION));
  const float fY0 = static_cast<float>(std::min(cell.m_uDrawnY0, WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION));
  const float fY1 = static_cast<float>(std::min(cell.m_uDrawnY1, WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION));
  const float aNarrow[20] = {x0 + fX0, y0 + fY1, 0.0f, fX0 / kRes, fY1 / kRes, x0 + fX0, y0 + fY0, 0.0f,
                             fX0 / kRes, fY0 / kRes, x0 + fX1, y0 + fY0, 0.0f, fX1 / kRes, fY0 / kRes,
                             x0 + fX1, y0 + fY1, 0.0f, fX1 / kRes, fY1 / kRes};
  for (int i = 0; i < 20; ++i) aQuad[i] = aNarrow[i];
}
}  // namespace

bool WS_Geometry::Create(WS_LayerGrid* pLayerGrid, int32_t bakedLayer) {
  if (m_bCreated) return true;
  constexpr int32_t WS_BAKEDLAYER_BG = static_cast<int32_t>(WS_BakedLayer::WS_BAKEDLAYER_BG);
  constexpr int32_t WS_BAKEDLAYER_MAX = static_cast<int32_t>(WS_BakedLayer::WS_BAKEDLAYER_FG) + 1;
  QEB_ASSERT(bakedLayer >= WS_BAKEDLAYER_BG && bakedLayer < WS_BAKEDLAYER_MAX);
  QEB_ASSERT(pLayerGrid);
  // Grid and layer are stored before the geometry set is made, because that set is built for its
  // parent's layer and Build reads both. The grid is borrowed, not owned, and must stay valid
  // until Destroy, since later rebuilds read it again.
  m_pParentGrid = pLayerGrid;
  m_BakedLayer = bakedLayer;
  m_GeoSet.Create(this);
  Build();
  m_bCreated = true;
  return true;
}

bool WS_Geometry::Destroy() {
  // The second test also releases a geometry set that exists without the created flag. A repeated
  // call, such as the destructor's after an explicit Destroy, does nothing.
  if (m_bCreated || m_GeoSet.IsCreated()) {
    m_pParentGrid = nullptr;
    m_BakedLayer = 0;
    m_GeoSet.Release();
    m_bCreated = false;
  }
  return true;
}

void WS_Geometry::Build() {
  QEB_ASSERT(m_pParentGrid != NULL);
  XLandscapeGeomSet* pLSGeomSet = m_GeoSet.GetGeomSet();
  // No geometry set exists when the layer's instance could not be made; the layer then stays
  // without geometry, yet Create still succeeds.
  if (!m_pParentGrid || !pLSGeomSet) return;
  const WS_LayerGrid& grid = *m_pParentGrid;
  const uint32_t uCells = grid.GetNumCells();
  // The middle layer shows the background's cell behind its own.
  const WS_LayerGrid* pBackGrid = nullptr;
  if (m_BakedLayer == static_cast<int32_t>(WS_BakedLayer::WS_BAKEDLAYER_MID)) {
    WS_System* pWorld = WS_System::PeekInstance();
    WS_BakedLayer* pBakedLayer = pWorld && pWorld->GetBaker()
                                     ? pWorld->GetBaker()->GetBakedLayer(WS_BakedLayer::WS_BAKEDLAYER_BG)
                                     : nullptr;
    QEB_ASSERT(pBakedLayer);
    // The background grid is used only when its cell count matches, as both grids are read with
    // the same cell coordinates. Otherwise the back textures stay 0.
    if (pBakedLayer && pBakedLayer->GetGrid().GetNumCells() == uCells) pBackGrid = &pBakedLayer->GetGrid();
  }
  // Space is reserved for every cell, drawn or not, at 4 vertices of 5 floats. In a grid 3 cells
  // wide, cell (1, 1) has index 4, so its floats start at 80 and its first vertex is 16.
  pLSGeomSet->m_Vertices.assign(static_cast<size_t>(uCells) * 20, 0.0f);
  // Every cell's two triangles over its own four vertices; the draw starts
  // each cell at its first vertex.
  pLSGeomSet->m_Indices = {2, 1, 0, 3, 2, 0};
  pLSGeomSet->m_TileTextures.assign(uCells, 0);
  pLSGeomSet->m_BackTileTextures.assign(uCells, 0);
  pLSGeomSet->m_Tiles.clear();
  for (uint32_t y = 0; y < grid.GetCellHeight(); ++y) {
    for (uint32_t x = 0; x < grid.GetCellWidth(); ++x) {
      const uint32_t textureIndex = y * grid.GetCellWidth() + x;
      QEB_ASSERT(textureIndex < uCells);
      const WS_LayerGridCell* pCell = grid.GetCell(x, y);
      if (!pCell || textureIndex >= uCells) continue;
      CellQuad(x, y, grid.GetPixelWidth(), grid.GetPixelHeight(), &pLSGeomSet->m_Vertices[textureIndex * 20]);
      NarrowToDrawnPixels(*pCell, &pLSGeomSet->m_Vertices[textureIndex * 20]);
      pLSGeomSet->m_TileTextures[textureIndex] = pCell->m_uTexture;
      if (pBackGrid) {
        const WS_LayerGridCell* pBack = pBackGrid->GetCell(x, y);
        const uint32_t uBack = pBack ? pBack->m_uTexture : 0;
        // A background cell without a texture is replaced by the middle layer's own one, so the
        // back slot is 0 only if both are.
        pLSGeomSet->m_BackTileTextures[textureIndex] = uBack != 0 ? uBack : pCell->m_uTexture;
      }
      // Only cells with stored pixels enter the tile list, whose length becomes the linear index
      // count below. Empty cells keep their slot, so the indices of the others do not shift.
      if (pCell->m_uPixelCount != 0) pLSGeomSet->m_Tiles.push_back(textureIndex);
    }
  }
  pLSGeomSet->m_NumCells = uCells;
  pLSGeomSet->m_NumVertices = uCells * 4;
  pLSGeomSet->m_NumIndices = static_cast<uint32_t>(pLSGeomSet->m_Indices.size());
  pLSGeomSet->m_NumLinearIndex = static_cast<uint32_t>(pLSGeomSet->m_Tiles.size());
  pLSGeomSet->m_Draw.bChanged = 1;
}

void WS_Geometry::ForgetTextures() {
  XLandscapeGeomSet* pSet = m_GeoSet.GetGeomSet();
  if (!pSet) return;
  // The arrays keep their size and the tile list stays, so only the texture names are dropped.
  std::fill(pSet->m_TileTextures.begin(), pSet->m_TileTextures.end(), 0u);
  std::fill(pSet->m_BackTileTextures.begin(), pSet->m_BackTileTextures.end(), 0u);
  pSet->m_Draw.bChanged = 1;
}

void WS_Geometry::Update(bool bWaterSetUp, float fWaterLevel) {
  if (!m_bCreated) return;
  // Levels from -2048 to 2048 map to 0 to 1: level 0 gives 0.5 and level 1024 gives 0.75. Levels
  // outside that range are not clamped.
  m_GeoSet.SetWaterHeight(bWaterSetUp ? (fWaterLevel + 2048.0f) / 4096.0f : 0.0f);
}
