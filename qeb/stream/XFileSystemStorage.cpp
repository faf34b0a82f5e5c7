/*
 * Opens host files and directories below a stored path prefix. Each stream is created with this
 * storage as its parent and resolves its own name, while OpenStorage resolves a directory itself
 * and wraps it in a new storage.
 */
#include "qeb/stream/XFileSystemStorage.h"

#include <sys/stat.h>

#include <new>

#include "qeb/stream/XFileSystemStream.h"

XFileSystemStorage::XFileSystemStorage(const char* pszPath) : m_strPath(pszPath ? pszPath : "") {}

HRESULT XFileSystemStorage::OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) {
  if (!ppStream) return E_POINTER;
  *ppStream = nullptr;
  XFileSystemStream* p = new (std::nothrow) XFileSystemStream(this);
  if (!p) return E_FAIL;
  // The reference is held during Open, so Release on failure destroys the stream; on success it
  // passes to the caller.
  p->AddRef();
  HRESULT hr = p->Open(pszName, uFlags);
  if (FAILED(hr)) {
    p->Release();
    return hr;
  }
  *ppStream = p;
  return S_OK;
}

HRESULT XFileSystemStorage::OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) {
  // The pass-through flag is stripped here; OpenStreamDirect hands its flags on unchanged.
  return OpenStreamDirect(pszName, uFlags & ~uint32_t(kOpen_PassThrough), ppStream);
}

HRESULT XFileSystemStorage::OpenStorage(const char* pszName, uint32_t, IXStorage** ppStorage) {
  if (!ppStorage) return E_POINTER;
  *ppStorage = nullptr;
  XString strJoined = m_strPath;
  // Plain joining adds no separator, so the stored path must end in one: "data/" and "maps" give
  // "data/maps". The slash appended below keeps this true for the new storage.
  strJoined += pszName ? pszName : "";
  XString strHost;
  struct stat st;
  if (!XFileSystemStream::ResolveHostPath(strJoined.c_str(), false, strHost) || ::stat(strHost.c_str(), &st) != 0 ||
      !S_ISDIR(st.st_mode))
    return E_FAIL;
  strHost += "/";
  XFileSystemStorage* p = new (std::nothrow) XFileSystemStorage(strHost.c_str());
  if (!p) return E_FAIL;
  p->AddRef();
  *ppStorage = p;
  return S_OK;
}

HRESULT XFileSystemStorage::GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) {
  if (ppStream) *ppStream = nullptr;
  XFileSystemStream* p = new (std::nothrow) XFileSystemStream(this);
  if (!p) return E_FAIL;
  p->AddRef();
  HRESULT hr = p->GetFileInfo(pszName, pInfo);
  // Without a place to return it, the stream served only to fill in the information.
  if (FAILED(hr) || !ppStream) {
    p->Release();
    return hr;
  }
  *ppStream = p;
  return S_OK;
}
