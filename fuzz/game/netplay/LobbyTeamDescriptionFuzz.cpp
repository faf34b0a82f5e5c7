// A team description arrives in another player's team option: it is read
// from arbitrary bytes and, when taken, written again within a bounded
// buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/netplay/LobbyTeamDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 65536) return 0;
  UserTeam team;
  if (!LobbyTeamDescription::Read(pData, static_cast<uint32_t>(uSize), team)) return 0;
  // A flag text other than "0" is written back as "1": at most two bytes more.
  std::vector<uint8_t> out(uSize + 2);
  if (LobbyTeamDescription::Write(team, out.data(), out.data() + out.size()) == nullptr) __builtin_trap();
  return 0;
}
