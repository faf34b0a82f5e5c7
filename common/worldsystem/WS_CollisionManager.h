// The land state the game's collision code reads: one bit per land-state
// pixel (8192 x 4096, 1 = solid), eight pixels to a byte, 1,024 bytes a
// row, row 0 at the bottom. Pixel (c, r) is bit c mod 8 of byte c / 8 +
// r * 1024. The baker fills it when a baked world is loaded; after that
// the collision pass combines the baked land with the damage target and
// the rectangle that damage touched is read back into it.
//
// The collision pass runs twice from the same numbers: on the CPU at the
// logic tick that hands damage over, and on the GPU (where an OpenGL
// context is current) in the render step after that tick, drawn by the
// render manager through the scene script's "CollisionPass" into its canvas
// "DRC_LandState" and read back at once. The next logic tick writes the
// rectangle into the land state: the GPU's bytes when its pass drew them
// and they agree with the CPU's, the CPU's otherwise (no context, a render
// step missed, a driver that differs: reported once). So the land a tick
// sees depends on the tick alone, drawn or not. Queries run on the logic
// worker while the main thread waits; nothing allocates.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

#include "qeb/xbase/QebZeroedBlock.h"
#include "qeb/xmath/XMath.h"

class WS_Baker;
class WS_CollisionPass;
class XCamera;
class XContainer;
class XCustomInstance;
class XGroup;
class SceneScript;
class WS_DamageRaster;
class WS_BakingStates;
class WS_TriggerNodeTable;

class WS_CollisionManager {
 public:
  static constexpr uint32_t LANDSTATE_TEXTURE_WIDTH = 1024;
  static constexpr uint32_t LANDSTATE_TEXTURE_HEIGHT = 4096;
  static constexpr uint32_t kLandStateBytes = LANDSTATE_TEXTURE_WIDTH * LANDSTATE_TEXTURE_HEIGHT;

  // Byte column, top row, width in bytes and height in rows of the next
  // read-back.
  struct ExtractionViewport {
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    int16_t w = 0;
  };

  WS_CollisionManager();
  ~WS_CollisionManager();
  WS_CollisionManager(const WS_CollisionManager&) = delete;
  WS_CollisionManager& operator=(const WS_CollisionManager&) = delete;

  // The baker whose land-state grid answers the region queries.
  void SetBaker(const WS_Baker* pBaker) { m_pBaker = pBaker; }
  // The runtime scene graph's collidable engine objects, which count as
  // solid (not owned; null: none).
  void SetCollidableNodes(const WS_TriggerNodeTable* pNodes) { m_pCollidableNodes = pNodes; }

