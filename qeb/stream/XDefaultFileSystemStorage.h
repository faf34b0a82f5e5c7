// The default file-system storage: the one storage of host files that the
// engine keeps (through QebGetDefaultFileSystem). A second instance is a
// caller error, reported as "c_pInstance == 0".
#pragma once

#include "qeb/stream/XFileSystemStorage.h"

class XDefaultFileSystemStorage : public XFileSystemStorage {
 public:
  XDefaultFileSystemStorage();
  ~XDefaultFileSystemStorage() override;

  // The live instance, or null.
  static XDefaultFileSystemStorage* GetExisting() { return c_pInstance; }

 private:
  static XDefaultFileSystemStorage* c_pInstance;
};

// The default file-system storage for the engine's accessor: the existing
// instance, or a new one (count 0; the caller takes the first reference).
IXStorage* QebNewDefaultFileSystem();
