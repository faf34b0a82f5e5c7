#include "game/gui/GuiWebcamItem.h"

#include "game/app/GameApp.h"
#include "game/gui/GuiInstance.h"
#include "game/gui/GuiScreen.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XGraphBasedInstance.h"

namespace Gui {

WebcamItemImpl::~WebcamItemImpl() { ReleaseResources(); }

void WebcamItemImpl::ReleaseResources() {
  if (!m_WebcamInstance) return;
  if (MovieService* pService = MovieService::GetInstance()) pService->DetachMovieInstance();
  m_WebcamInstance = nullptr;
}

Placement WebcamItemImpl::FeedPlacement(const Placement& placement) {
  // The display's reference point is the GUI's centre at unit scale here.
  const Point gui = GetGuiSize();
  Placement feed = placement;
  feed.tx = gui.x / 2.0f - 212.0f;
  feed.ty = -gui.y / 2.0f + 108.0f;
  return feed;
}

void WebcamItemImpl::StartWebcam(int32_t, const Placement& placement) {
  if (m_WebcamInstance) {
    QebAssertFailed(__FILE__, __LINE__, "m_WebcamInstance == NULL");
    ReleaseResources();
  }
  MovieService* pService = MovieService::GetInstance();
  if (pService == nullptr) {
    if (GameApp* pApp = GameApp::GetInstance()) pApp->CreateMovieService();
    pService = MovieService::GetInstance();
  }
  XResourceInstance* pCreated = CreateModeInstance("MovieInstance", kRDT_Custom, false);
  if (pCreated == nullptr) return;
  m_WebcamInstance = pCreated;
  pCreated->Release();
  if (pService != nullptr) pService->AttachMovieInstance(pCreated);
  SubmitModeInstance(static_cast<XGraphBasedInstance*>(pCreated), FeedPlacement(placement),
                     Point(kFeedWidth, kFeedHeight));
}

}  // namespace Gui
