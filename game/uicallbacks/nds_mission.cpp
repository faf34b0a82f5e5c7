/*
 * Answers the queries of the mission screens: texts, pictures, medal times, mission lists, and the
 * online best time and rank. Most primers go through Begin, which writes defaults and finds the
 * context's campaign record, and then overwrite the defaults with what the record, the save or the
 * milestones give. The two leaderboard primers work over several primes instead: each keeps a
 * request state in NUI_Cache and answers 0 while its request runs. They share one leaderboard
 * service and one pending flag, so one has to wait while the other's request is open.
 */
#include "game/uicallbacks/nds_mission.h"

#include <cstdio>
#include <string>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/XID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_Filter.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/gui/GuiText.h"
#include "game/gui/StringFormatHelper.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeam.h"
#include "game/input/UserTeamMan.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/progression/MilestoneMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGameHelper.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XString.h"

namespace NDSInterface_mission {

namespace {

constexpr uint16_t kMissionType = ES_Types::GAME_MISSION;
// This and the three medal constants are texture indices, joined with cNDS_Query::kTextureType to
// make the id of a picture.
constexpr uint16_t kCampaignCompletedTexture = 82;
constexpr uint16_t kBronzeTexture = 178;
constexpr uint16_t kGoldTexture = 181;
constexpr uint16_t kSilverTexture = 184;
constexpr uint16_t kSceneType = 9001;
constexpr uint32_t kTeamNames = 8;
constexpr const char* kNoTime = "--:--.--";
constexpr const char* kNoRank = " - ";

// The record a mission id stands for; null for index 0, another type or
// an index past the last record.
const CampaignStruct* FindMission(XID id) {
  if (id.GetType() != kMissionType || id.GetIndex() == 0) return nullptr;
  RGCampaign* pMissions = RGCampaign::GetController();
  if (pMissions == nullptr) return nullptr;
  // Mission ids count from 1: with 20 records, index 1 gives record 0, index 20 gives record 19
  // and index 21 gives null.
  const uint32_t uRecord = id.GetIndex() - 1u;
  // The pointer leads into the controller's own list, so use it within the prime and do not keep
  // it.
  return uRecord < pMissions->m_List.size() ? &pMissions->m_List[uRecord].record : nullptr;
}

// The shared first steps: the result id, a literal default text and value
// 0. The mission of the context, or null when the primer answers 1 as it
// stands.
const CampaignStruct* Begin(cNDS_Query* pQuery, const char* pszDefault) {
  // The defaults are written before the lookup, so that a primer which gets null can answer 1 at
  // once and still leave a text and a value. The query must not be null; the callers test it
  // first.
  pQuery->m_ResultID = pQuery->m_ContextID;
  pQuery->m_bDisplayTextLiteral = true;
  pQuery->m_Value = 0;
  pQuery->m_DisplayText = pszDefault;
  return FindMission(pQuery->m_ContextID);
}

// The key under which the saved progress is read and the player's own row on a board is found.
uint64_t PlayerGamerCode() { return UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamerCode(); }

uint32_t MissionNumber(const CampaignStruct& mission) {
  // Zero and negative indices both become 0; a plain cast would turn -1 into 4294967295.
  return mission.Index > 0 ? static_cast<uint32_t>(mission.Index) : 0u;
}

// The token's text with the player's creature names in place of its
// "ZarnName0" to "ZarnName7" markers.
void SetTokenText(cNDS_Query* pQuery, const char* pszToken) {
  // A null token is looked up as an empty one, so GetText is never given a null pointer.
  Gui::Text text(GuiTextLib::GetText(pszToken != nullptr ? pszToken : "").c_str());
  // Without a team manager or a team for the primary player, the markers stay in the text as they
  // are.
  if (const UserTeamMan* pTeams = UserTeamMan::GetInstance()) {
    if (const UserTeam* pTeam = pTeams->FindTeamForPeep(UserMan::GetPrimaryPeep())) {
      char szMarker[16];
      for (uint32_t i = 0; i < kTeamNames; ++i) {
        std::snprintf(szMarker, sizeof(szMarker), "ZarnName%u", i);
        text.ReplaceToken(szMarker, pTeam->GetZarnName(i).c_str());
      }
    }
  }
  pQuery->m_DisplayText = text.c_str();
  pQuery->m_bTokenResolved = true;
}

// Whole seconds as "mm:ss.cc", and as the value.
void SetSecondsText(cNDS_Query* pQuery, uint32_t uSeconds) {
  XString strTime;
  // The formatter takes milliseconds: 95 seconds go in as 95000 and show as "01:35.00". The
  // product fits 32 bits up to 4294967 seconds.
  StringFormatHelper::FormatTime(uSeconds * 1000u, strTime, 2);
  pQuery->m_DisplayText = strTime.c_str();
  pQuery->m_Value = static_cast<int32_t>(uSeconds);
}

enum MedalTime { kGold, kSilver, kBronze };

// One body for the medal time fields: eMedal picks the member to read, and a context without a
// mission keeps the text "0".
int MedalTimeField(cNDS_Query* pQuery, MedalTime eMedal) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, "0");
  if (pMission == nullptr) return 1;
  const int32_t iTime = eMedal == kGold     ? pMission->MedalTimes.Gold
                        : eMedal == kSilver ? pMission->MedalTimes.Silver
                                            : pMission->MedalTimes.Bronze;
  SetSecondsText(pQuery, static_cast<uint32_t>(iTime));
  return 1;
}

