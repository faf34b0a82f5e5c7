// XTreeCullAction is an offline tool for static scene graphs. Applied to a
// root it captures every triangle of every shape below it in world space
// (through the extract-geometry action's stream), builds a kd-tree over the
// triangles, re-meshes each tree node through the mesh builder and makes a
// group "KD_Root_<root name>" whose core is an XTreeCullNode holding the
// flattened tree. In replace mode (the default) that group takes the place
// of the captured geometry in the source graph.
//
// Calling order: set the settings; Apply to the root (captures accumulate
// over several Applys; the last node applied to is the source root); Build
// once.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xmath/XMatrix3f.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xs/IXGeometryInputStream.h"

class XGroup;
class XInteriorNode;
class XNode;
class XShape;
class XTreeCullNode;

inline constexpr GUID CLSID_XTreeCullAction = {
    0x80A4AFDA, 0xF6E1, 0x4F3F, {0xA5, 0x73, 0xEF, 0x97, 0x13, 0xE3, 0xAD, 0x5D}};

class XTreeCullAction : public XAction, public IXGeometryInputStream {
  QEB_BEGIN_INTERFACE_MAP(XTreeCullAction)
    QEB_INTERFACE_ENTRY(IID_IXAction, IXAction)
    QEB_INTERFACE_ENTRY(IID_IXGeometryInputStream, IXGeometryInputStream)
    QEB_INTERFACE_ENTRY_CHAIN(XAction)
  QEB_END_INTERFACE_MAP()

 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // The output's arrays are 16-bit: more nodes, or more shapes in one node,
  // fail the build.
  static constexpr uint32_t kMaxOutputNodes = 65535;
  static constexpr uint32_t kMaxNodeShapes = 65535;

  XTreeCullAction();
  ~XTreeCullAction() override;

  uint32_t AddRef() override { return XAction::AddRef(); }
  uint32_t Release() override { return XAction::Release(); }

  // Identity matrices; the node becomes the source root.
  HRESULT Start(XContainer* pRoot) override;
  HRESULT Finish(XContainer*) override { return S_OK; }

  HRESULT SetMaxLeafTriangles(uint32_t u) {
    m_MaxLeafTriangles = u;
    return S_OK;
  }
  HRESULT SetStraddleTolerance(float f) {
    m_StraddleTolerance = f;
    return S_OK;
  }
  HRESULT SetAxisCostWeights(float x, float y, float z) {
    m_AxisCostWeights[0] = x;
    m_AxisCostWeights[1] = y;
    m_AxisCostWeights[2] = z;
    return S_OK;
  }
  HRESULT SetElongationThresholds(float x, float y, float z) {
    m_ElongationThresholds[0] = x;
    m_ElongationThresholds[1] = y;
    m_ElongationThresholds[2] = z;
    return S_OK;
  }
  HRESULT SetEmptySpaceThreshold(float f) {
    m_EmptySpaceThreshold = f;
    return S_OK;
  }
  HRESULT SetReplaceSource(bool b) {
    m_ReplaceSource = b;
    return S_OK;
  }
  // Builds the tree from everything captured and makes the output. Answers
  // (no reference added) the KD root group, or in replace mode the source
  // root; null, with a report, without an Apply before it or when the tree
  // does not fit the output's 16-bit arrays.
  XNode* Build();

  // IXGeometryInputStream: the captured shape's geometry.
  HRESULT BeginStream() override { return S_OK; }
  HRESULT DeclareAttribute(uint32_t uKind, uint32_t uIndex, uint32_t uSize) override;
  HRESULT BeginPrimitives(uint32_t) override { return S_OK; }
  HRESULT EndPrimitives() override { return S_OK; }
  HRESULT SetAttribute(uint32_t uKind, uint32_t uIndex, const float* pData) override;
  HRESULT EmitVertex() override;

  // Half the length of (B - A) x (C - A): the cross product in float, the
  // sum of its squares in double.
  static float TriangleArea(const float* pA, const float* pB, const float* pC);

  // Opens the capture entry that a shape's geometry fills.
  void BeginShape(XShape* pShape);

  // -- Captured data and the tree --
  struct AttributeKey {
    int32_t kind;
    uint32_t index;
    bool operator<(const AttributeKey& o) const { return kind != o.kind ? kind < o.kind : index < o.index; }
  };
  struct AttributeRecord {
    int32_t m_Size = 0;
    std::vector<float> m_Data;
  };
  struct Triangle {
    uint32_t m_Index[3];
    float m_Vertex[3][3];
    float m_Min[3];
    float m_Max[3];
    float m_Area;
    uint32_t m_ShapeIndex;
    XContainer* m_Shader;  // held through m_HeldShaders
    uint32_t m_ShapeFlags;
  };
  struct BuildNode {
    float m_Min[3];
    float m_Max[3];
    int32_t m_Axis = 3;
    float m_Split = 0.0f;
    int32_t m_Child[2] = {-1, -1};
    std::vector<uint32_t> m_NodeTriangles;
    uint32_t m_FlatIndex = 0;
    uint32_t m_FirstShape = 0;
    std::vector<QebPtr<XShape>> m_NodeShapes;
  };

  // Builds m_Nodes from the captured triangles (the first step of Build);
  // false when the tree passes kMaxOutputNodes.
  bool BuildTree();
  // The cost sweep of one node on one axis: true with the split and its cost
  // when some candidate was valid.
  bool Sweep(const BuildNode& node, int axis, float* pSplit, float* pCost) const;

  XMatrix43f m_Matrix;
  XMatrix3f m_NormalMatrix;
  std::vector<QebPtr<XShape>> m_SourceShapes;
  std::vector<Triangle> m_Triangles;
  std::vector<BuildNode> m_Nodes;
  std::vector<std::set<AttributeKey>> m_ShapeAttributeSets;
  std::map<AttributeKey, AttributeRecord> m_Attributes;
  uint32_t m_VertexCount = 0;
  uint32_t m_CornerCount = 0;
  uint32_t m_CurrentShapeIndex = 0;
  XContainer* m_CurrentShader = nullptr;
  uint32_t m_CurrentShapeFlags = 0;
  XContainer* m_pMatrixGroup = nullptr;
  uint32_t m_MinSideTriangles = 1;
  uint32_t m_MaxLeafTriangles = 256;
  float m_StraddleTolerance = 0.2f;
  bool m_ReplaceSource = true;
  float m_AxisCostWeights[3] = {1.0f, 1.0f, 1.0f};
  float m_ElongationThresholds[3] = {4.0f, 4.0f, 4.0f};
  float m_EmptySpaceThreshold = 0.5f;
  float m_BoundsMin[3] = {1e30f, 1e30f, 1e30f};
  float m_BoundsMax[3] = {-1e30f, -1e30f, -1e30f};
  QebPtr<XTreeCullNode> m_pCullNode;
  QebPtr<XGroup> m_pKdRoot;
  QebPtr<XInteriorNode> m_pSourceRoot;
  // Every captured shader, held so that the triangles' pointers stay good
  // while the source gives its shaders up.
  std::vector<QebPtr<XContainer>> m_HeldShaders;

 private:
  // Makes the node's shapes through the mesh builder; false when one node
  // would pass kMaxNodeShapes.
  bool MakeNodeMeshes(BuildNode& node, const std::map<XContainer*, uint32_t>& shaderRank);
};

void XSAux_RegisterTreeCullMethods();
