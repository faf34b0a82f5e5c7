// What the GPU was asked to do: draw calls, primitives and vertices per
// frame, the frame time and, with an overdraw texture set (a texture whose
// red channel counts the times each pixel was drawn), the largest and the
// mean overdraw. One per process; the render context hands it out.
#pragma once

#include <cstdint>
#include <vector>

class XTextureMap;

class XOglProfile {
 public:
  // A frame's counters.
  struct Statistics {
    uint32_t uVertices = 0;
    uint32_t uPrimitives = 0;
    uint32_t uDrawCalls = 0;
    uint32_t auCounters[4] = {};
    uint32_t uMaxOverdraw = 0;
    float fAverageOverdraw = 0.0f;
    uint32_t auMoreCounters[3] = {};
    uint32_t uFrameTimeMs = 0;
    uint32_t uFrameStartMs = kNoTimeStamp;
  };
  static constexpr uint32_t kNoTimeStamp = 999999;

  // The profile, made on first use.
  static XOglProfile* GetInstance();

  // The texture whose red channel is read back at each frame end (null: no
  // overdraw measurement). Always true.
  bool SetOverdrawTexture(XTextureMap* pTexture);
  // One draw of uVertices vertices in the driver's primitive mode.
  void CountDraw(uint32_t uMode, uint32_t uVertices);
  void EndFrame();
  // Every block cleared, time stamps "none".
  void Reset();

  const Statistics& GetCurrent() const { return m_Current; }
  const Statistics& GetMaxima() const { return m_Maxima; }
  const Statistics& GetPrevious() const { return m_Previous; }
  const Statistics& GetPreviousMaxima() const { return m_PreviousMaxima; }

  // The clock frame times are measured with, in milliseconds (tests set
  // their own; null restores the engine timer).
  using Clock = uint32_t (*)();
  void SetClock(Clock pfnClock);

 private:
  XOglProfile() = default;
  // Reads the overdraw texture's red channel; false without one.
  bool MeasureOverdraw(uint32_t& uMax, float& fAverage);

  XTextureMap* m_pOverdrawTexture = nullptr;
  Statistics m_Current;
  Statistics m_Maxima;
  Statistics m_Previous;
  Statistics m_PreviousMaxima;
  std::vector<uint8_t> m_PixelBuffer;
  Clock m_pfnClock = nullptr;
};
