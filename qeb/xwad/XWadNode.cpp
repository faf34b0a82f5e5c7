/*
 * Fills a node from its file record and derives its texture coordinates from the node's own atlas.
 * SetFromRecord copies the values and ends in SetRect, which does the deriving. Clear puts back
 * the starting state and serves both the constructor and the destructor.
 */
#include "qeb/xwad/XWadNode.h"

#include "qeb/xwad/XWadDir.h"
#include "qeb/xwad/XWadFormat.h"
#include "qeb/xwad/XWadTexAtlas.h"

XWadNode::~XWadNode() { Clear(); }

// The constructor can run this only because m_pAtlas has a null initialiser; the other plain
// fields hold no value until they are set here.
void XWadNode::Clear() {
  // The atlas goes first: destroying its texture asks the node for its
  // directory (the archive's system) and its path.
  if (XWadTexAtlas* pAtlas = m_pAtlas) {
    pAtlas->Detach();
    // Cleared before the delete, so GetAtlas answers null while the atlas is being destroyed.
    m_pAtlas = nullptr;
    delete pAtlas;
  }
  m_name.Clear();
  m_iHash = 0;
  m_uSize = m_uUserWord = m_uDataOffset = 0;
  m_auUserValue[0] = m_auUserValue[1] = 0;
  m_pDir = nullptr;
  m_uAtlasKey = m_uFlags = 0;
  m_pAtlasNode = nullptr;
  for (int32_t& i : m_aiRect) i = 0;
  m_afTexCoords[0] = m_afTexCoords[1] = 0.0f;
  m_afTexCoords[2] = m_afTexCoords[3] = 1.0f;
  m_uAtlasWidth = m_uAtlasHeight = 0;
  m_uTextureFormat = m_uTag = 0;
}

void XWadNode::SetName(const char* pszName) {
  m_name = pszName;
  m_iHash = m_name.GetHash();
}

void XWadNode::SetFromRecord(const XWadFormat::FileRecord& rRecord, XWadDir* pDir) {
  m_uSize = rRecord.dataSize;
  m_uUserWord = rRecord.userWord;
  m_uDataOffset = rRecord.dataOffset;
  m_auUserValue[0] = rRecord.userValue[0];
  m_auUserValue[1] = rRecord.userValue[1];
  m_pDir = pDir;
  m_uAtlasKey = rRecord.atlasKey;
  m_uFlags = rRecord.flags;
  m_uAtlasWidth = rRecord.atlasWidth;
  m_uAtlasHeight = rRecord.atlasHeight;
  m_uTextureFormat = rRecord.textureFormat;
  m_uTag = rRecord.tag;
  SetRect(rRecord.rectX, rRecord.rectY, rRecord.rectWidth, rRecord.rectHeight);
}

void XWadNode::SetRect(int32_t iX, int32_t iY, int32_t iWidth, int32_t iHeight) {
  m_aiRect[0] = iX;
  m_aiRect[1] = iY;
  m_aiRect[2] = iWidth;
  m_aiRect[3] = iHeight;
  m_afTexCoords[0] = m_afTexCoords[1] = 0.0f;
  m_afTexCoords[2] = m_afTexCoords[3] = 1.0f;
  // The size test keeps the divisions away from zero. In a 512 by 256 atlas the rectangle 128, 64,
  // 256, 128 gives 0.25, 0.25, 0.5, 0.5: the last two are a width and a height, not the far
  // corner.
  if (m_pAtlas && m_pAtlas->GetWidth() > 0.0f && m_pAtlas->GetHeight() > 0.0f) {
    m_afTexCoords[0] = static_cast<float>(iX) / m_pAtlas->GetWidth();
    m_afTexCoords[1] = static_cast<float>(iY) / m_pAtlas->GetHeight();
    m_afTexCoords[2] = static_cast<float>(iWidth) / m_pAtlas->GetWidth();
    m_afTexCoords[3] = static_cast<float>(iHeight) / m_pAtlas->GetHeight();
  }
}

void XWadNode::GetFullPath(XWadString& rOut) const {
  rOut.Clear();
  if (!m_pDir) return;
  rOut = m_pDir->GetName();
  rOut += "/";
  rOut += m_name;
}
