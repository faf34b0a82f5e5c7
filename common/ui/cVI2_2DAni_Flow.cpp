/*
 * Moves between flow scenes, closes tab groups and ends timelines on demand, as commands in an
 * item's event. A command goes from its owning item to the scene, and from there either to the
 * focus system, for tabs, or to the flow system's processor, for entering and leaving scenes. Its
 * answer steers the event: go on, hold for another pass, or rewind. Exit may need several passes,
 * because a question on its way can ask again; it keeps that question in m_pPending between them.
 */
#include "common/ui/cVI2_2DAni_Flow.h"

#include <json/json.h>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_2DAni_FlowDetail {
// A command whose event has no item gives null here, so callers have to test the result.
cVI2_2DScene* OwnerScene(const cVI2_2DAni& command) {
  cVI2_2DP* pItem = command.GetItem();
  return pItem ? pItem->GetOwnerScene() : nullptr;
}

// Closes the tab group; the command plays the reject sound when one of its
// tabs was open.
void CloseTabGroup(cVI2_2DAni& command, cVI2_FocusSystem& focus, uint32_t uGroup) {
  if (!focus.CloseTabGroup(static_cast<int32_t>(uGroup))) return;
  command.PlaySoundEvent("Zarns/Frontend/UI/UI_Reject");
}
}  // namespace cVI2_2DAni_FlowDetail

// --- CloseTab
cVI2_2DAni* cVI2_2DAni_CloseTab::Clone() const {
  // AssignBase takes just the base part, so a field added to the class has to be copied here too,
  // and handled in Reset, SaveJSON and LoadJSON.
  auto* pClone = new cVI2_2DAni_CloseTab();
  pClone->AssignBase(*this);
  pClone->m_uTabGroup = m_uTabGroup;
  return pClone;
}

void cVI2_2DAni_CloseTab::Reset() {
  cVI2_2DAni::Reset();
  m_uTabGroup = 0;
}

int32_t cVI2_2DAni_CloseTab::Execute(float, float) {
  cVI2_2DScene* pScene = cVI2_2DAni_FlowDetail::OwnerScene(*this);
  QEB_ASSERT(pScene != nullptr && "pScene != NULL");
  // The test keeps a command without a scene from reaching a null pointer; the timeline goes on
  // either way.
  if (pScene) cVI2_2DAni_FlowDetail::CloseTabGroup(*this, pScene->GetFocusSystem(), m_uTabGroup);
  return VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_CloseTab::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_uTabGroup"] = m_uTabGroup;
  return true;
}

bool cVI2_2DAni_CloseTab::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uTabGroup = cVI2_JsonRead::UInt(cVI2_JsonRead::Member(value, "m_uTabGroup"));
  return true;
}

// --- CloseTabOrContinue
cVI2_2DAni* cVI2_2DAni_CloseTabOrContinue::Clone() const {
  auto* pClone = new cVI2_2DAni_CloseTabOrContinue();
  pClone->AssignBase(*this);
  pClone->m_uTabGroupClose = m_uTabGroupClose;
  pClone->m_uTabGroupContinue = m_uTabGroupContinue;
  return pClone;
}

void cVI2_2DAni_CloseTabOrContinue::Reset() {
  cVI2_2DAni::Reset();
  m_uTabGroupClose = 0;
  m_uTabGroupContinue = 0;
}

int32_t cVI2_2DAni_CloseTabOrContinue::Execute(float, float) {
  cVI2_2DScene* pScene = cVI2_2DAni_FlowDetail::OwnerScene(*this);
  QEB_ASSERT(pScene != nullptr && "pScene != NULL");
  if (!pScene) return VI2ANI_RESULT_CONTINUE;
  cVI2_FocusSystem& focus = pScene->GetFocusSystem();
  // Both states are read before the close below. With one tab open, in the closing group, bHadOpen
  // is true and the answer is REWIND; read after the close it could be false, and the timeline
  // would run on in the very pass that closed the tab.
  const bool bHadOpen = focus.HasOpenTab();
  const bool bKeep = focus.IsTabGroupOpen(static_cast<int32_t>(m_uTabGroupContinue));
  cVI2_2DAni_FlowDetail::CloseTabGroup(*this, focus, m_uTabGroupClose);
  // HasOpenTab is asked without a group, so a tab open in some other group rewinds the timeline
  // too.
  return (bKeep || bHadOpen) ? VI2ANI_RESULT_REWIND : VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_CloseTabOrContinue::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_uTabGroupClose"] = m_uTabGroupClose;
  value["m_uTabGroupContinue"] = m_uTabGroupContinue;
  return true;
}

