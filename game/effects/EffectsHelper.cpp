/*
 * Runs the world's presentation once per graphical pass and, apart from that, raises the
 * every-update events for the logic tick. GraphicalUpdate turns the running time into a step,
 * brings up the deferred renderer and the post-processor if they are not enabled, updates both and
 * then updates and renders the world. RaiseEveryUpdateEvents is static and uses none of the
 * service's state, so it needs no instance. OnMessage takes the two renderers down when the task
 * dies.
 */
#include "game/effects/EffectsHelper.h"

#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_System.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/worldsystem/WS_System.h"
#include "game/effects/EffectsLog.h"
#include "game/render/DeferredRenderer.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/Message.h"

static const QebClassInfo s_EffectsHelperInfo = {
    "EffectsHelper", 0, sizeof(EffectsHelper), &CLSID_EffectsHelper, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass EffectsHelper::c_class(&s_EffectsHelperInfo, &Service::c_class, &QebCreateTracked<EffectsHelper>,
                                     kCategoryService, nullptr);

EffectsHelper::EffectsHelper() { EffectsLog::Line("EffectsHelper: the effects service runs"); }

EffectsHelper::~EffectsHelper() = default;

// Returns false without raising anything when the event system is absent or not initialised, or
// during a simulation update. Without a task manager the events are raised at time 0.
bool EffectsHelper::RaiseEveryUpdateEvents() {
  ES_System* pEventSystem = ES_System::PeekInstance();
  if (pEventSystem == nullptr || !pEventSystem->IsInitialised() || Property::IsSimulationUpdate()) return false;
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  pEventSystem->SetUpdateEnabled(true);
  pEventSystem->Update(pTaskMan != nullptr ? pTaskMan->GetLogicalTime() : 0.0f, ES_EVENT_EVERY_UPDATE);
  return true;
}

float EffectsHelper::GraphicalUpdate(float fTime) {
  // The stop test comes before anything that could touch the renderers or the world.
  if (c_bStop) return kUpdateNever;
  if (const cVI2_2DSystem* pInterface = cVI2_2DSystem::PeekInstance(); pInterface != nullptr && pInterface->IsHeld())
    return kUpdateNextFrame;
  // The world system counts its clock in frame steps; the pass gives the
  // running time.
  const float fStep = (m_uFrames != 0 && fTime > m_fLastTime) ? fTime - m_fLastTime : 0.0f;
  // Stored only after the step is taken from the old value. Times of 5.0 and then 5.5 give steps
  // of 0 and 0.5; a time that runs backwards gives 0, not a negative step.
  m_fLastTime = fTime;
  // Counts only the frames that get this far; held and stopped ones return earlier. A count of
  // zero also marks the first frame, which has no earlier time to measure from.
  ++m_uFrames;
  CDeferredRenderer* pDeferred = CDeferredRenderer::GetInstance();
  // Tested every frame, so initialisation is tried again for as long as the renderer does not
  // report itself enabled.
  if (!pDeferred->IsEnabled()) {
    pDeferred->Initialise();
    pDeferred->SetContextOption(1);
  }
  PostProcessor* pPost = PostProcessor::GetInstance();
  if (!pPost->IsEnabled())
    pPost->Enable();
  // Asked again because enabling may not have taken effect; the update is then skipped for this
  // frame.
  if (pPost->IsEnabled()) pPost->Update(fTime);
  if (pDeferred->IsEnabled()) pDeferred->Update();
  if (WS_System* pWorld = WS_System::PeekInstance(); pWorld != nullptr && pWorld->IsInitialised()) {
    pWorld->Update(fStep);
    // The world must still be initialised after its own update before it is rendered.
    if (pWorld->IsInitialised()) {
      bool bRendered = false;
      pWorld->Render(&bRendered);
    }
  }
  return kUpdateNextFrame;
}

// The post-processor is destroyed before the deferred renderer, and both before the base handles
// the message. Any other message, null included, goes straight to the base.
HRESULT EffectsHelper::OnMessage(Message* pMsg) {
  if (pMsg != nullptr && pMsg->GetType() == kMsgTaskDeath) {
    PostProcessor::GetInstance();
    PostProcessor::DestroyInstance();
    CDeferredRenderer::GetInstance();
    CDeferredRenderer::DestroyInstance();
  }
  return Service::OnMessage(pMsg);
}
