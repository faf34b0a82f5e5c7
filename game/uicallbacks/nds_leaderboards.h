// nds_leaderboards: the primers of the leaderboard screen's board and filter
// choosers, over the leaderboard service's level boards, its six filters
// and its two current choices (contexts 13014 and 13028, index = position
// + 1). Choosing an entry only stores the number; the screen asks for the
// scores. Two fields are not served and answer 0.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_leaderboards {

inline constexpr uint16_t kFieldLeaderboardList = 0xE7;
int NDSPRIMER_LeaderboardList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLeaderboardName = 0xE8;
int NDSPRIMER_LeaderboardName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLeaderboardFilterList = 0xF4;
int NDSPRIMER_LeaderboardFilterList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLeaderboardFilterName = 0xF5;
int NDSPRIMER_LeaderboardFilterName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLeaderboardsStub0136 = 0x136;
int NDSPRIMER_LeaderboardsStub0136(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLeaderboardsStub01BB = 0x1BB;
int NDSPRIMER_LeaderboardsStub01BB(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[6];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_leaderboards
