/*
 * Keeps the manager's bookkeeping: Update sums the elapsed time and counts its calls, SetOptions
 * stores two flags for the getters, and neither can fail.
 */
#include "qeb/xsound/XMovieManager.h"

#include "qeb/xsound/XSoundUnit.h"

static const QebClassInfo s_XMovieManagerInfo = {
    "XMovieManager", 0, sizeof(XMovieManager), &CLSID_XMovieManager, &g_XMovieUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XMovieManager::c_class(&s_XMovieManagerInfo, &XMovieManager::c_class,
                                         &QebSingleton<XMovieManager>::CreateSingleton, kCategorySingleton,
                                         nullptr);

// The argument is not looked at, and no state changes, so Update works without a successful Start.
HRESULT XMovieManager::Start(void*) { return E_NOTIMPL; }

HRESULT XMovieManager::Update(float fElapsed) {
  m_fElapsed += fElapsed;
  ++m_uUpdateCount;
  return 0;
}

HRESULT XMovieManager::SetOptions(bool bFlag, bool bLoop) {
  m_bOptionFlag = bFlag;
  m_bLoop = bLoop;
  return 0;
}
