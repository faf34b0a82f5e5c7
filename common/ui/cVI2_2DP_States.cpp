// The item base's states: active and parent-active, focus, the pointer and
// accept hooks, leaving the scene through the flow graph, and the refresh
// of the item's value from its data binding.
#include <string>

#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_2DPStatesDetail {
// The six low dirty bits together. A change of active state marks them along with kDirtyPending,
// so what was worked out before the change is renewed.
constexpr uint32_t kDirtyAll = 0x3Fu;
constexpr int32_t kEventReEntry = 5;
constexpr int32_t kEventFocus = 7;
constexpr int32_t kEventFocusLoss = 8;
constexpr int32_t kEventAcceptPressed = 29;
constexpr int32_t kEventAcceptReleased = 30;
// Stands in for the integer of an item that has none. PrimeValue uses it both before and after a
// request, so such an item compares equal and its value counts as unchanged.
constexpr int32_t kNoIntValue = -98765;
// The item whose accept is refreshing its data right now: that refresh
// asks the item's field as the user's action. Main thread only.
cVI2_2DP* s_pUserActionItem = nullptr;

// Both halves are needed: an id with a type but index 0 counts as no id, and the fallbacks in this
// file then apply.
bool HasTypeAndIndex(XID id) { return id.GetType() != 0 && id.GetIndex() != 0; }

// The event of the type starts or stops at time 0.
void SetEventAtZero(cVI2_2DEventSys* pEvents, int32_t iType, bool bActive) {
  // State 1 starts the event and 2 stops it. An item without an event system passes through
  // silently.
  if (pEvents) pEvents->SetEventState(0.0f, iType, bActive ? 1 : 2);
}

// The event of the type becomes active keeping its times.
void ActivateEvent(cVI2_2DEventSys* pEvents, int32_t iType) {
  if (cVI2_2DEvent* pEvent = pEvents ? pEvents->HandlerGet(iType) : nullptr) pEvent->SetActive(true);
}

cVI2_RFlowScene* FlowNode(const cVI2_2DScene* pScene) {
  // The cast is unchecked, so a scene's flow node has to be a cVI2_RFlowScene. A null scene gives
  // a null node.
  return pScene ? static_cast<cVI2_RFlowScene*>(pScene->GetFlowNode()) : nullptr;
}
}  // namespace cVI2_2DPStatesDetail

using namespace cVI2_2DPStatesDetail;

// ---------------------------------------------------------------- active

void cVI2_2DP::SetActive(bool bActive) {
  // Setting the state the item already has does nothing, so children are not walked and nothing is
  // marked dirty.
  if (((m_Flags & kFlagActive) != 0) == bActive) return;
  WriteFlag(kFlagActive, bActive);
  // Children are told the combined state, not just this item's own flag. Switching on an item
  // whose parent is inactive still hands false down, and its children stay inactive until the
  // parent's own call reaches them.
  const bool bEffective = bActive && (m_Flags & kFlagParentActive) != 0;
  for (cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext) p->PropagateParentActive(bEffective);
  if (!bActive && IsFocused()) OnFocusLost();
  MarkDirty(kDirtyAll | kDirtyPending);
}

// Only the parent half of the state changes here; the item's own flag is kept, so it returns to
// its earlier state when the parent comes back. An item that is itself off reads inactive before
// and after, so it is not marked dirty, and it passes false on to its children.
void cVI2_2DP::PropagateParentActive(bool bParentActive) {
  const bool bBefore = IsActiveWithParents();
  WriteFlag(kFlagParentActive, bParentActive);
  const bool bAfter = IsActiveWithParents();
  if (bBefore != bAfter) {
    if (!bAfter && IsFocused()) OnFocusLost();
    MarkDirty(kDirtyAll | kDirtyPending);
  }
  for (cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext) p->PropagateParentActive(bAfter);
}

// ---------------------------------------------------------------- focus

