// An X server of our own (Xvfb with Mesa's software OpenGL) on a free
// display number, for tests that need a real window: started by the
// constructor, stopped by the destructor. Not running when /usr/bin/Xvfb is
// missing or no display number is free. Its one screen is 1280 x 1024
// unless the test asks for another ("WIDTHxHEIGHTxDEPTH"): llvmpipe draws
// every pixel of a full-screen view on the processor, so a test that
// compares no picture and only needs a window at all takes a small screen.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

extern char** environ;

namespace test_support {

class XvfbServer {
 public:
  explicit XvfbServer(const std::string& strScreen = "1280x1024x24") {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    for (int iDisplay = 91; iDisplay < 120; ++iDisplay) {
      const std::string strLock = "/tmp/.X" + std::to_string(iDisplay) + "-lock";
      if (std::filesystem::exists(strLock)) continue;
      const std::string strName = ":" + std::to_string(iDisplay);
      const char* argv[] = {"/usr/bin/Xvfb", strName.c_str(), "-screen", "0",
                            strScreen.c_str(), "-nolisten",   "tcp",     nullptr};
      // The server's output goes nowhere, so that it holds no pipe of the
      // test runner.
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      const int iSpawn =
          posix_spawn(&m_Pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (iSpawn != 0) {
        m_Pid = 0;
        return;
      }
      // Wait (bounded) for the server's socket.
      const std::string strSocket = "/tmp/.X11-unix/X" + std::to_string(iDisplay);
      for (int i = 0; i < 100 && !std::filesystem::exists(strSocket); ++i) usleep(20000);
      if (!std::filesystem::exists(strSocket)) {
        Stop();
        continue;
      }
      m_strDisplay = strName;
      return;
    }
  }
  ~XvfbServer() { Stop(); }
  bool IsRunning() const { return !m_strDisplay.empty(); }
  const std::string& GetDisplay() const { return m_strDisplay; }
  // The screen of a test that only needs a window, and no picture of it.
  static constexpr const char* kSmallScreen = "320x240x24";

 private:
  void Stop() {
    if (m_Pid > 0) {
      kill(m_Pid, SIGTERM);
      int iStatus = 0;
      waitpid(m_Pid, &iStatus, 0);
      m_Pid = 0;
    }
  }
  pid_t m_Pid = 0;
  std::string m_strDisplay;
};

}  // namespace test_support
