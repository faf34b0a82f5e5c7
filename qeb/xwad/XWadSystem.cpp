#include "qeb/xwad/XWadSystem.h"

#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xwad/XWadUnit.h"

static const QebClassInfo s_XWadSystemInfo = {
    "XWadSystem", 0, sizeof(XWadSystem), &CLSID_XWadSystem, &g_XWadUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XWadSystem::c_class(&s_XWadSystemInfo, &XWadSystem::c_class,
                                      &QebSingleton<XWadSystem>::CreateSingleton, kCategorySingleton,
                                      nullptr);

XWadSystem::~XWadSystem() { Shutdown(); }

HRESULT XWadSystem::OpenStreamDirect(const char*, uint32_t, IXStream** ppStream) {
  if (ppStream) *ppStream = nullptr;
  return E_NOTIMPL;
}

HRESULT XWadSystem::OpenStream(const char* pszName, uint32_t, IXStream** ppStream) {
  if (!ppStream) return E_FAIL;
  *ppStream = nullptr;
  ++m_uLookups;
  // No archive is mounted in this build: no name is found (a plain failure,
  // without a message).
  (void)pszName;
  return E_FAIL;
}

HRESULT XWadSystem::OpenStorage(const char*, uint32_t, IXStorage** ppStorage) {
  if (ppStorage) *ppStorage = nullptr;
  return E_NOTIMPL;
}

HRESULT XWadSystem::GetFileInfo(const char*, XFileInfo*, IXStream** ppStream) {
  if (ppStream) *ppStream = nullptr;
  return S_OK;
}

HRESULT XWadSystem::Mount(const char* pszPath, int32_t, const char*) {
  if (!pszPath || !*pszPath) return E_FAIL;
  QebPrintf("XWadSystem: cannot read the WAD archive [%s]: WAD archives are not supported in this build\n",
            pszPath);
  m_Refused.emplace_back(pszPath);
  return E_FAIL;
}

bool XWadSystem::Unmount(const char* pszPath) {
  (void)pszPath;
  return false;  // nothing is ever mounted
}

void XWadSystem::UnmountAll() {}

bool XWadSystem::Exists(const char* pszPath) const {
  (void)pszPath;
  return false;
}

bool XWadSystem::SetAtlasCallbacks(UploadCallback pfnUpload, DestroyCallback pfnDestroy) {
  m_pfnUpload = pfnUpload;
  m_pfnDestroy = pfnDestroy;
  m_bInitialised = true;
  return true;
}

bool XWadSystem::Shutdown() {
  m_bInitialised = false;
  m_pfnUpload = nullptr;
  m_pfnDestroy = nullptr;
  m_uAtlasMode = 0;
  UnmountAll();
  return true;
}
