// nds_mission: the primers of the mission screens: the training, campaign,
// challenge and bonus lists, and for one mission (a GAME_MISSION context
// whose index is its record's position + 1) its title, briefing, thumbnail,
// goals, medal times, the player's medals and best time, the online best
// time and rank, and the hat it awards. The stubs answer 0.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

// References and pointers are the only uses of these two classes here, so forward declarations are
// enough and includers are spared both full definitions. A source file that reads a query's
// members has to include its header itself.
class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_mission {

// Each constant is the field number of the primer declared right after it, and the two meet again
// as one row of kPrimers. The numbers are distinct and rise down the file but have gaps, so a
// field is found by its constant and not by counting. Being inline constexpr, they can be included
// by many source files without duplicate definitions.
inline constexpr uint16_t kFieldMissionTitle = 0x2;
int NDSPRIMER_MissionTitle(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionIndex = 0x3;
int NDSPRIMER_MissionIndex(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionThumbnail = 0x4;
int NDSPRIMER_MissionThumbnail(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldCampaignMissionList = 0x5;
int NDSPRIMER_CampaignMissionList(cNDS_Query* pQuery);
// A stub still owns a field number, and that number is part of its name: 0x30 here, 0x32, 0x39,
// 0x8D and 0xBC below.
inline constexpr uint16_t kFieldMissionStub0030 = 0x30;
int NDSPRIMER_MissionStub0030(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionZeroCount = 0x31;
int NDSPRIMER_MissionZeroCount(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionStub0032 = 0x32;
int NDSPRIMER_MissionStub0032(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionBriefing = 0x33;
int NDSPRIMER_MissionBriefing(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldTrainingMedalTime = 0x34;
int NDSPRIMER_TrainingMedalTime(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionLeaderboardBestTime = 0x35;
int NDSPRIMER_MissionLeaderboardBestTime(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionGoldTime = 0x36;
int NDSPRIMER_MissionGoldTime(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionSilverTime = 0x37;
int NDSPRIMER_MissionSilverTime(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionBronzeTime = 0x38;
int NDSPRIMER_MissionBronzeTime(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionStub0039 = 0x39;
int NDSPRIMER_MissionStub0039(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionGoalText = 0x3A;
int NDSPRIMER_MissionGoalText(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionSubGoal1Text = 0x3B;
int NDSPRIMER_MissionSubGoal1Text(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionStub008D = 0x8D;
int NDSPRIMER_MissionStub008D(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldTrainingMissionList = 0xB8;
int NDSPRIMER_TrainingMissionList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldChallengeMissionList = 0xB9;
int NDSPRIMER_ChallengeMissionList(cNDS_Query* pQuery);
// The sub-goal fields are not consecutive: the first is 0x3B, while the second and third are 0xBA
// and 0xBB. Adding 1 to the first gives 0x3C, which is no field of this header.
inline constexpr uint16_t kFieldMissionSubGoal2Text = 0xBA;
int NDSPRIMER_MissionSubGoal2Text(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionSubGoal3Text = 0xBB;
int NDSPRIMER_MissionSubGoal3Text(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionStub00BC = 0xBC;
int NDSPRIMER_MissionStub00BC(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionSilverTime2 = 0xBD;
int NDSPRIMER_MissionSilverTime2(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldBronzeMedalPassText = 0xBE;
int NDSPRIMER_BronzeMedalPassText(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldTrainingMedalIcon = 0xC5;
int NDSPRIMER_TrainingMedalIcon(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionLeaderboardRank = 0xC6;
int NDSPRIMER_MissionLeaderboardRank(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldCampaignCompletedIcon = 0xC7;
int NDSPRIMER_CampaignCompletedIcon(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionBlankIcon = 0xC8;
int NDSPRIMER_MissionBlankIcon(cNDS_Query* pQuery);
// From here on the numbers no longer fit in a byte (0x16D is 365), so code that carries a field
// number needs the full 16 bits.
inline constexpr uint16_t kFieldCurrentMission = 0x16D;
int NDSPRIMER_CurrentMission(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldMissionHat = 0x1AD;
int NDSPRIMER_MissionHat(cNDS_Query* pQuery);
// This is the 31st pair, matching the bound of kPrimers. A new pair needs that bound raised too:
// one row too many does not compile, while one too few leaves a value-initialised row at the end.
inline constexpr uint16_t kFieldBonusMissionList = 0x1DE;
int NDSPRIMER_BonusMissionList(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[31];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_mission
