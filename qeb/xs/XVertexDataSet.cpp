/*
 * Describes the vertex and index data classes to the container system: for each class, the fields
 * it adds and the base it derives from. Local macros cover the two common shapes, a class without
 * fields of its own and a class with a single bulk array, and are undefined after use. Classes
 * with scales, origins or several index lists are spelled out. A derived class lists only its
 * additions; XCoord3psSet, for instance, adds Origin and Scale to the Coord array declared by
 * XCoord3sSet. Index classes have a separate root, XIndexArray, and don't carry the vertex
 * handles.
 */
#include "qeb/xs/XVertexDataSet.h"

#include "qeb/xs/XSClassFamily.h"

namespace {
// Passed for the arrays of vertex elements and for the index arrays. Two array fields differ:
// Skinned in XCoord4fSet passes its own value, and TexCoordSets, which holds references to other
// sets, is declared by XS_REF_ARRAY without this one.
constexpr uint8_t kXVertexDataSetBulk = 0x49;     // array member, bulk data
// Used for SlHandle and VbHandle of the vertex sets and for IndexAPIHandle of the index arrays.
// These belong to the running program, not to the content, so a new handle field should carry this
// value as well.
constexpr uint8_t kXVertexDataSetRuntime = 0x0C;  // never stored
}  // namespace

// A field is tied to its member by offset, and the type information and descriptor must agree with
// that member's C++ type: here Int32 for both handles, further down Uint32 for IndexAPIHandle. A
// change of type in the class must be repeated here. The field name need not follow the class
// name: binormal and tangent sets also call their array "Normal". Equal names don't mean equal
// kinds either, as "Color" is an array in XColor4fSet but a single value in XConstColorSet.
XS_FIELDS(XVertexDataSet,
          XSFieldSpec{"SlHandle", QEB_FIELD_OFFSET(XVertexDataSet, m_SlHandle), kXVertexDataSetRuntime,
                      &XBase::Int32TypeInfo::c_Instance, &XSCreateField<XSFInt32Descriptor>},
          XSFieldSpec{"VbHandle", QEB_FIELD_OFFSET(XVertexDataSet, m_VbHandle), kXVertexDataSetRuntime,
                      &XBase::Int32TypeInfo::c_Instance, &XSCreateField<XSFInt32Descriptor>})
XS_DEFINE_CONTAINER(XVertexDataSet, XContainer, kCategoryContainer, 0)

#define XS_EMPTY_SET(T, Base) \
  XS_NO_FIELDS(T)             \
  XS_DEFINE_CONTAINER(T, Base, kCategoryContainer, 0)
XS_EMPTY_SET(XCoordSet, XVertexDataSet)
XS_EMPTY_SET(XNormalSet, XVertexDataSet)
XS_EMPTY_SET(XBinormalSet, XVertexDataSet)
XS_EMPTY_SET(XTangentSet, XVertexDataSet)
XS_EMPTY_SET(XColorSet, XVertexDataSet)
XS_EMPTY_SET(XTexCoordSet, XVertexDataSet)
#undef XS_EMPTY_SET

#define XS_ARRAY_SET(T, Base, Member, Name, Kind)                             \
  XS_FIELDS(T, XS_MATH_ARRAY(T, Member, Name, Kind, kXVertexDataSetBulk))     \
  XS_DEFINE_CONTAINER(T, Base, kCategoryContainer, 0)
XS_ARRAY_SET(XCoord3fSet, XCoordSet, m_Coord, "Coord", Coord3f)
XS_ARRAY_SET(XCoord3sSet, XCoordSet, m_Coord, "Coord", Coord3s)
XS_ARRAY_SET(XCoord4sSet, XCoordSet, m_Coord, "Coord", Coord4s)
XS_ARRAY_SET(XNormal3bSet, XNormalSet, m_Normal, "Normal", Normal3b)
XS_ARRAY_SET(XNormal3fSet, XNormalSet, m_Normal, "Normal", Normal3f)
XS_ARRAY_SET(XNormal3sSet, XNormalSet, m_Normal, "Normal", Normal3s)
XS_ARRAY_SET(XNormal4bSet, XNormalSet, m_Normal, "Normal", Normal4b)
XS_ARRAY_SET(XNormal4fSet, XNormalSet, m_Normal, "Normal", Normal4f)
XS_ARRAY_SET(XBinormal3bSet, XBinormalSet, m_Normal, "Normal", Normal3b)
XS_ARRAY_SET(XBinormal3fSet, XBinormalSet, m_Normal, "Normal", Normal3f)
XS_ARRAY_SET(XBinormal3sSet, XBinormalSet, m_Normal, "Normal", Normal3s)
XS_ARRAY_SET(XBinormal4bSet, XBinormalSet, m_Normal, "Normal", Normal4b)
XS_ARRAY_SET(XBinormal4fSet, XBinormalSet, m_Normal, "Normal", Normal4f)
XS_ARRAY_SET(XTangent3bSet, XTangentSet, m_Normal, "Normal", Normal3b)
XS_ARRAY_SET(XTangent3fSet, XTangentSet, m_Normal, "Normal", Normal3f)
XS_ARRAY_SET(XTangent3sSet, XTangentSet, m_Normal, "Normal", Normal3s)
XS_ARRAY_SET(XTangent4bSet, XTangentSet, m_Normal, "Normal", Normal4b)
XS_ARRAY_SET(XTangent4fSet, XTangentSet, m_Normal, "Normal", Normal4f)
XS_ARRAY_SET(XColor4ubSet, XColorSet, m_Color, "Color", Color4ub)
XS_ARRAY_SET(XColor4fSet, XColorSet, m_Color, "Color", Color4f)
XS_ARRAY_SET(XColor4444Set, XColorSet, m_Color, "Color", Color4444)
XS_ARRAY_SET(XTexCoord2fSet, XTexCoordSet, m_TexCoord, "TexCoord", Coord2f)
XS_ARRAY_SET(XTexCoord2sSet, XTexCoordSet, m_TexCoord, "TexCoord", Coord2s)
XS_ARRAY_SET(XTexCoord3fSet, XTexCoordSet, m_TexCoord, "TexCoord", Coord3f)
XS_ARRAY_SET(XTexCoord4sSet, XTexCoordSet, m_TexCoord, "TexCoord", Coord4s)
#undef XS_ARRAY_SET

