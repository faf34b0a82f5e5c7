/*
 * Turns frame times into a smoothed rate by keeping running sums over a ring of samples. Feed
 * numbers the frame and passes its duration to Sample, which updates the sums and, once enough
 * frames have passed, the statistics. Restart must come first, or the first duration is measured
 * from time zero.
 */
#include "qeb/qebhelp/FrameRateMeter.h"

#include <cmath>

FrameRateMeter::FrameRateMeter(uint32_t uCapacity)
    : m_Ring(uCapacity ? uCapacity : 1), m_uCapacity(uCapacity ? uCapacity : 1) {}

FrameRateMeter& FrameRateMeter::GetInstance() {
  static FrameRateMeter s_Meter(kDefaultCapacity);
  return s_Meter;
}

void FrameRateMeter::Restart(float fNow) {
  m_fLastTime = fNow;
  m_uFrameCounter = 0;
  // The counter starts again, so the next sample is a first one: a frame
  // number from before the restart would give a wrapped frame delta.
  m_iLastFrame = -1;
  m_fMinRate = 1000.0f;
  m_fMaxRate = 0.0f;
  m_uStartFrame = 0;
  m_fAverageRate = 0.0f;
  m_uSampleCount = 0;
}

void FrameRateMeter::Feed(float fNow) {
  ++m_uFrameCounter;
  Sample(static_cast<int32_t>(m_uFrameCounter), fNow - m_fLastTime);
  m_fLastTime = fNow;
}

void FrameRateMeter::Sample(int32_t iFrame, float fTime) {
  const uint32_t uDelta = m_iLastFrame < 0 ? 0u : static_cast<uint32_t>(iFrame - m_iLastFrame);
  Entry& rEntry = m_Ring[m_uWriteIndex];
  // The sums lose the slot about to be overwritten and gain the new sample, so this must come
  // before the entry is stored.
  m_fSumDeltas = m_fSumDeltas - static_cast<float>(rEntry.uFrameDelta) + static_cast<float>(uDelta);
  m_fSumTimes = m_fSumTimes - rEntry.fFrameTime + fTime;
  rEntry.uFrameDelta = uDelta;
  rEntry.fFrameTime = fTime;
  if (++m_uWriteIndex >= m_uCapacity) m_uWriteIndex = 0;
  m_iLastFrame = iFrame;

  // With a capacity of 100 and a start frame of 0, frames 1 to 100 stop here and frame 101 is the
  // first counted.
  if (m_uFrameCounter - m_uStartFrame <= m_uCapacity) return;
  const float fRate = GetCurrentRate();
  if (fRate > 0.0f && fRate < m_fMinRate) m_fMinRate = fRate;
  if (fRate > m_fMaxRate) m_fMaxRate = fRate;
  if (m_bAveraging) {
    const double n = static_cast<double>(m_uSampleCount);
    // An average of 60 over 2 samples and a new rate of 30 give (60 * 2 + 30) / 3 = 50.
    m_fAverageRate = static_cast<float>((static_cast<double>(m_fAverageRate) * n + fRate) / (n + 1.0));
    ++m_uSampleCount;
  }
}

void FrameRateMeter::ResetFrameRateStats() {
  m_fMinRate = 1000.0f;
  m_fMaxRate = 0.0f;
  m_uStartFrame = m_uFrameCounter;
  m_fAverageRate = 0.0f;
  m_uSampleCount = 0;
}

void FrameRateMeter::StartFrameRateAverage() {
  m_fAverageRate = 0.0f;
  m_uSampleCount = 0;
  m_bAveraging = true;
}

float FrameRateMeter::GetCurrentRate() const {
  if (std::fabs(m_fSumTimes) <= 0.001f) return 0.0f;
  return m_fSumDeltas / m_fSumTimes;
}

float FrameRateMeter::GetCurrentFrameTime() const {
  if (std::fabs(m_fSumTimes) <= 0.001f || m_fSumDeltas == 0.0f) return 0.0f;
  return m_fSumTimes / m_fSumDeltas;
}
