/*
 * Runs the team editor: it lists resources and saved teams, writes choices and names into one
 * working copy, and stores that copy as a team. The working copy is m_EditTeam in NUI_Cache,
 * shared by lists, choices and name entries; choices touch only the copy, and UserTeamMan sees
 * them once a create, save-name or rename action has checked the name and stored it. The same
 * primers serve reads and actions, told apart by the query's flags. Many actions answer the scene
 * with user events, and the lock group noted by a choice is cleared or released on storing or
 * reverting.
 */
#include "game/uicallbacks/nds_user_team.h"

#include <string>
#include <vector>

#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DButton.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/audio/SoundMan.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/input/ZarnNameGenerator.h"
#include "game/progression/TallyMan.h"
#include "game/input/UserTeam.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace NDSInterface_user_team {

namespace {

// The request slots of the speech and fanfare previews.
constexpr uint32_t kSpeechPreviewSlot = 8;
constexpr uint32_t kFanfarePreviewSlot = 9;

// Points into the cache, not at a copy: a write through it changes the edit team itself. It is
// null whenever there is no cache, so callers test it.
UserTeam* EditTeam() {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  return pCache != nullptr ? &pCache->m_EditTeam : nullptr;
}

// A reward record is offered unless its reward is known and still locked.
bool IsOffered(const RewardsMan& rewards, bool bIsReward, const XString& rewardID) {
  // A reward record without a reward id has nothing to look up and is offered as well.
  if (!bIsReward || rewardID.IsEmpty()) return true;
  return rewards.IsRewardUnlocked(rewards.FindRewardId(rewardID.c_str()));
}

bool IsOtherPlatformOnly(const ZarnAttachmentsStructDEF& record) {
  return record.ExclusiveToPlatform == ZarnAttachmentsStructDEF::kPlatform_PS4 ||
         record.ExclusiveToPlatform == ZarnAttachmentsStructDEF::kPlatform_XB1;
}
// FillResourceList makes this call for whatever record type its controller holds, so each type
// needs an overload, and these four have no platform limit.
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
  // CreateIDStore() stands last so that it runs only when all the other conditions hold; a query
  // refused earlier keeps its store as it was.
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
    // The list position must be read before Add() and differs from the record position once
    // something is skipped. With record 1 of four filtered out, the ids carry 1, 3 and 4, and
    // record 2 has id index 3 but list position 1.
    const int32_t iPosition = pList->GetCount();
    if (!pList->Add(XID(kUserTeamType, static_cast<uint16_t>(i + 1)))) break;
    // Without a match the store's current index is not set here. The loop does not stop at a
    // match, so of two records with one GroupName the later one wins.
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
  // Result id and blank text are written before the checks, so a refused context shows a space.
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  const XID context = pQuery->m_ContextID;
  // The casts give all return statements one type, which the deduced return type requires; a bare
  // nullptr would not compile.
  if (context.GetType() != kUserTeamType || context.GetIndex() == 0) return static_cast<const Record*>(nullptr);
  if (pController == nullptr) {
    ReportNoController();
    return static_cast<const Record*>(nullptr);
  }
  // The index names the record itself and not a row of the filtered list: index 3 is m_List[2]
  // even when the list shows it second.
  const uint32_t uRecord = context.GetIndex() - 1u;
  return uRecord < pController->GetCount() ? &pController->m_List[uRecord].record : static_cast<const Record*>(nullptr);
}

// A choice written into the edit team on a user action.
void WriteChoice(cNDS_Query* pQuery, void (UserTeam::*pfnSet)(const XString&), const XString& identifier) {
  UserTeam* pTeam = EditTeam();
  if (pTeam == nullptr) return;
  (pTeam->*pfnSet)(identifier);
  // Noted only after a write has taken place; the actions that store or revert the edit team clear
  // or release the group later.
  NDS_NoteModifiedLockGroup(pQuery);
}