  bool Initialise();
  bool IsInitialised() const { return m_bInitialised != 0; }
  // The pass's orthographic camera over its 1024 x 4096 viewport (half the
  // width and height either side of the centre, near -1, far 1), made once
  // until Release. Where the render manager has a scene script, its pass
  // "CollisionPass" and layer "CollisionPass:Collision" must be there and
  // the pass's viewport 1024 x 4096 (false, reported, otherwise), and the
  // camera is the layer's.
  bool SetupCamera();
  const XCamera* GetCamera() const { return m_pCamera; }
  // The "Collision" instance's geometry callback: the collision shape added
  // to the container (once). False when it cannot be built.
  bool CreateGeometry(XContainer* pContainer);
  // The "Collision" instance's creation callback's work: the shape below
  // the instance's root group, built by the manager making the instance
  // (else the world system's).
  static bool BuildInstanceGeometry(XContainer* pInstanceRoot);
  // The collision pass is built and its target, canvas and programs proved.
  bool HasCollisionPass() const { return m_bPassProved != 0; }
  // A render manager was there but its collision pass could not be set up
  // (a missing pass, layer, canvas or program, a target of another size, an
  // incomplete framebuffer): the land state is not ready until the next
  // world's set-up succeeds.
  bool HasSetUpFailed() const { return m_bSetUpFailed != 0; }
  // Redraws the extraction viewport of the packed target from the baked
  // land and the damage texture (the pass set up on first use; nothing
  // without a render manager and a current context).
  void RenderPass(uint32_t uDamageTexture);
  // Each render step while initialised: sets the pass up once, and again
  // on a scene script loaded since (the display made again on the same
  // context), whose pass and layer hold nothing of the old one's. A failure
  // leaves the land state not ready, so no match starts on it.
  void PrepareRender();
  // As a drawn world loads (WS_DestructionManager::SetUpLandPasses): a
  // render manager with a context but no scene script (it could not be
  // read) cannot keep the land state, and the set-up fails.
  void RequireSceneScript();
  // The render context the pass drew on is gone: its names are forgotten
  // (the next pass is made on the current context, with the land texture
  // uploaded again) and nothing it read is taken.
  void OnRenderContextLost();
  // The baked land state as the collision pass takes it: one byte per
  // pixel, 0x80 for a solid pixel of the land state when the pass first
  // ran after a load, 0x40 for an indestructible cell of the baker's grid.
  void BuildLandStatePixels(uint8_t* pPixels);
  // The collision pass on the CPU: redraws the extraction viewport of the
  // CPU target from the baked land and the CPU damage target (null: no
  // damage), at the logic tick that hands the damage over.
  void ConvertOnCpu(const WS_DamageRaster* pDamage);
  enum ReadBackSource : uint8_t { kReadBackNone, kReadBackGpu, kReadBackCpu };
  // Where the bytes of the last read-back came from.
  ReadBackSource GetLastReadBackSource() const { return static_cast<ReadBackSource>(m_uLastSource); }
  // Bytes in which a GPU read-back differed from the CPU pass, since the
  // manager was made.
  uint64_t GetGpuDifferences() const { return m_uGpuDifferences; }
  // Solid pixels the read-backs took out of the land state and put into it,
  // since the manager was made.
  uint64_t GetPixelsLost() const { return m_uPixelsLost; }
  uint64_t GetPixelsGained() const { return m_uPixelsGained; }
  // The CPU pass's packed target (null until it first ran).
  const uint8_t* GetCpuTarget() const { return m_pCpuTarget.get(); }
  void Release();
  // Between worlds: every pixel clear and the land state no longer ready.
  void ResetLandState();
  // Rebuilds the packed land state from the grid: a pixel is solid when
  // its cell is land or indestructible; counts the land cells.
  void BuildFromStates(const WS_BakingStates& states);

  void SetExtractionViewport(float fX, float fTop, float fWidth, float fHeight);
  const ExtractionViewport& GetExtractionViewport() const { return m_CurrentExtractionViewport; }
  void RequestExtraction() { m_bExtractionRequested = 1; }
  bool IsExtractionRequested() const { return m_bExtractionRequested != 0; }
  // At a logic tick, when an extraction is requested and the collision
  // pass drew since the last read-back: writes the rectangle it drew into
  // the land state (see above for whose bytes). Clears the request.
  void ReadBackLandState();

