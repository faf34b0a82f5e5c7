// The confab target between two processes: this test hosts a lobby and its
// confab, a confab peer (peer/QebPlatformConfabPeer.cpp) joins it, each over
// its own store layer logged on to one store service. Both open with the
// same two rivals, the host as the only master, and hear each other's match
// messages; when the host leaves, the peer becomes the master.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformConfabDevice.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreServiceProcess.h"

extern char** environ;

namespace {

std::string ReadFile(const std::string& strPath) {
  std::ifstream file(strPath);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The confab peer is built beside the socket peer.
std::string ConfabPeerProgram() {
  const char* pszSocketPeer = std::getenv("QEB_SOCKET_PEER");
  if (!pszSocketPeer || !*pszSocketPeer) return "";
  std::string strPath = pszSocketPeer;
  const size_t uSlash = strPath.rfind('/');
  return (uSlash == std::string::npos ? std::string(".") : strPath.substr(0, uSlash)) + "/qebplatform_confab_peer";
}

TEST(ConfabPeerTest, TwoProcessesOpenOneConfabHearEachOtherAndThePeerLeadsWhenTheHostLeaves) {
  const std::string strPeer = ConfabPeerProgram();
  ASSERT_FALSE(strPeer.empty()) << "QEB_SOCKET_PEER names the peer programs' folder";
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  setenv("ZARNS_STORE_SOCKET", service.GetSocket().c_str(), 1);
  sys::SetStoreSettings(sys::StoreSettings());
  pid_t peer = 0;
  int iStatus = 0;
  bool bPeerDone = false;
  const std::string strPeerLog = service.GetFolder() + "/confab_peer.log";
  {
    confabdevice::ConfabDevice host;
    std::string strError;
    ASSERT_TRUE(host.Start(test_support::SourceDataFolder(), strError)) << strError;
    const uint64_t uLobby = host.Host();
    ASSERT_NE(uLobby, 0u);

    char szLobby[24];
    std::snprintf(szLobby, sizeof szLobby, "0x%016" PRIX64, uLobby);
    const std::string strData = test_support::SourceDataFolder();
    const char* argv[] = {strPeer.c_str(), strData.c_str(), szLobby, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, strPeerLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, strPeerLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_EQ(posix_spawn(&peer, strPeer.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    const bool bOpen = host.RunUntil([&] { return host.IsOpen() && host.Rivals().size() == 2; }, 60.0);
    EXPECT_TRUE(bOpen) << ReadFile(strPeerLog);
    EXPECT_TRUE(host.IsMaster());
    if (bOpen) {
      const std::vector<uint64_t> rivals = host.Rivals();
      EXPECT_NE(std::find(rivals.begin(), rivals.end(), host.GetUser()), rivals.end());
      const uint64_t uPeer = rivals[0] == host.GetUser() ? rivals[1] : rivals[0];
      host.SendMatchMessage(host.GetUser());
      // The peer's message, and its own back through its looper.
      EXPECT_TRUE(host.RunUntil(
          [&] {
            const std::vector<uint64_t> values = host.Messages();
            return std::find(values.begin(), values.end(), uPeer) != values.end() &&
                   std::find(values.begin(), values.end(), host.GetUser()) != values.end();
          },
          30.0))
          << ReadFile(strPeerLog);
      // A little longer, so the peer hears the host's message before it goes.
      host.RunUntil([] { return false; }, 1.0);
    }
    // The host leaves its lobby and its confab.
  }
  sys::StoreShutdown();
  for (int i = 0; i < 90000 && !bPeerDone; ++i) {
    bPeerDone = waitpid(peer, &iStatus, WNOHANG) == peer;
    if (!bPeerDone) usleep(1000);
  }
  if (!bPeerDone) {
    kill(peer, SIGTERM);
    waitpid(peer, &iStatus, 0);
  }
  unsetenv("ZARNS_STORE_SOCKET");
  const std::string strLog = ReadFile(strPeerLog);
  EXPECT_TRUE(bPeerDone && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << strLog;
  EXPECT_NE(strLog.find(" open, master 0, 2 rivals"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("peer: the host's message came"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("peer: master after the host left"), std::string::npos) << strLog;
}

}  // namespace
