/*
 * Answers the UI's activator questions: each callback looks at one piece of game, profile or
 * network state and returns 1 for active and 0 for not, with a few exceptions noted where they
 * occur. The question's subject comes either from the id passed in or from the caller's own
 * data-binding context, and the two are not interchangeable. Small helpers check the id's type and
 * turn its one-based index into a zero-based slot. The table at the end ties each callback to its
 * ids, and __RegisterInterface hands it to the registry.
 */
#include "game/uicallbacks/UICallbacks_ALL_ACTIVATOR.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/eventsystem/ES_EntityManager.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_RFlowProcessor.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "game/app/GameOptions.h"
#include "game/equipment/CraftingMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetChat.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/NewsMan.h"
#include "game/netplay/Platform.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/ProgressTracking.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGame.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/NDS_PanelEquip.h"
#include "game/uicallbacks/UICB_RegisterRows.h"
#include "game/uicallbacks/UICB_LobbyVoice.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

namespace UICBInterface_ALL_ACTIVATOR {

namespace {
// Context id types the activators tell apart (the toolkit's registered
// numbers).
constexpr uint16_t kType_Mission = 13004;
constexpr uint16_t kType_GamerId = 13017;
constexpr uint16_t kType_OfflineLobbyUser = 13026;
constexpr uint16_t kType_LeaderboardEntry = 13027;
constexpr uint16_t kType_UserProfile = 13034;
constexpr uint16_t kType_Reward = 13037;
constexpr uint16_t kType_RewardType = 13038;
constexpr uint16_t kType_NewsArticle = 13039;
constexpr uint16_t kType_Rival = 13041;

// The caller's own context (its data-binding context id).
XID ContextOf(const cVI2_2DP* pCaller) { return XID::FromU32(pCaller->GetNDSGlobalContext()); }
// Tests validity before the type, so an invalid id never matches any type.
bool IsOfType(const XID& id, uint16_t uType) { return id.IsValid() && id.GetType() == uType; }
// Index - 1 of a valid id: the zero-based slot, team or entry number.
uint32_t SlotOf(const XID& id) { return id.GetIndex() - 1u; }

// The mission record of a mission id, null when there is none.
const CampaignStruct* MissionOf(const XID& id) {
  if (!IsOfType(id, kType_Mission)) return nullptr;
  const RGCampaign* pMissions = RGCampaign::GetController();
  // An index of 0 makes SlotOf wrap round to 0xFFFFFFFF, which this bounds test rejects together
  // with slots past the end.
  if (!pMissions || SlotOf(id) >= pMissions->GetCount()) return nullptr;
  // Points into the controller's own list, so it is meant for use within the call and not for
  // keeping.
  return &pMissions->m_List[SlotOf(id)].record;
}

// The milestone a goal text names is complete; false without the
// milestones, for an empty text or an unknown name.
bool IsGoalComplete(const XString& goal) {
  const MilestoneMan* pMilestones = MilestoneMan::GetInstance();
  if (!pMilestones || goal.IsEmpty()) return false;
  const int32_t iMilestone = pMilestones->FindMilestone(goal.c_str());
  // The lookup gives a negative number for an unknown name. It is tested before the cast, which
  // would turn it into a huge index.
  return iMilestone >= 0 && pMilestones->IsMilestoneComplete(static_cast<uint32_t>(iMilestone));
}

// An option that cannot be read equals no value, not even 0. Without the success test, a missing
// option would pass for 0 because uRead starts there.
bool OptionIs(const char* pszPath, uint32_t uValue) {
  uint32_t uRead = 0;
  return SUCCEEDED(GameOptions::GetUint(pszPath, uRead)) && uRead == uValue;
}

// An unreadable option gives 0, which none of the three DemoEvent activators asks for.
uint32_t DemoEvent() {
  uint32_t uEvent = 0;
  if (FAILED(GameOptions::GetUint("?DemoEvent", uEvent))) return 0;
  return uEvent;
}

// Tests for either of two match types. A callback that wants just one passes it twice, as in (2,
// 2).
int MatchTypeIs(cVI2_2DP* pCaller, uint32_t uA, uint32_t uB) {
  if (!pCaller) return 0;
  const uint32_t uType = static_cast<uint32_t>(MatchSpec::GetType());
  return uType == uA || uType == uB ? 1 : 0;
}

// The primary user's sibling (invalid when there is no primary user).
Sibling PrimarySibling() {
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  return uPeep == UserMan::kNoPeep ? Sibling() : UserMan::GetPeepSibling(uPeep);
}

// Medal time test of activators 16 to 18.
int BeatMedalTime(cVI2_2DP* pCaller, float NUI_Cache::*pTime) {
  // The member pointer picks which of the cache's limits is compared, so the three medals share
  // this one test.
  if (!pCaller) return 0;
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!pRound || !pCache || pCache->IsMissionFailed()) return 0;
  // The comparison is strict: with a limit of 60 seconds, 59.9 earns the medal and exactly 60 does
  // not. A failed mission has been turned away above, whatever its time.
  return pRound->GetRoundTime() < pCache->*pTime ? 1 : 0;
}

// Activators 24 to 26: the text of button 1, 2 or 3 of dialog 1 or 2 is not
// empty. A dialog's scene hides the plates of the buttons its dialog lacks
// with them: the title and the body a dialog always has.
int DialogHasText(cVI2_2DP* pCaller, std::string cVI2_RFlowDialog::*pText) {
  if (!pCaller) return 0;
  // The dialog is looked up by both the caller's context and the caller, and if no shown dialog
  // fits the answer is 0.
  const cVI2_RFlowDialog* pDialog = gRFlowSystem.FindShownDialog(ContextOf(pCaller), pCaller);
  if (!pDialog) return 0;
  return (pDialog->*pText).empty() ? 0 : 1;
}

// Activators 40 to 42: the variation count of the recipe of the caller's
// equipment (of the equipment it is a crafted variant of).
int RecipeVariationsAre(cVI2_2DP* pCaller, uint32_t uCount) {
  if (!pCaller) return 0;
  const CraftingMan* pCrafting = CraftingMan::GetInstance();
  const XID context = ContextOf(pCaller);
  if (!pCrafting || !IsOfType(context, ES_Types::GAME_EQUIP)) return 0;
  int32_t iEquip = static_cast<int32_t>(SlotOf(context));
  if (iEquip >= EquipEnum::kEquip_Max) return 0;
  // A crafted variant is swapped for the equipment it derives from, so the variant and its base
  // give the same answer.
  if (EquipEnum::IsCraftedVariant(iEquip)) iEquip = pCrafting->GetRecipe(iEquip).GetVariationOf();
  // The index may have been replaced just above, so its range is checked again, this time with the
  // lower bound too, before the recipe is fetched.
  if (iEquip < 0 || iEquip >= EquipEnum::kEquip_Max) return 0;
  const CraftingRecipe recipe = pCrafting->GetRecipe(iEquip);
  return recipe.GetVariationCount() == uCount ? 1 : 0;
}

// Compares the article's layout number. An id of another type or an article that is not there
// matches no kind.
int NewsKindIs(const XID& id, cVI2_2DP* pCaller, int32_t iKind) {
  if (!pCaller || !IsOfType(id, kType_NewsArticle)) return 0;
  const NewsMan* pNews = NewsMan::GetInstance();
  const NewsMan::Article* pArticle = pNews ? pNews->GetArticle(SlotOf(id)) : nullptr;
  return pArticle && pArticle->iLayout == iKind ? 1 : 0;
}

// The byte number is used as an index without a check, so it must lie within the request. The
// callbacks here pass the fixed numbers 0, 1, 2, 4, 8 and 9.
int QuickMatchByte(cVI2_2DP* pCaller, uint32_t uByte) {
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  return pCaller && pNetSetup && pNetSetup->GetQuickMatchRequest()[uByte] != 0 ? 1 : 0;
}

// The profile's busy flag, or the manager's own without a profile.
bool IsProfileBusy(const ProfileMan& profiles, const PlayerProfile* pProfile) {
  // An existing profile decides alone: a busy manager does not count while the profile itself is
  // idle.
  return pProfile ? pProfile->IsBusy() : profiles.IsBusy();
}

using UICB_LobbyVoice::IsVoiceMuted;

// Asks the platform's session directly, whereas several activators below use
// NetSetup::IsSessionActive. The two are separate questions and should not be swapped without a
// look at both.
bool IsActiveSession() { return Platform::GetConfab().IsActive(); }
}  // namespace