// The text of the milestone the mission names for a goal, when it has one.
int GoalText(cNDS_Query* pQuery, const char* pszDefault, XString CampaignStruct::*pGoal) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, pszDefault);
  if (pMission == nullptr) return 1;
  // pGoal is a pointer to member, so the main goal and the three sub-goals share this body and the
  // caller names the field.
  const XString& name = pMission->*pGoal;
  const MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  // With no goal name, no milestone service or no such milestone, the caller's default text stays
  // and the answer is still 1.
  if (name.IsEmpty() || pMilestones == nullptr) return 1;
  const int32_t iMilestone = pMilestones->FindMilestone(name.c_str());
  // Tested before the cast below, which would turn a negative result into a huge index.
  if (iMilestone < 0) return 1;
  SetTokenText(pQuery, pMilestones->GetMilestoneGUIName(static_cast<uint32_t>(iMilestone)));
  return 1;
}

// The milestone the mission's goal names exists and is not complete yet.
bool GoalStillToDo(const CampaignStruct& mission) {
  const MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  // A goal that cannot be checked counts as not to do, so MissionList does not pick such a mission
  // as the one to show first.
  if (pMilestones == nullptr || mission.Goal.IsEmpty()) return false;
  const int32_t iMilestone = pMilestones->FindMilestone(mission.Goal.c_str());
  return iMilestone >= 0 && !pMilestones->IsMilestoneComplete(static_cast<uint32_t>(iMilestone));
}

bool CompletionStillToDo(HRESULT (*pfnCompleted)(uint64_t, uint32_t, uint32_t&), const CampaignStruct& mission) {
  uint32_t uDone = 0;
  // The read must succeed and give 0. A failed read counts as not to do, so when the save cannot
  // be read no mission is chosen by this test.
  return pfnCompleted(PlayerGamerCode(), MissionNumber(mission), uDone) >= 0 && uDone == 0;
}

bool StillToDo(MissionType eKind, const CampaignStruct& mission) {
  // Campaign and training progress comes from the save; the other kinds are judged by the
  // milestone of their goal.
  switch (eKind) {
    case kMissionType_Campaign: return CompletionStillToDo(&SaveGameHelper::GetCampaignCompleted, mission);
    case kMissionType_Training: return CompletionStillToDo(&SaveGameHelper::GetTrainingCompleted, mission);
    default: return GoalStillToDo(mission);
  }
}

