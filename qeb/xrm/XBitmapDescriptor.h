// A bitmap resource: a sprite sheet, one image cut into a grid of equal
// frames, carried by a sprite shader (an XPsTexFont whose first texture
// holds the sheet). Game code mostly uses it as a loaded texture (GetImage).
// The six render states that bitmaps switch between are shared by every
// bitmap descriptor: the first one constructed makes them, the last one
// destroyed releases them.
//
// Its sprites (XBitmapInstance) come from the kind's pool, sized from
// "GRM.MaxBitmaps". Each scene layer a sprite is shown in gets, with its
// first sprite, one group under the layer's group holding one shape (the
// sprite shader over a sprite set) that all the layer's sprites share, and
// a flag list of the set's slots in use; ReleaseData removes exactly these.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xrm/FlagList.h"
#include "qeb/xrm/XBaseResourceDescriptor.h"
#include "qeb/xrm/XResourceInstance.h"
#include "qeb/xrm/XResourcePool.h"
#include "qeb/xrm/XSharedRenderStates.h"

class XPsTexFont;
class XOglTextureMap;
class XAttribute;
class XGroup;
class XShape;
class XBitmapInstance;
extern template class XResourceKindPool<XBitmapInstance, kRDT_Bitmap>;

inline constexpr GUID CLSID_XBitmapDescriptor = {
    0x87CF794F, 0xA2AA, 0x4C44, {0xA9, 0xDB, 0x7C, 0x90, 0x91, 0x24, 0x5C, 0xB3}};

class XBitmapDescriptor : public XBaseResourceDescriptor, public XResourceKindPool<XBitmapInstance, kRDT_Bitmap> {
  QEB_DECLARE_CLASS(XBitmapDescriptor)
 public:
  static constexpr uint32_t kBitmapDescriptorVersion = 1;
  enum : uint16_t {
    kFlagZWrite = 0x01,
    kFlagDepthLessEqual = 0x02,
    kFlagAdditive = 0x10,
    kFlagFrameCountsGiven = 0x20,
    kFlagKeepSampling = 0x40,
  };

  XBitmapDescriptor();
  ~XBitmapDescriptor() override;

  // The base fields, "BitmapDescVersion", "SpriteShader", "ImageWidth",
  // "ImageHeight", "SceneIndex" (always -1), "Flags", "FramesAcross",
  // "FramesUp", "FrameWidth", "FrameHeight", "NumFrames".
  HRESULT SerialiseOut(IXObjectOutputStream* pStream) override;
  HRESULT SerialiseIn(IXObjectInputStream* pStream) override;
  // Takes the other bitmap's frame layout and flags (not its image size or
  // shader), marks itself loaded, derives the other frame pair from its own
  // image size and applies the flags' render states to its shader. A layout
  // that would divide by zero is reported and the values stay as copied.
  HRESULT CopyFrom(XBaseResourceDescriptor* pOther) override;
  int32_t GetType() const override { return kRDT_Bitmap; }
  const char* GetTypeName() const override { return "Bitmap"; }
  HRESULT Load() override;
  HRESULT PostLoad() override;
  // Clears the loaded bit, takes each layer's group out of the scene
  // layer's group, drops the layers' records and releases the sprite shader.
  HRESULT ReleaseData() override;
  // A sprite from the pool (E_FAIL, reported, when it is exhausted); a
  // sprite that joins a layer shows that layer's group.
  HRESULT CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime) override;
  // The last sprite of a layer leaving hides that layer's group.
  HRESULT DestroyInstance(XResourceInstance* pInstance) override;
  int32_t GetFirstInstancePosition() const override;
  XResourceInstance* GetNextInstance(int32_t& rPos) const override;

  // The layer's shape and group, made with its first sprite (null before,
  // and reported past the lists' ends), and its slots in use.
  XShape* GetLayerShape(int32_t iLayerIndex) const;
  XGroup* GetLayerGroup(int32_t iLayerIndex) const;
  FlagList* GetLayerFlags(int32_t iLayerIndex);
  // Makes the layer's group, shape and sprite set under the scene layer's
  // group unless it has them; false (reported) without a loaded shader or
  // that layer.
  bool PrepareLayer(int32_t iLayerIndex);
  const std::vector<int32_t>& GetRegisteredLayers() const { return m_LayerIndices; }

  // The sheet's texture map: null when not loaded; reported and null when
  // the shader or its first texture is missing or not an OpenGL texture map.
  XOglTextureMap* GetImage() const;
  // The render-state switches: each puts the matching shared attribute on
  // the sprite shader and sets or clears its flag bit. E_FAIL (reported)
  // without a shader.
  HRESULT SetDepthTest(bool bLessEqual);
  HRESULT SetZWrite(bool bEnable);
  HRESULT SetAdditiveBlend(bool bAdditive);
  // Puts the resource manager's image of that name into a copy of the
  // sheet's texture map (marked modified; unless flag 0x40, with the sprite
  // sampling: mip maps, linear filters, anisotropy 1), then purges the
  // resource manager. E_FAIL, the shader unchanged, when not loaded, without
  // a texture or when the image does not load.
  HRESULT ReplaceImage(const char* pszName);
  // Keeps one reference on the shader and drops the previous one.
  void SetSpriteShader(XPsTexFont* pShader);
  XPsTexFont* GetSpriteShader() const { return m_pShader; }

  // The shared render states (null while no bitmap descriptor exists).
  static XAttribute* GetSharedDepthTest(bool bLessEqual);
  static XAttribute* GetSharedZWrite(bool bEnable);
  static XAttribute* GetSharedBlend(bool bAdditive);

  uint16_t m_FramesAcross = 0;
  uint16_t m_FramesUp = 0;
  uint16_t m_FrameWidth = 0;
  uint16_t m_FrameHeight = 0;
  uint16_t m_ImageWidth = 0;
  uint16_t m_ImageHeight = 0;
  uint16_t m_NumFrames = 0;
  uint16_t m_Flags = 0;
  uint32_t m_uBitmapDescVersion = kBitmapDescriptorVersion;

 private:
  void ApplyRenderStates();
  void SetLayerGroupHidden(int32_t iLayerIndex, bool bHidden);

  std::vector<XShape*> m_ShapeList;  // counted, by layer index
  std::vector<XGroup*> m_GroupList;  // counted, by layer index
  std::vector<FlagList> m_FlagLists;
  std::vector<int32_t> m_LayerIndices;
  XPsTexFont* m_pShader = nullptr;  // one reference
  static inline XSharedRenderStates c_States;
};
