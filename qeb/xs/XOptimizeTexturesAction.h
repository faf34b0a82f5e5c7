// XOptimizeTexturesAction: the texture counterpart of the attribute
// optimiser. It binds no methods of its own, so applying it walks the graph
// with the standard methods and changes nothing.
#pragma once

#include "qeb/xctr/XActionClass.h"
#include "qeb/xs/XGraphFilterAction.h"

class XOptimizeTexturesAction : public XGraphFilterAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // Its one option has no effect here: E_NOTIMPL.
  HRESULT SetOption13(uint32_t) { return E_NOTIMPL; }
};
