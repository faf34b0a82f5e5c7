#include "game/uicallbacks/nds_reward_categories.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_reward_categories {

int NDSPRIMER_RewardCategoryUnseen(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RewardCategoryName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RewardCategoryList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[3] = {
    {&NDSPRIMER_RewardCategoryUnseen, kFieldRewardCategoryUnseen},
    {&NDSPRIMER_RewardCategoryName, kFieldRewardCategoryName},
    {&NDSPRIMER_RewardCategoryList, kFieldRewardCategoryList},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_reward_categories
