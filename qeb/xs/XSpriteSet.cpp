/*
 * Describes the sprite, particle, screen text, damage, girder, landscape and water geometries to
 * the container system through field tables, and implements the few of them that have behaviour.
 * Screen text keeps four parallel arrays that grow and empty together. The gradient setters of the
 * multi-page sprites run through one template, shared with the field table, so that either way in
 * raises the changed flag. Damage entries go into a queue for their kind, while a common
 * submission list records the order across kinds. CreateQueues has to succeed before anything is
 * appended there, and CreateArrays before girders are set.
 */
#include "qeb/xs/XSpriteSet.h"

#include <new>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xs/XSClassFamily.h"

namespace XSpriteSetDetail {

// Flags for the array fields of the sprite, particle and text classes. The "ShaderParamHandles"
// arrays further down pass 0x0D instead.
constexpr uint8_t kArray = 0x09;
// Flags for the entries written out as a plain XSFieldSpec: the sprite sets' buffer state and
// render hints, and the two plane axes. XMultiPageSpriteSet describes its "RenderHints" with
// XS_PRIM, so this value does not apply there.
constexpr uint8_t kRuntime = 0x0C;

// A gradient setter: stores the value, then marks the sprites changed.
template <class V, V XMultiPageSpriteSet::*Member>
void SetGradient(XContainer* pObject, const void* pValue) {
  // The cast is unchecked, so the object must really be an XMultiPageSpriteSet. The untyped
  // signature is what lets a field entry hold this function as its setter.
  auto* p = static_cast<XMultiPageSpriteSet*>(pObject);
  // Copies exactly sizeof(V) bytes, so pValue must point at a whole V. The value is taken over
  // here and the caller's copy may go away after the call.
  QebMemcpy(&(p->*Member), pValue, sizeof(V));
  // The flag goes up even when the stored value equals the old one, as nothing is compared.
  // Writing one of these members directly would skip this step and leave the change unannounced.
  p->m_bSpriteChanged = 1;
}

// Grows a member by one element and answers the new element (null when the
// array cannot grow).
template <class T>
T* AppendOne(QebArray** ppMember) {
  // The old count has to be read before the resize, because it is also the index of the element
  // being added. A member that is still null counts as empty, so the first append asks for one
  // element.
  const uint32_t n = *ppMember ? (*ppMember)->GetElementCount() : 0u;
  // Resize takes the address of the member, as the array itself may be created or replaced. The
  // flags are 0, unlike in XScreenText::Clear, which passes kDiscard: the elements already there
  // have to survive the growth.
  uint8_t* pItems = XMFImpl::Resize(ppMember, n + 1, sizeof(T), 0);
  // With 3 elements before the call, the array now has 4 and the answer is pItems + 3. The pointer
  // is good only until the next resize of the same array, so callers write through it at once.
  return pItems ? reinterpret_cast<T*>(pItems) + n : nullptr;
}

// Treats a member that was never allocated like an array with no elements. AddText relies on this
// when it compares the four counts of a fresh object, where all of them may be null.
uint32_t CountOf(const QebArray* pArray) { return pArray ? pArray->GetElementCount() : 0u; }

}  // namespace XSpriteSetDetail

// Empties all four arrays in one go. They have to shrink together because an entry is one index
// across all of them, and AddText asserts that their counts agree before it adds the next one.
// After this call the next AddText answers 0 again.
void XScreenText::Clear() {
  XMFImpl::Resize(&m_Text, 0, sizeof(XString), XMFImpl::kDiscard | XMFImpl::kReleaseToEmpty);
  XMFImpl::Resize(&m_Position, 0, sizeof(XCoord2f), XMFImpl::kDiscard | XMFImpl::kReleaseToEmpty);
  XMFImpl::Resize(&m_FontSize, 0, sizeof(uint16_t), XMFImpl::kDiscard | XMFImpl::kReleaseToEmpty);
  XMFImpl::Resize(&m_Color, 0, sizeof(XColor4f), XMFImpl::kDiscard | XMFImpl::kReleaseToEmpty);
}

// Adds one entry by appending to each of the four parallel arrays and answers its index, which is
// the count before the call: with two texts present the new one is number 2. Indices are handed
// out in order of addition, and Clear makes them all invalid.
uint32_t XScreenText::AddText(const XString& strText, const XCoord2f& position, uint16_t uFontSize,
                              const XColor4f& color) {
  using XSpriteSetDetail::AppendOne;
  using XSpriteSetDetail::CountOf;
  // The text count serves as the reference for the three checks that follow and as the return
  // value, so it must be taken before the first append.
  const uint32_t nOldCount = CountOf(m_Text);
  // One variable is reused for the other three counts in turn; each is compared with the text
  // count right after it is read.
  uint32_t nOldCount2 = CountOf(m_Position);
  QEB_ASSERT(nOldCount == nOldCount2);
  nOldCount2 = CountOf(m_FontSize);
  QEB_ASSERT(nOldCount == nOldCount2);
  nOldCount2 = CountOf(m_Color);
  QEB_ASSERT(nOldCount == nOldCount2);
  // Each append is tested on its own, so an array that could not grow is left unwritten while the
  // others are still tried. The returned index does not tell the caller about such a failure.
  if (XString* p = AppendOne<XString>(&m_Text)) *p = strText;
  if (XCoord2f* p = AppendOne<XCoord2f>(&m_Position)) *p = position;
  if (uint16_t* p = AppendOne<uint16_t>(&m_FontSize)) *p = uFontSize;
  if (XColor4f* p = AppendOne<XColor4f>(&m_Color)) *p = color;
  return nOldCount;
}

