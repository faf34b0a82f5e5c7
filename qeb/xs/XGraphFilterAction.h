// XGraphFilterAction: the part the content-tool actions share, a counted
// graph filter that callers may set and read back. None of these actions
// consults it while walking; it is kept so that a caller's filter outlives
// the walk it was handed to.
#pragma once

#include "qeb/xctr/XAction.h"

class XGraphFilterAction : public XAction {
 public:
  ~XGraphFilterAction() override;

  // Takes a reference on the new filter before releasing the old one.
  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }

 private:
  IXUnknown* m_pGraphFilter = nullptr;
};
