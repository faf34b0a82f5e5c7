/*
 * Resets the renderer handles cached by shapes and batches, and declares the fields of the
 * platform geometry classes. A shape's reset clears its own valid flags, passes the request to its
 * shader according to the shader's class, then clears the uniform instances bound to the shape
 * itself. A batch has a separate reset, which the shape's reset does not call, so the batches of a
 * multi-shape must be reset one by one. Both end in the same list helper, which needs an existing
 * list.
 */
#include "qeb/xs/XPsShape.h"

#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xs/XUniform.h"

// No numbers are passed to these enum tables, so a name's value rests on its place in the list,
// and the order has to match the C++ enums. In the first table kPsGeoType_Quads stands third and
// is 2 in PsGeoSetEnum. In the stream usage table, counting from 0, kPsVertexStreamUsage_TexCoord0
// is 8 and kPsVertexStreamUsage_Count is 28. Inserting a name in the middle would shift the
// meaning of each later value.
XS_ENUM_TYPE(s_XPsShapeGeoSetType, "PsGeoSetEnum", "kPsGeoType_IndexedTriangles", "kPsGeoType_IndexedTriangleStrip",
             "kPsGeoType_Quads")
XS_ENUM_TYPE(s_XPsShapeBlendModeType, "ParticleBlendMode", "kParticleBlendModeNormal", "kParticleBlendModeAdditive",
             "kParticleBlendModeSub")
XS_ENUM_TYPE(s_XPsShapeRotationLockType, "RotationLockMode", "RLM_NO_LOCK", "RLM_EMITTER", "RLM_VELOCITY", "RLM_UP")
XS_ENUM_TYPE(s_XPsShapeStreamUsageType, "PsVertexStreamUsageEnum", "kPsVertexStreamUsage_Unknown",
             "kPsVertexStreamUsage_Position", "kPsVertexStreamUsage_Colour", "kPsVertexStreamUsage_Normal",
             "kPsVertexStreamUsage_BiNormal", "kPsVertexStreamUsage_Tangent", "kPsVertexStreamUsage_BlendWeight",
             "kPsVertexStreamUsage_BlendIndices", "kPsVertexStreamUsage_TexCoord0", "kPsVertexStreamUsage_TexCoord1",
             "kPsVertexStreamUsage_TexCoord2", "kPsVertexStreamUsage_TexCoord3", "kPsVertexStreamUsage_TexCoord4",
             "kPsVertexStreamUsage_TexCoord5", "kPsVertexStreamUsage_TexCoord6", "kPsVertexStreamUsage_TexCoord7",
             "kPsVertexStreamUsage_Pop0", "kPsVertexStreamUsage_Pop1", "kPsVertexStreamUsage_Pop2",
             "kPsVertexStreamUsage_Pop3", "kPsVertexStreamUsage_Pop4", "kPsVertexStreamUsage_Pop5",
             "kPsVertexStreamUsage_Pop6", "kPsVertexStreamUsage_Pop7", "kPsVertexStreamUsage_World0",
             "kPsVertexStreamUsage_World1", "kPsVertexStreamUsage_World2", "kPsVertexStreamUsage_World3",
             "kPsVertexStreamUsage_Count")
XS_ENUM_TYPE(s_XPsShapeInputClassType, "PsVertexStreamInputClassificationEnum",
             "kPsVertexStreamInputClassificationEnum_PerVertex", "kPsVertexStreamInputClassificationEnum_PerInstance")

namespace XPsShapeDetail {

// Every uniform instance of the list back to "not looked up"; answers the
// number of elements.
uint32_t ResetUniformList(QebArray* pList) {
  // The count includes null entries: a list of 4 with one null entry has three handles cleared and
  // still answers 4.
  const uint32_t uCount = pList->GetElementCount();
  IXUnknown* const* pItems = static_cast<QebInterfaceArray*>(pList)->GetItems();
  // Only the handle on the instance is cleared here. The handle lists of light-data uniforms are
  // emptied by XPsShaderInstance::ResetUniformHandles, for the uniforms bound to the shader.
  for (uint32_t i = 0; i < uCount; ++i)
    if (pItems[i] != nullptr) static_cast<XUniformInstance*>(XContainerFromUnknown(pItems[i]))->m_uParameterHandle = 0;
  return uCount;
}

}  // namespace XPsShapeDetail

