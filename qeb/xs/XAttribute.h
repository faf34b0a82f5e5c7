// Render-state attributes: small shareable objects that each carry one piece
// of fixed-function drawing state. Shaders list them; the back-end turns the
// listed attributes into API state. Every field setter marks the attribute
// changed, even when the value is unchanged, so that consumers re-apply it.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XColor.h"

enum CompareFunction : int32_t {
  kCompareFunctionNever = 0,
  kCompareFunctionLess = 1,
  kCompareFunctionEqual = 2,
  kCompareFunctionLessEqual = 3,
  kCompareFunctionGreater = 4,
  kCompareFunctionNotEqual = 5,
  kCompareFunctionGreaterEqual = 6,
  kCompareFunctionAlways = 7,
};

enum BlendFactor : int32_t {
  kBlendFactorZero = 0,
  kBlendFactorOne = 1,
  kBlendFactorDestColor = 2,
  kBlendFactorOneMinusDestColor = 3,
  kBlendFactorSrcColor = 4,
  kBlendFactorOneMinusSrcColor = 5,
  kBlendFactorSrcAlpha = 6,
  kBlendFactorOneMinusSrcAlpha = 7,
  kBlendFactorDestAlpha = 8,
  kBlendFactorOneMinusDestAlpha = 9,
  kBlendFactorSrcAlphaSaturate = 10,
  kBlendFactorMinusOne = 11,  // subtract / reverse-subtract blending
};

enum CullMode : int32_t {
  kCullModeOff = 0,
  kCullModeFront = 1,
  kCullModeBack = 2,
  kCullModeForceFront = 3,
  kCullModeForceBack = 4,
};

enum FillMode : int32_t { kFillModeInvalid = 0, kFillModePoint = 1, kFillModeWireFrame = 2, kFillModeSolid = 3 };

enum ShadeMode : int32_t { kShadeModeInvalid = 0, kShadeModeFlat = 1, kShadeModeSmooth = 2, kShadeModePhong = 3 };

enum StencilOp : int32_t {
  kStencilOpKeep = 0,
  kStencilOpZero = 1,
  kStencilOpReplace = 2,
  kStencilOpIncrClamp = 3,
  kStencilOpDecrClamp = 4,
  kStencilOpInvert = 5,
  kStencilOpIncrWrap = 6,
  kStencilOpDecrWrap = 7,
};

enum MaterialColorSource : int32_t {
  kMaterialColorSourceMaterial = 0,
  kMaterialColorSourceColor1 = 1,
  kMaterialColorSourceColor2 = 2,
};

enum NormalizeMode : int32_t { kNormalizeNever = 0, kNormalizeAlways = 1, kNormalizeIfRequired = 2 };

// Getter and changed-marking setter of one attribute field m_<Name>.
#define XS_ATTRIBUTE_FIELD(Type, Name)        \
  Type Get##Name() const { return m_##Name; } \
  void Set##Name(Type v) {                    \
    m_##Name = v;                             \
    SetChanged();                             \
  }
#define XS_ATTRIBUTE_BOOL(Name)                      \
  bool Get##Name() const { return m_##Name != 0; }   \
  void Set##Name(bool v) {                           \
    m_##Name = v ? 1 : 0;                            \
    SetChanged();                                    \
  }

class XAttribute : public XContainer {
  XCTR_DECLARE_CONTAINER(XAttribute)
 public:
  // The render state manager's id for this attribute's class. Classes that
  // have no id yet answer 0.
  uint16_t GetAttributeId() const;
  // True when the other attribute is of the same class and every stored
  // field is equal. Attributes holding references are never equal.
  virtual bool IsEqual(const XAttribute* pOther) const;

 protected:
  // The rule of the attributes that can be switched off: two disabled ones
  // that both carry internal flag bit 0 are equal whatever else they hold;
  // otherwise the field-by-field test.
  bool IsEqualWhenDisabled(bool bEnabled, const XAttribute* pOther, bool bOtherEnabled) const;
};