// The missions of one kind, with mark 0 on the one to show first: the
// current mission when it is of this kind, else the first still to do
// (for the bonus list, the first still to do or -1).
int MissionList(cNDS_Query* pQuery, MissionType eKind) {
  if (pQuery == nullptr || pQuery->m_pStore == nullptr) return 0;
  RGCampaign* pMissions = RGCampaign::GetController();
  if (pMissions == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "pRGController != NULL");
    return 1;
  }
  if (!pQuery->m_pStore->CreateIDStore()) return 0;
  const int32_t nCount = pMissions->CountMissionsOfType(eKind);
  // The ID store has been made by now, so a kind without missions answers with an empty list.
  if (nCount == 0) return 1;
  cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
  if (pList == nullptr) return 0;
  pList->Allocate(nCount);
  const bool bBonus = eKind == kMissionType_Bonus;
  // Without the milestone service the challenge list stays empty.
  if (eKind == kMissionType_Challenge && MilestoneMan::GetInstance() == nullptr) return 1;
  // A start value for mark 0, which stays when no mission of this kind is current or still to do.
  // The bonus list gets its mark after the loop instead.
  if (!bBonus) pQuery->m_pStore->SetDataMarker(0, 0);
  bool bChosen = false;
  int32_t iFirstToDo = 0;
  if (!bBonus) {
    const NUI_Cache* pCache = NUI_Cache::GetInstance();
    const CampaignStruct* pCurrent =
        pCache != nullptr ? FindMission(XID::FromU32(pCache->GetCurrentMissionID())) : nullptr;
    // The current mission decides when it is of this kind and has a non-zero Index; the mark is
    // Index - 1, so Index 5 gives 4. Setting bChosen keeps the loop from moving the mark.
    if (pCurrent != nullptr && pCurrent->eMissionType == eKind && pCurrent->Index != 0) {
      pQuery->m_pStore->SetDataMarker(0, pCurrent->Index - 1);
      bChosen = true;
    }
  }
  const uint32_t uRecords = static_cast<uint32_t>(pMissions->m_List.size());
  // The second bound keeps p + 1 within the 16-bit id index: the last record that can be listed is
  // 65534, with index 65535.
  for (uint32_t p = 0; p < uRecords && p < 0xFFFFu; ++p) {
    const CampaignStruct& mission = pMissions->m_List[p].record;
    if (mission.eMissionType != eKind) continue;
    pList->Add(XID(kMissionType, static_cast<uint16_t>(p + 1)));
    // The mission is already in the list here; what follows only looks for the mark. bChosen is
    // tested first, so that the save or the milestones are not asked again once a mission is
    // chosen. A mission with Index 0 is listed but never marked.
    if (bChosen || !StillToDo(eKind, mission) || mission.Index == 0) continue;
    bChosen = true;
    if (bBonus)
      iFirstToDo = mission.Index;
    else
      pQuery->m_pStore->SetDataMarker(0, mission.Index - 1);
  }
  // iFirstToDo is still 0 when nothing was found, which gives -1; a first open bonus mission with
  // Index 3 gives 2.
  if (bBonus) pQuery->m_pStore->SetDataMarker(0, iFirstToDo - 1);
  return 1;
}

// "FE.Busy.Title" shown at once on a text item while a request runs.
void ShowBusy(cNDS_Query* pQuery) {
  // The text goes straight to the item and not through the query, since the primers that show it
  // go on to answer 0. A query without an item is passed over.
  if (pQuery->m_pItem != nullptr) pQuery->m_pItem->SetItemText(GuiTextLib::GetText("FE.Busy.Title").c_str(), 0);
}

// Starts a request of the mission's board with the filter when the service
// is free: the state becomes 1 (pending) or 2 (refused). 1 when the
// mission is not a training mission (no board), else 0.
int StartBoardRequest(cNDS_Query* pQuery, const CampaignStruct& mission, const char* pszFilter, int32_t& iState) {
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Both tests are needed: a finished request whose answer has not been read leaves the service
  // idle with the pending flag still set, and a new request must not start before that answer is
  // collected.
  if (pBoards->IsIdle() && !pCache->IsLeaderboardRequestPending()) {
    // The state stays 0 on this path, so no later prime waits for an answer that was never asked
    // for.
    if (mission.eMissionType != kMissionType_Training) {
      pQuery->m_DisplayText = " ";
      return 1;
    }
    ShowBusy(pQuery);
    bool bRefused = false;
    pBoards->RequestScores(mission.GroupName.c_str(), pszFilter, 1, true, bRefused);
    // The pending flag is set only for an accepted request; a refused one has no answer to collect
    // and would otherwise hold up the other leaderboard primer.
    if (bRefused) {
      iState = 2;
    } else {
      pCache->SetLeaderboardRequestPending(true);
      iState = 1;
    }
    return 0;
  }
  // The service is taken, perhaps by the other leaderboard field. The state stays 0, so the next
  // prime tries again.
  ShowBusy(pQuery);
  return 0;
}

