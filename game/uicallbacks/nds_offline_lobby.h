// The fields of the lobby of a match on this machine that seat and unseat
// its players: adding a human player (under the primary user's account) or
// a computer player with the next saved team, and removing a player. The
// lobby's data live in the lobby service's option table 1; while an online
// session runs these fields leave the service alone.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_offline_lobby {

inline constexpr uint16_t kFieldOfflineLobbyUserList = 0xEE;
inline constexpr uint16_t kFieldOfflineAddPlayer = 0xF1;
inline constexpr uint16_t kFieldOfflineAddComputerPlayer = 0xF2;
inline constexpr uint16_t kFieldOfflineRemovePlayer = 0x18D;
// The context type of a player of this lobby (index = slot + 1).
inline constexpr uint16_t kContextOfflineLobbyUser = 13026;

// The seated players as (13026, slot + 1), in a list with one spare place;
// the count (0 without a store or a list; 1 untouched while an online
// session runs).
int NDSPRIMER_OfflineLobbyUserList(cNDS_Query* pQuery);
// On the user's action: seats a player, chooses its team and gives it a
// peep; 1. A full lobby or one without saved teams is refused with a
// report and nothing changes.
int NDSPRIMER_OfflineAddPlayer(cNDS_Query* pQuery);
int NDSPRIMER_OfflineAddComputerPlayer(cNDS_Query* pQuery);
// On the user's action with a player context: the player leaves, its peep
// is released and the later players' peeps move up a slot; 1.
int NDSPRIMER_OfflineRemovePlayer(cNDS_Query* pQuery);

// The saved team the player of a new slot gets: one pass over the earlier
// slots, stepping on whenever a slot uses the team reached so far. -1 when
// there are no saved teams.
int32_t ChooseTeamForSlot(uint32_t uSlot);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_offline_lobby
