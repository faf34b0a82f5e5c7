/*
 * Tracks which context is current on each thread and which contexts still exist. Construction
 * draws a fresh serial and enters it in a locked set, and destruction removes it, so a holder of a
 * serial can ask whether its context lives without touching a pointer.
 */
#include "sys/gl/SysGlContext.h"

#include <mutex>
#include <set>

namespace sys {

namespace {
thread_local GlContext* t_pSysGlCurrent = nullptr;

// The serials of the contexts that exist (contexts are made and destroyed
// on any thread).
std::mutex& LiveLock() {
  // Made at first use, so a context constructed during static initialisation already finds its
  // lock.
  static std::mutex s_Lock;
  return s_Lock;
}
std::set<uint64_t>& LiveSerials() {
  static std::set<uint64_t> s_Serials;
  return s_Serials;
}
uint64_t s_uLastSerial = 0;  // under LiveLock
}  // namespace

GlContext::GlContext() {
  std::lock_guard<std::mutex> lock(LiveLock());
  // Counted up before use, so the first serial is 1 and 0 names no context.
  m_uSerial = ++s_uLastSerial;
  LiveSerials().insert(m_uSerial);
}

GlContext::~GlContext() {
  if (t_pSysGlCurrent == this) t_pSysGlCurrent = nullptr;
  std::lock_guard<std::mutex> lock(LiveLock());
  LiveSerials().erase(m_uSerial);
}

bool GlContext::IsAlive(uint64_t uSerial) {
  std::lock_guard<std::mutex> lock(LiveLock());
  return LiveSerials().count(uSerial) != 0;
}

bool GlContext::IsCurrent() const { return t_pSysGlCurrent == this; }

void GlContext::NoteCurrent(GlContext* pContext) { t_pSysGlCurrent = pContext; }

GlContext* GlGetCurrentContext() { return t_pSysGlCurrent; }

void* GlProcLoader(void* pUser, const char* pszName) {
  return pUser && pszName ? static_cast<GlContext*>(pUser)->GetProcAddress(pszName) : nullptr;
}

}  // namespace sys