// A choice that plays a preview: on a user action or a drop-down's sent
// choice; only a user action writes it.
void ChoiceWithPreview(cNDS_Query* pQuery, void (UserTeam::*pfnSet)(const XString&), const XString& identifier,
                       uint32_t uSlot, const std::string& strSound) {
  const uint32_t uFlags = pQuery->m_Flags;
  if ((uFlags & (cNDS_Query::NDSQUERY_USER_ACTION | cNDS_Query::NDSQUERY_SEND_CHOICE)) == 0) return;
  // A plain user action writes and plays, a sent choice only plays, and with both flags set the
  // sent choice wins and nothing is written.
  if ((uFlags & cNDS_Query::NDSQUERY_SEND_CHOICE) == 0) WriteChoice(pQuery, pfnSet, identifier);
  SoundMan::RequestFrontendSound(uSlot, strSound.c_str());
}

// The UI scene "<name>.xDesc"; the null id when it is missing.
XID SceneOf(const char* pszBase) {
  cRM_System* pResources = cRM_System::GetInstance();
  if (pResources == nullptr || pszBase == nullptr) return XID();
  // ZarnUI becomes ZarnUI.xDesc. The null test above has to come first, because a std::string
  // cannot be built from a null pointer.
  const std::string strName = std::string(pszBase) + ".xDesc";
  const cRM_Resource* pScene = pResources->FindResource(strName.c_str(), cRM_System::kTypeScene);
  return pScene != nullptr ? pScene->GetID() : XID();
}

}  // namespace

// Answers 0 only when the store could not be made; a missing controller or list is reported and
// still answers 1. The other resource lists answer 0 in those cases.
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

// The answer is the number of entries, so a list with nothing to offer answers 0, the same as a
// failure; the speech bank list answers 1 in that case.
int NDSPRIMER_FanfareList(cNDS_Query* pQuery) {
  int iCount = 0;
  const ListState eState = FillResourceList(pQuery, RGFanfare::GetController(), &UserTeam::GetFanFare, true, &iCount);
  if (eState == ListState::kNoController) ReportNoController();
  return eState == ListState::kListed ? iCount : 0;
}

// The one resource list that passes false for bNeedsCache: without a cache it is still filled, but
// no entry is marked as current.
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
  // A GroupName of Pirate asks for the sound Zarns/Frontend_Speech/Pirate. The path is derived
  // from the key kept in the team, while the fanfare choice takes its sound from a field of its
  // own.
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
  // Cleared before the entry check, so a refused context ends with an empty title instead of the
  // one the query came with.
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
    // The parameter is written even when the scene is missing, which puts a null id there; the
    // name and flag follow only for a scene that was found.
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
  // The ids run from 1 to kMaxZarns because index 0 counts as no entry; slot 0 is index 1. The
  // rows do not depend on the edit team, so unnamed creatures have rows too.
  for (uint16_t u = 1; u <= UserTeam::kMaxZarns; ++u) pList->Add(XID(kUserTeamType, u));
  return pList->GetCount();
}

int NDSPRIMER_EditTeamZarnName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const XID context = pQuery->m_ContextID;
  const UserTeam* pTeam = EditTeam();
  // The lower bound matters because index 0 would wrap in the subtraction below. For any other
  // context the text is left as it came and the answer is still 1.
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
  // Zeroed before the entry check so that no early return leaves a scene id from before in the
  // query.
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
  // One scene serves all the dances; the record's GroupName, passed as m_TextureName, is what sets
  // them apart.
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

namespace {

// The user events a primer answers with ("ON USER 1" to "ON USER 5").
void StartUserEvent(const cVI2_2DP* pItem, int32_t iEvent) {
  // Event 1 maps to kItemEventUser1 itself and event 4 to three past it, so callers pass 1 to 5,
  // not 0.
  UICB_SceneSupport::StartEvent(pItem, kItemEventUser1 - 1 + iEvent);
}

// What the player typed into a text entry, or a button's text.
std::string EnteredText(const cVI2_2DP* pItem) {
  // No item, or an item of another type, gives an empty text, which the name checks then treat as
  // an invalid name.
  if (pItem == nullptr) return std::string();
  if (pItem->GetType() == VI2UI_TYPE_TEXT_ENTRY) return static_cast<const cVI2_2DTextEntry*>(pItem)->GetText();
  if (pItem->GetType() == VI2UI_TYPE_BUTTON) {
    const char* pszTitle = static_cast<const cVI2_2DButton*>(pItem)->GetTitle().c_str();
    return pszTitle != nullptr ? pszTitle : "";
  }
  return std::string();
}

void TallyTeamEvent(int32_t iKind, int32_t iIndex) {
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr) return;
  UserEventInfo info;
  info.m_infoType = iKind;
  info.m_Value = static_cast<uint32_t>(iIndex);
  pTally->TallyUserEvent(info);
}

