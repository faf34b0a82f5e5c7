/*
 * Builds the field tables and class objects for the geometry containers declared in the header.
 * Each class has a field list, or XS_NO_FIELDS, followed by an XS_DEFINE_CONTAINER naming its
 * base, so a list holds just what the class adds: an XIndexedTriangleStripSet lists its strip
 * lengths and inherits the members listed for XIndexedGeoSet, XGeoSet and XGeometry. References
 * give their target class as text, so the forward declarations in the header are enough here. The
 * code is declarative, and its one order rule is that the enum name tables stand before the two
 * field lists that use them.
 */
#include "qeb/xs/XGeometry.h"

#include "qeb/xs/XSClassFamily.h"

// In this list and those below, the last argument of XS_DEFINE_CONTAINER equals the highest
// XSFromVersion number in the fields: 2 for XGeoSet and XSlGeoSet, 0 where no field has one. Enum
// defaults repeat the member initialisers, 1 for m_BoundMode, so change both together. XSlGeoSet
// derives from XGeometry, not XGeoSet, and lists its own Flags and PrimitiveCount; the indexed
// strip and fan sets list their own length arrays. In XInterleavedGeoSet the stride and offsets
// are Uint8, so a stride is at most 255 bytes: with stride 32 and normal offset 12, vertex 2's
// normal starts at byte 76.
XS_FIELDS(XGeometry,
          XS_MATH(XGeometry, m_BoundBox, "BoundBox", BoundBox),
          XS_ENUM(XGeometry, m_BoundMode, "BoundMode", g_XSUpdateModeType, 1))
XS_DEFINE_CONTAINER(XGeometry, XContainer, kCategoryContainer, 0)

XS_FIELDS(XGeoSet,
          XS_PRIM(XGeoSet, m_Flags, "Flags", Uint32),
          XS_PRIM(XGeoSet, m_PrimitiveCount, "PrimitiveCount", Uint32),
          XS_REF(XGeoSet, m_pCoordSet, "CoordSet", "XCoordSet"),
          XS_REF(XGeoSet, m_pNormalSet, "NormalSet", "XNormalSet"),
          XSFromVersion(XS_REF(XGeoSet, m_pBiNormalSet, "BiNormalSet", "XBinormalSet"), 2),
          XSFromVersion(XS_REF(XGeoSet, m_pTangentSet, "TangentSet", "XTangentSet"), 2),
          XS_REF(XGeoSet, m_pColorSet, "ColorSet", "XColorSet"),
          XS_REF(XGeoSet, m_pTexCoordSet, "TexCoordSet", "XTexCoordSet"),
          XS_REF(XGeoSet, m_pWeightSet, "WeightSet", "XWeightSet"))
XS_DEFINE_CONTAINER(XGeoSet, XGeometry, kCategoryContainer, 2)

XS_NO_FIELDS(XTriangleSet)
XS_DEFINE_CONTAINER(XTriangleSet, XGeoSet, kCategoryContainer, 0)

XS_NO_FIELDS(XQuadSet)
XS_DEFINE_CONTAINER(XQuadSet, XGeoSet, kCategoryContainer, 0)

XS_FIELDS(XTriangleStripSet, XS_PRIM_ARRAY(XTriangleStripSet, m_StripLength, "StripLength", Uint16, 0x09))
XS_DEFINE_CONTAINER(XTriangleStripSet, XGeoSet, kCategoryContainer, 0)

XS_FIELDS(XTriangleFanSet, XS_PRIM_ARRAY(XTriangleFanSet, m_FanLength, "FanLength", Uint16, 0x09))
XS_DEFINE_CONTAINER(XTriangleFanSet, XGeoSet, kCategoryContainer, 0)

XS_FIELDS(XIndexedGeoSet, XS_REF(XIndexedGeoSet, m_pIndexSet, "IndexSet", "XIndexArray"))
XS_DEFINE_CONTAINER(XIndexedGeoSet, XGeoSet, kCategoryContainer, 0)

XS_NO_FIELDS(XIndexedTriangleSet)
XS_DEFINE_CONTAINER(XIndexedTriangleSet, XIndexedGeoSet, kCategoryContainer, 0)

XS_NO_FIELDS(XIndexedQuadSet)
XS_DEFINE_CONTAINER(XIndexedQuadSet, XIndexedGeoSet, kCategoryContainer, 0)

XS_FIELDS(XIndexedTriangleStripSet,
          XS_PRIM_ARRAY(XIndexedTriangleStripSet, m_StripLength, "StripLength", Uint16, 0x09))
XS_DEFINE_CONTAINER(XIndexedTriangleStripSet, XIndexedGeoSet, kCategoryContainer, 0)

XS_FIELDS(XIndexedTriangleFanSet, XS_PRIM_ARRAY(XIndexedTriangleFanSet, m_FanLength, "FanLength", Uint16, 0x09))
XS_DEFINE_CONTAINER(XIndexedTriangleFanSet, XIndexedGeoSet, kCategoryContainer, 0)

