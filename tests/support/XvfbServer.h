// An X server of our own (Xvfb with Mesa's software OpenGL) on a display
// number it finds free, for tests that need a real window: started by the
// constructor, stopped by the destructor. Not running when /usr/bin/Xvfb is
// missing or the server does not come up. Its one screen is 1280 x 1024
// unless the test asks for another ("WIDTHxHEIGHTxDEPTH"): llvmpipe draws
// every pixel of a full-screen view on the processor, so a test that
// compares no picture and only needs a window at all takes a small screen.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

extern char** environ;

namespace test_support {

class XvfbServer {
 public:
  explicit XvfbServer(const std::string& strScreen = "1280x1024x24") {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    // The server chooses its display number itself and writes it to the
    // pipe once it takes connections: tests that start servers at the same
    // time never race for one number, and a slow machine only makes the
    // answer come later.
    int aPipe[2];
    if (pipe2(aPipe, O_CLOEXEC) != 0) return;
    // "-noreset": a test that runs several programs one after another
    // finds the server as the last one left it, never in the middle of the
    // reset that follows a last client's leaving (on a loaded machine the
    // next program could be turned away then).
    const char* argv[] = {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", strScreen.c_str(),
                          "-nolisten", "tcp", "-noreset", nullptr};
    // The server's output goes nowhere, so that it holds no pipe of the
    // test runner.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, aPipe[1], 3);
    const int iSpawn =
        posix_spawn(&m_Pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(aPipe[1]);
    if (iSpawn != 0) {
      m_Pid = 0;
      close(aPipe[0]);
      return;
    }
    // Read "N\n"; the end of the pipe without it means the server gave up.
    // The wait is bounded, but long enough for a machine under load.
    std::string strNumber;
    for (int iWaited = 0; iWaited < 120;) {
      pollfd Poll{aPipe[0], POLLIN, 0};
      const int iReady = poll(&Poll, 1, 1000);
      if (iReady < 0 && errno == EINTR) continue;
      if (iReady == 0) {
        ++iWaited;
        continue;
      }
      char c = 0;
      if (iReady < 0 || read(aPipe[0], &c, 1) != 1 || c == '\n') break;
      strNumber.push_back(c);
    }
    close(aPipe[0]);
    if (strNumber.empty() || strNumber.find_first_not_of("0123456789") != std::string::npos) {
      Stop();
      return;
    }
    m_strDisplay = ":" + strNumber;
  }
  ~XvfbServer() { Stop(); }
  bool IsRunning() const { return !m_strDisplay.empty(); }
  const std::string& GetDisplay() const { return m_strDisplay; }
  // The screen of a test that only needs a window, and no picture of it.
  static constexpr const char* kSmallScreen = "320x240x24";
  // Ends the server now (as the destructor does): a test's way to take the
  // display away from a program that runs on it.
  void Stop() {
    if (m_Pid > 0) {
      kill(m_Pid, SIGTERM);
      int iStatus = 0;
      waitpid(m_Pid, &iStatus, 0);
      m_Pid = 0;
    }
  }

 private:
  pid_t m_Pid = 0;
  std::string m_strDisplay;
};

}  // namespace test_support
