#include "game/render/DeferredRenderer.h"

#include <new>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCullSortAction.h"

namespace {
CDeferredRenderer* c_pTheInstance = nullptr;
}  // namespace

CDeferredRenderer* CDeferredRenderer::GetInstance() {
  if (c_pTheInstance == nullptr) {
    c_pTheInstance = new (std::nothrow) CDeferredRenderer();
    QEB_ASSERT(c_pTheInstance);
  }
  return c_pTheInstance;
}

CDeferredRenderer* CDeferredRenderer::PeekInstance() { return c_pTheInstance; }

void CDeferredRenderer::DestroyInstance() {
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

void CDeferredRenderer::Reset() {
  m_uSetUpPending = 1;
  m_uRebuildRequested = 1;
  m_uContextOption = 0;
  m_uEnabled = 0;
}

void CDeferredRenderer::ClearCullSortLists() {
  // The manager that holds the action, when one runs: never made here.
  XGraphicalResourceManager* pManager = XGraphicalResourceManager::c_pTheInstance;
  if (pManager == nullptr) return;
  if (XCullSortAction* pCullSort = pManager->GetCullSortAction()) pCullSort->Reset();
}
