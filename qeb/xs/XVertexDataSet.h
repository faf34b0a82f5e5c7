// Vertex data sets (positions, normals, binormals, tangents, colours and
// texture coordinates, each in several component forms) and index sets:
// the per-vertex and per-index arrays that geometry sets refer to. The
// family is declared together because its members differ only in the
// element type of their one array.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

class QebArray;

class XVertexDataSet : public XContainer {
  XCTR_DECLARE_CONTAINER(XVertexDataSet)
 public:
  // The draw back-end's handles of the uploaded data (never stored).
  int32_t m_SlHandle = -1;
  int32_t m_VbHandle = 0;
};

// The family bases: geometry sets require one of these kinds.
#define XS_DECLARE_EMPTY_SET(T, Base) \
  class T : public Base {             \
    XCTR_DECLARE_CONTAINER(T)         \
  };
XS_DECLARE_EMPTY_SET(XCoordSet, XVertexDataSet)
XS_DECLARE_EMPTY_SET(XNormalSet, XVertexDataSet)
XS_DECLARE_EMPTY_SET(XBinormalSet, XVertexDataSet)
XS_DECLARE_EMPTY_SET(XTangentSet, XVertexDataSet)
XS_DECLARE_EMPTY_SET(XColorSet, XVertexDataSet)
XS_DECLARE_EMPTY_SET(XTexCoordSet, XVertexDataSet)

// A set with one bulk array (field 2); the member is named after the field.
#define XS_DECLARE_ARRAY_SET(T, Base, Member) \
  class T : public Base {                     \
    XCTR_DECLARE_CONTAINER(T)                 \
   public:                                    \
    QebArray* Member = nullptr;               \
  };
XS_DECLARE_ARRAY_SET(XCoord3fSet, XCoordSet, m_Coord)
XS_DECLARE_ARRAY_SET(XCoord3sSet, XCoordSet, m_Coord)
XS_DECLARE_ARRAY_SET(XCoord4sSet, XCoordSet, m_Coord)
XS_DECLARE_ARRAY_SET(XNormal3bSet, XNormalSet, m_Normal)
XS_DECLARE_ARRAY_SET(XNormal3fSet, XNormalSet, m_Normal)
XS_DECLARE_ARRAY_SET(XNormal3sSet, XNormalSet, m_Normal)
XS_DECLARE_ARRAY_SET(XNormal4bSet, XNormalSet, m_Normal)
XS_DECLARE_ARRAY_SET(XNormal4fSet, XNormalSet, m_Normal)
XS_DECLARE_ARRAY_SET(XBinormal3bSet, XBinormalSet, m_Normal)
XS_DECLARE_ARRAY_SET(XBinormal3fSet, XBinormalSet, m_Normal)
XS_DECLARE_ARRAY_SET(XBinormal3sSet, XBinormalSet, m_Normal)
XS_DECLARE_ARRAY_SET(XBinormal4bSet, XBinormalSet, m_Normal)
XS_DECLARE_ARRAY_SET(XBinormal4fSet, XBinormalSet, m_Normal)
XS_DECLARE_ARRAY_SET(XTangent3bSet, XTangentSet, m_Normal)
XS_DECLARE_ARRAY_SET(XTangent3fSet, XTangentSet, m_Normal)
XS_DECLARE_ARRAY_SET(XTangent3sSet, XTangentSet, m_Normal)
XS_DECLARE_ARRAY_SET(XTangent4bSet, XTangentSet, m_Normal)
XS_DECLARE_ARRAY_SET(XTangent4fSet, XTangentSet, m_Normal)
XS_DECLARE_ARRAY_SET(XColor4ubSet, XColorSet, m_Color)
XS_DECLARE_ARRAY_SET(XColor4fSet, XColorSet, m_Color)
XS_DECLARE_ARRAY_SET(XColor4444Set, XColorSet, m_Color)
XS_DECLARE_ARRAY_SET(XTexCoord2fSet, XTexCoordSet, m_TexCoord)
XS_DECLARE_ARRAY_SET(XTexCoord2sSet, XTexCoordSet, m_TexCoord)
XS_DECLARE_ARRAY_SET(XTexCoord3fSet, XTexCoordSet, m_TexCoord)
XS_DECLARE_ARRAY_SET(XTexCoord4sSet, XTexCoordSet, m_TexCoord)
#undef XS_DECLARE_ARRAY_SET
#undef XS_DECLARE_EMPTY_SET

