// Lets the render manager tell the movie source when a frame has been drawn:
// on each one the source lets its pixel buffer's storage go and takes fresh
// storage (the driver never waits for a buffer a frame still reads).
#pragma once

#include <cstdint>

#include "qeb/xsogl/IXRenderEventHandler.h"

class MovieRenderEventHandler : public IXRenderEventHandler {
 public:
  MovieRenderEventHandler() = default;
  // Unregisters from the render manager.
  ~MovieRenderEventHandler() override;

  // E_NOTIMPL: the handler is reached only through the render manager.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  uint32_t AddRef() override { return m_uRefs++; }
  // Deletes the handler at zero.
  uint32_t Release() override;
  QebClass* GetClass() override { return nullptr; }

  HRESULT OnBeginFrame() override { return 0; }
  // The frame is drawn: the movie source's pixel buffer goes.
  HRESULT OnEndFrame() override;
  HRESULT OnWindowChanged(IXUnknown*) override { return 0; }
  HRESULT OnDisplayChanging(const XDisplaySettings&) override { return 0; }
  HRESULT OnDisplayLost() override { return 0; }
  HRESULT OnDisplayReset(const XDisplaySettings&) override { return 0; }

 private:
  uint32_t m_uRefs = 0;
};
