// The data fields of the running match's creatures: the creature list and,
// per creature, its name, health, position and pending damage as plain
// numbers and texts. A creature's context has the creature type and the
// creature's match-wide index + 1.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_in_game_zarn {

inline constexpr uint16_t kFieldMatchZarnList = 0x47;
inline constexpr uint16_t kFieldMatchZarnName = 0x48;
inline constexpr uint16_t kFieldMatchZarnHealth = 0x49;
inline constexpr uint16_t kFieldMatchZarnPosition = 0x4A;
inline constexpr uint16_t kFieldMatchZarnPendingDamage = 0x4B;
inline constexpr uint16_t kFieldZarnField4C = 0x4C;

// Entries (creature, 1) to (creature, n) for the n creatures of the match;
// the number added, 0 without a store or its id list.
int NDSPRIMER_MatchZarnList(cNDS_Query* pQuery);
// The per-creature fields answer 0 with their placeholder ("0", "-1",
// "0, 0") for a context that names no creature, else 1.
int NDSPRIMER_MatchZarnName(cNDS_Query* pQuery);
int NDSPRIMER_MatchZarnHealth(cNDS_Query* pQuery);
int NDSPRIMER_MatchZarnPosition(cNDS_Query* pQuery);
int NDSPRIMER_MatchZarnPendingDamage(cNDS_Query* pQuery);
// Declared by the data, not served.
int NDSPRIMER_ZarnField4C(cNDS_Query* pQuery);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_in_game_zarn
