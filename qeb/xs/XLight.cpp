/*
 * Describes the light classes and the light scope to the container system, and holds the few light
 * methods that need a body. A class gets a field table followed by its container definition, which
 * names the parent class, so a derived light lists just the fields it adds. A field entry ties a
 * name to a member and may wrap it in a default, a setter or a starting version. The shadow sizes
 * pass through the same marking setters whether they are written by method or by field. HashName
 * is static and touches no light state.
 */
#include "qeb/xs/XLight.h"

#include "qeb/xs/XSClassFamily.h"

// Walks the bytes up to the terminating zero, so case and position both count: "ab" and "ba" give
// different values. For "a" (byte 97) the state goes 5381 * 33 = 177573, then 177573 ^ 97 =
// 177604. The arithmetic is unsigned 32-bit, so long names wrap modulo 2^32 with a defined result.
uint32_t XPsLight::HashName(const char* pszName) {
  // The null test comes first because the second operand reads through the pointer. Null gives the
  // same 0 as an empty name; without this return an empty name would skip the loop and yield the
  // seed 5381.
  if (pszName == nullptr || *pszName == '\0') return 0;
  // The seed and the factor 33 are those of the well-known djb2 string hash in its XOR form.
  // Changing either changes the hashes of names computed here.
  uint32_t h = 5381u;
  // The byte goes through uint8_t before it is widened. Where char is signed, a byte such as 0xE9
  // would otherwise become 0xFFFFFFE9 and flip the upper 24 bits, so non-ASCII names would hash
  // differently from platform to platform.
  for (const char* p = pszName; *p != '\0'; ++p) h = (h * 33u) ^ static_cast<uint32_t>(static_cast<uint8_t>(*p));
  return h;
}

// Builds the same marking setter that the ShadowWidth field entry names below and calls it at once
// with the address of the argument. Assigning m_ShadowWidth directly bypasses it and leaves the
// light unmarked.
void XOglShadowSpotLight::SetShadowWidth(uint16_t uWidth) {
  XS_MARKING(XOglShadowSpotLight, uint16_t, m_ShadowWidth)(this, &uWidth);
}
// Height is marked on its own, so changing both sizes takes two calls, in either order.
void XOglShadowSpotLight::SetShadowHeight(uint16_t uHeight) {
  XS_MARKING(XOglShadowSpotLight, uint16_t, m_ShadowHeight)(this, &uHeight);
}

// Where a light field states a default, it repeats the header's initialiser, so the two must
// change together. In the light classes here, the last number of the class definition equals the
// highest version its table names, or 0 if it names none: XOglShadowSpotLight is at 4 because
// Contributors starts at 4. A renamed field takes two entries that meet at one version: the
// obsolete m_BufferApiHandle ends at 3, where BufferApiHandle begins.
XS_FIELDS(XLight, XSWithDefault(XS_BOOL(XLight, m_Enable, "Enable"), 1), XS_BOOL(XLight, m_Scoped, "Scoped"),
          XS_MATH(XLight, m_AmbientColor, "AmbientColor", Color3f),
          XS_MATH(XLight, m_DiffuseColor, "DiffuseColor", Color3f),
          XS_MATH(XLight, m_SpecularColor, "SpecularColor", Color3f),
          XS_TRANSIENT_MATH(XLight, m_CapturedTransform, "CapturedTransform", Matrix4f),
          XSFromVersion(XSWithDefault(XS_PRIM(XLight, m_Intensity, "Intensity", Float32), XS_FLOAT_BITS(1.0f)), 2))
XS_DEFINE_CONTAINER(XLight, XNode, kCategoryContainer, 2)

XS_FIELDS(XDirectionalLight, XS_OBSOLETE("Direction", XSFVector3fDescriptor, XMath::XVector3fTypeInfo, 2))
XS_DEFINE_CONTAINER(XDirectionalLight, XLight, kCategoryContainer, 2)