// The name shown while user-made content is hidden: the name itself when
// the game knows it, else a generated one.
XString NoUGCTeamName(const XString& name) {
  return SaveGameHelper::IsReservedTeamName(name.c_str()) ? name : ZarnNameGenerator::GetNextName();
}
XString NoUGCZarnName(const XString& name) {
  return SaveGameHelper::IsReservedZarnName(name.c_str()) ? name : ZarnNameGenerator::GetNextName();
}

bool SaveManagerIdle() {
  // A missing save manager counts as busy, so the actions that wait for it do not go ahead.
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  return pSaves != nullptr && pSaves->IsIdle();
}

// The user events of the two ways of creating a team.
struct CreateEvents {
  int32_t iInvalid, iTaken, iTooMany, iDone;
};
// The same number means different things on the two forms: event 1 is done for a text entry but an
// invalid name for a button, and a taken name starts 4 or 2. SaveUnderName and the rename entry
// use the text-entry numbers.
constexpr CreateEvents kTextEntryEvents = {2, 4, 5, 1};
constexpr CreateEvents kButtonEvents = {1, 2, 5, 3};

// A new team of the primary player from a typed name (text-entry form,
// which waits for an idle save manager and keeps the name in the cache) or
// from a button's text. The new team keeps the edit team's resources and
// gets generated creature names. At the team limit only the limit event
// starts and nothing is stored.
void CreateTeam(cNDS_Query* pQuery, bool bTextEntry) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr || pQuery->m_pItem == nullptr) return;
  const CreateEvents& events = bTextEntry ? kTextEntryEvents : kButtonEvents;
  XString name;
  if (bTextEntry) {
    // While the save manager is not idle the action is dropped without an event, and the name kept
    // from before stays.
    if (!SaveManagerIdle()) return;
    // Kept before the name is checked, so a refused name stays in the entry field; success empties
    // it at the end.
    pCache->m_EnteredTeamName = EnteredText(pQuery->m_pItem);
    name = pCache->m_EnteredTeamName.c_str();
  } else {
    name = EnteredText(pQuery->m_pItem).c_str();
  }
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  if (name.IsEmpty() || !UserTeamMan::IsValidTeamName(name.c_str())) return StartUserEvent(pQuery->m_pItem, events.iInvalid);
  // The order decides which event a name meets: a taken name at the team limit starts the taken
  // event, not the limit event.
  if (pTeams->HasTeam(uPeep, name.c_str())) return StartUserEvent(pQuery->m_pItem, events.iTaken);
  if (!pTeams->CanAddTeam(uPeep)) return StartUserEvent(pQuery->m_pItem, events.iTooMany);
  // Works on a copy, so the edit team stays as it is until SetEditTeam() below. The copy brings
  // its in-use mark along, which is taken off because the new team has not been put in use.
  UserTeam team = pCache->m_EditTeam;
  team.SetOwner(uPeep);
  team.SetTeamName(name);
  team.SetNoUGCTeamName(NoUGCTeamName(name));
  team.SetInUse(false);
  team.SetEditable(true);
  // All slots are renamed, so no creature keeps a name from the team that was copied.
  for (uint32_t i = 0; i < UserTeam::kMaxZarns; ++i) {
    const XString generated = ZarnNameGenerator::GetNextName();
    team.SetZarnName(i, generated);
    team.SetZarnNoUGCName(i, NoUGCZarnName(generated));
  }
  // The mark is cleared first so that both the saved team and the edit team set below start
  // without changes.
  team.ClearChanged();
  pTeams->AddTeam(team);
  // The count is read after AddTeam(): with four teams now saved, the new one is tallied as index
  // 3.
  TallyTeamEvent(UserEventInfo::kTeamCreated, static_cast<int32_t>(pTeams->GetTeamCount()) - 1);
  pTeams->Save(uPeep, true);
  pCache->SetEditTeam(team);
  QebPrintf("nds_user_team: team \"%s\" made, %u saved teams\n", name.c_str(), pTeams->GetTeamCount());
  NDS_ClearModifiedLockGroup(pQuery);
  StartUserEvent(pQuery->m_pItem, events.iDone);
  if (bTextEntry) pCache->m_EnteredTeamName.clear();
}

