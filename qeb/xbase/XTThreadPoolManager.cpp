#include "qeb/xbase/XTThreadPoolManager.h"

#include <mutex>
#include <new>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XTThreadPoolLocal.h"

namespace {

std::mutex s_PoolManagerLock;
XTThreadPoolManager* s_pPoolManager = nullptr;

const char* const kPoolNames[XTThreadPoolManager::kCount] = {"XT-Logical", "XT-Graphical", "XT-Render"};

}  // namespace

XTThreadPoolManager* XTThreadPoolManager::GetInstance() {
  std::lock_guard<std::mutex> guard(s_PoolManagerLock);
  if (!s_pPoolManager) s_pPoolManager = new XTThreadPoolManager;
  return s_pPoolManager;
}

void XTThreadPoolManager::Release() {
  XTThreadPoolManager* pManager;
  {
    std::lock_guard<std::mutex> guard(s_PoolManagerLock);
    pManager = s_pPoolManager;
    s_pPoolManager = nullptr;
  }
  delete pManager;
}

XTThreadPoolManager::~XTThreadPoolManager() {
  for (XTThreadPoolLocal*& pPool : m_ThreadPools) {
    delete pPool;
    pPool = nullptr;
  }
}

XTThreadPoolLocal* XTThreadPoolManager::GetPool(uint32_t eThreadPoolId) {
  if (eThreadPoolId >= kCount) return nullptr;
  std::lock_guard<std::mutex> guard(s_PoolManagerLock);
  if (!m_ThreadPools[eThreadPoolId]) {
    m_ThreadPools[eThreadPoolId] = new (std::nothrow) XTThreadPoolLocal;
    QEB_ASSERT(m_ThreadPools[eThreadPoolId]);
    if (!m_ThreadPools[eThreadPoolId]) return nullptr;
    m_ThreadPools[eThreadPoolId]->SetName(kPoolNames[eThreadPoolId]);
  }
  return m_ThreadPools[eThreadPoolId];
}
