// XCustomizeTexturesAction prepares the textures of a graph for a target:
// it resizes images to allowed sizes, converts their formats through a
// per-format mapping, remaps the filters and anisotropy of texture stages,
// applies a colour key, applies the alpha-range, palette-order and texel-
// swizzle conventions of two console targets (3 and 9), and through its
// mip-map action fills the levels of texture maps' images. Each target step
// marks the image's Flags so that a second application does not repeat it.
//
// The colour key is kept in 0..255 units; XImage::ApplyColourKey takes
// 0..1, so the key is divided by 255 on the way.
#pragma once

#include <cstdint>

#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/XGraphFilterAction.h"
#include "qeb/xs/XImage.h"

class XCalculateMipMapsAction;
class XTextureStage;

class XCustomizeTexturesAction : public XGraphFilterAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  XCustomizeTexturesAction();
  ~XCustomizeTexturesAction() override;
  // Makes the mip-map action (by class id) when the mode asks for one and
  // none is held.
  HRESULT Start(XContainer* pRoot) override;

  HRESULT SetTarget(uint32_t uTarget) { return Store(m_uTarget, uTarget); }
  uint32_t GetTarget() const { return m_uTarget; }
  HRESULT SetConvertFormats(bool b) { return Store(m_bConvertFormats, b); }
  bool GetConvertFormats() const { return m_bConvertFormats != 0; }
  // A source format above 40 is reported ("eFrom < kImageFormat_Count").
  HRESULT SetFormatMapping(int32_t eFrom, int32_t eTo);
  int32_t GetFormatMapping(int32_t eFrom) const;
  // Maps each format the fallback table knows to itself when supported,
  // else to its first supported replacement, else to 41 (none).
  HRESULT SetSupportedFormats(const int32_t* pFormats, uint32_t uCount);
  HRESULT GetSupportedFormats() const { return E_NOTIMPL; }
  // A source palette format above 4 is reported ("eFrom < kPaletteFormat_Count").
  HRESULT SetPaletteFormatMapping(int32_t eFrom, int32_t eTo);
  int32_t GetPaletteFormatMapping(int32_t eFrom) const;
  // Palettes have no fallback table to choose supported formats from: both
  // answer E_NOTIMPL and leave the palette mapping as it is (it is stored
  // and read back only; converting an image never touches its palette).
  HRESULT SetSupportedPaletteFormats(const int32_t* /*pFormats*/, uint32_t /*uCount*/) { return E_NOTIMPL; }
  HRESULT GetSupportedPaletteFormats() const { return E_NOTIMPL; }
  HRESULT SetMinWidth(uint32_t v) { return Store(m_uMinWidth, v); }
  uint32_t GetMinWidth() const { return m_uMinWidth; }
  HRESULT SetMaxWidth(uint32_t v) { return Store(m_uMaxWidth, v); }
  uint32_t GetMaxWidth() const { return m_uMaxWidth; }
  HRESULT SetMinHeight(uint32_t v) { return Store(m_uMinHeight, v); }
  uint32_t GetMinHeight() const { return m_uMinHeight; }
  HRESULT SetMaxHeight(uint32_t v) { return Store(m_uMaxHeight, v); }
  uint32_t GetMaxHeight() const { return m_uMaxHeight; }
  HRESULT SetResizeFlags(uint32_t v) { return Store(m_uResizeFlags, v); }
  uint32_t GetResizeFlags() const { return m_uResizeFlags; }
  HRESULT SetResize(bool b) { return Store(m_bResize, b); }
  bool GetResize() const { return m_bResize != 0; }
  // Modes 0..4; a higher one is reported and refused (E_INVALIDARG).
  HRESULT SetRounding(uint32_t uRounding);
  uint32_t GetRounding() const { return m_uRounding; }
  HRESULT SetMipMapTextureMaps(bool b) { return Store(m_bMipMapTextureMaps, b); }
  bool GetMipMapTextureMaps() const { return m_bMipMapTextureMaps != 0; }
  HRESULT SetMipMapMode(uint32_t v) { return Store(m_uMipMapMode, v); }
  uint32_t GetMipMapMode() const { return m_uMipMapMode; }
  HRESULT SetMipMapAction(XCalculateMipMapsAction* pAction);
  XCalculateMipMapsAction* GetMipMapAction() const { return m_pMipMapAction; }
  HRESULT SetColourKeyEnabled(bool b) { return Store(m_bColourKey, b); }
  bool GetColourKeyEnabled() const { return m_bColourKey != 0; }
  HRESULT SetColourKey(const float key[4]);
  const float* GetColourKey() const { return m_ColourKey; }
  HRESULT SetRemapFilters(bool b) { return Store(m_bRemapFilters, b); }
  bool GetRemapFilters() const { return m_bRemapFilters != 0; }
  // Filter indices outside 0..4 are reported and change nothing.
  HRESULT SetMinFilterMapping(int32_t eFrom, int32_t eTo) { return SetFilter(m_MinFilterMap, eFrom, eTo); }
  int32_t GetMinFilterMapping(int32_t eFrom) const { return GetFilter(m_MinFilterMap, eFrom); }
  HRESULT SetMagFilterMapping(int32_t eFrom, int32_t eTo) { return SetFilter(m_MagFilterMap, eFrom, eTo); }
  int32_t GetMagFilterMapping(int32_t eFrom) const { return GetFilter(m_MagFilterMap, eFrom); }
  HRESULT SetMipFilterMapping(int32_t eFrom, int32_t eTo) { return SetFilter(m_MipFilterMap, eFrom, eTo); }
  int32_t GetMipFilterMapping(int32_t eFrom) const { return GetFilter(m_MipFilterMap, eFrom); }
  HRESULT SetOverrideAnisotropy(bool b) { return Store(m_bOverrideAnisotropy, b); }
  bool GetOverrideAnisotropy() const { return m_bOverrideAnisotropy != 0; }
  // Below 1.0 is reported ("fMaxAnisotropy >= 1.0f") and stored all the same.
  HRESULT SetMaxAnisotropy(float fMaxAnisotropy);
  HRESULT SetSwizzle(bool b) { return Store(m_bSwizzle, b); }
  bool GetSwizzle() const { return m_bSwizzle != 0; }

  // The per-image steps and the stage steps, as the walk runs them.
  void CustomizeImage(XImage* pImage);
  void CustomizeStage(XTextureStage* pStage);
  // The size an image of w x h is resized to (before comparing with it).
  void TargetSize(uint32_t& w, uint32_t& h) const;

  XCalculateMipMapsAction* m_pMipMapAction = nullptr;  // counted
  uint32_t m_uTarget = 2;
  uint32_t m_uMinWidth = 1;
  uint32_t m_uMaxWidth = 4096;
  uint32_t m_uMinHeight = 1;
  uint32_t m_uMaxHeight = 4096;
  uint32_t m_uResizeFlags = 2;  // 1: square; 2: powers of two
  uint8_t m_bResize = 1;
  uint32_t m_uRounding = 2;
  uint8_t m_bMipMapTextureMaps = 0;
  uint32_t m_uMipMapMode = 2;
  uint8_t m_bRemapFilters = 0;
  uint8_t m_bSwizzle = 0;
  uint8_t m_bColourKey = 0;
  float m_ColourKey[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint8_t m_bOverrideAnisotropy = 0;
  float m_fMaxAnisotropy = 1.0f;
  uint8_t m_bConvertFormats = 0;
  int32_t m_FormatMap[XImage::kImageFormat_Count];
  int32_t m_PaletteFormatMap[5];
  int32_t m_MinFilterMap[5];
  int32_t m_MagFilterMap[5];
  int32_t m_MipFilterMap[5];

 private:
  template <class T, class V>
  static HRESULT Store(T& rField, V value) {
    rField = static_cast<T>(value);
    return S_OK;
  }
  static HRESULT SetFilter(int32_t (&map)[5], int32_t eFrom, int32_t eTo);
  static int32_t GetFilter(const int32_t (&map)[5], int32_t eFrom);
  void ApplyTarget3(XImage* pImage) const;
  void ApplyTarget9(XImage* pImage) const;
};

void XS_RegisterCustomizeTexturesMethods();