// Yields the address of the setter for one member. The methods below call it directly and the
// XMultiPageSpriteSet field table passes it to XSWithSetter, so there is a single piece of code
// per member. V must be the member's exact type, or the template argument does not compile.
#define XS_GRADIENT(V, member) (&XSpriteSetDetail::SetGradient<V, &XMultiPageSpriteSet::member>)

// Stores the value without a range check. The field table binds this member to an enumeration with
// four names, from "kGradientNone" to "kGradientBoth", so callers should pass one of those. The
// parameter's own address can be handed on because the value is copied before the method returns.
void XMultiPageSpriteSet::SetGradientSettings(int32_t eSettings) {
  XS_GRADIENT(int32_t, m_GradientSettings)(this, &eSettings);
}
// The colour is copied as a whole, all components at once, so the changed flag is raised once per
// call and not per component.
void XMultiPageSpriteSet::SetTopColor(const XColor4ub& color) {
  XS_GRADIENT(XColor4ub, m_TopColor)(this, &color);
}
// Independent of the top colour: setting one does not touch the other, and neither call alters the
// gradient settings that say which of them applies.
void XMultiPageSpriteSet::SetBottomColor(const XColor4ub& color) {
  XS_GRADIENT(XColor4ub, m_BottomColor)(this, &color);
}
// The index is stored as given and is not compared with the number of sprites, so it may be set
// before the sprites exist.
void XMultiPageSpriteSet::SetFirstGradientCharacter(uint32_t uIndex) {
  XS_GRADIENT(uint32_t, m_FirstGradientCharacter)(this, &uIndex);
}

// Builds one entry for a 32-bit unsigned member. The class is a parameter because the offset has
// to be worked out for each class that holds such a member; an offset taken from another class
// would address the wrong bytes.
#define XS_RUNTIME_U32(T, member, name)                                                                \
  XSFieldSpec {                                                                                        \
    name, QEB_FIELD_OFFSET(T, member), XSpriteSetDetail::kRuntime, &XBase::Uint32TypeInfo::c_Instance, \
        &XSCreateField<XSFUint32Descriptor>                                                            \
  }
// Expands to four entries separated by commas, so it can stand as the last item in an XS_FIELDS
// list. "RenderHints" is spelled out because it is a Uint8 and the macro above would describe it
// as four bytes wide. XSpriteSet and XDepthSpriteSet both need the list, since the second derives
// from XGeometry and does not inherit the entries of the first.
#define XS_SPRITE_RUNTIME(T)                                                             \
  XS_RUNTIME_U32(T, m_CurrentVBStride, "CurrentVBStride"),                               \
      XS_RUNTIME_U32(T, m_IndexAPIHandle, "IndexAPIHandle"),                             \
      XS_RUNTIME_U32(T, m_CurrentMaxSpriteCount, "CurrentMaxSpriteCount"), XSFieldSpec { \
    "RenderHints", QEB_FIELD_OFFSET(T, m_RenderHints), XSpriteSetDetail::kRuntime,       \
        &XBase::Uint8TypeInfo::c_Instance, &XSCreateField<XSFUint8Descriptor>            \
  }

// From here on come the tables, each followed by the definition that names the base class.
// XBillboardSpriteSet adds nothing to XSpriteSet, while the depth and multi-page sets derive from
// XGeometry and so repeat names such as "Position". Equal names do not mean equal types: "Size" is
// Vector2f in XSpriteSet but Vector3f in XDepthSpriteSet, and "FrameNumber" is Uint8 there but
// Uint16 in XMultiPageSpriteSet. The four gradient entries of the multi-page set are marked from
// version 2, which is also the number its definition ends with. When a member's type changes, its
// entry must change with it.
XS_FIELDS(XSpriteSet,
          XS_PRIM_ARRAY(XSpriteSet, m_FrameNumber, "FrameNumber", Uint8, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XSpriteSet, m_Position, "Position", Coord3f, XSpriteSetDetail::kArray),
          XS_PRIM_ARRAY(XSpriteSet, m_Rotation, "Rotation", Float32, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XSpriteSet, m_Size, "Size", Vector2f, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XSpriteSet, m_Color, "Color", Color4ub, XSpriteSetDetail::kArray),
          XS_PRIM_ARRAY(XSpriteSet, m_Enable, "Enable", Uint8, XSpriteSetDetail::kArray),
          XS_SPRITE_RUNTIME(XSpriteSet))
XS_DEFINE_CONTAINER(XSpriteSet, XGeometry, kCategoryContainer, 0)

XS_NO_FIELDS(XBillboardSpriteSet)
XS_DEFINE_CONTAINER(XBillboardSpriteSet, XSpriteSet, kCategoryContainer, 0)

XS_FIELDS(XPlaneAlignedSpriteSet,
          XSFieldSpec{"PlaneXAxis", QEB_FIELD_OFFSET(XPlaneAlignedSpriteSet, m_PlaneXAxis),
                      XSpriteSetDetail::kRuntime, &XMath::XVector3fTypeInfo::c_Instance,
                      &XSCreateField<XSFVector3fDescriptor>},
          XSFieldSpec{"PlaneYAxis", QEB_FIELD_OFFSET(XPlaneAlignedSpriteSet, m_PlaneYAxis),
                      XSpriteSetDetail::kRuntime, &XMath::XVector3fTypeInfo::c_Instance,
                      &XSCreateField<XSFVector3fDescriptor>})
XS_DEFINE_CONTAINER(XPlaneAlignedSpriteSet, XSpriteSet, kCategoryContainer, 0)

