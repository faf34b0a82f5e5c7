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
// Lines on the standard output start with "peer:"; the exit code is 0 when
// all of it came.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformConfabDevice.h"

int main(int argc, char** argv) {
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
