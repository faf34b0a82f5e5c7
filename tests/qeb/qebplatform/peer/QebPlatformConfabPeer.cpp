// qebplatform_confab_peer DATA_FOLDER LOBBY [voice]: the other device of the
// two-process confab tests (QebPlatformConfabPeerTest.cpp). It logs on to the
// store service (ZARNS_STORE_SOCKET), asks for the confab of the lobby and
// runs it (QebPlatformConfabDevice.h): once it is open with two rivals it
// sends a match message holding its own user id, waits for the host's, and
// then for the host to leave, when it must become the master.
//
// With "voice" it speaks instead, its microphone always open: voice block 1
// then the match message 1; after the host's 2 (the host has muted it) block
// 2 and the message 3; after the host's 4 (unmuted) block 3 and the message
// 5; then it waits for the host to leave as above.
//
// qebplatform_confab_peer DATA_FOLDER friend USER [close|lock]: a friend of
// that store user on another device (tests/support/StoreFriendProcess.h). It
// hosts a two-player lobby and runs its confab, waits until the user is on
// and invites it through the store ("peer: lobby L invited U"), then runs on
// until the user joined the confab ("peer: U joined") and left it again
// ("peer: U left"), or until it is stopped (SIGTERM), at most 120 s. With
// "close" it leaves its lobby as soon as the invitation went (the lobby is
// gone before the user can join it); with "lock" its confab is locked
// against newcomers first.
//
// qebplatform_confab_peer DATA_FOLDER join LOBBY: a friend joining that
// lobby; "peer: U in lobby L" once its confab is open with the lobby's
// other players, then it runs until it is stopped, at most 120 s.
//
// Lines on the standard output start with "peer:"; the exit code is 0 when
// all of it came (for a friend: it ran until the user left or it was
// stopped).
#include <algorithm>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sys/store/SysStore.h"
#include "sys/store/SysStoreSocial.h"
#include "tests/qeb/qebplatform/QebPlatformConfabDevice.h"