bool cVI2_2DP::OnFocus() {
  // Focus is refused while the scene is not the current one, before any event or flag is touched.
  if (m_pOwnerScene && !m_pOwnerScene->GetFocusSystem().IsSceneCurrent()) return false;
  if (m_pOwnerScene && IsFocused()) {
    const cVI2_FocusSystem& focus = m_pOwnerScene->GetFocusSystem();
    // The item is both marked focused and the focus system's current entry, so the focus event is
    // not restarted. If only one of the two holds, the whole sequence below runs again.
    if (focus.GetNavigationItem(focus.GetCurrentIndex()) == this) return true;
  }
  if (m_NDSID.m_Flags & cNDS_ID::kFlagFocusGlobalRef) {
    // An item with no context of its own borrows the one of its data parent, so that the scene
    // gets a usable id below.
    if (!HasTypeAndIndex(XID::FromU32(GetNDSGlobalContext())) && m_pOwnerScene) {
      if (cVI2_2DP* pParent = m_NDSID.GetDataParent(m_pOwnerScene))
        SetNDSGlobalContext(pParent->GetNDSGlobalContext());
    }
    if (m_pOwnerScene) {
      m_pOwnerScene->SetNDSContextID(GetNDSGlobalContext());
      // The flow node keeps the context too: FlowExit falls back on m_CameFrom when the leaving
      // item has no context, and ResolveDataID looks there after the binding.
      if (cVI2_RFlowScene* pNode = FlowNode(m_pOwnerScene))
        pNode->m_CameFrom = XID::FromU32(GetNDSGlobalContext());
    }
    // Items that have this one as data parent look at this flag in RefreshData and ask for their
    // own data again.
    m_bDataChanged = 1;
    if (m_NDSID.m_DirtyActionGroup != -1 && m_pOwnerScene)
      m_pOwnerScene->SetDirtyAction(m_NDSID.m_DirtyActionGroup, this);
  }
  // The loss event is stopped before the focus event starts, and OnFocusLost does the reverse, so
  // the two are not left running together.
  SetEventAtZero(m_pEventSystem, kEventFocusLoss, false);
  SetEventAtZero(m_pEventSystem, kEventFocus, true);
  SetFocused(true);
  if (cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation()) pNav->SetFocusedItem(this);
  if (m_bDirtyOnFocus) {
    MarkDirty(kDirtyData);
    // Passes the item's context to its target as focus arrives, so a dependent item follows the
    // focus without an accept.
    SendValueTo(m_NDSID.m_SendToID);
  }
  return true;
}

bool cVI2_2DP::OnFocusLost() {
  // Losing focus twice is harmless: the second call plays no event and still answers true.
  if (!IsFocused()) return true;
  SetEventAtZero(m_pEventSystem, kEventFocus, false);
  SetEventAtZero(m_pEventSystem, kEventFocusLoss, true);
  SetFocused(false);
  if (cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation()) pNav->Forget(this);
  return true;
}

bool cVI2_2DP::RequestFocus() {
  if (!m_pOwnerScene) return true;
  cVI2_FocusSystem& focus = m_pOwnerScene->GetFocusSystem();
  // The focus system is asked only if its current entry is another item or this one is not marked
  // focused. The result is true either way, so it does not tell whether focus moved.
  if (focus.GetNavigationItem(focus.GetCurrentIndex()) != this || !IsFocused()) focus.FocusItem(this);
  return true;
}

// ---------------------------------------------------------------- pointer and accept

void cVI2_2DP::OnPointerPressed(float, float) {
  ActivateEvent(m_pEventSystem, kEventAcceptPressed);
  WriteFlag(kFlagClicked, true);
}

void cVI2_2DP::OnPointerReleased(float, float) {
  ActivateEvent(m_pEventSystem, kEventAcceptReleased);
  MarkDirty(kDirtyAppearance);
  WriteFlag(kFlagClicked, false);
}

// The coordinates are not used: a pointer accept is handled like one from any other input, without
// a second argument of its own.
bool cVI2_2DP::OnPointerAccept(float, float, bool bPressed) { return OnAccept(bPressed, 0); }

