// The data fields of the running match's teams: name, colour, health,
// kills, ranking, award, avatar and the player who controls each team, for
// the HUD, the pause and results screens and the hot-seat prompt. A team's
// context has the team type and the team's index in the match + 1.
#pragma once

#include <cstdint>

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_in_game_team {

inline constexpr uint16_t kFieldMatchTeamName = 0x4D;
inline constexpr uint16_t kFieldMatchTeamID = 0x4E;
inline constexpr uint16_t kFieldMatchTeamHealth = 0x4F;
inline constexpr uint16_t kFieldMatchTeamList = 0x8B;
inline constexpr uint16_t kFieldCurrentMatchTeam = 0x8C;
inline constexpr uint16_t kFieldMatchTeamsByRanking = 0x8E;
inline constexpr uint16_t kFieldMatchTeamKills = 0x8F;
inline constexpr uint16_t kFieldMatchTeamZarnsLost = 0x90;
inline constexpr uint16_t kFieldMatchTeamDamageDealt = 0x91;
inline constexpr uint16_t kFieldMatchTeamAvatar = 0xA1;
inline constexpr uint16_t kFieldMatchTeamRankingMedal = 0xB2;
inline constexpr uint16_t kFieldMatchTeamPlayerName = 0x168;
inline constexpr uint16_t kFieldMatchTeamAwardIcon = 0x1A6;
inline constexpr uint16_t kFieldMatchTeamAwardName = 0x1A7;
inline constexpr uint16_t kFieldMatchTeamDisplayName = 0x1CE;
inline constexpr uint16_t kFieldHotSeatPlayerName = 0x1CF;
inline constexpr uint16_t kFieldMatchTeamRoundsWon = 0x1DD;
inline constexpr uint16_t kFieldMatchTeamPlayerDetails = 0x232;
inline constexpr uint16_t kFieldMatchTeamLobbySlot = 0x238;

// The ranking medals of the UI data: first, second, third and the one of
// a team that gave up; any other ranking shows the blank texture.
inline constexpr uint16_t kTextureRankFirst = 73;
inline constexpr uint16_t kTextureRankSecond = 74;
inline constexpr uint16_t kTextureRankThird = 75;
inline constexpr uint16_t kTextureRankSurrendered = 98;
// The code a team without any platform player is looked up by.
inline constexpr uint64_t kNoPlayerCode = 0x00000000FFFFFFFFull;

int NDSPRIMER_MatchTeamName(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamID(cNDS_Query* pQuery);
// "%u" of the team's health in its colour; a health of 0 keeps "-".
int NDSPRIMER_MatchTeamHealth(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamList(cNDS_Query* pQuery);
int NDSPRIMER_CurrentMatchTeam(cNDS_Query* pQuery);
// The teams by ranking, teams of one rank in team order; unranked teams
// are left out.
int NDSPRIMER_MatchTeamsByRanking(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamKills(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamZarnsLost(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamDamageDealt(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamAvatar(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamRankingMedal(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamPlayerName(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamAwardIcon(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamAwardName(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamDisplayName(cNDS_Query* pQuery);
// "Gui.Hotseat.Prepare" (or the platform name online) in the colour of the
// team whose turn it is.
int NDSPRIMER_HotSeatPlayerName(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamRoundsWon(cNDS_Query* pQuery);
// On the user's action in a network game: the platform's gamer details of
// the team's player.
int NDSPRIMER_MatchTeamPlayerDetails(cNDS_Query* pQuery);
int NDSPRIMER_MatchTeamLobbySlot(cNDS_Query* pQuery);

// The hat a team wears as an engine object hung under "Heads" (in a
// mission the player's own team's hat; none in a drawn network game or for
// a hat the UI does not hold).
inline constexpr uint16_t kFieldMatchTeamHeadObject = 0x169;
int NDSPRIMER_MatchTeamHeadObject(cNDS_Query* pQuery);
// The creature model "ZarnUI" dancing the team's victory dance round and
// round, or "LowHealth" after a failed mission or a drawn match.
inline constexpr uint16_t kFieldMatchTeamDanceObject = 0x16C;
int NDSPRIMER_MatchTeamDanceObject(cNDS_Query* pQuery);

bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_in_game_team
