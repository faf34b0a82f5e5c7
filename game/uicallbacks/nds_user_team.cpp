#include "game/uicallbacks/nds_user_team.h"

#include <string>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/audio/SoundMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserTeam.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "qeb/xbase/QebAssert.h"

namespace NDSInterface_user_team {

namespace {

// The request slots of the speech and fanfare previews.
constexpr uint32_t kSpeechPreviewSlot = 8;
constexpr uint32_t kFanfarePreviewSlot = 9;

UserTeam* EditTeam() {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  return pCache != nullptr ? &pCache->m_EditTeam : nullptr;
}

// A reward record is offered unless its reward is known and still locked.
bool IsOffered(const RewardsMan& rewards, bool bIsReward, const XString& rewardID) {
  if (!bIsReward || rewardID.IsEmpty()) return true;
  return rewards.IsRewardUnlocked(rewards.FindRewardId(rewardID.c_str()));
}

bool IsOtherPlatformOnly(const ZarnAttachmentsStructDEF& record) {
  return record.ExclusiveToPlatform == ZarnAttachmentsStructDEF::kPlatform_PS4 ||
         record.ExclusiveToPlatform == ZarnAttachmentsStructDEF::kPlatform_XB1;
}
bool IsOtherPlatformOnly(const SpeechBankStructDEF&) { return false; }
bool IsOtherPlatformOnly(const VictoryDanceStructDEF&) { return false; }
bool IsOtherPlatformOnly(const FanFareStructDEF&) { return false; }
bool IsOtherPlatformOnly(const GravestonesStructDEF&) { return false; }

// What a resource list found missing, and the entries it listed.
enum class ListState { kNoStore, kNoController, kNoList, kListed };

// The records offered as (13015, record position + 1); the store's current
// index is the position in the list of the record the edit team uses.
template <class Controller>
ListState FillResourceList(cNDS_Query* pQuery, Controller* pController, const XString& (UserTeam::*pfnCurrent)() const,
                           bool bNeedsCache, int* piCount) {
  *piCount = 0;
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || pRewards == nullptr ||
      (bNeedsCache && NUI_Cache::GetInstance() == nullptr) || !pQuery->m_pStore->CreateIDStore())
    return ListState::kNoStore;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pController == nullptr) return ListState::kNoController;
  if (pList == nullptr) return ListState::kNoList;
  const uint32_t uCount = pController->GetCount();
  pList->Allocate(static_cast<int32_t>(uCount));
  const UserTeam* pTeam = EditTeam();
  const XString current = pTeam != nullptr ? (pTeam->*pfnCurrent)() : XString();
  for (uint32_t i = 0; i < uCount; ++i) {
    const auto& record = pController->m_List[i].record;
    if (IsOtherPlatformOnly(record) || !IsOffered(*pRewards, record.IsReward, record.RewardID)) continue;
    const int32_t iPosition = pList->GetCount();
    if (!pList->Add(XID(kUserTeamType, static_cast<uint16_t>(i + 1)))) break;
    if (!current.IsEmpty() && record.GroupName == current) pQuery->m_pStore->SetCurrentIndex(iPosition);
  }
  *piCount = pList->GetCount();
  return ListState::kListed;
}

void ReportNoController() { QebAssertFailed(__FILE__, __LINE__, "pRGController != NULL"); }

// The entry check of the per-entry primers: the record of a 13015 context,
// or null (the primer then answers 1).
template <class Controller>
const auto* EntryRecord(cNDS_Query* pQuery, Controller* pController) {
  using Record = decltype(pController->m_List[0].record);
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != kUserTeamType || context.GetIndex() == 0) return static_cast<const Record*>(nullptr);
  if (pController == nullptr) {
    ReportNoController();
    return static_cast<const Record*>(nullptr);
  }
  const uint32_t uRecord = context.GetIndex() - 1u;
  return uRecord < pController->GetCount() ? &pController->m_List[uRecord].record : static_cast<const Record*>(nullptr);
}