XS_FIELDS(XDepthSpriteSet,
          XS_PRIM_ARRAY(XDepthSpriteSet, m_FrameNumber, "FrameNumber", Uint8, XSpriteSetDetail::kArray),
          XS_REF(XDepthSpriteSet, m_pDepthImage, "DepthImage", "XImage"),
          XS_MATH_ARRAY(XDepthSpriteSet, m_Position, "Position", Coord3f, XSpriteSetDetail::kArray),
          XS_PRIM_ARRAY(XDepthSpriteSet, m_Rotation, "Rotation", Float32, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XDepthSpriteSet, m_Size, "Size", Vector3f, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XDepthSpriteSet, m_Color, "Color", Color4ub, XSpriteSetDetail::kArray),
          XS_PRIM_ARRAY(XDepthSpriteSet, m_Enable, "Enable", Uint8, XSpriteSetDetail::kArray),
          XS_SPRITE_RUNTIME(XDepthSpriteSet))
XS_DEFINE_CONTAINER(XDepthSpriteSet, XGeometry, kCategoryContainer, 0)

XS_ENUM_TYPE(s_XSpriteSetGradientFlags, "GradientFlags", "kGradientNone", "kGradientTop", "kGradientBottom",
             "kGradientBoth")

XS_FIELDS(XMultiPageSpriteSet,
          XS_PRIM_ARRAY(XMultiPageSpriteSet, m_FrameNumber, "FrameNumber", Uint16, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XMultiPageSpriteSet, m_Position, "Position", Coord3f, XSpriteSetDetail::kArray),
          XS_PRIM_ARRAY(XMultiPageSpriteSet, m_Rotation, "Rotation", Float32, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XMultiPageSpriteSet, m_Size, "Size", Vector2f, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XMultiPageSpriteSet, m_Color, "Color", Color4ub, XSpriteSetDetail::kArray),
          XS_PRIM_ARRAY(XMultiPageSpriteSet, m_Enable, "Enable", Uint8, XSpriteSetDetail::kArray),
          XS_PRIM(XMultiPageSpriteSet, m_RenderHints, "RenderHints", Uint8),
          XSFromVersion(XSWithSetter(XS_ENUM(XMultiPageSpriteSet, m_GradientSettings, "GradientSettings",
                                             s_XSpriteSetGradientFlags, 0),
                                     XS_GRADIENT(int32_t, m_GradientSettings)),
                        2),
          XSFromVersion(XSWithSetter(XS_MATH(XMultiPageSpriteSet, m_TopColor, "TopColor", Color4ub),
                                     XS_GRADIENT(XColor4ub, m_TopColor)),
                        2),
          XSFromVersion(XSWithSetter(XS_MATH(XMultiPageSpriteSet, m_BottomColor, "BottomColor", Color4ub),
                                     XS_GRADIENT(XColor4ub, m_BottomColor)),
                        2),
          XSFromVersion(XSWithSetter(XS_PRIM(XMultiPageSpriteSet, m_FirstGradientCharacter,
                                             "FirstGradientCharacter", Uint32),
                                     XS_GRADIENT(uint32_t, m_FirstGradientCharacter)),
                        2))
XS_DEFINE_CONTAINER(XMultiPageSpriteSet, XGeometry, kCategoryContainer, 2)

XS_FIELDS(XParticleSet,
          XS_MATH_ARRAY(XParticleSet, m_PositionSize, "PositionSize", Coord4f, XSpriteSetDetail::kArray),
          XS_PRIM_ARRAY(XParticleSet, m_Alpha, "Alpha", Float32, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XParticleSet, m_Color, "Color", Color4f, XSpriteSetDetail::kArray),
          XS_PRIM_ARRAY(XParticleSet, m_Frame, "Frame", Float32, XSpriteSetDetail::kArray),
          XS_PRIM_ARRAY(XParticleSet, m_Rotation, "Rotation", Float32, XSpriteSetDetail::kArray))
XS_DEFINE_CONTAINER(XParticleSet, XGeometry, kCategoryContainer, 0)

XS_FIELDS(XScreenText, XS_REF(XScreenText, m_pFont, "Font", "XTexFont"),
          XS_PRIM_ARRAY(XScreenText, m_Text, "Text", String, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XScreenText, m_Color, "Color", Color4f, XSpriteSetDetail::kArray),
          XS_PRIM_ARRAY(XScreenText, m_FontSize, "FontSize", Uint16, XSpriteSetDetail::kArray),
          XS_MATH_ARRAY(XScreenText, m_Position, "Position", Coord2f, XSpriteSetDetail::kArray))
XS_DEFINE_CONTAINER(XScreenText, XGeometry, kCategoryContainer, 0)

XS_FIELDS(XDRLightSet, XS_PRIM_ARRAY(XDRLightSet, m_ShaderParamHandles, "ShaderParamHandles", Uint32, 0x0D))
XS_DEFINE_CONTAINER(XDRLightSet, XGeometry, kCategoryContainer, 0)

XS_FIELDS(XDRLightOverdrawSet,
          XS_PRIM_ARRAY(XDRLightOverdrawSet, m_ShaderParamHandles, "ShaderParamHandles", Uint32, 0x0D))
XS_DEFINE_CONTAINER(XDRLightOverdrawSet, XGeometry, kCategoryContainer, 0)

XS_FIELDS(XDRBloodSet, XS_PRIM_ARRAY(XDRBloodSet, m_ShaderParamHandles, "ShaderParamHandles", Uint32, 0x0D),
          XS_MATH(XDRBloodSet, m_IntenseColour, "IntenseColour", Color4f),
          XS_MATH(XDRBloodSet, m_WeakColour, "WeakColour", Color4f),
          XS_MATH(XDRBloodSet, m_SpecularColour, "SpecularColour", Color4f),
          XS_MATH(XDRBloodSet, m_DirectionalLightDir, "DirectionalLightDir", Vector4f))
XS_DEFINE_CONTAINER(XDRBloodSet, XGeometry, kCategoryContainer, 0)

