// The peer transport between two processes: this test and a socket peer
// (peer/QebPlatformSocketPeer.cpp) run the same link end over the store
// layer of each, logged on to one store service whose relay loses,
// reorders and duplicates a tenth of the datagrams.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "qeb/qebplatform/QebPlatformSocketSteam.h"
#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformPeerLinkEnd.h"
#include "tests/qeb/qebplatform/QebPlatformPeerProcess.h"
#include "tests/support/ForgedPeerDatagram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

std::string Hex64(uint64_t v) {
  char sz[24];
  std::snprintf(sz, sizeof sz, "0x%016" PRIX64, v);
  return sz;
}

// The datagram port the service's log gives for a user (0 when none yet).
uint16_t DatagramPortOf(const std::string& strLog, uint64_t uUser) {
  const std::string key = "(" + Hex64(uUser) + ") takes peer packets on 127.0.0.1:";
  const size_t uAt = strLog.find(key);
  return uAt == std::string::npos ? 0 : static_cast<uint16_t>(std::atoi(strLog.c_str() + uAt + key.size()));
}

std::string ReadPeerLog(const std::string& strPath) {
  std::ifstream file(strPath);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int32_t s_iSessionRequests = 0;
uint64_t s_uCreatedLobby = 0;
void OnLobbyCreated(void*, int32_t, const void* pData) {
  if (pData != nullptr && static_cast<const sys::StoreEvent*>(pData)->uValue == 1)
    s_uCreatedLobby = static_cast<const sys::StoreEvent*>(pData)->uLobby;
}
void OnSessionRequest(void*, int32_t, const void*) { ++s_iSessionRequests; }

// Points the store layer at a service for the test's life and back after.
class StoreSocketScope {
 public:
  explicit StoreSocketScope(const std::string& strSocket) : m_Socket("ZARNS_STORE_SOCKET", strSocket) {}
  // The store goes before the socket's old value comes back.
  ~StoreSocketScope() {
    QebPlatform::SocketSteam::SetPeerSender(nullptr);
    sys::StoreShutdown();
  }

 private:
  test_support::ScopedEnvironment m_Socket;
};

}  // namespace

TEST(SocketPeerTest, TwoProcessesCarryAMebibyteOfPagesEachWayThroughALossyRelayAndDropForgedDatagrams) {
  const char* pszPeer = std::getenv("QEB_SOCKET_PEER");
  ASSERT_TRUE(pszPeer != nullptr && *pszPeer != '\0') << "QEB_SOCKET_PEER names the socket peer program";
  test_support::StoreServiceProcess service(test_support::StoreServiceProcess::DefaultProgram(),
                                            {"--relay", "loss=0.1,reorder=0.1,dup=0.1,delay=3,seed=11"});
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  StoreSocketScope scope(service.GetSocket());
  sys::SetStoreSettings(sys::StoreSettings());
  ASSERT_TRUE(sys::StoreInit());
  ASSERT_TRUE(sys::IsStoreOnline()) << service.GetLog();
  QebPlatform::SocketSteam::SetPeerSender(&sys::SendStoreP2PPacket);
  const uint32_t uCreated = sys::RegisterStoreCallback(sys::kStoreCallback_LobbyCreated, nullptr, &OnLobbyCreated);
  const uint32_t uRequests =
      sys::RegisterStoreCallback(sys::kStoreCallback_P2PSessionRequest, nullptr, &OnSessionRequest);
  s_uCreatedLobby = 0;
  s_iSessionRequests = 0;
  ASSERT_NE(sys::CreateStoreLobby(2, 2), 0u);
  for (int i = 0; i < 5000 && s_uCreatedLobby == 0; ++i) {
    sys::RunStoreCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const uint64_t uLobby = s_uCreatedLobby;
  ASSERT_NE(uLobby, 0u);

  // The peer joins the lobby and links to its owner, this process.
  const std::string strPeerLog = service.GetFolder() + "/peer.log";
  const std::string strLobby = Hex64(uLobby);
  const char* argv[] = {pszPeer, strLobby.c_str(), nullptr};
  const pid_t peer = peerprocess::SpawnLogged(pszPeer, argv, strPeerLog);
  ASSERT_NE(peer, 0);
  const auto joinBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (sys::GetStoreLobbyMemberCount(uLobby) < 2 && std::chrono::steady_clock::now() < joinBy) {
    sys::RunStoreCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const uint64_t uPeerUser = sys::GetStoreLobbyMemberByIndex(uLobby, 1);
  if (uPeerUser == 0) kill(peer, SIGTERM);
  ASSERT_NE(uPeerUser, 0u) << ReadPeerLog(strPeerLog);

  peerlink::PeerLinkEnd end;
  std::string strError;
  ASSERT_TRUE(end.Start(uPeerUser, 1, 2, strError)) << strError;
  bool bForged = false;
  int iStatus = 0;
  bool bPeerDone = false;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  auto afterPeer = std::chrono::steady_clock::time_point::max();
  while (std::chrono::steady_clock::now() < std::min(giveUp, afterPeer)) {
    end.Pump();
    // Midway, a forged datagram at each end's port: dropped, and the link
    // carries on.
    if (!bForged && end.GetPagesReceived() >= peerlink::kPages / 4) {
      const std::string strLog = service.GetLog();
      const uint16_t uOwnPort = DatagramPortOf(strLog, sys::GetStoreUserId());
      const uint16_t uPeerPort = DatagramPortOf(strLog, uPeerUser);
      ASSERT_NE(uOwnPort, 0u) << strLog;
      ASSERT_NE(uPeerPort, 0u) << strLog;
      ASSERT_TRUE(test_support::SendForgedPeerDatagram(uOwnPort, uPeerUser));
      ASSERT_TRUE(test_support::SendForgedPeerDatagram(uPeerPort, sys::GetStoreUserId()));
      bForged = true;
    }
    if (!bPeerDone && waitpid(peer, &iStatus, WNOHANG) == peer) {
      bPeerDone = true;
      afterPeer = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    }
    if (bPeerDone && end.IsFinished()) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (!bPeerDone) {
    kill(peer, SIGTERM);
    waitpid(peer, &iStatus, 0);
  }
  sys::UnregisterStoreCallback(uCreated);
  sys::UnregisterStoreCallback(uRequests);
  const std::string strPeer = ReadPeerLog(strPeerLog);
  EXPECT_TRUE(bPeerDone && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << strPeer;
  EXPECT_NE(strPeer.find("peer: 128 pages in order, the link open"), std::string::npos) << strPeer;
  EXPECT_NE(strPeer.find("dropped a peer datagram"), std::string::npos) << strPeer;
  EXPECT_TRUE(end.IsFinished());
  EXPECT_TRUE(end.IsInOrder());
  EXPECT_EQ(end.GetPagesReceived(), peerlink::kPages);
  EXPECT_EQ(end.GetResult(), QebPlatform::kResult_Running);
  EXPECT_TRUE(bForged);
  // Only a first packet from the peer before this end sent to it asks.
  EXPECT_LE(s_iSessionRequests, 1);
  EXPECT_GE(sys::GetStoreP2PDroppedCount(), 1u);
  EXPECT_NE(service.GetLog().find("through the relay"), std::string::npos);
}
