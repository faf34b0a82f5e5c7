/*
 * Connects a texture resource to its picture, either as raw bytes read from a file or as a cut-out
 * of an archive's texture atlas, and supplies the collision rectangles that cover its opaque
 * parts. LoadRawData chooses between the two; for an atlas picture it fills only the handle and
 * the rectangles worked out by SetFromWadNode. Prepare and Release share one counter and have to
 * be paired, since the last Release gives up the raw data and the asset. Collision data follows
 * its own path: EnsureCollisionMasks runs the texture table's callback on first demand, while
 * ReadCollisionMasks and BuildCollisionMask fill the same array from a stored file or from the
 * picture's alpha.
 */
#include "common/worldsystem/WSRM_Texture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "common/worldsystem/WSRM_File.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_StateGridBit.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadTexAtlas.h"

// While this is false, IsAtlasReady answers true only for point-sampled textures.
bool WSRM_Texture::c_bAtlasOption = false;

WSRM_Texture::WSRM_Texture() {
  m_ID.SetType(RM_TYPE_TEXTURE);
  ResetRects();
  WSRM_Texture::Reset();
}

WSRM_Texture::~WSRM_Texture() = default;

void WSRM_Texture::ResetRects() {
  m_SubRect = WSRM_Rect4{{0.0f, 0.0f, 1.0f, 1.0f}};
  m_UVRect = WSRM_Rect4{{0.0f, 0.0f, 1.0f, 1.0f}};
  for (WSRM_CollisionRect& rect : m_CollisionMasks) rect = WSRM_CollisionRect{0.0f, 0.0f, 1.0f, 1.0f};
}

void WSRM_Texture::Reset() {
  WSRM_Resource::Reset();
  m_bInAtlas = false;
  m_b2D = false;
  m_bPointSample = false;
  ResetRects();
  m_uWidth = 0;
  m_uHeight = 0;
  m_hTexture = 0;
  m_bIcon = false;
  m_pAtlasRef = nullptr;
  m_iPrepareCount = 0;
  // The count and the ready flag are dropped together, so the next EnsureCollisionMasks runs the
  // callback again.
  if (m_bCollisionMasksReady) {
    m_CollisionMasksCount = 0;
    m_bCollisionMasksReady = false;
  }
}

// True does not promise a raw buffer: it is also the answer when no raw data is needed, when the
// picture lies in an atlas and when the file is empty.
bool WSRM_Texture::LoadRawData() {
  if (m_FilePath.IsEmpty()) return false;
  if (!NeedsRawData()) return true;
  m_bInAtlas = false;
  XFile file;
  if (FAILED(file.Open(m_FilePath.c_str(), kOpen_Read)) || !file.IsOpen()) return false;
  XStreamStats stats{};
  if (FAILED(file.Stat(&stats))) return false;
  m_FileSize = stats.uSize;
  // A picture cut from an archive's texture atlas reads no bytes: it draws
  // with the atlas texture.
  if (XWadNode* pNode = ArchiveNodeOf(file)) {
    // The node is kept even when it has no atlas, in which case the bytes are read below as for a
    // loose file.
    m_pWadNode = pNode;
    if (XWadTexAtlas* pAtlas = AtlasOf(pNode)) {
      // The upload comes first so that the handle copied on the next line is the one the entry
      // holds afterwards.
      pAtlas->Upload();
      m_hTexture = *pAtlas->GetTextureEntry();
      m_bInAtlas = true;
      SetFromWadNode(pNode);
      return true;
    }
  }
  if (stats.uSize == 0) return true;
  uint8_t* pBuffer = new (std::nothrow) uint8_t[stats.uSize];
  QEB_ASSERT(pBuffer && "Problem Loading Raw Data - Out of Memory?");
  if (!pBuffer) return false;
  uint32_t uRead = 0;
  // A short read counts as a failure, so a partly filled buffer is never adopted.
  if (FAILED(file.Read(pBuffer, stats.uSize, &uRead)) || uRead != stats.uSize) {
    QEB_ASSERT(0 && "bytesRead == m_FileSize");
    delete[] pBuffer;
    return false;
  }
  AdoptRawData(pBuffer, stats.uSize);
  return true;
}