XS_FIELDS(XDamageGeomSet, XS_PRIM(XDamageGeomSet, m_SubmissionQueueCount, "SubmissionQueueCount", Uint32),
          XS_PRIM(XDamageGeomSet, m_SubmissionQueueCountOMG, "SubmissionQueueCountOMG", Uint32),
          XS_PRIM(XDamageGeomSet, m_SubmissionQueueCountBLAST, "SubmissionQueueCountBLAST", Uint32),
          XS_PRIM(XDamageGeomSet, m_SubmissionQueueCountGIRDER, "SubmissionQueueCountGIRDER", Uint32),
          XS_PRIM(XDamageGeomSet, m_GPUVertexBufferHolder, "GPUVertexBufferHolder", Uint64),
          XS_PRIM(XDamageGeomSet, m_AttribHandle_Positions, "AttribHandle_Positions", Int32),
          XS_PRIM(XDamageGeomSet, m_AttribHandle_UV, "AttribHandle_UV", Int32),
          XS_PRIM(XDamageGeomSet, m_UniformHandle_Centroid, "UniformHandle_Centroid", Int32),
          XS_PRIM(XDamageGeomSet, m_UniformHandle_Mode, "UniformHandle_Mode", Int32),
          XS_PRIM(XDamageGeomSet, m_UniformHandle_Dimensions, "UniformHandle_Dimensions", Int32),
          XS_PRIM(XDamageGeomSet, m_UniformHandle_Radius, "UniformHandle_Radius", Int32),
          XS_PRIM(XDamageGeomSet, m_UniformHandle_Angle, "UniformHandle_Angle", Int32),
          XS_PRIM(XDamageGeomSet, m_UniformHandle_Cutout, "UniformHandle_Cutout", Int32),
          XS_PRIM(XDamageGeomSet, m_UniformHandle_DamageOMG_UVMult, "UniformHandle_DamageOMG_UVMult", Int32),
          XS_PRIM(XDamageGeomSet, m_UniformHandle_PositionSnapped, "UniformHandle_PositionSnapped", Int32),
          XS_PRIM(XDamageGeomSet, m_SamplerHandle_Blast, "SamplerHandle_Blast", Int32),
          XS_PRIM(XDamageGeomSet, m_SamplerHandle_Rim, "SamplerHandle_Rim", Int32),
          XS_PRIM(XDamageGeomSet, m_SamplerHandle_DamageOMG_Beam, "SamplerHandle_DamageOMG_Beam", Int32),
          XS_PRIM(XDamageGeomSet, m_SamplerHandle_DamageOMG_Occluders, "SamplerHandle_DamageOMG_Occluders",
                  Int32),
          XS_PRIM(XDamageGeomSet, m_SamplerHandle_DamageOMG_OccluderSurface,
                  "SamplerHandle_DamageOMG_OccluderSurface", Int32),
          XS_PRIM(XDamageGeomSet, m_UniformHandle_BlastFade, "UniformHandle_BlastFade", Int32))
XS_DEFINE_CONTAINER(XDamageGeomSet, XGeometry, kCategoryContainer, 0)

XS_FIELDS(XGirderGeomSet, XS_PRIM(XGirderGeomSet, m_WaterHeight, "WaterHeight", Float32),
          XS_PRIM(XGirderGeomSet, m_GirdersCount, "GirdersCount", Int32),
          XS_PRIM(XGirderGeomSet, m_AttribHandle_Positions, "AttribHandle_Positions", Int32),
          XS_PRIM(XGirderGeomSet, m_AttribHandle_UV, "AttribHandle_UV", Int32),
          XS_PRIM(XGirderGeomSet, m_SamplerHandle_Colour, "SamplerHandle_Colour", Int32),
          XS_PRIM(XGirderGeomSet, m_SamplerHandle_Damage, "SamplerHandle_Damage", Int32),
          XS_PRIM(XGirderGeomSet, m_SamplerHandle_DamagedLand, "SamplerHandle_DamagedLand", Int32),
          XS_PRIM(XGirderGeomSet, m_SamplerHandle_AmbientMap, "SamplerHandle_AmbientMap", Int32),
          XS_PRIM(XGirderGeomSet, m_GPUVertexBufferHolder, "GPUVertexBufferHolder", Uint64),
          XS_PRIM(XGirderGeomSet, m_UniformHandle_UVMultiplier, "UniformHandle_UVMultiplier", Int32),
          XS_PRIM(XGirderGeomSet, m_UniformHandle_Color, "UniformHandle_Color", Int32),
          XS_PRIM(XGirderGeomSet, m_UniformHandle_Centroid, "UniformHandle_Centroid", Int32),
          XS_PRIM(XGirderGeomSet, m_UniformHandle_Angle, "UniformHandle_Angle", Int32),
          XS_PRIM(XGirderGeomSet, m_UniformHandle_Dimensions, "UniformHandle_Dimensions", Int32),
          XS_PRIM(XGirderGeomSet, m_UniformHandle_WaterHeight, "UniformHandle_WaterHeight", Int32))
XS_DEFINE_CONTAINER(XGirderGeomSet, XGeometry, kCategoryContainer, 0)