// --- match results, missions and lobby

int UICallback_HasValidId(const XID& id, cVI2_2DP* pCaller) { return pCaller && id.IsValid() ? 1 : 0; }

// A team leads only if it alone has the highest health. With 100, 80 and 60 the first team gets 1,
// while with 100, 80 and 100 the count of leaders reaches 2 and nobody does.
int UICallback_IsLeadingTeam(const XID& id, cVI2_2DP* pCaller) {
  if (!pCaller || !IsOfType(id, ES_Types::GAME_TEAM)) return 0;
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  if (!pRound || uTeams == 0 || SlotOf(id) >= uTeams) return 0;
  int32_t iHighest = 0;
  uint32_t uLeaders = 0;
  for (uint32_t uTeam = 0; uTeam < uTeams; ++uTeam) {
    const int32_t iHealth = pRound->GetTeamHealth(static_cast<int32_t>(uTeam));
    if (iHealth > iHighest) {
      iHighest = iHealth;
      // A new highest value starts the count afresh. The test below then counts this team itself,
      // so the count becomes 1.
      uLeaders = 0;
    }
    if (iHealth == iHighest) ++uLeaders;
  }
  // With all teams at 0 health the highest value never leaves 0, and nobody is shown as leading.
  if (iHighest == 0 || uLeaders != 1) return 0;
  return pRound->GetTeamHealth(static_cast<int32_t>(SlotOf(id))) == iHighest ? 1 : 0;
}

int UICallback_IsHotSeatTime(const XID&, cVI2_2DP* pCaller) {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  return pCaller && pTurn && pTurn->IsInHotSeatTime() ? 1 : 0;
}

int UICallback_IsLanguage0(const XID&, cVI2_2DP* pCaller) {
  // An unreadable language option gives 0 here as well, so this does not act as a default
  // language.
  return pCaller && OptionIs("?GameLanguage", 0) ? 1 : 0;
}
int UICallback_IsLanguage4(const XID&, cVI2_2DP* pCaller) {
  return pCaller && OptionIs("?GameLanguage", 4) ? 1 : 0;
}

int UICallback_TeamNotRanked3(const XID& id, cVI2_2DP* pCaller) {
  if (!pCaller || !IsOfType(id, ES_Types::GAME_TEAM)) return 0;
  const BaseRoundStats* pRound = BaseRoundStats::GetInstance();
  // Without round statistics the answer is 0, although the team is then not known to be ranked
  // third either.
  return pRound && pRound->GetTeamRanking(static_cast<int32_t>(SlotOf(id))) != 3 ? 1 : 0;
}

// Reads the mission from the caller's context and leaves the id passed in unused, as the sub goal
// callbacks do.
int UICallback_MissionGoalDone(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const XID context = ContextOf(pCaller);
  const CampaignStruct* pMission = MissionOf(context);
  if (!pMission) return 0;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // A milestone may have been completed on an earlier run. If this mission is the current one and
  // has just failed, its main goal still shows as not done. Other missions are not affected.
  if (pCache && pCache->GetCurrentMissionID() == context.ToU32() && pCache->IsMissionFailed()) return 0;
  return IsGoalComplete(pMission->Goal) ? 1 : 0;
}

// The three sub goal tests go by the milestones alone, so a sub goal stays done even when the
// current mission has failed.
int UICallback_MissionSubGoal1Done(const XID&, cVI2_2DP* pCaller) {
  const CampaignStruct* pMission = pCaller ? MissionOf(ContextOf(pCaller)) : nullptr;
  return pMission && IsGoalComplete(pMission->SubGoal1) ? 1 : 0;
}
int UICallback_MissionSubGoal2Done(const XID&, cVI2_2DP* pCaller) {
  const CampaignStruct* pMission = pCaller ? MissionOf(ContextOf(pCaller)) : nullptr;
  return pMission && IsGoalComplete(pMission->SubGoal2) ? 1 : 0;
}
int UICallback_MissionSubGoal3Done(const XID&, cVI2_2DP* pCaller) {
  const CampaignStruct* pMission = pCaller ? MissionOf(ContextOf(pCaller)) : nullptr;
  return pMission && IsGoalComplete(pMission->SubGoal3) ? 1 : 0;
}

// Answers with the registry's own code instead of 0 or 1. The callback still has its row in the
// table, as the other unimplemented ones do.
int UICallback_Activator11(const XID&, cVI2_2DP*) { return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED; }

// The type numbers are compared as they stand. MatchTypeIs also answers 0 without a caller, so
// these four need no test of their own.
int UICallback_IsMatchType2(const XID&, cVI2_2DP* pCaller) { return MatchTypeIs(pCaller, 2, 2); }
int UICallback_IsMatchType1(const XID&, cVI2_2DP* pCaller) { return MatchTypeIs(pCaller, 1, 1); }
int UICallback_IsMatchType3Or4(const XID&, cVI2_2DP* pCaller) { return MatchTypeIs(pCaller, 3, 4); }
int UICallback_IsMatchType0(const XID&, cVI2_2DP* pCaller) { return MatchTypeIs(pCaller, 0, 0); }

