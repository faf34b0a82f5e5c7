#include "game/uicallbacks/UICallbacks_ALL_ACTIVATOR.h"

#include <cstdint>

#include "game/uicallbacks/UICB_RegisterRows.h"

namespace UICBInterface_ALL_ACTIVATOR {

// A callback the game does not serve yet.
#define UICB_STUB(Name) \
  int Name(const XID&, cVI2_2DP*) { return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED; }

UICB_STUB(UICallback_HasValidId)
UICB_STUB(UICallback_IsLeadingTeam)
UICB_STUB(UICallback_IsHotSeatTime)
UICB_STUB(UICallback_IsLanguage0)
UICB_STUB(UICallback_IsLanguage4)
UICB_STUB(UICallback_TeamNotRanked3)
UICB_STUB(UICallback_MissionGoalDone)
UICB_STUB(UICallback_MissionSubGoal1Done)
UICB_STUB(UICallback_MissionSubGoal2Done)
UICB_STUB(UICallback_MissionSubGoal3Done)
UICB_STUB(UICallback_Activator11)
UICB_STUB(UICallback_IsMatchType2)
UICB_STUB(UICallback_IsMatchType1)
UICB_STUB(UICallback_IsMatchType3Or4)
UICB_STUB(UICallback_IsMissionFailed)
UICB_STUB(UICallback_BeatGoldTime)
UICB_STUB(UICallback_BeatSilverTime)
UICB_STUB(UICallback_BeatBronzeTime)
UICB_STUB(UICallback_MissionMovieWatched)
UICB_STUB(UICallback_TeamCanCraft)
UICB_STUB(UICallback_IsSessionMaster)
UICB_STUB(UICallback_LobbySlotFlag)
UICB_STUB(UICallback_IsSelectedListEntry)
UICB_STUB(UICallback_DialogHasText1)
UICB_STUB(UICallback_DialogHasText2)
UICB_STUB(UICallback_DialogHasText3)
UICB_STUB(UICallback_SessionActive)
UICB_STUB(UICallback_ReadyCountdownDone)
UICB_STUB(UICallback_IsRivalReady)
UICB_STUB(UICallback_NetBusy)
UICB_STUB(UICallback_DataParentEmpty)
UICB_STUB(UICallback_SlotVoiceActive)
UICB_STUB(UICallback_IsMissionLocked)
UICB_STUB(UICallback_IsPlayerScheme)
UICB_STUB(UICallback_NuiFlag35)
UICB_STUB(UICallback_LandscapeGeneratorIdle)
UICB_STUB(UICallback_IsMatchType0)
UICB_STUB(UICallback_HasValidContext)
UICB_STUB(UICallback_SessionOptionSet)
UICB_STUB(UICallback_IsCraftedVariantPair)
UICB_STUB(UICallback_IsSingleVariantRecipe)
UICB_STUB(UICallback_IsPlainRecipe)
UICB_STUB(UICallback_RewardNotInCategory124)
UICB_STUB(UICallback_HasCraftedWeapon)
UICB_STUB(UICallback_IsRewardUnlocked)
UICB_STUB(UICallback_IsRewardOrTypeSeen)
UICB_STUB(UICallback_HasUnseenReward)
UICB_STUB(UICallback_IsDismantleFocused)
UICB_STUB(UICallback_RankComparisonIs1)
UICB_STUB(UICallback_LobbySlotFlag2)
UICB_STUB(UICallback_MatchesInputPlatform)
UICB_STUB(UICallback_IsCallerSceneOnTop)
UICB_STUB(UICallback_IsOnlineType0Match)
UICB_STUB(UICallback_IsVoiceActive)
UICB_STUB(UICallback_IsAiTurn)
UICB_STUB(UICallback_IsPrivateLobby)
UICB_STUB(UICallback_NewsKind1)
UICB_STUB(UICallback_NewsKind2)
UICB_STUB(UICallback_NewsKind3)
UICB_STUB(UICallback_NewsKind4)
UICB_STUB(UICallback_NewsKind5)
UICB_STUB(UICallback_LeaderboardBusy)
UICB_STUB(UICallback_Activator63)
UICB_STUB(UICallback_IsOthersTurn)
UICB_STUB(UICallback_IsOwnLeaderboardEntry)
UICB_STUB(UICallback_IsSaving)
UICB_STUB(UICallback_Activator68)
UICB_STUB(UICallback_Activator69)
UICB_STUB(UICallback_FirstStatisticOver100)
UICB_STUB(UICallback_SecondStatisticOver100)
UICB_STUB(UICallback_LeaderboardRequestPending)
UICB_STUB(UICallback_CanMasterManageSlot)
UICB_STUB(UICallback_LobbySlotNotFlagged)
UICB_STUB(UICallback_TeamLimitReached)
UICB_STUB(UICallback_SchemeLimitReached)
UICB_STUB(UICallback_ProfileBusy)
UICB_STUB(UICallback_ProfileStateIs1)
UICB_STUB(UICallback_LobbySlotEntryFlag)
UICB_STUB(UICallback_QuickMatchByte4)
UICB_STUB(UICallback_QuickMatchByte8)
UICB_STUB(UICallback_QuickMatchByte9)
UICB_STUB(UICallback_QuickMatchByte0)
UICB_STUB(UICallback_QuickMatchByte1)
UICB_STUB(UICallback_QuickMatchByte2)
UICB_STUB(UICallback_SeenControlLayout)
UICB_STUB(UICallback_IsListedEquipment)
UICB_STUB(UICallback_AllMissionGoalsDone)
UICB_STUB(UICallback_UserProfileBusy)
UICB_STUB(UICallback_DemoEvent1)
UICB_STUB(UICallback_DemoEvent2)
UICB_STUB(UICallback_DemoEvent3)
UICB_STUB(UICallback_SearchFlagSet)
UICB_STUB(UICallback_NeedsWelcomeDialog)
UICB_STUB(UICallback_OnlineDataBusy)
UICB_STUB(UICallback_IsNetworkGame)
UICB_STUB(UICallback_NuiValue98)
UICB_STUB(UICallback_SearchStateIs2)
UICB_STUB(UICallback_HasOption55)
UICB_STUB(UICallback_ChatFlag)
UICB_STUB(UICallback_IsVideoSettingsChanged)
#undef UICB_STUB

// Menus that are never active.
int UICallback_AlwaysInactive78(const XID&, cVI2_2DP*) { return 0; }
int UICallback_AlwaysInactive100(const XID&, cVI2_2DP*) { return 0; }

namespace {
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
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCount);
}  // namespace

bool __RegisterInterface(cVI2_CBRegistry& reg) { return UICB_RegisterRows(reg, kRows); }

}  // namespace UICBInterface_ALL_ACTIVATOR
