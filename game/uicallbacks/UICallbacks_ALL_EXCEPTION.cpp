#include "game/uicallbacks/UICallbacks_ALL_EXCEPTION.h"

#include <cstdint>
#include <cstring>

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/UICB_RegisterRows.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/qebplatform/QebPlatformPortal.h"

// Set while the platform portal runs; the answer that reports its loss
// clears it.
bool gUICB_bPortalWasRunning = false;

namespace UICBInterface_ALL_EXCEPTION {

// A callback the game does not serve yet.
#define UICB_STUB(Name) \
  int Name(void*, cVI2_RFlowException*) { return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED; }

UICB_STUB(UICallback_JoinRequested)
UICB_STUB(UICallback_InviteJoinRequested)
UICB_STUB(UICallback_JoinFailed)
UICB_STUB(UICallback_JoinFailed16)
UICB_STUB(UICallback_JoinFailed17)
#undef UICB_STUB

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
