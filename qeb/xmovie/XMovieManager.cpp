/*
 * Forwards movie calls to the one XMoviePlayer that the constructor takes from the object
 * registry, testing for a missing player before each forward. The HRESULT methods return 0
 * whatever the player did, so a caller learns the outcome from IsPlaying after a later Update.
 * SetOptions only stores the loop choice, which is read when a movie or sequence is opened, so it
 * has to be set before the open it is meant for.
 */
#include "qeb/xmovie/XMovieManager.h"

#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xmovie/XMoviePlayer.h"
#include "qeb/xmovie/XMovieUnit.h"

static const QebClassInfo s_XMovieManagerInfo = {
    "XMovieManager", 0, sizeof(XMovieManager), &CLSID_XMovieManager, &g_XMovieUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XMovieManager::c_class(&s_XMovieManagerInfo, &XMovieManager::c_class,
                                         &QebSingleton<XMovieManager>::CreateSingleton, kCategorySingleton,
                                         nullptr);

XMovieManager::XMovieManager() {
  m_pPlayer.Attach(QebCreateObjectWithInterface<IXMoviePlayer>(CLSID_XMoviePlayer, IID_IXMoviePlayer));
}

// The order matters: the player is stopped while m_pPlayer still points at it, then this reference
// goes, and last the registry is told to release its object.
XMovieManager::~XMovieManager() {
  if (XMoviePlayer* pPlayer = GetPlayer()) pPlayer->Stop();
  m_pPlayer.Release();
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XMoviePlayer);
}

XMoviePlayer* XMovieManager::GetPlayer() const { return static_cast<XMoviePlayer*>(m_pPlayer.Get()); }

HRESULT XMovieManager::SetParentInstance(IXUnknown* pInstance) {
  if (XMoviePlayer* pPlayer = GetPlayer()) pPlayer->SetParentInstance(pInstance);
  return 0;
}

HRESULT XMovieManager::Update(float fSeconds) {
  XMoviePlayer* pPlayer = GetPlayer();
  // A missing player counts as a finished movie, so the flag cannot stay up without one.
  if (pPlayer == nullptr || !pPlayer->Update(fSeconds)) m_bPlaying = 0;
  return 0;
}

HRESULT XMovieManager::PlayMovie(const char* pszName, uint32_t uWidth, uint32_t uHeight, float fVolume) {
  if (XMoviePlayer* pPlayer = GetPlayer()) pPlayer->Open(pszName, uWidth, uHeight, m_bLoop != 0, fVolume);
  // Raised even when the open failed or there is no player; the first Update without a running
  // movie lowers it again.
  m_bPlaying = 1;
  return 0;
}

HRESULT XMovieManager::PlaySequence(uint32_t uCount, const char* pNames, uint32_t uWidth, uint32_t uHeight,
                                    float fVolume) {
  if (XMoviePlayer* pPlayer = GetPlayer())
    pPlayer->OpenSequence(pNames, uCount, uWidth, uHeight, m_bLoop != 0, fVolume);
  m_bPlaying = 1;
  return 0;
}

HRESULT XMovieManager::SetOptions(bool bFlag, bool bLoop) {
  m_bOptionFlag = bFlag ? 1 : 0;
  m_bLoop = bLoop ? 1 : 0;
  return 0;
}

HRESULT XMovieManager::Stop() {
  // The player winds the movie down over its next updates; the playing flag
  // falls with the first one that finds it closed.
  if (XMoviePlayer* pPlayer = GetPlayer()) pPlayer->Stop();
  return 0;
}

HRESULT XMovieManager::SetSource(IXMovieBlackBox* pSource) {
  if (XMoviePlayer* pPlayer = GetPlayer()) pPlayer->SetSource(pSource);
  return 0;
}

HRESULT XMovieManager::SetMediaPath(const char* pszPath) {
  if (XMoviePlayer* pPlayer = GetPlayer()) pPlayer->SetMediaPath(pszPath);
  return 0;
}