// The three name-entry primers' start: an empty forced text; the cache,
// or null after reporting it missing.
NUI_Cache* StartNameEntry(cNDS_Query* pQuery) {
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = "";
  pQuery->m_bDisplayTextLiteral = true;
  // Callers put the team's name in afterwards; without a cache the forced empty text stands.
  pQuery->m_bForceDisplayText = true;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) QebAssertFailed(__FILE__, __LINE__, "pCache != NULL");
  return pCache;
}

// The edit team saved under the typed name: in place when it is its own
// name, else as a new team (the old one stays). bApplyLock: the scene
// applies its modified lock group instead of losing it.
void SaveUnderName(cNDS_Query* pQuery, NUI_Cache& cache, bool bApplyLock) {
  cVI2_2DP* pItem = pQuery->m_pItem;
  const XString name(EnteredText(pItem).c_str());
  if (name.IsEmpty() || !UserTeamMan::IsValidTeamName(name.c_str())) return StartUserEvent(pItem, 2);
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  // A reference, so the setters below change the edit team itself, and it becomes the new team
  // from then on.
  UserTeam& team = cache.m_EditTeam;
  // With Reds in the editor, typing Reds stores in place, while an unused Blues adds a second team
  // and leaves Reds saved. The team's own name has to skip the taken test, since that would find
  // the team itself.
  const bool bOwnName = name == team.GetTeamName();
  if (!bOwnName && pTeams->HasTeam(uPeep, name.c_str())) return StartUserEvent(pItem, 4);
  if (!bOwnName) {
    // One team too many: the limit event only, nothing stored.
    if (!pTeams->CanAddTeam(uPeep)) return StartUserEvent(pItem, 5);
    team.SetOwner(uPeep);
    team.SetTeamName(name);
    team.SetInUse(false);
    team.SetEditable(true);
    pTeams->AddTeam(team);
    TallyTeamEvent(UserEventInfo::kTeamCreated, static_cast<int32_t>(pTeams->GetTeamCount()) - 1);
    pTeams->Save(uPeep, true);
    team.ClearChanged();
  } else {
    // Stored first, then unmarked, so the change mark goes only once the edit is with the saved
    // teams.
    cache.CommitEditTeam();
    team.ClearChanged();
    QebPrintf("nds_user_team: team \"%s\" saved in place\n", team.GetTeamName().c_str());
  }
  cVI2_2DScene* pScene = pItem->GetOwnerScene();
  if (!bApplyLock)
    NDS_ClearModifiedLockGroup(pQuery);
  else if (pScene != nullptr && pScene->GetModifiedLockGroup().IsValid())
    NDS_ReleaseModifiedLockGroup(pQuery);
  StartUserEvent(pItem, 1);
}

int NameEntry(cNDS_Query* pQuery, bool bApplyLock) {
  if (pQuery == nullptr) return 0;
  NUI_Cache* pCache = StartNameEntry(pQuery);
  if (pCache == nullptr) return 1;
  if (NDS_IsUserAction(pQuery) && pQuery->m_pItem != nullptr) SaveUnderName(pQuery, *pCache, bApplyLock);
  // Read after the action, so a name just saved shows at once and a refused one gives way to the
  // team's present name.
  pQuery->m_DisplayText = pCache->m_EditTeam.GetTeamName().c_str();
  return 1;
}

// The edit team's name as a button's extra text; a user action starts the
// event.
int TeamButton(cNDS_Query* pQuery, int32_t iEvent, bool bNeedsSaves) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "pCache != NULL");
    return 1;
  }
  // The missing save manager is reported, but the button goes on to show the name and start its
  // event.
  if (bNeedsSaves && SaveGameMan::GetInstance() == nullptr) QebAssertFailed(__FILE__, __LINE__, "pSaveGameMan != NULL");
  pQuery->m_Text2 = pCache->m_EditTeam.GetTeamName().c_str();
  if (NDS_IsUserAction(pQuery)) StartUserEvent(pQuery->m_pItem, iEvent);
  return 1;
}