bool cVI2_2DP::RefreshDataAsUserAction() {
  // The previous item is put back afterwards rather than null, so an accept that runs inside
  // another item's refresh leaves the outer one still marked as the user's action.
  cVI2_2DP* const pOuter = cVI2_2DPStatesDetail::s_pUserActionItem;
  cVI2_2DPStatesDetail::s_pUserActionItem = this;
  const bool bResult = RefreshData();
  cVI2_2DPStatesDetail::s_pUserActionItem = pOuter;
  return bResult;
}

bool cVI2_2DP::OnAccept(bool bPressed, int32_t) {
  // Accepting happens on release; the press is reported as not handled.
  if (bPressed) return false;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  const uint32_t uSource = p2D ? p2D->GetInputSystem().GetInputSource() : cVI2_InputSystem::kSourceNormal;
  // The source decides two things separately. Normal input plays the sound and acts, commit only
  // plays the sound, and replay acts in silence. Without a 2D system the source counts as normal,
  // so the accept acts but no sound is played.
  if ((uSource == cVI2_InputSystem::kSourceNormal || uSource == cVI2_InputSystem::kSourceCommit) && p2D &&
      !m_SoundName_Clicked.IsEmpty())
    p2D->PlaySound(m_SoundName_Clicked.c_str());
  if (uSource != cVI2_InputSystem::kSourceNormal && uSource != cVI2_InputSystem::kSourceReplay) return false;
  if (m_NDSID.m_DirtyActionGroup != -1 && m_pOwnerScene)
    m_pOwnerScene->SetDirtyAction(m_NDSID.m_DirtyActionGroup, this);
  // The order from here matters. RefreshData returns early unless the data bit is set, and
  // PrimeValue writes the hinge only for an activated item, so both are set first. The value is
  // sent last because the refresh may replace the context that SendValueTo passes on.
  MarkDirty(kDirtyData);
  m_bDataChanged = 1;
  SetActivated(true);
  RefreshDataAsUserAction();
  SendValueTo(m_NDSID.m_SendToOnAcceptID);
  return NavigateFromData();
}

// The jump happens on release, but the press is answered true as well, so both halves of the key
// count as handled. OnTabAction15 differs only in the argument it gives the jump.
bool cVI2_2DP::OnTabAction14(bool bPressed) {
  if (!m_pOwnerScene) return false;
  if (!bPressed) m_pOwnerScene->GetFocusSystem().JumpFromTab(0);
  return true;
}

bool cVI2_2DP::OnTabAction15(bool bPressed) {
  if (!m_pOwnerScene) return false;
  if (!bPressed) m_pOwnerScene->GetFocusSystem().JumpFromTab(1);
  return true;
}

// ---------------------------------------------------------------- flow

bool cVI2_2DP::NavigateFromData() { return m_NDSID.GetNavBack() ? FlowBack() : FlowExit(XID()); }