void WSRM_Texture::SetFromWadNode(const XWadNode* pWadNode) {
  QEB_ASSERT(pWadNode != nullptr && "pWadNode != NULL");
  XWadTexAtlas* pAtlas = AtlasOf(pWadNode);
  // The size test also protects the divisions below from a zero width or height.
  if (pAtlas && pAtlas->GetWidth() > 0.0f && pAtlas->GetHeight() > 0.0f) {
    m_pWadNode = const_cast<XWadNode*>(pWadNode);
    m_hTexture = *pAtlas->GetTextureEntry();
    const int32_t* piRect = pWadNode->GetRect();
    const float x = static_cast<float>(piRect[0]);
    const float y = static_cast<float>(piRect[1]);
    const float w = static_cast<float>(piRect[2]);
    const float h = static_cast<float>(piRect[3]);
    // m_SubRect holds x, y, width and height in atlas pixels, whereas m_UVRect holds left, top,
    // right and bottom as fractions. In a 4096 by 4096 atlas, the pixel rectangle 1024, 2048, 512,
    // 256 gives the UV edges 0.25, 0.5, 0.375, 0.5625.
    m_SubRect = WSRM_Rect4{{x, y, w, h}};
    const float u0 = x / pAtlas->GetWidth();
    const float v0 = y / pAtlas->GetHeight();
    m_UVRect = WSRM_Rect4{{u0, v0, u0 + w / pAtlas->GetWidth(), v0 + h / pAtlas->GetHeight()}};
    m_bInAtlas = true;
    return;
  }
  // Without a usable atlas the picture stands for itself: the full UV range, and a sub-rectangle
  // of its own pixel size.
  m_UVRect = WSRM_Rect4{{0.0f, 0.0f, 1.0f, 1.0f}};
  m_SubRect = WSRM_Rect4{{0.0f, 0.0f, static_cast<float>(m_uWidth), static_cast<float>(m_uHeight)}};
}

void* WSRM_Texture::Prepare() {
  ++m_iPrepareCount;
  // Only the first user makes the asset; later calls just raise the count and share it.
  if (m_iPrepareCount <= 1 && !m_asset) MakeAsset();
  return m_asset;
}

bool WSRM_Texture::Release() {
  --m_iPrepareCount;
  // After two Prepare calls the first Release leaves 1 and returns here; the second leaves 0 and
  // goes on to free.
  if (m_iPrepareCount >= 1) return true;
  FreeRawData();
  const WSRM_ReleaseCallback pfnRelease = m_pManager ? m_pManager->GetRelease() : nullptr;
  if (m_hTexture != 0 && pfnRelease) {
    pfnRelease(this);
    m_asset = nullptr;
    m_hTexture = 0;
  }
  return true;
}

bool WSRM_Texture::IsAtlasReady() const {
  if (m_bPointSample) return true;
  XWadTexAtlas* pAtlas = AtlasOf(m_pWadNode);
  // Resident: the atlas texture of the current quality slot exists.
  return pAtlas && c_bAtlasOption && pAtlas->IsAttached() && *pAtlas->GetTextureEntry() != 0;
}

// Turns a picture's own 0 to 1 coordinates into atlas coordinates, in place; outside an atlas they
// stay unchanged. The divisor is the constant 4096, not the atlas's reported size. With x = 1024
// and width 512, u = 0.5 becomes 0.0625 + 0.25 = 0.3125.
void WSRM_Texture::MapToAtlasUV(float& u, float& v) const {
  if (!m_bInAtlas) return;
  u = u * m_SubRect.f[2] / 4096.0f + m_SubRect.f[0] / 4096.0f;
  v = v * m_SubRect.f[3] / 4096.0f + m_SubRect.f[1] / 4096.0f;
}

// The masks lie in a "collision" folder next to the picture: "textures/tree.png" gives
// "textures/collision/tree.tco". A forward slash is looked for only when the path has no
// backslash.
WSRM_String WSRM_Texture::CollisionFileNameOf(const WSRM_String& imagePath) {
  int32_t iCut = imagePath.ReverseFind('\\');
  if (iCut < 0) iCut = imagePath.ReverseFind('/');
  WSRM_String path = iCut >= 0 ? imagePath.Left(iCut) : WSRM_String();
  path += "/collision/";
  WSRM_String name;
  imagePath.GetFileName(name);
  name.ChangeExtension("tco");
  path += name;
  path.NormaliseSlashes();
  return path;
}

bool WSRM_Texture::LoadCollisionMasks() {
  const WSRM_String path = GetCollisionFileName();
  uint32_t uSize = 0;
  std::unique_ptr<uint8_t[]> pData(WSRM_File::LoadThroughStorage(path.c_str(), uSize));
  if (!pData) return false;
  return ReadCollisionMasks(pData.get(), uSize);
}

