// A small multi-page font for text tests: page 0 holds "A", "B", "C", "?"
// and "é" (images 0-4; advances 2, 3, 4, 1, 2; glyph sizes (advance, 1)
// except "C", which is 4 x 2; bearings (0.1, -0.2)), page 1 holds "Z"
// (advance 5). The kerning table holds one pair, A then B, of 0.5. Ascent
// 0.8, descent -0.2, design scale (1, 1). A text descriptor over it holds
// the font in a template shape under a group, loaded, with its map built.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "XrmBundleTestSupport.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XUniform.h"

namespace xrmtexttest {

inline XPsMultiTexFontPage* NewPage(std::initializer_list<uint16_t> codes, std::initializer_list<float> advances,
                                    bool bUniforms) {
  XPsMultiTexFontPage* pPage = XSNewContainer<XPsMultiTexFontPage>();
  const auto n = static_cast<uint32_t>(codes.size());
  XArrayView<uint16_t> map = XArrayResize<uint16_t>(pPage->m_CharacterMap, n);
  XArrayView<float> adv = XArrayResize<float>(pPage->m_Advances, n);
  XArrayView<XVector2f> sizes = XArrayResize<XVector2f>(pPage->m_GlyphSizes, n);
  XArrayView<XVector2f> bearings = XArrayResize<XVector2f>(pPage->m_Bearings, n);
  uint32_t i = 0;
  for (uint16_t c : codes) map[i++] = c;
  i = 0;
  for (float f : advances) {
    adv[i] = f;
    sizes[i] = XVector2f{f, codes.begin()[i] == 'C' ? 2.0f : 1.0f};
    if (codes.begin()[i] == 'C') sizes[i].x = 4.0f;
    bearings[i] = XVector2f{0.1f, -0.2f};
    ++i;
  }
  if (bUniforms) {
    for (const char* pszName : {"colour0", "colour1"}) {
      XUniformInstance* pInstance = XSNewContainer<XUniformInstance>();
      XUniformVector4f* pUniform = XSNewContainer<XUniformVector4f>();
      pUniform->m_Name = pszName;
      pInstance->m_Contents = pUniform;  // the creation reference
      XMFImpl::AppendInterface(pPage, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pInstance)));
      pInstance->Release();
    }
  }
  return pPage;
}

inline XPsMultiTexFont* NewFont(bool bUniforms = false) {
  XPsMultiTexFont* pFont = XSNewContainer<XPsMultiTexFont>();
  XPsMultiTexFontPage* p0 = NewPage({'A', 'B', 'C', '?', 0xE9}, {2.0f, 3.0f, 4.0f, 1.0f, 2.0f}, bUniforms);
  XPsMultiTexFontPage* p1 = NewPage({'Z'}, {5.0f}, bUniforms);
  pFont->Append(p0);
  pFont->Append(p1);
  p0->Release();
  p1->Release();
  XArrayView<uint16_t> map = XArrayResize<uint16_t>(pFont->m_CharacterMap, 7);
  const uint16_t kMap[7] = {0, 0x0000, 0x0001, 0x0002, 0x0003, 0x0004, 0x0100};
  for (uint32_t i = 0; i < 7; ++i) map[i] = kMap[i];
  XArrayView<uint16_t> kerning = XArrayResize<uint16_t>(pFont->m_Kerning, 3);
  kerning[0] = 0x0000;
  kerning[1] = 0x0001;
  kerning[2] = 128;
  pFont->m_DesignScale = XVector2f{1.0f, 1.0f};
  pFont->m_Ascent = 0.8f;
  pFont->m_Descent = -0.2f;
  return pFont;
}

// A loaded text descriptor named pszName over a new font (the caller holds
// the one reference).
inline XTextDescriptor* NewTextDescriptor(const char* pszName, uint16_t uFlags = 0, bool bCloneShaders = false) {
  xrmbundletest::StartClasses();
  auto* pDesc = new XTextDescriptor();
  pDesc->AddRef();
  pDesc->SetResourceId(pszName);
  XGroup* pGroup = XSNewContainer<XGroup>();
  XPsShape* pShape = XSNewContainer<XPsShape>();
  pShape->m_pShader = NewFont(bCloneShaders);  // the creation reference
  XMFImpl::AppendInterface(pGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
  pShape->Release();
  pDesc->SetGroup(static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
  pGroup->Release();
  pDesc->m_Flags = uFlags;
  pDesc->m_CloneShaders = bCloneShaders ? 1 : 0;
  pDesc->CopyFrom(pDesc);
  pDesc->BuildUnicodeMap();
  return pDesc;
}

}  // namespace xrmtexttest