// State 1: true once the service is idle with the answer for the mission's
// own board (the state then returns to 0; an answer for another board
// returns it to 0 as well, so that the next prime asks again).
bool BoardAnswered(cNDS_Query* pQuery, const CampaignStruct& mission, bool bBusyWhileWaiting, int32_t& iState) {
  const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  if (!pBoards->IsIdle()) {
    if (bBusyWhileWaiting) ShowBusy(pQuery);
    return false;
  }
  // Flag and state are released before the boards are compared, so that an answer for another
  // board frees the service as well.
  NUI_Cache::GetInstance()->SetLeaderboardRequestPending(false);
  iState = 0;
  // If the context moved from mission A to mission B, with another board, while A's was being
  // fetched, this is false and B's board is asked for on the next prime.
  return pBoards->GetRequestedBoard() == mission.GroupName.c_str();
}

// State 2 (refused): the none text and -1 once the service reports the
// failure (1); back to 0 when it is idle without one (0).
int BoardRefused(cNDS_Query* pQuery, const char* pszNone, int32_t& iState) {
  const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  // The failure is tested before idleness, so that a service which is idle with a failure still
  // shows the none text. Idle without one writes nothing and answers 0, and the next prime starts
  // afresh.
  if (pBoards->GetSecondStatus() != 0) {
    pQuery->m_DisplayText = pszNone;
    pQuery->m_Value = -1;
    iState = 0;
    return 1;
  }
  if (pBoards->IsIdle()) iState = 0;
  return 0;
}

}  // namespace

int NDSPRIMER_MissionTitle(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, "");
  if (pMission == nullptr) return 1;
  pQuery->m_TitleToken = "";
  pQuery->m_TitleToken = pMission->Title.c_str();
  return 1;
}

int NDSPRIMER_MissionIndex(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, "0");
  // This replaces the 0 from Begin. A mission id gives its zero-based position, so index 4 gives
  // 3; an id of another type gives its index unchanged. The record need not exist, which is why
  // pMission is not used.
  pQuery->m_Value = pQuery->m_ContextID.GetIndex();
  if (pQuery->m_ContextID.GetType() == kMissionType && pQuery->m_ContextID.GetIndex() != 0) --pQuery->m_Value;
  (void)pMission;
  return 1;
}

int NDSPRIMER_MissionThumbnail(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, "0");
  if (pMission == nullptr) return 1;
  // Set first, so that a mission without a thumbnail, or with one that is not found, shows a blank
  // picture.
  pQuery->SetBlankTexture();
  cRM_System* pResources = cRM_System::GetInstance();
  if (pMission->ThumbnailResource.IsEmpty() || pResources == nullptr) return 1;
  if (const cRM_Resource* pFound =
          pResources->FindResource(pMission->ThumbnailResource.c_str(), cNDS_Query::kTextureType))
    pQuery->SetTexture(pFound->GetID());
  return 1;
}

int NDSPRIMER_CampaignMissionList(cNDS_Query* pQuery) { return MissionList(pQuery, kMissionType_Campaign); }

// Answers 0 with the query untouched, as the other stub primers here do; its row in the table
// still registers the field index.
int NDSPRIMER_MissionStub0030(cNDS_Query* pQuery) {
  (void)pQuery;
  return 0;
}

int NDSPRIMER_MissionZeroCount(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  if (Begin(pQuery, "0") == nullptr) return 1;
  pQuery->m_DisplayText = std::to_string(0).c_str();
  pQuery->m_Value = 0;
  return 1;
}

int NDSPRIMER_MissionStub0032(cNDS_Query* pQuery) {
  (void)pQuery;
  return 0;
}

int NDSPRIMER_MissionBriefing(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, " ");
  if (pMission == nullptr) return 1;
  // The briefing is a text token, and going through SetTokenText puts the player's creature names
  // into it.
  SetTokenText(pQuery, pMission->Briefing.c_str());
  return 1;
}

