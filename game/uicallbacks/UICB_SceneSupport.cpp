/*
 * Gives scene callbacks null-tolerant access to UI items, events and resources, and carries out a
 * few steps that reach the save, tally and world services. Most functions fetch their service at
 * the time of the call and pass over a missing one, so they can run while parts of the game are
 * not up. A callback enters through Route, caches its scene with StoreCaller, finds items by name
 * and starts their events by type. The two pending-world functions share the WAD system's world
 * flag: one sets it to 1 after its work, the other puts it back to 0 for the next load.
 */
#include "game/uicallbacks/UICB_SceneSupport.h"

#include <string>

#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/effects/EffectsMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseTurnStats.h"
#include "game/progression/TallyMan.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/saves/SaveGameMan.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xwad/XWadSystem.h"

namespace UICB_SceneSupport {

// The handler's own result is passed back unchanged. A handled message whose pointer is null gives
// 1, the same as a message without a case here.
int Route(const Handlers& handlers, cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  int (*pfn)(cVI2_2DP*) = nullptr;
  switch (message) {
    case VI2CB_MSG_ENTER:
      pfn = handlers.pfnEnter;
      break;
    case VI2CB_MSG_UPDATE:
      pfn = handlers.pfnUpdate;
      break;
    case VI2CB_MSG_EXIT:
      pfn = handlers.pfnExit;
      break;
    case VI2CB_MSG_RESUME:
      pfn = handlers.pfnResume;
      break;
    case VI2CB_MSG_RENDER:
      pfn = handlers.pfnRender;
      break;
    case VI2CB_MSG_LEAVE:
      pfn = handlers.pfnLeave;
      break;
    default:
      break;
  }
  return pfn ? pfn(pCaller) : 1;
}

cVI2_2DP* FindElement(cVI2_2DScene* pScene, const char* pszName, const char* pszMissing) {
  cVI2_2DP* pItem = pScene ? pScene->FindItemByName(pszName) : nullptr;
  if (!pItem) QebAssertFailed(__FILE__, __LINE__, pszMissing);
  return pItem;
}

cVI2_2DEvent* GetEvent(const cVI2_2DP* pItem, int32_t iType) {
  cVI2_2DEventSys* pEvents = pItem ? pItem->GetEventSystem() : nullptr;
  return pEvents ? pEvents->HandlerGet(iType) : nullptr;
}

// Works as a restart too: an event already running goes back to time 0. The item itself is not
// activated, so a hidden one needs SetActive as well.
bool StartEvent(const cVI2_2DP* pItem, int32_t iType) {
  cVI2_2DEvent* pEvent = GetEvent(pItem, iType);
  if (!pEvent) return false;
  pEvent->SetActive(true);
  pEvent->SetTimes(0.0f, 0.0f);
  return true;
}

// The -1 lies outside the times of a started event, which begins at 0, so a caller can tell a
// missing event from one that has just started.
float GetEventTime(const cVI2_2DP* pItem, int32_t iType) {
  const cVI2_2DEvent* pEvent = GetEvent(pItem, iType);
  return pEvent ? pEvent->GetTime() : -1.0f;
}

cVI2_2DScene* SceneOf(const cVI2_2DP* pCaller) { return pCaller ? pCaller->GetOwnerScene() : nullptr; }

cVI2_RFlowScene* FlowSceneOf(const cVI2_2DP* pCaller) {
  cVI2_2DScene* pScene = SceneOf(pCaller);
  // The cast is unchecked and relies on the scene's flow node being a flow scene.
  return pScene ? static_cast<cVI2_RFlowScene*>(pScene->GetFlowNode()) : nullptr;
}

void ReportMissingCaller() { QebAssertFailed(__FILE__, __LINE__, "pCaller != NULL"); }

// A null text equals nothing, not even another null. Bytes outside a to z are compared as they
// are, so accented letters match only in the same case.
bool EqualsNoCase(const char* pszA, const char* pszB) {
  if (!pszA || !pszB) return false;
  const auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  for (; *pszA && *pszB; ++pszA, ++pszB)
    if (fold(*pszA) != fold(*pszB)) return false;
  // The loop ends as soon as either text does, so this tells equal texts from a mere prefix: for
  // "abc" and "ABCD" it compares the terminator with 'D' and gives false.
  return *pszA == *pszB;
}

void SetPrimaryGamerInvolved(int32_t iKind, bool bInvolved) {
  // The handle shares the gamer the user's sibling holds.
  QebPlatform::Gamer gamer = UserMan::GetPeepSibling(UserMan::GetPrimaryPeep()).GetGamer();
  if (!gamer.IsValid()) return;
  if (bInvolved)
    gamer.InsertInvolved(iKind);
  else
    gamer.RemoveInvolved(iKind);
}

void HandGamerToSaves(const QebPlatform::Gamer& gamer) {
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  if (!pSaves) return;
  if (!pSaves->IsGamerRegistered(gamer)) {
    pSaves->SetUpGamer(gamer);
    // The load starts only when the manager is idle; a busy one has the gamer set up but gets no
    // load request from here.
    if (pSaves->IsIdle()) pSaves->LoadGamer(gamer, true);
  } else if (const SaveGameMan::Hooks& hooks = SaveGameMan::GetHooks(); hooks.pfnLoadUserTeams) {
    // The start-up read this gamer's save before the player who pressed
    // start had a peep: that peep takes the saved teams now.
    const PeepIndex uPeep = UserMan::GetPrimaryPeep();
    // Removal has to come first, since the other order would take away the teams just loaded. This
    // hook is optional, while the load hook is required for the branch to run at all.
    if (hooks.pfnRemoveUserTeams) hooks.pfnRemoveUserTeams(uPeep);
    hooks.pfnLoadUserTeams(uPeep);
  }
}

void SetActive(cVI2_2DP* pItem, bool bActive) {
  if (pItem) pItem->SetActive(bActive);
}

// The extension selects the resource type, so the description must be passed with it. Since 0
// stands for not found, callers can test the id directly.
uint32_t FindEngineObjectResource(const char* pszDescription) {
  cRM_System* pResources = cRM_System::GetInstance();
  cRM_Resource* pResource =
      pResources && pszDescription
          ? pResources->FindResource(pszDescription, cRM_System::GetTypeFromExtension(pszDescription))
          : nullptr;
  return pResource ? pResource->GetID().ToU32() : 0u;
}

uint32_t FindFrontEndResource(const char* pszFileName) {
  cRM_System* pResources = cRM_System::GetInstance();
  if (!pResources || !pszFileName || !*pszFileName) return 0u;
  const uint16_t uType = cRM_System::GetTypeFromExtension(pszFileName);
  cRM_Resource* pResource = nullptr;
  if (pResources->GetFlags() & cRM_System::kFlagLegacy) {
    pResource = pResources->FindResourceRemapped(pszFileName, uType);
  } else {
    // Folding edits the text in place, so it works on a copy and the caller's name stays as it
    // was.
    std::string strName(pszFileName);
    cRM_System::FoldSeparators(strName);
    pResource = pResources->FindResource(strName.c_str(), uType);
  }
  return pResource ? pResource->GetID().ToU32() : 0u;
}

// The type test protects the cast below. An id of 0 is not rejected here; PlayEngineObject filters
// it out, and a caller using the two halves has to do the same.
void PlayEngineObjectResource(cVI2_2DP* pItem, uint32_t uResourceID, const char* pszAnimation, bool bLoop) {
  if (pItem == nullptr || pItem->GetType() != VI2UI_TYPE_QEB) return;
  auto* pQeb = static_cast<cVI2_2DQeb*>(pItem);
  pQeb->SetDataResourceID(uResourceID);
  // Without clearing, the new animation would be added behind those still queued from an earlier
  // play.
  pQeb->ClearAnimationQueue();
  pQeb->AddAnimation(pszAnimation);
  pQeb->SetDataLooping(bLoop);
  pQeb->SetDataPending(true);
}

// True says that the description was found. It is also returned when the item is null or of
// another type and nothing plays.
bool PlayEngineObject(cVI2_2DP* pItem, const char* pszDescription, const char* pszAnimation, bool bLoop) {
  const uint32_t uResourceID = FindEngineObjectResource(pszDescription);
  if (uResourceID == 0) return false;
  PlayEngineObjectResource(pItem, uResourceID, pszAnimation, bLoop);
  return true;
}

// Without the 2D system the result is 0, the same value UICB_ClearSharedHudState writes, so
// callers can treat both as no input.
int32_t GetLastInputCode() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  return p2D ? p2D->GetNavigation().m_LastReleasedCode : 0;
}

