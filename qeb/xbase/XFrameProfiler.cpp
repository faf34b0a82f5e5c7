/*
 * Records nested time brackets and markers of one frame in heap arrays. BeginBracket appends a
 * record and pushes its index on a stack; EndBracket pops that index and fills in the end time, so
 * records stay in opening order while the stack pairs them. Nothing is recorded unless the
 * disabled count is 0.
 */
#include "qeb/xbase/XFrameProfiler.h"

#include <algorithm>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/StandardWrappers.h"

XFrameProfiler* XFrameProfiler::c_pTheInstance = nullptr;

XFrameProfiler::XFrameProfiler() {
  QEB_ASSERT(c_pTheInstance == 0 && "There should only ever be one frame profiler");
  c_pTheInstance = this;
  m_pBrackets.reset(new Bracket[m_uBracketCapacity]());
  m_pMarkers.reset(new Marker[m_uMarkerCapacity]());
}

XFrameProfiler::~XFrameProfiler() {
  QEB_ASSERT(c_pTheInstance == this);
  // A profiler that was already replaced leaves the newer instance in place.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

bool XFrameProfiler::EnableProfiling(bool bEnable) {
  if (bEnable) {
    QEB_ASSERT(m_uProfilingDisabledCount > 0 && "Attempted to enable profiling when it wasn't disabled");
    if (m_uProfilingDisabledCount > 0) --m_uProfilingDisabledCount;
  } else {
    ++m_uProfilingDisabledCount;
  }
  return m_uProfilingDisabledCount == 0;
}

void XFrameProfiler::Reset() {
  m_uResetTime = QebGetTicks();
  m_uFrameStart = 0;
  m_uBracketCount = 0;
  m_uMarkerCount = 0;
  m_uDepth = 0;
}

void XFrameProfiler::StartFrame() { m_uFrameStart = QebGetTicks(); }

void XFrameProfiler::BeginBracket(const char* pszName) {
  // A full array doubles, from 1 to 2 to 4. The stack holds indices, so open brackets survive the
  // move, whereas a reference obtained from GetBracket does not.
  if (m_uBracketCount == m_uBracketCapacity) {
    const uint32_t uNewCapacity = m_uBracketCapacity * 2;
    std::unique_ptr<Bracket[]> pNew(new Bracket[uNewCapacity]());
    std::copy(m_pBrackets.get(), m_pBrackets.get() + m_uBracketCount, pNew.get());
    m_pBrackets = std::move(pNew);
    m_uBracketCapacity = uNewCapacity;
  }
  if (m_uDepth < kMaxDepth && IsProfiling()) {
    const uint32_t uIndex = m_uBracketCount++;
    m_auStack[m_uDepth] = uIndex;
    Bracket& rBracket = m_pBrackets[uIndex];
    rBracket.m_pszName = pszName;
    rBracket.uDepth = m_uDepth;
    rBracket.uEnd = 0;
    ++m_uDepth;
    // Read last, so that the bookkeeping above is not counted in the bracket.
    rBracket.uStart = QebGetTicks();
  }
}

void XFrameProfiler::EndBracket(const char* pszName) {
  // Read first, so that the checks and the pop are not counted either.
  const uint64_t uTime = QebGetTicks();
  if (!IsProfiling() || m_uDepth == 0) return;
  --m_uDepth;
  Bracket& rBracket = m_pBrackets[m_auStack[m_uDepth]];
  rBracket.uEnd = uTime;
  QEB_ASSERT(rBracket.m_pszName == pszName || QebStrcmp( rBracket.m_pszName, pszName ) == 0);
}

void XFrameProfiler::AddMarker(uint32_t uValue) {
  if (m_uMarkerCount < m_uMarkerCapacity && IsProfiling()) {
    Marker& rMarker = m_pMarkers[m_uMarkerCount++];
    rMarker.uTime = QebGetTicks();
    rMarker.uValue = uValue;
  }
}
