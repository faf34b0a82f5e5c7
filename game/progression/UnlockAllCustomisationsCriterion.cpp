/*
 * Compares the number of unlocked rewards with a target worked out in ReadParams, each time a
 * reward is unlocked, until the criterion is complete.
 */
#include "game/progression/UnlockAllCustomisationsCriterion.h"

#include "game/progression/MilestoneMan.h"
#include "game/progression/RewardsMan.h"
#include "qeb/qebscript/Datum.h"

namespace UnlockAllCustomisationsDetail {

// The categories outside the customisations.
constexpr uint32_t kCategoryRanked = 7;
constexpr uint32_t kCategoryXP = 8;

}  // namespace UnlockAllCustomisationsDetail

void UnlockAllCustomisationsCriterion::ReadParams(const XString& strSection, const XString& strOwner,
                                                  const QebScript::Datum* /*pDatum*/) {
  if (const RewardsMan* pRewards = RewardsMan::GetInstance()) {
    // Without the rewards manager the target keeps its earlier value, 0 at first, and a target of
    // 0 is met by the first reward event that finds the manager.
    const uint32_t uAll = pRewards->GetRewardCount();
    const uint32_t uOutside = pRewards->GetCategoryRewardCount(UnlockAllCustomisationsDetail::kCategoryXP) + pRewards->GetCategoryRewardCount(UnlockAllCustomisationsDetail::kCategoryRanked);
    // The counts are unsigned, so the test keeps the difference from wrapping: 120 rewards with 30
    // outside give 90, and 30 with 30 give 0.
    m_uTarget = uAll > uOutside ? uAll - uOutside : 0u;
  }
  ReadSavedState(strSection, strOwner);
}

void UnlockAllCustomisationsCriterion::OnEvent(uint32_t uEvent, CriterionValues /*values*/) {
  if (uEvent != kCE_RewardUnlocked || m_bComplete) return;
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  if (pRewards == nullptr || pRewards->CountUnlockedRewards() < m_uTarget) return;
  SetComplete(true);
  // A completion found while the server's date refreshes progress is not news.
  const MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  if (pMilestones == nullptr || !pMilestones->IsServerDataBlockRaised()) m_bNewlyCompleted = true;
}
