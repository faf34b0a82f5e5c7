// Common base of the storages other than the multi-storage.
#pragma once

#include "qeb/stream/IXStorage.h"

// A storage that answers E_NOTIMPL (or false, or a null out pointer) for
// every slot that only the multi-storage implements. Storages derive from
// it and implement the rest.
class XStorageBase : public IXStorage {
 public:
  HRESULT Reserved6(const char*, uint32_t, void*, IXUnknown** ppOut) override {
    if (ppOut) *ppOut = nullptr;
    return S_OK;
  }
  HRESULT EnumElements(IXStorageEnum** ppEnum) override {
    if (ppEnum) *ppEnum = nullptr;
    return S_OK;
  }
  HRESULT Reserved9(void*) override { return S_OK; }
  HRESULT SetLafEnabled(bool) override { return E_NOTIMPL; }
  HRESULT LoadLaf(const char*) override { return E_NOTIMPL; }
  bool Reserved13() override { return false; }
  HRESULT AddAlias(const char*, const char*, IXStorage*) override { return E_NOTIMPL; }
  HRESULT AddAlias(const char*, const char*, IXStorage*, uint8_t) override { return E_NOTIMPL; }
  HRESULT RemoveAlias(const char*) override { return E_NOTIMPL; }
  HRESULT ResolvePath(const char*, XString&, IXStorage**, uint8_t*) override { return E_NOTIMPL; }
  HRESULT ResolvePath(const char*, XString&, IXStorage**) override { return E_NOTIMPL; }
  HRESULT SetFileEventHandler(IXFileEventHandler*) override { return E_NOTIMPL; }
  HRESULT SetFallbackStorage(IXStorage*) override { return E_NOTIMPL; }
  HRESULT Reserved21(void*) override { return E_NOTIMPL; }
};
