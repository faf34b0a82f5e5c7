// Helpers of the UI base library tests: a scratch folder (optionally the
// working folder while it lives) and a capture of the UI output hook.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "common/ui/cVUZ_Report.h"

namespace vuztest {

// Owns one folder below the system's temporary directory: the constructor makes it and the
// destructor deletes it with its content. Copies are deleted because two owners would remove the
// same folder.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& strName, bool bEnter = false) {
    // The object's address in the name keeps two folders that are alive together in one process
    // apart, even with the same strName.
    m_Path = std::filesystem::temp_directory_path() /
             (strName + "_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(m_Path);
    std::filesystem::create_directories(m_Path);
    if (bEnter) {
      // The old working folder is saved before the switch. An empty m_Previous later tells the
      // destructor that nothing was entered.
      m_Previous = std::filesystem::current_path();
      std::filesystem::current_path(m_Path);
    }
  }
  ~ScratchDir() {
    // The error_code overloads keep a failed clean-up from throwing out of the destructor.
    std::error_code ec;
    // Leaving comes before removing, otherwise the process would stand in a folder that is being
    // deleted, which some platforms refuse.
    if (!m_Previous.empty()) std::filesystem::current_path(m_Previous, ec);
    std::filesystem::remove_all(m_Path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Path(const std::string& strRel = "") const {
    return strRel.empty() ? m_Path.string() : (m_Path / strRel).string();
  }
  std::string Write(const std::string& strRel, const std::string& strContent) const {
    const std::filesystem::path p = m_Path / strRel;
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(p, std::ios::binary) << strContent;
    return p.string();
  }
  std::string Read(const std::string& strRel) const {
    // A file that can't be opened reads as an empty string.
    std::ifstream in(m_Path / strRel, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::filesystem::path m_Path;
  std::filesystem::path m_Previous;
};

// Collects what reaches the UI output hook while it lives.
class OutputCapture {
 public:
  OutputCapture() {
    Clear();
    // The list is emptied first, so lines of an earlier capture are gone before the hook can add
    // new ones.
    m_pfnPrevious = VUZ_SetOutputHook(&Hook);
  }
  ~OutputCapture() { VUZ_SetOutputHook(m_pfnPrevious); }
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  static std::vector<std::string> Lines() {
    // The copy is made under the lock, so a caller can walk it while the hook goes on adding
    // lines.
    std::lock_guard<std::mutex> lock(Lock());
    return Store();
  }
  static void Clear() {
    std::lock_guard<std::mutex> lock(Lock());
    Store().clear();
  }

 private:
  // The hook is a plain function without an object, so the lock and the lines are static and
  // shared by all captures.
  static std::mutex& Lock() {
    static std::mutex s_Lock;
    return s_Lock;
  }
  static std::vector<std::string>& Store() {
    static std::vector<std::string> s_Lines;
    return s_Lines;
  }
  static void Hook(const char* pszText) {
    std::lock_guard<std::mutex> lock(Lock());
    Store().emplace_back(pszText);
  }

  VUZ_OutputHook m_pfnPrevious = nullptr;
};

// The stamped report form: "[Mmm dd yyyy] [hh:mm:ss] --> " followed by the
// rest.
inline std::string StampPattern() { return R"(\[[A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4}\] \[[0-9]{2}:[0-9]{2}:[0-9]{2}\])"; }

}  // namespace vuztest
