#include "qeb/qebscript/Spool.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>

#include "qeb/qebscript/ScriptLock.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebErrorCallback.h"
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

// Lines held by a reader on this thread, and how deep the holds nest.
thread_local int32_t t_nSpoolHolds = 0;
thread_local std::string t_strSpoolHeld;
// Whether the last message of this thread that was not a continuation was
// forwarded at a failure or warning level.
thread_local int32_t t_nSpoolLastForwardLevel = -1;

// Hashes of the last lines this thread sent to the program's log.
constexpr size_t kSpoolRecentLines = 16;
thread_local size_t t_auSpoolRecent[kSpoolRecentLines] = {};
thread_local size_t t_uSpoolRecentNext = 0;

// One line: "\n\t..." and other breaks become single blanks, trailing
// breaks go.
std::string SpoolFlatten(const char* pszText) {
  std::string strOut;
  for (const char* p = pszText; *p; ++p) {
    if (*p == '\n' || *p == '\r' || *p == '\t') {
      while (p[1] == '\n' || p[1] == '\r' || p[1] == '\t' || p[1] == '.') ++p;
      if (!strOut.empty() && strOut.back() != ' ') strOut += ' ';
      continue;
    }
    strOut += *p;
  }
  while (!strOut.empty() && strOut.back() == ' ') strOut.pop_back();
  return strOut;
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

  if (nLevel != kSpool_Continuation) t_nSpoolLastForwardLevel = nLevel <= kSpool_Warning ? nLevel : -1;
  if (t_nSpoolLastForwardLevel >= 0) Forward(t_nSpoolLastForwardLevel, buffer);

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

void Spool::HoldForwarding() {
  if (t_nSpoolHolds++ == 0) t_strSpoolHeld.clear();
}

XString Spool::ReleaseForwarding() {
  if (t_nSpoolHolds > 0) --t_nSpoolHolds;
  if (t_nSpoolHolds > 0) return XString();
  XString strOut(t_strSpoolHeld.c_str());
  t_strSpoolHeld.clear();
  return strOut;
}

void Spool::Forward(int32_t nLevel, const char* pszText) {
  if (!pszText) return;
  const std::string strLine = SpoolFlatten(pszText);
  if (strLine.empty()) return;
  if (t_nSpoolHolds > 0) {
    if (!t_strSpoolHeld.empty()) t_strSpoolHeld += "; ";
    t_strSpoolHeld += strLine;
    return;
  }
  // The same failure met again and again (a malformed option read on every
  // tick) is said once: the last lines sent are remembered.
  const size_t uHash = std::hash<std::string>()(strLine);
  for (size_t uSeen : t_auSpoolRecent)
    if (uSeen == uHash) return;
  t_auSpoolRecent[t_uSpoolRecentNext++ % kSpoolRecentLines] = uHash;
  // A warning level of the program's log: whether a failed read stops the
  // program is its caller's to say.
  (void)nLevel;
  QebErrorCallback(30, strLine.c_str());
}

}  // namespace QebScript
