// XMeshBuilder turns loose polygons into indexed geometry. A producer sets
// the current normal, colour, texture coordinates and weights and adds
// vertex positions between BeginPolygon and EndPolygon (or streams
// triangles through IXGeometryInputStream); BuildGeometry then welds equal
// vertices and emits indexed triangle or triangle-fan sets, opaque polygons
// apart from translucent ones. Used on one thread at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xs/IXGeometryInputStream.h"

class XGeoSet;
class XIndexedGeoSet;

inline constexpr GUID CLSID_XMeshBuilder = {
    0x4C11C459, 0xB9B0, 0x4C4C, {0x99, 0x1D, 0x30, 0x85, 0x02, 0x28, 0x2E, 0xAC}};
inline constexpr GUID IID_IXMeshBuilder = {
    0x46894BF9, 0x31DB, 0x406D, {0xBC, 0xDF, 0xD0, 0x50, 0xE2, 0x80, 0x4D, 0xAB}};

class IXMeshBuilder : public IXTypedObject {
 public:
  virtual int32_t BuildGeometry() = 0;
  virtual int32_t GetGeometryCount() = 0;
  virtual XGeoSet* GetGeometry(int32_t iIndex, bool* pbTranslucent) = 0;
  virtual HRESULT ResetSettings() = 0;
  virtual HRESULT Clear() = 0;
  virtual int32_t GetPolygonCount() = 0;
  virtual HRESULT EnableAttribute(uint32_t uBit) = 0;
  virtual HRESULT DisableAttribute(uint32_t uBit) = 0;
  virtual bool IsAttributeEnabled(uint32_t uBit) = 0;
  virtual HRESULT SetOutputOption(uint32_t uBit) = 0;
  virtual HRESULT ClearOutputOption(uint32_t uBit) = 0;
  virtual bool TestOutputOption(uint32_t uBit) = 0;
  virtual HRESULT SetOutputMode(int32_t iMode) = 0;
  virtual HRESULT SetSingleGroup(int32_t iSingle) = 0;
  virtual HRESULT SetWeightCount(uint32_t uCount) = 0;
  virtual HRESULT BeginPolygon() = 0;
  virtual HRESULT EndPolygon() = 0;
  virtual HRESULT SetNormal(float x, float y, float z) = 0;
  virtual HRESULT SetBinormal(float x, float y, float z) = 0;
  virtual HRESULT SetTangent(float x, float y, float z) = 0;
  virtual HRESULT SetColor(float r, float g, float b, float a) = 0;
  virtual HRESULT SetTexCoord(float u, float v, int32_t iUnit) = 0;
  virtual HRESULT SetWeights(const float* pValues, uint32_t uCount) = 0;
  virtual HRESULT AddVertex(float x, float y, float z) = 0;
  virtual HRESULT SetPositionTolerance(float f) = 0;
  virtual HRESULT SetNormalTolerance(float f) = 0;
  virtual HRESULT SetColorTolerance(float f) = 0;
  virtual HRESULT SetWeightTolerance(float f) = 0;
  virtual HRESULT SetTexCoordTolerance(float f) = 0;
  virtual HRESULT SetWeightList(std::vector<float> weights) = 0;
};