namespace {

volatile std::sig_atomic_t g_bStopped = 0;
void OnStop(int) { g_bStopped = 1; }

bool IsStoreUserOn(uint64_t uUser) {
  for (int32_t i = 0; i < sys::GetStoreFriendCount(sys::kStoreFriendFlag_Immediate); ++i)
    if (sys::GetStoreFriendByIndex(i, sys::kStoreFriendFlag_Immediate) == uUser) return true;
  return false;
}

// The device started on the data, ended cleanly by SIGTERM; false (and
// why) when it did not start.
bool StartStoppable(confabdevice::ConfabDevice& device, const char* pszData) {
  std::signal(SIGTERM, OnStop);
  std::string strError;
  // A friend's device is a game's: it knows the game's pages.
  if (device.Start(pszData, strError, true)) return true;
  std::printf("peer: %s\n", strError.c_str());
  return false;
}

int RunJoiner(const char* pszData, uint64_t uLobby) {
  confabdevice::ConfabDevice device;
  if (!StartStoppable(device, pszData)) return 1;
  device.Join(uLobby);
  const auto Stopped = [] { return g_bStopped != 0; };
  if (!device.RunUntil([&] { return Stopped() || (device.IsOpen() && device.Rivals().size() >= 2); }, 60.0)) {
    std::printf("peer: lobby 0x%016" PRIX64 " not open\n", uLobby);
    return 1;
  }
  if (!Stopped()) std::printf("peer: 0x%016" PRIX64 " in lobby 0x%016" PRIX64 "\n", device.GetUser(), uLobby);
  std::fflush(stdout);
  device.RunUntil(Stopped, 120.0);
  return 0;
}

int RunFriend(const char* pszData, uint64_t uUser, bool bClose, bool bLock) {
  confabdevice::ConfabDevice device;
  if (!StartStoppable(device, pszData)) return 1;
  const uint64_t uLobby = device.Host();
  const auto Stopped = [] { return g_bStopped != 0; };
  const auto Has = [&device](uint64_t uCode) {
    const std::vector<uint64_t> rivals = device.Rivals();
    return std::find(rivals.begin(), rivals.end(), uCode) != rivals.end();
  };
  if (uLobby == 0 || !device.RunUntil([&] { return Stopped() || (device.IsOpen() && IsStoreUserOn(uUser)); }, 60.0) ||
      Stopped()) {
    std::printf("peer: no lobby to invite 0x%016" PRIX64 " to\n", uUser);
    return 1;
  }
  if (bLock) device.Lock(true);
  if (!sys::InviteStoreUserToLobby(uLobby, uUser)) {
    std::printf("peer: the invitation of 0x%016" PRIX64 " was not sent\n", uUser);
    return 1;
  }
  // The invitation reaches the service before anything else this device sends.
  device.RunUntil([] { return false; }, 0.2);
  std::printf("peer: lobby 0x%016" PRIX64 " invited 0x%016" PRIX64 "\n", uLobby, uUser);
  std::fflush(stdout);
  if (bClose) {
    device.Stop();
    std::printf("peer: lobby 0x%016" PRIX64 " closed\n", uLobby);
    std::fflush(stdout);
    return 0;
  }
  if (!device.RunUntil([&] { return Stopped() || Has(uUser); }, 120.0) || Stopped()) return Stopped() ? 0 : 1;
  std::printf("peer: 0x%016" PRIX64 " joined\n", uUser);
  std::fflush(stdout);
  if (!device.RunUntil([&] { return Stopped() || !Has(uUser); }, 120.0)) return 1;
  if (!Stopped()) std::printf("peer: 0x%016" PRIX64 " left\n", uUser);
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 4 || argc == 5) && (std::string(argv[2]) == "friend" || std::string(argv[2]) == "join")) {
    char* pEnd = nullptr;
    const uint64_t uCode = std::strtoull(argv[3], &pEnd, 0);
    const std::string strOption = argc == 5 ? argv[4] : "";
    const bool bJoin = std::string(argv[2]) == "join";
    if (pEnd == argv[3] || *pEnd != '\0' || uCode == 0 ||
        !(strOption.empty() || (!bJoin && (strOption == "close" || strOption == "lock")))) {
      std::fprintf(stderr, "usage: qebplatform_confab_peer DATA_FOLDER friend USER [close|lock] | DATA_FOLDER join LOBBY\n");
      return 2;
    }
    const int iExit = bJoin ? RunJoiner(argv[1], uCode) : RunFriend(argv[1], uCode, strOption == "close", strOption == "lock");
    sys::StoreShutdown();
    return iExit;
  }
  const bool bVoice = argc == 4 && std::string(argv[3]) == "voice";
  if (argc != 3 && !bVoice) {
    std::fprintf(stderr, "usage: qebplatform_confab_peer DATA_FOLDER LOBBY [voice]\n");
    return 2;
  }
  char* pEnd = nullptr;
  const uint64_t uLobby = std::strtoull(argv[2], &pEnd, 0);
  if (pEnd == argv[2] || *pEnd != '\0' || uLobby == 0) {
    std::fprintf(stderr, "peer: not a lobby id: %s\n", argv[2]);
    return 2;
  }
  int iExit = 1;
  {
    confabdevice::ConfabDevice device;
    std::string strError;
    if (!device.Start(argv[1], strError)) {
      std::printf("peer: %s\n", strError.c_str());
      return 1;
    }
    device.Join(uLobby);
    const bool bOpen = device.RunUntil([&] { return device.IsOpen() && device.Rivals().size() == 2; }, 60.0);
    std::printf("peer: 0x%016" PRIX64 " %s, master %d, %zu rivals\n", device.GetUser(), bOpen ? "open" : "not open",
                device.IsMaster() ? 1 : 0, device.Rivals().size());
    std::fflush(stdout);
    if (bOpen && bVoice) {
      device.OpenMicrophone();
      bool bSpoke = true;
      // Each block after the host's go-ahead, then the message that it went.
      for (const int iBlock : {1, 2, 3}) {
        const uint64_t uGo = 2 * static_cast<uint64_t>(iBlock) - 2;
        if (uGo != 0 && !device.RunUntil([&] { return device.HasMessage(uGo); }, 30.0)) {
          std::printf("peer: no go-ahead %" PRIu64 " from the host\n", uGo);
          bSpoke = false;
          break;
        }
        if (!device.Speak(iBlock, 10.0)) {
          std::printf("peer: voice block %d was not sent\n", iBlock);
          bSpoke = false;
          break;
        }
        std::printf("peer: voice block %d sent\n", iBlock);
        std::fflush(stdout);
        device.SendMatchMessage(2 * static_cast<uint64_t>(iBlock) - 1);
      }
      const bool bMaster = bSpoke && device.RunUntil([&] { return device.IsMaster(); }, 60.0);
      std::printf("peer: %s\n", bMaster ? "master after the host left" : "never the master");
      std::fflush(stdout);
      iExit = bMaster ? 0 : 1;
    } else if (bOpen) {
      const uint64_t uHost = device.Rivals()[0] == device.GetUser() ? device.Rivals()[1] : device.Rivals()[0];
      device.SendMatchMessage(device.GetUser());
      const bool bHeard = device.RunUntil(
          [&] {
            const std::vector<uint64_t> values = device.Messages();
            return std::find(values.begin(), values.end(), uHost) != values.end();
          },
          30.0);
      std::printf("peer: the host's message %s\n", bHeard ? "came" : "did not come");
      std::fflush(stdout);
      const bool bMaster = bHeard && device.RunUntil([&] { return device.IsMaster(); }, 60.0);
      std::printf("peer: %s\n", bMaster ? "master after the host left" : "never the master");
      std::fflush(stdout);
      // A little longer, so the other side sees this one still there.
      device.RunUntil([] { return false; }, 0.5);
      iExit = bMaster ? 0 : 1;
    }
  }
  sys::StoreShutdown();
  return iExit;
}
