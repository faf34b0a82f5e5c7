// A world texture: an image file, or a sub-rectangle of an archive's
// texture atlas, with the graphics texture made for it and up to 200
// collision rectangles, read from its collision file ("collision/<name>.tco"
// beside the image) or built from its alpha channel in cells of 20 x 20
// pixels.
#pragma once

#include <cstdint>
#include <span>

#include "common/worldsystem/WSRM_Resource.h"

// One collision rectangle of a texture, in pixels: x grows to the right from
// the picture's left edge, y upward from its top edge (so top and bottom are
// 0 or negative).
struct WSRM_CollisionRect {
  float fLeft = 0.0f;
  float fTop = 0.0f;
  float fRight = 0.0f;
  float fBottom = 0.0f;
};

struct WSRM_Rect4 {
  float f[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

class WSRM_Texture : public WSRM_Resource {
 public:
  static constexpr uint32_t kCellSize = 20;
  static constexpr uint32_t kRectsPerPass = 50;
  static constexpr uint32_t kMaxCollisionRects = 200;
  // Bytes before the rectangles in a collision file; bytes per rectangle.
  static constexpr uint32_t kCollisionHeader = 8;
  static constexpr uint32_t kCollisionRecord = 16;

  WSRM_Texture();
  ~WSRM_Texture() override;

  void Reset() override;
  bool IsValid() const override { return true; }
  bool NeedsRawData() const override { return !m_bInAtlas; }
  // Reads the image's bytes, or, for an entry of an archive atlas, takes the
  // atlas texture and the entry's rectangles without reading bytes.
  bool LoadRawData() override;
  // Counts the calls; the asset is made on the first.
  void* Prepare() override;
  // The asset is released when the count returns to 0.
  bool Release() override;
  bool WriteToList(WSRM_File& rFile) override;

  // The rectangles and the atlas texture of an archive entry cut from a
  // texture atlas (or the whole image without an atlas).
  void SetFromWadNode(const XWadNode* pWadNode);
  // The path of the collision file: the image's directory, "/collision/",
  // the image's file name with the extension "tco".
  WSRM_String GetCollisionFileName() const { return CollisionFileNameOf(m_FilePath); }
  static WSRM_String CollisionFileNameOf(const WSRM_String& imagePath);
  // Reads the rectangles from the collision file; false when it does not
  // read. A count beyond the records present or beyond 200 is cut (reported).
  bool LoadCollisionMasks();
  // The same from a collision file's bytes.
  bool ReadCollisionMasks(const uint8_t* pData, uint32_t uSize);
  // Builds the collision rectangles from the picture's alpha (byte 3 of each
  // pixel, rows from the top): one byte per channel only; the picture is cut
  // into cells of 20 x 20 pixels, a cell is land when any alpha byte in it is
  // not 0, and four passes out from the middle grow at most 50 rectangles
  // each. Pictures under 8 x 8 cells get none.
  void BuildCollisionMask(const uint8_t* pData, uint32_t uWidth, uint32_t uHeight, uint32_t uBytesPerChannel,
                          uint32_t uBytesPerPixel);
  // Runs the texture table's collision callback once (reported "func" when
  // there is none), then counts the rectangles as ready.
  void EnsureCollisionMasks();
  // True for a point-sampled texture; otherwise true only for an entry of
  // a resident archive atlas while the archive's atlas option is on.
  bool IsAtlasReady() const;
  // For an atlas texture, maps (u, v) of the image into the 4096 x 4096
  // atlas; others are unchanged.
  void MapToAtlasUV(float& u, float& v) const;

  // The collision rectangles in use.
  std::span<const WSRM_CollisionRect> GetCollisionMasks() const { return {m_CollisionMasks, m_CollisionMasksCount}; }
  uint32_t GetCollisionMasksCount() const { return m_CollisionMasksCount; }
  bool AreCollisionMasksReady() const { return m_bCollisionMasksReady; }
  // No rectangles, and not ready: the next EnsureCollisionMasks builds them
  // again.
  void ClearCollisionMasks() {
    m_CollisionMasksCount = 0;
    m_bCollisionMasksReady = false;
  }

  uint32_t GetTextureHandle() const { return m_hTexture; }
  void SetTextureHandle(uint32_t hTexture) { m_hTexture = hTexture; }
  uint32_t GetWidth() const { return m_uWidth; }
  uint32_t GetHeight() const { return m_uHeight; }
  void SetSize(uint32_t uWidth, uint32_t uHeight) {
    m_uWidth = uWidth;
    m_uHeight = uHeight;
  }
  bool IsPointSample() const { return m_bPointSample; }
  void SetPointSample(bool bPointSample) { m_bPointSample = bPointSample; }
  bool Is2D() const { return m_b2D; }
  void Set2D(bool b2D) { m_b2D = b2D; }
  bool IsIcon() const { return m_bIcon; }
  void SetIcon(bool bIcon) { m_bIcon = bIcon; }
  bool IsInAtlas() const { return m_bInAtlas; }
  const WSRM_Rect4& GetSubRect() const { return m_SubRect; }
  const WSRM_Rect4& GetUVRect() const { return m_UVRect; }
  void SetUVRect(const WSRM_Rect4& uv) { m_UVRect = uv; }
  // An atlas reference of the application's (a UI atlas page entry); its
  // release callback frees it.
  void* GetAtlasRef() const { return m_pAtlasRef; }
  void SetAtlasRef(void* pRef) { m_pAtlasRef = pRef; }
  int32_t GetPrepareCount() const { return m_iPrepareCount; }

  // Whether the archive system uses texture atlases (its atlas option).
  static void SetAtlasOption(bool bOn) { c_bAtlasOption = bOn; }
  static bool GetAtlasOption() { return c_bAtlasOption; }

 private:
  void ResetRects();

  bool m_bInAtlas = false;
  bool m_b2D = false;
  bool m_bCollisionMasksReady = false;
  bool m_bPointSample = false;
  WSRM_Rect4 m_SubRect;
  WSRM_Rect4 m_UVRect;
  uint32_t m_uWidth = 0;
  uint32_t m_uHeight = 0;
  uint32_t m_hTexture = 0;
  bool m_bIcon = false;
  WSRM_CollisionRect m_CollisionMasks[kMaxCollisionRects];
  uint32_t m_CollisionMasksCount = 0;
  void* m_pAtlasRef = nullptr;
  int32_t m_iPrepareCount = 0;

  static bool c_bAtlasOption;
};
