// qebplatform_socket_peer LOBBY: the other process of the two-process peer
// transport test. It logs on to the store service (ZARNS_STORE_SOCKET),
// joins the lobby, opens a store socket to the lobby's owner and runs one
// end of the peer link (QebPlatformPeerLinkEnd.h): its pages out, the
// owner's checked in. It lingers a second after it has finished, so that
// its acknowledgements reach the owner. Lines on the standard output start
// with "peer:"; the exit code is 0 when every page came in order.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformPeerLinkEnd.h"

namespace {

bool g_bEntered = false;

void OnEnter(void*, int32_t, const void* pData) {
  if (pData != nullptr && static_cast<const sys::StoreEvent*>(pData)->uValue == sys::kStoreEnter_Success) g_bEntered = true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qebplatform_socket_peer LOBBY\n");
    return 2;
  }
  char* pEnd = nullptr;
  const uint64_t uLobby = std::strtoull(argv[1], &pEnd, 0);
  if (pEnd == argv[1] || *pEnd != '\0' || uLobby == 0) {
    std::fprintf(stderr, "peer: not a lobby id: %s\n", argv[1]);
    return 2;
  }
  if (!sys::StoreInit() || !sys::IsStoreOnline()) {
    std::printf("peer: no store service\n");
    return 1;
  }
  const uint32_t uHandle = sys::RegisterStoreCallback(sys::kStoreCallback_LobbyEnter, nullptr, &OnEnter);
  sys::JoinStoreLobby(uLobby);
  const auto joinBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!g_bEntered && std::chrono::steady_clock::now() < joinBy) {
    sys::RunStoreCallbacks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  sys::UnregisterStoreCallback(uHandle);
  const uint64_t uOwner = sys::GetStoreLobbyOwner(uLobby);
  if (!g_bEntered || uOwner == 0) {
    std::printf("peer: could not join the lobby\n");
    return 1;
  }
  QebPlatform::SocketSteam::SetPeerSender(&sys::SendStoreP2PPacket);
  peerlink::PeerLinkEnd end;
  std::string strError;
  if (!end.Start(uOwner, 2, 1, strError)) {
    std::printf("peer: %s\n", strError.c_str());
    return 1;
  }
  std::printf("peer: 0x%016" PRIX64 " linking to 0x%016" PRIX64 "\n", sys::GetStoreUserId(), uOwner);
  std::fflush(stdout);
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(240);
  auto lingerUntil = std::chrono::steady_clock::time_point::max();
  while (std::chrono::steady_clock::now() < std::min(giveUp, lingerUntil)) {
    end.Pump();
    if (end.IsFinished() && lingerUntil == std::chrono::steady_clock::time_point::max())
      lingerUntil = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    if (end.GetResult() != QebPlatform::kResult_Pending && end.GetResult() != QebPlatform::kResult_Running) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const bool bRight = end.IsFinished() && end.IsInOrder() && end.GetPagesReceived() == peerlink::kPages;
  std::printf("peer: %u pages %s, the link %s, %" PRIu64 " forged datagrams dropped\n", end.GetPagesReceived(),
              end.IsInOrder() ? "in order" : "out of order",
              end.GetResult() == QebPlatform::kResult_Running ? "open" : "ended", sys::GetStoreP2PDroppedCount());
  std::fflush(stdout);
  QebPlatform::SocketSteam::SetPeerSender(nullptr);
  sys::StoreShutdown();
  return bRight ? 0 : 1;
}
