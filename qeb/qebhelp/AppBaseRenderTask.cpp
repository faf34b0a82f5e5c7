/*
 * Renders one frame between the application's pre-render and post-render hooks; without an
 * application, or with rendering off, it does nothing.
 */
#include "qeb/qebhelp/AppBaseRenderTask.h"

#include "qeb/qebhelp/Qeb3dAppBase.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace QebHelp {

void AppBaseRenderTask::Run() {
  if (!m_pApp || !m_pApp->IsRenderEnabled()) return;
  m_pApp->OnPreRender();
  if (XOpenGLRenderManager* pRenderMgr = m_pApp->GetRenderManager()) pRenderMgr->Render(m_fStep, -1, -1);
  m_pApp->OnPostRender();
}

}  // namespace QebHelp
