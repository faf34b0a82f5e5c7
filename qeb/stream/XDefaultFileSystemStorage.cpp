/*
 * Keeps the default storage findable: the constructor records the instance, the destructor forgets
 * it, and the accessor function reuses it while it lives.
 */
#include "qeb/stream/XDefaultFileSystemStorage.h"

#include <new>

#include "qeb/xbase/QebAssert.h"

XDefaultFileSystemStorage* XDefaultFileSystemStorage::c_pInstance = nullptr;

XDefaultFileSystemStorage::XDefaultFileSystemStorage() : XFileSystemStorage("") {
  QEB_ASSERT(c_pInstance == 0);
  c_pInstance = this;
}

XDefaultFileSystemStorage::~XDefaultFileSystemStorage() {
  // Only the recorded instance clears the record.
  if (c_pInstance == this) c_pInstance = nullptr;
}

IXStorage* QebNewDefaultFileSystem() {
  if (XDefaultFileSystemStorage* p = XDefaultFileSystemStorage::GetExisting()) return p;
  return new (std::nothrow) XDefaultFileSystemStorage();
}
