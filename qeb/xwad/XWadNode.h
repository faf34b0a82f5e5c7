// One packed file of a mounted WAD archive: its name, where its bytes lie,
// the values its record carries for its users, and its place in a texture
// atlas. Made by the archive's directory reader, owned by its directory.
#pragma once

#include <cstdint>

#include "qeb/xwad/XWadString.h"

class XWadDir;
class XWadTexAtlas;
namespace XWadFormat {
struct FileRecord;
}

class XWadNode {
 public:
  XWadNode() { Clear(); }
  virtual ~XWadNode();
  XWadNode(const XWadNode&) = delete;
  XWadNode& operator=(const XWadNode&) = delete;

  // Takes the record's fields (not its name) and the owning directory.
  void SetFromRecord(const XWadFormat::FileRecord& rRecord, XWadDir* pDir);
  // Stores the name and its hash.
  void SetName(const char* pszName);
  // Zeroes every field (texture coordinates back to 0, 0, 1, 1), frees the
  // name, and detaches and frees the node's atlas.
  void Clear();
  // Stores the rectangle and recomputes the texture coordinates from the
  // node's own atlas (0, 0, 1, 1 without one).
  void SetRect(int32_t iX, int32_t iY, int32_t iWidth, int32_t iHeight);
  // The directory's name, "/" and the node's name; empty without a
  // directory.
  void GetFullPath(XWadString& rOut) const;

  const XWadString& GetName() const { return m_name; }
  int32_t GetHash() const { return m_iHash; }
  uint32_t GetSize() const { return m_uSize; }
  uint32_t GetUserWord() const { return m_uUserWord; }
  uint32_t GetDataOffset() const { return m_uDataOffset; }
  uint32_t GetUserValue(int iIndex) const { return m_auUserValue[iIndex & 1]; }
  XWadDir* GetDir() const { return m_pDir; }
  uint32_t GetAtlasKey() const { return m_uAtlasKey; }
  uint32_t GetFlags() const { return m_uFlags; }
  // For an image cut from an atlas: the atlas's node, else null.
  XWadNode* GetAtlasNode() const { return m_pAtlasNode; }
  void SetAtlasNode(XWadNode* pNode) { m_pAtlasNode = pNode; }
  const int32_t* GetRect() const { return m_aiRect; }
  const float* GetTexCoords() const { return m_afTexCoords; }
  uint16_t GetAtlasWidth() const { return m_uAtlasWidth; }
  uint16_t GetAtlasHeight() const { return m_uAtlasHeight; }
  // The node's own atlas when it is a large atlas (owned), else null.
  XWadTexAtlas* GetAtlas() const { return m_pAtlas; }
  void SetAtlas(XWadTexAtlas* pAtlas) { m_pAtlas = pAtlas; }
  uint32_t GetTextureFormat() const { return m_uTextureFormat; }
  uint32_t GetTag() const { return m_uTag; }

 private:
  XWadString m_name;
  int32_t m_iHash;
  uint32_t m_uSize;
  uint32_t m_uUserWord;
  uint32_t m_uDataOffset;
  uint32_t m_auUserValue[2];
  XWadDir* m_pDir;
  uint32_t m_uAtlasKey;
  uint32_t m_uFlags;
  XWadNode* m_pAtlasNode;
  int32_t m_aiRect[4];
  float m_afTexCoords[4];
  uint16_t m_uAtlasWidth;
  uint16_t m_uAtlasHeight;
  XWadTexAtlas* m_pAtlas = nullptr;
  uint32_t m_uTextureFormat;
  uint32_t m_uTag;
};
