// A "root:" alias over a fresh host folder, as the program's root is, for
// the tests that write and read replay files. The previous root storage is
// put back and the folder removed at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "qeb/stream/XFileSystemStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace replaytest {

class RootFolder {
 public:
  RootFolder() {
    m_Path = std::filesystem::temp_directory_path() /
             ("replayfile_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(m_Path);
    std::filesystem::create_directories(m_Path);
    m_pPrevious = QebGetDefaultFileSystem();  // kept alive while ours is set
    m_pMulti->AddStorage(m_pHost);
    m_pMulti->AddAlias("root", (m_Path.string() + "/").c_str(), nullptr);
    QebSetDefaultFileSystem(m_pMulti.Get());
  }
  ~RootFolder() {
    QebSetDefaultFileSystem(m_pPrevious.Get());
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
  }
  RootFolder(const RootFolder&) = delete;
  RootFolder& operator=(const RootFolder&) = delete;
  std::string Host(const char* pszName) const { return (m_Path / pszName).string(); }

 private:
  std::filesystem::path m_Path;
  QebPtr<IXStorage> m_pPrevious;
  QebPtr<XMultiStorage> m_pMulti{XMultiStorage::Create()};
  QebPtr<XFileSystemStorage> m_pHost{new XFileSystemStorage()};
};

}  // namespace replaytest
