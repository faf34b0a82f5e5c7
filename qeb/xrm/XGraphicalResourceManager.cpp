#include "qeb/xrm/XGraphicalResourceManager.h"

#include <cstdlib>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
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

// -- Bundle string tables, callbacks and bundle records -----------------------------

uint32_t XGraphicalResourceManager::HashRecordName(const char* pszName) {
  uint32_t uHash = 5381u;
  if (!pszName) return uHash;
  for (const char* p = pszName; *p; ++p) uHash = (uHash * 33u) ^ static_cast<uint8_t>(*p);
  return uHash;
}

HRESULT XGraphicalResourceManager::LoadObjectFile(const char* pszPath, const char* pszWhat) {
  if (!pszPath || !*pszPath) return E_INVALIDARG;
  IXUnknown* pRoot = nullptr;
  const HRESULT hr = QebLoadObject(pszPath, &pRoot, nullptr);
  if (FAILED(hr)) return hr;
  // The file opened and its objects were read, but nothing in this build
  // can take a graph set apart yet.
  if (pRoot) pRoot->Release();
  QebDebugPrintf(0, "XGraphicalResourceManager: %s '%s' read, but graph sets are not supported in this build\n",
                 pszWhat, pszPath);
  return E_NOTIMPL;
}

HRESULT XGraphicalResourceManager::LoadBundleStrings(const char* pszPath) {
  return LoadObjectFile(pszPath, "bundle string tables");
}

HRESULT XGraphicalResourceManager::SetBundleStrings(const XBundleStringTableData& rTables) {
  m_Callbacks.clear();
  m_SceneNames.clear();
  m_CustomData = rTables.customData;
  m_Callbacks.reserve(rTables.callbackFunctions.size());
  for (const XString& strName : rTables.callbackFunctions)
    m_Callbacks.push_back(CallbackEntry{strName, HashRecordName(strName.c_str()), nullptr});
  m_SceneNames.reserve(rTables.sceneNames.size());
  for (const XString& strName : rTables.sceneNames)
    m_SceneNames.push_back(CallbackEntry{strName, HashRecordName(strName.c_str()), nullptr});
  m_bHasStringTables = true;
  return 0;
}

int32_t XGraphicalResourceManager::FindCallbackIndex(const char* pszName) const {
  if (!pszName) return -1;
  const uint32_t uHash = HashRecordName(pszName);
  for (size_t i = 0; i < m_Callbacks.size(); ++i)
    if (m_Callbacks[i].uHash == uHash) return static_cast<int32_t>(i);
  return -1;
}

HRESULT XGraphicalResourceManager::RegisterCallback(const char* pszName, XResourceCallback pfnCallback) {
  if (!m_bHasStringTables) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  const int32_t iIndex = FindCallbackIndex(pszName);
  if (iIndex < 0 || !pfnCallback) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  CallbackEntry& rEntry = m_Callbacks[static_cast<size_t>(iIndex)];
  if (rEntry.pfnCallback) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  rEntry.pfnCallback = pfnCallback;
  return 0;
}

HRESULT XGraphicalResourceManager::GetCallback(uint32_t uIndex, XResourceCallback* ppfnOut) const {
  if (ppfnOut) *ppfnOut = nullptr;
  if (!m_bHasStringTables || uIndex >= m_Callbacks.size()) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  if (ppfnOut) *ppfnOut = m_Callbacks[uIndex].pfnCallback;
  return 0;
}

HRESULT XGraphicalResourceManager::GetCustomData(uint32_t uIndex, uintptr_t* pOut) const {
  if (pOut) *pOut = 0;
  if (!m_bHasStringTables || uIndex >= m_CustomData.size()) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  const char* pszText = m_CustomData[uIndex].c_str();
  const long lValue = std::strtol(pszText, nullptr, 10);
  if (pOut) *pOut = lValue != 0 ? static_cast<uintptr_t>(lValue) : reinterpret_cast<uintptr_t>(pszText);
  return 0;
}

bool XGraphicalResourceManager::FindBundleRecord(const char* pszRecordName) const {
  const uint32_t uHash = HashRecordName(pszRecordName);
  for (const BundleRecord& rRecord : m_BundleRecords)
    if (rRecord.uHash == uHash) return true;
  return false;
}

HRESULT XGraphicalResourceManager::LoadBundleFile(const char* pszName) { return LoadBundleFromFile(pszName, pszName); }

HRESULT XGraphicalResourceManager::LoadBundleFromFile(const char* pszPath, const char* pszRecordName) {
  if (!pszPath || !*pszPath || !pszRecordName) return E_INVALIDARG;
  if (FindBundleRecord(pszRecordName)) {
    QEB_ASSERT(0);
    return E_FAIL;
  }
  m_BundleRecords.insert(m_BundleRecords.begin(), BundleRecord{pszRecordName, HashRecordName(pszRecordName), {}});
  if (m_pfnProgress) m_pfnProgress(m_pProgressContext);
  const HRESULT hr = LoadObjectFile(pszPath, "bundle");
  if (m_pfnProgress) m_pfnProgress(m_pProgressContext);
  if (hr == E_NOTIMPL) {
    QEB_ASSERT(0);
    return hr;
  }
  if (FAILED(hr)) {
    QebDebugPrintf(0, "ERROR! Failed to load bundle %s\n", pszPath);
    QEB_ASSERT(0);
    return E_FAIL;
  }
  return 0;
}

HRESULT XGraphicalResourceManager::UnloadBundleByName(const char* pszRecordName) {
  const uint32_t uHash = HashRecordName(pszRecordName);
  for (auto it = m_BundleRecords.begin(); it != m_BundleRecords.end(); ++it) {
    if (it->uHash != uHash) continue;
    for (const auto& pDescriptor : it->descriptors)
      if (pDescriptor) m_Descriptors.erase(pDescriptor->GetName());
    m_BundleRecords.erase(it);
    return 0;
  }
  QEB_ASSERT(0);
  return E_FAIL;
}

HRESULT XGraphicalResourceManager::LoadShaderLibrary(const char* pszPath) {
  const HRESULT hRes = LoadObjectFile(pszPath, "shader program library");
  QEB_ASSERT(hRes >= 0 && "XSUCCEEDED(hRes)");
  return hRes;
}

HRESULT XGraphicalResourceManager::ReleaseResources() {
  while (!m_BundleRecords.empty()) UnloadBundleByName(m_BundleRecords.front().strName.c_str());
  return 0;
}