XS_FIELDS(XCoord4fSet,
          XS_MATH_ARRAY(XCoord4fSet, m_Coord, "Coord", Coord4f, kXVertexDataSetBulk),
          XS_MATH_ARRAY(XCoord4fSet, m_Skinned, "Skinned", Coord4f, 0x0D))
XS_DEFINE_CONTAINER(XCoord4fSet, XCoordSet, kCategoryContainer, 0)

XS_FIELDS(XCoord3psSet,
          XS_MATH(XCoord3psSet, m_Origin, "Origin", Coord3f),
          XS_MATH(XCoord3psSet, m_Scale, "Scale", Vector3f))
XS_DEFINE_CONTAINER(XCoord3psSet, XCoord3sSet, kCategoryContainer, 0)

XS_FIELDS(XCoord3sSet_1uScale, XS_PRIM(XCoord3sSet_1uScale, m_FractionalBits, "FractionalBits", Uint8))
XS_DEFINE_CONTAINER(XCoord3sSet_1uScale, XCoord3sSet, kCategoryContainer, 0)

XS_FIELDS(XCoord3sSet_4fScale, XS_MATH(XCoord3sSet_4fScale, m_Scale, "Scale", Coord4f))
XS_DEFINE_CONTAINER(XCoord3sSet_4fScale, XCoord3sSet, kCategoryContainer, 0)

XS_FIELDS(XCoord4psSet,
          XS_MATH(XCoord4psSet, m_Origin, "Origin", Coord4f),
          XS_MATH(XCoord4psSet, m_Scale, "Scale", Vector4f))
XS_DEFINE_CONTAINER(XCoord4psSet, XCoord4sSet, kCategoryContainer, 0)

XS_FIELDS(XNormal3sSet_1uScale, XS_PRIM(XNormal3sSet_1uScale, m_FractionalBits, "FractionalBits", Uint8))
XS_DEFINE_CONTAINER(XNormal3sSet_1uScale, XNormal3sSet, kCategoryContainer, 0)

XS_FIELDS(XConstColorSet, XS_MATH(XConstColorSet, m_Color, "Color", Color4f))
XS_DEFINE_CONTAINER(XConstColorSet, XColorSet, kCategoryContainer, 0)

XS_FIELDS(XMultiTexCoordSet, XS_REF_ARRAY(XMultiTexCoordSet, m_TexCoordSets, "TexCoordSets", "XTexCoordSet"))
XS_DEFINE_CONTAINER(XMultiTexCoordSet, XTexCoordSet, kCategoryContainer, 0)

XS_FIELDS(XIndexArray, XSFieldSpec{"IndexAPIHandle", QEB_FIELD_OFFSET(XIndexArray, m_IndexAPIHandle),
                                   kXVertexDataSetRuntime, &XBase::Uint32TypeInfo::c_Instance,
                                   &XSCreateField<XSFUint32Descriptor>})
XS_DEFINE_CONTAINER(XIndexArray, XContainer, kCategoryContainer, 0)

XS_FIELDS(XIndexSet, XS_PRIM_ARRAY(XIndexSet, m_Index, "Index", Uint16, kXVertexDataSetBulk))
XS_DEFINE_CONTAINER(XIndexSet, XIndexArray, kCategoryContainer, 0)

XS_FIELDS(XIndexSet8, XS_PRIM_ARRAY(XIndexSet8, m_Index, "Index", Uint8, kXVertexDataSetBulk))
XS_DEFINE_CONTAINER(XIndexSet8, XIndexArray, kCategoryContainer, 0)

XS_FIELDS(XMultiIndexSet,
          XS_REF(XMultiIndexSet, m_pPositionIndices, "PositionIndices", "XIndexArray"),
          XS_REF(XMultiIndexSet, m_pNormalIndices, "NormalIndices", "XIndexArray"),
          XS_REF(XMultiIndexSet, m_pColorIndices, "ColorIndices", "XIndexArray"),
          XS_REF(XMultiIndexSet, m_pTexCoordIndices, "TexCoordIndices", "XIndexArray"))
XS_DEFINE_CONTAINER(XMultiIndexSet, XIndexArray, kCategoryContainer, 0)