// A use-team action that waited for the save manager.
bool g_bUsePending = false;

void UseTeamNow(NUI_Cache& cache) {
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  // An edit team that is no saved team of the player (nothing loaded yet)
  // is not put in use: that would leave the player without one.
  if (!pTeams->HasTeam(uPeep, cache.m_EditTeam.GetTeamName().c_str())) return;
  // The saved team is marked and stored first; the edit copy then gets the same mark, so that the
  // two agree.
  pTeams->SetTeamInUse(uPeep, cache.m_EditTeam.GetTeamName().c_str());
  pTeams->Save(uPeep, true);
  cache.m_EditTeam.SetInUse(true);
  QebPrintf("nds_user_team: \"%s\" is the team in use\n", cache.m_EditTeam.GetTeamName().c_str());
}

}  // namespace

// Drops a use-team action that is still waiting; otherwise a later NDSPRIMER_UseEditTeam query
// would carry it out once the save manager is idle.
void ResetPendingUse() { g_bUsePending = false; }

int NDSPRIMER_NewTeamName(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return 1;
  // Runs before the text is read: after success the entry shows an empty text, after a refusal the
  // name just typed.
  if (NDS_IsUserAction(pQuery)) CreateTeam(pQuery, true);
  pQuery->m_bForceDisplayText = true;
  pQuery->m_DisplayText = pCache->m_EnteredTeamName.c_str();
  pQuery->m_bDisplayTextLiteral = true;
  return 1;
}

int NDSPRIMER_SavedTeamList(cNDS_Query* pQuery) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr || !pQuery->m_pStore->CreateIDStore()) return 0;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  const UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const uint32_t uCount = pTeams->GetTeamCount();
  pList->Allocate(static_cast<int32_t>(uCount));
  for (uint32_t i = 0; i < uCount; ++i) pList->Add(XID(kUserTeamType, static_cast<uint16_t>(i + 1)));
  if (const UserTeam* pEdit = EditTeam()) {
    // An edit team waiting for its rename is looked up by the pending name, any other by its team
    // name.
    const XString& name = pEdit->HasPendingName() ? pEdit->GetPendingName() : pEdit->GetTeamName();
    pQuery->m_pStore->SetCurrentIndex(pTeams->FindTeamByName(UserMan::GetPrimaryPeep(), name.c_str()));
  }
  return pList->GetCount();
}

// A saved team's row logged whenever what it shows changes (the program's
// log tells what the editor's list reads, star and change marks included).
namespace {
void LogShownRow(uint32_t uTeam, const std::string& strText) {
  static std::vector<std::string> s_shown;
  if (uTeam >= 256u) return;
  // Grows on demand: team 5 as the first caller makes six empty rows. The limit above keeps the
  // static list at 256 rows at most, and teams past it are not logged.
  if (s_shown.size() <= uTeam) s_shown.resize(uTeam + 1u);
  if (s_shown[uTeam] == strText) return;
  s_shown[uTeam] = strText;
  QebPrintf("nds_user_team: saved team %u shows \"%s\"\n", uTeam + 1u, strText.c_str());
}
}  // namespace

int NDSPRIMER_SavedTeamEntry(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_DisplayText = " ";
  pQuery->m_bDisplayTextLiteral = true;
  const XID context = pQuery->m_ContextID;
  if (context.GetType() != kUserTeamType || context.GetIndex() == 0) return 1;
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const int32_t iTeam = context.GetIndex() - 1;
  const UserTeam* pTeam = pTeams->GetTeam(iTeam);
  if (pTeam == nullptr) return 1;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Choosing a row replaces the edit team, with any changes in it that were not stored. It happens
  // before the text is built, so the row already shows as the edited one in this call.
  if (NDS_IsUserAction(pQuery) && pCache != nullptr) pCache->SetEditTeam(pTeams->GetTeamCopy(iTeam));
  const UserTeam* pEdit = EditTeam();
  // The edited team shows its pending new name (only its own row does).
  const bool bEdited = pEdit != nullptr && pEdit->GetTeamName() == pTeam->GetTeamName();
  const bool bPending = bEdited && pEdit->HasPendingName();
  std::string strText = pTeam->GetTeamName().c_str();
  if (pTeam->IsInUse()) {
    strText = std::string(GuiTextLib::GetText("Gui.Common.Star").c_str()) + " " +
              (bPending ? pEdit->GetPendingName().c_str() : pTeam->GetTeamName().c_str());
  }
  if (bEdited) {
    if (bPending) strText = pEdit->GetPendingName().c_str();
    // The change mark comes last: a team Reds that is not in use, edited with the pending name
    // Blues and changed, shows as Blues *.
    if (pEdit->IsChanged() || pTeam->IsChanged()) strText += " *";
  }
  pQuery->m_DisplayText = strText.c_str();
  LogShownRow(static_cast<uint32_t>(iTeam), strText);
  return 1;
}

