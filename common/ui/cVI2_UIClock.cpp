#include "common/ui/cVI2_UIClock.h"

void cVI2_UIClock::Reset() { *this = cVI2_UIClock(); }

void cVI2_UIClock::Start() {
  m_dLastTickTime = kNoTick;
  m_dFrameRatio = 1.0;
  m_dCurrentRate = m_dTargetRate;
  m_iState = kStateRunning;
}

void cVI2_UIClock::Advance(double dTime) {
  if (m_iState == kStateStopped) return;
  const double dPeriod = 1.0 / m_dTargetRate;
  double d = m_dLastTickTime == kNoTick ? dPeriod : dTime - m_dLastTickTime;
  // A long gap (a load, a debugger stop) and a clock that went back count
  // one period.
  if (d > 5.0 * dPeriod || d <= 0.0) d = dPeriod;
  m_dLastTickTime = dTime;
  m_dElapsed += d;
  m_dCurrentRate = 1.0 / d;
  m_dFrameRatio = m_dTargetRate / m_dCurrentRate;
  m_dTickCount += 1.0;
}

void cVI2_UIClock::AdvanceRender(double dTime) {
  m_dRenderFrames = (dTime - m_dLastRenderTime) * 60.0;
  m_dLastRenderTime = dTime;
}
