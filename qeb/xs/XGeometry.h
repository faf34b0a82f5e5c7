// Geometries: what a shape draws. XGeometry carries the bounding box and
// the draw back-end's block; the geometry sets describe triangle lists,
// quads, strips and fans, plain or indexed, over vertex data sets and index
// sets; the interleaved set keeps its vertices in one described byte array;
// the shader-language set lists vertex streams and named attributes; the
// full-screen quad carries no data.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xmath/XBoundBox.h"
#include "qeb/xmath/XCoord.h"

class QebArray;
class XCoordSet;
class XNormalSet;
class XBinormalSet;
class XTangentSet;
class XColorSet;
class XTexCoordSet;
class XIndexArray;

class XGeometry : public XContainer {
  XCTR_DECLARE_CONTAINER(XGeometry)
 public:
  // The transparency mode: 0 here and in every class that keeps this.
  virtual uint32_t GetTransparencyMode() const { return 0; }

  XBoundBox m_BoundBox;        // the empty box
  int32_t m_BoundMode = 1;     // kUpdateModeDynamic
  // The draw back-end's block, which no field declares.
  struct BackEndBlock {
    uint32_t aWords[4] = {};
    uint8_t aArea[160] = {};
    uint8_t uByte = 0;
    uint8_t uUploadPending = 1;
    int32_t iApiHandle = -1;
  } m_BackEnd;
};

class XGeoSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XGeoSet)
 public:
  // Bits 1 and 2 of "Flags".
  uint32_t GetTransparencyMode() const override { return (m_Flags >> 1) & 3u; }

  uint32_t m_Flags = 0;
  uint32_t m_PrimitiveCount = 0;
  XCoordSet* m_pCoordSet = nullptr;
  XNormalSet* m_pNormalSet = nullptr;
  XBinormalSet* m_pBiNormalSet = nullptr;
  XTangentSet* m_pTangentSet = nullptr;
  XColorSet* m_pColorSet = nullptr;
  XTexCoordSet* m_pTexCoordSet = nullptr;
  XContainer* m_pWeightSet = nullptr;  // a skinning weight set
};

class XTriangleSet : public XGeoSet {
  XCTR_DECLARE_CONTAINER(XTriangleSet)
};

class XQuadSet : public XGeoSet {
  XCTR_DECLARE_CONTAINER(XQuadSet)
};

class XTriangleStripSet : public XGeoSet {
  XCTR_DECLARE_CONTAINER(XTriangleStripSet)
 public:
  QebArray* m_StripLength = nullptr;  // one length per strip
};

class XTriangleFanSet : public XGeoSet {
  XCTR_DECLARE_CONTAINER(XTriangleFanSet)
 public:
  QebArray* m_FanLength = nullptr;  // one length per fan
};

class XIndexedGeoSet : public XGeoSet {
  XCTR_DECLARE_CONTAINER(XIndexedGeoSet)
 public:
  XIndexArray* m_pIndexSet = nullptr;
};

class XIndexedTriangleSet : public XIndexedGeoSet {
  XCTR_DECLARE_CONTAINER(XIndexedTriangleSet)
};

class XIndexedQuadSet : public XIndexedGeoSet {
  XCTR_DECLARE_CONTAINER(XIndexedQuadSet)
};

class XIndexedTriangleStripSet : public XIndexedGeoSet {
  XCTR_DECLARE_CONTAINER(XIndexedTriangleStripSet)
 public:
  QebArray* m_StripLength = nullptr;
};

class XIndexedTriangleFanSet : public XIndexedGeoSet {
  XCTR_DECLARE_CONTAINER(XIndexedTriangleFanSet)
 public:
  QebArray* m_FanLength = nullptr;
};

// Vertices in one byte array: vertex i's attribute starts at byte
// i * Stride + that attribute's offset.
class XInterleavedGeoSet : public XGeoSet {
  XCTR_DECLARE_CONTAINER(XInterleavedGeoSet)
 public:
  int32_t m_CoordFormat = 0;
  int32_t m_NormalFormat = 0;
  int32_t m_ColorFormat = 0;
  int32_t m_TexCoordFormat = 0;
  int32_t m_WeightFormat = 0;
  int32_t m_Type = 0;
  uint32_t m_NumVertices = 0;
  QebArray* m_VertexData = nullptr;
  uint32_t m_InternalVertexFormat = 0;
  XCoord4f m_CoordScale;
  uint8_t m_Stride = 0;
  uint8_t m_TexCoordOffset = 0;
  uint8_t m_ColorOffset = 0;
  uint8_t m_NormalOffset = 0;
  uint8_t m_CoordOffset = 0;
};

// Vertex streams and named attributes for custom shader programs.
class XSlGeoSet : public XGeometry {
  XCTR_DECLARE_CONTAINER(XSlGeoSet)
 public:
  uint32_t m_Flags = 0;
  uint32_t m_PrimitiveCount = 0;
  QebArray* m_VertexData = nullptr;
  XIndexArray* m_pIndexSet = nullptr;
  QebArray* m_Attributes = nullptr;
  QebArray* m_StripLength = nullptr;
  int32_t m_Type = 0;
};

class XFullScreenQuad : public XGeometry {
  XCTR_DECLARE_CONTAINER(XFullScreenQuad)
};
