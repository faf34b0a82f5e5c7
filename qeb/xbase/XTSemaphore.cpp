#include "qeb/xbase/XTSemaphore.h"

#include <condition_variable>
#include <mutex>

struct XTSemaphoreImpl {
  std::mutex lock;
  std::condition_variable wake;
  uint32_t uCount = 0;
};

XTSemaphore::XTSemaphore() = default;

XTSemaphore::XTSemaphore(uint32_t uInitialCount) { Create(uInitialCount); }

XTSemaphore::~XTSemaphore() { Close(); }

bool XTSemaphore::Create(uint32_t uInitialCount) {
  if (uInitialCount > kMaxCount) return false;
  Close();
  m_pImpl = new XTSemaphoreImpl;
  m_pImpl->uCount = uInitialCount;
  return true;
}

bool XTSemaphore::Release() { return Release(1); }

bool XTSemaphore::Release(uint32_t uCount) {
  if (!m_pImpl) return false;
  std::lock_guard<std::mutex> guard(m_pImpl->lock);
  if (uCount > kMaxCount - m_pImpl->uCount) return false;
  m_pImpl->uCount += uCount;
  // Woken under the lock: a waiter that returns may destroy the semaphore,
  // and must not do so before this call has let go of it.
  if (uCount == 1)
    m_pImpl->wake.notify_one();
  else
    m_pImpl->wake.notify_all();
  return true;
}

void XTSemaphore::Wait() {
  if (!m_pImpl) return;
  std::unique_lock<std::mutex> guard(m_pImpl->lock);
  m_pImpl->wake.wait(guard, [this] { return m_pImpl->uCount > 0; });
  --m_pImpl->uCount;
}

bool XTSemaphore::TryWait() {
  if (!m_pImpl) return false;
  std::lock_guard<std::mutex> guard(m_pImpl->lock);
  if (m_pImpl->uCount == 0) return false;
  --m_pImpl->uCount;
  return true;
}

void XTSemaphore::Close() {
  delete m_pImpl;
  m_pImpl = nullptr;
}
