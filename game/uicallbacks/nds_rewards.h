// nds_rewards: the primers of the reward lists by category, a reward's picture
// and name, applying it to the player's team in use, and its new and seen
// marks. A reward context (13037) carries the reward's global index + 1 (the
// rewards of category 0 first, then those of category 1, ...). Pictures are
// looked up by name in the UI resources, then in the cache's named scenes.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_rewards {

inline constexpr uint16_t kRewardType = 13037;

inline constexpr uint16_t kFieldRewardPicture = 0x177;
int NDSPRIMER_RewardPicture(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRewardName = 0x178;
int NDSPRIMER_RewardName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRewardApply = 0x179;
int NDSPRIMER_RewardApply(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFirstNewReward = 0x17A;
int NDSPRIMER_FirstNewReward(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRewardClearNew = 0x18B;
int NDSPRIMER_RewardClearNew(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldHatRewardList = 0x18E;
int NDSPRIMER_HatRewardList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldGravestoneRewardList = 0x18F;
int NDSPRIMER_GravestoneRewardList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldSpeechBankRewardList = 0x190;
int NDSPRIMER_SpeechBankRewardList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldFanfareRewardList = 0x191;
int NDSPRIMER_FanfareRewardList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldVictoryDanceRewardList = 0x192;
int NDSPRIMER_VictoryDanceRewardList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRankedRewardList = 0x193;
int NDSPRIMER_RankedRewardList(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRewardSeen = 0x198;
int NDSPRIMER_RewardSeen(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[12];
// Registers them in that order; always true.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_rewards
