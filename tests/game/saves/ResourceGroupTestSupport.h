// A scratch data root for resource-group tests: "bootScripts", "bootData"
// and "currentUGC" are folders of their own below a fresh temporary folder,
// reached through a search path that becomes the default file system.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/registry/QebRegisterAllModules.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace rgtest {

class ScratchRoot {
 public:
  explicit ScratchRoot(const char* pszName) {
    static IXStorage* s_pFiles = [] {
      QebRegisterAllModules();
      QebClassManager::Start();
      QebScript::Datum::InitSystem();
      IXStorage* p = QebGetDefaultFileSystem();
      p->AddRef();
      return p;
    }();
    m_Root = std::filesystem::temp_directory_path() / ("zarns-rg-" + std::string(pszName));
    std::filesystem::remove_all(m_Root);
    for (const char* pszFolder : {"boot", "data", "ugc"}) std::filesystem::create_directories(m_Root / pszFolder);
    XMultiStorage* pRoot = XMultiStorage::Create();
    pRoot->AddRef();
    pRoot->AddStorage(s_pFiles);
    pRoot->AddAlias("bootScripts", (m_Root / "boot").string().c_str(), nullptr);
    pRoot->AddAlias("scripts", (m_Root / "boot").string().c_str(), nullptr);
    pRoot->AddAlias("bootData", (m_Root / "data").string().c_str(), nullptr);
    pRoot->AddAlias("currentUGC", (m_Root / "ugc").string().c_str(), nullptr);
    QebSetDefaultFileSystem(pRoot);
    pRoot->Release();
  }
  ~ScratchRoot() { std::filesystem::remove_all(m_Root); }

  // Writes a file below the root ("boot/...", "ugc/...").
  void Write(const std::string& strRelative, const std::string& strText) const {
    const std::filesystem::path p = m_Root / strRelative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << strText;
  }
  const std::filesystem::path& Path() const { return m_Root; }

 private:
  std::filesystem::path m_Root;
};

}  // namespace rgtest
