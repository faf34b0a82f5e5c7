// Texture stages (how one texture is sampled: wrap modes, filters,
// anisotropy, coordinate set, generator), the texture-map kinds that name an
// image, and the texture-coordinate generators (a plain matrix, or one built
// from a 2-D placement).
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xs/XRenderCanvas.h"

class QebArray;
class XImage;

enum AddressMode : int32_t {
  kAddressModeInvalid = 0,
  kAddressModeRepeat = 1,
  kAddressModeMirror = 2,
  kAddressModeClamp = 3,
  kAddressModeBorder = 4,
};

enum FilterMode : int32_t {
  kFilterModeNone = 0,
  kFilterModeNearest = 1,
  kFilterModeLinear = 2,
  kFilterModeAnisotropic = 3,
  kFilterModeNever = 4,
  kFilterMode_Count = 5,
};

enum OglBlend : int32_t {
  kOglBlendReplace = 0,
  kOglBlendModulate = 1,
  kOglBlendDecal = 2,
  kOglBlendBlend = 3,
  kOglBlendAdd = 4,
};

class XTextureGen : public XContainer {
  XCTR_DECLARE_CONTAINER(XTextureGen)
};

class XTextureMatrix : public XTextureGen {
  XCTR_DECLARE_CONTAINER(XTextureMatrix)
 public:
  XMatrix4f m_Matrix;  // identity
};

class XGenericTextureGen : public XTextureMatrix {
  XCTR_DECLARE_CONTAINER(XGenericTextureGen)
};

// The 2-D placement shared by the placement generator and the placement
// parameter chunk: a coordinate is scaled by RepeatUV, moved by Offset and
// then turned RotateUV radians counter-clockwise about (0.5, 0.5).
XMatrix4f XTexturePlacementMatrix(const XVector2f& offset, const XVector2f& repeatUV, float rotateUV);

class XTexturePlacement2D : public XTextureMatrix {
  XCTR_DECLARE_CONTAINER(XTexturePlacement2D)
 public:
  // Each setter marks the placement changed, also for an unchanged value;
  // QebTextureMatrixRefresh rebuilds Matrix from them.
  void SetOffset(const XVector2f& v);
  void SetRepeatUV(const XVector2f& v);
  void SetRotateUV(float f);

  XVector2f m_Offset{0.0f, 0.0f};
  XVector2f m_RepeatUV{1.0f, 1.0f};
  float m_RotateUV = 0.0f;  // radians
};

class XTexturePlacement2DParameters : public XParameterChunk {
  XCTR_DECLARE_CONTAINER(XTexturePlacement2DParameters)
 public:
  void SetOffset(const XVector2f& v);
  void SetRepeatUV(const XVector2f& v);
  void SetRotateUV(float f);
  XMatrix4f GetMatrix() const { return XTexturePlacementMatrix(m_Offset, m_RepeatUV, m_RotateUV); }

  XVector2f m_Offset{0.0f, 0.0f};
  XVector2f m_RepeatUV{1.0f, 1.0f};
  float m_RotateUV = 0.0f;
};

class XTextureStage : public XContainer {
  XCTR_DECLARE_CONTAINER(XTextureStage)
 public:
  uint32_t m_ApiHandle = 0;  // the back-end's texture; never stored
  float m_MaxAnisotropy = 1.0f;
  uint8_t m_TexCoordIndex = 0;
  int32_t m_AddressModeS = kAddressModeRepeat;
  int32_t m_AddressModeT = kAddressModeRepeat;
  int32_t m_MagFilter = kFilterModeLinear;
  int32_t m_MinFilter = kFilterModeLinear;
  int32_t m_MipFilter = kFilterModeNone;  // none: no mip-mapping
  XTextureGen* m_TextureGen = nullptr;
};

class XTextureMap : public XTextureStage {
  XCTR_DECLARE_CONTAINER(XTextureMap)
 public:
  XImage* m_Texture = nullptr;
};

class XOglTextureMap : public XTextureMap {
  XCTR_DECLARE_CONTAINER(XOglTextureMap)
 public:
  int32_t m_Blend = kOglBlendModulate;  // stored; the back-end does not apply it
  XColor4f m_BlendColor{0.0f, 0.0f, 0.0f, 1.0f};
};

class XSlTextureMap : public XOglTextureMap {
  XCTR_DECLARE_CONTAINER(XSlTextureMap)
 public:
  XString m_SlName;  // the program's sampler parameter
  uint32_t m_SlApiHandle = 0;  // never stored
  uint8_t m_DataModified = 0;
};

class XSLCubeTexture : public XSlTextureMap {
  XCTR_DECLARE_CONTAINER(XSLCubeTexture)
 public:
  XSlTextureMap* m_Right = nullptr;
  XSlTextureMap* m_Left = nullptr;
  XSlTextureMap* m_Top = nullptr;
  XSlTextureMap* m_Bottom = nullptr;
  XSlTextureMap* m_Front = nullptr;
  XSlTextureMap* m_Back = nullptr;
};

class XSlProxyTexture : public XSlTextureMap {
  XCTR_DECLARE_CONTAINER(XSlProxyTexture)
 public:
  XString m_SlBufferName;  // the render-canvas buffer the stage stands for
};

class XSlShadowMap : public XSlTextureMap {
  XCTR_DECLARE_CONTAINER(XSlShadowMap)
 public:
  XContainer* m_ShadowMappedLight = nullptr;  // an XOglShadowSpotLight
};

class XScreenCopy : public XTextureStage {
  XCTR_DECLARE_CONTAINER(XScreenCopy)
 public:
  XImage* m_Image = nullptr;
};

class XMultiTextureStage : public XContainer {
  XCTR_DECLARE_CONTAINER(XMultiTextureStage)
 public:
  QebArray* m_TextureStages = nullptr;  // units 0, 1, 2 ... in order
};