  uint32_t IsPixelSolid(int32_t x, int32_t y) const;
  // False when no pixel of the box (integer world pixels, edges included)
  // can be solid: none of the land state and no collidable engine object
  // reaching into it.
  bool MayHoldSolid(int32_t iLeft, int32_t iBottom, int32_t iRight, int32_t iTop) const;
  uint32_t IsRectSolid(float fLeft, float fTop, float fRight, float fBottom) const;
  // The distance from the start to the first solid (clear) pixel on the
  // line, or -1 when there is none.
  float FindFirstSolidOnLine(float fFromX, float fFromY, float fToX, float fToY) const;
  float FindFirstClearOnLine(float fFromX, float fFromY, float fToX, float fToY) const;
  // The same walks over any land (isSolid(x, y) on integer pixels), so that
  // a land state other than this grid is walked pixel for pixel alike.
  template <class IsSolid>
  static float WalkToFirstSolid(float fFromX, float fFromY, float fToX, float fToY, const IsSolid& isSolid);
  // The same walk, which first asks mayHold(left, bottom, right, top)
  // (integer pixels, edges included) about the box around each run of
  // samples and skips a run whose box it answers false for: same answer,
  // far fewer samples over open air.
  template <class IsSolid, class MayHold>
  static float WalkToFirstSolid(float fFromX, float fFromY, float fToX, float fToY, const IsSolid& isSolid,
                                const MayHold& mayHold);
  template <class IsSolid>
  static float WalkToFirstClear(float fFromX, float fFromY, float fToX, float fToY, const IsSolid& isSolid);
  // Whether a set byte of the mask lies on a solid pixel, as IsPixelSolid
  // answers for each: byte i of row j (width x height bytes, row after row)
  // over the pixel (left + i, top - j). Rows the land state shows free are
  // passed over a word at a time.
  bool IsByteMaskOnSolid(int32_t iLeft, int32_t iTop, const uint8_t* pMask, int32_t iWidth,
                         int32_t iHeight) const;
  // The mask is width x height bytes, row after row, centred on (x, y).
  uint32_t IsMaskTouchingLand(int32_t x, int32_t y, const uint8_t* pMask, int32_t iWidth, int32_t iHeight,
                              int32_t iOffsetX, int32_t iOffsetY) const;
  // Centred integer rectangles handed to the baker's grid; 0 without a
  // baked middle layer.
  uint8_t SampleBakedRegion(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight, uint32_t uDivisions,
                            uint8_t* pHasLand, uint8_t* pBlocked) const;
  // The melee gadgets' land test: true as soon as a sampled cell is
  // indestructible (bit 0x40); *pbLand tells whether any sampled cell holds
  // land (bit 0x80). False without a baked middle layer.
  bool TestRect(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight, uint32_t uDivisions,
                bool* pbLand) const {
    uint8_t uLand = 0;
    const bool bHard = SampleBakedRegion(x, y, iWidth, iHeight, uDivisions, &uLand, nullptr) != 0;
    if (pbLand != nullptr) *pbLand = uLand != 0;
    return bHard;
  }
  bool IsIndestructibleInRect(int32_t x, int32_t y, int32_t iWidth, int32_t iHeight) const;
  // Ready once loading built the land state, unless a render manager's
  // collision pass, or the damage pass of a drawn match, could not be set
  // up. Without a render manager (a run that draws nothing) damage reaches
  // the land through the CPU passes alone.
  bool IsLandStateReady() const { return m_uSolidPixelCount > 0 && !HasLandPassFailed(); }
  // The collision pass, or the damage pass of a drawn match, could not be
  // set up: the land state cannot be kept.
  bool HasLandPassFailed() const { return m_bSetUpFailed != 0 || m_bDamagePassFailed != 0; }
  void SetDamagePassFailed(bool bFailed) { m_bDamagePassFailed = bFailed ? 1 : 0; }
  // Makes solid every pixel whose centre lies inside the beam centred on
  // (x, y) (world), half length along the angle (degrees), half height
  // across it; pixels outside the land state are skipped. The beam is the
  // damage pass's girder shape (corners on quarter pixels), so a baked
  // girder's land is the one the pass writes back.
  void FillGirder(float fX, float fY, float fHalfLength, float fHalfHeight, float fAngleDegrees);

  uint32_t GetSolidPixelCount() const { return m_uSolidPixelCount; }
  // A 64-bit FNV-1a hash of the packed land state's bytes (0 before it is
  // made): ticks that saw the same land give the same hash, in any run.
  uint64_t HashLandState() const;
  const uint8_t* GetLandState() const { return m_pLandstateTextureRawData.get(); }
  // The bytes to write: until the land's blocks are counted again
  // (RecountSolidBlocks, or a writer of the whole land) every query reads
  // each of its rows.
  uint8_t* GetLandState() {
    m_bSolidBlocksKnown = 0;
    return m_pLandstateTextureRawData.get();
  }
  // Counts again which blocks of the land hold a solid pixel, after its
  // bytes were written through GetLandState.
  void RecountSolidBlocks();
  // Rows of a block: a block is one land-state word (32 columns) across.
  // Eight rows, not more: a creature standing on the land reads the rows of
  // air above the ground in its block, and a taller block holds more of
  // them (with 32 rows the whole first match cost about 4 % more CPU; with
  // 4 no less than with 8). The bits take 16 KiB.
  static constexpr uint32_t kSolidBlockRows = 8;

