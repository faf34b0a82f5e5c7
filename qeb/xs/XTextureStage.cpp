/*
 * Registers the texture stages, texture maps and coordinate generators with their field tables,
 * and computes the matrix of a 2-D placement. The placement's three inputs can be changed by a
 * setter or through the field table, and both ways run the same marking function. The generator
 * holds a matrix that is rebuilt later from the marked inputs, while the parameter chunk computes
 * its matrix at each GetMatrix call. A stage reaches its generator through m_TextureGen.
 */
#include "qeb/xs/XTextureStage.h"

#include <cmath>

#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XSClassFamily.h"

// The names carry no numbers, so their position gives the value, counted from 0:
// kAddressModeMirror is third and stands for 2. Each list must keep the order of its enum in the
// header, without gaps; a name put in the middle would shift those after it.
XS_ENUM_TYPE(s_XTextureStageAddressMode, "AddressMode", "kAddressModeInvalid", "kAddressModeRepeat",
             "kAddressModeMirror", "kAddressModeClamp", "kAddressModeBorder")
XS_ENUM_TYPE(s_XTextureStageFilterMode, "FilterMode", "kFilterModeNone", "kFilterModeNearest", "kFilterModeLinear",
             "kFilterModeAnisotropic", "kFilterModeNever", "kFilterMode_Count")
XS_ENUM_TYPE(s_XTextureStageOglBlend, "OglBlend", "kOglBlendReplace", "kOglBlendModulate", "kOglBlendDecal",
             "kOglBlendBlend", "kOglBlendAdd")

XMatrix4f XTexturePlacementMatrix(const XVector2f& offset, const XVector2f& repeatUV, float rotateUV) {
  // Rendering state only, never simulation: the library's sine is fine.
  const float c = std::cos(rotateUV), s = std::sin(rotateUV);
  XMatrix4f m;
  // With coordinates as row vectors this turns (1, 0) into (c, s), which is counter-clockwise for
  // a positive angle.
  m.m11 = c;
  m.m12 = s;
  m.m21 = -s;
  m.m22 = c;
  // A Pre call acts on the coordinate before what the matrix already holds, so the three Pre calls
  // take effect in reverse of their order here: scale, offset, then the move that brings the
  // centre (0.5, 0.5) to the origin.
  m.PreTranslate(-0.5f, -0.5f, 0.0f);
  m.PreTranslate(offset.x, offset.y, 0.0f);
  // Because the scale comes first, Offset is not multiplied by RepeatUV. With offset (0.25, 0),
  // repeat (2, 1) and a quarter turn, (0.5, 0.5) is scaled to (1, 0.5), moved to (1.25, 0.5),
  // centred to (0.75, 0), turned to (0, 0.75) and put back to (0.5, 1.25).
  m.PreScale(repeatUV.x, repeatUV.y, 1.0f);
  // Undoes the centring after the turn, so that (0.5, 0.5) is the fixed point of the rotation.
  m.PostTranslate(0.5f, 0.5f, 0.0f);
  return m;
}


// The field table below names the same marking function, so a write through the field and a call
// of this setter have the same effect. An assignment straight to m_Offset skips the mark, and the
// inherited m_Matrix can then stay out of date.
void XTexturePlacement2D::SetOffset(const XVector2f& v) { XS_MARKING(XTexturePlacement2D, XVector2f, m_Offset)(this, &v); }
void XTexturePlacement2D::SetRepeatUV(const XVector2f& v) {
  XS_MARKING(XTexturePlacement2D, XVector2f, m_RepeatUV)(this, &v);
}
void XTexturePlacement2D::SetRotateUV(float f) { XS_MARKING(XTexturePlacement2D, float, m_RotateUV)(this, &f); }

