#include "qeb/xbase/QebStorageAccess.h"

#include <atomic>

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XDefaultFileSystemStorage.h"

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
  if (pStorage != nullptr) pStorage->AddRef();
  IXStorage* pOld = s_pCurrentStorage;
  s_pCurrentStorage = pStorage;
  if (pOld != nullptr) pOld->Release();
}

IXStorage* QebGetPresetDefaultFileSystem() { return s_pPresetStorage; }

void QebSetPresetDefaultFileSystem(IXStorage* pStorage) { s_pPresetStorage = pStorage; }

HRESULT QebReleaseDefaultFileSystem() {
  IXStorage* pOld = s_pCurrentStorage;
  s_pCurrentStorage = nullptr;
  if (pOld != nullptr) pOld->Release();
  return S_OK;
}

void QebQuietFileFailures(bool bEnter) {
  if (bEnter)
    s_nQuietFileFailures.fetch_add(1);
  else
    s_nQuietFileFailures.fetch_sub(1);
}

int32_t QebGetQuietFileFailureDepth() { return s_nQuietFileFailures.load(); }
