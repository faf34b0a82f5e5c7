/*
 * Keeps the mounted WAD archives in one vector sorted by descending key and answers path lookups
 * by walking it from the front. Mount and MountStream open an archive and pass it to AddArchive,
 * which owns it from then on; Unmount, UnmountAll, Shutdown and the destructor delete it.
 * OpenStream, Exists and OpenFile all resolve names through Find. OpenFile and CloseStream work
 * only between SetAtlasCallbacks and Shutdown, while mounting and OpenStream do not check that
 * state.
 */
#include "qeb/xwad/XWadSystem.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xwad/XWadArchive.h"
#include "qeb/xwad/XWadNode.h"
#include "qeb/xwad/XWadStorageEnum.h"
#include "qeb/xwad/XWadStream.h"
#include "qeb/xwad/XWadUnit.h"

static const QebClassInfo s_XWadSystemInfo = {
    "XWadSystem", 0, sizeof(XWadSystem), &CLSID_XWadSystem, &g_XWadUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XWadSystem::c_class(&s_XWadSystemInfo, &XWadSystem::c_class,
                                      &QebSingleton<XWadSystem>::CreateSingleton, kCategorySingleton,
                                      nullptr);

XWadSystem::~XWadSystem() {
  m_bInitialised = false;
  m_pfnUpload = nullptr;
  m_pfnDestroy = nullptr;
  m_uAtlasMode = 0;
  UnmountAll();
}

// The out pointer is still cleared, so a caller that looks at it instead of the result finds no
// stream.
HRESULT XWadSystem::OpenStreamDirect(const char*, uint32_t, IXStream** ppStream) {
  if (ppStream) *ppStream = nullptr;
  return E_NOTIMPL;
}

HRESULT XWadSystem::OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) {
  // Counts failed lookups too; direct calls of OpenStreamKeyed are not counted.
  ++m_uLookups;
  return OpenStreamKeyed(pszName, uFlags, ppStream, -1);
}

HRESULT XWadSystem::OpenStreamKeyed(const char* pszName, uint32_t, IXStream** ppStream, int32_t iKey) {
  if (!ppStream) return E_FAIL;
  *ppStream = nullptr;
  XWadArchive* pArchive = nullptr;
  XWadNode* pNode = nullptr;
  if (!Find(pszName, &pArchive, &pNode, iKey)) return E_FAIL;
  XWadStream* pStream = pArchive->OpenStream(pNode);
  if (!pStream) return E_FAIL;
  *ppStream = pStream;
  return S_OK;
}

HRESULT XWadSystem::Reserved6(const char*, uint32_t, void*, IXUnknown** ppOut) {
  if (ppOut) *ppOut = nullptr;
  return E_NOTIMPL;
}

HRESULT XWadSystem::OpenStorage(const char*, uint32_t, IXStorage** ppStorage) {
  if (ppStorage) *ppStorage = nullptr;
  return E_NOTIMPL;
}

HRESULT XWadSystem::EnumElements(IXStorageEnum** ppEnum) {
  QEB_ASSERT(ppEnum != NULL && "ppStorageEnum != NULL");
  if (!ppEnum) return E_FAIL;
  auto* pStorageEnum = new XWadStorageEnum;
  pStorageEnum->SetSystem(this);
  // This reference belongs to the caller, who has to release it.
  pStorageEnum->AddRef();
  *ppEnum = pStorageEnum;
  return S_OK;
}

HRESULT XWadSystem::GetFileInfo(const char*, XFileInfo* pInfo, IXStream** ppStream) {
  if (pInfo) *pInfo = XFileInfo();
  if (ppStream) *ppStream = nullptr;
  return E_NOTIMPL;
}

HRESULT XWadSystem::Mount(const char* pszPath, int32_t iKey, const char* pszName) {
  if (!pszPath || !*pszPath) return E_FAIL;
  auto* pArchive = new XWadArchive;
  // AddArchive takes the new archive whether or not it opened, so nothing is left to free here.
  return AddArchive(pArchive, pArchive->Open(this, pszPath, iKey, pszName));
}

HRESULT XWadSystem::MountStream(IXStream* pStream, const char* pszPath, int32_t iKey, const char* pszName) {
  if (!pStream || !pszPath || !*pszPath) return E_FAIL;
  auto* pArchive = new XWadArchive;
  return AddArchive(pArchive, pArchive->Open(this, pStream, pszPath, iKey, pszName));
}

HRESULT XWadSystem::AddArchive(XWadArchive* pArchive, bool bOpened) {
  if (!bOpened) {
    delete pArchive;
    return E_FAIL;
  }
  m_archives.push_back(pArchive);
  // The new archive sits at the end, and the stable sort with a strict comparison leaves it behind
  // others of the same key. Mounting key 5 onto keys 5 and 1 gives old 5, new 5, 1.
  std::stable_sort(m_archives.begin(), m_archives.end(),
                   [](const XWadArchive* a, const XWadArchive* b) { return a->GetKey() > b->GetKey(); });
  return S_OK;
}

