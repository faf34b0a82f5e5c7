/*
 * Describes the skinning classes to the container system: each field table pairs a member with its
 * stored name and element type, and the definition after it names the base class. A derived class
 * therefore lists only what it adds, as XPaletteWeightSet does with its indices on top of the
 * weights that XWeightSet describes.
 */
#include "qeb/xs/XSkin.h"

#include "qeb/xs/XSClassFamily.h"

// The type tag of an entry has to fit the member or array elements it describes. Parent joints are
// Uint8, so a parent number lies in 0 to 255, while the bone indices of the two XPS2 sets are
// Uint16. In XSkin, "Visible" is marked from version 2, the number its class definition also ends
// with, and its default of 1 matches the member's initial value in the header; the 0xFFFFFFFF of
// "LastFrameProcessed" matches in the same way.
XS_FIELDS(XBone, XS_MATH(XBone, m_PoseMatrix, "PoseMatrix", Matrix4f), XS_MATH(XBone, m_Transform, "Transform", Matrix4f),
          XS_BOOL(XBone, m_Affine, "Affine"))
XS_DEFINE_CONTAINER(XBone, XInteriorNode, kCategoryContainer, 0)

XS_FIELDS(XSkeleton, XS_MATH_ARRAY(XSkeleton, m_JointTransforms, "JointTransforms", Matrix4f, 0x09),
          XS_PRIM_ARRAY(XSkeleton, m_ParentTransforms, "ParentTransforms", Uint8, 0x09),
          XS_PRIM_ARRAY(XSkeleton, m_JointNames, "JointNames", String, 0x09),
          XS_MATH_ARRAY(XSkeleton, m_PoseMatrices, "PoseMatrices", Matrix4f, 0x09),
          XS_MATH_ARRAY(XSkeleton, m_Transforms, "Transforms", Matrix4f, 0x09))
XS_DEFINE_CONTAINER(XSkeleton, XNode, kCategoryContainer, 0)

XS_FIELDS(XSkin, XS_REF(XSkin, m_Skeleton, "Skeleton", "XNode"),
          XSFromVersion(XSWithDefault(XS_PRIM(XSkin, m_Visible, "Visible", Uint8), 1), 2),
          XSWithDefault(XS_TRANSIENT(XSkin, m_LastFrameProcessed, "LastFrameProcessed", Uint32), 0xFFFFFFFFu))
XS_DEFINE_CONTAINER(XSkin, XInteriorNode, kCategoryContainer, 2)

XS_FIELDS(XSkinShape, XS_REF_ARRAY(XSkinShape, m_Bones, "Bones", "XBone"))
XS_DEFINE_CONTAINER(XSkinShape, XShape, kCategoryContainer, 0)

XS_FIELDS(XWeightSet, XS_PRIM(XWeightSet, m_WeightCount, "WeightCount", Uint16),
          XS_PRIM_ARRAY(XWeightSet, m_Weight, "Weight", Float32, 0x09))
XS_DEFINE_CONTAINER(XWeightSet, XVertexDataSet, kCategoryContainer, 0)

XS_FIELDS(XPaletteWeightSet, XS_PRIM_ARRAY(XPaletteWeightSet, m_Indices, "Indices", Uint8, 0x49),
          XS_TRANSIENT(XPaletteWeightSet, m_SlIndexHandle, "SlIndexHandle", Int32),
          XS_TRANSIENT(XPaletteWeightSet, m_SlWeightHandle, "SlWeightHandle", Int32))
XS_DEFINE_CONTAINER(XPaletteWeightSet, XWeightSet, kCategoryContainer, 0)

XS_FIELDS(XNgcSkinCoordSet, XS_PRIM_ARRAY(XNgcSkinCoordSet, m_Coord, "Coord", Float32, 0x49))
XS_DEFINE_CONTAINER(XNgcSkinCoordSet, XCoordSet, kCategoryContainer, 0)

XS_FIELDS(XPS2SkinnedTriSet, XS_PRIM_ARRAY(XPS2SkinnedTriSet, m_BoneIndices, "BoneIndices", Uint16, 0x09))
XS_DEFINE_CONTAINER(XPS2SkinnedTriSet, XGeoSet, kCategoryContainer, 0)

XS_FIELDS(XPS2SkinnedTriStripSet, XS_PRIM_ARRAY(XPS2SkinnedTriStripSet, m_BoneIndices, "BoneIndices", Uint16, 0x09),
          XS_PRIM_ARRAY(XPS2SkinnedTriStripSet, m_StripLength, "StripLength", Uint16, 0x09))
XS_DEFINE_CONTAINER(XPS2SkinnedTriStripSet, XGeoSet, kCategoryContainer, 0)