XS_FIELDS(XPointLight, XS_OBSOLETE("Position", XSFCoord3fDescriptor, XMath::XCoord3fTypeInfo, 2),
          XS_PRIM(XPointLight, m_Range, "Range", Float32),
          XSWithDefault(XS_PRIM(XPointLight, m_ConstantAttenuation, "ConstantAttenuation", Float32),
                        XS_FLOAT_BITS(1.0f)),
          XS_PRIM(XPointLight, m_LinearAttenuation, "LinearAttenuation", Float32),
          XS_PRIM(XPointLight, m_QuadraticAttenuation, "QuadraticAttenuation", Float32))
XS_DEFINE_CONTAINER(XPointLight, XLight, kCategoryContainer, 2)

XS_FIELDS(XSpotLight, XS_OBSOLETE("Direction", XSFVector3fDescriptor, XMath::XVector3fTypeInfo, 2))
XS_DEFINE_CONTAINER(XSpotLight, XPointLight, kCategoryContainer, 2)

XS_FIELDS(XOglSpotLight,
          XSWithDefault(XS_PRIM(XOglSpotLight, m_Cutoff, "Cutoff", Float32), XS_FLOAT_BITS(90.0f)),
          XSWithDefault(XS_PRIM(XOglSpotLight, m_Exponent, "Exponent", Float32), XS_FLOAT_BITS(1.0f)))
XS_DEFINE_CONTAINER(XOglSpotLight, XSpotLight, kCategoryContainer, 0)

XS_FIELDS(XD3dSpotLight, XS_PRIM(XD3dSpotLight, m_Inner, "Inner", Float32),
          XSWithDefault(XS_PRIM(XD3dSpotLight, m_Falloff, "Falloff", Float32), XS_FLOAT_BITS(1.0f)),
          XSWithDefault(XS_PRIM(XD3dSpotLight, m_Outer, "Outer", Float32), XS_FLOAT_BITS(90.0f)))
XS_DEFINE_CONTAINER(XD3dSpotLight, XSpotLight, kCategoryContainer, 0)

XS_FIELDS(XOglShadowSpotLight,
          XS_REF(XOglShadowSpotLight, m_ShadowTextureStage, "ShadowTextureStage", "XTextureStage"),
          XS_OBSOLETE("m_BufferApiHandle", XSFUint32Descriptor, XBase::Uint32TypeInfo, 3),
          XSFromVersion(XS_TRANSIENT(XOglShadowSpotLight, m_BufferApiHandle, "BufferApiHandle", Uint32), 3),
          XS_OBSOLETE("Dirty", XSFBoolDescriptor, XBase::BooleanTypeInfo, 2),
          XSWithSetter(XS_PRIM(XOglShadowSpotLight, m_ShadowWidth, "ShadowWidth", Uint16),
                       XS_MARKING(XOglShadowSpotLight, uint16_t, m_ShadowWidth)),
          XSWithSetter(XS_PRIM(XOglShadowSpotLight, m_ShadowHeight, "ShadowHeight", Uint16),
                       XS_MARKING(XOglShadowSpotLight, uint16_t, m_ShadowHeight)),
          XSWithDefault(XS_PRIM(XOglShadowSpotLight, m_ShadowAngle, "ShadowAngle", Uint16), 20),
          XSWithDefault(XS_PRIM(XOglShadowSpotLight, m_NearClip, "NearClip", Float32), XS_FLOAT_BITS(1.0f)),
          XSWithDefault(XS_PRIM(XOglShadowSpotLight, m_FarClip, "FarClip", Float32), XS_FLOAT_BITS(10000.0f)),
          XSFromVersion(XSWithDefault(XS_PRIM(XOglShadowSpotLight, m_OffsetFactor, "OffsetFactor", Float32),
                                      XS_FLOAT_BITS(2.0f)),
                        2),
          XSFromVersion(XSWithDefault(XS_PRIM(XOglShadowSpotLight, m_OffsetUnits, "OffsetUnits", Float32),
                                      XS_FLOAT_BITS(2.0f)),
                        2),
          XSFromVersion(XSWithDefault(XS_BOOL(XOglShadowSpotLight, m_DrawShadows, "DrawShadows"), 1), 2),
          XS_REF(XOglShadowSpotLight, m_ShadowProjectionMatrix, "ShadowProjectionMatrix", "XDataMatrix4f"),
          XSFromVersion(XS_REF_ARRAY(XOglShadowSpotLight, m_Contributors, "Contributors", "XNode"), 4),
          XS_TRANSIENT_MATH(XOglShadowSpotLight, m_ShaderTransform, "ShaderTransform", Matrix4f),
          XS_TRANSIENT_MATH(XOglShadowSpotLight, m_ShadowCameraTransform, "ShadowCameraTransform", Matrix4f),
          XS_TRANSIENT_MATH(XOglShadowSpotLight, m_ShadowCameraProjection, "ShadowCameraProjection", Matrix4f))
