/*
 * Describes the render attribute classes to the engine's class system and compares attribute
 * objects through those same descriptions. The enum tables come first because the field specs
 * refer to them; each field list then binds members to published names, types and defaults, with a
 * setter wrapped around each spec, and a container definition ties the list to its class and
 * parent. XAttribute::IsEqual reads the resulting descriptors at run time, so a field added to a
 * list takes part in comparison without any change to the comparing code.
 */
#include "qeb/xs/XAttribute.h"

#include <bit>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XStateManager.h"

// Several fields share a table: CompareFunction serves the alpha, depth and stencil tests,
// BlendFactor both factors of XBlendModeGL, and StencilOp three stencil fields, so a change to one
// table reaches all its users. Defaults belong to the field specs, not the table: the alpha and
// stencil tests start at Always, the depth test at LessEqual.
XS_ENUM_TYPE(s_XAttributeCompareFunction, "CompareFunction", "kCompareFunctionNever", "kCompareFunctionLess",
             "kCompareFunctionEqual", "kCompareFunctionLessEqual", "kCompareFunctionGreater",
             "kCompareFunctionNotEqual", "kCompareFunctionGreaterEqual", "kCompareFunctionAlways")
XS_ENUM_TYPE(s_XAttributeBlendFactor, "BlendFactor", "kBlendFactorZero", "kBlendFactorOne", "kBlendFactorDestColor",
             "kBlendFactorOneMinusDestColor", "kBlendFactorSrcColor", "kBlendFactorOneMinusSrcColor",
             "kBlendFactorSrcAlpha", "kBlendFactorOneMinusSrcAlpha", "kBlendFactorDestAlpha",
             "kBlendFactorOneMinusDestAlpha", "kBlendFactorSrcAlphaSaturate", "kBlendFactorMinusOne")
XS_ENUM_TYPE(s_XAttributeCullMode, "CullMode", "kCullModeOff", "kCullModeFront", "kCullModeBack",
             "kCullModeForceFront", "kCullModeForceBack")
XS_ENUM_TYPE(s_XAttributeFillMode, "FillMode", "kFillModeInvalid", "kFillModePoint", "kFillModeWireFrame",
             "kFillModeSolid")
XS_ENUM_TYPE(s_XAttributeShadeMode, "ShadeMode", "kShadeModeInvalid", "kShadeModeFlat", "kShadeModeSmooth",
             "kShadeModePhong")
XS_ENUM_TYPE(s_XAttributeStencilOp, "StencilOp", "kStencilOpKeep", "kStencilOpZero", "kStencilOpReplace",
             "kStencilOpIncrClamp", "kStencilOpDecrClamp", "kStencilOpInvert", "kStencilOpIncrWrap",
             "kStencilOpDecrWrap")
XS_ENUM_TYPE(s_XAttributeMaterialColorSource, "MaterialColorSource", "kMaterialColorSourceMaterial",
             "kMaterialColorSourceColor1", "kMaterialColorSourceColor2")
XS_ENUM_TYPE(s_XAttributeNormalizeMode, "NormalizeMode", "kNormalizeNever", "kNormalizeAlways",
             "kNormalizeIfRequired")

#define XS_ATTR_MARKED(spec, T, V, member) \
  XSWithSetter(spec, XS_MARKING(T, V, member))
#define XS_ATTR_BOOL(T, member, name) XS_ATTR_MARKED(XS_BOOL(T, member, name), T, uint8_t, member)
#define XS_ATTR_PRIM(T, member, name, Kind, V) XS_ATTR_MARKED(XS_PRIM(T, member, name, Kind), T, V, member)
#define XS_ATTR_ENUM(T, member, name, TypeData, uDefault) \
  XS_ATTR_MARKED(XS_ENUM(T, member, name, TypeData, uDefault), T, int32_t, member)
#define XS_ATTR_COLOR(T, member, name) XS_ATTR_MARKED(XS_MATH(T, member, name, Color4f), T, XColor4f, member)

uint16_t XAttribute::GetAttributeId() const { return XStateManager::GetAttributeId(GetContainerId()); }

