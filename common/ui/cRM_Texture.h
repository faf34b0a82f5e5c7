// A UI texture resource: its file (or pixels handed over, as for pictures
// made at run time), the GPU texture the host's prepare hook made from it,
// its size, its place in a texture atlas, and its cursor and point-sample
// flags.
#pragma once

#include <cstdint>
#include <vector>

#include "common/ui/cRM_Resource.h"

class XWadNode;

class cRM_Texture : public cRM_Resource {
 public:
  void Reset() override;
  bool CanLoad() const override { return !m_bInAtlas; }
  bool LoadRaw() override;

  // Copies width x height x bytesPerPixel bytes as the raw data; false when
  // any argument is null or zero.
  bool CreateFromPixels(const void* pPixels, int32_t iWidth, int32_t iHeight, int32_t iBytesPerPixel,
                        const char* pszName);
  // Pixels handed over as a square of edge x edge pixels of 1 to 4
  // channels; the host checks them when it prepares the texture.
  void SetPreloaded(std::vector<uint8_t> pixels, uint32_t uEdge, uint32_t uChannels);
  bool HasPreloaded() const { return m_bFromPixels; }
  const std::vector<uint8_t>& GetPreloaded() const { return m_RawData; }
  uint32_t GetPreloadedEdge() const { return m_uWidth; }
  uint32_t GetPreloadedChannels() const { return m_uBytesPerPixel; }
  bool FreeRawData() {
    FreeRaw();
    return true;
  }

  uint32_t GetTextureName() const { return m_uTexture; }
  void SetTextureName(uint32_t uName) { m_uTexture = uName; }
  int32_t GetWidth() const { return static_cast<int32_t>(m_uWidth); }
  int32_t GetHeight() const { return static_cast<int32_t>(m_uHeight); }
  void SetSize(int32_t iWidth, int32_t iHeight) {
    m_uWidth = static_cast<uint32_t>(iWidth);
    m_uHeight = static_cast<uint32_t>(iHeight);
  }
  uint32_t GetBytesPerPixel() const { return m_uBytesPerPixel; }
  // Point-sampled textures are drawn with nearest filtering.
  bool IsNearestFilter() const { return m_bPointSample; }
  void SetNearestFilter(bool bNearest) { m_bPointSample = bNearest; }
  bool Is2D() const { return m_b2D; }
  void Set2D(bool b2D) { m_b2D = b2D; }
  bool IsCursor() const { return m_bCursor; }
  void SetCursor(bool bCursor) { m_bCursor = bCursor; }
  uint32_t GetCursorSlot() const { return m_uCursorSlot; }
  void SetCursorSlot(uint32_t uSlot) { m_uCursorSlot = uSlot; }
  bool IsInAtlas() const { return m_bInAtlas; }
  void* GetAtlasEntry() const { return m_pAtlasEntry; }
  void SetAtlasEntry(void* pEntry) { m_pAtlasEntry = pEntry; }
  const float* GetSubRect() const { return m_afSubRect; }
  const float* GetTexRect() const { return m_afTexRect; }
  // The part of the page the texture occupies (u0, v0, u1, v1).
  void SetTexRect(const float (&afRect)[4]) {
    for (int i = 0; i < 4; ++i) m_afTexRect[i] = afRect[i];
  }
  // A picture of a WAD archive cut from an atlas page: the texture is in
  // the atlas, takes its place there (the rectangle over the page's size)
  // and its own size; it has no raw bytes of its own. False for a node that
  // is not cut from a page.
  bool SetFromWadNode(const XWadNode* pNode);
  // Drawn with the atlas's texture (its page is uploaded), or point-sampled.
  bool IsAtlasReady() const { return (m_bInAtlas && m_uTexture != 0) || m_bPointSample; }

 protected:
  bool AppendEntry(std::string& rOut, const std::string& strName) const override;

 private:
  bool m_b2D = false;
  bool m_bInAtlas = false;
  bool m_bCursor = false;
  bool m_bPointSample = false;
  bool m_bFromPixels = false;
  uint32_t m_uTexture = 0;
  uint32_t m_uWidth = 0;
  uint32_t m_uHeight = 0;
  uint32_t m_uCursorSlot = 0;
  float m_afSubRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  float m_afTexRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  uint32_t m_uBytesPerPixel = 0;
  void* m_pAtlasEntry = nullptr;
};
