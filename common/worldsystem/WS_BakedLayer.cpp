/*
 * Cuts a rendered picture into square cells, and turns stored cells back into textures and land
 * state. Convert merges each drawn pixel's alpha level with its land-state bits and stores no
 * block for a cell with nothing in it; stored cells are numbered from 0, which is also their order
 * in the stream. SerialiseInBaked and ReloadCellTextures both end in ReadCellBlocks, which finds
 * each block's cell by that number. SetDivision must come first, because the grid is sized from
 * the division. Conversions and reads share one staging buffer, so they must not nest.
 */
#include "common/worldsystem/WS_BakedLayer.h"

#include <cstring>
#include <fstream>
#include <memory>

#include "common/worldsystem/WS_BakedStream.h"
#include "common/worldsystem/WS_BakingStates.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xbase/QebAssert.h"

namespace WS_BakedLayerImpl {

constexpr uint32_t kRes = WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION;

// One cell's staging buffer, reused by every conversion and read (main
// thread only, one at a time).
uint8_t* StagingBuffer() {
  // The last cell's bytes stay in the buffer, so each use must replace the whole block: Convert
  // clears it first, ReadCellBlocks reads a full block over it.
  static std::unique_ptr<uint8_t[]> s_pStaging;
  if (!s_pStaging) s_pStaging.reset(new uint8_t[WS_BakedLayer::kBlockBytes]);
  return s_pStaging.get();
}

struct AlphaTable {
  uint8_t a[256];
  AlphaTable() {
    // Squaring weakens faint pixels: 128 gives 7 x 0.252 = 1.76, cut to 1, and anything below 97
    // gives 0. From 243 up the level is 7 at once; by the square alone, just 255 would reach it.
    for (uint32_t i = 0; i < 256; ++i) {
      const float fAlpha = static_cast<float>(i) / 255.0f;
      a[i] = fAlpha > 0.95f ? static_cast<uint8_t>(WS_BakedLayer::MAX_ALPHA_VALUE)
                            : static_cast<uint8_t>(static_cast<float>(WS_BakedLayer::MAX_ALPHA_VALUE) * fAlpha * fAlpha);
    }
  }
};

// The progress ping runs only while the game bakes (not in the editor modes).
bool PingsProgress() {
  const WS_System* pWorld = WS_System::PeekInstance();
  return !pWorld || !pWorld->IsEditorMode();
}

}  // namespace WS_BakedLayerImpl

WS_BakedLayer::WS_BakedLayer() { Reset(); }

// The division and the progress callback are kept, since the builders call this and then size the
// grid from the division.
void WS_BakedLayer::Reset() {
  m_uBytesPerPixel = kBytesPerPixel;
  m_uDataSize = 0;
  m_Grid.Clear();
}

uint8_t WS_BakedLayer::AlphaLevel(uint8_t uRenderedAlpha) {
  static const WS_BakedLayerImpl::AlphaTable s_Table;
  return s_Table.a[uRenderedAlpha];
}

