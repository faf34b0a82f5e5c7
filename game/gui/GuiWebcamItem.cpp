/*
 * Connects a camera feed to the movie service's webcam player. StartWebcam creates and places the
 * instance, opens the feed, registers the instance with the service and sizes the player's frame
 * buffer from the feed. After that each Submit copies a waiting frame into that buffer, and
 * ReleaseResources closes the feed and stops the player.
 */
#include "game/gui/GuiWebcamItem.h"

#include "game/app/GameApp.h"
#include "game/gui/GuiInstance.h"
#include "game/gui/GuiScreen.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmovie/XWebcamPlayer.h"
#include "qeb/xrm/XGraphBasedInstance.h"
#include "sys/camera/SysCamera.h"

namespace Gui {

namespace {

WebcamItemImpl::FeedOpener g_pfnFeedOpener = nullptr;

std::unique_ptr<SysCameraFeed> OpenMachineCamera(int32_t iWidth, int32_t iHeight, std::string& rError) {
  return SysCamera::Open(iWidth, iHeight, rError);
}

}  // namespace

void WebcamItemImpl::SetFeedOpener(FeedOpener pfnOpener) { g_pfnFeedOpener = pfnOpener; }

WebcamItemImpl::~WebcamItemImpl() { ReleaseResources(); }

XWebcamPlayer* WebcamItemImpl::FindPlayer() {
  MovieService* pService = MovieService::GetInstance();
  IXWebcamPlayer* pPlayer = pService != nullptr ? pService->GetWebcamPlayer() : nullptr;
  return pPlayer != nullptr ? static_cast<XWebcamPlayer*>(pPlayer) : nullptr;
}

void WebcamItemImpl::ReleaseResources() {
  m_pFeed.reset();
  if (!m_WebcamInstance) return;
  // The player goes with the feed it showed; the next start makes another.
  MovieService* pService = MovieService::GetInstance();
  if (pService != nullptr && pService->GetWebcamPlayer() != nullptr) pService->StopWebcam();
  m_WebcamInstance = nullptr;
}

int32_t WebcamItemImpl::Submit(int32_t iOrder, const Placement&) {
  if (!m_pFeed) return iOrder;
  XWebcamPlayer* pPlayer = FindPlayer();
  // The buffer is fetched anew at each call, since the player may be gone or have no buffer
  // allocated.
  uint8_t* pBuffer = pPlayer != nullptr && pPlayer->IsBufferAllocated() ? pPlayer->GetFrameBuffer() : nullptr;
  if (pBuffer == nullptr) return iOrder;
  // Four bytes per pixel: a 176 x 144 feed needs 101376 bytes. The factors are widened first so
  // the product is not computed in int.
  const size_t uBytes = size_t(m_pFeed->GetWidth()) * size_t(m_pFeed->GetHeight()) * 4u;
  // The player advances only when a new frame was really written.
  if (m_pFeed->ReadFrame(pBuffer, uBytes)) pPlayer->AdvanceFrame();
  return iOrder;
}

Placement WebcamItemImpl::FeedPlacement(const Placement& placement) {
  // The display's reference point is the GUI's centre at unit scale here.
  const Point gui = GetGuiSize();
  Placement feed = placement;
  // For a GUI of 1280 x 720 this gives tx = 640 - 212 = 428 and ty = -360 + 108 = -252.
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
    // Asked for again because the application may just have made it; it can still be null, which
    // is handled further down.
    pService = MovieService::GetInstance();
  }
  XResourceInstance* pCreated = CreateModeInstance("MovieInstance", kRDT_Custom, false);
  if (pCreated == nullptr) return;
  m_WebcamInstance = pCreated;
  // m_WebcamInstance keeps the instance alive, so pCreated stays usable below.
  pCreated->Release();
  SubmitModeInstance(static_cast<XGraphBasedInstance*>(pCreated), FeedPlacement(placement),
                     Point(kFeedWidth, kFeedHeight));
  std::string strError;
  m_pFeed = (g_pfnFeedOpener != nullptr ? g_pfnFeedOpener : &OpenMachineCamera)(
      static_cast<int32_t>(kFeedWidth), static_cast<int32_t>(kFeedHeight), strError);
  // A missing feed does not end the start: the instance is still handed to the service.
  if (!m_pFeed) {
    GameApp::Log(20, "GameApp", "GuiWebcam: no camera feed (%s); the webcam rectangle shows nothing",
                 strError.c_str());
  }
  if (pService == nullptr || pService->SetWebcamInstance(pCreated) < 0) {
    // Without a service that accepts the instance the feed has no use and is closed, but the
    // instance stays held until ReleaseResources.
    m_pFeed.reset();
    return;
  }
  XWebcamPlayer* pPlayer = FindPlayer();
  if (pPlayer == nullptr || !m_pFeed) return;
  // The size comes from the opened feed, not from the size requested, and must be set before the
  // buffer is allocated.
  pPlayer->SetFrameSize(m_pFeed->GetWidth(), m_pFeed->GetHeight());
  if (pPlayer->AllocateFrameBuffer() < 0) {
    GameApp::Log(20, "GameApp",
                 "GuiWebcam: the camera's %d x %d frames are refused; the webcam rectangle shows nothing",
                 m_pFeed->GetWidth(), m_pFeed->GetHeight());
    m_pFeed.reset();
  }
}

}  // namespace Gui