int NDSPRIMER_TrainingMedalTime(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, "00:00.00");
  if (pMission == nullptr) return 1;
  float fSeconds = 0.0f;
  // A failed read leaves the default "00:00.00" and value 0, and still answers 1.
  if (SaveGameHelper::GetTrainingMedalTime(PlayerGamerCode(), MissionNumber(*pMission), fSeconds) < 0) return 1;
  XString strTime;
  // The time stays a float here, so the fraction is kept: 83.25 seconds go in as 83250
  // milliseconds.
  StringFormatHelper::FormatTime(fSeconds * 1000.0f, strTime, 2);
  pQuery->m_DisplayText = strTime.c_str();
  // The value is cut to whole seconds, 83.25 giving 83. The range is tested before the cast, which
  // is undefined for a float that does not fit; negative, huge and NaN times give 0.
  pQuery->m_Value = fSeconds >= 0.0f && fSeconds < 2.0e9f ? static_cast<int32_t>(fSeconds) : 0;
  return 1;
}

int NDSPRIMER_MissionLeaderboardBestTime(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, kNoTime);
  if (pMission == nullptr) return 1;
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // StartBoardRequest, BoardAnswered and BoardRefused use both services without a test of their
  // own, so this one has to come before the switch.
  if (pBoards == nullptr || pCache == nullptr) return 0;
  // The state lives in the cache because it must last from one prime to the next: 0 is no request,
  // 1 pending, 2 refused. The rank field keeps a separate one.
  int32_t iState = pCache->GetMissionTimeRequest();
  int iAnswer = 0;
  switch (iState) {
    case 0: iAnswer = StartBoardRequest(pQuery, *pMission, "All", iState); break;
    case 1:
      if (!BoardAnswered(pQuery, *pMission, false, iState)) break;
      // The first entry of the board is shown as the best time; when there is none, the no-time
      // text and -1 are given.
      if (const NetLeaderboards::Entry* pBest = pBoards->GetEntry(0)) {
        XString strTime;
        // The score is passed on unscaled, so it is in milliseconds, while the medal times are in
        // seconds. A negative score shows as time 0, but the value below keeps the raw score.
        StringFormatHelper::FormatTime(static_cast<uint32_t>(pBest->iScore > 0 ? pBest->iScore : 0), strTime, 2);
        pQuery->m_DisplayText = strTime.c_str();
        pQuery->m_Value = pBest->iScore;
      } else {
        pQuery->m_DisplayText = kNoTime;
        pQuery->m_Value = -1;
      }
      iAnswer = 1;
      break;
    case 2: iAnswer = BoardRefused(pQuery, kNoTime, iState); break;
    default: break;
  }
  // Written back on each way out of the switch, also when the answer is 0; otherwise a request
  // just started would be forgotten and its answer never read.
  pCache->SetMissionTimeRequest(iState);
  return iAnswer;
}

int NDSPRIMER_MissionGoldTime(cNDS_Query* pQuery) { return MedalTimeField(pQuery, kGold); }

int NDSPRIMER_MissionSilverTime(cNDS_Query* pQuery) { return MedalTimeField(pQuery, kSilver); }

int NDSPRIMER_MissionBronzeTime(cNDS_Query* pQuery) { return MedalTimeField(pQuery, kBronze); }

int NDSPRIMER_MissionStub0039(cNDS_Query* pQuery) {
  (void)pQuery;
  return 0;
}

int NDSPRIMER_MissionGoalText(cNDS_Query* pQuery) { return GoalText(pQuery, "0", &CampaignStruct::Goal); }

int NDSPRIMER_MissionSubGoal1Text(cNDS_Query* pQuery) { return GoalText(pQuery, " ", &CampaignStruct::SubGoal1); }

int NDSPRIMER_MissionStub008D(cNDS_Query* pQuery) {
  (void)pQuery;
  return 0;
}

int NDSPRIMER_TrainingMissionList(cNDS_Query* pQuery) { return MissionList(pQuery, kMissionType_Training); }

int NDSPRIMER_ChallengeMissionList(cNDS_Query* pQuery) { return MissionList(pQuery, kMissionType_Challenge); }

int NDSPRIMER_MissionSubGoal2Text(cNDS_Query* pQuery) { return GoalText(pQuery, " ", &CampaignStruct::SubGoal2); }

int NDSPRIMER_MissionSubGoal3Text(cNDS_Query* pQuery) { return GoalText(pQuery, " ", &CampaignStruct::SubGoal3); }

int NDSPRIMER_MissionStub00BC(cNDS_Query* pQuery) {
  (void)pQuery;
  return 0;
}