XS_DEFINE_CONTAINER(XOglShadowSpotLight, XOglSpotLight, kCategoryContainer, 4)

XS_FIELDS(XPsLight, XSWithDefault(XS_BOOL(XPsLight, m_Enable, "Enable"), 1),
          XS_TRANSIENT_MATH(XPsLight, m_CapturedTransform, "CapturedTransform", Matrix4f),
          XS_TRANSIENT_BOOL(XPsLight, m_InScope, "InScope"), XS_MATH(XPsLight, m_Colour, "Colour", Color3f),
          XSWithDefault(XS_PRIM(XPsLight, m_Intensity, "Intensity", Float32), XS_FLOAT_BITS(1.0f)),
          XSWithDefault(XS_BOOL(XPsLight, m_isDirectional, "isDirectional"), 1),
          XSWithDefault(XS_PRIM(XPsLight, m_ConstantAttenuation, "ConstantAttenuation", Float32), XS_FLOAT_BITS(1.0f)),
          XS_PRIM(XPsLight, m_LinearAttenuation, "LinearAttenuation", Float32),
          XS_PRIM(XPsLight, m_QuadraticAttenuation, "QuadraticAttenuation", Float32),
          XSWithDefault(XS_PRIM(XPsLight, m_Cutoff, "Cutoff", Float32), XS_FLOAT_BITS(-1.0f)),
          XSWithDefault(XS_PRIM(XPsLight, m_Exponent, "Exponent", Float32), XS_FLOAT_BITS(1.0f)),
          XSFromVersion(XS_TRANSIENT(XPsLight, m_LightNameHash, "LightNameHash", Uint32), 2),
          XSFromVersion(XSWithDefault(XS_PRIM(XPsLight, m_Radius, "Radius", Float32), XS_FLOAT_BITS(-1.0f)), 3),
          XSFromVersion(XS_BOOL(XPsLight, m_isBiDirectional, "isBiDirectional"), 3),
          XSFromVersion(XS_MATH(XPsLight, m_BackColour, "BackColour", Color3f), 3),
          XSFromVersion(XS_BOOL(XPsLight, m_hasAmbient, "hasAmbient"), 3),
          XSFromVersion(XS_MATH(XPsLight, m_AmbientColour, "AmbientColour", Color3f), 3))
XS_DEFINE_CONTAINER(XPsLight, XNode, kCategoryContainer, 3)

XS_FIELDS(XLightScope, XS_REF_ARRAY(XLightScope, m_Lights, "Lights", "XContainer"),
          XS_OBSOLETE("ViewMatrix", XSFMatrix4fDescriptor, XMath::XMatrix4fTypeInfo, 3),
          XSFromVersion(XS_REF(XLightScope, m_GroupNode, "GroupNode", "XGroup"), 2))
XS_DEFINE_CONTAINER(XLightScope, XCore, kCategoryContainer, 3)
