// Receiver of the render manager's events.
#pragma once

#include "qeb/xbase/QebDefs.h"

struct XDisplaySettings;

class IXRenderEventHandler : public IXTypedObject {
 public:
  virtual HRESULT OnBeginFrame() = 0;
  virtual HRESULT OnEndFrame() = 0;
  // The render manager's window was (re)created.
  virtual HRESULT OnWindowChanged(IXUnknown* pWindow) = 0;
  // A full-screen switch, in this order: the display is about to go (the
  // requested settings; the old context is still current), it has gone (the
  // old window, context and draw action are released), and the new one is
  // made (OnDisplayReset with the settings the new display runs with; also
  // sent by a plain display reset).
  virtual HRESULT OnDisplayChanging(const XDisplaySettings& rRequested) = 0;
  virtual HRESULT OnDisplayLost() = 0;
  virtual HRESULT OnDisplayReset(const XDisplaySettings& rCurrent) = 0;
};
