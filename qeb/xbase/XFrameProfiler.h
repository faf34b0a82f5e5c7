// XFrameProfiler: the one recorder of named, nested time brackets and of
// markers within a frame. Times are raw readings of the engine's
// high-resolution counter. It belongs to the main thread.
#pragma once

#include <cstdint>
#include <memory>

class XFrameProfiler {
 public:
  static constexpr uint32_t kMaxDepth = 256;

  struct Bracket {
    uint64_t uStart;
    uint64_t uEnd;         // 0 while open
    uint32_t uDepth;
    const char* m_pszName; // the caller's text, not copied
  };
  struct Marker {
    uint64_t uTime;
    uint32_t uValue;
  };

  // Becomes the instance; a second profiler is reported ("There should only
  // ever be one frame profiler") and replaces the first as the instance.
  XFrameProfiler();
  ~XFrameProfiler();
  XFrameProfiler(const XFrameProfiler&) = delete;
  XFrameProfiler& operator=(const XFrameProfiler&) = delete;

  static XFrameProfiler* GetInstance() { return c_pTheInstance; }

  // true counts the disabled count down, false up; returns whether
  // profiling is now on (the count is 0).
  bool EnableProfiling(bool bEnable);
  bool IsProfiling() const { return m_uProfilingDisabledCount == 0; }
  // Records the reset time and empties the frame.
  void Reset();
  void StartFrame();
  void BeginBracket(const char* pszName);
  // Closes the innermost open bracket; a different name is reported.
  void EndBracket(const char* pszName);
  // At most the marker capacity (1) markers per frame.
  void AddMarker(uint32_t uValue);

  uint64_t GetResetTime() const { return m_uResetTime; }
  uint64_t GetFrameStart() const { return m_uFrameStart; }
  uint32_t GetBracketCount() const { return m_uBracketCount; }
  uint32_t GetBracketCapacity() const { return m_uBracketCapacity; }
  const Bracket& GetBracket(uint32_t i) const { return m_pBrackets[i]; }
  uint32_t GetMarkerCount() const { return m_uMarkerCount; }
  uint32_t GetMarkerCapacity() const { return m_uMarkerCapacity; }
  const Marker& GetMarker(uint32_t i) const { return m_pMarkers[i]; }
  uint32_t GetDepth() const { return m_uDepth; }

 private:
  static XFrameProfiler* c_pTheInstance;

  uint64_t m_uResetTime = 0;
  uint64_t m_uFrameStart = 0;
  std::unique_ptr<Bracket[]> m_pBrackets;
  std::unique_ptr<Marker[]> m_pMarkers;
  uint32_t m_uBracketCount = 0;
  uint32_t m_uMarkerCount = 0;
  uint32_t m_uDepth = 0;
  uint32_t m_auStack[kMaxDepth] = {};
  uint32_t m_uBracketCapacity = 1;
  uint32_t m_uMarkerCapacity = 1;
  uint32_t m_uProfilingDisabledCount = 0;
};