// The chunk repeats the three members and setters because it derives from XParameterChunk, not
// from XTextureMatrix. It has no stored matrix that could go stale: GetMatrix reads the current
// members.
void XTexturePlacement2DParameters::SetOffset(const XVector2f& v) {
  XS_MARKING(XTexturePlacement2DParameters, XVector2f, m_Offset)(this, &v);
}
void XTexturePlacement2DParameters::SetRepeatUV(const XVector2f& v) {
  XS_MARKING(XTexturePlacement2DParameters, XVector2f, m_RepeatUV)(this, &v);
}
void XTexturePlacement2DParameters::SetRotateUV(float f) {
  XS_MARKING(XTexturePlacement2DParameters, float, m_RotateUV)(this, &f);
}

// The field tables follow. The last number of XS_DEFINE_CONTAINER is the class version and equals
// the highest version its fields mention, so a field added with XSFromVersion needs it raised too:
// XTextureStage has 3 because "Enable" ends there. Obsolete entries have no member behind them.
// "Matrix" is obsolete at 2, where "TextureGen" begins, and the matrix is now found in the
// generator. Defaults given here repeat the member initialisers in the header, so change both
// together.
XS_NO_FIELDS(XTextureGen)
XS_DEFINE_CONTAINER(XTextureGen, XContainer, kCategoryContainer, 0)

XS_FIELDS(XTextureMatrix, XS_MATH(XTextureMatrix, m_Matrix, "Matrix", Matrix4f))
XS_DEFINE_CONTAINER(XTextureMatrix, XTextureGen, kCategoryContainer, 0)

XS_NO_FIELDS(XGenericTextureGen)
XS_DEFINE_CONTAINER(XGenericTextureGen, XTextureMatrix, kCategoryContainer, 0)

XS_FIELDS(XTexturePlacement2D,
          XSWithSetter(XS_MATH(XTexturePlacement2D, m_Offset, "Offset", Vector2f),
                       XS_MARKING(XTexturePlacement2D, XVector2f, m_Offset)),
          XSWithSetter(XS_MATH(XTexturePlacement2D, m_RepeatUV, "RepeatUV", Vector2f),
                       XS_MARKING(XTexturePlacement2D, XVector2f, m_RepeatUV)),
          XSWithSetter(XS_PRIM(XTexturePlacement2D, m_RotateUV, "RotateUV", Float32),
                       XS_MARKING(XTexturePlacement2D, float, m_RotateUV)))
XS_DEFINE_CONTAINER(XTexturePlacement2D, XTextureMatrix, kCategoryContainer, 0)

XS_FIELDS(XTexturePlacement2DParameters,
          XSWithSetter(XS_MATH(XTexturePlacement2DParameters, m_Offset, "Offset", Vector2f),
                       XS_MARKING(XTexturePlacement2DParameters, XVector2f, m_Offset)),
          XSWithSetter(XS_MATH(XTexturePlacement2DParameters, m_RepeatUV, "RepeatUV", Vector2f),
                       XS_MARKING(XTexturePlacement2DParameters, XVector2f, m_RepeatUV)),
          XSWithSetter(XS_PRIM(XTexturePlacement2DParameters, m_RotateUV, "RotateUV", Float32),
                       XS_MARKING(XTexturePlacement2DParameters, float, m_RotateUV)))
XS_DEFINE_CONTAINER(XTexturePlacement2DParameters, XParameterChunk, kCategoryContainer, 0)

