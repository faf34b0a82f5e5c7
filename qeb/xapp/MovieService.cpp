/*
 * Holds the movie manager and the webcam player and passes them the time that goes by between
 * graphical updates. The start methods create a player by its class id; the stop methods and the
 * destructor first drop the service's own pointer and then the entry that Qebmo keeps under that
 * id. The attached movie instance is kept apart from the manager, so the two may arrive in either
 * order.
 */
#include "qeb/xapp/MovieService.h"

#include "qeb/xapp/Message.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xmovie/IXMovieManager.h"

static const QebClassInfo s_MovieServiceInfo = {
    "MovieService", 0, sizeof(MovieService), &CLSID_MovieService, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass MovieService::c_class(&s_MovieServiceInfo, &Service::c_class, &QebCreateTracked<MovieService>,
                                    kCategoryService, nullptr);

MovieService* MovieService::c_pTheInstance = nullptr;

namespace {

void ReleaseSingletonEntry(const GUID& clsid) {
  // Without a Qebmo instance there is no entry to release.
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(clsid);
}

}  // namespace

MovieService::MovieService() {
  QEB_ASSERT(c_pTheInstance == NULL);
  c_pTheInstance = this;
}

MovieService::~MovieService() {
  if (m_pWebcamPlayer) {
    m_pWebcamPlayer.Release();
    ReleaseSingletonEntry(CLSID_XWebcamPlayer);
  }
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  if (m_pMovieManager) {
    m_pMovieManager.Release();
    ReleaseSingletonEntry(CLSID_XMovieManager);
  }
}

// A positive delay keeps the service in the logical schedule.
float MovieService::LogicalUpdate(float) { return kLogicUpdateDelay; }

float MovieService::GraphicalUpdate(float fTime) {
  // Calls at 2.0 and 2.5 advance the players by 0.5. The stored time starts at 0, so the first
  // call passes the whole of fTime.
  const float fElapsed = fTime - m_fLastUpdateTime;
  if (m_pMovieManager) m_pMovieManager->Update(fElapsed);
  if (m_pWebcamPlayer) m_pWebcamPlayer->Update(fElapsed);
  m_fLastUpdateTime = fTime;
  return kUpdateNextFrame;
}

uint32_t MovieService::GetUpdateFlags() { return kWantsLogicalUpdates | kWantsGraphicalUpdates; }

HRESULT MovieService::OnMessage(Message* pMsg) {
  if (pMsg && pMsg->GetId() == kMsgTaskBirth) {
    const HRESULT hr = Service::OnMessage(pMsg);
    return hr < 0 ? E_FAIL : hr;
  }
  // References may keep the object alive after its removal from the task tree, so GetInstance
  // stops returning it now and not only in the destructor.
  if (pMsg && pMsg->GetId() == kMsgTaskDeath && c_pTheInstance == this) c_pTheInstance = nullptr;
  return Service::OnMessage(pMsg);
}

HRESULT MovieService::StartMovieManager(void*) {
  QEB_ASSERT(m_pMovieManager == NULL);
  IXMovieManager* pManager = QebCreateObjectWithInterface<IXMovieManager>(CLSID_XMovieManager, IID_IXMovieManager);
  // Attach takes over the reference that came with the creation.
  m_pMovieManager.Attach(pManager);
  m_bMoviesPlayable = static_cast<bool>(m_pMovieManager);
  if (!m_pMovieManager) return E_FAIL;
  // An instance attached before the start is handed over here; one attached later goes through
  // AttachMovieInstance.
  if (m_pMovieInstance) m_pMovieManager->SetParentInstance(m_pMovieInstance.Get());
  return S_OK;
}

void MovieService::UseMovieManager(IXMovieManager* pManager) {
  m_pMovieManager = pManager;
  m_bMoviesPlayable = pManager != nullptr;
}

void MovieService::AttachMovieInstance(IXUnknown* pInstance) {
  m_pMovieInstance = pInstance;
  if (m_pMovieManager) m_pMovieManager->SetParentInstance(pInstance);
}

void MovieService::DetachMovieInstance() {
  if (m_pMovieManager) {
    // Stopped while the manager still has its instance, which is taken away only afterwards.
    m_pMovieManager->Stop();
    m_pMovieManager->SetParentInstance(nullptr);
  }
  m_pMovieInstance = nullptr;
}

void MovieService::StopMovieManager() {
  QEB_ASSERT(m_pMovieManager);
  if (!m_pMovieManager) return;
  // m_pMovieInstance stays set, so the next StartMovieManager gives it to the new manager.
  m_pMovieManager.Release();
  m_bMoviesPlayable = false;
  ReleaseSingletonEntry(CLSID_XMovieManager);
}

HRESULT MovieService::StartWebcam(void*) {
  if (!m_pWebcamPlayer)
    m_pWebcamPlayer.Attach(QebCreateObjectWithInterface<IXWebcamPlayer>(CLSID_XWebcamPlayer, IID_IXWebcamPlayer));
  return m_pWebcamPlayer ? S_OK : E_FAIL;
}

HRESULT MovieService::SetWebcamInstance(IXUnknown* pInstance) {
  if (StartWebcam(nullptr) < 0) return E_FAIL;
  return m_pWebcamPlayer->SetInstance(pInstance);
}

void MovieService::StopWebcam() {
  QEB_ASSERT(m_pWebcamPlayer != NULL);
  if (!m_pWebcamPlayer) return;
  m_pWebcamPlayer.Release();
  ReleaseSingletonEntry(CLSID_XWebcamPlayer);
}
