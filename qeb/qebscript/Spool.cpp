#include "qeb/qebscript/Spool.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "qeb/qebscript/ScriptLock.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

namespace QebScript {

uint32_t g_SpoolCount = 0;

namespace {

constexpr const char* kStopLine = "Too many errors. Stopped recording\n";

struct SpoolState {
  XString messages[Spool::kMaxMessages];
  uint32_t nStarts = 0;
  ScriptLock lock;
};

// Built on first use and never destroyed, so reports from exit-time code
// still find it.
SpoolState& State() {
  static SpoolState* s = new SpoolState();
  return *s;
}

// The remembered decision of the last message that was not a continuation.
// Continuations follow the last report of any thread.
std::atomic<bool> s_bRecording{false};

void ClearLocked(SpoolState& s) {
  for (XString& m : s.messages) m = XString();
  g_SpoolCount = 0;
}

}  // namespace

void Spool::Report(int32_t nLevel, const char* pszFormat, ...) {
  bool bRecord;
  if (nLevel == kSpool_Continuation) {
    bRecord = s_bRecording.load(std::memory_order_relaxed);
  } else {
    bRecord = nLevel < kSpool_Quiet;
    s_bRecording.store(bRecord, std::memory_order_relaxed);
  }
  if (!bRecord || !pszFormat) return;

  char buffer[kMessageBufferSize];
  va_list args;
  va_start(args, pszFormat);
  int n = std::vsnprintf(buffer, sizeof(buffer), pszFormat, args);
  va_end(args);
  if (n < 0) buffer[0] = '\0';
  buffer[sizeof(buffer) - 1] = '\0';

  SpoolState& s = State();
  ScriptLockGuard guard(&s.lock);
  if (s.nStarts == 0) return;  // not started: nothing is kept
  if (g_SpoolCount < kMaxMessages - 1) {
    s.messages[g_SpoolCount] = XString(buffer);
    ++g_SpoolCount;
    if (g_SpoolCount == kMaxMessages - 1) {
      s.messages[g_SpoolCount] = XString(kStopLine);
      g_SpoolCount = kMaxMessages;
    }
  }
}

void Spool::Start() {
  SpoolState& s = State();
  ScriptLockGuard guard(&s.lock);
  if (s.nStarts++ == 0) {
    s.lock.Initialise();
    ClearLocked(s);
  }
}

void Spool::Stop() {
  SpoolState& s = State();
  bool bStopped = false;
  {
    ScriptLockGuard guard(&s.lock);
    if (s.nStarts != 0) {
      if (--s.nStarts == 0) {
        ClearLocked(s);
        bStopped = true;
      }
    }
  }
  if (bStopped) s.lock.Delete();
}

uint32_t Spool::GetCount() { return g_SpoolCount; }

XString Spool::Get(uint32_t nIndex) {
  SpoolState& s = State();
  ScriptLockGuard guard(&s.lock);
  QEB_ASSERT(nIndex < g_SpoolCount);
  if (nIndex >= g_SpoolCount) return XString();
  // A copy of its own: string counts are not shared across threads.
  return XString(s.messages[nIndex].c_str(), s.messages[nIndex].GetLength());
}

bool Spool::IsFull() { return g_SpoolCount == kMaxMessages; }

}  // namespace QebScript
