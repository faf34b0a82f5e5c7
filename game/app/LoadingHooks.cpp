/*
 * Holds one lazily made object that registers a set of do-nothing callbacks with the graphics,
 * audio and busy-loop services. SetMode picks the set by index through Install, and the destructor
 * takes back whichever callbacks are still registered.
 */
#include "game/app/LoadingHooks.h"

#include "qeb/xbase/XTThread.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xsound/XAudioLoadingCallback.h"

namespace {

LoadingHooks* g_pInstance = nullptr;

// The two sets. Each does nothing: the engine's own loading screen is all
// that shows while a level loads. They are distinct functions so that the
// installed set can be told apart.
void ProgressA(void*, uint32_t, uint32_t) {}
void ProgressB(void*, uint32_t, uint32_t) {}
void BusyA(int32_t, int32_t) {}
void BusyB(int32_t, int32_t) {}
int32_t AudioA(void*, uint32_t) { return 0; }
int32_t AudioB(void*, uint32_t) { return 0; }

struct CallbackSet {
  XLoadingProgressHook pfnProgress;
  QebBusyCallback pfnBusy;
  XAudioLoadingCallback pfnAudio;
};
constexpr CallbackSet kSets[2] = {{&ProgressA, &BusyA, &AudioA}, {&ProgressB, &BusyB, &AudioB}};

}  // namespace

LoadingHooks* LoadingHooks::GetInstance() {
  if (!g_pInstance) g_pInstance = new LoadingHooks;
  return g_pInstance;
}

void LoadingHooks::DestroyInstance() {
  delete g_pInstance;
  g_pInstance = nullptr;
}

// Installs set 0 but leaves m_iMode at its initial -1, so the first valid SetMode answers -1. For
// example SetMode(0), SetMode(1), SetMode(7) answer -1, 0 and 1, and the mode stays 1.
LoadingHooks::LoadingHooks() { Install(0); }

LoadingHooks::~LoadingHooks() {
  // Each service is cleared only if it still holds a callback from one of the two sets, so a
  // callback registered by someone else survives.
  if (XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager()) {
    for (const CallbackSet& set : kSets)
      if (pGrm->GetProgressCallback() == set.pfnProgress) pGrm->SetProgressCallback(nullptr, nullptr);
  }
  for (const CallbackSet& set : kSets)
    if (QebGetAudioLoadingCallback() == set.pfnAudio) QebSetAudioLoadingCallback(nullptr, nullptr);
  for (const CallbackSet& set : kSets)
    if (QebGetBusyCallback() == set.pfnBusy) QebSetBusyCallback(nullptr);
}

void LoadingHooks::Install(int32_t iSet) {
  // The index is not checked here; callers pass only 0 or 1.
  const CallbackSet& set = kSets[iSet];
  if (XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager())
    pGrm->SetProgressCallback(set.pfnProgress, this);
  QebSetAudioLoadingCallback(set.pfnAudio, this);
  QebSetBusyCallback(set.pfnBusy);
}

int32_t LoadingHooks::SetMode(int32_t iMode) {
  const int32_t iPrevious = m_iMode;
  if (iMode != 0 && iMode != 1) return iPrevious;
  Install(iMode);
  m_iLastMode = m_iMode;
  m_iMode = iMode;
  return iPrevious;
}