// The same result as NDSPRIMER_MissionSilverTime, under a field index of its own.
int NDSPRIMER_MissionSilverTime2(cNDS_Query* pQuery) { return MedalTimeField(pQuery, kSilver); }

int NDSPRIMER_BronzeMedalPassText(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  // The record is not needed, so the token is set for every context, with or without a mission.
  Begin(pQuery, " ");
  pQuery->m_TitleToken = "FE.BronzeMedal.Pass";
  return 1;
}

int NDSPRIMER_TrainingMedalIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, "0");
  if (pMission == nullptr) return 1;
  pQuery->SetBlankTexture();
  const uint64_t uGamer = PlayerGamerCode();
  uint32_t uDone = 0;
  // The icon stays blank unless the save can be read and gives exactly 1 for this training
  // mission.
  if (SaveGameHelper::GetTrainingCompleted(uGamer, MissionNumber(*pMission), uDone) < 0 || uDone != 1) return 1;
  float fTime = 0.0f;
  if (SaveGameHelper::GetTrainingMedalTime(uGamer, MissionNumber(*pMission), fTime) < 0) return 1;
  const auto bound = [](int32_t iSeconds) { return static_cast<float>(static_cast<uint32_t>(iSeconds)); };
  // Tested from the fastest bound to the slowest, so the first match is the best medal: with
  // bounds 30, 45 and 60, a time of 30 gives gold, 40 silver and 50 bronze. A time of 70 matches
  // none and stays blank.
  if (fTime <= bound(pMission->MedalTimes.Gold))
    pQuery->SetTexture(XID(cNDS_Query::kTextureType, kGoldTexture));
  else if (fTime <= bound(pMission->MedalTimes.Silver))
    pQuery->SetTexture(XID(cNDS_Query::kTextureType, kSilverTexture));
  else if (fTime < bound(pMission->MedalTimes.Bronze))
    pQuery->SetTexture(XID(cNDS_Query::kTextureType, kBronzeTexture));
  return 1;
}

int NDSPRIMER_MissionLeaderboardRank(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, " ");
  if (pMission == nullptr) return 1;
  NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pBoards == nullptr || pCache == nullptr) return 0;
  int32_t iState = pCache->GetMissionScoreRequest();
  int iAnswer = 0;
  switch (iState) {
    case 0: iAnswer = StartBoardRequest(pQuery, *pMission, "MyScore", iState); break;
    case 1: {
      // Unlike the best time field, this one asks for the busy text while its request is pending.
      if (!BoardAnswered(pQuery, *pMission, true, iState)) break;
      // The row is looked up by the player's own gamer code and not by position. When it is found,
      // its rank becomes the text and the value stays 0; without a row the value is -1.
      if (const NetLeaderboards::Entry* pMine = pBoards->FindRow(PlayerGamerCode())) {
        pQuery->m_DisplayText = std::to_string(pMine->iRank).c_str();
      } else {
        pQuery->m_DisplayText = kNoRank;
        pQuery->m_Value = -1;
      }
      iAnswer = 1;
      break;
    }
    case 2: iAnswer = BoardRefused(pQuery, kNoRank, iState); break;
    // An unexpected state goes back to 0, so that the next prime can start a request again.
    default: iState = 0; break;
  }
  pCache->SetMissionScoreRequest(iState);
  return iAnswer;
}

int NDSPRIMER_CampaignCompletedIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, "0");
  if (pMission == nullptr) return 1;
  pQuery->SetBlankTexture();
  uint32_t uDone = 0;
  // A failed read is treated like a mission not completed: the blank picture set above stays.
  if (SaveGameHelper::GetCampaignCompleted(PlayerGamerCode(), MissionNumber(*pMission), uDone) >= 0 && uDone == 1)
    pQuery->SetTexture(XID(cNDS_Query::kTextureType, kCampaignCompletedTexture));
  return 1;
}

int NDSPRIMER_MissionBlankIcon(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  Begin(pQuery, "0");
  pQuery->SetBlankTexture();
  return 1;
}

int NDSPRIMER_CurrentMission(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Without a cache the result is the id made from 0. The query's text and value are not touched.
  pQuery->m_ResultID = XID::FromU32(pCache != nullptr ? pCache->GetCurrentMissionID() : 0u);
  return 1;
}

