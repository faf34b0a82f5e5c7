#include "game/uicallbacks/nds_rewards.h"

#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeam.h"
#include "game/input/UserTeamMan.h"
#include "game/progression/RewardsMan.h"

namespace NDSInterface_rewards {

namespace {

// A reward context's global index + 1; 0 for any other context.
uint16_t RewardIndex(const cNDS_Query* pQuery) {
  return pQuery->m_ContextID.GetType() == kRewardType ? pQuery->m_ContextID.GetIndex() : 0;
}

// An action primer's answer before it acts: 1 without a user action, 0
// without a reward context or the rewards manager; -1 with the reward to
// act on in *puId.
int ActionReward(cNDS_Query* pQuery, uint32_t* puId) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  if (!NDS_IsUserAction(pQuery)) return 1;
  const uint16_t uIndex = RewardIndex(pQuery);
  if (uIndex == 0 || RewardsMan::GetInstance() == nullptr) return 0;
  *puId = uIndex - 1u;
  return -1;
}

// The category's rewards, locked ones too, as (reward, global index + 1).
int RewardList(cNDS_Query* pQuery, uint32_t uCategory) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr) return 0;
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  if (pRewards == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  const uint32_t uCount = pRewards->GetCategoryRewardCount(uCategory);
  pList->Allocate(static_cast<int32_t>(uCount) + 1);
  for (uint32_t i = 0; i < uCount; ++i)
    pList->Add(XID(kRewardType, static_cast<uint16_t>(pRewards->GetRewardId(uCategory, i) + 1)));
  return pList->GetCount();
}

// The id of a UI resource of the type by name: the resource manager's
// first, then the cache's named resources (taken only of that type).
XID FindNamedResource(const char* pszName, uint16_t uType) {
  cRM_System* pResources = cRM_System::GetInstance();
  if (pResources == nullptr || pszName == nullptr) return XID();
  if (const cRM_Resource* pFound = pResources->FindResource(pszName, uType)) return pFound->GetID();
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr || !pCache->HasCachedResource(pszName)) return XID();
  const XID cached = XID::FromU32(pCache->GetCachedResourceID(pszName));
  if (cached.GetType() != uType) return XID();
  const cRM_Resource* pCachedResource = pResources->GetResource(cached);
  return pCachedResource != nullptr ? pCachedResource->GetID() : XID();
}

// Puts the asset on the team by the reward's category; rank and
// experience rewards change nothing.
void ApplyToTeam(UserTeam& team, uint32_t uCategory, const XString& asset) {
  switch (uCategory) {
    case RewardsMan::kHat: team.SetHeadAttachment(asset); break;
    case RewardsMan::kMouth: team.SetMouthAttachment(asset); break;
    case RewardsMan::kEyes: team.SetEyesAttachment(asset); break;
    case RewardsMan::kGravestone: team.SetGravestone(asset); break;
    case RewardsMan::kVictoryDance: team.SetVictoryDance(asset); break;
    case RewardsMan::kFanfare: team.SetFanFare(asset); break;
    case RewardsMan::kSpeechBank: team.SetSpeechBank(asset); break;
    default: break;
  }
}

}  // namespace

int NDSPRIMER_RewardPicture(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->SetBlankTexture();
  const uint16_t uIndex = RewardIndex(pQuery);
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  if (uIndex == 0 || pRewards == nullptr) return 0;
  const uint32_t uId = uIndex - 1u;
  const char* pszAsset = pRewards->GetRewardFrontendAsset(uId);
  if (pRewards->IsRewardOutsideCategory124(uId)) {
    const XID texture = FindNamedResource(pszAsset, cRM_System::kTypeTexture);
    if (texture.IsValid()) pQuery->SetTexture(texture);
    return 1;
  }
  // Mouths, eyes and dances are shown as animated scenes: a dance as an
  // object of the creature scene, the others as scenes of their own.
  const bool bDance = pRewards->GetRewardCategory(uId) == RewardsMan::kVictoryDance;
  const std::string strObject = bDance && pszAsset != nullptr ? pszAsset : "";
  const std::string strBase = bDance ? "ZarnUI" : (pszAsset != nullptr ? pszAsset : "");
  XID scene = FindNamedResource((strBase + ".xDesc").c_str(), cRM_System::kTypeScene);
  if (!scene.IsValid()) scene = FindNamedResource(strBase.c_str(), cRM_System::kTypeScene);
  pQuery->m_TextureParam = static_cast<int32_t>(scene.ToU32());
  if (scene.IsValid() && !strObject.empty()) {
    pQuery->m_TextureName = strObject.c_str();
    pQuery->m_bTextureFlag = true;
  }
  return 1;
}