bool cVI2_2DP::FlowExit(XID exitID) {
  // An id given by the caller wins over the exit id of the binding. NavigateFromData passes an
  // empty one and so always uses the binding's.
  const XID id = HasTypeAndIndex(exitID) ? exitID : m_NDSID.GetExitID();
  if (!HasTypeAndIndex(id)) return false;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation()) pNav->ClearHeld();
  // The editor's own scene has no flow graph to leave through.
  if (!p2D || p2D->IsOwnSceneMode()) return OnFlowExitDone();
  QEB_ASSERT(m_pOwnerScene != nullptr && "pOwnerScene != NULL");
  cVI2_RFlowScene* pNode = FlowNode(m_pOwnerScene);
  const cVI2_RFlowLink* pPlug = pNode ? pNode->FindLinkByID(id) : nullptr;
  if (!pPlug) {
    // Scene data naming a link its flow item does not have: nothing to go to.
    VUZ_Debug("Flow exit of '%s': the flow item '%s' has no link %u", GetName(), pNode ? pNode->GetName() : "(none)",
              static_cast<unsigned>(id.GetIndex()));
    return OnFlowExitDone();
  }
  // pNode cannot be null here, since the link was found through it. A node with no system of its
  // own uses the global flow system.
  cVI2_RFlowSystem& flow = pNode->m_pSystem ? *pNode->m_pSystem : gRFlowSystem;
  cVI2_RFlowBase* pTarget = flow.GetItem(pPlug->GetDestination());
  if (!pTarget) {
    VUZ_Print("cUI_Base::Flow_Exit Plug links to nothing!!");
    return false;
  }
  // The scene's flow node is the live copy of the graph's item: the two are
  // the same item when their ids are.
  if (pTarget->GetID() == pNode->GetID()) {
    // A link back to the same scene does not enter it again; the scene gets the re-entry event
    // instead and stays where it is.
    m_pOwnerScene->SendEvent(0, kEventReEntry, 1, XID(VI2UI_TYPE_USER, 1).ToU32(),
                             XID(IPE2D_TYPE_GLOBAL, 1).ToU32());
    return true;
  }
  // A target that is live below this scene is gone back to: this scene and
  // everything above the target leave (revived, the target would otherwise
  // stay covered by the scene that left for it).
  cVI2_RFlowProcessor& processor = flow.GetProcessor();
  // This has to come before EnterItem, which would otherwise enter the target while the scenes
  // above it are still live.
  if (cVI2_RFlowBase* pLive = processor.FindLive(pTarget->GetID())) processor.CloseItemsAbove(pLive);
  const XID own = XID::FromU32(GetNDSGlobalContext());
  // The entered scene receives this item's context if it has one, otherwise the context this scene
  // was itself entered with.
  flow.EnterItem(pTarget->GetID(), this, HasTypeAndIndex(own) ? own : pNode->m_CameFrom);
  return true;
}

bool cVI2_2DP::FlowBack() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D || p2D->IsOwnSceneMode()) return false;
  cVI2_RFlowScene* pNode = FlowNode(m_pOwnerScene);
  if (!pNode || !pNode->m_pSystem) return false;
  cVI2_RFlowScene* pPrevious = pNode->m_pSystem->GetProcessor().ReturnFrom(pNode);
  QEB_ASSERT(pPrevious != nullptr && "pPrevScene");
  cVI2_2DScene* pPrevScene = pPrevious ? pPrevious->GetScene() : nullptr;
  if (!pPrevScene) return false;
  // With this flag the uncovered scene is treated as entered anew: its item number 1 plays the
  // re-entry event and the focus system refocuses. Without it the scene simply continues as it was
  // left.
  if (m_NDSID.m_Flags & cNDS_ID::kFlagAlways) {
    if (cVI2_2DP* pFirst = pPrevScene->GetItem(1))
      if (cVI2_2DEventSys* pEvents = pFirst->GetEventSystem()) pEvents->StartEvent(0.0f, kEventReEntry);
    pPrevScene->GetFocusSystem().RefocusTop();
  }
  return true;
}

// ---------------------------------------------------------------- data

XID cVI2_2DP::ResolveDataID(uint16_t uType) {
  // The binding is asked first and the flow node's context second. Both answers are checked for
  // the type, so the caller gets an id of the requested type or an empty one.
  const XID own = m_NDSID.FindContextOfType(uType, this);
  if (own.GetType() == uType) return own;
  if (cVI2_RFlowScene* pNode = FlowNode(m_pOwnerScene))
    if (pNode->m_CameFrom.GetType() == uType) return pNode->m_CameFrom;
  return XID();
}

void cVI2_2DP::LocaliseText(const char* pszToken, const char* pszFallback, cVUZ_String& rText,
                            bool& rbLocalised) const {
  // With no token the fallback is used as it is, and a null fallback becomes an empty text.
  if (!pszToken || !pszToken[0]) {
    rText = pszFallback ? pszFallback : "";
    rbLocalised = false;
    return;
  }
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  cVI2_2DSystem::TextHook pfnText = p2D ? p2D->GetTextHook() : nullptr;
  // This says that a text hook was there, not that it knew the token. If the hook answers null or
  // an empty text, the token itself is shown and the flag is still true.
  rbLocalised = pfnText != nullptr;
  const char* pszText = pfnText ? pfnText(pszToken) : nullptr;
  rText = (pszText && pszText[0]) ? pszText : pszToken;
}

bool cVI2_2DP::SendValueTo(XID targetID) { return SendIDTo(targetID, XID::FromU32(GetNDSGlobalContext())); }

