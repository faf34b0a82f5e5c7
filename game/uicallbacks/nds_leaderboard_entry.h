// nds_leaderboard_entry: the primers of the rows of the leaderboard screen,
// one per row of the leaderboard service's last read (context 13027,
// index = position + 1): the player's name, rank, score and the score as a
// time. A board read around the user ("MyScore") opens on the user's row.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_leaderboard_entry {

inline constexpr uint16_t kFieldLeaderboardEntryName = 0xE9;
int NDSPRIMER_LeaderboardEntryName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLeaderboardEntryRank = 0xEA;
int NDSPRIMER_LeaderboardEntryRank(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLeaderboardEntryTime = 0xEB;
int NDSPRIMER_LeaderboardEntryTime(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLeaderboardEntryScore = 0xEC;
int NDSPRIMER_LeaderboardEntryScore(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLeaderboardEntryList = 0xED;
int NDSPRIMER_LeaderboardEntryList(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[5];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_leaderboard_entry
