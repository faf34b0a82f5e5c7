#include "common/ui/cRM_Texture.h"

#include <cstring>

#include "common/ui/cVUZ_Report.h"
#include "qeb/stream/XFile.h"

namespace {
// Texture files: the host's image loader reads at most this much anyway.
constexpr uint32_t kRM_TextureMaxRawBytes = 146800640;
}  // namespace

void cRM_Texture::Reset() {
  cRM_Resource::Reset();
  m_b2D = m_bInAtlas = m_bCursor = m_bPointSample = m_bFromPixels = false;
  m_uTexture = m_uWidth = m_uHeight = m_uCursorSlot = m_uBytesPerPixel = 0;
  const float afUnit[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  std::memcpy(m_afSubRect, afUnit, sizeof(afUnit));
  std::memcpy(m_afTexRect, afUnit, sizeof(afUnit));
  m_pAtlasEntry = nullptr;
}

bool cRM_Texture::LoadRaw() {
  if (m_strFileName.empty()) return false;
  if (!CanLoad() || !m_RawData.empty()) return true;
  m_bInAtlas = false;
  // No archive is readable in this build, so a texture file is always a
  // loose file: its bytes are read whole.
  std::vector<uint8_t> bytes;
  if (!RM_ReadWholeFile(m_strFileName.c_str(), kRM_TextureMaxRawBytes, bytes)) {
    VUZ_Warning("Problem Loading Resource File Raw Data [%s]\n", m_strFileName.c_str());
    return false;
  }
  m_uRawSize = static_cast<uint32_t>(bytes.size());
  m_RawData = std::move(bytes);
  return true;
}

bool cRM_Texture::CreateFromPixels(const void* pPixels, int32_t iWidth, int32_t iHeight, int32_t iBytesPerPixel,
                                   const char* pszName) {
  if (!pPixels || iWidth <= 0 || iHeight <= 0 || iBytesPerPixel <= 0 || !pszName) return false;
  const size_t uBytes = static_cast<size_t>(iWidth) * static_cast<size_t>(iHeight) * static_cast<size_t>(iBytesPerPixel);
  const auto* pBytes = static_cast<const uint8_t*>(pPixels);
  m_RawData.assign(pBytes, pBytes + uBytes);
  m_uRawSize = static_cast<uint32_t>(uBytes);
  m_bFromPixels = true;
  m_uWidth = static_cast<uint32_t>(iWidth);
  m_uHeight = static_cast<uint32_t>(iHeight);
  m_uBytesPerPixel = static_cast<uint32_t>(iBytesPerPixel);
  SetFileName(pszName);
  return true;
}

void cRM_Texture::SetPreloaded(std::vector<uint8_t> pixels, uint32_t uEdge, uint32_t uChannels) {
  m_uRawSize = static_cast<uint32_t>(pixels.size());
  m_RawData = std::move(pixels);
  m_bFromPixels = true;
  m_uWidth = m_uHeight = uEdge;
  m_uBytesPerPixel = uChannels;
}