class XMeshBuilder : public QebObject<IXMeshBuilder, QEB::OnHeap>, public IXGeometryInputStream {
  QEB_DECLARE_CLASS(XMeshBuilder)
  QEB_BEGIN_INTERFACE_MAP(XMeshBuilder)
  QEB_INTERFACE_ENTRY(IID_IXMeshBuilder, IXMeshBuilder)
  QEB_INTERFACE_ENTRY(IID_IXGeometryInputStream, IXGeometryInputStream)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXMeshBuilder)
  QEB_END_INTERFACE_MAP()

 public:
  enum State : int32_t { kStateInitial = 0, kStateIdle = 1, kStatePolygon = 2 };
  static constexpr int32_t kTU = 2;
  static constexpr int32_t kBucketCount = 256;
  // Indices are 16-bit: an output holds at most this many vertices, and a
  // polygon that would pass it starts a new output of the same group.
  static constexpr uint32_t kMaxOutputVertices = 65536;

  XMeshBuilder();
  ~XMeshBuilder() override;

  // Both bases answer through the builder's own count.
  uint32_t AddRef() override { return QebObject<IXMeshBuilder, QEB::OnHeap>::AddRef(); }
  uint32_t Release() override { return QebObject<IXMeshBuilder, QEB::OnHeap>::Release(); }

  int32_t BuildGeometry() override;
  int32_t GetGeometryCount() override { return static_cast<int32_t>(m_Outputs.size()); }
  // No new reference: the builder keeps it until the next build or Clear.
  XGeoSet* GetGeometry(int32_t iIndex, bool* pbTranslucent) override;
  HRESULT ResetSettings() override;
  HRESULT Clear() override;
  int32_t GetPolygonCount() override { return static_cast<int32_t>(m_Polygons.size()); }
  HRESULT EnableAttribute(uint32_t uBit) override;
  HRESULT DisableAttribute(uint32_t uBit) override;
  bool IsAttributeEnabled(uint32_t uBit) override;
  HRESULT SetOutputOption(uint32_t uBit) override;
  HRESULT ClearOutputOption(uint32_t uBit) override;
  bool TestOutputOption(uint32_t uBit) override;
  HRESULT SetOutputMode(int32_t iMode) override;
  HRESULT SetSingleGroup(int32_t iSingle) override;
  HRESULT SetWeightCount(uint32_t uCount) override;
  HRESULT BeginPolygon() override;
  HRESULT EndPolygon() override;
  HRESULT SetNormal(float x, float y, float z) override;
  HRESULT SetBinormal(float x, float y, float z) override;
  HRESULT SetTangent(float x, float y, float z) override;
  HRESULT SetColor(float r, float g, float b, float a) override;
  // A unit of 2 or more is reported and ignored.
  HRESULT SetTexCoord(float u, float v, int32_t iUnit) override;
  // A count above the weight count is reported and ignored.
  HRESULT SetWeights(const float* pValues, uint32_t uCount) override;
  HRESULT AddVertex(float x, float y, float z) override;
  // The tolerances are shared by every builder of the process.
  HRESULT SetPositionTolerance(float f) override;
  HRESULT SetNormalTolerance(float f) override;
  HRESULT SetColorTolerance(float f) override;
  HRESULT SetWeightTolerance(float f) override;
  HRESULT SetTexCoordTolerance(float f) override;
  HRESULT SetWeightList(std::vector<float> weights) override;

  // IXGeometryInputStream
  HRESULT BeginStream() override { return S_OK; }
  HRESULT DeclareAttribute(uint32_t uKind, uint32_t uIndex, uint32_t uSize) override;
  HRESULT BeginPrimitives(uint32_t uKind) override;
  HRESULT EndPrimitives() override;
  HRESULT SetAttribute(uint32_t uKind, uint32_t uIndex, const float* pData) override;
  HRESULT EmitVertex() override;

  struct Vertex {
    float aPosition[3] = {};
    float aNormal[3] = {};
    float aBinormal[3] = {};
    float aTangent[3] = {};
    float aColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float aTexCoord[kTU][2] = {};
    std::vector<float> weights;
  };
  struct Polygon {
    uint32_t uFirst = 0;
    uint32_t uCount = 0;
  };
  struct Box {
    float aMin[3];
    float aMax[3];
  };
  struct Welder {
    std::vector<Vertex> unique;
    Box box;
    float aWidth[3] = {};
    std::vector<uint32_t> aBuckets[kBucketCount];
  };

  const Box& GetBoundingBox() const { return m_Box; }
  int32_t GetState() const { return m_eState; }
  // The bucket a position's x falls in: 255 for a NaN quotient (zero width).
  static uint32_t BucketOf(const Welder& welder, float x);
  static bool VerticesEqual(const Vertex& a, const Vertex& b);

 private:
  void ReleaseOutputs();
  void ResetWelder(Welder& welder) const;
  uint32_t Weld(Welder& welder, const Vertex& v) const;
  // Emits the polygons of one list as outputs of one kind and group.
  void EmitList(const std::vector<Polygon>& list, bool bFans, bool bTranslucent);
  // Fills the output's vertex sets from the welder and files it.
  void FinishOutput(XIndexedGeoSet* pSet, const Welder& welder, bool bTranslucent);

  std::vector<Vertex> m_Vertices;
  int32_t m_eState = kStateInitial;
  uint32_t m_uAttributes = 1;
  uint32_t m_uOutputOptions = 3;
  int32_t m_iOutputMode = 0;
  int32_t m_iSingleGroup = 0;
  uint32_t m_uWeightCount = 0;
  Vertex m_Current;
  std::vector<Polygon> m_Polygons;
  Polygon m_Open;
  Box m_Box;
  std::vector<Polygon> m_Lists[2][2];  // [translucent][fans]
  std::vector<XGeoSet*> m_Outputs;     // one reference each
  std::vector<bool> m_OutputGroups;
  float m_aPending[3] = {};
  int32_t mVertexCount = 0;
};
