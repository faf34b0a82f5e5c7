/*
 * Holds the engine's current root storage, created or adopted on first use, and turns storage
 * names into host paths for messages. The path helpers go through the same accessor, so asking for
 * a path can itself create the storage. A separate atomic depth tracks nested quiet sections.
 */
#include "qeb/xbase/QebStorageAccess.h"

#include <atomic>

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XDefaultFileSystemStorage.h"
#include "qeb/stream/XFileSystemStream.h"
#include "qeb/xbase/XString.h"
#include "sys/base/SysFile.h"

namespace {

IXStorage* s_pCurrentStorage = nullptr;  // one reference
IXStorage* s_pPresetStorage = nullptr;   // not counted
std::atomic<int32_t> s_nQuietFileFailures{0};

}  // namespace

IXStorage* QebGetDefaultFileSystem() {
  if (s_pCurrentStorage == nullptr) {
    IXStorage* pStorage = s_pPresetStorage != nullptr ? s_pPresetStorage : QebNewDefaultFileSystem();
    if (pStorage != nullptr) {
      pStorage->AddRef();
      s_pCurrentStorage = pStorage;
    }
  }
  return s_pCurrentStorage;
}

void QebSetDefaultFileSystem(IXStorage* pStorage) {
  // Counting up first keeps the storage alive when the current one is set again. Setting null
  // makes the next access adopt or create one.
  if (pStorage != nullptr) pStorage->AddRef();
  IXStorage* pOld = s_pCurrentStorage;
  s_pCurrentStorage = pStorage;
  if (pOld != nullptr) pOld->Release();
}

std::string QebHostPathOf(const char* pszName) {
  if (pszName == nullptr || *pszName == '\0') return std::string();
  IXStorage* pStorage = QebGetDefaultFileSystem();
  XString strResolved;
  IXStorage* pServing = nullptr;
  if (pStorage == nullptr || FAILED(pStorage->ResolvePath(pszName, strResolved, &pServing)) || strResolved.IsEmpty())
    return std::string();
  // The data names folders in mixed case: the file as it is on the host.
  XString strHost;
  if (XFileSystemStream::ResolveHostPath(strResolved.c_str(), false, strHost) && !strHost.IsEmpty())
    return sys::AbsoluteHostPath(strHost.c_str());
  // Reached when the host lookup fails or gives nothing; the resolved path is then used as it
  // stands.
  return sys::AbsoluteHostPath(strResolved.c_str());
}

std::string QebNameWithHostPath(const char* pszName) {
  const std::string strName = pszName != nullptr ? pszName : "";
  const std::string strHost = QebHostPathOf(pszName);
  // A name that already is its host path is not shown twice.
  if (strHost.empty() || strHost == strName) return strName;
  return strName + " (" + strHost + ")";
}

IXStorage* QebGetPresetDefaultFileSystem() { return s_pPresetStorage; }

void QebSetPresetDefaultFileSystem(IXStorage* pStorage) { s_pPresetStorage = pStorage; }

HRESULT QebReleaseDefaultFileSystem() {
  IXStorage* pOld = s_pCurrentStorage;
  // Cleared before the release, so code run by that release does not find the outgoing storage.
  s_pCurrentStorage = nullptr;
  if (pOld != nullptr) pOld->Release();
  return S_OK;
}

// Calls must pair up: after two enters and one leave the depth is still 1.
void QebQuietFileFailures(bool bEnter) {
  if (bEnter)
    s_nQuietFileFailures.fetch_add(1);
  else
    s_nQuietFileFailures.fetch_sub(1);
}

int32_t QebGetQuietFileFailureDepth() { return s_nQuietFileFailures.load(); }
