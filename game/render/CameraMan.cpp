#include "game/render/CameraMan.h"

#include <algorithm>

#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/QebAssert.h"

// This unit's trace realm, registered at start-up.
[[maybe_unused]] static const int32_t g_CameraManRealm = QebPlatform::RealmRegister("CameraMan");

static const QebClassInfo s_CameraManInfo = {
    "CameraMan", 0, sizeof(CameraMan), &CLSID_CameraMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass CameraMan::c_class(&s_CameraManInfo, &BaseManager::c_class, &QebCreateTracked<CameraMan>,
                                kCategoryEntity, nullptr);

CameraMan::CameraMan() {
  if (c_pTheInstance != nullptr) QebAssertFailed("CameraMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
}

CameraMan::~CameraMan() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void CameraMan::Record(Call eCall) {
  ++m_aCounts[eCall];
  m_aHistory[m_uHistory % kHistorySize] = eCall;
  ++m_uHistory;
}

uint32_t CameraMan::GetHistory(Call* pOut, uint32_t uCapacity) const {
  const uint32_t uKept = std::min(m_uHistory, kHistorySize);
  const uint32_t uFirst = m_uHistory - uKept;
  uint32_t uOut = 0;
  for (uint32_t i = 0; i < uKept && uOut < uCapacity; ++i)
    pOut[uOut++] = m_aHistory[(uFirst + i) % kHistorySize];
  return uOut;
}

int32_t CameraMan::FindLastCall(Call eCall) const {
  const uint32_t uKept = std::min(m_uHistory, kHistorySize);
  const uint32_t uFirst = m_uHistory - uKept;
  for (uint32_t i = uKept; i > 0; --i)
    if (m_aHistory[(uFirst + i - 1) % kHistorySize] == eCall) return static_cast<int32_t>(i - 1);
  return -1;
}

float CameraMan::LogicUpdate(float) {
  const float fStep = TaskMan::kLogicStep;
  if (m_bIntroActive && !m_bIntroPaused) {
    m_fIntroClock += fStep;
    const float fMoving = m_fIntroClock - m_Intro.m_Hold;
    if (fMoving >= m_Intro.m_Time) {
      m_Goal[0] = m_Intro.m_Target[0];
      m_Goal[1] = m_Intro.m_Target[1];
      m_bIntroActive = false;
    } else if (fMoving > 0.0f) {
      const float t = fMoving / m_Intro.m_Time;
      m_Goal[0] = m_Intro.m_Position[0] + (m_Intro.m_Target[0] - m_Intro.m_Position[0]) * t;
      m_Goal[1] = m_Intro.m_Position[1] + (m_Intro.m_Target[1] - m_Intro.m_Position[1]) * t;
    }
    m_Position[0] = m_Goal[0];
    m_Position[1] = m_Goal[1];
  } else if (m_bFollow) {
    m_Position[0] = m_Goal[0];
    m_Position[1] = m_Goal[1];
  }
  if (m_fShakeLeft > 0.0f) m_fShakeLeft = m_fShakeLeft > fStep ? m_fShakeLeft - fStep : 0.0f;
  return TaskMan::kLogicStep;
}

void CameraMan::OnRoundBuilt() {
  Record(kCall_OnRoundBuilt);
  m_bRoundBuilt = true;
  m_bRoundOpen = false;
  m_bFollow = false;
  m_bShowingWaterRise = false;
  m_bIntroActive = false;
  m_fShakeLeft = 0.0f;
}

void CameraMan::OnRoundOpen() {
  Record(kCall_OnRoundOpen);
  m_bRoundOpen = true;
}

void CameraMan::OnTurnStart() {
  Record(kCall_OnTurnStart);
  m_bShowingWaterRise = false;
}

void CameraMan::Reset() {
  Record(kCall_Reset);
  // Tracking starts again from the current target.
  m_Goal[0] = m_Target[0];
  m_Goal[1] = m_Target[1];
}

void CameraMan::Update() { Record(kCall_Update); }

void CameraMan::SetFollow(bool bFollow) {
  Record(kCall_SetFollow);
  m_bFollow = bFollow;
}

void CameraMan::SetTarget(float fX, float fY) {
  m_Target[0] = fX;
  m_Target[1] = fY;
  if (m_bFollow) {
    m_Goal[0] = fX;
    m_Goal[1] = fY;
  }
}

void CameraMan::CentreOnTarget() {
  Record(kCall_CentreOnTarget);
  m_Goal[0] = m_Target[0];
  m_Goal[1] = m_Target[1];
}

void CameraMan::ShowWaterRise() {
  Record(kCall_ShowWaterRise);
  m_bShowingWaterRise = true;
}

void CameraMan::EndWaterRise() {
  Record(kCall_EndWaterRise);
  m_bShowingWaterRise = false;
}

void CameraMan::SetIntroCameraAnimation(const float afPosition[2], int32_t iZoom, float fHold,
                                        const float afTarget[2], int32_t iTargetZoom, float fTime,
                                        float fCustomZoom, bool bStartPaused) {
  Record(kCall_SetIntroCameraAnimation);
  m_Intro.m_Position[0] = afPosition[0];
  m_Intro.m_Position[1] = afPosition[1];
  m_Intro.m_Zoom = iZoom;
  m_Intro.m_Hold = fHold > 0.0f ? fHold : 0.0f;
  m_Intro.m_Target[0] = afTarget[0];
  m_Intro.m_Target[1] = afTarget[1];
  m_Intro.m_TargetZoom = iTargetZoom;
  m_Intro.m_Time = fTime > 0.0f ? fTime : 0.0f;
  m_Intro.m_CustomZoom = fCustomZoom;
  m_fIntroClock = 0.0f;
  m_bIntroActive = true;
  m_bIntroPaused = bStartPaused;
  m_Goal[0] = m_Position[0] = afPosition[0];
  m_Goal[1] = m_Position[1] = afPosition[1];
}

void CameraMan::ResumeIntroCam() {
  Record(kCall_ResumeIntroCam);
  m_bIntroPaused = false;
}

void CameraMan::StartShake(float fMagnitudeX, float fMagnitudeY, float fFrequencyX, float fFrequencyY,
                           float fDuration, float fFadeOff) {
  Record(kCall_StartShake);
  m_Shake.m_Magnitude[0] = fMagnitudeX;
  m_Shake.m_Magnitude[1] = fMagnitudeY;
  m_Shake.m_Frequency[0] = fFrequencyX;
  m_Shake.m_Frequency[1] = fFrequencyY;
  m_Shake.m_Duration = fDuration;
  m_Shake.m_FadeOff = fFadeOff;
  const float fTotal = fDuration + fFadeOff;
  m_fShakeLeft = fTotal > 0.0f ? fTotal : 0.0f;
}

void CameraMan::OnDisplayChange(uint32_t uWidth, uint32_t uHeight, bool bFullScreen) {
  Record(kCall_DisplayChanged);
  m_uWidth = uWidth;
  m_uHeight = uHeight;
  m_bFullScreen = bFullScreen;
}

void CameraMan::GetPosition(float afOut[3]) const {
  afOut[0] = m_Position[0];
  afOut[1] = m_Position[1];
  afOut[2] = m_Position[2];
}

void CameraMan::GetGoal(float afOut[2]) const {
  afOut[0] = m_Goal[0];
  afOut[1] = m_Goal[1];
}
