// One sprite of a bitmap resource: a slot in the sprite set that its
// descriptor shares among all its sprites of one scene layer. The instance
// writes its slot's position, rotation, size, colour, frame and enable;
// returning to the pool frees the slot for the next sprite of that layer.
//
// One thread at a time (the graphical resource manager's); the live count
// is class-wide and unlocked.
#pragma once

#include <cstdint>

#include "qeb/xmath/XColor.h"
#include "qeb/xrm/XResourceInstance.h"

class XShape;
class XSpriteSet;
class XOglTextureMap;
class XImage;
class XBitmapDescriptor;

class XBitmapInstance : public XResourceInstance {
 public:
  XBitmapInstance();
  ~XBitmapInstance() override;

  static constexpr int32_t GetStaticResourceType() { return kRDT_Bitmap; }
  int32_t GetResourceType() const override { return GetStaticResourceType(); }
  const char* GetTypeName() const override { return "XBitmapInstance"; }
  // Takes a slot in the sprite set of the layer the whole text names (the
  // descriptor makes the layer's group, shape and set with its first
  // sprite). E_FAIL outside every layer of the scene script, or for a slot
  // past 65535.
  HRESULT Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames, bool bRealtime) override;
  HRESULT Update(float) override { return 0; }
  uint8_t GetSectionId() const override;
  // Disables the slot, frees it in the layer's list and gives the instance
  // back; the last sprite of a layer hides the layer's set.
  HRESULT FreeToPool() override;

  // An unchanged colour or frame writes nothing. The first colour makes the
  // set's colour array, white for every other slot.
  HRESULT SetColour(const XColor4ub& colour);
  HRESULT SetFrame(uint8_t uFrame);
  const XColor4ub& GetColour() const { return m_Colour; }
  uint8_t GetFrame() const { return m_uFrame; }
  uint32_t GetSpriteIndex() const { return m_uSpriteIndex; }
  int32_t GetLayerIndex() const { return m_iLayerIndex; }
  XShape* GetSpriteShape() const { return m_pSpriteShape; }
  // The shape's shader's first texture map and its image (null without).
  XOglTextureMap* GetTexture() const;
  XImage* GetImage() const;

  static uint32_t GetLiveCount() { return c_uLive; }

  // The matrix rows X, Y (then Z) and the translation: the rotation about Z
  // from X, the position, and the size from the rows' lengths (y negated
  // for a mirrored matrix). A first row of (0, 0) only zeroes the size.
  HRESULT ApplyMatrix(const XMatrix43f& m) override;

 protected:
  HRESULT OnFinalRelease() override;
  HRESULT ApplyPosition(const XVector3f& v) override;
  HRESULT ApplyRotation(const XVector3f& v) override;
  HRESULT ApplyScale(const XVector3f& v) override;
  HRESULT OnVisibilityChanged(bool bVisible) override;

 private:
  // The layer's sprite set, checked, with one reference for the write
  // (released by the caller); null (reported) without one.
  XSpriteSet* HoldSprites() const;
  XBitmapDescriptor* Bitmap() const;

  XColor4ub m_Colour{0xFF, 0xFF, 0xFF, 0xFF};
  uint32_t m_uSpriteIndex = 0;
  XShape* m_pSpriteShape = nullptr;  // counted
  uint8_t m_uFrame = 0;
  int32_t m_iLayerIndex = -1;
  static inline uint32_t c_uLive = 0;
};
