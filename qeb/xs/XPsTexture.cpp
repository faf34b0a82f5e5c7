/*
 * Reads the API handle behind a texture reference, marks proxies for a new lookup, and manages the
 * page list of a multi-page font. The list methods pass the font and the offset of m_FontPages to
 * shared helpers, which work on that member in place. Work on the pages themselves runs in list
 * order and skips empty entries. XPsShape::ResetHandles enters here through ResetPageUniforms when
 * its shader is such a font.
 */
#include "qeb/xs/XPsTexture.h"

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XTextureStage.h"

// The handle is read from the texture map on each call and not kept here, so a replaced map or a
// new handle shows at once.
uint32_t XPsTextureReference::GetApiHandle() const { return m_TextureMap ? m_TextureMap->m_ApiHandle : 0u; }

void XPsProxyTexture::InvalidateAll() {
  // Walks the class's own chain of instances, so proxies need no separate registration. The next
  // instance is found from the current one, which must therefore outlive its SetChanged call.
  for (IXUnknown* p = c_class.GetFirstInstance(); p != nullptr; p = c_class.GetNextInstance(p))
    XContainerFromUnknown(p)->SetChanged();
}

int32_t XPsMultiTexFont::IndexOfClass(const QebClass* pClass) {
  return XSListIndexOfClass(this, QEB_FIELD_OFFSET(XPsMultiTexFont, m_FontPages), pClass);
}

bool XPsMultiTexFont::SetByClass(XPsMultiTexFontPage* pPage) {
  return XSListSetByClass(this, QEB_FIELD_OFFSET(XPsMultiTexFont, m_FontPages), pPage);
}

void XPsMultiTexFont::SetAt(XPsMultiTexFontPage* pPage, uint32_t uIndex) {
  XSListSetAt(this, QEB_FIELD_OFFSET(XPsMultiTexFont, m_FontPages), pPage, uIndex);
}

void XPsMultiTexFont::Append(XPsMultiTexFontPage* pPage) {
  // Unlike SetByClass, this passes no class to compare, so several pages of one class can stand in
  // the list.
  XMFImpl::AppendInterface(this, QEB_FIELD_OFFSET(XPsMultiTexFont, m_FontPages), static_cast<IXSerializable*>(pPage));
}

bool XPsMultiTexFont::SetAttributeOnPages(XAttribute* pAttribute) {
  // The result is gathered with |= because each page must get the attribute; a short-circuiting ||
  // would stop at the first replacement. With three pages where only the second replaces one, the
  // third is still set and the answer is true.
  bool bReplaced = false;
  for (uint32_t i = 0; i < XSListCount(m_FontPages); ++i)
    if (XContainer* pPage = XSListEntry(m_FontPages, i)) bReplaced |= XShader::SetAttribute(pPage, pAttribute);
  return bReplaced;
}

void XPsMultiTexFont::ResetPageUniforms() {
  // The cast relies on the list holding nothing but XPsMultiTexFontPage objects, as its field
  // entry declares.
  for (uint32_t i = 0; i < XSListCount(m_FontPages); ++i)
    if (XContainer* pPage = XSListEntry(m_FontPages, i)) static_cast<XPsMultiTexFontPage*>(pPage)->ResetUniformHandles();
}

// A derived class lists only what it adds: XPsProxyTexture gets PsParameterName and TextureMap
// from its base. Entries marked obsolete, ApiHandle and uApiHandle on the proxy and AsciiMap on
// the font, have no member behind them and only keep the old names known to the table.
XS_FIELDS(XPsTextureReference, XS_PRIM(XPsTextureReference, m_PsParameterName, "PsParameterName", String),
          XS_REF(XPsTextureReference, m_TextureMap, "TextureMap", "XTextureMap"),
          XSFromVersion(XS_BOOL(XPsTextureReference, m_DataModified, "DataModified"), 2))
XS_DEFINE_CONTAINER(XPsTextureReference, XContainer, kCategoryContainer, 2)

XS_FIELDS(XPsProxyTexture,
          XS_PRIM(XPsProxyTexture, m_RenderCanvasBufferName, "RenderCanvasBufferName", String),
          XS_OBSOLETE("ApiHandle", XSFUint32Descriptor, XBase::Uint32TypeInfo, 2),
          // Also flagged run time, so no file ever gives it.
          XSObsoleteFrom(XSFieldSpec{"uApiHandle", 0, 0x2C, &XBase::Uint32TypeInfo::c_Instance,
                                     &XSCreateField<XSFUint32Descriptor>},
                         3),
          XSFromVersion(XS_REF(XPsProxyTexture, m_SamplingSettings, "SamplingSettings", "XTextureStage"), 4))
XS_DEFINE_CONTAINER(XPsProxyTexture, XPsTextureReference, kCategoryContainer, 4)

XS_FIELDS(XPsTextureReferenceSet, XS_REF_ARRAY(XPsTextureReferenceSet, m_Textures, "Textures", "XPsTextureReference"))
XS_DEFINE_CONTAINER(XPsTextureReferenceSet, XContainer, kCategoryContainer, 0)

XS_FIELDS(XPsTexFont, XS_MATH_ARRAY(XPsTexFont, m_CharCoords, "CharCoords", Coord2f, 0x09),
          XS_MATH_ARRAY(XPsTexFont, m_CharSizes, "CharSizes", Vector2f, 0x09))
XS_DEFINE_CONTAINER(XPsTexFont, XPsShaderInstance, kCategoryContainer, 0)

XS_FIELDS(XPsMultiTexFontPage, XS_PRIM_ARRAY(XPsMultiTexFontPage, m_CharacterMap, "CharacterMap", Uint16, 0x09),
          XS_MATH_ARRAY(XPsMultiTexFontPage, m_GlyphCoords, "GlyphCoords", Coord2f, 0x09),
          XS_MATH_ARRAY(XPsMultiTexFontPage, m_GlyphSizes, "GlyphSizes", Vector2f, 0x09),
          XS_MATH_ARRAY(XPsMultiTexFontPage, m_Bearings, "Bearings", Vector2f, 0x09),
          XS_PRIM_ARRAY(XPsMultiTexFontPage, m_Advances, "Advances", Float32, 0x09),
          XSFromVersion(XS_BOOL(XPsMultiTexFontPage, m_IgnoreRecoloring, "IgnoreRecoloring"), 2))
XS_DEFINE_CONTAINER(XPsMultiTexFontPage, XPsShaderInstance, kCategoryContainer, 2)

XS_FIELDS(XPsMultiTexFont, XS_REF_ARRAY(XPsMultiTexFont, m_FontPages, "FontPages", "XPsMultiTexFontPage"),
          XS_OBSOLETE_ARRAY("AsciiMap", Uint16, 2),
          XS_PRIM_ARRAY(XPsMultiTexFont, m_CharacterMap, "CharacterMap", Uint16, 0x09),
          XS_MATH(XPsMultiTexFont, m_DesignScale, "DesignScale", Vector2f),
          XS_PRIM(XPsMultiTexFont, m_Ascent, "Ascent", Float32), XS_PRIM(XPsMultiTexFont, m_Descent, "Descent", Float32),
          XS_PRIM_ARRAY(XPsMultiTexFont, m_Kerning, "Kerning", Uint16, 0x09))
XS_DEFINE_CONTAINER(XPsMultiTexFont, XShader, kCategoryContainer, 2)
