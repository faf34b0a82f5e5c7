/*
 * Holds a recursive lock on the heap from Initialise until Shutdown or destruction, with a flag
 * that gates every use of it.
 */
#include "qeb/xbase/XTCriticalSection.h"

#include <new>

#include "qeb/xbase/QebAssert.h"
#include "sys/base/SysThread.h"

struct XTCriticalSectionImpl {
  sys::RecursiveLock lock;
};

XTCriticalSection::XTCriticalSection() = default;

XTCriticalSection::~XTCriticalSection() { delete m_CS; }

void XTCriticalSection::Initialise() {
  // A repeated call keeps the existing lock, which a thread may be holding.
  if (m_bInitialised) return;
  m_CS = new (std::nothrow) XTCriticalSectionImpl;
  QEB_ASSERT(m_CS);
  // The flag stays false here, so a later Initialise can try again.
  if (!m_CS) return;
  m_bInitialised = true;
}

bool XTCriticalSection::isInitialised() const { return m_bInitialised; }

bool XTCriticalSection::TryEnter() {
  QEB_ASSERT(isInitialised());
  if (!m_bInitialised) return false;
  return m_CS->lock.try_lock();
}

void XTCriticalSection::Enter() {
  QEB_ASSERT(isInitialised());
  if (!m_bInitialised) return;
  m_CS->lock.lock();
}

void XTCriticalSection::Leave() {
  QEB_ASSERT(isInitialised());
  if (!m_bInitialised) return;
  m_CS->lock.unlock();
}

void XTCriticalSection::Shutdown() {
  delete m_CS;
  // Null keeps the destructor from deleting the lock twice.
  m_CS = nullptr;
  m_bInitialised = false;
}
