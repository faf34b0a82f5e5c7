// The UI clock: the 2-D system's count of logic ticks and render passes.
// Times are seconds. The logic side is fed the game's logical time, so UI
// timing per tick is the same in every run; the render side measures the
// frames between render passes for per-frame animation only.
#pragma once

#include <cstdint>

class cVI2_UIClock {
 public:
  static constexpr double kNoTick = -999.0;
  static constexpr int32_t kStateStopped = 0;
  static constexpr int32_t kStateRunning = 2;

  void Reset();
  // Running from the next tick on: its first tick counts one period.
  void Start();
  bool IsRunning() const { return m_iState >= kStateRunning; }
  // One logic tick at time t: its duration is t minus the last tick, one
  // period for the first tick and for gaps over five periods.
  void Advance(double dTime);
  // One render pass at time t: the 1/60 s frames since the last pass.
  void AdvanceRender(double dTime);

  double GetLastTickTime() const { return m_dLastTickTime; }
  double GetTargetRate() const { return m_dTargetRate; }
  double GetCurrentRate() const { return m_dCurrentRate; }
  double GetFrameRatio() const { return m_dFrameRatio; }
  double GetTickCount() const { return m_dTickCount; }
  double GetElapsed() const { return m_dElapsed; }
  int32_t GetState() const { return m_iState; }
  void SetState(int32_t iState) { m_iState = iState; }
  float GetLastInputTime() const { return m_fLastInputTime; }
  void SetLastInputTime(float fTime) { m_fLastInputTime = fTime; }
  double GetLastRenderTime() const { return m_dLastRenderTime; }
  double GetRenderFrames() const { return m_dRenderFrames; }

 private:
  double m_dLastTickTime = kNoTick;
  double m_dTargetRate = 60.0;
  double m_dCurrentRate = 60.0;
  double m_dFrameRatio = 1.0;
  double m_dTickCount = 0.0;
  double m_dElapsed = 0.0;
  int32_t m_iState = kStateStopped;
  float m_fLastInputTime = 0.0f;
  double m_dLastRenderTime = 0.0;
  double m_dRenderFrames = 1.0;
};
