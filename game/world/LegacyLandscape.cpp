/*
 * Holds the single legacy landscape entity and the timer for legacy sprite animations.
 * LegacyRagnavor::Initialize creates or reuses the entity and initialises it, which sets both
 * scales to 1. The timer works apart from it: Start copies the frame rate from LegacyRagnavor and
 * Advance turns elapsed seconds into phase.
 */
#include "game/world/LegacyLandscape.h"

#include "game/match/BaseFlowLogic.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyRagnavor.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_LegacyLandscapeInfo = {
    "LegacyLandscape", 0, sizeof(LegacyLandscape), &CLSID_LegacyLandscape, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass LegacyLandscape::c_class(&s_LegacyLandscapeInfo, &BaseEntity::c_class,
                                      &QebCreateTracked<LegacyLandscape>, kCategoryEntity, nullptr);

LegacyLandscape::LegacyLandscape() {
  if (c_pTheInstance != nullptr) QebAssertFailed("LegacyLandscape", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

LegacyLandscape::~LegacyLandscape() {
  // A later instance takes over the pointer, so an older one must not clear it.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

LegacyLandscape* LegacyLandscape::GetInstance() {
  if (c_pTheInstance == nullptr) QebAssertFailed("LegacyLandscape", __LINE__, "c_pTheInstance");
  return c_pTheInstance;
}

void LegacyLandscape::Initialize() {
  BaseEntity::Initialize();
  m_fScaleX = m_fScaleY = 1.0f;
}

float LegacyLandscape::LogicUpdate(float) { return TaskMan::kLogicStep; }

void LegacyAnimTimer::Clear() {
  m_Animation = 0;
  m_Phase = 0.0f;
  m_Rate = 0.0f;
  m_nNumFrames = 0;
}

void LegacyAnimTimer::Start(uint32_t uAnimation, float fPhase) {
  m_Animation = uAnimation;
  m_Phase = fPhase;
  m_Rate = LegacyRagnavor::GetAnimRate();
  m_nNumFrames = 10;
}

void LegacyAnimTimer::Advance(float fSeconds) {
  if (fSeconds < 0.0f) QebAssertFailed("LegacyAnimTimer", __LINE__, "seconds > 0.0f");
  if (fSeconds == 0.0f || m_Animation == 0) return;
  if (m_nNumFrames == 0) {
    QebAssertFailed("LegacyAnimTimer", __LINE__, "m_nNumFrames != 0");
    return;
  }
  // In whole cycles: at the default rate of 50 with 10 frames, 0.1 seconds adds 50 * 0.1 / 10 =
  // 0.5. The phase is not wrapped at 1.
  m_Phase += m_Rate * fSeconds / static_cast<float>(m_nNumFrames);
}

void LegacyAnimTimer::SetPhase(float fPhase) {
  // A started timer with a nonzero rate owns its phase, and the call is then ignored.
  if (m_Rate == 0.0f) m_Phase = fPhase;
}