XS_FIELDS(XLandscapeGeomSet,
          XS_PRIM_ARRAY(XLandscapeGeomSet, m_ShaderParamHandles, "ShaderParamHandles", Uint32, 0x0D),
          XS_PRIM(XLandscapeGeomSet, m_NumCells, "NumCells", Uint32),
          XS_PRIM(XLandscapeGeomSet, m_NumVertices, "NumVertices", Uint32),
          XS_PRIM(XLandscapeGeomSet, m_NumIndices, "NumIndices", Uint32),
          XS_PRIM(XLandscapeGeomSet, m_NumLinearIndex, "NumLinearIndex", Uint32),
          XS_PRIM(XLandscapeGeomSet, m_NumBuildingFades, "NumBuildingFades", Uint32),
          XS_PRIM(XLandscapeGeomSet, m_Stride, "Stride", Uint32),
          XS_PRIM(XLandscapeGeomSet, m_UVOffset, "UVOffset", Uint32),
          XS_PRIM(XLandscapeGeomSet, m_AttribHandle_Positions, "AttribHandle_Positions", Int32),
          XS_PRIM(XLandscapeGeomSet, m_AttribHandle_UV, "AttribHandle_UV", Int32),
          XS_PRIM(XLandscapeGeomSet, m_SamplerHandle_Colour, "SamplerHandle_Colour", Int32),
          XS_PRIM(XLandscapeGeomSet, m_SamplerHandle_BackTileColour, "SamplerHandle_BackTileColour", Int32),
          XS_PRIM(XLandscapeGeomSet, m_SamplerHandle_Damage, "SamplerHandle_Damage", Int32),
          XS_PRIM(XLandscapeGeomSet, m_SamplerHandle_DamagedLand, "SamplerHandle_DamagedLand", Int32),
          XS_PRIM(XLandscapeGeomSet, m_SamplerHandle_AmbientMap, "SamplerHandle_AmbientMap", Int32),
          XS_PRIM(XLandscapeGeomSet, m_TexHandle_Damage, "TexHandle_Damage", Int32),
          XS_PRIM(XLandscapeGeomSet, m_TexHandle_DamagedLand, "TexHandle_DamagedLand", Int32),
          XS_PRIM(XLandscapeGeomSet, m_TexHandle_AmbientMap, "TexHandle_AmbientMap", Int32),
          XS_PRIM(XLandscapeGeomSet, m_UniformHandle_ScreenDims, "UniformHandle_ScreenDims", Int32),
          XS_PRIM(XLandscapeGeomSet, m_UniformHandle_BuildingFades, "UniformHandle_BuildingFades", Int32),
          XS_PRIM(XLandscapeGeomSet, m_PolyOffset, "PolyOffset", Float32))
XS_DEFINE_CONTAINER(XLandscapeGeomSet, XGeometry, kCategoryContainer, 0)