int UICallback_IsMissionFailed(const XID&, cVI2_2DP* pCaller) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  return pCaller && pCache && pCache->IsMissionFailed() ? 1 : 0;
}

int UICallback_BeatGoldTime(const XID&, cVI2_2DP* pCaller) {
  return BeatMedalTime(pCaller, &NUI_Cache::m_GoldTime);
}
int UICallback_BeatSilverTime(const XID&, cVI2_2DP* pCaller) {
  return BeatMedalTime(pCaller, &NUI_Cache::m_SilverTime);
}
int UICallback_BeatBronzeTime(const XID&, cVI2_2DP* pCaller) {
  return BeatMedalTime(pCaller, &NUI_Cache::m_BronzeTime);
}

// Takes the mission from the id passed in, unlike the goal callbacks, which use the caller's
// context.
int UICallback_MissionMovieWatched(const XID& id, cVI2_2DP* pCaller) {
  const CampaignStruct* pMission = pCaller ? MissionOf(id) : nullptr;
  // A movie value of 0xFFFFFFFF answers no before the save is asked at all.
  if (!pMission || pMission->Movie == 0xFFFFFFFFu) return 0;
  const Sibling sibling = PrimarySibling();
  // Starts as false and counts only if the read succeeds, so a save that cannot be read means not
  // watched.
  bool bWatched = false;
  return sibling.IsValid() &&
                 SUCCEEDED(
                     SaveGameHelper::GetWatchedFMV(sibling.GetGamerCode(), pMission->Movie, bWatched)) &&
                 bWatched
             ? 1
             : 0;
}

// Waits for the crafting manager's per-team readiness tests, which it does
// not have yet: answers as without the service.
int UICallback_TeamCanCraft(const XID&, cVI2_2DP*) { return 0; }

int UICallback_IsSessionMaster(const XID&, cVI2_2DP* pCaller) {
  // IsSessionMaster is static and would run without an instance, so the instance is tested first.
  return pCaller && NetSetup::GetInstance() && NetSetup::IsSessionMaster() ? 1 : 0;
}

// Goes by the caller's context. LobbySlotNotFlagged asks the same flag the other way round, but
// for the id passed in.
int UICallback_LobbySlotFlag(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  const XID context = ContextOf(pCaller);
  if (!pNetSetup || !IsOfType(context, kType_GamerId)) return 0;
  return pNetSetup->GetLobbySlotFlag(static_cast<int32_t>(SlotOf(context))) ? 1 : 0;
}

// Waits for the list's first-shown entry, which the list item does not
// keep yet: answers as without the service.
int UICallback_IsSelectedListEntry(const XID&, cVI2_2DP*) { return 0; }

int UICallback_DialogHasText1(const XID&, cVI2_2DP* pCaller) {
  return DialogHasText(pCaller, &cVI2_RFlowDialog::button1);
}
int UICallback_DialogHasText2(const XID&, cVI2_2DP* pCaller) {
  return DialogHasText(pCaller, &cVI2_RFlowDialog::button2);
}
int UICallback_DialogHasText3(const XID&, cVI2_2DP* pCaller) {
  return DialogHasText(pCaller, &cVI2_RFlowDialog::button3);
}

int UICallback_SessionActive(const XID&, cVI2_2DP* pCaller) {
  return pCaller && NetSetup::IsSessionActive() ? 1 : 0;
}

// A local lobby row (its player's context) whose seat holds a computer
// player; a person's row, an empty seat and any row while an online session
// is on answer no.
int UICallback_IsComputerLobbyPlayer(const XID& id, cVI2_2DP* pCaller) {
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  if (!pCaller || !pNetSetup || NetSetup::IsSessionActive()) return 0;
  // The index 0 is turned away by name, since SlotOf would wrap it to a huge slot number.
  if (!IsOfType(id, kType_OfflineLobbyUser) || id.GetIndex() == 0) return 0;
  const NetSetup::LobbyPlayer* pPlayer = pNetSetup->GetLobbyPlayer(SlotOf(id));
  return pPlayer && pPlayer->bIsComputer ? 1 : 0;
}

int UICallback_ReadyCountdownDone(const XID&, cVI2_2DP*) {
  // The caller is not looked at here, so the answer is the same with or without one.
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  return pNetSetup && pNetSetup->IsReadyCountdownDone() ? 1 : 0;
}

int UICallback_IsRivalReady(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  const XID context = ContextOf(pCaller);
  // Any valid context is accepted, whatever its type. Its index alone names the rival.
  if (!pNetSetup || !context.IsValid()) return 0;
  return pNetSetup->IsRivalReady(SlotOf(context)) ? 1 : 0;
}

int UICallback_NetBusy(const XID&, cVI2_2DP* pCaller) {
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  return pCaller && pNetSetup && pNetSetup->IsBusy() ? 1 : 0;
}

int UICallback_DataParentEmpty(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  // Starts at the caller's parent, so a data list on the caller itself is not considered.
  for (cVI2_2DP* pParent = pCaller->GetParent(); pParent; pParent = pParent->GetParent()) {
    const cNDS_Store* pEntries = pParent->GetDataList();
    if (!pEntries) continue;
    if (!pParent->IsActiveWithParents()) return 0;
    // The nearest ancestor with a data list decides, and the walk goes no further. If that
    // ancestor or one of its parents is inactive the answer is 0, even for an empty list.
    return pEntries->GetCount() == 0 ? 1 : 0;
  }
  return 0;
}

int UICallback_SlotVoiceActive(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  const XID context = ContextOf(pCaller);
  if (!pNetSetup || !context.IsValid()) return 0;
  const uint32_t uSlot = SlotOf(context);
  // Muting wins: a muted slot answers 0 whatever its voice flag says.
  return !IsVoiceMuted(*pNetSetup, uSlot) && pNetSetup->GetSlotVoiceFlag(static_cast<int32_t>(uSlot)) ? 1 : 0;
}

int UICallback_IsMissionLocked(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  bool bUnlockLevels = false;
  // If the option can be read, it decides for every mission alone: true unlocks them all, false
  // locks them all, and the mission's own requirement is not consulted.
  if (SUCCEEDED(GameOptions::GetBool("?UnlockLevels", bUnlockLevels))) return bUnlockLevels ? 0 : 1;
  const CampaignStruct* pMission = MissionOf(ContextOf(pCaller));
  // An unknown mission and one without a requirement both count as not locked.
  if (!pMission || pMission->Req.IsEmpty()) return 0;
  // The requirement is met as soon as anyone has completed it, not just the primary user.
  return ProgressTracking::IsCompleteForAnyone(ProgressTracking::GetCriteriaIndex(pMission->Req)) ? 0 : 1;
}

