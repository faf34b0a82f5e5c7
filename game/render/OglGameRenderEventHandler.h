// The game's render-event handler: when the render manager re-creates its
// display (a full-screen toggle), the game reloads its scene script and
// sets its cameras up for the new display, keeping where the main camera
// was and what it looked at.
//
// The game application makes one at start-up and registers it with the
// render manager; Shutdown takes it off again. Reference counted (plain
// count): Release deletes it at 0.
//
// The render contexts of this build keep no named surfaces, and there is no
// deferred renderer, post-processor or anti-aliasing yet: the steps of the
// reset that rebuild those have nothing to act on.
#pragma once

#include <cstdint>

#include "qeb/xsogl/IXRenderEventHandler.h"

class OglGameRenderEventHandler : public IXRenderEventHandler {
 public:
  OglGameRenderEventHandler() = default;
  virtual ~OglGameRenderEventHandler();
  OglGameRenderEventHandler(const OglGameRenderEventHandler&) = delete;
  OglGameRenderEventHandler& operator=(const OglGameRenderEventHandler&) = delete;

  // E_NOTIMPL.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  uint32_t AddRef() override { return ++m_uRefs; }
  uint32_t Release() override;
  // Null.
  QebClass* GetClass() override { return nullptr; }

  HRESULT OnBeginFrame() override { return 0; }
  HRESULT OnEndFrame() override { return 0; }
  HRESULT OnWindowChanged(IXUnknown*) override { return 0; }
  // Reloads the scene script (keeping the layers' contents) and sets the
  // cameras up again, the main camera keeping its position and target.
  HRESULT OnDisplayReset() override;

  // Adds the handler to the current render manager.
  HRESULT Register();
  // Takes the handler off the render manager; E_FAIL without one.
  HRESULT Shutdown();
  uint32_t GetResetCount() const { return m_uResets; }

 private:
  uint32_t m_uRefs = 0;
  uint32_t m_uResets = 0;
};