 private:
  bool HasBakedMiddleLayer() const;
  // Release() but for the two land-state buffers.
  void ReleasePass();
  // Zeroes the land state and the read-back buffer, each only where it may
  // hold something.
  void ClearLandStateBuffers();

  uint8_t m_bInitialised = 0;
  uint32_t m_uSolidPixelCount = 0;
  uint8_t m_bExtractionRequested = 0;
  // Made zeroed: a run that loads no world never touches them (4 MiB each).
  QebZeroedBlock<uint8_t> m_pLandstateTextureRawData;
  // One bit a block of the land state: set where the block may hold a solid
  // pixel (clear: it holds none), row by row of blocks, word column by word
  // column. The queries pass over the rows of clear blocks without reading
  // their words, which for a mask in open air are most of what it covers.
  // Every writer of the land state counts the blocks it wrote again; while
  // m_bSolidBlocksKnown is 0 (the bytes were handed out to be written) the
  // bits are not used.
  static constexpr uint32_t kRowWords = LANDSTATE_TEXTURE_WIDTH / 4;
  static constexpr uint32_t kBlockBands = LANDSTATE_TEXTURE_HEIGHT / kSolidBlockRows;
  std::array<uint64_t, kBlockBands * kRowWords / 64> m_SolidBlocks{};
  uint8_t m_bSolidBlocksKnown = 1;
  // Whether row uRow's blocks from word uFirstWord to uLastWord (inclusive)
  // may hold a solid pixel.
  bool BlocksMayHoldSolid(uint32_t uRow, uint32_t uFirstWord, uint32_t uLastWord) const {
    if (!m_bSolidBlocksKnown) return true;
    const uint32_t uBase = (uRow / kSolidBlockRows) * kRowWords;
    for (uint32_t w = uFirstWord; w <= uLastWord;) {
      const uint32_t uBit = uBase + w;
      const uint32_t uInWord = uBit & 63u;
      const uint32_t uCount = std::min<uint32_t>(64u - uInWord, uLastWord - w + 1u);
      const uint64_t uMask = (uCount == 64u ? ~uint64_t{0} : ((uint64_t{1} << uCount) - 1u)) << uInWord;
      if (m_SolidBlocks[uBit >> 6] & uMask) return true;
      w += uCount;
    }
    return false;
  }
  // Counts the blocks over rows [uFirstRow, uEndRow) and byte columns
  // [uFirstByte, uEndByte) again (all of them when the bits are not known).
  void RecountBlocks(uint32_t uFirstRow, uint32_t uEndRow, uint32_t uFirstByte, uint32_t uEndByte);
  QebZeroedBlock<uint8_t> m_ReadBackBuffer;
  // Set once the GPU pass was read into m_ReadBackBuffer since it was last zeroed.
  uint8_t m_bReadBackWritten = 0;
  std::unique_ptr<WS_CollisionPass> m_pPass;
  // Sets the collision pass up on the render manager: the "Collision"
  // instance in its layer, then the pass proved. False, with the failure
  // recorded and reported, when it cannot be; false without a render
  // manager, a script or a current context (nothing tried).
  bool SetUpPass();
  // Puts the "Collision" instance (or, without a graphical resource
  // manager, a group of the shape) into the pass's layer.
  bool AttachInstance();
  void DetachInstance();
  void SetUpFailed(const char* pszWhat);
  XCustomInstance* m_pCollisionInstance = nullptr;  // one reference
  XGroup* m_pOwnGroup = nullptr;                    // one reference
  XGroup* m_pLayerGroup = nullptr;                  // one reference: where the root stands
  SceneScript* m_pPassScript = nullptr;             // one reference: the script of that layer
  uint8_t m_bPassProved = 0;
  uint8_t m_bDrawFailureTold = 0;
  // The land-state texture no longer holds the world's baked land.
  uint8_t m_bLandTextureStale = 1;
  uint8_t m_bSetUpFailed = 0;
  uint8_t m_bDamagePassFailed = 0;
  struct DrawnRect {
    int32_t x, bottom, width, height;
    bool operator==(const DrawnRect&) const = default;
  };
  // Widens rDrawn (drawn when bDrawn) to take in rect.
  static void Widen(uint8_t& bDrawn, DrawnRect& rDrawn, const DrawnRect& rect);
  // Takes the baked land and its indestructible cells, once after a load.
  void TakeBakedLand();
  // The baked land as the passes take it, packed as the land state.
  std::unique_ptr<uint8_t[]> m_pBakedLand;
  std::unique_ptr<uint8_t[]> m_pBakedHard;
  uint8_t m_bBakedLandStale = 1;
  // The CPU pass's target, and the rectangle the CPU pass drew since the
  // last read-back.
  QebZeroedBlock<uint8_t> m_pCpuTarget;
  uint8_t m_bCpuDrawn = 0;
  DrawnRect m_CpuRect{0, 0, 0, 0};
  // The GPU pass's rectangle, read into m_ReadBackBuffer (width bytes a
  // row) right after it drew.
  uint8_t m_bGpuRead = 0;
  DrawnRect m_GpuRect{0, 0, 0, 0};
  uint8_t m_bDifferenceReported = 0;
  uint8_t m_uLastSource = kReadBackNone;
  uint64_t m_uGpuDifferences = 0;
  uint64_t m_uPixelsLost = 0;
  uint64_t m_uPixelsGained = 0;
  ExtractionViewport m_CurrentExtractionViewport;
  const WS_Baker* m_pBaker = nullptr;
  const WS_TriggerNodeTable* m_pCollidableNodes = nullptr;
  XCamera* m_pCamera = nullptr;  // one reference
};

