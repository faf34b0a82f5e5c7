// Debug markers for the AI planners over the game view (node and shot
// choices, influence-map samples), on when the game option
// "AIDebugGraphics" is. Nothing is recorded before the first graphical
// update with the option on. Markers and labels live in two rings.
//
// Lines reach the screen through a line hook that the renderer installs;
// without one the markers are kept but not drawn.
#pragma once

#include <cstdint>
#include <mutex>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XServiceClass.h"

inline constexpr GUID CLSID_AIDebug = {0xAAFE0216, 0x6998, 0x426B, {0xB5, 0x16, 0x44, 0x2B, 0xB4, 0x56, 0xCF, 0x93}};

class AIDebug : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(AIDebug, XServiceClass)

 public:
  static constexpr int32_t kMaxLabels = 80;
  static constexpr int32_t kMaxMarkers = 100;

  struct Marker {
    float x, y, z, size;
    float r, g, b, a;
    bool active;
  };
  struct Label {
    char text[64];
    float x, y, halfWidth, halfHeight;
    float r, g, b, a;
    bool visible, changed;
  };
  // Draws one line (x0, y0) - (x1, y1), width and colour 0..255.
  using LineHook = void (*)(float x0, float y0, float x1, float y1, float fWidth, const float afColour[4]);
  static void SetLineHook(LineHook pfn);

  AIDebug();
  ~AIDebug() override;
  static AIDebug* GetInstance() { return c_pTheInstance; }
  // The AI's trace and debug print: kept nowhere, unless a trace hook (a
  // developer's console, a test) is installed; the hook is called on the
  // printing thread, a job pool worker included. Install it while no AI
  // job runs.
  using TraceHook = void (*)(const char* pszLine);
  static TraceHook SetTraceHook(TraceHook pfn) {
    const TraceHook pOld = c_pfnTrace;
    c_pfnTrace = pfn;
    return pOld;
  }
  static void Print(const char* pszLine) {
    if (c_pfnTrace != nullptr) c_pfnTrace(pszLine);
  }

  // Formats a trace line only while a hook listens. The format is always
  // one of the AI's own texts.
  static void Trace(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
  uint32_t GetUpdateFlags() override { return kUpdateLogical | kUpdateGraphical; }
  float GraphicalUpdate(float fTime) override;
  void ReleaseGraphics() override;

  void AddMarker(float x, float y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float fSize);
  void ClearMarkers();
  void AddLabel(const char* pszText, float x, float y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float fHalfWidth,
                float fHalfHeight);
  void ClearLabels();

  bool IsGraphicsEnabled() const { return m_GraphicsEnabled; }
  bool IsGraphicsReady() const { return m_GraphicsReady; }
  int32_t GetMarkerIndex() const { return m_MarkerIndex; }
  const Marker& GetMarker(int32_t i) const { return m_Markers[i]; }
  // Lines handed to the line hook by the last graphical update.
  uint32_t GetLastLineCount() const { return m_LastLines; }

 private:
  void InitGraphics();

  bool m_GraphicsEnabled = false;
  bool m_GraphicsReady = false;
  Label m_Labels[kMaxLabels];
  Marker m_Markers[kMaxMarkers];
  int32_t m_LabelIndex = 0;
  int32_t m_MarkerIndex = 0;
  uint32_t m_LastLines = 0;
  std::mutex m_Lock;
  static inline AIDebug* c_pTheInstance = nullptr;
  static inline TraceHook c_pfnTrace = nullptr;
};
