/*
 * Passes the end of each drawn frame on to the current player's movie source, if there is one, and
 * counts references so that the last release deletes the handler, which takes itself off the
 * render manager's list as it goes.
 */
#include "qeb/xmovie/MovieRenderEventHandler.h"

#include "qeb/xmovie/IXMovieBlackBox.h"
#include "qeb/xmovie/XMoviePlayer.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

MovieRenderEventHandler::~MovieRenderEventHandler() {
  if (XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager()) {
    // Listed still, the manager's release must not delete the handler a
    // second time.
    m_uRefs = 2;
    pRender->RemoveRenderEventHandler(this);
  }
}

HRESULT MovieRenderEventHandler::QueryInterface(const GUID&, void** ppOut) {
  if (ppOut) *ppOut = nullptr;
  return E_NOTIMPL;
}

uint32_t MovieRenderEventHandler::Release() {
  // Kept in a local, since the member is gone after the delete.
  const uint32_t uLeft = --m_uRefs;
  if (uLeft == 0) delete this;
  return uLeft;
}

HRESULT MovieRenderEventHandler::OnEndFrame() {
  XMoviePlayer* pPlayer = XMoviePlayer::c_pTheInstance;
  if (IXMovieBlackBox* pSource = pPlayer != nullptr ? pPlayer->GetSource() : nullptr) pSource->ReleasePixelBuffer();
  return 0;
}