XS_FIELDS(XTextureStage, XS_TRANSIENT(XTextureStage, m_ApiHandle, "ApiHandle", Uint32),
          XSWithDefault(XS_PRIM(XTextureStage, m_MaxAnisotropy, "MaxAnisotropy", Float32),
                        0x3F800000u),  // 1.0
          XS_OBSOLETE("FourCC", XSFUint32Descriptor, XBase::Uint32TypeInfo, 2),
          XS_OBSOLETE("Enable", XSFBoolDescriptor, XBase::BooleanTypeInfo, 3),
          XS_PRIM(XTextureStage, m_TexCoordIndex, "TexCoordIndex", Uint8),
          XS_OBSOLETE("MaxMipMapLevel", XSFUint8Descriptor, XBase::Uint8TypeInfo, 2),
          XS_ENUM(XTextureStage, m_AddressModeS, "AddressModeS", s_XTextureStageAddressMode, kAddressModeRepeat),
          XS_ENUM(XTextureStage, m_AddressModeT, "AddressModeT", s_XTextureStageAddressMode, kAddressModeRepeat),
          XS_ENUM(XTextureStage, m_MagFilter, "MagFilter", s_XTextureStageFilterMode, kFilterModeLinear),
          XS_ENUM(XTextureStage, m_MinFilter, "MinFilter", s_XTextureStageFilterMode, kFilterModeLinear),
          XS_ENUM(XTextureStage, m_MipFilter, "MipFilter", s_XTextureStageFilterMode, kFilterModeNone),
          XS_OBSOLETE("Matrix", XSFMatrix4fDescriptor, XMath::XMatrix4fTypeInfo, 2),
          XSFromVersion(XS_REF(XTextureStage, m_TextureGen, "TextureGen", "XTextureGen"), 2))
XS_DEFINE_CONTAINER(XTextureStage, XContainer, kCategoryContainer, 3)

XS_FIELDS(XTextureMap, XS_REF(XTextureMap, m_Texture, "Texture", "XImage"))
XS_DEFINE_CONTAINER(XTextureMap, XTextureStage, kCategoryContainer, 0)

XS_FIELDS(XOglTextureMap, XS_ENUM(XOglTextureMap, m_Blend, "Blend", s_XTextureStageOglBlend, kOglBlendModulate),
          XS_MATH(XOglTextureMap, m_BlendColor, "BlendColor", Color4f))
XS_DEFINE_CONTAINER(XOglTextureMap, XTextureMap, kCategoryContainer, 0)

XS_FIELDS(XSlTextureMap, XS_PRIM(XSlTextureMap, m_SlName, "SlName", String),
          XS_TRANSIENT(XSlTextureMap, m_SlApiHandle, "SlApiHandle", Uint32),
          XSFromVersion(XS_BOOL(XSlTextureMap, m_DataModified, "DataModified"), 2))
XS_DEFINE_CONTAINER(XSlTextureMap, XOglTextureMap, kCategoryContainer, 2)

XS_FIELDS(XSLCubeTexture, XS_REF(XSLCubeTexture, m_Right, "Right", "XSlTextureMap"),
          XS_REF(XSLCubeTexture, m_Left, "Left", "XSlTextureMap"),
          XS_REF(XSLCubeTexture, m_Top, "Top", "XSlTextureMap"),
          XS_REF(XSLCubeTexture, m_Bottom, "Bottom", "XSlTextureMap"),
          XS_REF(XSLCubeTexture, m_Front, "Front", "XSlTextureMap"),
          XS_REF(XSLCubeTexture, m_Back, "Back", "XSlTextureMap"))
XS_DEFINE_CONTAINER(XSLCubeTexture, XSlTextureMap, kCategoryContainer, 0)

XS_FIELDS(XSlProxyTexture, XS_PRIM(XSlProxyTexture, m_SlBufferName, "SlBufferName", String))
XS_DEFINE_CONTAINER(XSlProxyTexture, XSlTextureMap, kCategoryContainer, 0)

XS_FIELDS(XSlShadowMap, XS_REF(XSlShadowMap, m_ShadowMappedLight, "ShadowMappedLight", "XOglShadowSpotLight"))
XS_DEFINE_CONTAINER(XSlShadowMap, XSlTextureMap, kCategoryContainer, 0)

XS_FIELDS(XScreenCopy, XS_REF(XScreenCopy, m_Image, "Image", "XImage"))
XS_DEFINE_CONTAINER(XScreenCopy, XTextureStage, kCategoryContainer, 0)

XS_FIELDS(XMultiTextureStage, XS_REF_ARRAY(XMultiTextureStage, m_TextureStages, "TextureStages", "XTextureStage"))
XS_DEFINE_CONTAINER(XMultiTextureStage, XContainer, kCategoryContainer, 0)

