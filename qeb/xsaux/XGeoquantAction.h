// XGeoquantAction shrinks vertex data for a target renderer: float
// positions, normals and texture coordinates become 16-bit forms and 8-bit
// colours 4 bits a channel, each form chosen by the target (3, 4, 5, 9 and
// 10 have conversions). Platform shapes have their named float streams
// rewritten as 16-bit integers, and their shader is handed the steps and
// offsets that undo it ("deQuantValues", "deQuantValues2"). Geometry sets
// are rewritten in place: the converted sets replace the float ones.
#pragma once

#include <cstdint>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XContainer;

inline constexpr GUID CLSID_XGeoquantAction = {
    0x6B47B527, 0xAC45, 0x4CAC, {0x8F, 0x5E, 0x34, 0xF8, 0x8B, 0x18, 0xDC, 0x88}};

class XGeoquantAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // The kinds of pending result, one per geometry-set slot.
  enum Pending : uint32_t { kPendingCoord, kPendingColor, kPendingNormal, kPendingTexCoord, kPendingCount };

  ~XGeoquantAction() override;
  HRESULT Start(XContainer* pRoot) override;
  HRESULT Finish(XContainer* pRoot) override;

  // Kept for the caller; the methods do not consult it.
  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }
  HRESULT SetTarget(int32_t iTarget) {
    m_iTarget = iTarget;
    return S_OK;
  }
  int32_t GetTarget() const { return m_iTarget; }

  // -- Used by the methods --
  // The converted set of a source (one reference taken), replacing the
  // pending one of its kind.
  void SetPending(Pending eKind, XContainer* pSource, XContainer* pResult);
  void ReleasePending(Pending eKind);

  IXUnknown* m_pGraphFilter = nullptr;                // counted
  XContainer* m_apPending[kPendingCount] = {};        // counted
  const XContainer* m_apPendingSource[kPendingCount] = {};  // the set each was made from
  int32_t m_iTarget = 0;
};

// The centre rule and the forced-range quantiser shared by the conversions
// and the platform streams: n elements of d components (1 to 4) to 16-bit
// integers, with the per-component step and offset (v ~ q * step + offset).
// A forced range (fForcedMin < fForcedMax) takes its bounds for every
// component and clamps values to them. False, with the report, for no
// elements or a dimension outside 1 to 4.
bool XGeoquantQuantise(const float* pIn, uint32_t nIn, uint32_t nDimensions, int16_t* pOut, float* pStep,
                       float* pOffset, float fForcedMin, float fForcedMax);

void XSAux_RegisterGeoquantMethods();
