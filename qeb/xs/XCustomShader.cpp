/*
 * Gives seven container classes their field tables and class definitions, and supplies the one
 * hand-written method among them, the fog comparison. Each table ties members to field names and
 * kinds, and the definition after it names the parent class and a category. The two enum name
 * lists come first because the tables below refer to them. Fog is defined in the render attribute
 * category, the others in the plain container category.
 */
#include "qeb/xs/XCustomShader.h"

#include "qeb/xs/XSClassFamily.h"

// The FogMode names stand in the order of the header's values, from None at 0 to Linear at 3, so a
// new mode has to be added at the same place in both.
XS_ENUM_TYPE(s_XCustomShaderOglBlend, "OglBlend", "kOglBlendReplace", "kOglBlendModulate", "kOglBlendDecal",
             "kOglBlendBlend", "kOglBlendAdd")
XS_ENUM_TYPE(s_XCustomShaderFogMode, "FogMode", "kFogModeNone", "kFogModeExp", "kFogModeExp2", "kFogModeLinear")

bool XFog::IsEqual(const XAttribute* pOther) const {
  // The null test must come before the class lookup. Requiring the same class, not just a related
  // one, is what makes the cast below valid.
  if (pOther != nullptr && pOther->GetContainerClass() == GetContainerClass()) {
    const auto* pFog = static_cast<const XFog*>(pOther);
    // With Start 0 and 5, two disabled fogs that both have bit 0 set return true here. If either
    // is enabled or lacks the bit, the difference is left to the base comparison.
    if (m_Enable == 0 && pFog->m_Enable == 0 && (GetObjectFlags() & 1u) != 0 && (pFog->GetObjectFlags() & 1u) != 0)
      return true;
  }
  // Null and objects of another class also arrive here, so the base method decides those cases.
  return XAttribute::IsEqual(pOther);
}

// Defaults written in these tables repeat the header's member initialisers, such as 1.0 for fog
// End and Density and kOglBlendAdd for BlendType. Change both together. Fields listed without a
// default start at zero or null in the header.
XS_FIELDS(XCloudShader, XS_REF(XCloudShader, m_CloudTexture, "CloudTexture", "XTextureMap"),
          XS_REF(XCloudShader, m_BaseTexture, "BaseTexture", "XTextureMap"),
          XS_REF_ARRAY(XCloudShader, m_Attributes, "Attributes", "XAttribute"),
          XS_PRIM(XCloudShader, m_BaseOffsetU, "BaseOffsetU", Float32),
          XS_PRIM(XCloudShader, m_BaseOffsetV, "BaseOffsetV", Float32),
          XS_PRIM(XCloudShader, m_CloudOffsetU, "CloudOffsetU", Float32),
          XS_PRIM(XCloudShader, m_CloudOffsetV, "CloudOffsetV", Float32),
          XS_PRIM(XCloudShader, m_ScaleFactor, "ScaleFactor", Float32))
XS_DEFINE_CONTAINER(XCloudShader, XShader, kCategoryContainer, 0)

XS_FIELDS(XEnvironmentMapShader, XS_REF(XEnvironmentMapShader, m_BaseTexture, "BaseTexture", "XTextureMap"),
          XS_REF(XEnvironmentMapShader, m_ReflectionTexture, "ReflectionTexture", "XTextureMap"),
          XS_REF_ARRAY(XEnvironmentMapShader, m_Attributes, "Attributes", "XAttribute"),
          XS_ENUM(XEnvironmentMapShader, m_BlendType, "BlendType", s_XCustomShaderOglBlend, kOglBlendAdd))
XS_DEFINE_CONTAINER(XEnvironmentMapShader, XShader, kCategoryContainer, 0)

XS_FIELDS(XWaterShader, XS_REF(XWaterShader, m_SurfaceTexture, "SurfaceTexture", "XTextureMap"),
          XS_REF(XWaterShader, m_RefractionTexture, "RefractionTexture", "XTextureMap"),
          XS_REF(XWaterShader, m_ReflectionTexture, "ReflectionTexture", "XTextureMap"),
          XS_REF(XWaterShader, m_OffsetTexture, "OffsetTexture", "XTextureMap"),
          XS_REF(XWaterShader, m_SpecularTexture, "SpecularTexture", "XTextureMap"),
          XS_REF_ARRAY(XWaterShader, m_Attributes, "Attributes", "XAttribute"),
          XS_PRIM(XWaterShader, m_WaveOffset, "WaveOffset", Float32),
          XS_PRIM(XWaterShader, m_Rotation1, "Rotation1", Float32),
          XS_PRIM(XWaterShader, m_Rotation2, "Rotation2", Float32),
          XS_PRIM(XWaterShader, m_SurfaceOffsetU, "SurfaceOffsetU", Float32),
          XS_PRIM(XWaterShader, m_SurfaceOffsetV, "SurfaceOffsetV", Float32))
XS_DEFINE_CONTAINER(XWaterShader, XShader, kCategoryContainer, 0)

XS_FIELDS(XFog, XS_BOOL(XFog, m_Enable, "Enable"),
          XS_ENUM(XFog, m_Mode, "Mode", s_XCustomShaderFogMode, kFogModeLinear),
          XS_MATH(XFog, m_Color, "Color", Color4f), XS_PRIM(XFog, m_Start, "Start", Float32),
          XSWithDefault(XS_PRIM(XFog, m_End, "End", Float32), XS_FLOAT_BITS(1.0f)),
          XSWithDefault(XS_PRIM(XFog, m_Density, "Density", Float32), XS_FLOAT_BITS(1.0f)))
XS_DEFINE_CONTAINER(XFog, XAttribute, kCategoryRenderAttribute, 0)

XS_FIELDS(XCubeTextureMap, XS_ENUM(XCubeTextureMap, m_Blend, "Blend", s_XCustomShaderOglBlend, kOglBlendModulate),
          XS_REF(XCubeTextureMap, m_Right, "Right", "XImage"), XS_REF(XCubeTextureMap, m_Left, "Left", "XImage"),
          XS_REF(XCubeTextureMap, m_Top, "Top", "XImage"), XS_REF(XCubeTextureMap, m_Bottom, "Bottom", "XImage"),
          XS_REF(XCubeTextureMap, m_Front, "Front", "XImage"), XS_REF(XCubeTextureMap, m_Back, "Back", "XImage"))
XS_DEFINE_CONTAINER(XCubeTextureMap, XTextureStage, kCategoryContainer, 0)

XS_FIELDS(XImage3D, XS_PRIM(XImage3D, m_VolumeDepth, "Depth", Uint16))
XS_DEFINE_CONTAINER(XImage3D, XImage, kCategoryContainer, 0)

XS_NO_FIELDS(XTextureSpherical)
XS_DEFINE_CONTAINER(XTextureSpherical, XTextureGen, kCategoryContainer, 0)
