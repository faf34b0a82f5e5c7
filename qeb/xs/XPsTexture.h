// Platform textures: references that bind a texture map to a shader
// parameter, shareable sets of them, proxies whose texture is found by
// render-canvas buffer name at draw time, and the platform texture fonts.
#pragma once

#include <cstdint>

#include "qeb/xmath/XVector2.h"
#include "qeb/xs/XPsShaderInstance.h"

class QebArray;
class XTextureMap;
class XTextureStage;

class XPsTextureReference : public XContainer {
  XCTR_DECLARE_CONTAINER(XPsTextureReference)
 public:
  // The run-time API handle of the texture map, 0 without one.
  virtual uint32_t GetApiHandle() const;

  XString m_PsParameterName;
  XTextureMap* m_TextureMap = nullptr;
  uint8_t m_DataModified = 1;
};

class XPsProxyTexture : public XPsTextureReference {
  XCTR_DECLARE_CONTAINER(XPsProxyTexture)
 public:
  // After a render-context loss: every live proxy resolves again at its
  // next draw, even when it still holds a texture map.
  static void InvalidateAll();

  XString m_RenderCanvasBufferName;
  XTextureStage* m_SamplingSettings = nullptr;
};

class XPsTextureReferenceSet : public XContainer {
  XCTR_DECLARE_CONTAINER(XPsTextureReferenceSet)
 public:
  QebArray* m_Textures = nullptr;  // XPsTextureReference references
};

class XPsTexFont : public XPsShaderInstance {
  XCTR_DECLARE_CONTAINER(XPsTexFont)
 public:
  QebArray* m_CharCoords = nullptr;  // XCoord2f per character
  QebArray* m_CharSizes = nullptr;   // XVector2f per character
};

class XPsMultiTexFontPage : public XPsShaderInstance {
  XCTR_DECLARE_CONTAINER(XPsMultiTexFontPage)
 public:
  QebArray* m_CharacterMap = nullptr;
  QebArray* m_GlyphCoords = nullptr;
  QebArray* m_GlyphSizes = nullptr;
  QebArray* m_Bearings = nullptr;
  QebArray* m_Advances = nullptr;
  uint8_t m_IgnoreRecoloring = 0;
};

class XPsMultiTexFont : public XShader {
  XCTR_DECLARE_CONTAINER(XPsMultiTexFont)
 public:
  // The page list, keyed by class like an attribute list.
  int32_t IndexOfClass(const QebClass* pClass);
  bool SetByClass(XPsMultiTexFontPage* pPage);
  void SetAt(XPsMultiTexFontPage* pPage, uint32_t uIndex);
  void Append(XPsMultiTexFontPage* pPage);
  QebArray* GetList() const { return m_FontPages; }
  // Sets the attribute in every page's ShaderAttributes, in page order;
  // true when some page replaced one.
  bool SetAttributeOnPages(XAttribute* pAttribute);
  // Every page's uniform handles back to "not looked up".
  void ResetPageUniforms();

  QebArray* m_FontPages = nullptr;  // XPsMultiTexFontPage references
  QebArray* m_CharacterMap = nullptr;
  XVector2f m_DesignScale{0.0f, 0.0f};
  float m_Ascent = 0.0f;
  float m_Descent = 0.0f;
  QebArray* m_Kerning = nullptr;
};
