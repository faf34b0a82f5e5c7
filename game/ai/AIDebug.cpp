/*
 * Records markers and labels from the AI and turns them into line segments once per graphical
 * update. Adding and clearing do nothing until the first update with the option on has set the
 * ready flag; from then on they change the rings under the lock. GraphicalUpdate walks both rings
 * and passes each segment to the installed line hook. Text tracing is separate and depends only on
 * its own hook.
 */
#include "game/ai/AIDebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/tasktree/GameUnit.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

static const QebClassInfo s_AIDebugInfo = {"AIDebug", 0, sizeof(AIDebug), &CLSID_AIDebug, &g_GameUnit, 0, 0, 0,
                                           nullptr, nullptr};
// Its record is a service record over the manager base, as the class table has it.
XServiceClass AIDebug::c_class(&s_AIDebugInfo, &BaseManager::c_class, &QebCreateTracked<AIDebug>, kCategoryEntity,
                               nullptr);

namespace AIDebugLocal {
AIDebug::LineHook g_pfnLine = nullptr;
}  // namespace AIDebugLocal

void AIDebug::SetLineHook(LineHook pfn) { AIDebugLocal::g_pfnLine = pfn; }

AIDebug::AIDebug() {
  // Zeroed flags mean that no marker is active and no label visible until one is added.
  std::memset(m_Labels, 0, sizeof(m_Labels));
  std::memset(m_Markers, 0, sizeof(m_Markers));
  bool bEnabled = false;
  // The option is read once, here, so a later change does not reach this object. If it cannot be
  // read, graphics stay off.
  if (GameOptions::GetBool("AIDebugGraphics", bEnabled) == S_OK) m_GraphicsEnabled = bEnabled;
  c_pTheInstance = this;
}

