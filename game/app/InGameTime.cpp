/*
 * Keeps the pause and fast-running counts as file globals and turns their first and last requests
 * into calls on the task tree, the application and the installed hooks. Pausing suspends the
 * children of the tree's root, and in full mode then wakes the camera proxy, which is itself one
 * of those children; unpausing resumes them all and puts the proxy back to sleep. StartRound
 * builds the proxy before it opens the cue, and ResetClock clears the counts directly. Hooks are
 * tested for null before each call.
 */
#include "game/app/InGameTime.h"

#include <climits>
#include <cmath>

#include "game/app/CameraProxy.h"
#include "game/app/GameState.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "qeb/xapp/IXApplication.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"

namespace InGameTime {

namespace {

int32_t g_PauseRefs = 0;
int32_t g_FastRefs = 0;
int32_t g_PauseMode = kMode_Full;
float g_FastSpeed = 2.0f;
QebPtr<CameraProxy> g_pCameraProxy;
Hooks g_Hooks;
RoundCue g_RoundCue;
bool g_bLoadingPause = false;

TaskObject* GetRoot() {
  TaskMan* pTaskMan = TaskMan::GetInstance();
  return pTaskMan != nullptr ? pTaskMan->GetRoot() : nullptr;
}

void SetTimeScale(float fScale) {
  IXApplication* pApp = QebGetApplication();
  if (pApp != nullptr) pApp->SetTimeScale(fScale);
}

void SetGraphicalUpdateAll(int32_t iCount) {
  TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pTaskMan != nullptr) pTaskMan->SetGraphicalUpdateAll(iCount);
}

// The game state is asked first, so the hook is consulted only inside a match. A missing hook
// counts as a local game.
bool IsNetworkMatch() {
  const GameState* pState = GameState::GetInstance();
  return pState != nullptr && pState->IsCurrentState(kGameState_InMatch) &&
         g_Hooks.pfnIsNetworkGame != nullptr && g_Hooks.pfnIsNetworkGame();
}

}  // namespace

void SetHooks(const Hooks& rHooks) { g_Hooks = rHooks; }
const Hooks& GetHooks() { return g_Hooks; }

void Install() { TaskMan::SetPausedQuery(&IsPaused); }

void Pause() {
  // Incrementing past INT_MAX would be signed overflow, so the request is reported and not
  // counted.
  if (g_PauseRefs == INT_MAX) {
    QEB_ASSERT(g_PauseRefs > 0 && g_PauseRefs < INT_MAX);
    return;
  }
  ++g_PauseRefs;
  if (g_PauseRefs != 1) return;

  // This must come before the proxy is resumed below: the proxy is a child of the root too and is
  // suspended here with the rest.
  if (TaskObject* pRoot = GetRoot()) ForEachTaskChild(pRoot, [](TaskObject* pChild) { pChild->Suspend(); });
  // In a network match the sound keeps playing through a pause. Unpause sends false regardless,
  // without asking which case applied.
  if (g_Hooks.pfnPauseSound != nullptr && !IsNetworkMatch()) g_Hooks.pfnPauseSound(true);
  if (g_Hooks.pfnSetParticlesPaused != nullptr) g_Hooks.pfnSetParticlesPaused(true);
  // The mode is read only on the transition from 0 to 1, so it decides how a pause begins; Unpause
  // undoes the effects without looking at it.
  if (g_PauseMode == kMode_Full) {
    if (g_pCameraProxy) g_pCameraProxy->Resume();
    if (g_Hooks.pfnSetPadPaused != nullptr) g_Hooks.pfnSetPadPaused(true);
  } else {
    if (g_Hooks.pfnResumeBackground != nullptr) g_Hooks.pfnResumeBackground();
    SetGraphicalUpdateAll(-1);
  }
  if (g_Hooks.pfnSetWorldPaused != nullptr) g_Hooks.pfnSetWorldPaused(true);
}

void Unpause() {
  // During network shutdown the count may already be 0 here. It then goes to -1, is put back to 0
  // below, and the resume steps run once more.
  const bool bShuttingDown = g_Hooks.pfnIsNetShuttingDown != nullptr && g_Hooks.pfnIsNetShuttingDown();
  QEB_ASSERT(g_PauseRefs > 0 || bShuttingDown);
  --g_PauseRefs;
  if (g_PauseRefs > 0) return;
  if (g_PauseRefs < 0) g_PauseRefs = 0;

  if (TaskObject* pRoot = GetRoot()) ForEachTaskChild(pRoot, [](TaskObject* pChild) { pChild->Resume(); });
  if (g_Hooks.pfnPauseSound != nullptr) g_Hooks.pfnPauseSound(false);
  if (g_Hooks.pfnSetParticlesPaused != nullptr) g_Hooks.pfnSetParticlesPaused(false);
  if (g_Hooks.pfnSetPadPaused != nullptr) g_Hooks.pfnSetPadPaused(false);
  // The loop above has just resumed the proxy with its siblings, so it has to be suspended after
  // it, not before.
  if (g_pCameraProxy) g_pCameraProxy->Suspend();
  if (g_Hooks.pfnSetWorldPaused != nullptr) g_Hooks.pfnSetWorldPaused(false);
  SetGraphicalUpdateAll(0);
}