int UICallback_IsPlayerScheme(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const Scheme current = SchemeMan::GetCurrentScheme();
  if (!current.IsValid()) return 0;
  // The current scheme is looked up again by its name, because IsPlayerScheme wants the index in
  // the scheme list. A name not found there answers 0.
  const int32_t iScheme = SchemeMan::FindScheme(current.GetName().c_str());
  return iScheme >= 0 && SchemeMan::IsPlayerScheme(static_cast<uint32_t>(iScheme)) ? 1 : 0;
}

// The 35 in the name is the low part of the second id in its table row, 0x23. The other numbered
// names such as NuiValue98, with 0x62, follow the same pattern.
int UICallback_NuiFlag35(const XID&, cVI2_2DP* pCaller) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  return pCaller && pCache && pCache->GetActivatorFlag() ? 1 : 0;
}

int UICallback_LandscapeGeneratorIdle(const XID&, cVI2_2DP* pCaller) {
  const WS_RandomGenerator* pGenerator = WS_RandomGenerator::GetInstance();
  if (!pCaller || !pGenerator) return 0;
  const uint8_t uState = pGenerator->GetState();
  // The states 1 and 2 count as busy and every other one as idle. A missing generator was already
  // answered with 0, so 0 does not prove that one is at work.
  return uState != 1 && uState != 2 ? 1 : 0;
}

int UICallback_HasValidContext(const XID&, cVI2_2DP* pCaller) {
  return pCaller && ContextOf(pCaller).IsValid() ? 1 : 0;
}

int UICallback_SessionOptionSet(const XID&, cVI2_2DP* pCaller) {
  // The option flag is asked only while the platform's session is active.
  return pCaller && IsActiveSession() && NetSetup::GetSessionOptionFlag() ? 1 : 0;
}

// This and the next two callbacks ask for a variation count of 2, 1 and 0, so at most one of the
// three is active for a given equipment.
int UICallback_IsCraftedVariantPair(const XID&, cVI2_2DP* pCaller) { return RecipeVariationsAre(pCaller, 2); }

// --- crafting, rewards, news and online state

int UICallback_IsSingleVariantRecipe(const XID&, cVI2_2DP* pCaller) {
  return RecipeVariationsAre(pCaller, 1);
}
int UICallback_IsPlainRecipe(const XID&, cVI2_2DP* pCaller) { return RecipeVariationsAre(pCaller, 0); }

int UICallback_RewardNotInCategory124(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const XID context = ContextOf(pCaller);
  if (!context.IsValid()) return 0;
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  // Without a rewards manager a valid context answers 1, where most similar tests would turn the
  // missing service into 0.
  return !pRewards || pRewards->IsRewardOutsideCategory124(SlotOf(context)) ? 1 : 0;
}

int UICallback_HasCraftedWeapon(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const XID context = ContextOf(pCaller);
  const Sibling sibling = PrimarySibling();
  if (!IsOfType(context, ES_Types::GAME_EQUIP) || !sibling.IsValid()) return 0;
  const QebScript::Datum* pSection = SaveGame::GetUserDatum(sibling.GetGamerCode(), "CraftedWeaponCount");
  if (!pSection) return 0;
  char szKey[16];
  // The key is an "e" and the zero-based equipment number: a context of index 13 reads "e12". The
  // longest key takes 12 bytes with its terminator.
  std::snprintf(szKey, sizeof(szKey), "e%u", SlotOf(context));
  int32_t iCount = 0;
  // The count must both be readable and differ from 0, so equipment without an entry in the
  // section counts as never crafted.
  return SUCCEEDED(QebScript::ToNumber(pSection, szKey, iCount)) && iCount != 0 ? 1 : 0;
}

int UICallback_IsRewardUnlocked(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const XID context = ContextOf(pCaller);
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  // The type is tested before SlotOf is used, so an id of another kind cannot be taken for a
  // reward number.
  return pRewards && IsOfType(context, kType_Reward) && pRewards->IsRewardUnlocked(SlotOf(context)) ? 1 : 0;
}

int UICallback_IsRewardOrTypeSeen(const XID& id, cVI2_2DP* pCaller) {
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  if (!pCaller || !id.IsValid() || !pRewards) return 0;
  if (id.GetType() == kType_Reward) return pRewards->IsRewardSeen(SlotOf(id)) ? 1 : 0;
  if (id.GetType() == kType_RewardType)
    return SlotOf(id) <= 8 && pRewards->HasUnseenRewardInCategory(SlotOf(id)) ? 1 : 0;
  return 0;
}

int UICallback_HasUnseenReward(const XID&, cVI2_2DP* pCaller) {
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  return pCaller && pRewards && pRewards->HasUnseenReward() ? 1 : 0;
}

int UICallback_IsDismantleFocused(const XID&, cVI2_2DP* pCaller) {
  return pCaller && g_bDismantleSelected ? 1 : 0;
}

int UICallback_RankComparisonIs1(const XID&, cVI2_2DP* pCaller) {
  const NetRank* pRank = NetRank::GetInstance();
  if (!pCaller || !pRank) return 0;
  return pRank->CompareRankLevels(NetRank::GetPlacement(false), NetRank::GetPlacement(true)) == 1 ? 1 : 0;
}

int UICallback_LobbySlotFlag2(const XID& id, cVI2_2DP* pCaller) {
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  return pCaller && id.IsValid() && pNetSetup &&
                 pNetSetup->GetLobbySlotFlag2(static_cast<int32_t>(SlotOf(id)))
             ? 1
             : 0;
}

// Looks for a platform tag in the item's own name, in any letter case. An item tagged "[pc]" is
// always active here, one tagged "[xbox]" only while the last input came from device kind 3, and
// one without a tag never.
int UICallback_MatchesInputPlatform(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller || !pCaller->GetName()) return 0;
  char szLower[128];
  size_t uLength = 0;
  // Copies at most 127 characters to leave room for the terminator, so a tag further along in a
  // longer name is not seen.
  for (const char* p = pCaller->GetName(); *p && uLength + 1 < sizeof(szLower); ++p)
    szLower[uLength++] = (*p >= 'A' && *p <= 'Z') ? static_cast<char>(*p - 'A' + 'a') : *p;
  szLower[uLength] = '\0';
  // Tested first, so a name that carries both tags is active whatever device was used last.
  if (std::strstr(szLower, "[pc]")) return 1;
  return std::strstr(szLower, "[xbox]") && RawInputTranslator::GetLastDeviceKind() == 3 ? 1 : 0;
}

int UICallback_IsCallerSceneOnTop(const XID&, cVI2_2DP* pCaller) {
  const cVI2_RFlowScene* pFlow = pCaller ? UICB_SceneSupport::FlowSceneOf(pCaller) : nullptr;
  // The flow scene the caller belongs to is compared with the processor's current one. A caller
  // without a flow scene is never on top.
  return pFlow && gRFlowSystem.GetProcessor().IsCurrentScene(pFlow) ? 1 : 0;
}