int NDSPRIMER_RewardName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const uint16_t uIndex = RewardIndex(pQuery);
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  if (uIndex == 0 || pRewards == nullptr) return 0;
  const char* pszKey = pRewards->GetRewardGUIName(uIndex - 1u);
  pQuery->m_TitleToken = pszKey != nullptr ? pszKey : "";
  return 1;
}

int NDSPRIMER_RewardApply(cNDS_Query* pQuery) {
  uint32_t uId = 0;
  if (const int iAnswer = ActionReward(pQuery, &uId); iAnswer >= 0) return iAnswer;
  RewardsMan* pRewards = RewardsMan::GetInstance();
  // The rewards page lists locked rewards too; one the player has not
  // earned is not put on a team (the team editor offers only unlocked ones).
  if (!pRewards->IsRewardUnlocked(uId)) return 0;
  const char* pszAsset = pRewards->GetRewardAsset(uId);
  const XString asset(pszAsset != nullptr ? pszAsset : "");
  const uint32_t uCategory = pRewards->GetRewardCategory(uId);
  pRewards->ClearRewardNew(uId);
  // Without an in-use team there is nothing to put the reward on.
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  UserTeam* pTeam = pTeams->FindTeamForPeep(uPeep);
  if (pTeam == nullptr) return 1;
  ApplyToTeam(*pTeam, uCategory, asset);
  // The editor shows the change when it edits this team.
  if (NUI_Cache* pCache = NUI_Cache::GetInstance())
    if (pCache->m_EditTeam.GetTeamName() == pTeam->GetTeamName()) pCache->SetEditTeam(*pTeam);
  pTeams->Save(uPeep, true);
  return 1;
}

int NDSPRIMER_FirstNewReward(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  if (pRewards == nullptr) return 0;
  // No new reward is kInvalidId, whose + 1 is index 0.
  pQuery->m_ResultID = XID(kRewardType, static_cast<uint16_t>(pRewards->FindNewReward() + 1u));
  return 1;
}

int NDSPRIMER_RewardClearNew(cNDS_Query* pQuery) {
  uint32_t uId = 0;
  if (const int iAnswer = ActionReward(pQuery, &uId); iAnswer >= 0) return iAnswer;
  RewardsMan::GetInstance()->ClearRewardNew(uId);
  return 1;
}

int NDSPRIMER_HatRewardList(cNDS_Query* pQuery) { return RewardList(pQuery, RewardsMan::kHat); }
int NDSPRIMER_GravestoneRewardList(cNDS_Query* pQuery) { return RewardList(pQuery, RewardsMan::kGravestone); }
int NDSPRIMER_SpeechBankRewardList(cNDS_Query* pQuery) { return RewardList(pQuery, RewardsMan::kSpeechBank); }
int NDSPRIMER_FanfareRewardList(cNDS_Query* pQuery) { return RewardList(pQuery, RewardsMan::kFanfare); }
int NDSPRIMER_VictoryDanceRewardList(cNDS_Query* pQuery) { return RewardList(pQuery, RewardsMan::kVictoryDance); }
int NDSPRIMER_RankedRewardList(cNDS_Query* pQuery) { return RewardList(pQuery, RewardsMan::kRanked); }

int NDSPRIMER_RewardSeen(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  RewardsMan* pRewards = RewardsMan::GetInstance();
  if (pRewards == nullptr || pQuery->m_ContextID.GetType() != kRewardType) return 0;
  if (NDS_IsUserAction(pQuery)) pRewards->MarkRewardSeen(pQuery->m_ContextID.GetIndex() - 1u);
  return 1;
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