void SetLastInputCode(int32_t iCode) {
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance()) p2D->GetNavigation().m_LastReleasedCode = iCode;
}

// The blocks are independent, so a missing effects manager does not keep the world or the event
// sequences from being reset. The scene graph has its own test because a world can exist without
// one.
void ResetRoundScenery() {
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) pEffects->StopAllTransientParticles();
  if (WS_System* pWorld = WS_System::PeekInstance()) {
    pWorld->GetDestructionManager().Reset();
    if (WS_RunTimeSceneGraph* pGraph = pWorld->GetRunTimeSceneGraph()) pGraph->ResetTriggers();
  }
  if (ES_System* pEvents = ES_System::PeekInstance()) pEvents->ResetSequences();
}

void TallyLevelRestarted() {
  TallyMan* pTally = TallyMan::GetInstance();
  if (pTally == nullptr) return;
  LevelEventInfo info;
  info.m_infoType = LevelEventInfo::kLevelRestarted;
  // Only the low 16 bits of the mission id are tallied: 0x12345 is recorded as 0x2345. Without the
  // cache or the turn statistics, the matching field keeps its default.
  if (const NUI_Cache* pCache = NUI_Cache::GetInstance()) info.m_MissionId = pCache->GetCurrentMissionID() & 0xFFFFu;
  if (const BaseTurnStats* pTurn = BaseTurnStats::GetInstance())
    info.m_TurnsPlayed = static_cast<uint32_t>(pTurn->GetTurnCount());
  pTally->TallyLevelEvent(info);
}

