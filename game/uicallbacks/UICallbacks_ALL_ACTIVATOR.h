// The game's activators: the answer, compared with a menu's expected state, shows or hides it.
// Generated from the UI editor's callback list: a callback that the game does not
// serve yet answers VI2CB_UNIMPLEMENTED (777777) and is reported at start-up.
// The registration order and the (typed id, global id) pairs are those of
// "/system/callbacks.jsn".
#pragma once

#include "common/ui/cVI2_CBRegistry.h"

namespace UICBInterface_ALL_ACTIVATOR {

// The answer is an int that is compared with an expected state, not tested for truth, so 1 and 2
// are different answers to a menu that expects 1. The same holds for VI2CB_UNIMPLEMENTED: 777777
// is non-zero, yet it matches neither 0 nor 1. Keep the exact value of an answer when changing a
// callback, and keep this signature, which the declarations here share.
int UICallback_HasValidId(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsLeadingTeam(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsHotSeatTime(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsLanguage0(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsLanguage4(const XID& id, cVI2_2DP* pCaller);
int UICallback_TeamNotRanked3(const XID& id, cVI2_2DP* pCaller);
int UICallback_MissionGoalDone(const XID& id, cVI2_2DP* pCaller);
int UICallback_MissionSubGoal1Done(const XID& id, cVI2_2DP* pCaller);
int UICallback_MissionSubGoal2Done(const XID& id, cVI2_2DP* pCaller);
int UICallback_MissionSubGoal3Done(const XID& id, cVI2_2DP* pCaller);
// The number in the name is the one-based place in this list: ten declarations stand before this
// one. The same holds for NuiFlag35 and Activator63 further down.
int UICallback_Activator11(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsMatchType2(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsMatchType1(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsMatchType3Or4(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsMissionFailed(const XID& id, cVI2_2DP* pCaller);
int UICallback_BeatGoldTime(const XID& id, cVI2_2DP* pCaller);
int UICallback_BeatSilverTime(const XID& id, cVI2_2DP* pCaller);
int UICallback_BeatBronzeTime(const XID& id, cVI2_2DP* pCaller);
// The flow question UICallback_ShouldPlayMissionMovie writes the watched mark into the user's save
// at the moment it answers 1, before the film has played to its end. A mission whose Movie is
// 0xFFFFFFFF gets no mark there, because the question returns 0 first.
int UICallback_MissionMovieWatched(const XID& id, cVI2_2DP* pCaller);
int UICallback_TeamCanCraft(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsSessionMaster(const XID& id, cVI2_2DP* pCaller);
int UICallback_LobbySlotFlag(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsSelectedListEntry(const XID& id, cVI2_2DP* pCaller);
int UICallback_DialogHasText1(const XID& id, cVI2_2DP* pCaller);
int UICallback_DialogHasText2(const XID& id, cVI2_2DP* pCaller);
int UICallback_DialogHasText3(const XID& id, cVI2_2DP* pCaller);
int UICallback_SessionActive(const XID& id, cVI2_2DP* pCaller);
int UICallback_ReadyCountdownDone(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsRivalReady(const XID& id, cVI2_2DP* pCaller);
int UICallback_NetBusy(const XID& id, cVI2_2DP* pCaller);
int UICallback_DataParentEmpty(const XID& id, cVI2_2DP* pCaller);
int UICallback_SlotVoiceActive(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsMissionLocked(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsPlayerScheme(const XID& id, cVI2_2DP* pCaller);
int UICallback_NuiFlag35(const XID& id, cVI2_2DP* pCaller);
int UICallback_LandscapeGeneratorIdle(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsMatchType0(const XID& id, cVI2_2DP* pCaller);
int UICallback_HasValidContext(const XID& id, cVI2_2DP* pCaller);
int UICallback_SessionOptionSet(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsCraftedVariantPair(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsSingleVariantRecipe(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsPlainRecipe(const XID& id, cVI2_2DP* pCaller);
int UICallback_RewardNotInCategory124(const XID& id, cVI2_2DP* pCaller);
int UICallback_HasCraftedWeapon(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsRewardUnlocked(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsRewardOrTypeSeen(const XID& id, cVI2_2DP* pCaller);
int UICallback_HasUnseenReward(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsDismantleFocused(const XID& id, cVI2_2DP* pCaller);
int UICallback_RankComparisonIs1(const XID& id, cVI2_2DP* pCaller);
int UICallback_LobbySlotFlag2(const XID& id, cVI2_2DP* pCaller);
int UICallback_MatchesInputPlatform(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsCallerSceneOnTop(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsOnlineType0Match(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsVoiceActive(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsAiTurn(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsPrivateLobby(const XID& id, cVI2_2DP* pCaller);
int UICallback_NewsKind1(const XID& id, cVI2_2DP* pCaller);
int UICallback_NewsKind2(const XID& id, cVI2_2DP* pCaller);
int UICallback_NewsKind3(const XID& id, cVI2_2DP* pCaller);
int UICallback_NewsKind4(const XID& id, cVI2_2DP* pCaller);
int UICallback_NewsKind5(const XID& id, cVI2_2DP* pCaller);
int UICallback_LeaderboardBusy(const XID& id, cVI2_2DP* pCaller);
int UICallback_Activator63(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsOthersTurn(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsOwnLeaderboardEntry(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsSaving(const XID& id, cVI2_2DP* pCaller);
// From here on the number in a name is one more than the place in this list: this is the 67th
// declaration, though Activator63 was the 63rd. Take an id from its registered pair, not by
// counting declarations.
int UICallback_Activator68(const XID& id, cVI2_2DP* pCaller);
int UICallback_Activator69(const XID& id, cVI2_2DP* pCaller);
int UICallback_FirstStatisticOver100(const XID& id, cVI2_2DP* pCaller);
int UICallback_SecondStatisticOver100(const XID& id, cVI2_2DP* pCaller);
int UICallback_LeaderboardRequestPending(const XID& id, cVI2_2DP* pCaller);
int UICallback_CanMasterManageSlot(const XID& id, cVI2_2DP* pCaller);
int UICallback_LobbySlotNotFlagged(const XID& id, cVI2_2DP* pCaller);
int UICallback_TeamLimitReached(const XID& id, cVI2_2DP* pCaller);
int UICallback_SchemeLimitReached(const XID& id, cVI2_2DP* pCaller);
int UICallback_ProfileBusy(const XID& id, cVI2_2DP* pCaller);
int UICallback_AlwaysInactive78(const XID& id, cVI2_2DP* pCaller);
int UICallback_ProfileStateIs1(const XID& id, cVI2_2DP* pCaller);
int UICallback_LobbySlotEntryFlag(const XID& id, cVI2_2DP* pCaller);
// The quick-match request that the flow callbacks fill is a byte array, cleared first:
// UICallback_SetupQuickMatchSearchA sets bytes 0 and 4, UICallback_SetupQuickMatchSearchB sets
// bytes 0 and 9, and the others stay 0. The six declarations from here name bytes 4, 8, 9, 0, 1
// and 2 in that order, so sorting them by byte would break the match with the order of the
// callback list.
int UICallback_QuickMatchByte4(const XID& id, cVI2_2DP* pCaller);
int UICallback_QuickMatchByte8(const XID& id, cVI2_2DP* pCaller);
int UICallback_QuickMatchByte9(const XID& id, cVI2_2DP* pCaller);
int UICallback_QuickMatchByte0(const XID& id, cVI2_2DP* pCaller);
int UICallback_QuickMatchByte1(const XID& id, cVI2_2DP* pCaller);
int UICallback_QuickMatchByte2(const XID& id, cVI2_2DP* pCaller);
int UICallback_SeenControlLayout(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsListedEquipment(const XID& id, cVI2_2DP* pCaller);
int UICallback_AllMissionGoalsDone(const XID& id, cVI2_2DP* pCaller);
int UICallback_UserProfileBusy(const XID& id, cVI2_2DP* pCaller);
int UICallback_DemoEvent1(const XID& id, cVI2_2DP* pCaller);
int UICallback_DemoEvent2(const XID& id, cVI2_2DP* pCaller);
int UICallback_DemoEvent3(const XID& id, cVI2_2DP* pCaller);
int UICallback_SearchFlagSet(const XID& id, cVI2_2DP* pCaller);
int UICallback_NeedsWelcomeDialog(const XID& id, cVI2_2DP* pCaller);
int UICallback_OnlineDataBusy(const XID& id, cVI2_2DP* pCaller);
int UICallback_IsNetworkGame(const XID& id, cVI2_2DP* pCaller);
int UICallback_NuiValue98(const XID& id, cVI2_2DP* pCaller);
int UICallback_SearchStateIs2(const XID& id, cVI2_2DP* pCaller);
// The number is still one ahead of the place here: this is the 99th declaration.
int UICallback_AlwaysInactive100(const XID& id, cVI2_2DP* pCaller);
int UICallback_HasOption55(const XID& id, cVI2_2DP* pCaller);
int UICallback_ChatFlag(const XID& id, cVI2_2DP* pCaller);
// This is the 102nd declaration; the game's own callback below makes 103, the value of kCount.
// Adding or removing a callback means changing that constant too.
int UICallback_IsVideoSettingsChanged(const XID& id, cVI2_2DP* pCaller);
// The game's own, last in the list: a local lobby row's player is a
// computer's, outside an online session; the row's level arrows show only then.
int UICallback_IsComputerLobbyPlayer(const XID& id, cVI2_2DP* pCaller);

// Registers every callback of this file in order; always true (the
// registrations' own results are reported by the registry).
bool __RegisterInterface(cVI2_CBRegistry& reg);
// How many callbacks this file registers.
inline constexpr int32_t kCount = 103;

}  // namespace UICBInterface_ALL_ACTIVATOR
