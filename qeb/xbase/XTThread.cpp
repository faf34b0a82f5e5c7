#include "qeb/xbase/XTThread.h"

#include <cstring>
#include <string>
#include <system_error>
#include <thread>

#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysClock.h"
#include "sys/base/SysThread.h"

namespace {

// Each engine thread's XTThread object, set by the entry routine before Run.
thread_local XTThread* t_pCurrentThread = nullptr;

std::atomic<QebBusyCallback> g_pfnBusyCallback{nullptr};

// The name as the operating system takes it: up to the first NUL of the
// 128-byte field, without trailing control characters (pool workers carry a
// line feed in their names).
std::string SystemName(const char* pszField, size_t uMax) {
  size_t n = 0;
  while (n < uMax && pszField[n]) ++n;
  while (n > 0 && static_cast<unsigned char>(pszField[n - 1]) < 0x20) --n;
  return std::string(pszField, n);
}

}  // namespace

XTThread::XTThread(const char* pszName) {
  std::memset(m_szName, 0, sizeof m_szName);
  SetName(pszName);
}

XTThread::~XTThread() = default;

void XTThread::SetName(const char* pszName) {
  if (!pszName) {
    m_szName[0] = '\0';
    return;
  }
  // strncpy's semantics, spelt out: zero padding, and no terminator when the
  // name fills the field.
  const size_t uLength = strnlen(pszName, sizeof m_szName);
  std::memset(m_szName, 0, sizeof m_szName);
  std::memcpy(m_szName, pszName, uLength);
}

int32_t XTThread::Start(void* pData) {
  m_pData = pData;
  m_uThreadId.store(0, std::memory_order_release);
  try {
    std::thread thread(&XTThread::Entry, this);
    m_threadHandle.store(static_cast<uintptr_t>(thread.native_handle()), std::memory_order_release);
    // The thread closes its own handle when Run returns; nothing joins it.
    thread.detach();
  } catch (const std::system_error&) {
    m_threadHandle.store(0, std::memory_order_release);
    QEB_ASSERT(m_threadHandle > 0);
  }
  return 0;
}

void XTThread::Entry(XTThread* pThread) {
  QEB_ASSERT(pThread);
  if (!pThread) return;
  // The handle is published by Start once the thread exists; wait for it so
  // that clearing it below cannot be overtaken by that store.
  while (pThread->m_threadHandle.load(std::memory_order_acquire) == 0) std::this_thread::yield();
  t_pCurrentThread = pThread;
  pThread->m_uThreadId.store(sys::CurrentThreadId(), std::memory_order_release);
  sys::SetCurrentThreadName(SystemName(pThread->m_szName, sizeof pThread->m_szName));
  sys::SetFloatRoundToNearest();

  pThread->Run(pThread->m_pData);

  pThread->m_threadHandle.store(0, std::memory_order_release);
  t_pCurrentThread = nullptr;
  // The object may be gone once OnExit has run (its owner counts it out
  // there): nothing of it is touched afterwards.
  pThread->OnExit();
}

XTThread* XTThread::GetCurrent() { return t_pCurrentThread; }

void QebSetThreadName(const char* pszName) {
  if (!pszName) return;
  sys::SetCurrentThreadName(SystemName(pszName, std::strlen(pszName)));
}

void QebSetBusyCallback(QebBusyCallback pfnCallback) { g_pfnBusyCallback.store(pfnCallback, std::memory_order_release); }

QebBusyCallback QebGetBusyCallback() { return g_pfnBusyCallback.load(std::memory_order_acquire); }

void XTThread::Sleep(uint32_t uMilliseconds) { sys::SleepMillis(uMilliseconds); }
