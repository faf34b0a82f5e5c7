#include "qeb/xrm/XDataResourceManager.h"

#include "qeb/xbase/XConfigDb.h"
#include "qeb/xrm/XrmUnit.h"

static const QebClassInfo s_XDataResourceManagerInfo = {"XDataResourceManager",
                                                        0,
                                                        sizeof(XDataResourceManager),
                                                        &CLSID_XDataResourceManager,
                                                        &g_XrmUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
QebSingletonClass XDataResourceManager::c_class(&s_XDataResourceManagerInfo, &XDataResourceManager::c_class,
                                                &QebSingleton<XDataResourceManager>::CreateSingleton,
                                                kCategorySingleton, nullptr);

HRESULT XDataResourceManager::Initialise() {
  int iValue = 0;
  m_iMaxInstances = SUCCEEDED(QebConfigGetInt("DRM.MaxInstances", &iValue)) ? iValue : kDefaultMaxInstances;
  m_iMaxHooks = SUCCEEDED(QebConfigGetInt("DRM.MaxHooks", &iValue)) ? iValue : kDefaultMaxHooks;
  m_iFreeSlots = m_iMaxInstances;
  m_bInitialised = true;
  return 0;
}

HRESULT XDataResourceManager::Shutdown() {
  m_iFreeSlots = m_iMaxInstances;
  m_bInitialised = false;
  return 0;
}
