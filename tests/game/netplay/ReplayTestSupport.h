// A "root:" alias over a fresh host folder, as the program's root is, and
// the replay folder "replays:" over the same folder, for the tests that
// write and read replay files. The previous root storage is
// put back and the folder removed at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "qeb/stream/XFileSystemStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace replaytest {

class RootFolder {
 public:
  RootFolder() {
    // Unique across the test processes that run side by side (an object's
    // address alone repeats from process to process): one process must
    // never remove another's folder.
    static int s_iCount = 0;
    m_Path = std::filesystem::temp_directory_path() /
             ("replayfile_" + std::to_string(static_cast<long>(::getpid())) + "_" + std::to_string(++s_iCount));
    std::filesystem::remove_all(m_Path);
    std::filesystem::create_directories(m_Path);
    m_pPrevious = QebGetDefaultFileSystem();  // kept alive while ours is set
    m_pMulti->AddStorage(m_pHost);
    m_pMulti->AddAlias("root", (m_Path.string() + "/").c_str(), nullptr);
    m_pMulti->AddAlias("replays", (m_Path.string() + "/").c_str(), nullptr);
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
