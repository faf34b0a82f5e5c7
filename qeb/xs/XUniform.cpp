/*
 * Registers the uniform classes with their field tables and defines the setters of those whose
 * value can be changed. XUniform supplies the name, the modified flag and the tag, and the derived
 * classes add a value, a reference or nothing at all. A setter and the matching field entry use
 * the same marking function, so a change made by field name is treated like a direct call.
 * XUniformProxy and XUniformInstance each refer to another uniform instead of holding a value.
 */
#include "qeb/xs/XUniform.h"

#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XTextureStage.h"

// Values follow from position, starting at 0: Unknown is 0, Frame is 3 and Object is 6. The order
// must match the enum, and the first name is the default of eUniformChangeControl in
// XUniformInstance below.
XS_ENUM_TYPE(s_XUniformChangeControl, "UniformChangeControl", "kUniformChangeControl_Unknown",
             "kUniformChangeControl_Constant", "kUniformChangeControl_Dirty", "kUniformChangeControl_Frame",
             "kUniformChangeControl_Scene", "kUniformChangeControl_Material", "kUniformChangeControl_Object")

void XUniformFloat::SetValue(float f) { XS_MARKING(XUniformFloat, float, m_Value)(this, &f); }
// The marking function takes an untyped pointer, so the compiler cannot check the size: pValue
// must point to two floats, and nothing here tests for null.
void XUniformVector2f::SetValue(const float* pValue) { XS_MARKING(XUniformVector2f, XVector2f, m_Value)(this, pValue); }
// Needs four readable floats.
void XUniformVector4f::SetValue(const float* pValue) { XS_MARKING(XUniformVector4f, XVector4f, m_Value)(this, pValue); }
// Needs sixteen floats, laid out as in XMatrix4f. XUniformShadowMatrix derives from this class and
// uses the same setter and value.
void XUniformMatrix4f::SetValue(const float* pValue) { XS_MARKING(XUniformMatrix4f, XMatrix4f, m_Value)(this, pValue); }
void XUniformTextureSize::SetRenderCanvasBufferName(const XString& name) {
  // The address is that of the XString object, not of its characters, since the member type named
  // in the macro decides how the pointer is read.
  XS_MARKING(XUniformTextureSize, XString, m_RenderCanvasBufferName)(this, &name);
}
// Changes the name only; the m_Uniform reference is a separate field and keeps its old target.
void XUniformProxy::SetProxyName(const XString& name) { XS_MARKING(XUniformProxy, XString, m_ProxyName)(this, &name); }

// A derived class lists just its own fields and takes the rest from the parent named in
// XS_DEFINE_CONTAINER: XUniformTextureSize also has the two-float value of XUniformVector2f.
// Classes with XS_NO_FIELDS, such as XUniformTime, hold no value of their own. Versions work per
// class. In XUniformLightData "LightDataHandles" is obsolete at 2, where "uLightDataHandles"
// begins; the light name starts at 3 and its hash at 4, which is therefore the class version.
// XUniformInstance changes its handle field at 2 in the same way. The quoted names are separate
// from the members, so renaming a member must leave its string alone.
XS_FIELDS(XUniform, XS_PRIM(XUniform, m_Name, "Name", String), XS_BOOL(XUniform, m_DataModified, "DataModified"),
          XS_F(XUniform, m_Tag, "Tag", 0x08, XSFFourCCDescriptor, XBase::XFourCCTypeInfo))
XS_DEFINE_CONTAINER(XUniform, XContainer, kCategoryContainer, 0)

XS_FIELDS(XUniformFloat, XSWithSetter(XS_PRIM(XUniformFloat, m_Value, "Value", Float32),
                                      XS_MARKING(XUniformFloat, float, m_Value)))
XS_DEFINE_CONTAINER(XUniformFloat, XUniform, kCategoryContainer, 0)

XS_FIELDS(XUniformVector2f, XSWithSetter(XS_MATH(XUniformVector2f, m_Value, "Value", Vector2f),
                                         XS_MARKING(XUniformVector2f, XVector2f, m_Value)))
XS_DEFINE_CONTAINER(XUniformVector2f, XUniform, kCategoryContainer, 0)

XS_FIELDS(XUniformVector4f, XSWithSetter(XS_MATH(XUniformVector4f, m_Value, "Value", Vector4f),
                                         XS_MARKING(XUniformVector4f, XVector4f, m_Value)))
XS_DEFINE_CONTAINER(XUniformVector4f, XUniform, kCategoryContainer, 0)

XS_FIELDS(XUniformMatrix4f, XSWithSetter(XS_MATH(XUniformMatrix4f, m_Value, "Value", Matrix4f),
                                         XS_MARKING(XUniformMatrix4f, XMatrix4f, m_Value)))
XS_DEFINE_CONTAINER(XUniformMatrix4f, XUniform, kCategoryContainer, 0)

