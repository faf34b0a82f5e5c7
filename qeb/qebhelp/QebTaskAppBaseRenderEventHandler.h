// The task application's receiver of render events. When the render
// manager's window is made again it re-installs the window-message hook, so
// the hook survives window re-creation. Counted by its own plain count;
// going away removes it from the render manager when that still exists.
#pragma once

#include <cstdint>

#include "qeb/xsogl/IXRenderEventHandler.h"

namespace QebHelp {

class QebTaskAppBase;

class QebTaskAppBaseRenderEventHandler : public IXRenderEventHandler {
 public:
  explicit QebTaskAppBaseRenderEventHandler(QebTaskAppBase* pApp) : m_pApp(pApp) {}
  ~QebTaskAppBaseRenderEventHandler() override;
  QebTaskAppBaseRenderEventHandler(const QebTaskAppBaseRenderEventHandler&) = delete;
  QebTaskAppBaseRenderEventHandler& operator=(const QebTaskAppBaseRenderEventHandler&) = delete;

  // E_NOTIMPL.
  HRESULT QueryInterface(const GUID& iid, void** ppOut) override;
  uint32_t AddRef() override { return m_uRefs++; }
  // Deletes the handler at 0.
  uint32_t Release() override;
  // Null.
  QebClass* GetClass() override { return nullptr; }

  HRESULT OnBeginFrame() override { return 0; }
  HRESULT OnEndFrame() override { return 0; }
  HRESULT OnWindowChanged(IXUnknown* pWindow) override;
  HRESULT OnDisplayChanging(const XDisplaySettings&) override { return 0; }
  HRESULT OnDisplayLost() override { return 0; }
  HRESULT OnDisplayReset(const XDisplaySettings&) override { return 0; }

  // The application is going: no more calls into it.
  void Detach() { m_pApp = nullptr; }
  uint32_t GetRefCount() const { return m_uRefs; }

 private:
  QebTaskAppBase* m_pApp;
  uint32_t m_uRefs = 0;
};

}  // namespace QebHelp