XS_FIELDS(
    XWaterGeomSet, XS_PRIM(XWaterGeomSet, m_AttribHandle_Positions, "AttribHandle_Positions", Int32),
    XS_PRIM(XWaterGeomSet, m_AttribHandle_UV, "AttribHandle_UV", Int32),
    XS_PRIM(XWaterGeomSet, m_AttribHandle_Normal, "AttribHandle_Normal", Int32),
    XS_PRIM(XWaterGeomSet, m_GPUVertexBufferHolder, "GPUVertexBufferHolder", Uint64),
    XS_PRIM(XWaterGeomSet, m_SamplerHandle_WaterNormalMap1, "SamplerHandle_WaterNormalMap1", Int32),
    XS_PRIM(XWaterGeomSet, m_TexHandle_WaterNormalMap1, "TexHandle_WaterNormalMap1", Int32),
    XS_PRIM(XWaterGeomSet, m_SamplerHandle_WaterNormalMap2, "SamplerHandle_WaterNormalMap2", Int32),
    XS_PRIM(XWaterGeomSet, m_TexHandle_WaterNormalMap2, "TexHandle_WaterNormalMap2", Int32),
    XS_PRIM(XWaterGeomSet, m_SamplerHandle_Fresnel, "SamplerHandle_Fresnel", Int32),
    XS_PRIM(XWaterGeomSet, m_TexHandle_Fresnel, "TexHandle_Fresnel", Int32),
    XS_PRIM(XWaterGeomSet, m_SamplerHandle_ReflectionLand, "SamplerHandle_ReflectionLand", Int32),
    XS_PRIM(XWaterGeomSet, m_TexHandle_ReflectionLand, "TexHandle_ReflectionLand", Int32),
    XS_PRIM(XWaterGeomSet, m_SamplerHandle_ReflectionAmbient, "SamplerHandle_ReflectionAmbient", Int32),
    XS_PRIM(XWaterGeomSet, m_TexHandle_ReflectionAmbient, "TexHandle_ReflectionAmbient", Int32),
    XS_PRIM(XWaterGeomSet, m_SamplerHandle_Depth, "SamplerHandle_Depth", Int32),
    XS_PRIM(XWaterGeomSet, m_TexHandle_Depth, "TexHandle_Depth", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_Time, "UniformHandle_Time", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_LightPos, "UniformHandle_LightPos", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_AmbientColor, "UniformHandle_AmbientColor", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_DiffuseColor, "UniformHandle_DiffuseColor", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_SpecColor, "UniformHandle_SpecColor", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_SpecularExp, "UniformHandle_SpecularExp", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_SpecularMult, "UniformHandle_SpecularMult", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_Reflectivity, "UniformHandle_Reflectivity", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_WaterLevel, "UniformHandle_WaterLevel", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_WaterFrontLevel, "UniformHandle_WaterFrontLevel", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_TileA, "UniformHandle_TileA", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_SpeedA, "UniformHandle_SpeedA", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_NormalMapMultA, "UniformHandle_NormalMapMultA", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_TileB, "UniformHandle_TileB", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_SpeedB, "UniformHandle_SpeedB", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_NormalMapMultB, "UniformHandle_NormalMapMultB", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_VertexNormalMult, "UniformHandle_VertexNormalMult", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_FinalNormalMult, "UniformHandle_FinalNormalMult", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_ModelMatrix, "UniformHandle_ModelMatrix", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_FogStart, "UniformHandle_FogStart", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_FogEnd, "UniformHandle_FogEnd", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_FogColor, "UniformHandle_FogColor", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_BackGroundReflectionLevels,
            "UniformHandle_BackGroundReflectionLevels", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_BackGroundReflectionLevelsDepthNormalized,
            "UniformHandle_BackGroundReflectionLevelsDepthNormalized", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_WorldSpaceCameraPos, "UniformHandle_WorldSpaceCameraPos", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_World2Object, "UniformHandle_World2Object", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_WaveScale4, "UniformHandle_WaveScale4", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_WaveOffset, "UniformHandle_WaveOffset", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_ReflDistort, "UniformHandle_ReflDistort", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_RefrDistort, "UniformHandle_RefrDistort", Int32),
    XS_PRIM(XWaterGeomSet, m_UniformHandle_RefrColor, "UniformHandle_RefrColor", Int32),
    XS_PRIM(XWaterGeomSet, m_NumVertices, "NumVertices", Uint32),
    XS_PRIM(XWaterGeomSet, m_NumIndices, "NumIndices", Uint32),
    XS_PRIM(XWaterGeomSet, m_NumQuads, "NumQuads", Uint32),
    XS_MATH(XWaterGeomSet, m_LightPosition, "LightPosition", Vector3f),
    XS_MATH(XWaterGeomSet, m_AmbientColor, "AmbientColor", Vector3f),
    XS_MATH(XWaterGeomSet, m_DiffuseColor, "DiffuseColor", Vector3f),
    XS_MATH(XWaterGeomSet, m_SpecularColor, "SpecularColor", Vector3f),
    XS_MATH(XWaterGeomSet, m_NormalMapMultA, "NormalMapMultA", Vector3f),
    XS_MATH(XWaterGeomSet, m_NormalMapMultB, "NormalMapMultB", Vector3f),
    XS_MATH(XWaterGeomSet, m_VertexNormalMult, "VertexNormalMult", Vector3f),
    XS_MATH(XWaterGeomSet, m_FinalNormalMult, "FinalNormalMult", Vector3f),
    XS_PRIM(XWaterGeomSet, m_SpecularExp, "SpecularExp", Float32),
    XS_PRIM(XWaterGeomSet, m_SpecularMult, "SpecularMult", Float32),
    XS_PRIM(XWaterGeomSet, m_Reflectivity, "Reflectivity", Float32),
    XS_PRIM(XWaterGeomSet, m_WaterLevel, "WaterLevel", Float32),
    XS_PRIM(XWaterGeomSet, m_WaterFrontLevel, "WaterFrontLevel", Float32),
    XS_MATH(XWaterGeomSet, m_TileA, "TileA", Vector2f), XS_MATH(XWaterGeomSet, m_SpeedA, "SpeedA", Vector2f),
    XS_MATH(XWaterGeomSet, m_TileB, "TileB", Vector2f), XS_MATH(XWaterGeomSet, m_SpeedB, "SpeedB", Vector2f),
    XS_MATH(XWaterGeomSet, m_ModelMatrix, "ModelMatrix", Matrix4f),
    XS_PRIM(XWaterGeomSet, m_FogStart, "FogStart", Float32),
    XS_PRIM(XWaterGeomSet, m_FogEnd, "FogEnd", Float32),
    XS_MATH(XWaterGeomSet, m_FogColor, "FogColor", Vector3f),
    XS_MATH(XWaterGeomSet, m_BackgroundReflectionLevels, "BackgroundReflectionLevels", Vector4f),
    XS_MATH(XWaterGeomSet, m_BackgroundReflectionLevelsDepthNormalized,
            "BackgroundReflectionLevelsDepthNormalized", Vector4f),
    XS_BOOL(XWaterGeomSet, m_WireframeMode, "WireframeMode"),
    XS_MATH(XWaterGeomSet, m_WaveScale, "WaveScale", Vector4f),
    XS_MATH(XWaterGeomSet, m_WaveSpeed, "WaveSpeed", Vector4f))
XS_DEFINE_CONTAINER(XWaterGeomSet, XGeometry, kCategoryContainer, 0)

