// Receiver of the render manager's events.
#pragma once

#include "qeb/xbase/QebDefs.h"

class IXRenderEventHandler : public IXTypedObject {
 public:
  virtual HRESULT OnBeginFrame() = 0;
  virtual HRESULT OnEndFrame() = 0;
  // The render manager's window was (re)created.
  virtual HRESULT OnWindowChanged(IXUnknown* pWindow) = 0;
  virtual HRESULT OnDisplayReset() = 0;
};
