// The sprite batches' shader for the GL back-end's off-screen tests: a
// program that draws each vertex's colour times its picture, a white 2 x 2
// picture of one cell (the whole picture) and the model-view-projection
// uniform, as a texture font a sprite set's shape takes.
#pragma once

#include <cstdint>

#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"

inline constexpr const char* kSpriteSheetVertex =
    "#version 330 compatibility\n"
    "in vec3 IN_Position;\nin vec2 IN_TextureUV;\nin vec4 IN_Colour;\n"
    "uniform mat4 ModelViewProj;\nout vec2 vUV;\nout vec4 vColour;\n"
    "void main() {\n  vUV = IN_TextureUV;\n  vColour = IN_Colour;\n"
    "  gl_Position = ModelViewProj * vec4(IN_Position, 1.0);\n}\n";
inline constexpr const char* kSpriteSheetFragment =
    "#version 330 compatibility\n"
    "uniform sampler2D Sheet;\nin vec2 vUV;\nin vec4 vColour;\n"
    "void main() {\n  gl_FragColor = vColour * texture(Sheet, vUV);\n}\n";

// The font, with one reference for the caller.
inline XPsTexFont* MakeWhiteSheetSpriteFont() {
  auto* pPrototype = XSNewContainer<XPsShaderPrototype>();
  pPrototype->m_Type = kPsShaderPrototypeType_Vert_Frag;
  for (const bool bVertex : {true, false}) {
    XPsProg* pProgram = QebNewGlslProgram(bVertex, bVertex ? kSpriteSheetVertex : kSpriteSheetFragment);
    XMFImpl::AppendInterface(pPrototype, QEB_FIELD_OFFSET(XPsShaderPrototype, m_Programs),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pProgram)));
    pProgram->Release();
  }
  auto* pFont = XSNewContainer<XPsTexFont>();
  pFont->m_Prototype = pPrototype;  // the creation reference passes on
  XImage* pImage = XImage::Create();
  pImage->m_Width = 2;
  pImage->m_Height = 2;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->AllocateLevels(true);
  for (uint32_t i = 0; i < pImage->GetDataSize(); ++i) pImage->GetWritableData()[i] = 0xFF;
  auto* pMap = XSNewContainer<XOglTextureMap>();
  pMap->m_Texture = pImage;  // the creation reference passes on
  pMap->m_MinFilter = kFilterModeNearest;
  pMap->m_MagFilter = kFilterModeNearest;
  pMap->m_MipFilter = kFilterModeNone;
  auto* pReference = XSNewContainer<XPsTextureReference>();
  pReference->m_PsParameterName = "Sheet";
  pReference->m_TextureMap = pMap;
  XMFImpl::AppendInterface(pFont, QEB_FIELD_OFFSET(XPsShaderInstance, m_Textures),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pReference)));
  pReference->Release();
  auto* pMatrix = XSNewContainer<XUniformWorldViewProjectionMatrix>();
  pMatrix->m_Name = "ModelViewProj";
  auto* pUniform = XSNewContainer<XUniformInstance>();
  pUniform->m_Contents = pMatrix;
  XMFImpl::AppendInterface(pFont, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pUniform)));
  pUniform->Release();
  XArrayResize<XCoord2f>(pFont->m_CharCoords, 1)[0] = XCoord2f{0.0f, 0.0f};
  XArrayResize<XVector2f>(pFont->m_CharSizes, 1)[0] = XVector2f{1.0f, 1.0f};
  return pFont;
}

