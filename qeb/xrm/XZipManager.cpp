#include "qeb/xrm/XZipManager.h"

#include "qeb/xrm/XrmUnit.h"

static const QebClassInfo s_XZipManagerInfo = {
    "XZipManager", 0, sizeof(XZipManager), &CLSID_XZipManager, &g_XZipUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XZipManager::c_class(&s_XZipManagerInfo, &XZipManager::c_class,
                                       &QebSingleton<XZipManager>::CreateSingleton, kCategorySingleton, nullptr);

HRESULT XZipManager::OpenArchive(const char*, IXStorage** ppStorage) {
  if (ppStorage) *ppStorage = nullptr;
  return E_NOTIMPL;
}
