// nds_user: the primers of the local platform users (the platform portal's
// gamers, read anew at every call: 13002 carries the gamer's position + 1),
// lobby and leaderboard names, rank icons of users and teams, the player's
// rank points and level, and the actions that acknowledge the points,
// refresh the rank and ask for the platform's user selector.
#pragma once

#include <cstdint>
#include <vector>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
namespace QebPlatform {
class Gamer;
}
class cVI2_CBRegistry;

namespace NDSInterface_user {

inline constexpr uint16_t kUserType = 13002;
inline constexpr uint16_t kTeamType = 13007;
inline constexpr uint16_t kGamerIdType = 13017;
inline constexpr uint16_t kLeaderboardEntryType = 13027;

// Where the gamers come from: the platform portal, or (tests) a list of
// the caller's; null restores the portal.
using GamerSource = std::vector<QebPlatform::Gamer> (*)();
void SetGamerSource(GamerSource pfnGamers);

inline constexpr uint16_t kFieldUserName = 0x67;
int NDSPRIMER_UserName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserField68 = 0x68;
int NDSPRIMER_UserField68(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserGamerCode = 0x69;
int NDSPRIMER_UserGamerCode(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserAvatar = 0x6A;
int NDSPRIMER_UserAvatar(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserSecondName = 0x6B;
int NDSPRIMER_UserSecondName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserZarnList = 0x89;
int NDSPRIMER_UserZarnList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldLocalUserEntry = 0x8A;
int NDSPRIMER_LocalUserEntry(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserFieldC9 = 0xC9;
int NDSPRIMER_UserFieldC9(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRankIcon = 0x194;
int NDSPRIMER_RankIcon(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldPrimaryUser = 0x195;
int NDSPRIMER_PrimaryUser(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRankPoints = 0x196;
int NDSPRIMER_RankPoints(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRankLevelPoints = 0x197;
int NDSPRIMER_RankLevelPoints(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldAcknowledgeRankPoints = 0x1AC;
int NDSPRIMER_AcknowledgeRankPoints(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldUserField1B6 = 0x1B6;
int NDSPRIMER_UserField1B6(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRequestUserSelector = 0x1C3;
int NDSPRIMER_RequestUserSelector(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRankLevel = 0x22E;
int NDSPRIMER_RankLevel(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRefreshRank = 0x235;
int NDSPRIMER_RefreshRank(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[17];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_user