int UICallback_IsOnlineType0Match(const XID&, cVI2_2DP* pCaller) {
  return MatchTypeIs(pCaller, 0, 0) && NetSetup::IsSessionActive() ? 1 : 0;
}

int UICallback_IsVoiceActive(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  const XID context = ContextOf(pCaller);
  if (!pNetSetup || !context.IsValid()) return 0;
  if (context.GetType() != kType_Rival) return IsVoiceMuted(*pNetSetup, SlotOf(context)) ? 1 : 0;
  // The rivals are read into a list kept between calls.
  static std::vector<QebPlatform::Rival> s_Rivals;
  // The list is static and shared by all calls, so the reference taken from it below is good only
  // until it is filled again.
  Platform::GetConfab().GetRivals(s_Rivals);
  if (SlotOf(context) >= s_Rivals.size()) return 1;
  const QebPlatform::Rival& rival = s_Rivals[SlotOf(context)];
  return rival.IsValid() && rival.IsTalking() ? 1 : 0;
}

int UICallback_IsAiTurn(const XID&, cVI2_2DP* pCaller) {
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // Whether the match is online is not asked, so this covers the computer's turns in both cases.
  return pCaller && pTurn && MatchSpec::IsAITeam(pTurn->GetCurrentTeamIndex()) ? 1 : 0;
}

int UICallback_IsPrivateLobby(const XID& id, cVI2_2DP* pCaller) {
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  return pCaller && id.IsValid() && pNetSetup && pNetSetup->IsPrivate() ? 1 : 0;
}

// The five kinds test the same layout number, so at most one of them is active for an article.
int UICallback_NewsKind1(const XID& id, cVI2_2DP* pCaller) { return NewsKindIs(id, pCaller, 1); }
int UICallback_NewsKind2(const XID& id, cVI2_2DP* pCaller) { return NewsKindIs(id, pCaller, 2); }
int UICallback_NewsKind3(const XID& id, cVI2_2DP* pCaller) { return NewsKindIs(id, pCaller, 3); }
int UICallback_NewsKind4(const XID& id, cVI2_2DP* pCaller) { return NewsKindIs(id, pCaller, 4); }
int UICallback_NewsKind5(const XID& id, cVI2_2DP* pCaller) { return NewsKindIs(id, pCaller, 5); }

int UICallback_LeaderboardBusy(const XID&, cVI2_2DP* pCaller) {
  const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  // A missing leaderboard service counts as not busy.
  return pCaller && pBoards && !pBoards->IsIdle() ? 1 : 0;
}

int UICallback_Activator63(const XID&, cVI2_2DP*) { return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED; }

// Works through the cases in order: placement, then an offline match, then an online one. The
// first case that applies decides.
int UICallback_IsOthersTurn(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // During placement the answer is 1 for everybody, online or offline, before anyone's turn is
  // considered.
  if (pTurn && pTurn->IsInPlacement()) return 1;
  // Offline, only a computer team counts as another player. A second person on the same device
  // does not.
  if (!IsActiveSession()) return pTurn && MatchSpec::IsAITeam(pTurn->GetCurrentTeamIndex()) ? 1 : 0;
  if (!NetGame::IsTurnRivalLocal()) return 1;
  // The turn belongs to this device. It still counts as another's while the player is not in
  // control, except in hot seat time, where the local player is only waiting to take over.
  return pTurn && !pTurn->IsPlayerInControl() && !pTurn->IsInHotSeatTime() ? 1 : 0;
}

int UICallback_IsOwnLeaderboardEntry(const XID& id, cVI2_2DP* pCaller) {
  const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  if (!pCaller || !pBoards || !IsOfType(id, kType_LeaderboardEntry)) return 0;
  const NetLeaderboards::Entry* pEntry = pBoards->GetEntry(SlotOf(id));
  const PlayerProfile* pProfile = pProfiles ? pProfiles->GetCurrentProfile() : nullptr;
  // Compares gamer codes, not names. Without a current profile no entry counts as the player's
  // own.
  return pEntry && pProfile && pEntry->uGamerCode == pProfile->GetGamerCode() ? 1 : 0;
}

int UICallback_IsSaving(const XID&, cVI2_2DP* pCaller) {
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  return pCaller && pSaves && !pSaves->IsIdle() ? 1 : 0;
}

int UICallback_Activator68(const XID&, cVI2_2DP*) { return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED; }
int UICallback_Activator69(const XID&, cVI2_2DP*) { return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED; }

int UICallback_FirstStatisticOver100(const XID&, cVI2_2DP* pCaller) {
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  // Strictly more than 100: a value of 100 answers 0 and 101 answers 1. The second statistic is
  // tested the same way.
  return pCaller && pProfiles && pProfiles->GetFirstStatistic() > 100 ? 1 : 0;
}
int UICallback_SecondStatisticOver100(const XID&, cVI2_2DP* pCaller) {
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  return pCaller && pProfiles && pProfiles->GetSecondStatistic() > 100 ? 1 : 0;
}

int UICallback_LeaderboardRequestPending(const XID&, cVI2_2DP* pCaller) {
  const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  // Looks at the first request word only, while OnlineDataBusy takes the second one into account
  // too.
  return pCaller && pBoards && pBoards->GetPendingRequestWord(0) != 0 ? 1 : 0;
}

// --- lobby slots, quick match, profile and settings

int UICallback_CanMasterManageSlot(const XID& id, cVI2_2DP* pCaller) {
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  // Only the session's master can get a yes, and only for a gamer id.
  if (!pCaller || !pNetSetup || id.GetType() != kType_GamerId || !NetSetup::IsSessionMaster()) return 0;
  return pNetSetup->IsSlotFlaggedForMaster(static_cast<int32_t>(id.GetIndex()) - 1) ? 0 : 1;
}

int UICallback_LobbySlotNotFlagged(const XID& id, cVI2_2DP* pCaller) {
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  if (!pCaller || !pNetSetup || id.GetType() != kType_GamerId) return 0;
  // Asks with the id passed in, so the row's owner decides which slot is meant, not the caller's
  // own context.
  return pNetSetup->GetLobbySlotFlag(static_cast<int32_t>(id.GetIndex()) - 1) ? 0 : 1;
}

int UICallback_TeamLimitReached(const XID&, cVI2_2DP* pCaller) {
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  const UserTeamMan* pTeams = UserTeamMan::GetInstance();
  // Without an active primary user no limit is reported, so a 0 means either that there is room or
  // that there is nobody to ask for.
  if (!pCaller || uPeep == UserMan::kNoPeep || !UserMan::IsPeepActive(uPeep) || !pTeams) return 0;
  return pTeams->CanAddTeam(uPeep) ? 0 : 1;
}