bool cVI2_2DP::SendIDTo(XID targetID, XID context) {
  // A missing target is not an error: an empty id, an item without a scene and an unknown index
  // each answer true and send nothing.
  if (!HasTypeAndIndex(targetID) || !m_pOwnerScene) return true;
  cVI2_2DP* pTarget = m_pOwnerScene->GetItem(targetID.GetIndex());
  if (!pTarget) return true;
  // The context goes into the target's global context and into its binding, so its next request
  // works with the sent id. The dirty bit makes the target refresh, and m_bDataChanged makes the
  // items that depend on it follow.
  pTarget->SetNDSGlobalContext(context.ToU32());
  pTarget->m_NDSID.m_ID = context;
  pTarget->m_NDSID.m_SentToID = context;
  pTarget->MarkDirty(kDirtyData);
  pTarget->m_bDataChanged = 1;
  return true;
}

// First collects the reasons to ask again, each of which sets the data bit, and then asks only if
// the bit is set. Each path returns true, so the result does not say whether data arrived;
// m_bDataRefreshed does.
bool cVI2_2DP::RefreshData() {
  // Set even if nothing is asked below: UpdateTransform makes the first refresh only while this is
  // 0.
  m_bPrimed = 1;
  m_bDataRefreshed = 0;
  cNDS_ID& binding = m_NDSID;
  if (m_pOwnerScene && (m_pOwnerScene->GetFlags() & cVI2_2DScene::kFlagDataRefresh))
    m_DirtyFlags |= kDirtyData;
  // The range is tested on the signed value before the cast; a negative number, meaning no hinge,
  // would otherwise become a huge index.
  if (binding.m_HingeGet >= 0 && binding.m_HingeGet < static_cast<int32_t>(cNDS_System::kHinges) &&
      g_pNDSSystem && g_pNDSSystem->IsHingeChanged(static_cast<uint32_t>(binding.m_HingeGet)))
    m_DirtyFlags |= kDirtyData;
  if (binding.CheckMonitor(this)) {
    m_DirtyFlags |= kDirtyData;
    ++binding.m_uMonitorPrimes;
    VUZ_Debug("Item '%s' re-primed by its monitor 0x%08X (%u)", GetName(), binding.m_MonitorID.ToU32(),
              binding.m_uMonitorPrimes);
  }
  // Only a mark left by another item counts, so an item that set the group's action in OnFocus or
  // OnAccept does not trigger itself through it.
  if (binding.m_DirtyActionGroup != -1 && m_pOwnerScene &&
      m_pOwnerScene->IsDirtyActionSetByOther(binding.m_DirtyActionGroup, this))
    m_DirtyFlags |= kDirtyData;
  if (binding.m_AutoDirty != 0 && binding.TickAutoDirty()) {
    m_DirtyFlags |= kDirtyData;
    m_bDataChanged = 1;
  }
  if (m_pOwnerScene) {
    const cVI2_2DP* pParent = binding.GetDataParent(m_pOwnerScene);
    if (pParent && pParent->m_bDataChanged) m_DirtyFlags |= kDirtyData;
  }
  if (!(m_DirtyFlags & kDirtyData)) return true;
  // An item bound to no field has nothing to ask, so the bit is dropped. A field id that finds no
  // field, just below, keeps the bit, and the item tries again at its next refresh.
  if (!HasTypeAndIndex(binding.m_FieldID)) {
    m_DirtyFlags &= ~kDirtyData;
    return true;
  }
  cNDS_Field* pField = binding.GetField();
  if (!pField) return true;
  if (pField->m_bTable) {
    // A list field: the callback answers the number of rows; an item with
    // a value store has the callback fill it, and holds as many elements
    // as the store has rows.
    cNDS_Query count;
    count.m_pItem = this;
    if (cNDS_Store* pStore = GetDataList()) {
      binding.PrimeTable(this, pStore);
      m_NDSDataMaxElements = pStore->GetCount();
    } else {
      m_NDSDataMaxElements = binding.Prime(&count, true);
    }
    m_DirtyFlags &= ~kDirtyData;
    m_bDataChanged = 1;
    m_bDataRefreshed = 1;
    // On the store path the query was never passed on, so this is the index a fresh query starts
    // with; otherwise the callback may have chosen the row.
    SetNDSDataIndex(count.m_Index);
    m_DirtyFlags |= kDirtyAppearance;
    return true;
  }
  // An item with no place for a value, and which does not declare that it has none, is not asked.
  // Its data bit stays set.
  if (!GetIntValue() && !GetByteValue() && !GetFloatValue() && !HasNoValue()) return true;
  // The remembered answer holds only for the same field and an unchanged data stamp. The data bit
  // is not cleared on this path, so the item comes back here at each refresh until the stamp moves
  // and the field is really asked.
  if (m_bNothingUntilData && m_NothingUntilDataField == binding.m_FieldID &&
      m_uNothingUntilDataStamp == cNDS_System::GetDataStamp() &&
      cVI2_2DPStatesDetail::s_pUserActionItem != this) {
    // The field said it has nothing until the data it reads appears: that
    // answer stands, and applies nothing, as it would if asked again (an
    // accept on the item still asks).
    binding.m_Flags |= cNDS_ID::kFlagGotInitialVals;
  } else {
    PrimeValue(binding, *pField);
  }
  AfterRefresh();
  m_bValuePending = 0;
  return true;
}