XS_ENUM_TYPE(s_XGeometryCoordFormat, "CoordFormatEnum", "kCoordInvalid", "kCoord3f", "kCoord3s", "kCoord3s_4fScale",
             "kCoord3s_1uScale")
XS_ENUM_TYPE(s_XGeometryNormalFormat, "NormalFormatEnum", "kNormalInvalid", "kNormal3f", "kNormal3s",
             "kNormal3s_1uScale", "kNormal3b", "kNormal4f", "kNormal4b")
XS_ENUM_TYPE(s_XGeometryColorFormat, "ColorFormatEnum", "kColorInvalid", "kColor4ub", "kColor4f", "kColor4444",
             "kConstColor")
XS_ENUM_TYPE(s_XGeometryTexCoordFormat, "TexCoordFormatEnum", "kTexCoordInvalid", "kTexCoordMulti", "kTexCoord2f",
             "kTexCoord3f", "kTexCoord2s", "kTexCoord4s", "kTexCoord2b")
XS_ENUM_TYPE(s_XGeometryWeightFormat, "WeightFormatEnum", "kWeightInvalid", "kWeight", "kPaletteWeight")
XS_ENUM_TYPE(s_XGeometryInterleavedType, "InterleavedGeomEnum", "kIntGeoType_Normal", "kIntGeoType_Stripped",
             "kIntGeoType_Rectangles")
XS_ENUM_TYPE(s_XGeometrySlGeoSetType, "SlGeoSetEnum", "kSlGeoType_IndexedTriagles",
             "kSlGeoType_IndexedTriangleStrip")

XS_FIELDS(XInterleavedGeoSet,
          XS_ENUM(XInterleavedGeoSet, m_CoordFormat, "CoordFormat", s_XGeometryCoordFormat, 0),
          XS_ENUM(XInterleavedGeoSet, m_NormalFormat, "NormalFormat", s_XGeometryNormalFormat, 0),
          XS_ENUM(XInterleavedGeoSet, m_ColorFormat, "ColorFormat", s_XGeometryColorFormat, 0),
          XS_ENUM(XInterleavedGeoSet, m_TexCoordFormat, "TexCoordFormat", s_XGeometryTexCoordFormat, 0),
          XS_ENUM(XInterleavedGeoSet, m_WeightFormat, "WeightFormat", s_XGeometryWeightFormat, 0),
          XS_ENUM(XInterleavedGeoSet, m_Type, "Type", s_XGeometryInterleavedType, 0),
          XS_PRIM(XInterleavedGeoSet, m_NumVertices, "NumVertices", Uint32),
          XS_PRIM_ARRAY(XInterleavedGeoSet, m_VertexData, "VertexData", Uint8, 0x09),
          XS_PRIM(XInterleavedGeoSet, m_InternalVertexFormat, "InternalVertexFormat", Uint32),
          XS_MATH(XInterleavedGeoSet, m_CoordScale, "CoordScale", Coord4f),
          XS_PRIM(XInterleavedGeoSet, m_Stride, "Stride", Uint8),
          XS_PRIM(XInterleavedGeoSet, m_TexCoordOffset, "TexCoordOffset", Uint8),
          XS_PRIM(XInterleavedGeoSet, m_ColorOffset, "ColorOffset", Uint8),
          XS_PRIM(XInterleavedGeoSet, m_NormalOffset, "NormalOffset", Uint8),
          XS_PRIM(XInterleavedGeoSet, m_CoordOffset, "CoordOffset", Uint8))
XS_DEFINE_CONTAINER(XInterleavedGeoSet, XGeoSet, kCategoryContainer, 0)

XS_FIELDS(XSlGeoSet,
          XS_PRIM(XSlGeoSet, m_Flags, "Flags", Uint32),
          XS_PRIM(XSlGeoSet, m_PrimitiveCount, "PrimitiveCount", Uint32),
          XS_REF_ARRAY(XSlGeoSet, m_VertexData, "VertexData", "XVertexDataSet"),
          XS_REF(XSlGeoSet, m_pIndexSet, "IndexSet", "XIndexArray"),
          XS_REF_ARRAY(XSlGeoSet, m_Attributes, "Attributes", "XNamedAttribute"),
          XSFromVersion(XS_PRIM_ARRAY(XSlGeoSet, m_StripLength, "StripLength", Uint16, 0x09), 2),
          XSFromVersion(XS_ENUM(XSlGeoSet, m_Type, "Type", s_XGeometrySlGeoSetType, 0), 2))
XS_DEFINE_CONTAINER(XSlGeoSet, XGeometry, kCategoryContainer, 2)

XS_NO_FIELDS(XFullScreenQuad)
XS_DEFINE_CONTAINER(XFullScreenQuad, XGeometry, kCategoryContainer, 0)