XS_NO_FIELDS(XUniformShadowMatrix)
XS_DEFINE_CONTAINER(XUniformShadowMatrix, XUniformMatrix4f, kCategoryContainer, 0)

XS_FIELDS(XUniformMatrixArray, XS_OBSOLETE_ARRAY("Data", Uint8, 2))
XS_DEFINE_CONTAINER(XUniformMatrixArray, XUniform, kCategoryContainer, 2)

XS_NO_FIELDS(XUniformTime)
XS_DEFINE_CONTAINER(XUniformTime, XUniform, kCategoryContainer, 0)
XS_NO_FIELDS(XUniformGameTime)
XS_DEFINE_CONTAINER(XUniformGameTime, XUniform, kCategoryContainer, 0)
XS_NO_FIELDS(XUniformViewMatrix)
XS_DEFINE_CONTAINER(XUniformViewMatrix, XUniform, kCategoryContainer, 0)
XS_NO_FIELDS(XUniformViewMatrixInverse)
XS_DEFINE_CONTAINER(XUniformViewMatrixInverse, XUniform, kCategoryContainer, 0)
XS_NO_FIELDS(XUniformWorldViewMatrix)
XS_DEFINE_CONTAINER(XUniformWorldViewMatrix, XUniform, kCategoryContainer, 0)
XS_NO_FIELDS(XUniformWorldViewProjectionMatrix)
XS_DEFINE_CONTAINER(XUniformWorldViewProjectionMatrix, XUniform, kCategoryContainer, 0)
XS_NO_FIELDS(XUniformWorldSpaceDims)
XS_DEFINE_CONTAINER(XUniformWorldSpaceDims, XUniform, kCategoryContainer, 0)
XS_NO_FIELDS(XUniformDRMarker)
XS_DEFINE_CONTAINER(XUniformDRMarker, XUniform, kCategoryContainer, 0)

XS_FIELDS(XUniformTextureSize,
          XSWithSetter(XS_PRIM(XUniformTextureSize, m_RenderCanvasBufferName, "RenderCanvasBufferName", String),
                       XS_MARKING(XUniformTextureSize, XString, m_RenderCanvasBufferName)),
          XSFieldSpec{"TextureMap", QEB_FIELD_OFFSET(XUniformTextureSize, m_TextureMap), 0x0C,
                      &XCtr::ContainerTypeInfo::c_Instance, &XSCreateField<XSFCtrDescriptor>,
                      XSRefType("XTextureMap")})
XS_DEFINE_CONTAINER(XUniformTextureSize, XUniformVector2f, kCategoryContainer, 0)

XS_FIELDS(XUniformLightData,
          XS_OBSOLETE_ARRAY("LightDataHandles", Uint32, 2),
          XSFromVersion(XS_PRIM_ARRAY(XUniformLightData, m_uLightDataHandles, "uLightDataHandles", Uint32, 0x0D), 2),
          XSFieldSpec{"bLightDataHandlesValid", QEB_FIELD_OFFSET(XUniformLightData, m_bLightDataHandlesValid), 0x0C,
                      &XBase::BooleanTypeInfo::c_Instance, &XSCreateField<XSFBoolDescriptor>},
          XS_PRIM(XUniformLightData, m_LightIndex, "LightIndex", Uint32),
          XSFromVersion(XS_PRIM(XUniformLightData, m_LightName, "LightName", String), 3),
          XSFromVersion(XS_TRANSIENT(XUniformLightData, m_LightNameHash, "LightNameHash", Uint32), 4))
XS_DEFINE_CONTAINER(XUniformLightData, XUniform, kCategoryContainer, 4)

XS_FIELDS(XUniformProxy,
          XSWithSetter(XS_PRIM(XUniformProxy, m_ProxyName, "ProxyName", String),
                       XS_MARKING(XUniformProxy, XString, m_ProxyName)),
          XS_REF(XUniformProxy, m_Uniform, "Uniform", "XUniform"))
XS_DEFINE_CONTAINER(XUniformProxy, XUniform, kCategoryContainer, 0)

XS_FIELDS(XUniformInstance,
          XS_OBSOLETE("ParameterHandle", XSFUint32Descriptor, XBase::Uint32TypeInfo, 2),
          XSFromVersion(XS_TRANSIENT(XUniformInstance, m_uParameterHandle, "uParameterHandle", Uint32), 2),
          XS_REF(XUniformInstance, m_Contents, "Contents", "XUniform"),
          XSFromVersion(XS_ENUM(XUniformInstance, m_eUniformChangeControl, "eUniformChangeControl",
                                s_XUniformChangeControl, kUniformChangeControl_Unknown),
                        3))
XS_DEFINE_CONTAINER(XUniformInstance, XContainer, kCategoryContainer, 3)

