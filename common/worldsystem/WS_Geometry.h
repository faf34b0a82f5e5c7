// The landscape geometry of one baked layer: over the layer's cell table,
// one quad of 2048 x 2048 world units per cell, textured with the cell's
// texture (and, for the middle layer, the background layer's texture of
// the same cell), drawn for the cells that store pixels. Its geometry set
// (WS_GeoSet) puts the layer's shape into its scene layer. Main thread only.
#pragma once

#include <cstdint>

#include "common/worldsystem/WS_GeoSet.h"

class WS_LayerGrid;

class WS_Geometry {
 public:
  WS_Geometry() = default;
  ~WS_Geometry() { Destroy(); }
  WS_Geometry(const WS_Geometry&) = delete;
  WS_Geometry& operator=(const WS_Geometry&) = delete;

  // Once: keeps the grid and the layer (1 to 3, reported otherwise), makes
  // the geometry set and fills it. Always true.
  bool Create(WS_LayerGrid* pLayerGrid, int32_t iBakedLayer);
  // Parent and layer forgotten, geometry set released. Always true.
  bool Destroy();
  // Each logic update: the layer's water value, (water level + 2048) / 4096
  // while the water is set up, else 0.
  void Update(bool bWaterSetUp, float fWaterLevel);

  // The cells' textures are gone with their render context: no tile draws
  // one any more.
  void ForgetTextures();
  // The cells' textures again, after they were made anew (nothing unless
  // created).
  void TakeCellTextures() {
    if (m_bCreated) Build();
  }

  bool IsCreated() const { return m_bCreated; }
  int32_t GetBakedLayer() const { return m_BakedLayer; }
  WS_GeoSet& GetGeoSet() { return m_GeoSet; }
  const WS_GeoSet& GetGeoSet() const { return m_GeoSet; }

  // The quad of cell i of a grid of the pixel size: 4 vertices of (x, y, z,
  // u, v), the first at the top left, then bottom left, bottom right, top
  // right.
  static void CellQuad(uint32_t uCellX, uint32_t uCellY, uint32_t uPixelWidth, uint32_t uPixelHeight,
                       float aOut[20]);

 private:
  void Build();

  bool m_bCreated = false;
  WS_GeoSet m_GeoSet;
  WS_LayerGrid* m_pParentGrid = nullptr;
  int32_t m_BakedLayer = 0;
};
