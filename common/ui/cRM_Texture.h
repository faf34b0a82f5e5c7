// A UI texture resource: its file (or pixels handed over already, as for
// pictures made at run time), the OpenGL texture made from it, its size and
// its filter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ui/cRM_System.h"

class cRM_Texture : public cRM_Resource {
 public:
  explicit cRM_Texture(std::string strFileName)
      : cRM_Resource(cRM_System::kTypeTexture, std::move(strFileName)) {}

  uint32_t GetTextureName() const { return m_uTextureName; }
  void SetTextureName(uint32_t uName) { m_uTextureName = uName; }
  int32_t GetWidth() const { return m_iWidth; }
  int32_t GetHeight() const { return m_iHeight; }
  void SetSize(int32_t iWidth, int32_t iHeight) {
    m_iWidth = iWidth;
    m_iHeight = iHeight;
  }
  bool IsNearestFilter() const { return m_bNearest; }
  void SetNearestFilter(bool bNearest) { m_bNearest = bNearest; }
  void* GetAtlasEntry() const { return m_pAtlasEntry; }
  void SetAtlasEntry(void* pEntry) { m_pAtlasEntry = pEntry; }

  // Pixels handed over instead of a file: a square of edge x edge pixels of
  // 1 to 4 channels, rows from the top.
  void SetPreloaded(std::vector<uint8_t> pixels, uint32_t uEdge, uint32_t uChannels) {
    m_Preloaded = std::move(pixels);
    m_uEdge = uEdge;
    m_uChannels = uChannels;
    m_bHasPreloaded = true;
  }
  bool HasPreloaded() const { return m_bHasPreloaded; }
  const std::vector<uint8_t>& GetPreloaded() const { return m_Preloaded; }
  uint32_t GetPreloadedEdge() const { return m_uEdge; }
  uint32_t GetPreloadedChannels() const { return m_uChannels; }
  // Frees the handed-over pixels (the resource keeps its kind of source).
  bool FreeRawData() {
    std::vector<uint8_t>().swap(m_Preloaded);
    return true;
  }

 private:
  uint32_t m_uTextureName = 0;
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  bool m_bNearest = false;
  void* m_pAtlasEntry = nullptr;
  bool m_bHasPreloaded = false;
  std::vector<uint8_t> m_Preloaded;
  uint32_t m_uEdge = 0;
  uint32_t m_uChannels = 0;
};
