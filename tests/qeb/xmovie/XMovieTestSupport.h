// What the movie tests share: the classes started once, short clips written
// at test time into a folder of their own, a scene instance to hang the
// quad on, and updates run until a condition holds (bounded).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <unistd.h>
#include <string>
#include <thread>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSUnit.h"
#include "sys/movie/SysMovieEncoder.h"

namespace movietest {

inline void StartClassesOnce() {
  static const bool s_bStarted = [] {
    XS_RegisterClasses();
    QebMovieRegisterClasses();
    QebClassManager::Start();
    return true;
  }();
  (void)s_bStarted;
}

// A folder for the clips of one test program, removed at exit.
inline const std::filesystem::path& ClipFolder() {
  static const std::filesystem::path s_Folder = [] {
    std::filesystem::path p = std::filesystem::temp_directory_path() /
                              ("zarns-movie-test-" + std::to_string(static_cast<long>(::getpid())));
    std::filesystem::create_directories(p);
    return p;
  }();
  static const struct Remover {
    ~Remover() {
      std::error_code ec;
      std::filesystem::remove_all(s_Folder, ec);
    }
  } s_Remover;
  return s_Folder;
}

// Writes "<folder>/<name>.wmv": iFrames frames at iRate of one flat colour
// (B, G, R), and answers the name without the extension, as the player
// takes it.
inline std::string MakeClip(const std::string& strName, int32_t iWidth, int32_t iHeight, int32_t iFrames,
                            int32_t iRate, uint8_t b, uint8_t g, uint8_t r, float fTone = 0.0f) {
  SysMovieEncoder::Settings s;
  s.m_iWidth = iWidth;
  s.m_iHeight = iHeight;
  s.m_iFrames = iFrames;
  s.m_iRate = iRate;
  s.m_fToneHz = fTone;
  const std::string strBase = (ClipFolder() / strName).string();
  std::string strError;
  const bool bMade = SysMovieEncoder::Write(
      strBase + ".wmv", s,
      [=](int32_t, uint8_t* p) {
        for (int32_t i = 0; i < iWidth * iHeight; ++i) {
          p[i * 4 + 0] = b;
          p[i * 4 + 1] = g;
          p[i * 4 + 2] = r;
          p[i * 4 + 3] = 255;
        }
      },
      &strError);
  EXPECT_TRUE(bMade) << strError;
  return strBase;
}

// Calls the step every 2 ms until it answers true; false after the limit.
inline bool RunUntil(const std::function<bool()>& step, int iLimitMs = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iLimitMs);
  while (std::chrono::steady_clock::now() < end) {
    if (step()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// A custom scene instance with a root group of its own and no resource
// manager behind it; it lives on the test's stack.
class TestInstance : public XCustomInstance {
 public:
  TestInstance() {
    BuildRootGroup("MovieInstance", false);
    AddRef();
  }
  ~TestInstance() override = default;
  uint32_t ChildCount() const {
    return m_pRootGroup != nullptr && m_pRootGroup->m_Children != nullptr ? m_pRootGroup->m_Children->GetElementCount()
                                                                          : 0;
  }
};

}  // namespace movietest
