// nds_player_profile: the primers of the profile screen's statistics: the
// player's level, experience and its progress, the completion percentages,
// the ranked and unranked match figures, the most crafted weapons, the
// vehicle figures and the avatar. A profile context (13034) resolves to the
// player's profile record; the primers only read it, and only while it is
// available. The ranked figures show "-" while a gamer of the platform is
// too young for them.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_player_profile {

inline constexpr uint16_t kProfileType = 13034;
inline constexpr uint16_t kEquipType = 13010;

inline constexpr uint16_t kFieldProfileLevel = 0x147;
int NDSPRIMER_ProfileLevel(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileLevelProgress = 0x148;
int NDSPRIMER_ProfileLevelProgress(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileTrainingCompletion = 0x149;
int NDSPRIMER_ProfileTrainingCompletion(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileCampaignCompletion = 0x14A;
int NDSPRIMER_ProfileCampaignCompletion(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileChallengeCompletion = 0x14B;
int NDSPRIMER_ProfileChallengeCompletion(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileHighestRank = 0x14C;
int NDSPRIMER_ProfileHighestRank(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileStub014D = 0x14D;
int NDSPRIMER_ProfileStub014D(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileStub014E = 0x14E;
int NDSPRIMER_ProfileStub014E(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileRankedGames = 0x14F;
int NDSPRIMER_ProfileRankedGames(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileRankedWinRate = 0x150;
int NDSPRIMER_ProfileRankedWinRate(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileRankedKillRatio = 0x151;
int NDSPRIMER_ProfileRankedKillRatio(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileUnrankedGames = 0x152;
int NDSPRIMER_ProfileUnrankedGames(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileUnrankedWinRate = 0x153;
int NDSPRIMER_ProfileUnrankedWinRate(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileUnrankedKillRatio = 0x154;
int NDSPRIMER_ProfileUnrankedKillRatio(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileTopCraftedWeaponList = 0x155;
int NDSPRIMER_ProfileTopCraftedWeaponList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileWeaponIcon = 0x156;
int NDSPRIMER_ProfileWeaponIcon(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileAvatar = 0x172;
int NDSPRIMER_ProfileAvatar(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileVehicle1Uses = 0x1D0;
int NDSPRIMER_ProfileVehicle1Uses(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileVehicle2Uses = 0x1D1;
int NDSPRIMER_ProfileVehicle2Uses(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileVehicle3Uses = 0x1D2;
int NDSPRIMER_ProfileVehicle3Uses(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileVehicle1Time = 0x1D3;
int NDSPRIMER_ProfileVehicle1Time(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileVehicle2Time = 0x1D4;
int NDSPRIMER_ProfileVehicle2Time(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileVehicle3Time = 0x1D5;
int NDSPRIMER_ProfileVehicle3Time(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileExperience = 0x1DF;
int NDSPRIMER_ProfileExperience(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileStub01EA = 0x1EA;
int NDSPRIMER_ProfileStub01EA(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileStub01EB = 0x1EB;
int NDSPRIMER_ProfileStub01EB(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldProfileStub01EC = 0x1EC;
int NDSPRIMER_ProfileStub01EC(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[27];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_player_profile
