// While it lives, "bootScripts:" and "scripts:" name the source tree's data folder in the
// default file system; the file system before it comes back after.
#pragma once

#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/SourceData.h"

namespace test_support {

class ScopedBootScripts {
 public:
  ScopedBootScripts() : m_pFiles(QebGetDefaultFileSystem()), m_pRoot(XMultiStorage::Create()) {
    if (m_pFiles) m_pFiles->AddRef();
    m_pRoot->AddStorage(m_pFiles);
    m_pRoot->AddAlias("bootScripts", (SourceDataFolder() + "/").c_str(), m_pFiles);
    m_pRoot->AddAlias("scripts", (SourceDataFolder() + "/").c_str(), m_pFiles);
    QebSetDefaultFileSystem(m_pRoot.Get());
  }
  ~ScopedBootScripts() {
    QebSetDefaultFileSystem(m_pFiles);
    if (m_pFiles) m_pFiles->Release();
  }
  ScopedBootScripts(const ScopedBootScripts&) = delete;
  ScopedBootScripts& operator=(const ScopedBootScripts&) = delete;

 private:
  IXStorage* m_pFiles;
  QebPtr<XMultiStorage> m_pRoot;
};

}  // namespace test_support