bool WS_BakedLayer::Convert(const uint8_t* pPicture, const WS_BakingStates& states, IXStream* pStream) {
  using WS_BakedLayerImpl::kRes;
  m_uDataSize = 0;
  // Counts stored blocks, not cells: if the second of three cells is empty, the third gets index
  // 1.
  int32_t iDataIndex = 0;
  uint32_t uRowCounter = 0;
  const bool bPing = m_pProgressFn && WS_BakedLayerImpl::PingsProgress();
  uint8_t* pStaging = WS_BakedLayerImpl::StagingBuffer();
  const uint32_t uPicWidth = m_Division.uWidth;
  const uint32_t uPicHeight = m_Division.uHeight;
  for (uint32_t cy = 0; cy < m_Grid.GetCellHeight(); ++cy)
    for (uint32_t cx = 0; cx < m_Grid.GetCellWidth(); ++cx) {
      std::memset(pStaging, 0, kBlockBytes);
      uint32_t uCount = 0;
      for (uint32_t row = 0; row < kRes; ++row) {
        // The count runs on across cells and includes rows outside the picture, so the callback
        // comes at every 101st row.
        if (++uRowCounter > 100) {
          uRowCounter = 0;
          if (bPing) m_pProgressFn();
        }
        const uint32_t py = cy * kRes + row;
        // Rows beyond the picture stay zero in the block. With no picture at all, every cell ends
        // up empty.
        if (py >= uPicHeight || !pPicture) continue;
        const uint8_t* pStateRow = states.GetData() + static_cast<size_t>(py) * WS_BakingStates::kWidth;
        for (uint32_t col = 0; col < kRes; ++col) {
          const uint32_t px = cx * kRes + col;
          if (px >= uPicWidth) break;
          const uint8_t* pSrc = pPicture + (static_cast<size_t>(py) * uPicWidth + px) * 4;
          // An undrawn pixel stays zero, so this layer does not carry the land-state bits of its
          // point.
          if (pSrc[3] == 0) continue;
          uint8_t* pDst = pStaging + (static_cast<size_t>(row) * kRes + col) * 4;
          pDst[0] = pSrc[0];
          pDst[1] = pSrc[1];
          pDst[2] = pSrc[2];
          // The level fills the low three bits and the mask drops the state's own low three, so
          // the two cannot mix: alpha 255 over state 0x48 stores 0x4F.
          pDst[3] = static_cast<uint8_t>(AlphaLevel(pSrc[3]) | (pStateRow[px] & 0xF8u));
          // A faint pixel of level 0 still counts when it has state bits, so its cell is stored
          // and those bits survive.
          if (pDst[3] != 0) ++uCount;
        }
      }
      WS_LayerGridCell* pCell = m_Grid.GetCell(cx, cy);
      if (!pCell) return false;
      if (uCount != 0) {
        pCell->m_uPixelCount = uCount;
        pCell->m_iDataIndex = iDataIndex;
        if (pStream && !WS_BakedStream::WriteBytes(pStream, pStaging, kBlockBytes)) return false;
        // In memory the cell is drawn from its own texture (none where
        // nothing draws).
        if (!pStream) {
          pCell->m_uTexture = WS_RenderData::CreateCellTexture(pStaging, kRes);
          pCell->MeasureDrawnPixels(pStaging, kRes);
        }
        // Stays a multiple of kBlockBytes; ReadCellBlocks divides by it to get the number of
        // blocks.
        m_uDataSize += kBlockBytes;
        ++iDataIndex;
      } else {
        pCell->m_uPixelCount = 0;
      }
    }
  return true;
}

bool WS_BakedLayer::BuildFromPicture(const uint8_t* pPicture, const WS_BakingStates& states) {
  Reset();
  if (!m_Grid.Initialise(m_Division.uWidth, m_Division.uHeight)) return false;
  return Convert(pPicture, states, nullptr);
}

bool WS_BakedLayer::SerialiseOutBaked(IXStream* pStream, const uint8_t* pPicture, const WS_BakingStates& states) {
  using namespace WS_BakedStream;
  Reset();
  if (!m_Grid.Initialise(m_Division.uWidth, m_Division.uHeight)) return false;
  uint32_t uP0 = 0;
  uint32_t uP1 = 0;
  // The table and a size of 0 go out first to hold their places, as the pixel counts, indices and
  // size are known only after Convert.
  if (!Tell(pStream, &uP0) || !m_Grid.SerialiseOut(pStream) || !WriteU32(pStream, 1) ||
      !WriteU32(pStream, m_uBytesPerPixel) || !WriteU32(pStream, WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION) ||
      !Tell(pStream, &uP1) || !WriteU32(pStream, 0))
    return false;
  if (!Convert(pPicture, states, pStream)) return false;
  // The second table must take exactly as many bytes as the first, or it would run over the fields
  // behind it. The last seek lets the caller write on after the blocks.
  return SeekTo(pStream, uP0) && m_Grid.SerialiseOut(pStream) && SeekTo(pStream, uP1) &&
         WriteU32(pStream, m_uDataSize) && SeekToEnd(pStream);
}

