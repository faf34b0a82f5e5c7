// XInterleaveGeometryAction turns the geometry sets of shapes into
// interleaved sets: one record per vertex holding its skin weights, texture
// coordinates, colour, normal and position side by side, each attribute's
// format recorded in the set (target 9 converts; any other target leaves
// the graph alone). The record holds the vertices in the source's order:
// indices and strip or fan lengths are not carried. The source geometry is
// left unchanged; the shape takes the new set.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XContainer;
class XGeoSet;
class XInterleavedGeoSet;

inline constexpr GUID CLSID_XInterleaveGeometryAction = {
    0x0AAE0EA4, 0x2CCF, 0x423D, {0x87, 0xE9, 0x15, 0xF3, 0xBF, 0x51, 0x71, 0x98}};

class XInterleaveGeometryAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // Eight weights a vertex, for at most 8,192 palette-weighted vertices.
  static constexpr uint32_t kMaxPSPWeights = 8;
  static constexpr uint32_t kMaxWeightSetLen = 65536;

  ~XInterleaveGeometryAction() override;
  // The weight table lives from Start to Finish of one application.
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
  HRESULT SetStripped(uint8_t bOn) {
    m_bStripped = bOn;
    return S_OK;
  }
  HRESULT SetInterleaveNormals(uint8_t bOn) {
    m_bNormals = bOn;
    return S_OK;
  }
  HRESULT SetConstantColor() {
    m_bConstantColor = 1;
    return S_OK;
  }
  HRESULT SetInterleaveTexCoords(uint8_t bOn) {
    m_bTexCoords = bOn;
    return S_OK;
  }

  // Fills the interleaved set from the source; E_FAIL (with the report)
  // leaves the shape's geometry as it was.
  HRESULT Convert(XGeoSet* pSource, XInterleavedGeoSet* pResult);

  IXUnknown* m_pGraphFilter = nullptr;  // counted
  int32_t m_iTarget = 0;
  uint8_t m_bConstantColor = 0;
  uint8_t m_bStripped = 0;
  uint8_t m_bNormals = 0;
  uint8_t m_bTexCoords = 0;
  std::vector<float> m_WeightTable;  // this application's temporary weights
};

void XSAux_RegisterInterleaveGeometryMethods();