// A choice written into the edit team on a user action.
void WriteChoice(cNDS_Query* pQuery, void (UserTeam::*pfnSet)(const XString&), const XString& identifier) {
  UserTeam* pTeam = EditTeam();
  if (pTeam == nullptr) return;
  (pTeam->*pfnSet)(identifier);
  NDS_NoteModifiedLockGroup(pQuery);
}

// A choice that plays a preview: on a user action or a drop-down's sent
// choice; only a user action writes it.
void ChoiceWithPreview(cNDS_Query* pQuery, void (UserTeam::*pfnSet)(const XString&), const XString& identifier,
                       uint32_t uSlot, const std::string& strSound) {
  const uint32_t uFlags = pQuery->m_Flags;
  if ((uFlags & (cNDS_Query::NDSQUERY_USER_ACTION | cNDS_Query::NDSQUERY_SEND_CHOICE)) == 0) return;
  if ((uFlags & cNDS_Query::NDSQUERY_SEND_CHOICE) == 0) WriteChoice(pQuery, pfnSet, identifier);
  SoundMan::RequestFrontendSound(uSlot, strSound.c_str());
}

// The UI scene "<name>.xDesc"; the null id when it is missing.
XID SceneOf(const char* pszBase) {
  cRM_System* pResources = cRM_System::GetInstance();
  if (pResources == nullptr || pszBase == nullptr) return XID();
  const std::string strName = std::string(pszBase) + ".xDesc";
  const cRM_Resource* pScene = pResources->FindResource(strName.c_str(), cRM_System::kTypeScene);
  return pScene != nullptr ? pScene->GetID() : XID();
}

}  // namespace

int NDSPRIMER_HeadAttachmentList(cNDS_Query* pQuery) {
  int iCount = 0;
  switch (FillResourceList(pQuery, RGZarnAttachment::GetController(), &UserTeam::GetHeadAttachment, true, &iCount)) {
    case ListState::kNoStore: return 0;
    case ListState::kNoController: ReportNoController(); return 1;
    case ListState::kNoList: QebAssertFailed(__FILE__, __LINE__, "pFilter != NULL"); return 1;
    case ListState::kListed: break;
  }
  return 1;
}

int NDSPRIMER_SpeechBankList(cNDS_Query* pQuery) {
  int iCount = 0;
  const ListState eState = FillResourceList(pQuery, RGSpeech::GetController(), &UserTeam::GetSpeechBank, true, &iCount);
  // Without a controller nothing is filled.
  if (eState == ListState::kNoController) ReportNoController();
  return eState == ListState::kListed ? 1 : 0;
}

int NDSPRIMER_VictoryDanceList(cNDS_Query* pQuery) {
  int iCount = 0;
  return FillResourceList(pQuery, RGVictoryDance::GetController(), &UserTeam::GetVictoryDance, true, &iCount) ==
                 ListState::kListed
             ? 1
             : 0;
}

int NDSPRIMER_FanfareList(cNDS_Query* pQuery) {
  int iCount = 0;
  const ListState eState = FillResourceList(pQuery, RGFanfare::GetController(), &UserTeam::GetFanFare, true, &iCount);
  if (eState == ListState::kNoController) ReportNoController();
  return eState == ListState::kListed ? iCount : 0;
}

int NDSPRIMER_GravestoneList(cNDS_Query* pQuery) {
  int iCount = 0;
  return FillResourceList(pQuery, RGGraveStone::GetController(), &UserTeam::GetGravestones, false, &iCount) ==
                 ListState::kListed
             ? 1
             : 0;
}

int NDSPRIMER_HeadAttachmentChoice(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const auto* pRecord = EntryRecord(pQuery, RGZarnAttachment::GetController());
  if (pRecord == nullptr) return 1;
  if (NDS_IsUserAction(pQuery)) WriteChoice(pQuery, &UserTeam::SetHeadAttachment, pRecord->GroupName);
  pQuery->m_TitleToken = pRecord->Name.c_str();
  return 1;
}

