/*
 * Creates archives and zip makers for callers and tracks the archives that exist. Both OpenArchive
 * forms end in the stream version, which makes an XZipArchive and has it read its directory before
 * the caller sees it. CreateZip follows the same pattern with an XZipMaker.
 */
#include "qeb/xrm/XZipManager.h"

#include <algorithm>

#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XZipArchive.h"
#include "qeb/xrm/XZipMaker.h"
#include "qeb/xrm/XrmUnit.h"

static const QebClassInfo s_XZipManagerInfo = {
    "XZipManager", 0, sizeof(XZipManager), &CLSID_XZipManager, &g_XZipUnit, 0, 0, 0, nullptr, nullptr};
QebSingletonClass XZipManager::c_class(&s_XZipManagerInfo, &XZipManager::c_class,
                                       &QebSingleton<XZipManager>::CreateSingleton, kCategorySingleton,
                                       nullptr);

XZipManager* XZipManager::GetInstance() {
  // The pointer is read again after creation, so callers get null if no instance came of it.
  if (!c_pTheInstance) c_class.CreateInstance();
  return c_pTheInstance;
}

HRESULT XZipManager::OpenArchive(IXStream* pStream, IXStorage** ppStorage) {
  if (ppStorage) *ppStorage = nullptr;
  QEB_ASSERT(pStream != 0);
  if (!pStream || !ppStorage) return E_POINTER;
  IXUnknown* pObject = XZipArchive::c_class.CreateInstance();
  if (!pObject) return E_OUTOFMEMORY;
  auto* pArchive = static_cast<XZipArchive*>(static_cast<IXZipArchive*>(pObject));
  // This reference becomes the caller's on success. On failure Release gives it up, and the
  // archive's destructor takes it off the list again.
  pArchive->AddRef();
  const HRESULT hr = pArchive->Open(pStream);
  if (FAILED(hr)) {
    pArchive->Release();
    return hr;
  }
  *ppStorage = pArchive;
  return S_OK;
}

HRESULT XZipManager::OpenArchive(const char* pszPath, IXStorage** ppStorage) {
  if (ppStorage) *ppStorage = nullptr;
  if (!pszPath || !ppStorage) return E_POINTER;
  XFile file;
  const HRESULT hr = file.Open(pszPath, kOpen_Read);
  if (FAILED(hr)) return hr;
  // The archive takes its own reference to the stream; the file lets go
  // of its reference when it closes.
  return OpenArchive(file.GetStream(), ppStorage);
}

HRESULT XZipManager::CreateZip(const char* pszPath, IXZipMaker** ppMaker) {
  if (ppMaker) *ppMaker = nullptr;
  if (!ppMaker) return E_POINTER;
  IXUnknown* pObject = XZipMaker::c_class.CreateInstance();
  if (!pObject) return E_OUTOFMEMORY;
  auto* pMaker = static_cast<XZipMaker*>(static_cast<IXZipMaker*>(pObject));
  pMaker->AddRef();
  // A null or empty path is refused by Create, so it answers E_FAIL here rather than E_POINTER.
  const HRESULT hr = pMaker->Create(pszPath);
  if (FAILED(hr)) {
    pMaker->Release();
    return hr;
  }
  *ppMaker = pMaker;
  return S_OK;
}

// The list takes no reference: one held here would keep the archive from reaching the destructor
// that removes it.
void XZipManager::AddArchive(XZipArchive* pArchive) { m_archiveList.push_back(pArchive); }

void XZipManager::RemoveArchive(XZipArchive* pArchive) {
  auto it = std::find(m_archiveList.begin(), m_archiveList.end(), pArchive);
  QEB_ASSERT(it != m_archiveList.end());
  // Erasing closes the gap without reordering, which keeps the list in order of creation.
  if (it != m_archiveList.end()) m_archiveList.erase(it);
}