int UICallback_SchemeLimitReached(const XID&, cVI2_2DP* pCaller) {
  const PeepIndex uPeep = UserMan::GetPrimaryPeep();
  if (!pCaller || uPeep == UserMan::kNoPeep || !UserMan::IsPeepActive(uPeep)) return 0;
  // The scheme list is asked whether it can take one more, so this callback holds no limit of its
  // own.
  return SchemeMan::CanAddUserScheme(uPeep) ? 0 : 1;
}

int UICallback_ProfileBusy(const XID&, cVI2_2DP* pCaller) {
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  return pCaller && pProfiles && IsProfileBusy(*pProfiles, pProfiles->GetCurrentProfile()) ? 1 : 0;
}

// Never active.
int UICallback_AlwaysInactive78(const XID&, cVI2_2DP*) { return 0; }

int UICallback_ProfileStateIs1(const XID& id, cVI2_2DP* pCaller) {
  if (!pCaller || !id.IsValid()) return 0;
  // The cast is right only because the lookup asks for kType_UserProfile. Another id type would
  // need another class here.
  const auto* pProfile = static_cast<const PlayerProfile*>(id.ResolveSecondary(kType_UserProfile));
  return pProfile && pProfile->GetStateFlag() == 1 ? 1 : 0;
}

int UICallback_LobbySlotEntryFlag(const XID& id, cVI2_2DP* pCaller) {
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  // The index is one-based, so kMaxLobbyPlayers itself is still allowed and names the last entry.
  if (!pCaller || !pNetSetup || !id.IsValid() || id.GetIndex() > NetSetup::kMaxLobbyPlayers) return 0;
  return pNetSetup->GetLobbyState().Players[SlotOf(id)].PlayerFound != 0 ? 1 : 0;
}

// The bytes 4, 8 and 9 stand for the schemes and 0, 1 and 2 for the player counts, as the search
// scene's analytics read them.
int UICallback_QuickMatchByte4(const XID&, cVI2_2DP* pCaller) { return QuickMatchByte(pCaller, 4); }
int UICallback_QuickMatchByte8(const XID&, cVI2_2DP* pCaller) { return QuickMatchByte(pCaller, 8); }
int UICallback_QuickMatchByte9(const XID&, cVI2_2DP* pCaller) { return QuickMatchByte(pCaller, 9); }
int UICallback_QuickMatchByte0(const XID&, cVI2_2DP* pCaller) { return QuickMatchByte(pCaller, 0); }
int UICallback_QuickMatchByte1(const XID&, cVI2_2DP* pCaller) { return QuickMatchByte(pCaller, 1); }
int UICallback_QuickMatchByte2(const XID&, cVI2_2DP* pCaller) { return QuickMatchByte(pCaller, 2); }

int UICallback_SeenControlLayout(const XID&, cVI2_2DP* pCaller) {
  const Sibling sibling = PrimarySibling();
  return pCaller && sibling.IsValid() && SaveGameHelper::GetSeenControlLayoutDialog(sibling.GetGamerCode())
             ? 1
             : 0;
}

int UICallback_IsListedEquipment(const XID& id, cVI2_2DP* pCaller) {
  if (!pCaller || !IsOfType(id, ES_Types::GAME_EQUIP)) return 0;
  const uint32_t uEquip = SlotOf(id);
  if (uEquip == 35 || uEquip == 126) return 0;
  // These are zero-based equipment numbers: the entry 104 matches a context whose index is 105.
  static constexpr uint32_t kListed[] = {104, 99, 108, 113, 112};
  for (const uint32_t uListed : kListed)
    if (uEquip == uListed) return 1;
  return 0;
}

int UICallback_AllMissionGoalsDone(const XID&, cVI2_2DP* pCaller) {
  const CampaignStruct* pMission = pCaller ? MissionOf(ContextOf(pCaller)) : nullptr;
  // Missions of any type other than campaign and bonus are never shown as fully done.
  if (!pMission ||
      (pMission->eMissionType != kMissionType_Campaign && pMission->eMissionType != kMissionType_Bonus))
    return 0;
  // IsGoalComplete would quietly answer false without the manager. The test here makes its absence
  // visible as an assertion.
  if (!MilestoneMan::GetInstance()) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pMilestoneMan != NULL");
    return 0;
  }
  // An empty goal text counts as not complete, so a mission that leaves one of its sub goals empty
  // never answers 1.
  return IsGoalComplete(pMission->Goal) && IsGoalComplete(pMission->SubGoal1) &&
                 IsGoalComplete(pMission->SubGoal2) && IsGoalComplete(pMission->SubGoal3)
             ? 1
             : 0;
}

int UICallback_UserProfileBusy(const XID& id, cVI2_2DP* pCaller) {
  if (!pCaller || !id.IsValid()) return 0;
  // The profile behind the id decides if there is one. Otherwise the manager's own busy flag
  // stands in, as IsProfileBusy does for the current profile.
  if (const auto* pProfile = static_cast<const PlayerProfile*>(id.ResolveSecondary(kType_UserProfile)))
    return pProfile->IsBusy() ? 1 : 0;
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  return pProfiles && pProfiles->IsBusy() ? 1 : 0;
}

int UICallback_DemoEvent1(const XID&, cVI2_2DP* pCaller) { return pCaller && DemoEvent() == 1 ? 1 : 0; }
int UICallback_DemoEvent2(const XID&, cVI2_2DP* pCaller) { return pCaller && DemoEvent() == 2 ? 1 : 0; }
int UICallback_DemoEvent3(const XID&, cVI2_2DP* pCaller) { return pCaller && DemoEvent() == 3 ? 1 : 0; }

int UICallback_SearchFlagSet(const XID&, cVI2_2DP* pCaller) {
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  return pCaller && pNetSetup && pNetSetup->GetSearchFlag() ? 1 : 0;
}

int UICallback_NeedsWelcomeDialog(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const Sibling sibling = PrimarySibling();
  if (!sibling.IsValid()) return 1;
  static_cast<void>(SaveGameHelper::GetSeenControlLayoutDialog(sibling.GetGamerCode()));
  return SaveGameHelper::GetSeenWelcomeDialog(sibling.GetGamerCode()) ? 1 : 0;
}

int UICallback_OnlineDataBusy(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  // Online data is busy for either of two reasons: a profile at work, tested first, or a
  // leaderboard request pending in either word.
  if (pProfiles && IsProfileBusy(*pProfiles, pProfiles->GetCurrentProfile())) return 1;
  const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
  return pBoards && (pBoards->GetPendingRequestWord(0) != 0 || pBoards->GetPendingRequestWord(1) != 0) ? 1
                                                                                                       : 0;
}

int UICallback_IsNetworkGame(const XID&, cVI2_2DP* pCaller) {
  return pCaller && MatchSpec::GetIsNetworkGame() ? 1 : 0;
}

