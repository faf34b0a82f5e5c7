// The game's flow exceptions: a non-zero answer raises the exception, whose dialog scene is shown over the
// flow. Generated from the UI editor's callback list: a callback that the game does not serve yet answers
// VI2CB_UNIMPLEMENTED (777777) and is reported at start-up. The registration order and the (typed id, global
// id) pairs are those of
// "/system/callbacks.jsn".
#pragma once

#include "common/ui/cVI2_CBRegistry.h"

// Exception 4's latch: set while the platform portal runs.
extern bool gUICB_bPortalWasRunning;
// Exceptions 9, 10 and 11's latches: a join error taken, not yet reported.
extern bool gUICB_bJoinErrorLatched;
extern bool gUICB_bJoinError16Latched;
extern bool gUICB_bJoinError17Latched;

namespace UICBInterface_ALL_EXCEPTION {

int UICallback_DialogSlot0Requested(void* pData, cVI2_RFlowException* pException);
int UICallback_DialogSlot1Requested(void* pData, cVI2_RFlowException* pException);
int UICallback_NeverRaised03(void* pData, cVI2_RFlowException* pException);
int UICallback_PortalLost(void* pData, cVI2_RFlowException* pException);
int UICallback_PlatformMainMenuRequest(void* pData, cVI2_RFlowException* pException);
int UICallback_NeverRaised06(void* pData, cVI2_RFlowException* pException);
int UICallback_JoinRequested(void* pData, cVI2_RFlowException* pException);
int UICallback_InviteJoinRequested(void* pData, cVI2_RFlowException* pException);
int UICallback_JoinFailed(void* pData, cVI2_RFlowException* pException);
int UICallback_JoinFailed16(void* pData, cVI2_RFlowException* pException);
int UICallback_JoinFailed17(void* pData, cVI2_RFlowException* pException);
int UICallback_NeverRaised12(void* pData, cVI2_RFlowException* pException);

// Registers every callback of this file in order; always true (the
// registrations' own results are reported by the registry).
bool __RegisterInterface(cVI2_CBRegistry& reg);
// How many callbacks this file registers.
inline constexpr int32_t kCount = 12;

}  // namespace UICBInterface_ALL_EXCEPTION
