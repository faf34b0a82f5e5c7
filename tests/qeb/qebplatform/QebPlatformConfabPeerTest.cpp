// The confab target between two processes: this test hosts a lobby and its
// confab, a confab peer (peer/QebPlatformConfabPeer.cpp) joins it, each over
// its own store layer logged on to one store service. Both open with the
// same two rivals, the host as the only master, and hear each other's match
// messages; when the host leaves, the peer becomes the master. The peer's
// voice is heard here unless its speakers are off.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformConfabDevice.h"
#include "tests/qeb/qebplatform/QebPlatformPeerProcess.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreServiceProcess.h"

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

// The peer for the lobby, its output to the log (with "voice", it speaks);
// 0 when it could not be started.
pid_t SpawnPeer(const std::string& strPeer, uint64_t uLobby, const char* pszMode, const std::string& strLog) {
  char szLobby[24];
  std::snprintf(szLobby, sizeof szLobby, "0x%016" PRIX64, uLobby);
  const std::string strData = test_support::SourceDataFolder();
  const char* argv[] = {strPeer.c_str(), strData.c_str(), szLobby, pszMode, nullptr};
  return peerprocess::SpawnLogged(strPeer.c_str(), argv, strLog);
}

// Whether the peer ended by itself within 90 s (else it is stopped).
bool WaitForPeer(pid_t peer, int& iStatus) {
  bool bDone = false;
  for (int i = 0; i < 90000 && !bDone; ++i) {
    bDone = waitpid(peer, &iStatus, WNOHANG) == peer;
    if (!bDone) usleep(1000);
  }
  if (!bDone) {
    kill(peer, SIGTERM);
    waitpid(peer, &iStatus, 0);
  }
  return bDone;
}

// A store service for this process and its peer.
class ConfabPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_strPeer = ConfabPeerProgram();
    ASSERT_FALSE(m_strPeer.empty()) << "QEB_SOCKET_PEER names the peer programs' folder";
    ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog();
    m_Socket.emplace("ZARNS_STORE_SOCKET", m_Service.GetSocket());
    sys::SetStoreSettings(sys::StoreSettings());
  }
  void TearDown() override {
    sys::StoreShutdown();
    if (m_Peer != 0 && !m_bPeerDone) m_bPeerDone = WaitForPeer(m_Peer, m_iStatus);
    m_Socket.reset();
  }
  // The host's device opens its lobby and the peer (with the mode) is
  // started for it, its output to the log of that name.
  void HostWithPeer(confabdevice::ConfabDevice& host, const char* pszMode, const char* pszLog) {
    m_strPeerLog = m_Service.GetFolder() + "/" + pszLog;
    std::string strError;
    ASSERT_TRUE(host.Start(test_support::SourceDataFolder(), strError)) << strError;
    const uint64_t uLobby = host.Host();
    ASSERT_NE(uLobby, 0u);
    m_Peer = SpawnPeer(m_strPeer, uLobby, pszMode, m_strPeerLog);
    ASSERT_NE(m_Peer, 0);
  }
  // After the host went: the peer's log once it ended, and whether it
  // ended well.
  bool PeerEndedWell(std::string& strLog) {
    sys::StoreShutdown();
    m_bPeerDone = m_Peer != 0 && WaitForPeer(m_Peer, m_iStatus);
    strLog = ReadFile(m_strPeerLog);
    return m_bPeerDone && WIFEXITED(m_iStatus) && WEXITSTATUS(m_iStatus) == 0;
  }

  test_support::StoreServiceProcess m_Service;
  std::optional<test_support::ScopedEnvironment> m_Socket;
  std::string m_strPeer;
  std::string m_strPeerLog;
  pid_t m_Peer = 0;
  int m_iStatus = 0;
  bool m_bPeerDone = false;
};

TEST_F(ConfabPeerTest, TwoProcessesOpenOneConfabHearEachOtherAndThePeerLeadsWhenTheHostLeaves) {
  {
    confabdevice::ConfabDevice host;
    ASSERT_NO_FATAL_FAILURE(HostWithPeer(host, nullptr, "confab_peer.log"));

    const bool bOpen = host.RunUntil([&] { return host.IsOpen() && host.Rivals().size() == 2; }, 60.0);
    EXPECT_TRUE(bOpen) << ReadFile(m_strPeerLog);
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
          << ReadFile(m_strPeerLog);
      // A little longer, so the peer hears the host's message before it goes.
      host.RunUntil([] { return false; }, 1.0);
    }
    // The host leaves its lobby and its confab.
  }
  std::string strLog;
  EXPECT_TRUE(PeerEndedWell(strLog)) << strLog;
  EXPECT_NE(strLog.find(" open, master 0, 2 rivals"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("peer: the host's message came"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("peer: master after the host left"), std::string::npos) << strLog;
}

// Voice between the two processes: the peer's recorded samples reach this
// device decompressed, as the peer's voice, over the confab's sockets; while
// this device has the peer's speakers off, the peer's voice posts nothing
// here, and once they are on again it is heard again.
TEST_F(ConfabPeerTest, VoiceRecordedOnOneDeviceIsHeardOnTheOtherUnlessThatRivalIsMuted) {
  sys::ResetStoreVoice();
  {
    confabdevice::ConfabDevice host;
    ASSERT_NO_FATAL_FAILURE(HostWithPeer(host, "voice", "confab_voice_peer.log"));
    ASSERT_TRUE(host.RunUntil([&] { return host.IsOpen() && host.Rivals().size() == 2; }, 60.0))
        << ReadFile(m_strPeerLog);
    const std::vector<uint64_t> rivals = host.Rivals();
    const uint64_t uPeer = rivals[0] == host.GetUser() ? rivals[1] : rivals[0];

    // Block 1, heard: the peer's voice, decompressed, after the peer says it went.
    ASSERT_TRUE(host.RunUntil([&] { return host.HasMessage(1) && !host.VoiceHeard(uPeer).empty(); }, 30.0))
        << ReadFile(m_strPeerLog);
    std::vector<std::vector<uint8_t>> heard = host.VoiceHeard(uPeer);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], confabdevice::ConfabDevice::HeardBlock(1));

    // Block 2 while the peer's speakers are off: nothing of it is posted,
    // though its packet came before the message that says it went.
    host.UseSpeakers(uPeer, false);
    host.SendMatchMessage(2);
    ASSERT_TRUE(host.RunUntil([&] { return host.HasMessage(3); }, 30.0)) << ReadFile(m_strPeerLog);
    host.RunUntil([] { return false; }, 0.3);
    EXPECT_EQ(host.VoiceHeard(uPeer).size(), 1u);

    // Block 3 with the speakers on again: heard.
    host.UseSpeakers(uPeer, true);
    host.SendMatchMessage(4);
    ASSERT_TRUE(host.RunUntil([&] { return host.HasMessage(5) && host.VoiceHeard(uPeer).size() == 2; }, 30.0))
        << ReadFile(m_strPeerLog);
    heard = host.VoiceHeard(uPeer);
    EXPECT_EQ(heard[1], confabdevice::ConfabDevice::HeardBlock(3));
    // This device never spoke: none of its own voice went out.
    EXPECT_TRUE(host.VoiceHeard(host.GetUser()).empty());
    host.RunUntil([] { return false; }, 0.5);
  }
  std::string strLog;
  EXPECT_TRUE(PeerEndedWell(strLog)) << strLog;
  EXPECT_NE(strLog.find("peer: voice block 2 sent"), std::string::npos) << strLog;
  EXPECT_NE(strLog.find("peer: voice block 3 sent"), std::string::npos) << strLog;
}

}  // namespace
