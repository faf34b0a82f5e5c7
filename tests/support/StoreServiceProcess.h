// A loopback store service (zarns_storesvc) of a test's own: started by
// the constructor on a socket in a fresh temporary folder, ready (its socket
// answers) within 5 s, stopped by its pid in the destructor. Its log lines
// go to a file in that folder, read by GetLog. The program is the one the
// environment names (ZARNS_STORESVC, set by CTest), so that no path of
// this clone is compiled into the tests. Extra arguments (the relay's
// faults) are passed on after the socket.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace test_support {

class StoreServiceProcess {
 public:
  static std::string DefaultProgram() {
    const char* pszProgram = std::getenv("ZARNS_STORESVC");
    return pszProgram ? pszProgram : "";
  }
  explicit StoreServiceProcess(const std::string& strProgram = DefaultProgram(), std::vector<std::string> extraArgs = {})
      : m_strProgram(strProgram), m_ExtraArgs(std::move(extraArgs)) {
    char szFolder[] = "/tmp/zarns-store-XXXXXX";
    if (mkdtemp(szFolder) == nullptr) return;
    m_strFolder = szFolder;
    m_strSocket = m_strFolder + "/store.sock";
    m_strLog = m_strFolder + "/service.log";
    Start();
  }
  ~StoreServiceProcess() {
    Stop();
    if (!m_strFolder.empty()) {
      std::error_code error;
      std::filesystem::remove_all(m_strFolder, error);
    }
  }
  StoreServiceProcess(const StoreServiceProcess&) = delete;
  StoreServiceProcess& operator=(const StoreServiceProcess&) = delete;

  bool IsReady() const { return m_bReady; }
  const std::string& GetSocket() const { return m_strSocket; }
  const std::string& GetFolder() const { return m_strFolder; }
  pid_t GetPid() const { return m_Pid; }
  std::string GetLog() const {
    std::ifstream file(m_strLog);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Waits (at most iTimeoutMs) until the log holds the text.
  bool WaitForLog(const std::string& strText, int iTimeoutMs = 5000) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (GetLog().find(strText) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // Stops the service and starts it again on the same socket; true when it
  // is ready again.
  bool Restart() {
    Stop();
    Start();
    return m_bReady;
  }
  // Holds the service still until Resume, as a service slow to answer is:
  // its clients' requests wait in their sockets. True once it is stopped.
  bool Pause() {
    if (m_Pid <= 0 || m_bPaused || kill(m_Pid, SIGSTOP) != 0) return false;
    int iStatus = 0;
    m_bPaused = waitpid(m_Pid, &iStatus, WUNTRACED) == m_Pid && WIFSTOPPED(iStatus);
    return m_bPaused;
  }
  bool Resume() {
    if (m_Pid <= 0 || !m_bPaused) return false;
    m_bPaused = false;
    return kill(m_Pid, SIGCONT) == 0;
  }
  // A service started with "--hold-joins" among its extra arguments holds
  // every lobby join unanswered until this: it then answers the held joins
  // in the order they came and holds no more. False when it was not told.
  bool ReleaseJoins() const { return m_Pid > 0 && !m_bPaused && kill(m_Pid, SIGUSR1) == 0; }
  // Stops the service by its pid (a paused one resumed to hear it); true
  // when it ended on its own terms (exit 0).
  bool Stop() {
    if (m_Pid <= 0) return false;
    kill(m_Pid, SIGTERM);
    Resume();
    int iStatus = 0;
    waitpid(m_Pid, &iStatus, 0);
    m_Pid = 0;
    m_bReady = false;
    return WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
  }

 private:
  void Start() {
    if (m_strFolder.empty() || m_strProgram.empty()) return;
    std::vector<const char*> argv = {m_strProgram.c_str(), "--socket", m_strSocket.c_str()};
    for (const std::string& arg : m_ExtraArgs) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, m_strLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, m_strLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int iSpawn = posix_spawn(&m_Pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (iSpawn != 0) {
      m_Pid = 0;
      return;
    }
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, m_strSocket.c_str(), sizeof address.sun_path - 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      const int iProbe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const bool bUp = iProbe >= 0 && connect(iProbe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      if (iProbe >= 0) close(iProbe);
      if (bUp) {
        m_bReady = true;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string m_strProgram;
  std::vector<std::string> m_ExtraArgs;
  std::string m_strFolder;
  std::string m_strSocket;
  std::string m_strLog;
  pid_t m_Pid = 0;
  bool m_bReady = false;
  bool m_bPaused = false;
};

}  // namespace test_support