void XPsShape::ResetHandles() {
  // Only the flags are cleared; the two handle arrays keep their old contents, so a reader must
  // check the flag before using them.
  m_GeometryParameterHandlesValid = 0;
  m_TextureParameterHandlesValid = 0;
  // A shape may have no shader; its own uniforms are still reset below.
  if (m_pShader != nullptr) {
    const QebClass* pClass = m_pShader->GetClass();
    // IsKindOf also accepts derived classes, so XPsTexFont and a single XPsMultiTexFontPage take
    // this branch. XPsMultiTexFont derives straight from XShader and needs the next one. A shader
    // of another class is left alone.
    if (pClass->IsKindOf(&XPsShaderInstance::c_class)) {
      static_cast<XPsShaderInstance*>(m_pShader)->ResetUniformHandles();
    } else if (pClass->IsKindOf(&XPsMultiTexFont::c_class)) {
      // The font has no uniform list of its own, so the reset goes to its pages, each of which is
      // a shader instance.
      static_cast<XPsMultiTexFont*>(m_pShader)->ResetPageUniforms();
    }
  }
  // These instances belong to the shape, not to the shader, so the calls above do not reach them.
  // The returned count is not needed here.
  XPsShapeDetail::ResetUniformList(m_Uniforms);
}

uint32_t XPsGeoBatch::ResetHandles() {
  // Zero is also the member's initial value, so the batch returns to its state before a handle was
  // assigned. The geometry it points to is not touched.
  m_ApiHandle = 0;
  return XPsShapeDetail::ResetUniformList(m_Uniforms);
}

// In these tables each entry ties a member to a field name and type, and XSFromVersion gives the
// class version a field starts at. XPsVertexDataSet, for example, is at version 6: Dynamic starts
// at 4, InstanceStepRate at 6. Members missing from a table, such as the emitter pointer and tint
// of XPsParticleSet or the run words of XPsGeoSet, have no field name and are set only from C++
// code. The LastFrameProcessed default repeats the header's initialiser, so both must change
// together. XPsGeoBatch lists its own Uniforms because it derives from XContainer, not XPsShape.
XS_FIELDS(XPsShape, XS_F(XPsShape, m_PassTag, "PassTag", 0x08, XSFFourCCDescriptor, XBase::XFourCCTypeInfo),
          XS_PRIM_ARRAY(XPsShape, m_GeometryParameterHandles, "GeometryParameterHandles", Uint32, 0x0D),
          XS_PRIM_ARRAY(XPsShape, m_TextureParameterHandles, "TextureParameterHandles", Uint32, 0x0D),
          XS_TRANSIENT_BOOL(XPsShape, m_GeometryParameterHandlesValid, "GeometryParameterHandlesValid"),
          XS_TRANSIENT_BOOL(XPsShape, m_TextureParameterHandlesValid, "TextureParameterHandlesValid"),
          XS_REF_ARRAY(XPsShape, m_Uniforms, "Uniforms", "XUniformInstance"))
XS_DEFINE_CONTAINER(XPsShape, XShape, kCategoryContainer, 0)

XS_FIELDS(XPsSkinShape, XS_REF_ARRAY(XPsSkinShape, m_Bones, "Bones", "XBone"),
          XSFromVersion(XS_PRIM_ARRAY(XPsSkinShape, m_BoneTransforms, "BoneTransforms", Uint8, 0x09), 2),
          XSWithDefault(XS_TRANSIENT(XPsSkinShape, m_LastFrameProcessed, "LastFrameProcessed", Uint32), 0xFFFFFFFFu))
XS_DEFINE_CONTAINER(XPsSkinShape, XPsShape, kCategoryContainer, 2)

XS_FIELDS(XPsMultiShape, XS_REF_ARRAY(XPsMultiShape, m_Batches, "Batches", "XPsGeoBatch"))
XS_DEFINE_CONTAINER(XPsMultiShape, XPsShape, kCategoryContainer, 0)

XS_FIELDS(XPsGeoBatch, XS_REF(XPsGeoBatch, m_Geometry, "Geometry", "XPsGeoSet"),
          XS_REF_ARRAY(XPsGeoBatch, m_Uniforms, "Uniforms", "XUniformInstance"),
          XS_TRANSIENT(XPsGeoBatch, m_ApiHandle, "ApiHandle", Uint32))
XS_DEFINE_CONTAINER(XPsGeoBatch, XContainer, kCategoryContainer, 0)

XS_FIELDS(XPsGeoSet, XS_PRIM(XPsGeoSet, m_PrimitiveCount, "PrimitiveCount", Uint32),
          XS_REF_ARRAY(XPsGeoSet, m_VertexData, "VertexData", "XPsVertexDataSet"),
          XS_REF(XPsGeoSet, m_IndexSet, "IndexSet", "XIndexArray"),
          XS_ENUM(XPsGeoSet, m_Type, "Type", s_XPsShapeGeoSetType, kPsGeoType_IndexedTriangles),
          XSFromVersion(XS_PRIM(XPsGeoSet, m_NumInstances, "NumInstances", Uint32), 2))