// Lines are walked one pixel at a time; no line within the world is longer
// than this, and a longer one only walks clear pixels beyond it.
inline constexpr float kWS_MaxLineSteps = 16777216.0f;

template <class IsSolid>
float WS_CollisionManager::WalkToFirstSolid(float fFromX, float fFromY, float fToX, float fToY,
                                            const IsSolid& isSolid) {
  return WalkToFirstSolid(fFromX, fFromY, fToX, fToY, isSolid,
                          [](int32_t, int32_t, int32_t, int32_t) { return true; });
}

template <class IsSolid, class MayHold>
float WS_CollisionManager::WalkToFirstSolid(float fFromX, float fFromY, float fToX, float fToY,
                                            const IsSolid& isSolid, const MayHold& mayHold) {
  const float fDX = fToX - fFromX;
  const float fDY = fToY - fFromY;
  if (fDX * fDX + fDY * fDY < 1e-9f)
    return isSolid(XMath::TruncToInt32(fFromX, XMath::kCoordinateLimit),
                   XMath::TruncToInt32(fFromY, XMath::kCoordinateLimit))
               ? 0.0f
               : -1.0f;
  const float fSX = std::floor(fFromX) + 0.5f;
  const float fSY = std::floor(fFromY) + 0.5f;
  const float fEX = std::floor(fToX) + 0.5f;
  const float fEY = std::floor(fToY) + 0.5f;
  const float fLength = std::sqrt((fEX - fSX) * (fEX - fSX) + (fEY - fSY) * (fEY - fSY));
  if (!std::isfinite(fLength)) return -1.0f;
  const float fSteps = fLength < kWS_MaxLineSteps ? fLength : kWS_MaxLineSteps;
  // Sample r: the point r pixels from the start, taken to its pixel.
  const auto Sample = [&](float r, int32_t& iX, int32_t& iY) {
    const float t = fLength > 0.0f ? 1.0f - r / fLength : 1.0f;
    const float fPX = (1.0f - t) * fEX + t * fSX;
    const float fPY = (1.0f - t) * fEY + t * fSY;
    iX = XMath::TruncToInt32(std::floor(fPX) + 0.5f, XMath::kCoordinateLimit);
    iY = XMath::TruncToInt32(std::floor(fPY) + 0.5f, XMath::kCoordinateLimit);
  };
  const auto Hit = [&](int32_t iX, int32_t iY) {
    const float fHX = static_cast<float>(iX) - fSX;
    const float fHY = static_cast<float>(iY) - fSY;
    return std::sqrt(fHX * fHX + fHY * fHY);
  };
  // r runs 0, 1, 2 ... while r <= fSteps; counted in integers so that the
  // last step of the longest line (2^24, where r + 1 == r) still ends.
  const uint32_t uLast = static_cast<uint32_t>(fSteps);
  // A sample lies within a small fraction of a pixel of the exact line; its
  // pixel is the floor of its coordinate or the one above. Each run's box
  // is the exact segment's, widened well beyond that.
  constexpr uint32_t kRun = 32;
  const double dMargin = 2.0 + (std::fabs(static_cast<double>(fSX)) + std::fabs(static_cast<double>(fEX)) +
                                std::fabs(static_cast<double>(fSY)) + std::fabs(static_cast<double>(fEY))) /
                                   262144.0;
  const auto ToPixel = [](double d) {
    const double dClamped = d < -1073741824.0 ? -1073741824.0 : (d > 1073741824.0 ? 1073741824.0 : d);
    return static_cast<int32_t>(std::floor(dClamped));
  };
  for (uint32_t uFirst = 0; uFirst <= uLast;) {
    const uint32_t uEnd = uLast - uFirst < kRun ? uLast : uFirst + (kRun - 1);
    bool bMayHold = true;
    if (fLength > 0.0f) {
      const double dA = static_cast<double>(uFirst) / fLength, dB = static_cast<double>(uEnd) / fLength;
      const double dXA = fSX + dA * (static_cast<double>(fEX) - fSX),
                   dXB = fSX + dB * (static_cast<double>(fEX) - fSX);
      const double dYA = fSY + dA * (static_cast<double>(fEY) - fSY),
                   dYB = fSY + dB * (static_cast<double>(fEY) - fSY);
      bMayHold = mayHold(
          ToPixel((dXA < dXB ? dXA : dXB) - dMargin), ToPixel((dYA < dYB ? dYA : dYB) - dMargin),
          ToPixel((dXA < dXB ? dXB : dXA) + dMargin) + 1, ToPixel((dYA < dYB ? dYB : dYA) + dMargin) + 1);
    }
    if (bMayHold) {
      for (uint32_t u = uFirst; u <= uEnd; ++u) {
        int32_t iX = 0, iY = 0;
        Sample(static_cast<float>(u), iX, iY);
        if (isSolid(iX, iY)) return Hit(iX, iY);
      }
    }
    if (uEnd == uLast) break;
    uFirst = uEnd + 1;
  }
  return -1.0f;
}

