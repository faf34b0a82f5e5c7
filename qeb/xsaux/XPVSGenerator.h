// XPVSGenerator fills the visibility bits (PVS) of the XTreeCullNode of a
// "KD_Root_" group: from random points of every leaf cell it casts random
// rays at the group's own triangles, marks every node whose shapes a ray
// meets first, then derives the rows of the inner nodes. Row r, bit c (bit
// c & 7 of byte c >> 3 of the row): node c may be seen from node r.
//
// The random sequence starts once, at construction, so a second Generate
// goes on with it.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"

class XGroup;
class XRayTraceAction;
class XShape;
class XTreeCullNode;

inline constexpr GUID CLSID_XPVSGenerator = {
    0x69BA7BEF, 0xDA0D, 0x4BC1, {0x91, 0x78, 0x3B, 0x8D, 0xED, 0x74, 0x6E, 0x46}};
inline constexpr GUID IID_IXPVSGenerator = {
    0x2E5C7A41, 0x93B8, 0x4F0D, {0x8A, 0x61, 0x5B, 0x0C, 0xD2, 0x3E, 0x74, 0x19}};

// Told how far a generation has come, in per cent.
class IXPVSProgress {
 public:
  virtual ~IXPVSProgress() = default;
  virtual void Progress(float fPercent) = 0;
};

class IXPVSGenerator : public IXTypedObject {
 public:
  virtual HRESULT Generate(XGroup* pKdRoot) = 0;
  virtual HRESULT SetRayCounts(int32_t iFirst, int32_t iPerLeaf) = 0;
  virtual HRESULT SetGridSpacing(float f) = 0;
  virtual HRESULT SetDirectionDetail(int32_t i) = 0;
  virtual HRESULT SetDirectionJitter(float f) = 0;
  virtual HRESULT SetClearRows(int32_t i) = 0;
  virtual HRESULT SetProgressSink(IXPVSProgress* pSink) = 0;
};

class XPVSGenerator : public QebObject<IXPVSGenerator, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XPVSGenerator)
  QEB_BEGIN_INTERFACE_MAP(XPVSGenerator)
  QEB_INTERFACE_ENTRY(IID_IXPVSGenerator, IXPVSGenerator)
  QEB_INTERFACE_ENTRY(IID_IXTypedObject, IXPVSGenerator)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXPVSGenerator)
  QEB_END_INTERFACE_MAP()

 public:
  XPVSGenerator();
  ~XPVSGenerator() override;

  // 1 when the group's core is no XTreeCullNode (nothing done); E_FAIL when
  // the node's arrays do not describe one tree (nothing done); else fills
  // PVS and answers 0.
  HRESULT Generate(XGroup* pKdRoot) override;
  HRESULT SetRayCounts(int32_t iFirst, int32_t iPerLeaf) override {
    m_FirstRayCount = iFirst;
    m_RaysPerLeaf = iPerLeaf;
    return S_OK;
  }
  HRESULT SetGridSpacing(float f) override {
    m_GridSpacing = f;
    return S_OK;
  }
  HRESULT SetDirectionDetail(int32_t i) override {
    m_DirectionDetail = i;
    return S_OK;
  }
  HRESULT SetDirectionJitter(float f) override {
    m_DirectionJitter = f;
    return S_OK;
  }
  HRESULT SetClearRows(int32_t i) override {
    m_ClearRows = i;
    return S_OK;
  }
  HRESULT SetProgressSink(IXPVSProgress* pSink) override {
    m_pProgress = pSink;
    return S_OK;
  }

  // The next number of the generator's sequence, in [0, 0.9999999].
  float Draw();
  // True when the node's arrays agree in length and NextOutside, Axes and
  // PVS describe one tree in pre-order.
  static bool IsWellFormed(const XTreeCullNode* pNode);

  int32_t m_RandomState = 1;
  int32_t m_RandomLast = 0;
  int32_t m_RandomTable[32] = {};
  QebPtr<XRayTraceAction> m_pRayTrace;
  IXPVSProgress* m_pProgress = nullptr;  // not counted
  int32_t m_ClearRows = 1;
  int32_t m_FirstRayCount = 10000;
  int32_t m_RaysPerLeaf = 25000;
  float m_GridSpacing = 100.0f;
  int32_t m_DirectionDetail = 100;
  float m_DirectionJitter = 0.0f;
  std::map<XShape*, uint32_t> mShapeMap;
  std::set<uint32_t> m_VisibleNodes;

 private:
  void Step();
  void SampleLeaf(const float* pLo, const float* pHi);
};
