// XMultiIndexSetAction gives every attribute of an indexed geometry set its
// own index array: positions, normals, colours and texture coordinates are
// each cut down to their distinct values (compared exactly) and indexed
// through an XMultiIndexSet, with 8-bit indices where 256 values or fewer
// remain. The geometry is rewritten in place; a set with skin weights, or
// without a 16-bit index set, is left alone.
#pragma once

#include <cstdint>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XIndexedGeoSet;
class XMultiIndexSet;

class XMultiIndexSetAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XMultiIndexSetAction() override;

  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }
  // Stored and answered; no method reads it.
  HRESULT SetMultiIndexMode(int32_t iMode) {
    m_iMultiIndexMode = iMode;
    return S_OK;
  }
  int32_t GetMultiIndexMode() const { return m_iMultiIndexMode; }

  // Makes the set current with a new multi-index set.
  HRESULT BeginMultiIndex(XIndexedGeoSet* pSet);
  // The multi-index set becomes the current set's IndexSet; both are cleared.
  HRESULT EndMultiIndex();
  XIndexedGeoSet* GetCurrentGeoSet() const { return m_pCurrentSet; }
  XMultiIndexSet* GetCurrentMultiIndexSet() const { return m_pCurrentMulti; }

 private:
  IXUnknown* m_pGraphFilter = nullptr;  // counted
  int32_t m_iMultiIndexMode = 2;
  XIndexedGeoSet* m_pCurrentSet = nullptr;    // not counted
  XMultiIndexSet* m_pCurrentMulti = nullptr;  // counted
};

void XS_RegisterMultiIndexMethods();
