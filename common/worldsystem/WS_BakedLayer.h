// One baked landscape layer (1 background, 2 middle, 3 foreground): its
// division record and its cell table. A layer is filled from a rendered
// picture (8192 x 4096 RGBA at most, bottom row first) or from its block in
// section 1 of a baked world, and writes that block. The alpha byte of
// every stored pixel holds the alpha level (0 to 7) in its low three bits
// and the point's land-state bits above them; reading a middle layer back
// restores the land and indestructible bits of the land-state grid, and
// reading any layer the building ids its pixels carry. Main thread only.
#pragma once

#include <cstdint>

#include "common/worldsystem/WS_LayerGrid.h"

class IXStream;
class WS_BakingStates;

// One unit of bake work, also the division record of a layer in the file.
struct WS_BakeDivision {
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
  uint32_t uReserved = 0;
  uint32_t uBakedLayer = 2;
  uint32_t uKind = 0;
};

class WS_BakedLayer {
 public:
  static constexpr uint32_t WS_BAKEDLAYER_BG = 1;
  static constexpr uint32_t WS_BAKEDLAYER_MID = 2;
  static constexpr uint32_t WS_BAKEDLAYER_FG = 3;
  static constexpr uint32_t MAX_ALPHA_VALUE = 7;
  static constexpr uint32_t kBytesPerPixel = 4;
  static constexpr uint32_t kBlockBytes =
      WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION * WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION * kBytesPerPixel;
  using ProgressFn = void (*)();

  WS_BakedLayer();
  WS_BakedLayer(const WS_BakedLayer&) = delete;
  WS_BakedLayer& operator=(const WS_BakedLayer&) = delete;

  void Reset();
  void SetDivision(const WS_BakeDivision& division) { m_Division = division; }
  const WS_BakeDivision& GetDivision() const { return m_Division; }
  void SetProgressFn(ProgressFn pfnProgress) { m_pProgressFn = pfnProgress; }

  // The stored alpha byte's level for a rendered alpha.
  static uint8_t AlphaLevel(uint8_t uRenderedAlpha);

  // Debug pictures: writes a 32-bit BMP (14-byte file header "BM", size
  // uByteCount + 54, pixel offset 54; 40-byte information header: width,
  // height, one plane, 32 bits per pixel, no compression, 3780 pixels per
  // metre both ways; all little-endian), then the uByteCount pixel bytes as
  // they are (B, G, R, A, bottom row first). True when all was written.
  static bool WriteDebugBitmap(const char* pszPath, const uint8_t* pPixels, uint32_t uWidth, uint32_t uHeight,
                               uint32_t uByteCount);

  // Cuts the picture (division width x height, RGBA, bottom row first) into
  // cells. Textures are the render side's: none is made here.
  bool BuildFromPicture(const uint8_t* pPicture, const WS_BakingStates& states);
  // Writes the layer block for the picture, then patches its cell table and
  // data size. False when the stream fails or the division cannot be a grid.
  bool SerialiseOutBaked(IXStream* pStream, const uint8_t* pPicture, const WS_BakingStates& states);
  // Reads the layer block for the division already set and writes the land
  // bits into the grid. A block whose sizes do not fit the division, whose
  // bytes per pixel is not 4 or whose data runs beyond the stream is refused
  // (false) before anything is allocated or written.
  bool SerialiseInBaked(IXStream* pStream, WS_BakingStates* pStates);
  // Reads the same layer block again (after the render context was lost)
  // and gives every stored cell a new texture; the grid and the land state
  // are left as they are. A block whose cell table differs from the one
  // held is refused (false) before any texture is made.
  bool ReloadCellTextures(IXStream* pStream);

  uint32_t GetDataSize() const { return m_uDataSize; }
  uint32_t GetBytesPerPixel() const { return m_uBytesPerPixel; }
  WS_LayerGrid& GetGrid() { return m_Grid; }
  const WS_LayerGrid& GetGrid() const { return m_Grid; }

 private:
  // Converts every cell; with a stream the blocks are written to it.
  bool Convert(const uint8_t* pPicture, const WS_BakingStates& states, IXStream* pStream);
  // The block's pixel part after its cell table: its sizes checked, each
  // stored block made its cell's texture and, with pStates, written into
  // the land-state grid (and the sizes kept).
  bool ReadCellBlocks(IXStream* pStream, WS_BakingStates* pStates);
  void ApplyBlockToStates(const uint8_t* pBlock, uint32_t uCellIndex, WS_BakingStates* pStates) const;

  uint32_t m_uDataSize = 0;
  uint32_t m_uBytesPerPixel = kBytesPerPixel;
  ProgressFn m_pProgressFn = nullptr;
  WS_BakeDivision m_Division;
  WS_LayerGrid m_Grid;
};