bool WSRM_Texture::ReadCollisionMasks(const uint8_t* pData, uint32_t uSize) {
  // The rectangle count is the byte at offset 4, so at least five bytes are needed. A refusal
  // leaves the present masks untouched.
  if (!pData || uSize <= 4) return false;
  const uint32_t uCount = pData[4];
  const uint32_t uPresent = uSize > kCollisionHeader ? (uSize - kCollisionHeader) / kCollisionRecord : 0;
  // The stored count is held to the whole records present and to the array's size, so neither the
  // read nor the write below can run past its end.
  const uint32_t uTaken = std::min({uCount, uPresent, kMaxCollisionRects});
  if (uTaken != uCount)
    WSRM_InternalWarn("WSRM_Texture::LoadCollisionMasks --> [%s] names %u rectangles, %u read", m_FilePath.c_str(),
                      uCount, uTaken);
  for (uint32_t i = 0; i < uTaken; ++i) {
    float afEdge[4];
    // Copied bytewise because a record need not be aligned for floats within the buffer.
    std::memcpy(afEdge, pData + kCollisionHeader + i * kCollisionRecord, sizeof(afEdge));
    m_CollisionMasks[i] = WSRM_CollisionRect{afEdge[0], afEdge[1], afEdge[2], afEdge[3]};
  }
  m_CollisionMasksCount = uTaken;
  return true;
}

namespace {

// Grows one rectangle from a land cell, clearing the cells it takes.
WSRM_CollisionRect GrowCollisionRect(WS_StateGridBit& grid, uint32_t x, uint32_t y, uint32_t W, uint32_t H) {
  const int32_t kCell = static_cast<int32_t>(WSRM_Texture::kCellSize);
  // Left run.
  uint32_t L = x;
  if (x >= 2) {
    L = 1;
    for (uint32_t c = x; c >= 2; --c) {
      if (!grid.GetBit(c, y)) {
        L = c;
        break;
      }
      grid.SetBit(c, y, false);
    }
  }
  // Right run.
  uint32_t R = x + 1;
  // R ends one past the last land cell: from x = 5 with land up to column 8 it becomes 9.
  while (R < W && grid.GetBit(R, y)) {
    grid.SetBit(R, y, false);
    ++R;
  }
  const int32_t iLeft = static_cast<int32_t>(L) * kCell;
  const int32_t iSubWidth = static_cast<int32_t>(R - L) * kCell;
  QEB_ASSERT(iSubWidth > 0 && "subWidth > 0");
  const int32_t iRight = iLeft + iSubWidth;

  auto RowIsLand = [&](uint32_t row) {
    if (!grid.GetBit(x, row)) return false;
    for (uint32_t c = L; c < R; ++c)
      if (!grid.GetBit(c, row)) return false;
    return true;
  };
  // Cells taken are cleared so that the caller's later scans do not start another rectangle from
  // them.
  auto ClearRow = [&](uint32_t row) {
    grid.SetBit(x, row, false);
    for (uint32_t c = L; c < R; ++c) grid.SetBit(c, row, false);
  };

  // The left run may have cleared the start cell, and RowIsLand tests it first, so it is set
  // again.
  grid.SetBit(x, y, true);
  uint32_t r = y;
  while (r < H && RowIsLand(r)) {
    ClearRow(r);
    ++r;
  }
  int32_t m = static_cast<int32_t>(y) - 1;
  while (m > 1 && RowIsLand(static_cast<uint32_t>(m))) {
    ClearRow(static_cast<uint32_t>(m));
    --m;
  }
  // Vertical positions count from the picture's top edge as zero and go negative downwards, so r =
  // H gives a top of 0 and fTop is greater than fBottom.
  const int32_t iTop = (static_cast<int32_t>(r) - static_cast<int32_t>(H)) * kCell;
  const int32_t iSubHeight = (static_cast<int32_t>(r) - m) * kCell;
  QEB_ASSERT(iSubHeight > 0 && "subHeight > 0");
  WSRM_CollisionRect rect;
  rect.fLeft = static_cast<float>(iLeft);
  rect.fTop = static_cast<float>(iTop);
  rect.fRight = static_cast<float>(iRight);
  rect.fBottom = static_cast<float>(iTop - iSubHeight);
  QEB_ASSERT(rect.fTop - rect.fBottom > 0.0f && "collisionRect.GetHeight() > 0");
  QEB_ASSERT(rect.fRight - rect.fLeft > 0.0f && "collisionRect.GetWidth() > 0");
  return rect;
}

}  // namespace

