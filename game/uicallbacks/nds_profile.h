// The data fields of the primary player's profile that the front end edits:
// the team name, shown in and committed from a text entry and kept in the
// gamer's save data.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_profile {

// Past the lobby's fields (0x258 is the lobby's starting sauce display).
inline constexpr uint16_t kFieldProfileTeamName = 0x28B;
// The longest name kept, in bytes (a longer one is cut at a character).
inline constexpr uint32_t kMaxTeamNameBytes = 64;

// Shows the saved name; the user's commit saves the item's text first.
int NDSPRIMER_ProfileTeamName(cNDS_Query* pQuery);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_profile