template <class IsSolid>
float WS_CollisionManager::WalkToFirstClear(float fFromX, float fFromY, float fToX, float fToY,
                                            const IsSolid& isSolid) {
  if (fFromX == fToX && fFromY == fToY)
    return isSolid(XMath::TruncToInt32(fFromX, XMath::kCoordinateLimit),
                   XMath::TruncToInt32(fFromY, XMath::kCoordinateLimit))
               ? -1.0f
               : 0.0f;
  const float fDX = fToX - fFromX;
  const float fDY = fToY - fFromY;
  const float fLength = std::sqrt(fDX * fDX + fDY * fDY);
  if (!std::isfinite(fLength)) return -1.0f;
  const float fSteps = fLength < kWS_MaxLineSteps ? fLength : kWS_MaxLineSteps;
  // Counted in integers: at 2^24, r + 1 == r and a float count never ends.
  const uint32_t uLast = static_cast<uint32_t>(fSteps);
  for (uint32_t u = 0; u <= uLast; ++u) {
    const float r = static_cast<float>(u);
    const float t = 1.0f - r / fLength;
    const float fPX = fFromX * t + fToX * (1.0f - t);
    const float fPY = fFromY * t + fToY * (1.0f - t);
    if (!isSolid(XMath::TruncToInt32(fPX + 0.5f, XMath::kCoordinateLimit),
                 XMath::TruncToInt32(fPY + 0.5f, XMath::kCoordinateLimit)))
      return r;
  }
  return -1.0f;
}
