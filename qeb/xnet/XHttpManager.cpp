#include "qeb/xnet/XHttpManager.h"

#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XHttpManagerInfo = {
    "XHttpManager", 0, sizeof(XHttpManager), &CLSID_XHttpManager, &g_XNetUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XHttpManager::c_class(&s_XHttpManagerInfo, &XHttpManager::c_class,
                                        &QebSingleton<XHttpManager>::CreateSingleton, kCategorySingleton, nullptr);

HRESULT XHttpManager::Initialise(QebScript::Datum* pSettings) {
  m_bHadSettings = pSettings != nullptr;
  m_bInitialised = true;
  return 0;
}

HRESULT XHttpManager::Shutdown() {
  m_bInitialised = false;
  return 0;
}

HRESULT XHttpManager::Update(uint32_t uStepMs) {
  m_uTimeMs += uStepMs;
  return 0;
}