void XWaterGeomSet::InitWaterGeomDefaults() {
  // The attribute, sampler, texture and uniform handles set here get -1 and not 0, so that a
  // handle without a value cannot be mistaken for handle number 0. The shading constants follow
  // after them.
  m_AttribHandle_Positions = -1;
  m_AttribHandle_UV = -1;
  m_AttribHandle_Normal = -1;
  m_SamplerHandle_WaterNormalMap1 = -1;
  m_SamplerHandle_WaterNormalMap2 = -1;
  m_SamplerHandle_Fresnel = -1;
  m_SamplerHandle_ReflectionLand = -1;
  m_TexHandle_ReflectionLand = -1;
  m_SamplerHandle_ReflectionAmbient = -1;
  m_TexHandle_ReflectionAmbient = -1;
  m_SamplerHandle_Depth = -1;
  m_UniformHandle_Time = -1;
  m_UniformHandle_LightPos = -1;
  m_UniformHandle_AmbientColor = -1;
  m_UniformHandle_DiffuseColor = -1;
  m_UniformHandle_SpecColor = -1;
  m_UniformHandle_SpecularExp = -1;
  m_UniformHandle_SpecularMult = -1;
  m_UniformHandle_Reflectivity = -1;
  m_UniformHandle_WaterLevel = -1;
  m_UniformHandle_WaterFrontLevel = -1;
  m_UniformHandle_TileA = -1;
  m_UniformHandle_SpeedA = -1;
  m_UniformHandle_NormalMapMultA = -1;
  m_UniformHandle_TileB = -1;
  m_UniformHandle_SpeedB = -1;
  m_UniformHandle_NormalMapMultB = -1;
  m_UniformHandle_VertexNormalMult = -1;
  m_UniformHandle_FinalNormalMult = -1;
  m_UniformHandle_ModelMatrix = -1;
  m_UniformHandle_FogStart = -1;
  m_UniformHandle_FogEnd = -1;
  m_UniformHandle_FogColor = -1;
  m_UniformHandle_BackGroundReflectionLevels = -1;
  m_UniformHandle_BackGroundReflectionLevelsDepthNormalized = -1;
  m_UniformHandle_WorldSpaceCameraPos = -1;
  m_UniformHandle_World2Object = -1;
  m_UniformHandle_WaveScale4 = -1;
  m_UniformHandle_WaveOffset = -1;
  m_UniformHandle_ReflDistort = -1;
  m_UniformHandle_RefrDistort = -1;
  m_UniformHandle_RefrColor = -1;
  // From here on the values are ordinary parameters, written member by member. Running this method
  // on an object in use overwrites whatever was loaded or tuned for them.
  m_LightPosition = XVector3f{8000.0f, 5350.0f, 0.0f};
  m_DiffuseColor = XVector3f{0.1f, 0.1f, 0.5f};
  m_SpecularColor = XVector3f{1.0f, 1.0f, 1.0f};
  // One in each component is the neutral factor, so the two normal map multipliers here and the
  // vertex and final ones below start without scaling anything.
  m_NormalMapMultA = XVector3f{1.0f, 1.0f, 1.0f};
  m_NormalMapMultB = XVector3f{1.0f, 1.0f, 1.0f};
  m_VertexNormalMult = XVector3f{1.0f, 1.0f, 1.0f};
  m_FinalNormalMult = XVector3f{1.0f, 1.0f, 1.0f};
  m_SpecularExp = 16.0f;
  m_SpecularMult = 16.0f;
  m_Reflectivity = 0.1f;
  // Both layers start with the same tiling and differ only in their speed. With equal speeds as
  // well, the two would move as one pattern.
  m_TileA = XVector2f{2.0f, 2.0f};
  m_SpeedA = XVector2f{0.05f, 0.05f};
  m_TileB = XVector2f{2.0f, 2.0f};
  // Layer B moves at twice the speed of layer A and in the opposite direction along the first
  // axis. The offset between them changes by (-0.15, 0.05) per unit of time, which is (-0.1, 0.1)
  // minus (0.05, 0.05).
  m_SpeedB = XVector2f{-0.1f, 0.1f};
  m_FogEnd = -10000.0f;
  m_FogColor = XVector3f{0.65f, 0.65f, 0.75f};
  m_BackgroundReflectionLevelsDepthNormalized = XVector4f{1.0f, 1.0f, 1.0f, 1.0f};
  // Two pairs in one vector. The third component is 0.35 times the first and the fourth 0.22 times
  // the second; these are written out as plain numbers, so changing the first pair does not carry
  // over to the second.
  m_WaveScale = XVector4f{0.0196923073f, 0.040959999f, 0.00689230766f, 0.0090111997f};
  // The second pair is the first with its signs turned, (1.5, -1) against (-1.5, 1), so the two
  // pairs run in opposite directions at equal speed.
  m_WaveSpeed = XVector4f{-1.5f, 1.0f, 1.5f, -1.0f};
  // The loop variable is a reference, so the array itself is cleared and not a copy of each word.
  // These words have no entry in the field table above. The loop follows the array's declared
  // length and needs no change if that grows.
  for (uint32_t& w : m_aRuntimeWords) w = 0;
}

// --- the damage and girder geometries' queues -------------------------------

namespace XSpriteSetDetail {
// Allocates an array owned by the returned pointer. Shared by the damage queues and the girder
// arrays, whose callers test the result for null.
template <class T>
std::unique_ptr<T[]> NewZeroed(uint32_t uCount) {
  // The nothrow form answers null when memory runs out instead of throwing, and the empty
  // parentheses at the end make the elements value-initialised. Without them, elements of a plain
  // type would start with undefined contents.
  return std::unique_ptr<T[]>(new (std::nothrow) T[uCount]());
}
}  // namespace XSpriteSetDetail

// Allocates the four queues at their fixed capacities and answers whether all of them exist. It
// may be called again: each new queue replaces and frees the old one, so earlier entries are lost
// and pointers into them go stale.
bool XDamageGeomSet::CreateQueues() {
  using XSpriteSetDetail::NewZeroed;
  m_SubmissionQueue = NewZeroed<XDamageSubmission>(kMaxSubmissions);
  m_BlastQueue = NewZeroed<XDamageBlastEntry>(kMaxBlasts);
  m_OmgQueue = NewZeroed<XDamageOmgEntry>(kMaxOmg);
  m_GirderQueue = NewZeroed<XDamageGirderEntry>(kMaxGirders);
  // The asserts name the queue that failed. The result does not depend on them, as the same four
  // pointers are tested again below.
  QEB_ASSERT(m_SubmissionQueue != nullptr && "pSubmissionQueue != NULL");
  QEB_ASSERT(m_BlastQueue != nullptr && "pBlastQueue != NULL");
  QEB_ASSERT(m_OmgQueue != nullptr && "pOMGQueue != NULL");
  QEB_ASSERT(m_GirderQueue != nullptr && "pGirderQueue != NULL");
  // Runs before the outcome is known, so the counts are zero on success and on failure alike and
  // cannot refer to entries of replaced queues.
  ResetQueues();
  if (m_SubmissionQueue != nullptr && m_BlastQueue != nullptr && m_OmgQueue != nullptr &&
      m_GirderQueue != nullptr)
    return true;
  // One missing queue makes the whole set unusable, so the common submission list is given up. The
  // other queues that did get memory stay owned by their members until the next call or the
  // object's end.
  m_SubmissionQueue.reset();
  return false;
}

