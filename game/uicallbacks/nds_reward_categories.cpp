/*
 * Answers three fields about reward categories from the RewardsMan singleton. The list primer
 * hands out ids whose index is the category + 1, and the other two turn such an id back into a
 * category through CategoryIndex, where 0 means there is nothing to answer.
 */
#include "game/uicallbacks/nds_reward_categories.h"

#include <cstdio>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/progression/RewardsMan.h"

namespace NDSInterface_reward_categories {

namespace {

// The category + 1 of a category context while the rewards manager exists;
// 0 otherwise.
uint16_t CategoryIndex(const cNDS_Query* pQuery) {
  if (RewardsMan::GetInstance() == nullptr || pQuery->m_ContextID.GetType() != kRewardTypeType) return 0;
  return pQuery->m_ContextID.GetIndex();
}

}  // namespace

int NDSPRIMER_RewardCategoryUnseen(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const uint16_t uIndex = CategoryIndex(pQuery);
  if (uIndex == 0) return 0;
  RewardsMan* pRewards = RewardsMan::GetInstance();
  // Marking comes before the unseen state is read, so the answer to a user action already takes
  // the mark into account.
  if (NDS_IsUserAction(pQuery)) pRewards->MarkCategorySeen(uIndex - 1u);
  pQuery->m_Value = pRewards->HasUnseenRewardInCategory(uIndex - 1u) ? 1 : 0;
  return 1;
}

int NDSPRIMER_RewardCategoryName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const uint16_t uIndex = CategoryIndex(pQuery);
  if (uIndex == 0) {
    pQuery->m_TitleToken = "";
    pQuery->m_DisplayText = " ";
    pQuery->m_bDisplayTextLiteral = true;
    return 0;
  }
  const char* pszName = RewardsMan::GetCategoryName(uIndex - 1u);
  if (pszName == nullptr) return 0;
  char szKey[64];
  // The prefix takes 12 of the 63 usable characters; snprintf cuts a category name longer than 51
  // instead of overrunning the buffer.
  std::snprintf(szKey, sizeof(szKey), "reward.name.%s", pszName);
  pQuery->m_TitleToken = szKey;
  return 1;
}

int NDSPRIMER_RewardCategoryList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || RewardsMan::GetInstance() == nullptr ||
      !pQuery->m_pStore->CreateIDStore())
    return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(RewardsMan::kNumCategories + 1);
  // Category 0 goes in as index 1, because CategoryIndex's callers read index 0 as no category.
  for (uint16_t u = 1; u <= RewardsMan::kNumCategories; ++u) pList->Add(XID(kRewardTypeType, u));
  return pList->GetCount();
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
