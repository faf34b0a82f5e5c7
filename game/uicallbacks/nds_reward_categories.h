// nds_reward_categories: the primers of the reward categories: the list of
// the nine categories (13038, category + 1), their name keys
// ("reward.name.<category>") and their unseen marks.
#pragma once

#include <cstdint>

#include "game/uicallbacks/NDS_MasterRegister.h"

class cNDS_Query;
class cVI2_CBRegistry;

namespace NDSInterface_reward_categories {

inline constexpr uint16_t kRewardTypeType = 13038;

inline constexpr uint16_t kFieldRewardCategoryUnseen = 0x199;
int NDSPRIMER_RewardCategoryUnseen(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRewardCategoryName = 0x19A;
int NDSPRIMER_RewardCategoryName(cNDS_Query* pQuery);
inline constexpr uint16_t kFieldRewardCategoryList = 0x19B;
int NDSPRIMER_RewardCategoryList(cNDS_Query* pQuery);

// The file's primers with their field indices, in registration order.
extern const NDS_PrimerRow kPrimers[3];
// Registers them in that order; the master registrar registers the same
// rows itself and does not call this.
bool __RegisterInterface(cVI2_CBRegistry& reg);

}  // namespace NDSInterface_reward_categories
