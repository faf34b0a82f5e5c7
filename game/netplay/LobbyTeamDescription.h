// The team a lobby player's team option carries in a value's data block: 27
// strings, each ended by a 0 byte, in this order: the team name (the
// platform-verified name when set, else the entered one), the name shown
// when user content is hidden, the seven resource ids (speech bank,
// gravestones, head, eyes and mouth attachments, victory dance, fanfare),
// the two reward-weapon flags as "0" or "1", then for each of the eight
// creatures its name (verified when set) and its hidden-content name.
//
// A description arrives from another player: Read takes it only when all
// 27 strings end within the block.
#pragma once

#include <cstdint>

#include "game/input/UserTeam.h"

class LobbyTeamDescription {
 public:
  static constexpr uint32_t kStringCount = 27;
  static constexpr uint32_t kCreatureCount = 8;

  // Appends the description; null (nothing usable written) when it does
  // not fit before pEnd.
  static uint8_t* Write(const UserTeam& team, uint8_t* pPos, const uint8_t* pEnd);
  // The team of a description; false (team left as it was) for a block
  // whose strings do not all end within it.
  static bool Read(const uint8_t* pData, uint32_t uSize, UserTeam& team);
};