void WS_BakedLayer::ApplyBlockToStates(const uint8_t* pBlock, uint32_t uCellIndex, WS_BakingStates* pStates) const {
  using WS_BakedLayerImpl::kRes;
  const uint32_t uLayer = m_Division.uBakedLayer;
  if (uLayer < WS_BAKEDLAYER_BG || uLayer > WS_BAKEDLAYER_FG) return;
  uint32_t uOriginX = 0;
  uint32_t uOriginY = 0;
  m_Grid.GetCellOrigin(uCellIndex, &uOriginX, &uOriginY);
  // The grid never exceeds the land-state grid, so every pixel has a cell.
  for (uint32_t row = 0; row < kRes; ++row) {
    uint8_t* pStateRow = pStates->GetData() + static_cast<size_t>(uOriginY + row) * WS_BakingStates::kWidth + uOriginX;
    const uint8_t* pSrc = pBlock + static_cast<size_t>(row) * kRes * 4 + 3;
    for (uint32_t col = 0; col < kRes; ++col) {
      const uint8_t uAlpha = pSrc[col * 4];
      // Replaces the top two bits outright, clearing them where the pixel has none: state 0x88
      // with alpha 0x47 becomes 0x48.
      if (uLayer == WS_BAKEDLAYER_MID)
        pStateRow[col] = static_cast<uint8_t>((pStateRow[col] & 0x3Fu) | (uAlpha & 0xC0u));
      // Every stored pixel of every layer carries its point's building id
      // as the state pass left it, and pixels of one point agree: a
      // building drawn only in the middle or the foreground (no background
      // part under it) keeps its id too, whatever order the records come
      // in (the grid was cleared before the first).
      const uint32_t info = (uAlpha >> 3) & 7u;
      // A pixel without an id must not erase one that another layer has set.
      if (info == 0) continue;
      if (info >= WS_BUILDINGS_MAX) {
        QEB_ASSERT(info < WS_BUILDINGS_MAX);
        continue;
      }
      pStateRow[col] = static_cast<uint8_t>((pStateRow[col] & ~WS_BakingStates::kBuildingBits) | (info << 3));
    }
  }
}

bool WS_BakedLayer::SerialiseInBaked(IXStream* pStream, WS_BakingStates* pStates) {
  using namespace WS_BakedStream;
  if (!pStates) return false;
  m_uBytesPerPixel = kBytesPerPixel;
  m_uDataSize = 0;
  m_Grid.Clear();
  if (!m_Grid.Initialise(m_Division.uWidth, m_Division.uHeight) || !m_Grid.SerialiseIn(pStream)) {
    m_Grid.Clear();
    return false;
  }
  return ReadCellBlocks(pStream, pStates);
}

bool WS_BakedLayer::ReloadCellTextures(IXStream* pStream) {
  if (!m_Grid.isInitialised()) return false;
  // Read into a grid of its own, so that a refused block leaves the held one untouched.
  WS_LayerGrid grid;
  if (!grid.Initialise(m_Division.uWidth, m_Division.uHeight) || !grid.SerialiseIn(pStream)) return false;
  // The index decides which cell a block goes to, so a different table would put pixels into the
  // wrong cells.
  for (uint32_t y = 0; y < grid.GetCellHeight(); ++y)
    for (uint32_t x = 0; x < grid.GetCellWidth(); ++x)
      if (grid.GetCell(x, y)->m_iDataIndex != m_Grid.GetCell(x, y)->m_iDataIndex) return false;
  return ReadCellBlocks(pStream, nullptr);
}