// The Enable-aware equality of one attribute class.
#define XS_ATTRIBUTE_DISABLED_EQUALITY(T)                                                          \
  bool IsEqual(const XAttribute* pOther) const override {                                       \
    if (pOther == nullptr || GetContainerClass() != pOther->GetContainerClass()) return false;        \
    return IsEqualWhenDisabled(m_Enable != 0, pOther, static_cast<const T*>(pOther)->m_Enable != 0); \
  }

class XAlphaTest : public XAttribute {
  XCTR_DECLARE_CONTAINER(XAlphaTest)
 public:
  XS_ATTRIBUTE_DISABLED_EQUALITY(XAlphaTest)
  XS_ATTRIBUTE_BOOL(Enable)
  XS_ATTRIBUTE_FIELD(int32_t, CompareFunction)
  XS_ATTRIBUTE_FIELD(float, RefValue)

  uint8_t m_Enable = 0;
  int32_t m_CompareFunction = kCompareFunctionAlways;
  float m_RefValue = 0.0f;
};

class XBlendModeGL : public XAttribute {
  XCTR_DECLARE_CONTAINER(XBlendModeGL)
 public:
  XS_ATTRIBUTE_FIELD(int32_t, SourceFactor)
  XS_ATTRIBUTE_FIELD(int32_t, DestFactor)

  int32_t m_SourceFactor = kBlendFactorOne;
  int32_t m_DestFactor = kBlendFactorZero;
};

class XCullFace : public XAttribute {
  XCTR_DECLARE_CONTAINER(XCullFace)
 public:
  XS_ATTRIBUTE_FIELD(int32_t, CullMode)

  int32_t m_CullMode = kCullModeBack;
};

class XDepthTest : public XAttribute {
  XCTR_DECLARE_CONTAINER(XDepthTest)
 public:
  XS_ATTRIBUTE_DISABLED_EQUALITY(XDepthTest)
  XS_ATTRIBUTE_FIELD(int32_t, CompareFunction)
  XS_ATTRIBUTE_BOOL(Enable)
  XS_ATTRIBUTE_FIELD(float, NearZ)
  XS_ATTRIBUTE_FIELD(float, FarZ)

  int32_t m_CompareFunction = kCompareFunctionLessEqual;
  uint8_t m_Enable = 1;
  float m_NearZ = 0.0f;
  float m_FarZ = 1.0f;
};

class XDrawMask : public XAttribute {
  XCTR_DECLARE_CONTAINER(XDrawMask)
 public:
  XS_ATTRIBUTE_FIELD(uint32_t, Mask)

  uint32_t m_Mask = 0;  // stored and compared; no drawing code reads it
};

class XFillMode : public XAttribute {
  XCTR_DECLARE_CONTAINER(XFillMode)
 public:
  XS_ATTRIBUTE_FIELD(int32_t, FillMode)

  int32_t m_FillMode = kFillModeSolid;
};

class XIgnoreVertexAlpha : public XAttribute {
  XCTR_DECLARE_CONTAINER(XIgnoreVertexAlpha)
 public:
  XS_ATTRIBUTE_BOOL(Enable)

  uint8_t m_Enable = 0;
};

class XLightingEnable : public XAttribute {
  XCTR_DECLARE_CONTAINER(XLightingEnable)
 public:
  XS_ATTRIBUTE_DISABLED_EQUALITY(XLightingEnable)
  XS_ATTRIBUTE_BOOL(Enable)
  XS_ATTRIBUTE_BOOL(TwoSided)
  XS_ATTRIBUTE_BOOL(LocalViewer)
  XS_ATTRIBUTE_FIELD(int32_t, Normalize)
  XS_ATTRIBUTE_FIELD(XColor4f, AmbientColor)

  uint8_t m_Enable = 0;
  uint8_t m_TwoSided = 0;
  uint8_t m_LocalViewer = 0;
  int32_t m_Normalize = kNormalizeNever;
  XColor4f m_AmbientColor{0.0f, 0.0f, 0.0f, 1.0f};
};

