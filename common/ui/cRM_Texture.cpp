/*
 * Fills a UI texture from one of three sources: the bytes of a whole file, a rectangle of an atlas
 * page in a WAD archive, or pixels handed over in memory. LoadRaw opens the file and offers its
 * node to SetFromWadNode; when that refuses, the file is read whole into m_RawData. A successful
 * cut sets m_bInAtlas, which makes CanLoad false, so later LoadRaw calls return at once.
 * AppendEntry writes the texture back as resource list text and picks the tag from the same flags.
 */
#include "common/ui/cRM_Texture.h"

#include <cstring>

#include "common/ui/cVUZ_Report.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadStream.h"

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
  // Nothing to read counts as success: an atlas cut has no bytes of its own, and bytes already
  // held are kept.
  if (!CanLoad() || !m_RawData.empty()) return true;
  m_bInAtlas = false;
  // A picture cut from an atlas page of a WAD archive has no bytes of its
  // own; any other file is read whole through its stream.
  // A missing texture is said by its loader, not as missing game data.
  XFile file;
  // The quiet setting covers the open alone and is lifted before any return, so later file
  // failures are reported again.
  QebQuietFileFailures(true);
  const bool bOpened = SUCCEEDED(file.Open(m_strFileName.c_str(), kOpen_Read));
  QebQuietFileFailures(false);
  // QueryFlag has to be tested before the cast, which is valid for a WAD stream only.
  if (bOpened && file.GetStream() && file.GetStream()->QueryFlag() &&
      SetFromWadNode(static_cast<XWadStream*>(file.GetStream())->GetNode()))
    return true;
  file.Close();
  std::vector<uint8_t> bytes;
  if (!RM_ReadWholeFile(m_strFileName.c_str(), kRM_TextureMaxRawBytes, bytes)) {
    VUZ_Warning("Problem Loading Resource File Raw Data [%s]\n", m_strFileName.c_str());
    return false;
  }
  // The size is taken before the move, which leaves the local vector empty.
  m_uRawSize = static_cast<uint32_t>(bytes.size());
  m_RawData = std::move(bytes);
  return true;
}

bool cRM_Texture::SetFromWadNode(const XWadNode* pNode) {
  const XWadNode* pAtlasNode = pNode ? pNode->GetAtlasNode() : nullptr;
  // A page without width or height is refused here because both are divisors below.
  if (!pAtlasNode || pAtlasNode->GetAtlasWidth() == 0 || pAtlasNode->GetAtlasHeight() == 0) return false;
  m_bInAtlas = true;
  m_pAtlasNode = const_cast<XWadNode*>(pAtlasNode);
  // The rectangle is x, y, width, height in page pixels. For {64, 32, 128, 64} on a 256 x 128 page
  // the corners become (0.25, 0.25) and (0.75, 0.75), and the texture's size is 128 x 64.
  const int32_t* piRect = pNode->GetRect();
  const float fWidth = pAtlasNode->GetAtlasWidth();
  const float fHeight = pAtlasNode->GetAtlasHeight();
  const float afRect[4] = {static_cast<float>(piRect[0]) / fWidth, static_cast<float>(piRect[1]) / fHeight,
                           static_cast<float>(piRect[0] + piRect[2]) / fWidth,
                           static_cast<float>(piRect[1] + piRect[3]) / fHeight};
  SetTexRect(afRect);
  SetSize(piRect[2], piRect[3]);
  FreeRaw();
  return true;
}

bool cRM_Texture::CreateFromPixels(const void* pPixels, int32_t iWidth, int32_t iHeight, int32_t iBytesPerPixel,
                                   const char* pszName) {
  if (!pPixels || iWidth <= 0 || iHeight <= 0 || iBytesPerPixel <= 0 || !pszName) return false;
  // Each factor is widened before multiplying, so the product is not formed in 32-bit signed
  // arithmetic.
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

bool cRM_Texture::AppendEntry(std::string& rOut, const std::string& strName) const {
  const int iID = m_ID.GetIndex();
  const char* pszKind = iID == 1 ? "MEGA TEXTURE" : m_bCursor ? "CURSOR" : "TEXTURE";
  AppendFormat(rOut, "#-- %s --> ID [%d] --> Filename [%s]\n", pszKind, iID, m_strFileName.c_str());
  // A cut of an atlas page: the reader makes no resource of its line.
  if (iID != 1 && m_bInAtlas)
    AppendFormat(rOut, "[SUBTEX] %d %d %d %d\n", static_cast<int>(m_afSubRect[0]), static_cast<int>(m_afSubRect[1]),
                 static_cast<int>(m_afSubRect[2]), static_cast<int>(m_afSubRect[3]));
  // The cursor flag wins over point sampling, and index 1 always takes the plain tag. A cursor
  // with index 12 in slot 3 gives "[CURSOR] 12 3" and the name.
  if (iID != 1 && m_bCursor)
    AppendFormat(rOut, "[CURSOR] %d %d %s\n\n", iID, static_cast<int>(m_uCursorSlot), strName.c_str());
  else if (iID != 1 && !m_bInAtlas && m_bPointSample)
    AppendFormat(rOut, "[TEXTURE_POINTSAMPLE] %d %s\n\n", iID, strName.c_str());
  else
    AppendFormat(rOut, "[TEXTURE] %d %s\n\n", iID, strName.c_str());
  return true;
}