bool cVI2_2DAni_CloseTabOrContinue::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_uTabGroupClose = cVI2_JsonRead::UInt(cVI2_JsonRead::Member(value, "m_uTabGroupClose"));
  m_uTabGroupContinue = cVI2_JsonRead::UInt(cVI2_JsonRead::Member(value, "m_uTabGroupContinue"));
  return true;
}

// --- BlockPlatform
cVI2_2DAni* cVI2_2DAni_BlockPlatform::Clone() const {
  auto* pClone = new cVI2_2DAni_BlockPlatform();
  pClone->AssignBase(*this);
  pClone->m_bPC = m_bPC;
  pClone->m_bOSX = m_bOSX;
  pClone->m_bLINUX = m_bLINUX;
  pClone->m_bXBOXONE = m_bXBOXONE;
  pClone->m_bXBOX360 = m_bXBOX360;
  pClone->m_bPS4 = m_bPS4;
  return pClone;
}

void cVI2_2DAni_BlockPlatform::Reset() {
  cVI2_2DAni::Reset();
  m_bPC = m_bOSX = m_bLINUX = m_bXBOXONE = m_bXBOX360 = m_bPS4 = false;
}

int32_t cVI2_2DAni_BlockPlatform::Execute(float, float) {
  QEB_ASSERT(cVI2_2DAni_FlowDetail::OwnerScene(*this) != nullptr && "pScene != NULL");
  // m_bPC alone decides the answer; the other flags take no part in it.
  return m_bPC ? VI2ANI_RESULT_REWIND : VI2ANI_RESULT_CONTINUE;
}

bool cVI2_2DAni_BlockPlatform::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_bPC"] = m_bPC;
  value["m_bOSX"] = m_bOSX;
  value["m_bLINUX"] = m_bLINUX;
  value["m_bXBOXONE"] = m_bXBOXONE;
  value["m_bXBOX360"] = m_bXBOX360;
  value["m_bPS4"] = m_bPS4;
  return true;
}

bool cVI2_2DAni_BlockPlatform::LoadJSON(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  cVI2_2DAni::LoadJSON(value);
  m_bPC = Bool(Member(value, "m_bPC"));
  m_bOSX = Bool(Member(value, "m_bOSX"));
  m_bLINUX = Bool(Member(value, "m_bLINUX"));
  m_bXBOXONE = Bool(Member(value, "m_bXBOXONE"));
  m_bXBOX360 = Bool(Member(value, "m_bXBOX360"));
  m_bPS4 = Bool(Member(value, "m_bPS4"));
  return true;
}

// --- Exit and NavBack
namespace cVI2_2DAni_FlowDetail {
cVI2_RFlowScene* CurrentFlowScene(const cVI2_2DAni& command) {
  cVI2_2DScene* pScene = OwnerScene(command);
  // The cast is unchecked: the flow node of a 2-D scene has to be a cVI2_RFlowScene.
  return pScene ? static_cast<cVI2_RFlowScene*>(pScene->GetFlowNode()) : nullptr;
}

// "ON RE-ENTRY" to every item of the scene, and its event run at once.
void SendReEntry(cVI2_2DScene* pScene) {
  if (!pScene) return;
  // Both calls carry the event number 5 and have to change together.
  pScene->SendEvent(0, 5, 1, XID(VI2UI_TYPE_USER, 1).ToU32(), XID(IPE2D_TYPE_GLOBAL, 1).ToU32());
  pScene->FireEventOnAll(5);
}

XID UserData(const cVI2_2DAni& command) {
  const cVI2_2DP* pItem = command.GetItem();
  return pItem ? XID::FromU32(pItem->GetNDSGlobalContext()) : XID();
}
}  // namespace cVI2_2DAni_FlowDetail

cVI2_2DAni* cVI2_2DAni_Exit::Clone() const {
  auto* pClone = new cVI2_2DAni_Exit();
  pClone->AssignBase(*this);
  pClone->m_output_index = m_output_index;
  // The pending question is copied as a plain pointer that the command does not own, so the clone
  // waits at the same question.
  pClone->m_pPending = m_pPending;
  return pClone;
}

void cVI2_2DAni_Exit::Reset() {
  cVI2_2DAni::Reset();
  m_output_index = 0;
  // A waiting chain is forgotten; the next Execute starts again from the link's destination.
  m_pPending = nullptr;
}

bool cVI2_2DAni_Exit::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_output_index"] = m_output_index;
  return true;
}

bool cVI2_2DAni_Exit::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_output_index = cVI2_JsonRead::Int(cVI2_JsonRead::Member(value, "m_output_index"));
  return true;
}

