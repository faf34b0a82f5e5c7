// The rewards file: any bytes either fail to parse or give a catalogue whose
// ids, splits, saved flags and grants stay consistent, without a crash or a
// read past a category.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "game/progression/RewardsMan.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;                        // missing keys and blocks are reported, not fatal
  static RewardsMan* s_pRewards = new RewardsMan;  // the rewards file is not mounted: an empty catalogue
  const char* pText = reinterpret_cast<const char*>(pData);
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Parse("Rewards.txt", pText, pText + uSize);
  s_pRewards->ClearRewards();
  SaveGameHelper::Clear();
  if (pTree) s_pRewards->LoadRewardsFrom(pTree.Get());
  const uint32_t uCount = s_pRewards->GetRewardCount();
  uint32_t uSum = 0;
  for (uint32_t c = 0; c <= RewardsMan::kNumCategories; ++c) uSum += s_pRewards->GetCategoryRewardCount(c);
  if (uSum != uCount) std::abort();
  for (uint32_t uId = 0; uId <= uCount; ++uId) {
    uint32_t uCategory = 0;
    int32_t iPosition = 0;
    s_pRewards->SplitRewardId(uId, uCategory, iPosition);
    if (uId == uCount) {
      if (uCategory != RewardsMan::kNumCategories || iPosition != -1) std::abort();
      continue;
    }
    if (uCategory >= RewardsMan::kNumCategories || iPosition < 0) std::abort();
    if (s_pRewards->GetRewardId(uCategory, static_cast<uint32_t>(iPosition)) != uId) std::abort();
    if (s_pRewards->GetRewardCategory(uId) != uCategory || s_pRewards->GetRewardName(uId) == nullptr)
      std::abort();
    const uint32_t uFound = s_pRewards->FindRewardId(s_pRewards->GetRewardName(uId));
    if (uFound > uId) std::abort();
  }
  s_pRewards->LoadFromSave();
  s_pRewards->UnlockRankedRewards(1);
  s_pRewards->GrantRandomReward();
  for (uint32_t uId = 0; uId < uCount; ++uId) {
    s_pRewards->GrantReward(uId, "Fuzz", (uId & 1u) != 0);
    if (s_pRewards->GetRewardCategory(uId) != RewardsMan::kXP && !s_pRewards->IsRewardUnlocked(uId))
      std::abort();
    s_pRewards->MarkRewardSeen(uId);
  }
  std::vector<uint32_t> candidates;
  s_pRewards->GetRandomRewardCandidates(candidates);
  for (uint32_t uId : candidates)
    if (s_pRewards->IsRewardUnlocked(uId)) std::abort();
  return 0;
}