class XCoord4fSet : public XCoordSet {
  XCTR_DECLARE_CONTAINER(XCoord4fSet)
 public:
  QebArray* m_Coord = nullptr;
  QebArray* m_Skinned = nullptr;  // positions after skinning (never stored)
};

// 16-bit positions with an offset and a scale beside them.
class XCoord3psSet : public XCoord3sSet {
  XCTR_DECLARE_CONTAINER(XCoord3psSet)
 public:
  XCoord3f m_Origin;
  XVector3f m_Scale{0.0f, 0.0f, 0.0f};
};

// 16-bit fixed-point positions: the integer over 2^FractionalBits.
class XCoord3sSet_1uScale : public XCoord3sSet {
  XCTR_DECLARE_CONTAINER(XCoord3sSet_1uScale)
 public:
  uint8_t m_FractionalBits = 0;
};

// 16-bit positions: the integer times Scale (x, y, z) times 2^-15.
class XCoord3sSet_4fScale : public XCoord3sSet {
  XCTR_DECLARE_CONTAINER(XCoord3sSet_4fScale)
 public:
  XCoord4f m_Scale;
};

class XCoord4psSet : public XCoord4sSet {
  XCTR_DECLARE_CONTAINER(XCoord4psSet)
 public:
  XCoord4f m_Origin;
  XVector4f m_Scale{0.0f, 0.0f, 0.0f, 0.0f};
};

class XNormal3sSet_1uScale : public XNormal3sSet {
  XCTR_DECLARE_CONTAINER(XNormal3sSet_1uScale)
 public:
  uint8_t m_FractionalBits = 0;
};

// One colour for every vertex.
class XConstColorSet : public XColorSet {
  XCTR_DECLARE_CONTAINER(XConstColorSet)
 public:
  XColor4f m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};

// One texture-coordinate set per layer.
class XMultiTexCoordSet : public XTexCoordSet {
  XCTR_DECLARE_CONTAINER(XMultiTexCoordSet)
 public:
  QebArray* m_TexCoordSets = nullptr;
};

class XIndexArray : public XContainer {
  XCTR_DECLARE_CONTAINER(XIndexArray)
 public:
  uint32_t m_IndexAPIHandle = 0;  // the back-end's index buffer (never stored)
  // Further back-end words that no field declares: whether the indices are
  // in the buffer, how many were put there, and the owner's resize mark (set
  // when the count changes, so that the buffer is made anew).
  enum RuntimeWord : uint32_t { kRuntimeUploaded = 0, kRuntimeUploadedCount = 1, kRuntimeResize = 2 };
  uint32_t m_aRuntime[4] = {};
};

class XIndexSet : public XIndexArray {
  XCTR_DECLARE_CONTAINER(XIndexSet)
 public:
  QebArray* m_Index = nullptr;  // 16-bit indices
};

class XIndexSet8 : public XIndexArray {
  XCTR_DECLARE_CONTAINER(XIndexSet8)
 public:
  QebArray* m_Index = nullptr;  // 8-bit indices
};

// One index array per vertex attribute.
class XMultiIndexSet : public XIndexArray {
  XCTR_DECLARE_CONTAINER(XMultiIndexSet)
 public:
  XIndexArray* m_pPositionIndices = nullptr;
  XIndexArray* m_pNormalIndices = nullptr;
  XIndexArray* m_pColorIndices = nullptr;
  XIndexArray* m_pTexCoordIndices = nullptr;
};