// Walks the class's field descriptors and stops at the first difference. Two XDrawMask objects
// with masks 3 and 3 are equal; with 3 and 7 the Mask descriptor ends the walk with false.
bool XAttribute::IsEqual(const XAttribute* pOther) const {
  if (pOther == nullptr) return false;
  const XContainerClass* pClass = GetContainerClass();
  // Needs the exact same class record; a parent and its subclass are unequal. This has to precede
  // the loop, because the descriptors come from this object's class and are then applied to both
  // objects.
  if (pClass != pOther->GetContainerClass()) return false;
  for (uint32_t i = 0; i < pClass->GetFieldListSize(); ++i) {
    const XFieldDescriptor* pFD = pClass->GetFieldDescriptor(i);
    // Either flag alone is enough to leave a field out, so two attributes that differ only in
    // transient or obsolete fields count as equal. Empty descriptor slots are passed over too.
    if (pFD == nullptr || (pFD->GetFlags() & (kFieldTransient | kFieldObsolete)) != 0) continue;
    // Tested after the skip above, so a transient reference field does not end the comparison,
    // while a regular one does, even when both objects hold the same reference.
    if (pFD->GetType() == &XCtr::ContainerTypeInfo::c_Instance) {
      QEB_ASSERT(false);  // attributes that hold references cannot be compared
      // If execution continues past the assertion, the answer is the cautious one: unequal.
      return false;
    }
    if (!pFD->Equals(this, pOther)) return false;
  }
  return true;
}

// The enabled states come from the caller and are not read from the attributes. Two XAlphaTest
// objects with reference values 0.2 and 0.5 match here if both are passed as disabled and both
// carry the flag bit; pass either as enabled and the fields decide, giving false.
bool XAttribute::IsEqualWhenDisabled(bool bEnabled, const XAttribute* pOther, bool bOtherEnabled) const {
  // Masks the lowest object flag: flags of 0x05 pass the test, 0x04 do not.
  constexpr uint8_t kInternalBit0 = 0x01;
  if (!bEnabled && !bOtherEnabled && (GetObjectFlags() & kInternalBit0) != 0 &&
      (pOther->GetObjectFlags() & kInternalBit0) != 0)
    return true;
  // The qualified call bypasses virtual dispatch, so a subclass override of IsEqual is not used
  // here and may itself call this method without recursing.
  return XAttribute::IsEqual(pOther);
}

// The base adds no fields of its own. The classes below name it as parent and share its category.
XS_NO_FIELDS(XAttribute)
XS_DEFINE_CONTAINER(XAttribute, XContainer, kCategoryRenderAttribute, 0)

XS_FIELDS(XAlphaTest, XS_ATTR_BOOL(XAlphaTest, m_Enable, "Enable"),
          XS_ATTR_ENUM(XAlphaTest, m_CompareFunction, "CompareFunction", s_XAttributeCompareFunction,
                       kCompareFunctionAlways),
          XS_ATTR_PRIM(XAlphaTest, m_RefValue, "RefValue", Float32, float))
XS_DEFINE_CONTAINER(XAlphaTest, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XBlendModeGL,
          XS_ATTR_ENUM(XBlendModeGL, m_SourceFactor, "SourceFactor", s_XAttributeBlendFactor, kBlendFactorOne),
          XS_ATTR_ENUM(XBlendModeGL, m_DestFactor, "DestFactor", s_XAttributeBlendFactor, kBlendFactorZero))
XS_DEFINE_CONTAINER(XBlendModeGL, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XCullFace, XS_ATTR_ENUM(XCullFace, m_CullMode, "CullMode", s_XAttributeCullMode, kCullModeBack))
XS_DEFINE_CONTAINER(XCullFace, XAttribute, kCategoryRenderAttribute, 0)

// NearZ and FarZ are depths in 0..1.
static const XFieldAttributeParam s_XDepthTestDomainParams[] = {{"0", "min"}, {"1", "max"}, {nullptr, nullptr}};
// Both arrays end with a null pair, as no count goes with them. They are static because the field
// specs keep only a pointer.
static const XFieldAttribute s_XDepthTestDomain[] = {{"Domain", s_XDepthTestDomainParams}, {nullptr, nullptr}};

// Works on a copy of the spec and returns it, so it can be nested with the other wrappers, as FarZ
// does around XSWithDefault.
static XSFieldSpec XDepthTestInDomain(XSFieldSpec spec) {
  // Replaces the attribute pointer rather than adding to it: attributes set on the spec earlier
  // would be dropped. The setter and default stay as they were.
  spec.pAttributes = s_XDepthTestDomain;
  return spec;
}

// FarZ passes its default as the bit pattern of the float, 0x3F800000 for 1.0f. A plain 1, right
// for the Enable byte, would as float bits mean about 1.4e-45.
XS_FIELDS(XDepthTest,
          XS_ATTR_ENUM(XDepthTest, m_CompareFunction, "CompareFunction", s_XAttributeCompareFunction,
                       kCompareFunctionLessEqual),
          XSWithDefault(XS_ATTR_BOOL(XDepthTest, m_Enable, "Enable"), 1),
          XDepthTestInDomain(XS_ATTR_PRIM(XDepthTest, m_NearZ, "NearZ", Float32, float)),
          XDepthTestInDomain(XSWithDefault(XS_ATTR_PRIM(XDepthTest, m_FarZ, "FarZ", Float32, float),
                                           std::bit_cast<uint32_t>(1.0f))))
