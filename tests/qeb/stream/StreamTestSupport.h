// Helpers shared by the stream tests: a temporary folder, files in it,
// counts read through the interfaces, and a file-event handler that keeps
// the names it is told.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/QebObject.h"

namespace streamtest {

inline uint32_t RefCount(IXUnknown* p) {
  p->AddRef();
  return p->Release();
}

// A fresh folder below the system's temporary folder, removed at the end.
class TempDir {
 public:
  explicit TempDir(const std::string& name) {
    m_Path = std::filesystem::temp_directory_path() /
             (name + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(m_Path);
    std::filesystem::create_directories(m_Path);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
  }
  std::string Path(const std::string& rel = "") const { return rel.empty() ? m_Path.string() : (m_Path / rel).string(); }
  std::string Write(const std::string& rel, const std::string& content) const {
    const std::filesystem::path p = m_Path / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string Read(const std::string& rel) const {
    std::ifstream in(m_Path / rel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::filesystem::path m_Path;
};

// Keeps every name the search path reports as not found.
class RecordingFileEventHandler : public QebObject<IXFileEventHandler, QEB::OnHeap> {
 public:
  QEB_BEGIN_INTERFACE_MAP(RecordingFileEventHandler)
  QEB_INTERFACE_ENTRY(IID_IXUnknown, IXFileEventHandler)
  QEB_END_INTERFACE_MAP()
  void OnFileNotFound(const char* pszName) override { m_Names.push_back(pszName); }
  std::vector<std::string> m_Names;
};

}  // namespace streamtest