class XMaterial : public XAttribute {
  XCTR_DECLARE_CONTAINER(XMaterial)
 public:
  XS_ATTRIBUTE_FIELD(XColor4f, Diffuse)
  XS_ATTRIBUTE_FIELD(XColor4f, Ambient)
  XS_ATTRIBUTE_FIELD(XColor4f, Specular)
  XS_ATTRIBUTE_FIELD(XColor4f, Emissive)
  XS_ATTRIBUTE_FIELD(int32_t, DiffuseSource)
  XS_ATTRIBUTE_FIELD(int32_t, AmbientSource)
  XS_ATTRIBUTE_FIELD(int32_t, SpecularSource)
  XS_ATTRIBUTE_FIELD(int32_t, EmissiveSource)
  XS_ATTRIBUTE_FIELD(float, Power)

  // A dark diffuse and a bright ambient, in that order.
  XColor4f m_Diffuse{0.2f, 0.2f, 0.2f, 1.0f};
  XColor4f m_Ambient{0.8f, 0.8f, 0.8f, 1.0f};
  XColor4f m_Specular{0.0f, 0.0f, 0.0f, 0.0f};
  XColor4f m_Emissive{0.0f, 0.0f, 0.0f, 0.0f};
  int32_t m_DiffuseSource = kMaterialColorSourceMaterial;
  int32_t m_AmbientSource = kMaterialColorSourceMaterial;
  int32_t m_SpecularSource = kMaterialColorSourceMaterial;
  int32_t m_EmissiveSource = kMaterialColorSourceMaterial;
  float m_Power = 0.0f;
};

class XPerPixelAlphaBlend : public XAttribute {
  XCTR_DECLARE_CONTAINER(XPerPixelAlphaBlend)
 public:
  XS_ATTRIBUTE_BOOL(Enable)

  uint8_t m_Enable = 0;
};

class XPolygonOffset : public XAttribute {
  XCTR_DECLARE_CONTAINER(XPolygonOffset)
 public:
  XS_ATTRIBUTE_FIELD(float, ZOffset)
  XS_ATTRIBUTE_FIELD(float, ZSlopeScale)

  float m_ZOffset = 0.0f;      // constant units
  float m_ZSlopeScale = 0.0f;  // slope factor
};

class XShadeMode : public XAttribute {
  XCTR_DECLARE_CONTAINER(XShadeMode)
 public:
  XS_ATTRIBUTE_FIELD(int32_t, ShadeMode)

  int32_t m_ShadeMode = kShadeModeSmooth;
};

class XStencilTest : public XAttribute {
  XCTR_DECLARE_CONTAINER(XStencilTest)
 public:
  XS_ATTRIBUTE_DISABLED_EQUALITY(XStencilTest)
  XS_ATTRIBUTE_BOOL(Enable)
  XS_ATTRIBUTE_FIELD(int32_t, CompareFunction)
  XS_ATTRIBUTE_FIELD(int32_t, FailOp)
  XS_ATTRIBUTE_FIELD(int32_t, DepthPassOp)
  XS_ATTRIBUTE_FIELD(int32_t, DepthFailOp)
  XS_ATTRIBUTE_FIELD(uint8_t, RefValue)
  XS_ATTRIBUTE_FIELD(uint8_t, TestMask)

  uint8_t m_Enable = 0;
  int32_t m_CompareFunction = kCompareFunctionAlways;
  int32_t m_FailOp = kStencilOpKeep;
  int32_t m_DepthPassOp = kStencilOpKeep;
  int32_t m_DepthFailOp = kStencilOpKeep;
  uint8_t m_RefValue = 0;
  uint8_t m_TestMask = 255;  // there is no write mask
};

class XZBufferWriteEnable : public XAttribute {
  XCTR_DECLARE_CONTAINER(XZBufferWriteEnable)
 public:
  XS_ATTRIBUTE_BOOL(Enable)

  uint8_t m_Enable = 1;
};