XS_DEFINE_CONTAINER(XDepthTest, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XDrawMask, XS_ATTR_PRIM(XDrawMask, m_Mask, "Mask", Uint32, uint32_t))
XS_DEFINE_CONTAINER(XDrawMask, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XFillMode, XS_ATTR_ENUM(XFillMode, m_FillMode, "FillMode", s_XAttributeFillMode, kFillModeSolid))
XS_DEFINE_CONTAINER(XFillMode, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XIgnoreVertexAlpha, XS_ATTR_BOOL(XIgnoreVertexAlpha, m_Enable, "Enable"))
XS_DEFINE_CONTAINER(XIgnoreVertexAlpha, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XLightingEnable, XS_ATTR_BOOL(XLightingEnable, m_Enable, "Enable"),
          XS_ATTR_BOOL(XLightingEnable, m_TwoSided, "TwoSided"),
          XS_ATTR_BOOL(XLightingEnable, m_LocalViewer, "LocalViewer"),
          XS_ATTR_ENUM(XLightingEnable, m_Normalize, "Normalize", s_XAttributeNormalizeMode, kNormalizeNever),
          XS_ATTR_COLOR(XLightingEnable, m_AmbientColor, "AmbientColor"))
XS_DEFINE_CONTAINER(XLightingEnable, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XMaterial, XS_ATTR_COLOR(XMaterial, m_Diffuse, "Diffuse"), XS_ATTR_COLOR(XMaterial, m_Ambient, "Ambient"),
          XS_ATTR_COLOR(XMaterial, m_Specular, "Specular"), XS_ATTR_COLOR(XMaterial, m_Emissive, "Emissive"),
          XS_ATTR_ENUM(XMaterial, m_DiffuseSource, "DiffuseSource", s_XAttributeMaterialColorSource,
                       kMaterialColorSourceMaterial),
          XS_ATTR_ENUM(XMaterial, m_AmbientSource, "AmbientSource", s_XAttributeMaterialColorSource,
                       kMaterialColorSourceMaterial),
          XS_ATTR_ENUM(XMaterial, m_SpecularSource, "SpecularSource", s_XAttributeMaterialColorSource,
                       kMaterialColorSourceMaterial),
          XS_ATTR_ENUM(XMaterial, m_EmissiveSource, "EmissiveSource", s_XAttributeMaterialColorSource,
                       kMaterialColorSourceMaterial),
          XS_ATTR_PRIM(XMaterial, m_Power, "Power", Float32, float))
XS_DEFINE_CONTAINER(XMaterial, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XPerPixelAlphaBlend, XS_ATTR_BOOL(XPerPixelAlphaBlend, m_Enable, "Enable"))
XS_DEFINE_CONTAINER(XPerPixelAlphaBlend, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XPolygonOffset, XS_ATTR_PRIM(XPolygonOffset, m_ZOffset, "ZOffset", Float32, float),
          XS_ATTR_PRIM(XPolygonOffset, m_ZSlopeScale, "ZSlopeScale", Float32, float))
XS_DEFINE_CONTAINER(XPolygonOffset, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XShadeMode, XS_ATTR_ENUM(XShadeMode, m_ShadeMode, "ShadeMode", s_XAttributeShadeMode, kShadeModeSmooth))
XS_DEFINE_CONTAINER(XShadeMode, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XStencilTest, XS_ATTR_BOOL(XStencilTest, m_Enable, "Enable"),
          XS_ATTR_ENUM(XStencilTest, m_CompareFunction, "CompareFunction", s_XAttributeCompareFunction,
                       kCompareFunctionAlways),
          XS_ATTR_ENUM(XStencilTest, m_FailOp, "FailOp", s_XAttributeStencilOp, kStencilOpKeep),
          XS_ATTR_ENUM(XStencilTest, m_DepthPassOp, "DepthPassOp", s_XAttributeStencilOp, kStencilOpKeep),
          XS_ATTR_ENUM(XStencilTest, m_DepthFailOp, "DepthFailOp", s_XAttributeStencilOp, kStencilOpKeep),
          XS_ATTR_PRIM(XStencilTest, m_RefValue, "RefValue", Uint8, uint8_t),
          XSWithDefault(XS_ATTR_PRIM(XStencilTest, m_TestMask, "TestMask", Uint8, uint8_t), 255))
XS_DEFINE_CONTAINER(XStencilTest, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XZBufferWriteEnable, XSWithDefault(XS_ATTR_BOOL(XZBufferWriteEnable, m_Enable, "Enable"), 1))
XS_DEFINE_CONTAINER(XZBufferWriteEnable, XAttribute, kCategoryRenderAttribute, 0)

#undef XS_ATTR_MARKED
#undef XS_ATTR_BOOL
#undef XS_ATTR_PRIM
#undef XS_ATTR_ENUM
#undef XS_ATTR_COLOR
