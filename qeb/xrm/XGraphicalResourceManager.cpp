#include "qeb/xrm/XGraphicalResourceManager.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xrm/XrmUnit.h"

static const QebClassInfo s_XGraphicalResourceManagerInfo = {"XGraphicalResourceManager",
                                                             0,
                                                             sizeof(XGraphicalResourceManager),
                                                             &CLSID_XGraphicalResourceManager,
                                                             &g_XrmUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
QebSingletonClass XGraphicalResourceManager::c_class(&s_XGraphicalResourceManagerInfo,
                                                     &XGraphicalResourceManager::c_class,
                                                     &QebSingleton<XGraphicalResourceManager>::CreateSingleton,
                                                     kCategorySingleton, nullptr);

XGraphicalResourceManager* QebGetGraphicalResourceManager() {
  if (XGraphicalResourceManager::c_pTheInstance) return XGraphicalResourceManager::c_pTheInstance;
  IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XGraphicalResourceManager);
  if (!pObject) pObject = XGraphicalResourceManager::c_class.CreateInstance();
  (void)pObject;
  return XGraphicalResourceManager::c_pTheInstance;
}

HRESULT XGraphicalResourceManager::Advance(float fStep) {
  m_fTime += fStep;
  return 0;
}

HRESULT XGraphicalResourceManager::FrameStep() {
  ++m_uFrames;
  return 0;
}

HRESULT XGraphicalResourceManager::RegisterDescriptor(XBaseResourceDescriptor* pDescriptor) {
  if (!pDescriptor || pDescriptor->GetName().IsEmpty()) return E_FAIL;
  auto it = m_Descriptors.find(pDescriptor->GetName());
  if (it != m_Descriptors.end()) return E_FAIL;
  m_Descriptors.emplace(pDescriptor->GetName(), QebPtr<XBaseResourceDescriptor>(pDescriptor));
  return 0;
}

HRESULT XGraphicalResourceManager::UnregisterDescriptor(const XString& strName) {
  return m_Descriptors.erase(strName) ? 0 : E_FAIL;
}

XBaseResourceDescriptor* XGraphicalResourceManager::FindDescriptor(const XString& strName) const {
  auto it = m_Descriptors.find(strName);
  return it != m_Descriptors.end() ? it->second.Get() : nullptr;
}

XBaseResourceDescriptor* XGraphicalResourceManager::FindDescriptorInBundle(const XString& strName,
                                                                           uint32_t uBundle) const {
  if (uBundle >= kMaxBundles || !m_Bundles[uBundle].bLoaded) return nullptr;
  for (const XString& strResource : m_Bundles[uBundle].resourceNames)
    if (strResource == strName) return FindDescriptor(strName);
  return nullptr;
}

HRESULT XGraphicalResourceManager::CreateInstance(const XString& strName, IXUnknown** ppInstance, uint32_t uArgA,
                                                  uint32_t uArgB) {
  if (ppInstance) *ppInstance = nullptr;
  XBaseResourceDescriptor* pDescriptor = FindDescriptor(strName);
  if (!pDescriptor) return E_FAIL;
  return pDescriptor->CreateInstance(ppInstance, uArgA, uArgB);
}

HRESULT XGraphicalResourceManager::CreateInstanceInBundle(const XString& strName, uint32_t uBundle,
                                                          IXUnknown** ppInstance, uint32_t uArgA, uint32_t uArgB) {
  if (ppInstance) *ppInstance = nullptr;
  XBaseResourceDescriptor* pDescriptor = FindDescriptorInBundle(strName, uBundle);
  if (!pDescriptor) return E_FAIL;
  return pDescriptor->CreateInstance(ppInstance, uArgA, uArgB);
}

HRESULT XGraphicalResourceManager::FindResourceDescriptor(const XString& strName,
                                                          XBaseResourceDescriptor** ppDescriptor) {
  if (ppDescriptor) *ppDescriptor = nullptr;
  XBaseResourceDescriptor* pDescriptor = FindDescriptor(strName);
  if (!pDescriptor) return E_FAIL;
  pDescriptor->AddUse();
  if (ppDescriptor) *ppDescriptor = pDescriptor;
  return 0;
}