bool XWadSystem::Unmount(const char* pszPath) {
  if (!pszPath || !*pszPath) return false;
  for (auto it = m_archives.begin(); it != m_archives.end(); ++it) {
    // Compares the exact bytes, case included. If several archives share the path, the first in
    // search order goes, which is the one with the highest key.
    if (std::strcmp((*it)->GetPath().c_str(), pszPath) != 0) continue;
    XWadArchive* pArchive = *it;
    m_archives.erase(it);
    pArchive->Reset();
    delete pArchive;
    return true;
  }
  return false;
}

void XWadSystem::UnmountAll() {
  std::vector<XWadArchive*> archives;
  // The member list is already empty while the archives are taken down, so a lookup made during
  // Reset would find none of them.
  archives.swap(m_archives);
  for (XWadArchive* pArchive : archives) {
    pArchive->Reset();
    delete pArchive;
  }
}

// Reduces the path in steps: host root, archive name, one leading slash. With root "/app" and an
// archive named "/dlc", "/APP/dlc/maps/a.tex" becomes "/dlc/maps/a.tex", then "/maps/a.tex", and
// "maps/a.tex" is looked up. On a miss both out pointers are null; either may be passed as null.
bool XWadSystem::Find(const char* pszPath, XWadArchive** ppArchive, XWadNode** ppNode, int32_t iKey) const {
  if (ppArchive) *ppArchive = nullptr;
  if (ppNode) *ppNode = nullptr;
  if (!pszPath) return false;
  XWadString strPath(pszPath);
  const size_t uRoot = m_strHostRoot.size();
  if (uRoot > 0 && static_cast<size_t>(strPath.GetLength()) > uRoot &&
      strncasecmp(strPath.c_str(), m_strHostRoot.c_str(), uRoot) == 0)
    strPath = strPath.Mid(static_cast<int32_t>(uRoot));
  for (XWadArchive* pArchive : m_archives) {
    if (iKey != -1 && pArchive->GetKey() != iKey) continue;
    // Each archive needs a fresh copy, since the name cut out for one must not affect the next.
    XWadString strCopy(strPath);
    if (pArchive->GetName().IsNotEmpty()) {
      if (strCopy.Find(pArchive->GetName().c_str()) < 0) continue;
      // Takes out every occurrence of the name, not just the first.
      strCopy.Remove(pArchive->GetName().c_str());
    }
    if (strCopy.GetLength() > 1 && strCopy.GetFirst() == '/') strCopy = strCopy.Mid(1);
    if (XWadNode* pNode = pArchive->GetMap().Find(strCopy.GetRaw())) {
      if (ppArchive) *ppArchive = pArchive;
      if (ppNode) *ppNode = pNode;
      return true;
    }
  }
  return false;
}

bool XWadSystem::Exists(const char* pszPath) const { return Find(pszPath, nullptr, nullptr, -1); }

XWadStream* XWadSystem::OpenFile(const char* pszPath) {
  if (!m_bInitialised || !pszPath || !*pszPath) return nullptr;
  XWadArchive* pArchive = nullptr;
  if (!Find(pszPath, &pArchive, nullptr, -1)) return nullptr;
  XWadStream* pStream = pArchive->OpenStream(pszPath);
  // Find has already matched the path, so this failure is logged, unlike a plain miss, which
  // returns null silently.
  if (!pStream) {
    QebDebugPrintf(0, "Problem Opening File from WadArchive [%s]\n", pszPath);
    QEB_ASSERT(pStream != NULL);
  }
  return pStream;
}

void XWadSystem::CloseStream(IXStream* pStream) {
  // Streams have to be closed before Shutdown, because afterwards this returns without releasing
  // them.
  if (!m_bInitialised || !pStream || !pStream->QueryFlag()) return;
  pStream->Release();
}

uint32_t XWadSystem::ListDirectory(const char* pszPath, std::vector<XWadString>& rNames) const {
  rNames.clear();
  // The archives add to the same list in search order, and nothing here removes repeated names, so
  // that rests with the archive's own ListDirectory.
  for (const XWadArchive* pArchive : m_archives) pArchive->ListDirectory(pszPath, rNames);
  return static_cast<uint32_t>(rNames.size());
}

// The system counts as initialised even when both callbacks are null.
bool XWadSystem::SetAtlasCallbacks(UploadCallback pfnUpload, DestroyCallback pfnDestroy) {
  m_pfnUpload = pfnUpload;
  m_pfnDestroy = pfnDestroy;
  m_bInitialised = true;
  return true;
}

// The host root, lookup count, active, filter and world flags keep their values. SetAtlasCallbacks
// initialises the system again, but the archives have to be mounted anew.
bool XWadSystem::Shutdown() {
  m_bInitialised = false;
  m_pfnUpload = nullptr;
  m_pfnDestroy = nullptr;
  m_uAtlasMode = 0;
  UnmountAll();
  return true;
}