bool IsPaused() { return g_PauseRefs != 0; }
int32_t GetPauseRefs() { return g_PauseRefs; }

void SetPauseMode(int32_t Mode) {
  if (Mode == g_PauseMode) return;
  QEB_ASSERT((Mode == kMode_Full) || (g_PauseRefs == 0));
  g_PauseMode = Mode;
}

int32_t GetPauseMode() { return g_PauseMode; }

void StartFast() {
  if (g_FastRefs == INT_MAX) {
    QEB_ASSERT(g_FastRefs > 0 && g_FastRefs < INT_MAX);
    return;
  }
  ++g_FastRefs;
  if (g_FastRefs == 1) SetTimeScale(g_FastSpeed);
}

void StopFast() {
  QEB_ASSERT(g_FastRefs > 0);
  --g_FastRefs;
  if (g_FastRefs == 0) SetTimeScale(1.0f);
}

int32_t GetFastRefs() { return g_FastRefs; }

void SetFastSpeed(float fSpeed) {
  // The negated comparison also returns for NaN, since any comparison with NaN is false; a NaN
  // speed therefore never reaches the time scale.
  if (!(std::fabs(static_cast<double>(fSpeed) - static_cast<double>(g_FastSpeed)) > 1e-9)) return;
  g_FastSpeed = fSpeed;
  // With no fast request active the speed is only stored, and StartFast applies it on its next
  // transition from 0 to 1.
  if (g_FastRefs > 0) SetTimeScale(g_FastSpeed);
}

float GetFastSpeed() { return g_FastSpeed; }

void SetLoadingPauseRequest(bool bRaise) {
  // The flag makes the request idempotent: raise, raise, lower gives one Pause and one Unpause.
  if (bRaise == g_bLoadingPause) return;
  g_bLoadingPause = bRaise;
  if (bRaise)
    Pause();
  else
    Unpause();
}

bool IsLoadingPauseRequested() { return g_bLoadingPause; }

void ResetClock() {
  // Cleared together with the count that holds its request. Were it left true, a later lowering
  // would call Unpause for a request that no longer exists.
  g_bLoadingPause = false;
  g_PauseRefs = 0;
  g_FastRefs = 0;
  SetTimeScale(1.0f);
}

void CreateCameraProxy() {
  if (g_pCameraProxy) {
    // One still in the tree is reported and replaced, so that the tree holds
    // exactly one; one whose tree was dropped without a round teardown (the
    // task tree removed under it) is simply forgotten.
    bool bLinked = false;
    if (TaskObject* pRoot = GetRoot())
      ForEachTaskChild(pRoot,
                       [&](TaskObject* pChild) { bLinked = bLinked || pChild == g_pCameraProxy.Get(); });
    if (bLinked) {
      QebAssertFailed("InGameTime", __LINE__, "g_pCameraProxy == 0");
      DestroyCameraProxy();
    }
    g_pCameraProxy = nullptr;
  }
  IXUnknown* pObject = QebCreateObject(CLSID_CameraProxy);
  QebPtr<IXUnknown> pHold = pObject;  // the first reference; released at the end
  IXTypedObject* pTyped = static_cast<IXTypedObject*>(pObject);
  // The null test must stay first, as GetClass is called through the pointer. The class test is
  // what makes the downcast below valid.
  if (pObject == nullptr || !pTyped->GetClass()->IsKindOf(&CameraProxy::c_class)) {
    QEB_ASSERT(!"CameraProxy class is not registered");
    return;
  }
  g_pCameraProxy = static_cast<CameraProxy*>(static_cast<IXSerializable*>(pTyped));
  if (TaskObject* pRoot = GetRoot()) TaskMan::LinkChild(pRoot, g_pCameraProxy.Get());
  // The proxy sleeps until a full-mode pause resumes it. Without a root it is still held here,
  // just not linked.
  g_pCameraProxy->Suspend();
}

void DestroyCameraProxy() {
  if (!g_pCameraProxy) return;
  // Unlinked before the reference is dropped, while the pointer is still there to name the child.
  if (TaskObject* pRoot = GetRoot()) TaskMan::RemoveChild(pRoot, g_pCameraProxy.Get());
  g_pCameraProxy = nullptr;
}

CameraProxy* GetCameraProxy() { return g_pCameraProxy.Get(); }

void StartRound() {
  CreateCameraProxy();
  g_RoundCue.m_bOpen = true;
  g_RoundCue.m_bStopped = false;
  // The update count restarts with each round, while m_Opened keeps growing across rounds.
  g_RoundCue.m_Updates = 0;
  ++g_RoundCue.m_Opened;
}

void StopRound() {
  g_RoundCue.m_bOpen = false;
  g_RoundCue.m_bStopped = true;
}

void UpdatePauseSound() {
  if (g_RoundCue.m_bOpen && !g_RoundCue.m_bStopped) ++g_RoundCue.m_Updates;
}

void StopPauseSound() { g_RoundCue.m_bStopped = true; }

const RoundCue& GetRoundCue() { return g_RoundCue; }

}  // namespace InGameTime
