// The storage alias "root" at a data folder, in a storage of aliases as
// the program has, for the life of the object; the previous storage comes
// back afterwards.
#pragma once

#include <string>

#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace benchsupport {

class DataRoot {
 public:
  explicit DataRoot(const std::string& strFolder) : m_pOld(QebGetDefaultFileSystem()), m_pMulti(XMultiStorage::Create()) {
    m_pOld->AddRef();
    m_pMulti->AddRef();
    m_pMulti->AddStorage(m_pOld);
    QebSetDefaultFileSystem(m_pMulti);
    m_pMulti->AddAlias("root", (strFolder + "/").c_str(), nullptr);
  }
  ~DataRoot() {
    QebSetDefaultFileSystem(m_pOld);
    m_pOld->Release();
    m_pMulti->Release();
  }
  DataRoot(const DataRoot&) = delete;
  DataRoot& operator=(const DataRoot&) = delete;

 private:
  IXStorage* m_pOld;
  XMultiStorage* m_pMulti;
};

}  // namespace benchsupport
