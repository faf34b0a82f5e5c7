/*
 * Forwards each call to a recursive lock on the heap; a thread must unlock as often as it locked.
 */
#include "qeb/xbase/XTMutex.h"

#include "sys/base/SysThread.h"

struct XTMutexImpl {
  sys::RecursiveLock lock;
};

XTMutex::XTMutex() : m_pMutex(new XTMutexImpl) {}

XTMutex::~XTMutex() { delete m_pMutex; }

void XTMutex::Lock() { m_pMutex->lock.lock(); }

void XTMutex::Unlock() { m_pMutex->lock.unlock(); }

bool XTMutex::TryLock() { return m_pMutex->lock.try_lock(); }