int UICallback_NuiValue98(const XID&, cVI2_2DP* pCaller) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // Passes the cache's value on as it is, so the result is not limited to 0 and 1.
  return pCaller && pCache ? pCache->GetActivatorValue() : 0;
}

int UICallback_SearchStateIs2(const XID&, cVI2_2DP* pCaller) {
  const NetSetup* pNetSetup = NetSetup::GetInstance();
  // Only the search state 2 counts, whereas SearchFlagSet goes by a separate flag.
  return pCaller && pNetSetup && pNetSetup->GetSearchState() == 2 ? 1 : 0;
}

// Never active.
int UICallback_AlwaysInactive100(const XID&, cVI2_2DP*) { return 0; }

int UICallback_HasOption55(const XID&, cVI2_2DP* pCaller) {
  if (!pCaller) return 0;
  NetSetup* pNetSetup = NetSetup::GetInstance();
  if (!pNetSetup) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pNetSetup != NULL");
    return 0;
  }
  // Asking this question has a side effect: it selects option list 0 during a session and 1
  // otherwise, and leaves it selected. Code that reads or sets options afterwards has to select
  // its own list first, as the search scene does with list 2.
  pNetSetup->SetCurrentOptionList(NetSetup::IsSessionActive() ? 0u : 1u);
  return pNetSetup->GetSelectedOptionValue(55) != 0 ? 1 : 0;
}

int UICallback_ChatFlag(const XID&, cVI2_2DP* pCaller) {
  const NetChat* pChat = NetChat::GetInstance();
  return pCaller && pChat && pChat->IsNewMessage2() ? 1 : 0;
}

int UICallback_IsVideoSettingsChanged(const XID&, cVI2_2DP* pCaller) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!pCaller || !pCache) return 0;
  // A changed display setting is enough by itself, so the render manager is asked only for the
  // vertical sync.
  if (pCache->m_bDisplayChanged) return 1;
  const XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  const XDisplaySettings* pSettings = pRender ? pRender->GetCurrentSettings() : nullptr;
  // Without current settings there is nothing to compare with, and the answer is no change.
  if (!pSettings) return 0;
  // The render manager keeps the vertical sync as a number. Reducing it to on or off first keeps a
  // value such as 2 from looking like a change against a plain true.
  const bool bDisplayVSync = pSettings->uVerticalSync != 0;
  return pCache->GetOptions().m_bVSync != bDisplayVSync ? 1 : 0;
}