void cVI2_2DP::PrimeValue(cNDS_ID& binding, const cNDS_Field& field) {
  const int32_t* piValue = GetIntValue();
  // Taken before the request, because the setters below overwrite it and the change test at the
  // end needs the old value.
  const int32_t iBefore = piValue ? *piValue : kNoIntValue;
  const uint8_t* pbValue = GetByteValue();
  const std::string strBefore(1, pbValue ? static_cast<char>(*pbValue) : '\0');
  cNDS_Query query;
  query.m_pItem = this;
  if (cVI2_2DPStatesDetail::s_pUserActionItem == this) query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
  // (The stamp before the request: data appearing while it runs is asked for.)
  const uint32_t uStamp = cNDS_System::GetDataStamp();
  const int iAnswer = binding.Prime(&query, false);
  // Assigned after each request, so any other answer cancels an earlier "nothing until data".
  m_bNothingUntilData = iAnswer == 0 && (query.m_Flags & cNDS_Query::NDSQUERY_NOTHING_UNTIL_DATA) != 0;
  if (m_bNothingUntilData) {
    m_NothingUntilDataField = binding.m_FieldID;
    m_uNothingUntilDataStamp = uStamp;
  }
  // An answer of 0 applies nothing and leaves the data bit set, so the old value stays on show and
  // the request is repeated at a later refresh.
  if (iAnswer != 0) {
    m_bDataChanged = 1;
    m_bDataRefreshed = 1;
    binding.m_SentToID = query.m_ContextID;
    if (field.m_bString) {
      SetTitleToken(query.m_TitleToken.c_str());
      // An empty display text leaves the title alone unless the query insists on it, which is how
      // a field can blank a title on purpose.
      if (!query.m_DisplayText.IsEmpty() || query.m_bForceDisplayText) {
        SetTokenResolved(query.m_bTokenResolved);
        SetTitleText(query.m_DisplayText.c_str(), query.m_bDisplayTextLiteral);
      }
    }
    SetIntValue(query.m_Value);
    SetIntValue2(query.m_Value2);
    // The result becomes the item's context, which SendValueTo, FlowExit and dependent items then
    // use.
    SetNDSGlobalContext(query.m_ResultID.ToU32());
    SetDataText(query.m_DisplayText);
    SetExtraText(query.m_Text2);
    // The hinge is written only once the item has been accepted; a plain refresh does not change
    // the selection others follow.
    if (IsActivated() && binding.m_HingeSet != -1 && g_pNDSSystem)
      g_pNDSSystem->SetHinge(static_cast<uint32_t>(static_cast<uint8_t>(binding.m_HingeSet)),
                             query.m_ResultID);
    // A code of -1 normally means no colour, but as a packed value it is 0xFFFFFFFF, a colour in
    // its own right. m_bColourCodeSet tells the two apart.
    if ((binding.m_Flags & cNDS_ID::kFlagAllowColourCoding) && (query.m_ColourCode != -1 || query.m_bColourCodeSet))
      SetColourFromData(static_cast<uint32_t>(query.m_ColourCode));
    // Last the texture group (mode, texture, engine object, its names and
    // flag, the rectangle), for the item kinds that show one.
    SetValueFromQuery(query);
    m_DirtyFlags &= ~kDirtyData;
    // A field that is neither a value nor a string has nothing to compare, so it counts as changed
    // and the item is redrawn.
    bool bChanged = true;
    if (field.m_bValue) {
      const int32_t* piAfter = GetIntValue();
      bChanged = (piAfter ? *piAfter : kNoIntValue) != iBefore;
    } else if (field.m_bString) {
      bChanged = strBefore != (query.m_DisplayText.c_str() ? query.m_DisplayText.c_str() : "");
    }
    if (bChanged) m_DirtyFlags |= kDirtyAppearance;
  }
}

