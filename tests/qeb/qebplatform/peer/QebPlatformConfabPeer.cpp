// qebplatform_confab_peer DATA_FOLDER LOBBY: the other device of the
// two-process confab test (QebPlatformConfabPeerTest.cpp). It logs on to the
// store service (ZARNS_STORE_SOCKET), asks for the confab of the lobby and
// runs it (QebPlatformConfabDevice.h): once it is open with two rivals it
// sends a match message holding its own user id, waits for the host's, and
// then for the host to leave, when it must become the master. Lines on the
// standard output start with "peer:"; the exit code is 0 when all of it came.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sys/store/SysStore.h"
#include "tests/qeb/qebplatform/QebPlatformConfabDevice.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qebplatform_confab_peer DATA_FOLDER LOBBY\n");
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
    if (bOpen) {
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