int NDSPRIMER_MissionHat(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 0;
  const CampaignStruct* pMission = Begin(pQuery, "0");
  // Cleared before the tests, so that a mission without a hat, or with a scene that is not found,
  // leaves no scene id in the query.
  pQuery->m_TextureParam = 0;
  if (pMission == nullptr || pMission->Hat.IsEmpty()) return 1;
  cRM_System* pResources = cRM_System::GetInstance();
  if (pResources == nullptr) return 1;
  // The record holds the bare name: a hat "Cap" is looked up as "Cap.xDesc" among the scene
  // resources.
  const std::string strScene = std::string(pMission->Hat.c_str()) + ".xDesc";
  if (const cRM_Resource* pFound = pResources->FindResource(strScene.c_str(), kSceneType)) {
    // The field carries the whole id packed into 32 bits, not just its index.
    pQuery->m_TextureParam = static_cast<int32_t>(pFound->GetID().ToU32());
    pQuery->m_TextureName2 = "Heads";
  }
  return 1;
}

int NDSPRIMER_BonusMissionList(cNDS_Query* pQuery) { return MissionList(pQuery, kMissionType_Bonus); }

// A primer is reached through its row here, so a new one needs both its function and a row with
// its field index.
const NDS_PrimerRow kPrimers[31] = {
    {&NDSPRIMER_MissionTitle, kFieldMissionTitle},
    {&NDSPRIMER_MissionIndex, kFieldMissionIndex},
    {&NDSPRIMER_MissionThumbnail, kFieldMissionThumbnail},
    {&NDSPRIMER_CampaignMissionList, kFieldCampaignMissionList},
    {&NDSPRIMER_MissionStub0030, kFieldMissionStub0030},
    {&NDSPRIMER_MissionZeroCount, kFieldMissionZeroCount},
    {&NDSPRIMER_MissionStub0032, kFieldMissionStub0032},
    {&NDSPRIMER_MissionBriefing, kFieldMissionBriefing},
    {&NDSPRIMER_TrainingMedalTime, kFieldTrainingMedalTime},
    {&NDSPRIMER_MissionLeaderboardBestTime, kFieldMissionLeaderboardBestTime},
    {&NDSPRIMER_MissionGoldTime, kFieldMissionGoldTime},
    {&NDSPRIMER_MissionSilverTime, kFieldMissionSilverTime},
    {&NDSPRIMER_MissionBronzeTime, kFieldMissionBronzeTime},
    {&NDSPRIMER_MissionStub0039, kFieldMissionStub0039},
    {&NDSPRIMER_MissionGoalText, kFieldMissionGoalText},
    {&NDSPRIMER_MissionSubGoal1Text, kFieldMissionSubGoal1Text},
    {&NDSPRIMER_MissionStub008D, kFieldMissionStub008D},
    {&NDSPRIMER_TrainingMissionList, kFieldTrainingMissionList},
    {&NDSPRIMER_ChallengeMissionList, kFieldChallengeMissionList},
    {&NDSPRIMER_MissionSubGoal2Text, kFieldMissionSubGoal2Text},
    {&NDSPRIMER_MissionSubGoal3Text, kFieldMissionSubGoal3Text},
    {&NDSPRIMER_MissionStub00BC, kFieldMissionStub00BC},
    {&NDSPRIMER_MissionSilverTime2, kFieldMissionSilverTime2},
    {&NDSPRIMER_BronzeMedalPassText, kFieldBronzeMedalPassText},
    {&NDSPRIMER_TrainingMedalIcon, kFieldTrainingMedalIcon},
    {&NDSPRIMER_MissionLeaderboardRank, kFieldMissionLeaderboardRank},
    {&NDSPRIMER_CampaignCompletedIcon, kFieldCampaignCompletedIcon},
    {&NDSPRIMER_MissionBlankIcon, kFieldMissionBlankIcon},
    {&NDSPRIMER_CurrentMission, kFieldCurrentMission},
    {&NDSPRIMER_MissionHat, kFieldMissionHat},
    {&NDSPRIMER_BonusMissionList, kFieldBonusMissionList},
};

bool __RegisterInterface(cVI2_CBRegistry& reg) {
  NDS_RegisterPrimers(reg, kPrimers);
  return true;
}

}  // namespace NDSInterface_mission
