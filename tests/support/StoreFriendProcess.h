// A friend of this program's store user, on a device of its own: the
// qebplatform_confab_peer program in its friend mode, logged on to the
// test's store service as a second user. It hosts a lobby and runs its
// confab there, and invites the user once it is on; this program accepts
// the invitation as its overlay would (sys::AcceptStoreInvite), joins, and
// the two devices share one confab. Or it joins a lobby this program hosts.
// Stopped by its pid in the destructor.
// The program is found beside the socket peer the environment names
// (QEB_SOCKET_PEER, set by CTest).
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/qeb/qebplatform/QebPlatformPeerProcess.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreServiceProcess.h"

namespace test_support {

class StoreFriendProcess {
 public:
  static std::string Program() {
    const char* pszSocketPeer = std::getenv("QEB_SOCKET_PEER");
    if (!pszSocketPeer || !*pszSocketPeer) return "";
    const std::string strPath = pszSocketPeer;
    const size_t uSlash = strPath.rfind('/');
    return (uSlash == std::string::npos ? std::string(".") : strPath.substr(0, uSlash)) + "/qebplatform_confab_peer";
  }
  // What the friend does with its invitation: nothing more, leave its lobby
  // (which goes with it) as soon as it went, or lock its confab first.
  enum Invite { kInvite, kInviteThenClose, kInviteLocked };
  // The friend of the user on the service: it hosts a lobby and invites it.
  StoreFriendProcess(const StoreServiceProcess& service, uint64_t uUser, Invite eInvite = kInvite) {
    const char* pszOption = eInvite == kInviteThenClose ? "close" : eInvite == kInviteLocked ? "lock" : nullptr;
    Spawn(service, "friend", uUser, pszOption);
  }
  // A friend that joins the lobby instead (and stays until stopped).
  struct JoinLobby {
    uint64_t uLobby = 0;
  };
  StoreFriendProcess(const StoreServiceProcess& service, JoinLobby join) { Spawn(service, "join", join.uLobby, nullptr); }
  ~StoreFriendProcess() { Stop(); }
  StoreFriendProcess(const StoreFriendProcess&) = delete;
  StoreFriendProcess& operator=(const StoreFriendProcess&) = delete;

  bool IsStarted() const { return m_Pid > 0; }
  std::string GetLog() const {
    std::ifstream file(m_strLog);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Waits (at most iTimeoutMs, scaled by the caller) until the log holds
  // the text; false at once when the friend ended without it.
  bool WaitForLog(const std::string& strText, int iTimeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (GetLog().find(strText) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || HasEnded()) return GetLog().find(strText) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  // The lobby the user was invited to, once the invitation went (0 when it
  // did not within the time).
  uint64_t WaitForInvitation(int iTimeoutMs) {
    if (!WaitForLog(" invited 0x", iTimeoutMs)) return 0;
    const std::string strLog = GetLog();
    const size_t uAt = strLog.find("peer: lobby ");
    return uAt == std::string::npos ? 0 : std::strtoull(strLog.c_str() + uAt + 12, nullptr, 16);
  }
  // Stops the friend (SIGTERM: it leaves its lobby as a program closing
  // would); true when it ended well (exit 0).
  bool Stop() {
    if (m_Pid <= 0) return m_bEndedWell;
    if (!HasEnded()) {
      kill(m_Pid, SIGTERM);
      int iStatus = 0;
      waitpid(m_Pid, &iStatus, 0);
      m_bEndedWell = WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
    }
    m_Pid = 0;
    return m_bEndedWell;
  }
  // Whether it ended by itself (and then, whether it ended well).
  bool HasEnded() {
    if (m_Pid <= 0) return true;
    int iStatus = 0;
    if (waitpid(m_Pid, &iStatus, WNOHANG) != m_Pid) return false;
    m_bEndedWell = WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
    m_Pid = 0;
    return true;
  }

 private:
  void Spawn(const StoreServiceProcess& service, const char* pszMode, uint64_t uCode, const char* pszOption) {
    const std::string strProgram = Program();
    if (strProgram.empty() || !service.IsReady()) return;
    m_strLog = service.GetFolder() + "/friend-" + std::to_string(++Count()) + ".log";
    char szCode[24];
    std::snprintf(szCode, sizeof szCode, "0x%016" PRIX64, uCode);
    const std::string strData = SourceDataFolder();
    const char* argv[] = {strProgram.c_str(), strData.c_str(), pszMode, szCode, pszOption, nullptr};
    const ScopedEnvironment socket("ZARNS_STORE_SOCKET", service.GetSocket());
    m_Pid = peerprocess::SpawnLogged(strProgram.c_str(), argv, m_strLog);
  }
  static int& Count() {
    static int s_iCount = 0;
    return s_iCount;
  }
  std::string m_strLog;
  pid_t m_Pid = 0;
  bool m_bEndedWell = false;
};

}  // namespace test_support