int NDSPRIMER_DeleteEditTeam(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!NDS_IsUserAction(pQuery) || pCache == nullptr) return 1;
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  // Copied, because SetEditTeam() at the end replaces the team that holds it.
  const XString name = pCache->m_EditTeam.GetTeamName();
  // The position has to be looked up while the team is still saved, so the tally comes before the
  // deletion.
  TallyTeamEvent(UserEventInfo::kTeamSelected, pTeams->FindTeamByName(uPeep, name.c_str()));
  pTeams->DeleteTeam(uPeep, name.c_str());
  pTeams->Save(uPeep, true);
  // Saved team 0 into the editor, or an empty team when none is left.
  pCache->SetEditTeam(pTeams->GetTeamCount() > 0 ? pTeams->GetTeamCopy(0) : UserTeam(uPeep));
  return 1;
}

int NDSPRIMER_EditTeamButtonUser5(cNDS_Query* pQuery) { return TeamButton(pQuery, 5, true); }

int NDSPRIMER_UseEditTeam(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (SaveGameMan::GetInstance() == nullptr) QebAssertFailed(__FILE__, __LINE__, "pSaveGameMan != NULL");
  if (pCache == nullptr) return 1;
  // A waiting action is carried out, team choice included, once the save
  // manager is idle.
  if (g_bUsePending) {
    // A query answers 0 until the manager is idle. The team then put in use is whichever one is in
    // the editor at that time, not necessarily the one shown at the press.
    if (!SaveManagerIdle()) return 0;
    g_bUsePending = false;
    UseTeamNow(*pCache);
  }
  if (NDS_IsUserAction(pQuery)) {
    if (!SaveManagerIdle()) {
      // The action is remembered because a later query need not carry the user-action flag.
      g_bUsePending = true;
      return 0;
    }
    g_bUsePending = false;
    UseTeamNow(*pCache);
  }
  return 1;
}

int NDSPRIMER_EditTeamButtonUser4(cNDS_Query* pQuery) { return TeamButton(pQuery, 4, false); }

int NDSPRIMER_EditZarnNameEntry(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  UserTeam* pTeam = EditTeam();
  if (pTeam == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "pTempTeam != NULL");
    return 1;
  }
  cVI2_2DP* pItem = pQuery->m_pItem;
  if (NDS_IsUserAction(pQuery) && pItem != nullptr) {
    // The slot is the row the list gave the item (or the context's).
    const XID row = pItem->GetUserData().GetType() == kUserTeamType ? pItem->GetUserData() : pQuery->m_ContextID;
    // Row index 3 is slot 2; index 0 wraps to 4294967295 and fails the kMaxZarns test below.
    const uint32_t uSlot = row.GetIndex() - 1u;
    const XString name(EnteredText(pItem).c_str());
    if (!name.IsEmpty() && row.GetType() == kUserTeamType && uSlot < UserTeam::kMaxZarns &&
        UserTeamMan::IsValidTeamName(name.c_str())) {
      // An unchanged name starts no event and notes no lock group, so entering the same name again
      // does not count as a change.
      if (name != pTeam->GetZarnName(uSlot)) {
        pTeam->SetZarnName(uSlot, name);
        pTeam->SetZarnNoUGCName(uSlot, NoUGCZarnName(name));
        QebPrintf("nds_user_team: creature %u of \"%s\" named \"%s\"\n", uSlot + 1u, pTeam->GetTeamName().c_str(),
                  name.c_str());
        // Success is told to the parent item as event 2, a refusal to the entry itself as event 1.
        StartUserEvent(pItem->GetParent(), 2);
        NDS_NoteModifiedLockGroup(pQuery);
      }
    } else {
      StartUserEvent(pItem, 1);
    }
  }
  const XID context = pQuery->m_ContextID;
  // Runs after the action and goes by the context, not the row, so a refused name is replaced by
  // the stored one.
  if (context.GetType() == kUserTeamType && context.GetIndex() >= 1 && context.GetIndex() <= UserTeam::kMaxZarns) {
    const XString& name = pTeam->GetZarnName(context.GetIndex() - 1u);
    pQuery->m_DisplayText = name.c_str();
    pQuery->m_Text2 = name.c_str();
    pQuery->m_bDisplayTextLiteral = true;
    // A creature without a name (a save may list fewer than eight) empties
    // its row: the row must not keep the name of another team's creature.
    pQuery->m_bForceDisplayText = true;
  }
  return 1;
}

