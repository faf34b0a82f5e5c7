// The match of a lobby that no finder listed (a session a test made, or
// one an accepted invitation names), as the confab takes it.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformMatch.h"

namespace test_support {

inline QebPlatform::Match LobbyMatch(uint64_t uLobby, uint64_t uInvitedGamerCode = 0) {
  return QebPlatform::Match(new QebPlatform::MatchImpl(uLobby, nullptr, nullptr, uInvitedGamerCode));
}

}  // namespace test_support