int NDSPRIMER_SpeechBankChoice(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const auto* pRecord = EntryRecord(pQuery, RGSpeech::GetController());
  if (pRecord == nullptr) return 1;
  ChoiceWithPreview(pQuery, &UserTeam::SetSpeechBank, pRecord->GroupName, kSpeechPreviewSlot,
                    std::string("Zarns/Frontend_Speech/") + pRecord->GroupName.c_str());
  pQuery->m_TitleToken = pRecord->Name.c_str();
  return 1;
}

int NDSPRIMER_UserTeamField5A(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UserTeamField5B(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_VictoryDanceChoice(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_TitleToken = "";
  const auto* pRecord = EntryRecord(pQuery, RGVictoryDance::GetController());
  if (pRecord == nullptr) return 1;
  if (NDS_IsUserAction(pQuery)) WriteChoice(pQuery, &UserTeam::SetVictoryDance, pRecord->GroupName);
  pQuery->m_TitleToken = pRecord->Name.c_str();
  return 1;
}

int NDSPRIMER_FanfareChoice(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const auto* pRecord = EntryRecord(pQuery, RGFanfare::GetController());
  if (pRecord == nullptr) return 1;
  ChoiceWithPreview(pQuery, &UserTeam::SetFanFare, pRecord->GroupName, kFanfarePreviewSlot,
                    pRecord->SoundName.c_str());
  pQuery->m_TitleToken = pRecord->Name.c_str();
  return 1;
}

int NDSPRIMER_GravestoneChoice(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const auto* pRecord = EntryRecord(pQuery, RGGraveStone::GetController());
  if (pRecord == nullptr) return 1;
  if (NDS_IsUserAction(pQuery)) WriteChoice(pQuery, &UserTeam::SetGravestone, pRecord->GroupName);
  // A text item shows the name, an engine-object item the stone itself.
  const uint16_t uItemType = pQuery->m_pItem != nullptr ? pQuery->m_pItem->GetType() : 0;
  if (uItemType == VI2UI_TYPE_TEXT) {
    pQuery->m_TitleToken = pRecord->Name.c_str();
  } else if (uItemType == VI2UI_TYPE_QEB) {
    const XID scene = SceneOf(pRecord->FEResource.c_str());
    pQuery->m_TextureParam = static_cast<int32_t>(scene.ToU32());
    if (scene.IsValid()) {
      pQuery->m_TextureName = "Go";
      pQuery->m_bTextureFlag = true;
    }
  }
  return 1;
}

int NDSPRIMER_EditTeamZarnSlots(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(static_cast<int32_t>(UserTeam::kMaxZarns));
  for (uint16_t u = 1; u <= UserTeam::kMaxZarns; ++u) pList->Add(XID(kUserTeamType, u));
  return pList->GetCount();
}

int NDSPRIMER_EditTeamZarnName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const XID context = pQuery->m_ContextID;
  const UserTeam* pTeam = EditTeam();
  if (pTeam != nullptr && context.GetType() == kUserTeamType && context.GetIndex() >= 1 &&
      context.GetIndex() <= UserTeam::kMaxZarns) {
    const XString& name = pTeam->GetZarnName(context.GetIndex() - 1u);
    pQuery->m_DisplayText = name.c_str();
    pQuery->m_Text2 = name.c_str();
    pQuery->m_bDisplayTextLiteral = true;
  }
  return 1;
}

int NDSPRIMER_HeadAttachmentModel(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_TextureParam = 0;
  const auto* pRecord = EntryRecord(pQuery, RGZarnAttachment::GetController());
  if (pRecord == nullptr) return 1;
  pQuery->m_TitleToken = pRecord->Name.c_str();
  const XID scene = SceneOf(pRecord->FEResource.c_str());
  if (scene.IsValid()) {
    pQuery->m_TextureParam = static_cast<int32_t>(scene.ToU32());
    pQuery->m_TextureName2 = "Heads";
  }
  return 1;
}

int NDSPRIMER_VictoryDanceModel(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const auto* pRecord = EntryRecord(pQuery, RGVictoryDance::GetController());
  if (pRecord == nullptr) return 1;
  pQuery->m_TitleToken = pRecord->Name.c_str();
  const XID scene = SceneOf("ZarnUI");
  pQuery->m_TextureParam = static_cast<int32_t>(scene.ToU32());
  if (scene.IsValid()) {
    pQuery->m_TextureName = pRecord->GroupName.c_str();
    pQuery->m_bTextureFlag = true;
  }
  return 1;
}

int NDSPRIMER_UserTeamID(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  return 1;
}

int NDSPRIMER_UserTeamField288(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_NewTeamName(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SavedTeamList(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_SavedTeamEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_DeleteEditTeam(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamButtonUser5(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_UseEditTeam(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamButtonUser4(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditZarnNameEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_CreateTeamButton(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RevertEditTeam(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamButtonUser4Saved(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamNameEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_RenameEditTeamEntry(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

int NDSPRIMER_EditTeamNameEntryLock(cNDS_Query* pQuery) {
  (void)pQuery;
  return (0);
}

const NDS_PrimerRow kPrimers[32] = {
    {&NDSPRIMER_HeadAttachmentList, kFieldHeadAttachmentList},
    {&NDSPRIMER_SpeechBankList, kFieldSpeechBankList},
    {&NDSPRIMER_VictoryDanceList, kFieldVictoryDanceList},
    {&NDSPRIMER_FanfareList, kFieldFanfareList},
    {&NDSPRIMER_GravestoneList, kFieldGravestoneList},
    {&NDSPRIMER_HeadAttachmentChoice, kFieldHeadAttachmentChoice},
    {&NDSPRIMER_SpeechBankChoice, kFieldSpeechBankChoice},
    {&NDSPRIMER_UserTeamField5A, kFieldUserTeamField5A},
    {&NDSPRIMER_UserTeamField5B, kFieldUserTeamField5B},
    {&NDSPRIMER_VictoryDanceChoice, kFieldVictoryDanceChoice},
    {&NDSPRIMER_FanfareChoice, kFieldFanfareChoice},
    {&NDSPRIMER_GravestoneChoice, kFieldGravestoneChoice},
    {&NDSPRIMER_EditTeamZarnSlots, kFieldEditTeamZarnSlots},
    {&NDSPRIMER_EditTeamZarnName, kFieldEditTeamZarnName},
    {&NDSPRIMER_HeadAttachmentModel, kFieldHeadAttachmentModel},
    {&NDSPRIMER_VictoryDanceModel, kFieldVictoryDanceModel},
    {&NDSPRIMER_UserTeamID, kFieldUserTeamID},
    {&NDSPRIMER_UserTeamField288, kFieldUserTeamField288},
    {&NDSPRIMER_NewTeamName, kFieldNewTeamName},
    {&NDSPRIMER_SavedTeamList, kFieldSavedTeamList},
    {&NDSPRIMER_SavedTeamEntry, kFieldSavedTeamEntry},
    {&NDSPRIMER_DeleteEditTeam, kFieldDeleteEditTeam},
    {&NDSPRIMER_EditTeamButtonUser5, kFieldEditTeamButtonUser5},
    {&NDSPRIMER_UseEditTeam, kFieldUseEditTeam},
    {&NDSPRIMER_EditTeamButtonUser4, kFieldEditTeamButtonUser4},
    {&NDSPRIMER_EditZarnNameEntry, kFieldEditZarnNameEntry},
    {&NDSPRIMER_CreateTeamButton, kFieldCreateTeamButton},
    {&NDSPRIMER_RevertEditTeam, kFieldRevertEditTeam},
    {&NDSPRIMER_EditTeamButtonUser4Saved, kFieldEditTeamButtonUser4Saved},
    {&NDSPRIMER_EditTeamNameEntry, kFieldEditTeamNameEntry},
    {&NDSPRIMER_RenameEditTeamEntry, kFieldRenameEditTeamEntry},
    {&NDSPRIMER_EditTeamNameEntryLock, kFieldEditTeamNameEntryLock},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_user_team