// Ends a system menu's exit. The answer is CONTINUE in every case; the event is rewound just when
// the flow runs and the scene has a bound exception that does not exit by itself. A null pCurrent
// is allowed.
int32_t cVI2_2DAni_Exit::Finish(const cVI2_RFlowScene* pCurrent) const {
  if (pCurrent && pCurrent->m_pSystem && pCurrent->m_pSystem->GetProcessor().IsRunning() &&
      pCurrent->m_pBoundException && !pCurrent->m_pBoundException->m_bAutoExit)
    StopAndRewindEvent();
  return VI2ANI_RESULT_CONTINUE;
}

// Works in stages: find the link and its destination, resolve a question, put away or mark the
// scenes being left, then enter the destination and give it its origin. A HOLD is answered before
// any scene has been put away, so the pass can be repeated.
int32_t cVI2_2DAni_Exit::Execute(float, float) {
  using namespace cVI2_2DAni_FlowDetail;
  cVI2_RFlowScene* pCurrent = CurrentFlowScene(*this);
  QEB_ASSERT(pCurrent && "pCurrentFlowScene");
  if (!pCurrent || !pCurrent->m_pSystem) return VI2ANI_RESULT_CONTINUE;
  cVI2_RFlowSystem& flow = *pCurrent->m_pSystem;
  cVI2_2DScene* pScene = OwnerScene(*this);
  const cVI2_RFlowLink* pLink = pCurrent->FindLinkByIndex(m_output_index);
  const bool bSystemMenu = pCurrent->m_bSystemMenu;
  if (!pLink) {
    // Without a link there is no successor: a system menu goes through Finish, a dialog becomes
    // deletable, and a plain scene stays and only has its event rewound.
    if (bSystemMenu) return Finish(pCurrent);
    if (pCurrent->m_bIsDialog) pCurrent->m_bDeletable = true;
    StopAndRewindEvent();
    return VI2ANI_RESULT_CONTINUE;
  }
  cVI2_RFlowBase* pDestination = flow.GetItem(pLink->GetDestination());
  if (!pDestination) return VI2ANI_RESULT_HOLD;
  // pScene cannot be null here, because pCurrent was reached through it.
  pScene->SetTransitionBusy(true);
  const XID userData = UserData(*this);
  if (pDestination->IsQuestion()) {
    if (userData.IsValid())
      pDestination->m_CameFrom = userData;
    else if (pDestination->m_CameFrom.GetType() == 0 || pDestination->m_CameFrom.GetIndex() == 0)
      pDestination->m_CameFrom = userData.GetType() != 0 ? userData : pCurrent->m_CameFrom;
    // A chain resumes where it stopped. If the link's question answers ASK_AGAIN with a second
    // question, m_pPending holds the second one, and the next pass resolves that although the link
    // still names the first.
    cVI2_RFlowBase* pStart = m_pPending ? m_pPending : pDestination;
    cVI2_RFlowBase* pOut = nullptr;
    const int32_t iCode =
        pStart->IsQuestion() ? static_cast<cVI2_RFlowQuestion*>(pStart)->Resolve(pOut) : VI2FLOW_ERROR;
    if (iCode == VI2FLOW_ASK_AGAIN) {
      // While the question waits no transition is under way, so the busy flag is taken back;
      // outside a system menu both event times return to the window's start, so that this command
      // comes up again.
      pScene->SetTransitionBusy(false);
      m_pPending = pOut;
      if (bSystemMenu) return Finish(pCurrent);
      if (m_pOwner) m_pOwner->SetTimes(m_time_start, m_time_start);
      return VI2ANI_RESULT_HOLD;
    }
    if (m_pPending) pScene->SetTransitionBusy(false);
    m_pPending = nullptr;
    // The item the chain led to replaces the question as the destination for the rest of the
    // method.
    if (iCode == VI2FLOW_DESTROY && pOut) pDestination = pOut;
  }
  cVI2_RFlowProcessor& processor = flow.GetProcessor();
  if (bSystemMenu) {
    processor.CloseItemsAbove(processor.FindLive(pDestination->GetID()));
    // The answer is dropped on purpose: the transition itself is still to be carried out below.
    Finish(pCurrent);
  }
  // A link back to the current scene enters nothing; outside a system menu its items get the
  // re-entry event instead.
  if (pDestination->GetID() == pCurrent->GetID()) {
    if (!bSystemMenu) SendReEntry(pScene);
    StopAndRewindEvent();
    return VI2ANI_RESULT_CONTINUE;
  }
  if (pDestination->m_bPurge) processor.MarkAllDeletable();
  if (!pDestination->m_bIsDialog) {
    // A destination live below is gone back to: the scenes under it stay
    // as they are (a match's HUD under the options it led to goes on),
    // while it and everything above it are put away until it is entered.
    const cVI2_RFlowBase* pLiveDestination = processor.FindLive(pDestination->GetID());
    // With live items HUD, options and sub-page and options as destination, bUnder is true for the
    // HUD, which is skipped, and turns false at options, so options and sub-page are deactivated.
    // A destination that is not live starts with false, and no scene is spared for its place.
    bool bUnder = pLiveDestination != nullptr;
    for (size_t i = 0; i < processor.GetLiveCount(); ++i) {
      cVI2_RFlowBase* pLive = processor.GetLive(i);
      if (pLive == pLiveDestination) bUnder = false;
      if (bUnder) continue;
      if (pLive->IsScene() && !(pLive->m_bSystemMenu && pLive->m_bIsDialog)) pLive->SetActive(false);
    }
  }
  // A returnable scene stays live: active under a dialog, inactive and closed under a full scene.
  // Otherwise it becomes deletable when a full scene follows outside a system menu, or when a
  // dialog gives way to one that may remove lower dialogs.
  if (pCurrent->m_bReturnable && !pCurrent->m_bIsDialog) {
    if (pDestination->m_bIsDialog) {
      pCurrent->SetActive(true);
    } else {
      pCurrent->SetActive(false);
      pScene->SetSceneClosed(true);
    }
  } else if ((pCurrent->m_bIsDialog && pDestination->m_bIsDialog && pDestination->m_bCanRemoveLowerDialogs) ||
             (!bSystemMenu && !pDestination->m_bIsDialog)) {
    pCurrent->m_bDeletable = true;
  }
  cVI2_RFlowBase* pNext = processor.EnterItem(pDestination, GetItem(), pDestination->m_CameFrom);
  if (pNext) {
    // A forced origin wins over the one the item has and is used up by this one entry. Otherwise
    // an origin is filled in only where type or index is 0.
    if (flow.m_ForcedOrigin.IsValid()) {
      pNext->m_CameFrom = flow.m_ForcedOrigin;
      flow.m_ForcedOrigin = XID();
    } else if (pNext->m_CameFrom.GetType() == 0 || pNext->m_CameFrom.GetIndex() == 0) {
      pNext->m_CameFrom = userData.GetType() == 0 ? pCurrent->m_CameFrom : userData;
    }
  }
  if (bSystemMenu) return Finish(pCurrent);
  StopAndRewindEvent();
  return VI2ANI_RESULT_CONTINUE;
}

