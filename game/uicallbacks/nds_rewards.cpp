#include "game/uicallbacks/nds_rewards.h"

#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"

namespace NDSInterface_rewards {

int NDSPRIMER_RewardPicture(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RewardName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RewardApply(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FirstNewReward(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RewardClearNew(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_HatRewardList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_GravestoneRewardList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SpeechBankRewardList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_FanfareRewardList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_VictoryDanceRewardList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RankedRewardList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RewardSeen(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[12] = {
    {&NDSPRIMER_RewardPicture, kFieldRewardPicture},
    {&NDSPRIMER_RewardName, kFieldRewardName},
    {&NDSPRIMER_RewardApply, kFieldRewardApply},
    {&NDSPRIMER_FirstNewReward, kFieldFirstNewReward},
    {&NDSPRIMER_RewardClearNew, kFieldRewardClearNew},
    {&NDSPRIMER_HatRewardList, kFieldHatRewardList},
    {&NDSPRIMER_GravestoneRewardList, kFieldGravestoneRewardList},
    {&NDSPRIMER_SpeechBankRewardList, kFieldSpeechBankRewardList},
    {&NDSPRIMER_FanfareRewardList, kFieldFanfareRewardList},
    {&NDSPRIMER_VictoryDanceRewardList, kFieldVictoryDanceRewardList},
    {&NDSPRIMER_RankedRewardList, kFieldRankedRewardList},
    {&NDSPRIMER_RewardSeen, kFieldRewardSeen},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_rewards