namespace {
// Each row ties one callback to its two ids. The last id follows the numbering of the activators
// from 0x01 to 0x68 and leaves out 0x43, so a row's position in the table is not always its
// number.
const UICB_RegisterRow<cVI2_CBActivatorFn> kRows[] = {
    {&UICallback_HasValidId, 0x2AFE0003u, 0x2AFD0001u},
    {&UICallback_IsLeadingTeam, 0x2AFE000Au, 0x2AFD0002u},
    {&UICallback_IsHotSeatTime, 0x2AFE000Bu, 0x2AFD0003u},
    {&UICallback_IsLanguage0, 0x2AFE0010u, 0x2AFD0004u},
    {&UICallback_IsLanguage4, 0x2AFE0011u, 0x2AFD0005u},
    {&UICallback_TeamNotRanked3, 0x2AFE0014u, 0x2AFD0006u},
    {&UICallback_MissionGoalDone, 0x2AFE0016u, 0x2AFD0007u},
    {&UICallback_MissionSubGoal1Done, 0x2AFE0017u, 0x2AFD0008u},
    {&UICallback_MissionSubGoal2Done, 0x2AFE0018u, 0x2AFD0009u},
    {&UICallback_MissionSubGoal3Done, 0x2AFE0019u, 0x2AFD000Au},
    {&UICallback_Activator11, 0x2AFE001Au, 0x2AFD000Bu},
    {&UICallback_IsMatchType2, 0x2AFE001Bu, 0x2AFD000Cu},
    {&UICallback_IsMatchType1, 0x2AFE001Cu, 0x2AFD000Du},
    {&UICallback_IsMatchType3Or4, 0x2AFE001Du, 0x2AFD000Eu},
    {&UICallback_IsMissionFailed, 0x2AFE001Eu, 0x2AFD000Fu},
    {&UICallback_BeatGoldTime, 0x2AFE001Fu, 0x2AFD0010u},
    {&UICallback_BeatSilverTime, 0x2AFE0020u, 0x2AFD0011u},
    {&UICallback_BeatBronzeTime, 0x2AFE0021u, 0x2AFD0012u},
    {&UICallback_MissionMovieWatched, 0x2AFE0023u, 0x2AFD0013u},
    {&UICallback_TeamCanCraft, 0x2AFE0025u, 0x2AFD0014u},
    {&UICallback_IsSessionMaster, 0x2AFE0029u, 0x2AFD0015u},
    {&UICallback_LobbySlotFlag, 0x2AFE002Au, 0x2AFD0016u},
    {&UICallback_IsSelectedListEntry, 0x2AFE002Bu, 0x2AFD0017u},
    {&UICallback_DialogHasText1, 0x2AFE002Cu, 0x2AFD0018u},
    {&UICallback_DialogHasText2, 0x2AFE002Du, 0x2AFD0019u},
    {&UICallback_DialogHasText3, 0x2AFE002Eu, 0x2AFD001Au},
    {&UICallback_SessionActive, 0x2AFE0032u, 0x2AFD001Bu},
    {&UICallback_ReadyCountdownDone, 0x2AFE0037u, 0x2AFD001Cu},
    {&UICallback_IsRivalReady, 0x2AFE0038u, 0x2AFD001Du},
    {&UICallback_NetBusy, 0x2AFE0039u, 0x2AFD001Eu},
    {&UICallback_DataParentEmpty, 0x2AFE003Cu, 0x2AFD001Fu},
    {&UICallback_SlotVoiceActive, 0x2AFE0041u, 0x2AFD0020u},
    {&UICallback_IsMissionLocked, 0x2AFE0044u, 0x2AFD0021u},
    {&UICallback_IsPlayerScheme, 0x2AFE0045u, 0x2AFD0022u},
    {&UICallback_NuiFlag35, 0x2AFE0046u, 0x2AFD0023u},
    {&UICallback_LandscapeGeneratorIdle, 0x2AFE0048u, 0x2AFD0024u},
    {&UICallback_IsMatchType0, 0x2AFE004Au, 0x2AFD0025u},
    {&UICallback_HasValidContext, 0x2AFE004Cu, 0x2AFD0026u},
    {&UICallback_SessionOptionSet, 0x2AFE004Fu, 0x2AFD0027u},
    {&UICallback_IsCraftedVariantPair, 0x2AFE0055u, 0x2AFD0028u},
    {&UICallback_IsSingleVariantRecipe, 0x2AFE0056u, 0x2AFD0029u},
    {&UICallback_IsPlainRecipe, 0x2AFE0057u, 0x2AFD002Au},
    {&UICallback_RewardNotInCategory124, 0x2AFE0059u, 0x2AFD002Bu},
    {&UICallback_HasCraftedWeapon, 0x2AFE005Au, 0x2AFD002Cu},
    {&UICallback_IsRewardUnlocked, 0x2AFE005Eu, 0x2AFD002Du},
    {&UICallback_IsRewardOrTypeSeen, 0x2AFE005Fu, 0x2AFD002Eu},
    {&UICallback_HasUnseenReward, 0x2AFE0060u, 0x2AFD002Fu},
    {&UICallback_IsDismantleFocused, 0x2AFE0061u, 0x2AFD0030u},
    {&UICallback_RankComparisonIs1, 0x2AFE0063u, 0x2AFD0031u},
    {&UICallback_LobbySlotFlag2, 0x2AFE0064u, 0x2AFD0032u},
    {&UICallback_MatchesInputPlatform, 0x2AFE0066u, 0x2AFD0033u},
    {&UICallback_IsCallerSceneOnTop, 0x2AFE0067u, 0x2AFD0034u},
    {&UICallback_IsOnlineType0Match, 0x2AFE006Au, 0x2AFD0035u},
    {&UICallback_IsVoiceActive, 0x2AFE006Bu, 0x2AFD0036u},
    {&UICallback_IsAiTurn, 0x2AFE006Cu, 0x2AFD0037u},
    {&UICallback_IsPrivateLobby, 0x2AFE0071u, 0x2AFD0038u},
    {&UICallback_NewsKind1, 0x2AFE0075u, 0x2AFD0039u},
    {&UICallback_NewsKind2, 0x2AFE0077u, 0x2AFD003Au},
    {&UICallback_NewsKind3, 0x2AFE0078u, 0x2AFD003Bu},
    {&UICallback_NewsKind4, 0x2AFE0079u, 0x2AFD003Cu},
    {&UICallback_NewsKind5, 0x2AFE007Au, 0x2AFD003Du},
    {&UICallback_LeaderboardBusy, 0x2AFE0084u, 0x2AFD003Eu},
    {&UICallback_Activator63, 0x2AFE0085u, 0x2AFD003Fu},
    {&UICallback_IsOthersTurn, 0x2AFE0086u, 0x2AFD0040u},
    {&UICallback_IsOwnLeaderboardEntry, 0x2AFE0087u, 0x2AFD0041u},
    {&UICallback_IsSaving, 0x2AFE0089u, 0x2AFD0042u},
    {&UICallback_Activator68, 0x2AFE008Fu, 0x2AFD0044u},
    {&UICallback_Activator69, 0x2AFE0090u, 0x2AFD0045u},
    {&UICallback_FirstStatisticOver100, 0x2AFE0091u, 0x2AFD0046u},
    {&UICallback_SecondStatisticOver100, 0x2AFE0092u, 0x2AFD0047u},
    {&UICallback_LeaderboardRequestPending, 0x2AFE0097u, 0x2AFD0048u},
    {&UICallback_CanMasterManageSlot, 0x2AFE0098u, 0x2AFD0049u},
    {&UICallback_LobbySlotNotFlagged, 0x2AFE0099u, 0x2AFD004Au},
    {&UICallback_TeamLimitReached, 0x2AFE009Au, 0x2AFD004Bu},
    {&UICallback_SchemeLimitReached, 0x2AFE009Bu, 0x2AFD004Cu},
    {&UICallback_ProfileBusy, 0x2AFE009Cu, 0x2AFD004Du},
    {&UICallback_AlwaysInactive78, 0x2AFE009Du, 0x2AFD004Eu},
    {&UICallback_ProfileStateIs1, 0x2AFE009Eu, 0x2AFD004Fu},
    {&UICallback_LobbySlotEntryFlag, 0x2AFE009Fu, 0x2AFD0050u},
    {&UICallback_QuickMatchByte4, 0x2AFE00A0u, 0x2AFD0051u},
    {&UICallback_QuickMatchByte8, 0x2AFE00A1u, 0x2AFD0052u},
    {&UICallback_QuickMatchByte9, 0x2AFE00A2u, 0x2AFD0053u},
    {&UICallback_QuickMatchByte0, 0x2AFE00A3u, 0x2AFD0054u},
    {&UICallback_QuickMatchByte1, 0x2AFE00A4u, 0x2AFD0055u},
    {&UICallback_QuickMatchByte2, 0x2AFE00A5u, 0x2AFD0056u},
    {&UICallback_SeenControlLayout, 0x2AFE00A9u, 0x2AFD0057u},
    {&UICallback_IsListedEquipment, 0x2AFE00AAu, 0x2AFD0058u},
    {&UICallback_AllMissionGoalsDone, 0x2AFE00ABu, 0x2AFD0059u},
    {&UICallback_UserProfileBusy, 0x2AFE00AFu, 0x2AFD005Au},
    {&UICallback_DemoEvent1, 0x2AFE00B0u, 0x2AFD005Bu},
    {&UICallback_DemoEvent2, 0x2AFE00B1u, 0x2AFD005Cu},
    {&UICallback_DemoEvent3, 0x2AFE00B2u, 0x2AFD005Du},
    {&UICallback_SearchFlagSet, 0x2AFE00B3u, 0x2AFD005Eu},
    {&UICallback_NeedsWelcomeDialog, 0x2AFE00B4u, 0x2AFD005Fu},
    {&UICallback_OnlineDataBusy, 0x2AFE00B5u, 0x2AFD0060u},
    {&UICallback_IsNetworkGame, 0x2AFE00B6u, 0x2AFD0061u},
    {&UICallback_NuiValue98, 0x2AFE00BBu, 0x2AFD0062u},
    {&UICallback_SearchStateIs2, 0x2AFE00C2u, 0x2AFD0063u},
    {&UICallback_AlwaysInactive100, 0x2AFE00C8u, 0x2AFD0064u},
    {&UICallback_HasOption55, 0x2AFE00CCu, 0x2AFD0065u},
    {&UICallback_ChatFlag, 0x2AFE00CDu, 0x2AFD0066u},
    {&UICallback_IsVideoSettingsChanged, 0x2AFE00CFu, 0x2AFD0067u},
    {&UICallback_IsComputerLobbyPlayer, 0x2AFE00D0u, 0x2AFD0068u},
};
// Stops the build when a row is added or removed without kCount being changed with it.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCount);
}  // namespace

// Hands the whole table to the registry, and the result of that registration is the function's
// own.
bool __RegisterInterface(cVI2_CBRegistry& reg) { return UICB_RegisterRows(reg, kRows); }

}  // namespace UICBInterface_ALL_ACTIVATOR
