// The instance of a sprite set resource: a private copy of the kind's
// template shape (its own sprite arrays and its own texture-font shader with
// its own cell tables) under the instance's transform, so that callers fill
// the sprites freely. The front end draws boxes and icons this way.
//
// One thread at a time (the graphical resource manager's); the class-wide
// counts are not locked.
#pragma once

#include <cstdint>

#include "qeb/xrm/XGraphBasedInstance.h"
#include "qeb/xrm/XSpriteArrays.h"

class XShape;
class XSpriteSet;
class XPsTexFont;
class XOglTextureMap;
class XImage;
struct XCoord2f;
struct XCoord3f;
struct XColor4ub;
struct XVector2f;

class XSpriteSetInstance : public XGraphBasedInstance {
 public:
  XSpriteSetInstance();
  ~XSpriteSetInstance() override;

  static constexpr int32_t GetStaticResourceType() { return kRDT_SpriteSet; }
  int32_t GetResourceType() const override { return GetStaticResourceType(); }
  const char* GetTypeName() const override { return "XSpriteSetInstance"; }
  // Copies the descriptor's template shape, gives the copy an empty
  // geometry of the template's kind (billboard, plane-aligned or plain) and
  // a shader copy with its own cell tables, hangs it under a new root group
  // and joins the recorded layers. E_FAIL without a loaded sprite-set
  // descriptor holding a shape whose shader is a texture font.
  HRESULT Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames, bool bRealtime) override;
  HRESULT Update(float) override { return 0; }
  uint8_t GetSectionId() const override;
  HRESULT FreeToPool() override;

  // Cells: the shader copy's top-left texture coordinates and sizes.
  HRESULT SetNumCells(uint32_t uCount);
  XArrayView<XCoord2f> GetCharCoords();
  XArrayView<XVector2f> GetCharSizes();

  // Sprites. Setting another count resets every sprite to frame 0 at the
  // origin, enabled, and drops colours, rotations and sizes; the same count
  // keeps them. No sprites hide the set.
  HRESULT SetNumSprites(uint32_t uCount);
  uint32_t GetNumSprites() const;
  XArrayView<uint8_t> GetFrames();
  XArrayView<uint8_t> GetEnables();
  XArrayView<XCoord3f> GetPositions();
  // The optional arrays, made one per sprite when empty (values for the
  // caller to write); empty views with no sprites.
  XArrayView<XColor4ub> GetColours();
  XArrayView<float> GetRotations();
  XArrayView<XVector2f> GetSizes();
  // The plane of a plane-aligned set; E_FAIL for a geometry of another kind.
  HRESULT SetPlaneAxes(const XVector3f& xAxis, const XVector3f& yAxis);
  HRESULT SetPlaneXAxis(const XVector3f& v);
  HRESULT SetPlaneYAxis(const XVector3f& v);

  // The shader copy's first texture map and its image, or null.
  XOglTextureMap* GetTexture() const;
  XImage* GetImage() const;
  // The first texture's image made the instance's own (the texture
  // reference, its map and image copied; the pixels stay shared until
  // written), so that writing it changes no other instance of the kind.
  // Null without a texture.
  XImage* GetOwnImage();

  // The instance's shape, geometry and shader copy (no reference added).
  XShape* GetSpriteShape() const { return m_pSpriteShape; }
  XSpriteSet* GetSpriteSet() const;
  XPsTexFont* GetShader() const;

  static uint32_t GetConstructedCount() { return c_uConstructed; }
  static uint32_t GetInitialisedCount() { return c_uInitialised; }

 protected:
  HRESULT OnFinalRelease() override;

 private:
  // The geometry, marked changed for the caller's write; null (reported)
  // without one.
  XSpriteSet* EditSprites();
  void ReleaseShape();

  XShape* m_pSpriteShape = nullptr;  // counted
  bool m_bInitialised = false;
  bool m_bOwnImage = false;
  static inline uint32_t c_uConstructed = 0;
  static inline uint32_t c_uInitialised = 0;
};