AIDebug::~AIDebug() {
  // A newer instance may have registered itself since, and its registration must survive this
  // one's end.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

void AIDebug::InitGraphics() {
  if (m_GraphicsReady) QebAssertFailed("AIDebug", __LINE__, "AIDebug::InitGraphics called redundantly");
  m_GraphicsReady = true;
}

void AIDebug::AddMarker(float x, float y, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float fSize) {
  if (!m_GraphicsReady) return;
  std::lock_guard<std::mutex> lock(m_Lock);
  // Colours stay in the 0..255 range as floats, which is what the line hook takes.
  m_Markers[m_MarkerIndex] = {x, y, 0.0f, fSize, static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                              static_cast<float>(a), true};
  m_MarkerIndex = m_MarkerIndex + 1 >= kMaxMarkers ? 0 : m_MarkerIndex + 1;
}

void AIDebug::ClearMarkers() {
  if (!m_GraphicsReady) return;
  std::lock_guard<std::mutex> lock(m_Lock);
  for (Marker& m : m_Markers) m.active = false;
  m_MarkerIndex = 0;
}

void AIDebug::AddLabel(const char* pszText, float x, float y, uint8_t r, uint8_t g, uint8_t b, uint8_t a,
                       float fHalfWidth, float fHalfHeight) {
  if (!m_GraphicsReady) return;
  std::lock_guard<std::mutex> lock(m_Lock);
  Label& l = m_Labels[m_LabelIndex];
  // At most 63 characters are kept and null text becomes an empty string. strncpy adds no
  // terminator when it cuts the text, so the next line sets one.
  std::strncpy(l.text, pszText != nullptr ? pszText : "", sizeof(l.text) - 1);
  l.text[sizeof(l.text) - 1] = '\0';
  l.x = x;
  l.y = y;
  l.halfWidth = fHalfWidth;
  l.halfHeight = fHalfHeight;
  l.r = r;
  l.g = g;
  l.b = b;
  l.a = a;
  l.visible = true;
  l.changed = true;
  m_LabelIndex = m_LabelIndex + 1 >= kMaxLabels ? 0 : m_LabelIndex + 1;
}

void AIDebug::ClearLabels() {
  if (!m_GraphicsReady) return;
  std::lock_guard<std::mutex> lock(m_Lock);
  for (Label& l : m_Labels) {
    // Only labels that were showing are flagged, so the next update visits them once more and then
    // skips them.
    if (l.visible) l.changed = true;
    l.visible = false;
  }
  m_LabelIndex = 0;
}

// The ready flag and both rings are left as they are, so recording goes on after this call.
void AIDebug::ReleaseGraphics() {}

float AIDebug::GraphicalUpdate(float fTime) {
  BaseManager::GraphicalUpdate(fTime);
  // Reset ahead of the early exit, so the count reads 0 while graphics are off.
  m_LastLines = 0;
  if (!m_GraphicsEnabled) return 0.0f;
  if (!m_GraphicsReady) InitGraphics();
  const LineHook pfnLine = AIDebugLocal::g_pfnLine;
  auto line = [&](float x0, float y0, float x1, float y1, const float* c) {
    // Segments are counted even when no hook is installed.
    ++m_LastLines;
    if (pfnLine != nullptr) pfnLine(x0, y0, x1, y1, 2.0f, c);
  };
  constexpr float kQuarterPi = 0.78539819f;
  for (int32_t i = 0; i < m_MarkerIndex; ++i) {
    const Marker& m = m_Markers[i];
    if (!m.active) continue;
    const float c[4] = {m.r, m.g, m.b, m.a};
    // Larger markers get an eight-sided ring around the cross: size 10 gives 8 + 2 = 10 segments,
    // size 2 just the 2 of the cross. The last edge ends at 8 quarter-pi steps, a full turn, which
    // closes the ring.
    if (m.size > 2.0f)
      for (int32_t k = 0; k < 8; ++k) {
        const float a0 = static_cast<float>(k) * kQuarterPi;
        const float a1 = static_cast<float>(k + 1) * kQuarterPi;
        line(m.x + m.size * XMath::Cos(a0), m.y + m.size * XMath::Sin(a0), m.x + m.size * XMath::Cos(a1),
             m.y + m.size * XMath::Sin(a1), c);
      }
    line(m.x - 20.0f, m.y, m.x + 20.0f, m.y, c);
    line(m.x, m.y + 20.0f, m.x, m.y - 20.0f, c);
  }
  for (Label& l : m_Labels) {
    // A hidden label passes here only to have its changed flag reset. A visible one is drawn on
    // every update, changed or not: four box edges and a cross, 6 segments.
    if (!l.visible && !l.changed) continue;
    l.changed = false;
    if (!l.visible) continue;
    const float c[4] = {l.r, l.g, l.b, l.a};
    line(l.x - l.halfWidth, l.y - l.halfHeight, l.x + l.halfWidth, l.y - l.halfHeight, c);
    line(l.x + l.halfWidth, l.y - l.halfHeight, l.x + l.halfWidth, l.y + l.halfHeight, c);
    line(l.x + l.halfWidth, l.y + l.halfHeight, l.x - l.halfWidth, l.y + l.halfHeight, c);
    line(l.x - l.halfWidth, l.y + l.halfHeight, l.x - l.halfWidth, l.y - l.halfHeight, c);
    // and a cross at its position
    line(l.x - 20.0f, l.y, l.x + 20.0f, l.y, c);
    line(l.x, l.y + 20.0f, l.x, l.y - 20.0f, c);
  }
  return 0.0f;
}

void AIDebug::Trace(const char* pszFormat, ...) {
  if (c_pfnTrace == nullptr) return;
  char szLine[512];
  va_list args;
  va_start(args, pszFormat);
  // Longer lines are cut to 511 characters. The buffer is local, so a hook that wants to keep the
  // text must copy it.
  std::vsnprintf(szLine, sizeof(szLine), pszFormat, args);
  va_end(args);
  c_pfnTrace(szLine);
}
