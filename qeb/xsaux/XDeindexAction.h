// XDeindexAction gives every shape whose geometry is an indexed triangle,
// strip or fan set a plain set of the same kind whose vertex data holds one
// element per index, in index order. Binormals, tangents and data sets of
// classes it does not know are not carried; the source is left unchanged.
#pragma once

#include <cstdint>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XGeoSet;
class XIndexSet;
class XMultiTexCoordSet;

inline constexpr GUID CLSID_XDeindexAction = {
    0x4CC99C0B, 0xADBC, 0x4AEB, {0xB4, 0x75, 0xBE, 0xA2, 0x1D, 0x58, 0x14, 0xF3}};

class XDeindexAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XDeindexAction() override;
  // Both drop what a previous walk left behind.
  HRESULT Start(XContainer* pRoot) override;
  HRESULT Finish(XContainer* pRoot) override;

  // Kept for the caller; the methods do not consult it.
  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }

  void ReleaseOutput();

  IXUnknown* m_pGraphFilter = nullptr;         // counted
  XGeoSet* m_pOutput = nullptr;                // counted
  XMultiTexCoordSet* m_pOutputMulti = nullptr;  // counted
  XIndexSet* m_pIndexSet = nullptr;            // the index set of the geometry in hand
};

void XSAux_RegisterDeindexMethods();