int NDSPRIMER_CreateTeamButton(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  const UserTeam* pTeam = EditTeam();
  if (pTeam == nullptr) return 1;
  pQuery->m_Text2 = pTeam->GetTeamName().c_str();
  if (NDS_IsUserAction(pQuery)) CreateTeam(pQuery, false);
  return 1;
}

int NDSPRIMER_RevertEditTeam(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  pQuery->m_ResultID = pQuery->m_ContextID;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!NDS_IsUserAction(pQuery) || pQuery->m_pItem == nullptr || pCache == nullptr) return 1;
  // The lock group is released even when no saved team has the name; in that case the edit team
  // keeps its changes.
  NDS_ReleaseModifiedLockGroup(pQuery);
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  const int32_t iTeam = pTeams->FindTeamByName(UserMan::GetPrimaryPeep(), pCache->m_EditTeam.GetTeamName().c_str());
  if (iTeam >= 0) pCache->SetEditTeam(pTeams->GetTeamCopy(iTeam));
  return 1;
}

int NDSPRIMER_EditTeamButtonUser4Saved(cNDS_Query* pQuery) { return TeamButton(pQuery, 4, true); }

int NDSPRIMER_EditTeamNameEntry(cNDS_Query* pQuery) { return NameEntry(pQuery, false); }

int NDSPRIMER_RenameEditTeamEntry(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  NUI_Cache* pCache = StartNameEntry(pQuery);
  if (pCache == nullptr) return 1;
  cVI2_2DP* pItem = pQuery->m_pItem;
  UserTeam& team = pCache->m_EditTeam;
  if (NDS_IsUserAction(pQuery) && pItem != nullptr) {
    const XString name(EnteredText(pItem).c_str());
    const UserTeam* pOwned = UserTeamMan::GetInstance()->FindTeam(UserMan::GetPrimaryPeep(), name.c_str());
    if (name.IsEmpty() || !UserTeamMan::IsValidTeamName(name.c_str())) {
      StartUserEvent(pItem, 2);
    } else if (pOwned != nullptr && pOwned->GetTeamName() != team.GetTeamName()) {
      StartUserEvent(pItem, 4);
    } else {
      // Reached also when the typed name is the team's own, since finding the edit team itself is
      // no clash. Unlike SaveUnderName, no team is added, so there is no limit to test. The old
      // name is copied for the log before the rename replaces it.
      const XString oldName = team.GetTeamName();
      team.RequestRename(name);
      team.SetNoUGCTeamName(NoUGCTeamName(name));
      pCache->CommitEditTeam();
      QebPrintf("nds_user_team: team \"%s\" renamed \"%s\"\n", oldName.c_str(), team.GetTeamName().c_str());
      team.ClearChanged();
      NDS_ClearModifiedLockGroup(pQuery);
      StartUserEvent(pItem, 1);
    }
  }
  pQuery->m_DisplayText = team.GetTeamName().c_str();
  return 1;
}

int NDSPRIMER_EditTeamNameEntryLock(cNDS_Query* pQuery) { return NameEntry(pQuery, true); }

// Rows short of 32 would be filled with zeros and more would not compile, so the size changes with
// the rows.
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