// Starts a new round without freeing or clearing storage: old entries remain in memory and are
// overwritten by later appends. All four counts must drop together, because the submission list
// holds indices into the other three queues. Resetting only the blast count, for example, would
// leave submissions that name blasts no longer counted.
void XDamageGeomSet::ResetQueues() {
  m_SubmissionQueueCount = 0;
  m_SubmissionQueueCountOMG = 0;
  m_SubmissionQueueCountBLAST = 0;
  m_SubmissionQueueCountGIRDER = 0;
}

// An entry needs space in two places, the common submission list and the queue of its kind, and
// this tests both before anything is written. The append methods depend on it, since neither they
// nor Submit check a bound themselves.
bool XDamageGeomSet::HasRoomFor(uint32_t uKind) const {
  // The common limit comes first and applies to every kind: once the submission list is full, a
  // blast is refused even if the blast queue is empty.
  if (!HasQueues() || m_SubmissionQueueCount >= kMaxSubmissions) return false;
  switch (uKind) {
    case eDamageBlast:
      return m_SubmissionQueueCountBLAST < kMaxBlasts;
    case eDamageOmg:
      return m_SubmissionQueueCountOMG < kMaxOmg;
    case eDamageGirder:
      return m_SubmissionQueueCountGIRDER < kMaxGirders;
    // A kind that has no queue never has room, so an unknown value is turned away here.
    default:
      return false;
  }
}

// Records which queue an entry went to and its index there. Appending a blast, a girder and
// another blast gives (blast, 0), (girder, 0), (blast, 1), so walking this list restores the order
// of the calls across the separate queues. HasRoomFor must have answered true beforehand.
bool XDamageGeomSet::Submit(uint32_t uKind, uint32_t uIndex) {
  m_SubmissionQueue[m_SubmissionQueueCount++] = XDamageSubmission{uKind, uIndex};
  // The constant result lets the append methods return this call directly as their own success.
  return true;
}

// Answers false and changes nothing when there is no room; otherwise the entry is copied into the
// queue.
bool XDamageGeomSet::AppendBlast(const XDamageBlastEntry& entry) {
  if (!HasRoomFor(eDamageBlast)) return false;
  m_BlastQueue[m_SubmissionQueueCountBLAST] = entry;
  // The postfix increment passes on the index just written. With two blasts queued, the entry goes
  // to slot 2, Submit receives 2, and the count is already 3 when Submit runs. A prefix increment
  // would record a slot that has not been filled.
  return Submit(eDamageBlast, m_SubmissionQueueCountBLAST++);
}

// Same steps as for a blast, with its own queue and count. A full queue of this kind does not keep
// the other kinds from being appended.
bool XDamageGeomSet::AppendOmg(const XDamageOmgEntry& entry) {
  if (!HasRoomFor(eDamageOmg)) return false;
  m_OmgQueue[m_SubmissionQueueCountOMG] = entry;
  // The kind and the count must belong to the queue written in the line above, as the pair is the
  // sole link from the submission list to the entry.
  return Submit(eDamageOmg, m_SubmissionQueueCountOMG++);
}

// Copies the entry into the damage set's own girder queue. This is separate from the girders held
// by XGirderGeomSet, which SetGirders fills.
bool XDamageGeomSet::AppendGirder(const XDamageGirderEntry& entry) {
  if (!HasRoomFor(eDamageGirder)) return false;
  m_GirderQueue[m_SubmissionQueueCountGIRDER] = entry;
  return Submit(eDamageGirder, m_SubmissionQueueCountGIRDER++);
}

// Allocates both girder arrays at full capacity, so that SetGirders never has to allocate. As with
// the damage queues, calling it again drops the earlier contents.
bool XGirderGeomSet::CreateArrays() {
  m_Girders = XSpriteSetDetail::NewZeroed<XGirderDesc>(kMaxGirders);
  m_FinalUVMultipliers = XSpriteSetDetail::NewZeroed<XVector2f>(kMaxGirders);
  QEB_ASSERT(m_Girders != nullptr && "pGirders != NULL");
  QEB_ASSERT(m_FinalUVMultipliers != nullptr && "m_pFinalUVMultipliers != NULL");
  // Set whether or not the allocation worked, so a failed call never leaves a count that refers to
  // girders already freed.
  m_GirdersCount = 0;
  if (m_Girders != nullptr && m_FinalUVMultipliers != nullptr) return true;
  // With one of the two arrays missing, the descriptions are released and the caller is told of
  // the failure.
  m_Girders.reset();
  return false;
}

// Replaces the whole list and does not add to it. If five girders are held and two are passed,
// slots 0 and 1 are overwritten, slots 2 to 4 keep their old contents, and the count of 2 puts
// them out of use. A count of zero empties the list without reading pGirders.
void XGirderGeomSet::SetGirders(const XGirderDesc* pGirders, uint32_t uCount) {
  // Without arrays the call is ignored and the count stays as it was.
  if (!HasArrays()) return;
  // Girders beyond the capacity are dropped without notice, the first ones being kept. The limit
  // has to be applied before the loop, which would otherwise write past the end of the array.
  if (uCount > kMaxGirders) uCount = kMaxGirders;
  for (uint32_t i = 0; i < uCount; ++i) m_Girders[i] = pGirders[i];
  // The count is written after the copy and holds the limited value, so a caller can compare it
  // with the number passed in to see whether girders were dropped. The member is signed, hence the
  // cast.
  m_GirdersCount = static_cast<int32_t>(uCount);
}

#undef XS_SPRITE_RUNTIME
#undef XS_RUNTIME_U32
#undef XS_GRADIENT