// A load passes pStates; a reload passes null, which leaves the kept sizes and the land state
// alone.
bool WS_BakedLayer::ReadCellBlocks(IXStream* pStream, WS_BakingStates* pStates) {
  using namespace WS_BakedStream;
  // Loading drops the half-read grid on a bad header; a reload keeps it.
  const auto refuse = [this, pStates]() {
    if (pStates) m_Grid.Clear();
    return false;
  };
  uint32_t uDataVersion = 0;
  uint32_t uBytesPerPixel = 0;
  uint32_t cellPixelRes = 0;
  uint32_t uDataSize = 0;
  if (!ReadU32(pStream, &uDataVersion) || !ReadU32(pStream, &uBytesPerPixel) || !ReadU32(pStream, &cellPixelRes) ||
      !ReadU32(pStream, &uDataSize))
    return refuse();
  constexpr uint32_t WS_CELL_PIXEL_RESOLUTION = WS_LayerGrid::WS_CELL_PIXEL_RESOLUTION;
  if (cellPixelRes != WS_CELL_PIXEL_RESOLUTION) {
    QEB_ASSERT(cellPixelRes == WS_CELL_PIXEL_RESOLUTION);
    return refuse();
  }
  // Only the pixel size the blocks are laid out in, and no more blocks than
  // the grid has cells or the stream has bytes.
  const uint32_t uBlocks = uDataSize / kBlockBytes;
  // Remaining is asked after the header fields are read, so it counts from the first block.
  if (uBytesPerPixel != kBytesPerPixel || uBlocks > m_Grid.GetNumCells() || uDataSize > Remaining(pStream))
    return refuse();
  if (pStates) {
    m_uBytesPerPixel = uBytesPerPixel;
    m_uDataSize = uDataSize;
  }
  uint8_t* pStaging = WS_BakedLayerImpl::StagingBuffer();
  for (uint32_t c = 0; c < uBlocks; ++c) {
    if (!ReadBytes(pStream, pStaging, kBlockBytes)) return false;
    // Blocks lie in index order, so block c belongs to the cell that holds index c.
    WS_LayerGridCell* pCell = m_Grid.FindCellByDataIndex(static_cast<int32_t>(c));
    QEB_ASSERT(pCell != NULL);
    // A block that no cell claims has nowhere to go.
    if (!pCell) continue;
    // Must come before the new handle replaces the old one, which could not be deleted afterwards.
    WS_RenderData::DeleteTexture(pCell->m_uTexture);
    pCell->m_uTexture = WS_RenderData::CreateCellTexture(pStaging, WS_BakedLayerImpl::kRes);
    pCell->MeasureDrawnPixels(pStaging, WS_BakedLayerImpl::kRes);
    if (pStates) ApplyBlockToStates(pStaging, pCell->m_uIndex, pStates);
  }
  return true;
}

bool WS_BakedLayer::WriteDebugBitmap(const char* pszPath, const uint8_t* pPixels, uint32_t uWidth, uint32_t uHeight,
                                     uint32_t uByteCount) {
  // The limit keeps uByteCount + 54 within 32 bits. The caller must pass uWidth x uHeight x 4
  // bytes, the size the header describes.
  if (pszPath == nullptr || (pPixels == nullptr && uByteCount != 0) || uByteCount > 0xFFFFFFFFu - 54u) return false;
  uint8_t aHeader[54] = {};
  // Stored byte by byte, so the order does not depend on the machine: 0x1234 becomes 34 12.
  const auto put16 = [&](uint32_t uAt, uint32_t v) {
    aHeader[uAt] = static_cast<uint8_t>(v);
    aHeader[uAt + 1] = static_cast<uint8_t>(v >> 8);
  };
  const auto put32 = [&](uint32_t uAt, uint32_t v) {
    put16(uAt, v & 0xFFFFu);
    put16(uAt + 2, v >> 16);
  };
  aHeader[0] = 'B';
  aHeader[1] = 'M';
  put32(2, uByteCount + 54u);
  put32(10, 54u);
  put32(14, 40u);
  put32(18, uWidth);
  // A positive height tells BMP readers that the bottom row comes first.
  put32(22, uHeight);
  put16(26, 1u);
  put16(28, 32u);
  put32(30, 0u);
  put32(34, uByteCount);
  put32(38, 3780u);
  put32(42, 3780u);
  std::ofstream out(pszPath, std::ios::binary | std::ios::trunc);
  if (!out.is_open()) return false;
  out.write(reinterpret_cast<const char*>(aHeader), 14);
  const bool bFile = out.good();
  out.write(reinterpret_cast<const char*>(aHeader) + 14, 40);
  const bool bInfo = out.good();
  out.write(reinterpret_cast<const char*>(pPixels), static_cast<std::streamsize>(uByteCount));
  // Closed before the last test, because buffered bytes may fail to be written only at this point.
  out.close();
  return bFile && bInfo && !out.fail();
}