bool HandOverPendingWorld() {
  XWadSystem* pWadSystem = WSRM_System::FindArchiveSystem();
  QEB_ASSERT(pWadSystem != NULL && "pWadSystem != NULL");
  // The explicit test stays beside the assertion so that the function still returns cleanly if
  // execution goes on past it.
  if (pWadSystem == nullptr) return false;
  // Makes repeated calls from drawn frames harmless: the first finds a flag other than 1, clears
  // the pending world and sets the flag, and later ones skip the block. They still return true, so
  // the result does not say whether this call did the work.
  if (pWadSystem->GetWorldFlag() != 1) {
    if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->GetRandomGenerator().ClearPendingWorld();
    pWadSystem->SetWorldFlag(1);
  }
  return true;
}

bool ClearPendingWorldForLoad() {
  // Runs before the WAD system is looked up, so the pending world is cleared even when the
  // function goes on to return false.
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->GetRandomGenerator().ClearPendingWorld();
  XWadSystem* pWadSystem = WSRM_System::FindArchiveSystem();
  QEB_ASSERT(pWadSystem != NULL && "pWadSystem != NULL");
  if (pWadSystem == nullptr) return false;
  // Puts the flag back so that the next HandOverPendingWorld does its work again; left at 1, that
  // call would skip the newly loaded world.
  pWadSystem->SetWorldFlag(0);
  return true;
}

}  // namespace UICB_SceneSupport

void UICB_ClearSharedHudState() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D) return;
  // The reference matters: these resets must reach the system's own navigation, and a copy would
  // leave the stale input in place.
  cVI2_Navigation& navigation = p2D->GetNavigation();
  navigation.ClearHeld();
  navigation.ResetNavigation();
  navigation.m_LastReleasedCode = 0;
  navigation.m_LastUser = -1;
  p2D->m_pItemUnderPointer = nullptr;
}
