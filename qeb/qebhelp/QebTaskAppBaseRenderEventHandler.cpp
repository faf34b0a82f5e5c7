#include "qeb/qebhelp/QebTaskAppBaseRenderEventHandler.h"

#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace QebHelp {

QebTaskAppBaseRenderEventHandler::~QebTaskAppBaseRenderEventHandler() = default;

HRESULT QebTaskAppBaseRenderEventHandler::QueryInterface(const GUID&, void** ppOut) {
  if (ppOut) *ppOut = nullptr;
  return E_NOTIMPL;
}

uint32_t QebTaskAppBaseRenderEventHandler::Release() {
  if (m_uRefs == 0) return 0;
  if (--m_uRefs == 0) {
    // Leaving the render manager's list would call Release again: take a
    // guard reference for the removal.
    ++m_uRefs;
    if (XOpenGLRenderManager* pRenderMgr = QebGetOpenGLRenderManager()) pRenderMgr->RemoveRenderEventHandler(this);
    if (--m_uRefs == 0) {
      delete this;
      return 0;
    }
  }
  return m_uRefs;
}

HRESULT QebTaskAppBaseRenderEventHandler::OnWindowChanged(IXUnknown*) {
  if (m_pApp) m_pApp->InstallWindowMessageHook();
  return 0;
}

}  // namespace QebHelp
