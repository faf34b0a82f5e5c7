/*
 * Guards one shared pool with a mutex; GetInstance after Release makes a new one.
 */
#include "qeb/xbase/XTThreadPool.h"

#include <mutex>

#include "qeb/xbase/QebAssert.h"

namespace {

std::mutex g_InstanceLock;
XTThreadPool* c_pTheInstance = nullptr;

}  // namespace

XTThreadPool* XTThreadPool::GetInstance() {
  std::lock_guard<std::mutex> guard(g_InstanceLock);
  if (!c_pTheInstance) c_pTheInstance = new XTThreadPool;
  return c_pTheInstance;
}

void XTThreadPool::Release() {
  XTThreadPool* pPool;
  {
    std::lock_guard<std::mutex> guard(g_InstanceLock);
    pPool = c_pTheInstance;
    c_pTheInstance = nullptr;
  }
  // Deletion waits for the workers to leave, so the lock is not held.
  delete pPool;
}