void WSRM_Texture::BuildCollisionMask(const uint8_t* pData, uint32_t uWidth, uint32_t uHeight,
                                      uint32_t uBytesPerChannel, uint32_t uBytesPerPixel) {
  QEB_ASSERT(uBytesPerChannel == 1 && "numberOfBytesPerChannel == 1");
  if (uBytesPerChannel != 1 || !pData) return;
  // Whole cells only: pixels left over at the right and bottom edges are not sampled.
  const uint32_t W = uWidth / kCellSize;
  const uint32_t H = uHeight / kCellSize;
  QEB_ASSERT(W != 0 && "sampledWidth != 0");
  QEB_ASSERT(H != 0 && "sampledHeight != 0");
  m_CollisionMasksCount = 0;
  if (W == 0 || H == 0) return;

  WS_StateGridBit grid;
  grid.Initialise(W, H, 0);
  // Only bytes inside the picture are read: for pixels of fewer than four
  // bytes the alpha offset of the last pixels lies past the picture's end.
  const uint64_t uLimit = static_cast<uint64_t>(uWidth) * uHeight * std::min(uBytesPerPixel, 4u);
  const uint32_t uStride = uBytesPerPixel;
  for (uint32_t cy = 0; cy < H; ++cy) {
    for (uint32_t cx = 0; cx < W; ++cx) {
      uint32_t uSum = 0;
      // One non-zero alpha byte makes the whole cell land, so the remaining pixel rows are skipped
      // once the sum is above zero.
      for (uint32_t py = cy * kCellSize; py < cy * kCellSize + kCellSize && uSum == 0; ++py) {
        const uint64_t uRow = static_cast<uint64_t>(py) * uWidth;
        for (uint32_t px = cx * kCellSize; px < cx * kCellSize + kCellSize; ++px) {
          const uint64_t uOffset = (uRow + px) * uStride + 3u;
          if (uOffset < uLimit) uSum += pData[uOffset];
        }
      }
      // Grid rows run from the bottom up, the reverse of the picture: with H = 16, cell row 0 is
      // stored as grid row 15.
      if (uSum != 0) grid.SetBit(cx, H - 1 - cy, true);
    }
  }
  // A grid under eight cells either way ends with no rectangles.
  if (W < 8 || H < 8) return;

  // Large grids are scanned in steps of about a hundredth of their size: W = 256 gives 2, and
  // anything below 200 gives 1.
  const uint32_t sx = std::max(W / 100, 1u);
  const uint32_t sy = std::max(H / 100, 1u);
  struct Pass {
    bool bUpward;
    bool bRightHalf;
  } const kPasses[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  // Each pass starts at the middle row and covers one half of the columns, downwards first and
  // then upwards. The budget is renewed per pass, so one crowded quarter cannot use up the
  // rectangles of the others.
  for (const Pass& pass : kPasses) {
    uint32_t uBudget = kRectsPerPass;
    const uint32_t uColumnStart = pass.bRightHalf ? W / 2 : 0;
    const uint32_t uColumnEnd = pass.bRightHalf ? W : W / 2;
    // The row is signed because a downward step can pass zero: H = 310 gives a step of 3, and the
    // rows run 155, 152 and so on to 2, then -1, which ends the loop.
    for (int32_t r = static_cast<int32_t>(H / 2); pass.bUpward ? r <= static_cast<int32_t>(H) - 1 : r > 1;
         r += pass.bUpward ? static_cast<int32_t>(sy) : -static_cast<int32_t>(sy)) {
      for (uint32_t c = uColumnStart; c < uColumnEnd && uBudget > 0; c += sx) {
        if (!grid.GetBit(c, static_cast<uint32_t>(r))) continue;
        if (m_CollisionMasksCount >= kMaxCollisionRects) break;
        m_CollisionMasks[m_CollisionMasksCount++] = GrowCollisionRect(grid, c, static_cast<uint32_t>(r), W, H);
        --uBudget;
      }
    }
  }
  QEB_ASSERT(m_CollisionMasksCount > 0 && "m_CollisionMasksCount > 0");
}

void WSRM_Texture::EnsureCollisionMasks() {
  if (m_bCollisionMasksReady) return;
  WSRM_System* pResources = WSRM_System::PeekInstance();
  // A texture that belongs to no table borrows the callback of the texture table, provided the
  // system already exists; PeekInstance's result is tested for null.
  const WSRM_CollisionCallback pfnCollision =
      m_pManager ? m_pManager->GetCollision()
                 : (pResources ? pResources->GetManager(RM_TYPE_TEXTURE).GetCollision() : nullptr);
  QEB_ASSERT(pfnCollision && "func");
  if (pfnCollision) pfnCollision(this);
  // Set whatever the callback did, even when there was none, so the work is not tried again until
  // Reset clears the flag.
  m_bCollisionMasksReady = true;
}