cVI2_2DAni* cVI2_2DAni_NavBack::Clone() const {
  auto* pClone = new cVI2_2DAni_NavBack();
  pClone->AssignBase(*this);
  pClone->m_bAllowReentry = m_bAllowReentry;
  return pClone;
}

void cVI2_2DAni_NavBack::Reset() {
  cVI2_2DAni::Reset();
  m_bAllowReentry = true;
}

bool cVI2_2DAni_NavBack::SaveJSON(Json::Value& value) const {
  cVI2_2DAni::SaveJSON(value);
  value["m_bAllowReentry"] = m_bAllowReentry;
  return true;
}

bool cVI2_2DAni_NavBack::LoadJSON(const Json::Value& value) {
  cVI2_2DAni::LoadJSON(value);
  m_bAllowReentry = cVI2_JsonRead::Bool(cVI2_JsonRead::Member(value, "m_bAllowReentry"));
  return true;
}

int32_t cVI2_2DAni_NavBack::Execute(float, float) {
  using namespace cVI2_2DAni_FlowDetail;
  cVI2_RFlowScene* pCurrent = CurrentFlowScene(*this);
  if (!GetItem() || !pCurrent || !pCurrent->m_pSystem || !pCurrent->m_pSystem->GetProcessor().IsRunning())
    return VI2ANI_RESULT_CONTINUE;
  // The previous item is the nearest live scene below the current one.
  if (cVI2_RFlowScene* pPrevious = pCurrent->m_pSystem->GetProcessor().ReturnFrom(pCurrent)) {
    cVI2_2DScene* pPrevScene = pPrevious->GetScene();
    QEB_ASSERT(pPrevScene != nullptr && "pPrevScene != NULL");
    // With m_bAllowReentry false the scene below returns without event or refocus. Otherwise the
    // events run first, so the focus is set on the state they leave.
    if (pPrevScene && m_bAllowReentry) {
      SendReEntry(pPrevScene);
      pPrevScene->GetFocusSystem().RefocusTop();
    }
  }
  // The jump is made even when no scene was found to return to, so the event passes this window.
  JumpToEnd();
  return VI2ANI_RESULT_CONTINUE;
}
