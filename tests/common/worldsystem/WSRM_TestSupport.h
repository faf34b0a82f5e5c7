// Helpers for the world resource manager's tests: a scratch folder mounted
// under a storage alias, and the warnings the world system reports.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/worldsystem/WS_Report.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"

namespace wsrmtest {

// A fresh folder under the system's temporary folder, mounted as
// "<alias>:" in the default storage while the scope lives.
class AliasFolder {
 public:
  explicit AliasFolder(const char* pszAlias) {
    folder = std::filesystem::absolute(std::filesystem::temp_directory_path()) /
             (std::string("zarns-wsrm-") + pszAlias + "-" +
              std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    m_pOld = QebGetDefaultFileSystem();
    m_pOld->AddRef();
    m_pRoot = XMultiStorage::Create();
    m_pRoot->AddRef();
    m_pRoot->AddStorage(m_pOld);
    m_pRoot->AddAlias(pszAlias, (folder.string() + "/").c_str(), m_pOld);
    QebSetDefaultFileSystem(m_pRoot);
  }
  ~AliasFolder() {
    QebSetDefaultFileSystem(m_pOld);
    m_pOld->Release();
    m_pRoot->Release();
    std::filesystem::remove_all(folder);
  }
  AliasFolder(const AliasFolder&) = delete;
  AliasFolder& operator=(const AliasFolder&) = delete;

  // Writes a file below the folder (folders made as needed); its host path.
  std::string Write(const std::string& strName, const std::string& strBytes) const {
    const std::filesystem::path path = folder / strName;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << strBytes;
    return path.string();
  }

  std::filesystem::path folder;

 private:
  IXStorage* m_pOld = nullptr;
  XMultiStorage* m_pRoot = nullptr;
};

// The world system's reports while the scope lives.
class Reports {
 public:
  Reports() {
    Current() = this;
    WS_SetReportCallback([](int32_t iLevel, const char* pszText) {
      if (Current()) Current()->lines.push_back({iLevel, pszText});
    });
  }
  ~Reports() {
    WS_SetReportCallback(nullptr);
    Current() = nullptr;
  }
  Reports(const Reports&) = delete;
  Reports& operator=(const Reports&) = delete;

  // Reports whose text holds the part.
  size_t Count(const char* pszPart) const {
    size_t uCount = 0;
    for (const auto& line : lines) uCount += line.second.find(pszPart) != std::string::npos ? 1u : 0u;
    return uCount;
  }

  std::vector<std::pair<int32_t, std::string>> lines;

 private:
  static Reports*& Current() {
    static Reports* s_pCurrent = nullptr;
    return s_pCurrent;
  }
};

}  // namespace wsrmtest
