// XRayTraceAction answers ray queries against the triangles of a scene
// graph. Apply captures every triangle below a node in world space; CastRay
// then finds where a ray segment first meets a triangle, which shape the
// triangle came from and whether it was hit from behind. The triangles sit
// in a kd-tree that is split lazily, a node the first time a ray reaches it,
// so one action answers one query at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/IXGeometryCallback.h"

class XShape;

inline constexpr GUID CLSID_XRayTraceAction = {
    0x3F1731C0, 0xDCC7, 0x4166, {0xA4, 0x14, 0x44, 0x75, 0xBC, 0xBB, 0xA5, 0xDC}};

class XRayTraceAction : public XAction, public IXGeometryCallback {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // Face modes: front faces only; both sides; both sides tested, and a
  // query whose hit is a back face answers false.
  enum FaceMode : int32_t { kFrontOnly = 0, kBothSides = 1, kBackFaceBlocks = 2 };

  // Captures the triangles below the node (replacing earlier ones) and
  // makes the root; the extraction's code.
  HRESULT Apply(XContainer* pNode) override;

  HRESULT SetFaceMode(int32_t iMode) {
    m_FaceMode = iMode;
    return S_OK;
  }
  // The nearest hit with t in [tMin, tMax] along origin + t * direction;
  // the shape and the point are written where asked.
  bool CastRay(const float* pOrigin, const float* pDirection, float fMin, float fMax, XShape** ppHitShape,
               float* pHitPoint);

  // IXGeometryCallback
  HRESULT BeginShape(XShape* pShape) override {
    m_pCurrentShape = pShape;
    return S_OK;
  }
  HRESULT Triangle(const float* pA, const float* pB, const float* pC) override;

  struct RayTriangle {
    float m_Vertex[3][3];
    float m_Min[3];
    float m_Max[3];
    float m_Area;
    XShape* m_pShape;
    int32_t m_RayId;
    // This query's answer for the triangle, kept so that a triangle met
    // again in a later leaf counts there without a second test.
    bool m_bHit;
    bool m_bBack;
    float m_T;
  };
  struct RayNode {
    float m_Min[3];
    float m_Max[3];
    int32_t m_Kind = 3;  // 0-2 split axis, 3 not yet split, 4 leaf
    float m_Split = 0.0f;
    int32_t m_Child[2] = {-1, -1};
    std::vector<uint32_t> m_Triangles;
  };

  // Splits a node met for the first time.
  void SplitNode(uint32_t uNode);
  // The sweep of one node on one axis: true with the split when some
  // candidate was valid.
  bool Sweep(const RayNode& node, int axis, float* pSplit, float* pCost) const;
  // Tests one triangle against the current query: true with t and the
  // back-face flag.
  bool TestTriangle(RayTriangle& t, float* pT, bool* pbBack);

  std::vector<RayTriangle> m_RayTriangles;
  std::vector<RayNode> m_RayNodes;
  XShape* m_pCurrentShape = nullptr;
  float m_RayOrigin[3] = {};
  float m_RayDirection[3] = {};
  float m_RayMin = 0.0f;
  float m_RayMax = 0.0f;
  XShape** m_ppHitShape = nullptr;
  float* m_pHitPoint = nullptr;
  int32_t m_FaceMode = kBothSides;
  int32_t m_RayId = 0;
};
