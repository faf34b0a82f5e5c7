// The game's flow questions: each answers which outgoing link of its question item the flow follows (31299:
// ask again). Generated from the UI editor's callback list: a callback that the game does not serve yet
// answers VI2CB_UNIMPLEMENTED (777777) and is reported at start-up. The registration order and the (typed id,
// global id) pairs are those of
// "/system/callbacks.jsn".
#pragma once

#include "common/ui/cVI2_CBRegistry.h"

// A first player has been claimed and its save is being read (question 2);
// the controller connections have been reset and discovery set up
// (questions 2 and 5). Only the questions clear them.
extern bool gUICB_bUserSignedIn;
extern bool gUICB_bInputReset;

namespace UICBInterface_ALL_FLOW {

int UICallback_Question01(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_ClaimFirstPlayer(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_GetStartMode(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_AlwaysNo04(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_WaitForInputReset(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_SignInPlatformUser(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_AlwaysYes07(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_WaitForBoot(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_AlwaysYes09(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_AlwaysYes10(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_AutoLoadTicketLevel(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_CheckOnlineMultiplayerAccess(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_CancelNetOperation(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_IsSessionActive(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_Question15(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_HostPublicLobby(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_WaitNetIdle(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_NoteNetSuccess(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_LeaveMatch(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_NoTeamReachedRoundTarget(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_IsOfflineMatch(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_HasNewReward(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_CompareRankLevels(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_AlwaysNo24(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_ShouldPlayMissionMovie(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_ClearLobbyCache(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_Question27(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_CheckLeaderboardAccess(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_ResetToTitle(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_LeaveOnlineLobbyUI(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_EndOnlineInvolvement(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_CheckOnlineAccess(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_ClearFlowInterruptible(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_SetFlowInterruptible(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_FlagLeaderboardConnectionCheck(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_Question36(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_CloseHudScene(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_WaitOnlineReset(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_SetupQuickMatchSearchA(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_SetupQuickMatchSearchB(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_FlagInviteConnectionCheck(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_CanEnterMatch(int* pData, cVI2_RFlowQuestion* pQuestion);
int UICallback_SearchPublicGames(int* pData, cVI2_RFlowQuestion* pQuestion);

// Registers every callback of this file in order; always true (the
// registrations' own results are reported by the registry).
bool __RegisterInterface(cVI2_CBRegistry& reg);
// How many callbacks this file registers.
inline constexpr int32_t kCount = 43;

}  // namespace UICBInterface_ALL_FLOW
