#include "game/frontend/PadInteractionMan.h"

#include "game/app/InGameTime.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_PadInteractionManInfo = {"PadInteractionMan",
                                                     0,
                                                     sizeof(PadInteractionMan),
                                                     &CLSID_PadInteractionMan,
                                                     &g_GameUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
XEntityClass PadInteractionMan::c_class(&s_PadInteractionManInfo, &BaseManager::c_class,
                                        &QebCreateTracked<PadInteractionMan>, kCategoryEntity, nullptr);

PadInteractionMan::PadInteractionMan() {
  QEB_ASSERT(c_pTheInstance == 0);
  if (c_pTheInstance == nullptr) c_pTheInstance = this;  // a second one never takes the first's place
}

PadInteractionMan::~PadInteractionMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void PadInteractionMan::SetInstancePaused(bool bPaused) {
  if (c_pTheInstance != nullptr) c_pTheInstance->SetPaused(bPaused);
}

void PadInteractionMan::Initialize() {
  BaseManager::Initialize();
  m_bInitialised = true;
  InGameTime::Hooks hooks = InGameTime::GetHooks();
  hooks.pfnSetPadPaused = &PadInteractionMan::SetInstancePaused;
  InGameTime::SetHooks(hooks);
  // A manager created while the clock is paused starts paused.
  m_bPaused = InGameTime::IsPaused() && InGameTime::GetPauseMode() == InGameTime::kMode_Full;
}