// With bKeepTree only the ids of this one item change. Without it the item also moves under the
// new parent and the replacement runs through its children.
void cVI2_2DP::ReplaceID(XID oldID, XID newID, bool bKeepTree) {
  if (m_pOwnerScene && m_ParentID == oldID.ToU32()) {
    m_ParentID = newID.ToU32();
    if (!bKeepTree) {
      cVI2_2DP* pParent = m_pOwnerScene->GetItem(newID.GetIndex());
      // An item must not become its own ancestor, as the recursive walks over the children would
      // then never end.
      if (pParent && pParent != this && !pParent->IsDescendantOf(this)) Reparent(pParent);
    }
  }
  if (HasTypeAndIndex(oldID)) m_NDSID.ReplaceID(oldID, newID);
  if (m_pEventSystem) m_pEventSystem->ReplaceCommandID(oldID, newID);
  if (bKeepTree) return;
  for (cVI2_2DP* p = m_pFirstChild; p;) {
    cVI2_2DP* pNext = p->m_pNext;  // a child may move away
    p->ReplaceID(oldID, newID, false);
    p = pNext;
  }
}

void cVI2_2DP::ResolveIDs() {
  // Reparent below can move an item into a branch still to be walked, so it may be reached twice.
  // The scene lets it through once; a second pass would remap numbers that are already new.
  if (m_pOwnerScene && !m_pOwnerScene->TakeForResolve(this)) return;
  if (m_pOwnerScene) {
    const uint32_t uIndex = m_pOwnerScene->RemapIndex(m_ID.GetIndex());
    // A result of 0 means there is no new number, and the item keeps its own.
    if (uIndex != 0) m_ID.SetIndex(static_cast<uint16_t>(uIndex));
    XID parentID = XID::FromU32(m_ParentID);
    if (parentID.IsValid()) {
      parentID.SetIndex(static_cast<uint16_t>(m_pOwnerScene->RemapIndex(parentID.GetIndex())));
      cVI2_2DP* pParent = m_pOwnerScene->GetItem(parentID.GetIndex());
      if (pParent && pParent != this && !pParent->IsDescendantOf(this)) Reparent(pParent);
      // The parent may not have taken its own new number yet.
      m_ParentID = parentID.ToU32();
    }
    for (uint32_t& uLink : m_FocusLinkID) {
      XID linkID = XID::FromU32(uLink);
      // An unset focus link stays as it is rather than being given an index.
      if (!linkID.IsValid()) continue;
      linkID.SetIndex(static_cast<uint16_t>(m_pOwnerScene->RemapIndex(linkID.GetIndex())));
      uLink = linkID.ToU32();
    }
  }
  m_NDSID.RemapIDs(m_pOwnerScene);
  if (m_pEventSystem) m_pEventSystem->ResolveCommandIDs();
  for (cVI2_2DP* p = m_pFirstChild; p;) {
    cVI2_2DP* pNext = p->m_pNext;  // a child may move away
    p->ResolveIDs();
    p = pNext;
  }
}