XS_DEFINE_CONTAINER(XPsGeoSet, XGeometry, kCategoryContainer, 3)

XS_FIELDS(XPsMultiGeoSet, XS_REF_ARRAY(XPsMultiGeoSet, m_Geosets, "Geosets", "XPsGeoSet"),
          XS_F(XPsMultiGeoSet, m_Visibilities, "Visibilities", 0x0D, XMFBoolDescriptor, XBase::BooleanTypeInfo))
XS_DEFINE_CONTAINER(XPsMultiGeoSet, XGeometry, kCategoryContainer, 0)

XS_FIELDS(XPsParticleSet, XS_MATH_ARRAY(XPsParticleSet, m_PositionSize, "PositionSize", Coord4f, 0x09),
          XS_MATH_ARRAY(XPsParticleSet, m_Velocity, "Velocity", Vector3f, 0x09),
          XSFromVersion(XS_MATH_ARRAY(XPsParticleSet, m_Offsets, "Offsets", Vector3f, 0x09), 3),
          XS_PRIM_ARRAY(XPsParticleSet, m_Alpha, "Alpha", Float32, 0x09),
          XS_MATH_ARRAY(XPsParticleSet, m_Color, "Color", Color4f, 0x09),
          XS_PRIM_ARRAY(XPsParticleSet, m_Frame, "Frame", Float32, 0x09),
          XS_PRIM_ARRAY(XPsParticleSet, m_Rotation, "Rotation", Float32, 0x09),
          XS_PRIM(XPsParticleSet, m_FrameWidth, "FrameWidth", Float32),
          XS_PRIM(XPsParticleSet, m_FrameHeight, "FrameHeight", Float32),
          XS_PRIM(XPsParticleSet, m_PageFrameWidth, "PageFrameWidth", Uint16),
          XS_ENUM(XPsParticleSet, m_blendMode, "blendMode", s_XPsShapeBlendModeType, kParticleBlendModeNormal),
          XS_BOOL(XPsParticleSet, m_ParticlesInWorldSpace, "ParticlesInWorldSpace"),
          XS_PRIM(XPsParticleSet, m_StretchMul, "StretchMul", Float32),
          XS_ENUM(XPsParticleSet, m_RotationLockMode, "RotationLockMode", s_XPsShapeRotationLockType, RLM_NO_LOCK),
          XS_REF(XPsParticleSet, m_DeferredLight, "DeferredLight", "XPsLight"),
          XSFromVersion(XS_BOOL(XPsParticleSet, m_VelocityStretchEnabled, "VelocityStretchEnabled"), 2),
          XSFromVersion(XS_PRIM(XPsParticleSet, m_InitialSpeed, "InitialSpeed", Float32), 2))
XS_DEFINE_CONTAINER(XPsParticleSet, XGeometry, kCategoryContainer, 3)

XS_FIELDS(XPsVertexDataSet, XS_PRIM(XPsVertexDataSet, m_PsParameterName, "PsParameterName", String),
          XS_PRIM_ARRAY(XPsVertexDataSet, m_Data, "Data", Uint8, 0x49),
          XS_PRIM(XPsVertexDataSet, m_Format, "Format", Int32),
          XS_PRIM(XPsVertexDataSet, m_Dimensions, "Dimensions", Int32),
          XS_PRIM(XPsVertexDataSet, m_ElementCount, "ElementCount", Int32),
          XS_TRANSIENT(XPsVertexDataSet, m_VbHandle, "VbHandle", Int32),
          XSFromVersion(XS_BOOL(XPsVertexDataSet, m_LittleEndian, "LittleEndian"), 2),
          XSFromVersion(XS_ENUM(XPsVertexDataSet, m_UsageType, "UsageType", s_XPsShapeStreamUsageType, 0), 3),
          XSFromVersion(XS_BOOL(XPsVertexDataSet, m_Dynamic, "Dynamic"), 4),
          XSFromVersion(XS_BOOL(XPsVertexDataSet, m_Modifiable, "Modifiable"), 5),
          XSFromVersion(XS_ENUM(XPsVertexDataSet, m_InputClassification, "InputClassification",
                                s_XPsShapeInputClassType, kPsVertexStreamInputClassificationEnum_PerVertex),
                        6),
          XSFromVersion(XS_PRIM(XPsVertexDataSet, m_InstanceStepRate, "InstanceStepRate", Uint32), 6))
XS_DEFINE_CONTAINER(XPsVertexDataSet, XContainer, kCategoryContainer, 6)
