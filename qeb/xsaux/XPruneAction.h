// XPruneAction removes from a scene graph the shapes without geometry and
// the interior nodes left without children, except what bit 0x08 of the
// internal flags marks to be kept. Other nodes (lights, cameras) stay.
#pragma once

#include <cstdint>

#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

inline constexpr GUID CLSID_XPruneAction = {
    0x1EEA48A8, 0xFF7D, 0x45C8, {0x95, 0x32, 0x04, 0x00, 0x60, 0x2A, 0x2C, 0x77}};

class XPruneAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XPruneAction() override;

  // Kept for the caller; the prune methods do not consult it.
  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }
  HRESULT SetKeep(bool bKeep) {
    m_bKeep = bKeep ? 1 : 0;
    return S_OK;
  }
  bool GetKeep() const { return m_bKeep != 0; }

  // Visits the node's children, drops those whose verdict was not to keep
  // and keeps the node when children remain or its flag 0x08 is set.
  HRESULT PruneChildren(XContainer* pNode);

  IXUnknown* m_pGraphFilter = nullptr;  // counted
  uint8_t m_bKeep = 0;                   // the verdict of the node last visited
  XContainer* m_pPruneGroup = nullptr;   // the group whose core is visited; not counted
};

void XSAux_RegisterPruneMethods();
