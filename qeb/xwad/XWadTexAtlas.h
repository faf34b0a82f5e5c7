// A texture atlas of a WAD archive: the GPU texture of an atlas file,
// uploaded when the first image cut from it is needed and destroyed when
// the last one lets go.
//
// Two slots, one per atlas mode of the WAD system (mode 1, the front end's,
// uses slot 1; any other mode slot 0), each with its own count and
// texture; in slot 1 an alternative file of the atlas is loaded in place of
// the main one when the archive has one. The GPU work is done by the two
// callbacks installed in the WAD system; the atlas decides when to call
// them and keeps what they hand back. Main thread only (the callbacks make
// and destroy GPU textures).
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XWadNode;
class XWadSystem;

inline constexpr GUID IID_IXWadTexture = {
    0x4E7A61C2, 0x9B35, 0x4D08, {0xA1, 0x6F, 0x0C, 0x52, 0xE8, 0x37, 0x94, 0xBD}};

// The counted texture object an upload callback hands back. The atlas
// takes its GPU texture over: after ClearGpuHandle, releasing the object
// leaves the texture alive.
class IXWadTexture : public IXUnknown {
 public:
  virtual void ClearGpuHandle() = 0;
};

class XWadTexAtlas {
 public:
  struct Slot {
    int32_t iCount = 0;
    uint32_t uTexture = 0;
  };

  XWadTexAtlas();
  ~XWadTexAtlas() { Detach(); }
  XWadTexAtlas(const XWadTexAtlas&) = delete;
  XWadTexAtlas& operator=(const XWadTexAtlas&) = delete;

  // Binds the atlas to its node (which then owns it); false for null.
  bool Attach(XWadNode* pNode);
  // Destroys the current slot's texture, clears both slots and every field.
  void Detach();
  // Adds a user in the current slot, uploading first when it has none.
  // False when not attached, without an upload callback, when the file
  // cannot be opened or the upload gives no texture.
  bool Upload();
  // Lets a user of the current slot go; the last one destroys its texture.
  bool RemoveReference();
  // The current slot's texture handle, for drawing with the atlas.
  uint32_t* GetTextureEntry();
  // Sets the current slot's count to 0 and destroys its texture.
  void DestroyGpuResource();

  bool IsAttached() const { return m_bAttached; }
  XWadNode* GetNode() const { return m_pNode; }
  XWadNode* GetAlternativeNode() const { return m_pAlternativeNode; }
  void SetAlternativeNode(XWadNode* pNode) { m_pAlternativeNode = pNode; }
  float GetWidth() const { return m_fWidth; }
  float GetHeight() const { return m_fHeight; }
  int32_t GetFormat() const { return m_iFormat; }
  const Slot& GetSlot(int iIndex) const { return m_aSlots[iIndex & 1]; }

 private:
  // The system of the atlas's archive, and the slot of its atlas mode.
  XWadSystem* GetSystem() const;
  Slot& CurrentSlot();
  void ReportWithPath(const char* pszFormat);

  bool m_bAttached = false;
  XWadNode* m_pAlternativeNode = nullptr;
  XWadNode* m_pNode = nullptr;
  float m_fWidth = 0.0f;
  float m_fHeight = 0.0f;
  int32_t m_iFormat = 0;
  Slot m_aSlots[2];
};
