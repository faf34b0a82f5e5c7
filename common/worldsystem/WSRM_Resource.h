// A world resource: one file that a world can use, stored in the table of
// its resource type under a 32-bit id (type in the high half, index in the
// low half). WSRM_Texture is the texture kind: the OpenGL texture made from
// its file and the collision rectangles of its picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class WSRM_Resource {
 public:
  explicit WSRM_Resource(uint16_t uType) : m_uType(uType) {}
  virtual ~WSRM_Resource() = default;
  WSRM_Resource(const WSRM_Resource&) = delete;
  WSRM_Resource& operator=(const WSRM_Resource&) = delete;

  uint16_t GetType() const { return m_uType; }
  uint32_t GetID() const { return m_uID; }
  void SetID(uint32_t uID) { m_uID = uID; }
  // The path relative to the resource root, with forward slashes.
  const std::string& GetFileName() const { return m_strFileName; }
  void SetFileName(const std::string& strName) { m_strFileName = strName; }
  // The full path, root text included, as the manager built it (empty for
  // resources known by their relative name only).
  const std::string& GetFilePath() const { return m_strFilePath; }
  void SetFilePath(const std::string& strPath) { m_strFilePath = strPath; }
  void* GetAsset() const { return m_pAsset; }
  void SetAsset(void* pAsset) { m_pAsset = pAsset; }
  // A prefab's display name and description, and the id of its theme (0 for
  // none).
  const std::string& GetName() const { return m_strName; }
  void SetName(const std::string& strName) { m_strName = strName; }
  const std::string& GetDescription() const { return m_strDescription; }
  void SetDescription(const std::string& strDescription) { m_strDescription = strDescription; }
  uint32_t GetThemeID() const { return m_uThemeID; }
  void SetThemeID(uint32_t uThemeID) { m_uThemeID = uThemeID; }

 private:
  uint16_t m_uType;
  uint32_t m_uID = 0;
  uint32_t m_uThemeID = 0;
  std::string m_strFileName;
  std::string m_strFilePath;
  std::string m_strName;
  std::string m_strDescription;
  void* m_pAsset = nullptr;
};

// One collision rectangle of a texture, in pixels: x grows to the right from
// the picture's left edge, y upward from its top edge (so top and bottom are
// 0 or negative).
struct WSRM_CollisionRect {
  float fLeft = 0.0f;
  float fTop = 0.0f;
  float fRight = 0.0f;
  float fBottom = 0.0f;
};

class WSRM_Texture : public WSRM_Resource {
 public:
  WSRM_Texture();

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
  // The texture-atlas page entry the texture lives in, or null.
  void* GetAtlasEntry() const { return m_pAtlasEntry; }
  void SetAtlasEntry(void* pEntry) { m_pAtlasEntry = pEntry; }

  static constexpr uint32_t kCellSize = 20;
  static constexpr uint32_t kRectsPerPass = 50;

  // Builds the collision rectangles from the picture's alpha (byte 3 of each
  // pixel, rows from the top): one byte per channel only; the picture is cut
  // into cells of 20 x 20 pixels, a cell is land when any alpha byte in it is
  // not 0, and four passes out from the middle grow at most 50 rectangles
  // each. Pictures under 8 x 8 cells get none.
  void BuildCollisionMask(const uint8_t* pData, uint32_t uWidth, uint32_t uHeight, uint32_t uBytesPerChannel,
                          uint32_t uBytesPerPixel);
  // The collision rectangles of the picture (none until built from it).
  const std::vector<WSRM_CollisionRect>& GetCollisionMasks() const { return m_CollisionMasks; }
  // Runs the texture table's collision callback once (reported "func" when
  // there is none), then counts the rectangles as ready.
  void EnsureCollisionMasks();
  bool AreCollisionMasksReady() const { return m_bCollisionMasksReady; }
  // No rectangles, and not ready: the next EnsureCollisionMasks builds them
  // again.
  void ClearCollisionMasks() {
    m_CollisionMasks.clear();
    m_bCollisionMasksReady = false;
  }

 private:
  uint32_t m_uTextureName = 0;
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  bool m_bNearest = false;
  void* m_pAtlasEntry = nullptr;
  std::vector<WSRM_CollisionRect> m_CollisionMasks;
  bool m_bCollisionMasksReady = false;
};
