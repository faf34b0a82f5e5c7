// The program's frame-rate meter.
//
// A ring of the last samples {frames since the previous sample, seconds
// since the previous sample}; the current rate is frames over seconds across
// the ring. After the ring has filled once since the last reset, every
// sample also updates the minimum and maximum rate and, while averaging is
// on, a running average. The application's frame step feeds it once per
// frame; the game resets the statistics at the start of a match.
#pragma once

#include <cstdint>
#include <vector>

class FrameRateMeter {
 public:
  static constexpr uint32_t kDefaultCapacity = 100;

  explicit FrameRateMeter(uint32_t uCapacity = kDefaultCapacity);

  // The one meter of the program.
  static FrameRateMeter& GetInstance();

  // Restart before a run: last time = now, frame counter 0, statistics
  // cleared; the ring keeps its contents.
  void Restart(float fNow);
  // One frame at time fNow (seconds): counts the frame and samples the time
  // since the previous one.
  void Feed(float fNow);
  // One sample: frame number and its duration in seconds.
  void Sample(int32_t iFrame, float fTime);

  // Minimum 1000, maximum 0, start frame = frame counter, average cleared.
  void ResetFrameRateStats();
  // Average and count cleared, averaging on.
  void StartFrameRateAverage();
  void StopFrameRateAverage() { m_bAveraging = false; }

  float GetCurrentRate() const;
  float GetCurrentFrameTime() const;
  float GetMinimumRate() const { return m_fMinRate; }
  float GetMaximumRate() const { return m_fMaxRate; }
  float GetAverageRate() const { return m_fAverageRate; }
  uint64_t GetAverageSampleCount() const { return m_uSampleCount; }
  uint32_t GetFrameCounter() const { return m_uFrameCounter; }
  float GetLastTime() const { return m_fLastTime; }

 private:
  struct Entry {
    uint32_t uFrameDelta = 0;
    float fFrameTime = 0.0f;
  };

  std::vector<Entry> m_Ring;
  uint32_t m_uCapacity;
  float m_fSumDeltas = 0.0f;
  float m_fSumTimes = 0.0f;
  uint32_t m_uWriteIndex = 0;
  int32_t m_iLastFrame = -1;
  float m_fLastTime = 0.0f;
  uint32_t m_uFrameCounter = 0;
  float m_fMinRate = 1000.0f;
  float m_fMaxRate = 0.0f;
  uint32_t m_uStartFrame = 0;
  float m_fAverageRate = 0.0f;
  uint64_t m_uSampleCount = 0;
  bool m_bAveraging = false;
};
