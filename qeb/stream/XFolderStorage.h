// A storage of the host files below one folder: every name is taken
// relative to the folder. Names that would leave it (absolute names, ".."
// parts) are refused with E_INVALIDARG. Used where the program writes its
// own files (screenshots) into a folder of the user's.
#pragma once

#include "qeb/stream/XFileSystemStorage.h"

class XFolderStorage : public XFileSystemStorage {
 public:
  // pszFolder: a host folder; a final "/" is added when missing.
  explicit XFolderStorage(const char* pszFolder);
  ~XFolderStorage() override = default;

  HRESULT OpenStreamDirect(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  HRESULT OpenStream(const char* pszName, uint32_t uFlags, IXStream** ppStream) override;
  HRESULT GetFileInfo(const char* pszName, XFileInfo* pInfo, IXStream** ppStream) override;

  // The host path of a name below the folder; false for a name that is
  // empty, absolute or holds a ".." part.
  bool JoinName(const char* pszName, XString& strOut) const;
};
