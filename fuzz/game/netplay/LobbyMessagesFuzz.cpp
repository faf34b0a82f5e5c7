// The lobby's messages come from other players: the first byte picks the
// reader ("HostLobbyOptions", "LobbyPlayerOptions", "AllianceSyncMessage",
// "PlayerRankInfo", "FriendlyKickMessage"), the rest is the message, read by
// a lobby service with its tables built and two players' options. None may
// read past the end, hang, or grow without bound.
#include <cstddef>
#include <cstdint>

#include "game/netplay/NetSetup.h"
#include "qeb/xbase/QebPtr.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0 || uSize > 2 * NetSetup::kSendBufferSize) return 0;
  static QebPtr<NetSetup> s_pSetup = [] {
    QebPtr<NetSetup> pSetup = new NetSetup;
    pSetup->RebuildOptionTables();
    pSetup->CreatePlayerOptionTracking(0x0102030405060708ull);
    pSetup->CreatePlayerOptionTracking(7);
    return pSetup;
  }();
  NetSetup& net = *s_pSetup;
  const uint8_t* const pMessage = pData + 1;
  const uint32_t uMessage = static_cast<uint32_t>(uSize - 1);
  uint64_t uCode = 0;
  switch (pData[0] % 5) {
    case 0:
      net.ApplyHostLobbyOptions(pMessage, uMessage);
      break;
    case 1:
      net.ApplyLobbyPlayerOptions(pMessage, uMessage);
      while (net.ApplyPendingPlayerOptions()) {
      }
      if (net.GetPendingPlayerOptionCount() > NetSetup::kMaxPendingPlayerOptions) __builtin_trap();
      break;
    case 2:
      net.ApplyAllianceSync(pMessage, uMessage);
      break;
    case 3:
      net.ApplyPlayerRankInfo(pMessage, uMessage);
      break;
    default:
      NetSetup::ParseFriendlyKick(pMessage, uMessage, uCode);
      break;
  }
  return 0;
}
