#include "qeb/xs/XResourceManager.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XResourceManagerInfo = {
    "XResourceManager", 0, sizeof(XResourceManager), &CLSID_XResourceManager, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XResourceManager::c_class(&s_XResourceManagerInfo, &XResourceManager::c_class,
                                            &QebSingleton<XResourceManager>::CreateSingleton, kCategorySingleton,
                                            nullptr);

HRESULT XResourceManager::Lock() {
  m_Mutex.lock();
  ++m_uLockDepth;
  return 0;
}

HRESULT XResourceManager::Unlock() {
  QEB_ASSERT(m_uLockDepth != 0);
  if (m_uLockDepth == 0) return E_FAIL;
  --m_uLockDepth;
  m_Mutex.unlock();
  return 0;
}
