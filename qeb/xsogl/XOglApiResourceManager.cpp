#include "qeb/xsogl/XOglApiResourceManager.h"

#include "qeb/xbase/Qebmo.h"
#include "qeb/xsogl/XSOglUnit.h"

static const QebClassInfo s_XOglApiResourceManagerInfo = {"XOglApiResourceManager",
                                                          0,
                                                          sizeof(XOglApiResourceManager),
                                                          &CLSID_XOglApiResourceManager,
                                                          &g_XSOglUnit,
                                                          0,
                                                          0,
                                                          0,
                                                          nullptr,
                                                          nullptr};
QebSingletonClass XOglApiResourceManager::c_class(&s_XOglApiResourceManagerInfo, &XOglApiResourceManager::c_class,
                                                  &QebSingleton<XOglApiResourceManager>::CreateSingleton,
                                                  kCategorySingleton, nullptr);

XOglApiResourceManager* XOglApiResourceManager::GetInstance() {
  if (!c_pTheInstance) {
    IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XOglApiResourceManager);
    if (!pObject) c_class.CreateInstance();
  }
  return c_pTheInstance;
}

HRESULT XOglApiResourceManager::ReleaseAllResources() {
  ++m_uReleases;
  return 0;
}
