#include "game/uicallbacks/UICallbacks_ALL_EXCEPTION.h"

#include <cstdint>
#include <cstring>

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/UICB_RegisterRows.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/qebplatform/QebPlatformPortal.h"

// Set while the platform portal runs; the answer that reports its loss
// clears it.
bool gUICB_bPortalWasRunning = false;
// A join error taken from the platform layer, waiting for its answer: any
// code but 0, -1, -16 and -17; -16; -17.
bool gUICB_bJoinErrorLatched = false;
bool gUICB_bJoinError16Latched = false;
bool gUICB_bJoinError17Latched = false;

namespace UICBInterface_ALL_EXCEPTION {


// Whether the flow system's dialog record at that position is requested or
// shown (0 without the flow system or the record).
static int DialogSlotRequested(int32_t iSlot) {
  if (!gRFlowSystem.IsInitialised()) return 0;
  const cVI2_RFlowDialog* pDialog =
      gRFlowSystem.GetDialog(XID(cVI2_RFlowSystem::kDialogType, static_cast<uint16_t>(iSlot + 1)));
  return (pDialog != nullptr && pDialog->bInUse) ? 1 : 0;
}

int UICallback_DialogSlot0Requested(void*, cVI2_RFlowException*) { return DialogSlotRequested(0); }
int UICallback_DialogSlot1Requested(void*, cVI2_RFlowException*) { return DialogSlotRequested(1); }

// Raised once when the portal stops after having run.
int UICallback_PortalLost(void*, cVI2_RFlowException* pException) {
  if (!pException) return 0;
  if (Platform::GetPortal().GetResult() == QebPlatform::kResult_Running) {
    gUICB_bPortalWasRunning = true;
    return 0;
  }
  if (!gUICB_bPortalWasRunning) return 0;
  gUICB_bPortalWasRunning = false;
  return 1;
}

// The platform asked for the main menu: once nothing holds the front end
// (the loading scene, an open dialog, the landscape generator), the online
// session is left (or its running operation cancelled) and the request
// taken. Until then the request waits.
int UICallback_PlatformMainMenuRequest(void*, cVI2_RFlowException* pException) {
  if (!pException) return 0;
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  if (pTop && std::strstr(pTop->m_MenuFilename.c_str(), "PQX_LoadingScreen")) return 0;
  if (!gRFlowSystem.m_bReturnToMainMenuRequested) return 0;
  for (int32_t i = 0; i < cVI2_RFlowSystem::kDialogs; ++i)
    if (DialogSlotRequested(i)) return 0;
  if (const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
      pGenerator && pGenerator->CheckGeneratorState())
    return 0;
  if (NetSetup* pNet = NetSetup::GetInstance()) {
    if (pNet->IsBusy())
      pNet->RequestCancel();
    else
      pNet->StartLeaveSession(0);
  }
  gRFlowSystem.m_bReturnToMainMenuRequested = false;
  return 1;
}

// The name of the flow's top scene, null when none is shown.
static const char* TopSceneName() {
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  return pTop ? pTop->GetName() : nullptr;
}

// A join the platform asked for (without an invitation) is acknowledged
// and raised over any scene but the front end's; over the match, the match
// is left first.
int UICallback_JoinRequested(void*, cVI2_RFlowException* pException) {
  if (!pException) return 0;
  if (!Platform::IsJoinRequested() || Platform::HasPendingInvite()) return 0;
  Platform::AcknowledgeJoin();
  const char* pszTop = TopSceneName();
  if (pszTop == nullptr) return 1;
  if (std::strcmp(pszTop, "Main Game") == 0) {
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bLeaveMatch = true;
    Platform::RequestMatchExitForJoin();
    return 1;
  }
  return std::strcmp(pszTop, "Front End") == 0 ? 0 : 1;
}

// The same for a join that follows an accepted invitation.
int UICallback_InviteJoinRequested(void*, cVI2_RFlowException* pException) {
  if (!pException) return 0;
  if (!Platform::IsJoinRequested() || !Platform::HasPendingInvite()) return 0;
  Platform::AcknowledgeJoin();
  const char* pszTop = TopSceneName();
  return (pszTop != nullptr && std::strcmp(pszTop, "Front End") == 0) ? 0 : 1;
}

// A failed join: the error code is taken (reset to 0) by the exception that
// reports it, so each error raises one exception once.
static int TakeJoinError(bool bMatches, bool& bLatch) {
  if (bMatches) {
    bLatch = true;
    Platform::ClearJoinError();
  }
  if (!bLatch) return 0;
  bLatch = false;
  return 1;
}

int UICallback_JoinFailed(void*, cVI2_RFlowException* pException) {
  if (!pException) return 0;
  const int32_t iError = Platform::GetJoinError();
  return TakeJoinError(iError != 0 && iError != -1 && iError != -16 && iError != -17, gUICB_bJoinErrorLatched);
}

int UICallback_JoinFailed16(void*, cVI2_RFlowException* pException) {
  if (!pException) return 0;
  return TakeJoinError(Platform::GetJoinError() == -16, gUICB_bJoinError16Latched);
}

int UICallback_JoinFailed17(void*, cVI2_RFlowException* pException) {
  if (!pException) return 0;
  return TakeJoinError(Platform::GetJoinError() == -17, gUICB_bJoinError17Latched);
}

// Exceptions that are never raised.
int UICallback_NeverRaised03(void*, cVI2_RFlowException*) { return 0; }
int UICallback_NeverRaised06(void*, cVI2_RFlowException*) { return 0; }
int UICallback_NeverRaised12(void*, cVI2_RFlowException*) { return 0; }

namespace {
const UICB_RegisterRow<cVI2_CBExceptionFn> kRows[] = {
    {&UICallback_DialogSlot0Requested, 0x2AFE0026u, 0x2AFC0001u},
    {&UICallback_DialogSlot1Requested, 0x2AFE0027u, 0x2AFC0002u},
    {&UICallback_NeverRaised03, 0x2AFE0028u, 0x2AFC0003u},
    {&UICallback_PortalLost, 0x2AFE0074u, 0x2AFC0004u},
    {&UICallback_PlatformMainMenuRequest, 0x2AFE007Bu, 0x2AFC0005u},
    {&UICallback_NeverRaised06, 0x2AFE0088u, 0x2AFC0006u},
    {&UICallback_JoinRequested, 0x2AFE00B9u, 0x2AFC0007u},
    {&UICallback_InviteJoinRequested, 0x2AFE00BAu, 0x2AFC0008u},
    {&UICallback_JoinFailed, 0x2AFE00B8u, 0x2AFC0009u},
    {&UICallback_JoinFailed16, 0x2AFE00C1u, 0x2AFC000Au},
    {&UICallback_JoinFailed17, 0x2AFE00C3u, 0x2AFC000Bu},
    {&UICallback_NeverRaised12, 0x2AFE00C7u, 0x2AFC000Cu},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCount);
}  // namespace

bool __RegisterInterface(cVI2_CBRegistry& reg) { return UICB_RegisterRows(reg, kRows); }

}  // namespace UICBInterface_ALL_EXCEPTION
