// nds_matchmaking: the primers of the matchmaking search's screen: the
// player slots of the matchmaking status (names, pictures, lobby teams), the
// search's time, scheme and player count, and the quick-match request's
// player-count switches. Every primer answers 0 without the set-up.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_matchmaking {

// The id type of a matchmaking status entry; its index is the entry's
// position + 1.
inline constexpr uint16_t GAME_MATCHMAKING_PLAYER = 13040;
// The picture of a slot without a gamer's own.
inline constexpr uint16_t kDefaultAvatarIndex = 436;

inline constexpr uint16_t kFieldMatchmakingPlayerList = 0x216;
int NDSPRIMER_MatchmakingPlayerList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchmakingPlayerName = 0x217;
int NDSPRIMER_MatchmakingPlayerName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchmakingPlayerAvatar = 0x218;
int NDSPRIMER_MatchmakingPlayerAvatar(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchmakingTime = 0x219;
int NDSPRIMER_MatchmakingTime(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchmakingScheme = 0x21A;
int NDSPRIMER_MatchmakingScheme(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchmakingPlayerCount = 0x21B;
int NDSPRIMER_MatchmakingPlayerCount(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldQuickMatchTwoPlayers = 0x21C;
int NDSPRIMER_QuickMatchTwoPlayers(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldQuickMatchFourPlayers = 0x21D;
int NDSPRIMER_QuickMatchFourPlayers(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldQuickMatchSixPlayers = 0x21E;
int NDSPRIMER_QuickMatchSixPlayers(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMatchmakingPlayerTeam = 0x239;
int NDSPRIMER_MatchmakingPlayerTeam(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[10];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_matchmaking
