#include "qeb/xnet/XAnalyticsManager.h"

#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XAnalyticsManagerInfo = {"XAnalyticsManager",
                                                     0,
                                                     sizeof(XAnalyticsManager),
                                                     &CLSID_XAnalyticsManager,
                                                     &g_XAnalyticsUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
QebSingletonClass XAnalyticsManager::c_class(&s_XAnalyticsManagerInfo, &XAnalyticsManager::c_class,
                                             &QebSingleton<XAnalyticsManager>::CreateSingleton, kCategorySingleton,
                                             nullptr);

HRESULT XAnalyticsManager::Initialise(QebScript::Datum* pSettings) {
  m_bHadSettings = pSettings != nullptr;
  m_bInitialised = true;
  return 0;
}

HRESULT XAnalyticsManager::Shutdown() {
  m_bInitialised = false;
  return 0;
}

HRESULT XAnalyticsManager::Update(float fStep) {
  m_fTime += fStep;
  return 0;
}

HRESULT XAnalyticsManager::PostEvent(const char* pszName) {
  if (!pszName || !m_bInitialised) return E_FAIL;
  ++m_uEvents;
  return S_FALSE;  // queued, not sent
}

HRESULT XAnalyticsManager::ReportResolution(int32_t iWidth, int32_t iHeight) {
  m_iWidth = iWidth;
  m_iHeight = iHeight;
  return 0;
}