HRESULT XGraphicalResourceManager::ReleaseResource(const XString& strName) {
  XBaseResourceDescriptor* pDescriptor = FindDescriptor(strName);
  if (!pDescriptor) return E_FAIL;
  return pDescriptor->DropUse() ? 0 : S_FALSE;
}

bool XGraphicalResourceManager::GetNextBundle(uint32_t* pCursor, uint32_t* pBundle) const {
  if (!pCursor) return false;
  for (uint32_t i = *pCursor; i < kMaxBundles; ++i) {
    if (!m_Bundles[i].bLoaded) continue;
    if (pBundle) *pBundle = i;
    *pCursor = i + 1;
    return true;
  }
  *pCursor = kMaxBundles;
  return false;
}

uint32_t XGraphicalResourceManager::GetBundleCount() const {
  uint32_t uCount = 0;
  for (const Bundle& rBundle : m_Bundles) uCount += rBundle.bLoaded ? 1u : 0u;
  return uCount;
}

uint32_t XGraphicalResourceManager::GetBundleResourceCount(uint32_t uBundle) const {
  if (uBundle >= kMaxBundles || !m_Bundles[uBundle].bLoaded) {
    QEB_ASSERT(false && "bundle not loaded");
    return 0;
  }
  return static_cast<uint32_t>(m_Bundles[uBundle].resourceNames.size());
}

XString XGraphicalResourceManager::GetBundleResourceName(uint32_t uBundle, uint32_t uIndex) const {
  if (uBundle >= kMaxBundles || !m_Bundles[uBundle].bLoaded ||
      uIndex >= m_Bundles[uBundle].resourceNames.size()) {
    QEB_ASSERT(false && "requested a resource that doesn't exist");
    return XString();
  }
  return m_Bundles[uBundle].resourceNames[uIndex];
}

// No loader exists yet for engine object files and bundles.
HRESULT XGraphicalResourceManager::LoadResourceFile(const char*) { return E_NOTIMPL; }
HRESULT XGraphicalResourceManager::LoadBundle(const char*) { return E_NOTIMPL; }
HRESULT XGraphicalResourceManager::LoadBundleEx(const char*, uint32_t, uint32_t) { return E_NOTIMPL; }
HRESULT XGraphicalResourceManager::LoadBundleFromStream(const char*, IXSequentialStream*, uint32_t) {
  return E_NOTIMPL;
}

HRESULT XGraphicalResourceManager::UnloadBundle(const char* pszPath) {
  if (!pszPath) return E_FAIL;
  for (Bundle& rBundle : m_Bundles) {
    if (rBundle.bLoaded && rBundle.strPath == pszPath) {
      rBundle = Bundle();
      return 0;
    }
  }
  return E_FAIL;
}

IXUnknown* XGraphicalResourceManager::GetShaderProgram(uint32_t uProgIndex) const {
  const uint32_t uNumShaderProgs = GetShaderProgramCount();
  QEB_ASSERT(uProgIndex < uNumShaderProgs);
  return nullptr;
}

IXUnknown* XGraphicalResourceManager::FindShaderProgram(const char*) const { return nullptr; }

const char* XGraphicalResourceManager::GetShaderProgramName(uint32_t uProgIndex) const {
  const uint32_t uNumShaderProgs = GetShaderProgramCount();
  QEB_ASSERT(uProgIndex < uNumShaderProgs);
  return nullptr;
}

HRESULT XGraphicalResourceManager::ReserveSection(uint32_t uSection) {
  if (uSection >= kMaxSections) return E_INVALIDARG;
  if (m_Sections.test(uSection)) return E_FAIL;
  m_Sections.set(uSection);
  return 0;
}

HRESULT XGraphicalResourceManager::ReleaseSection(uint32_t uSection) {
  if (uSection >= kMaxSections || !m_Sections.test(uSection)) return E_FAIL;
  m_Sections.reset(uSection);
  return 0;
}

void XGraphicalResourceManager::SetLoadingProgressHook(XLoadingProgressHook pfnHook, void* pContext) {
  m_pfnProgress = pfnHook;
  m_pProgressContext = pContext;
}
