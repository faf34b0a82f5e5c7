// The storage of host files.
//
// OpenStream opens a name as a host path (the storage's own path is not put
// in front); OpenStorage gives a storage for a sub-folder of its path.
#pragma once

#include "qeb/stream/XStorageBase.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/XString.h"

class XFileSystemStorage : public QebObject<XStorageBase, QEB::OnHeap> {
 public:
  // pszPath is empty for the default storage, else it ends with "/" or "\\".
  explicit XFileSystemStorage(const char* pszPath = "");
  ~XFileSystemStorage() override = default;

  QEB_BEGIN_INTERFACE_MAP(XFileSystemStorage)
  QEB_INTERFACE_ENTRY(IID_IXStorage, XStorageBase)
  QEB_END_INTERFACE_MAP()

  HRESULT OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  // OpenStreamDirect with flag 0x04 cleared.
  HRESULT OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  HRESULT OpenStorage(const char* pszName, uint32_t uFlags, IXStorage** ppStorage) override;
  HRESULT GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) override;

  const XString& GetPath() const { return m_strPath; }

 private:
  XString m_strPath;
};
