/*
 * Switches a container item on and off by a callback's answer about its data context, and commits
 * the item's data on an accept. An invalidation arms the analytics report and runs
 * EvaluateActivator, which takes the context from ActivatorContext, asks the callback and goes
 * through ChangeActive to one of the two SetActive forms. LoadJSON and Clone enter the menu in the
 * owner scene's activator lists once its activator id is set, and Reset takes it out again.
 */
#include "common/ui/cVI2_2DMenu.h"

#include <json/json.h>

#include <cmath>

#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_2DMenuDetail {
constexpr int32_t kEventReEntry = 5;
// Transform, colour, redraw and data.
constexpr uint32_t kDirtyOnActivation =
    cVI2_2DP::kDirtyTransform | cVI2_2DP::kDirtyAppearance | cVI2_2DP::kDirtyData;

// A value that is not a string leaves rOut as it is, so a menu loaded without the key keeps the
// text it had.
void ReadString(const Json::Value& block, const char* pszKey, cVUZ_String& rOut) {
  const Json::Value& v = cVI2_JsonRead::Member(block, pszKey);
  if (v.isString()) rOut = v.asCString();
}
}  // namespace cVI2_2DMenuDetail

cVI2_2DMenu::cVI2_2DMenu() {
  m_bIsMenu = true;
  cVI2_2DMenu::Reset();
}

cVI2_2DMenu::~cVI2_2DMenu() {
  // Takes the menu out of the scene's activator lists, so that they hold no pointer to a destroyed
  // item.
  cVI2_2DMenu::Reset();
  // The item part's own teardown sees a plain item, as in any destructor.
  m_bIsMenu = false;
}

XIDBase* cVI2_2DMenu::Clone() const {
  auto* pMenu = new cVI2_2DMenu();
  QEB_ASSERT(pMenu && "clone");
  pMenu->CopyFrom(*this);
  pMenu->m_bListener = m_bListener;
  pMenu->m_ActivatorID = m_ActivatorID;
  pMenu->m_ActivatorState = m_ActivatorState;
  pMenu->m_bIgnoreNullContext = m_bIgnoreNullContext;
  pMenu->m_bIgnoreDirtyFocusSystem = m_bIgnoreDirtyFocusSystem;
  pMenu->m_bDisallowDirtyingDataChildren = m_bDisallowDirtyingDataChildren;
  pMenu->m_legendText = m_legendText;
  pMenu->m_analyticsScreenName = m_analyticsScreenName;
  pMenu->m_bActivated = 0;
  // Registration needs the activator id copied above. The registered flag itself is not copied:
  // the clone earns its own here.
  pMenu->RegisterWithScene();
  return pMenu;
}

void cVI2_2DMenu::Reset() {
  // Unregistering comes first, while the activator id and the item part still hold what the menu
  // was registered with.
  if (m_bActivatorRegistered && m_pOwnerScene) m_pOwnerScene->UnregisterActivatorMenu(this);
  m_bActivatorRegistered = 0;
  cVI2_2DP::Reset();
  m_ActivatorID = 0;
  m_bIgnoreNullContext = false;
  m_ActivatorState = true;
  m_bListener = false;
  m_bIgnoreDirtyFocusSystem = false;
  m_bDisallowDirtyingDataChildren = false;
  m_bActivated = 0;
  m_legendText = "";
  m_analyticsScreenName = "";
  m_bAnalyticsPending = 0;
  m_bMissingReported = 0;
}

void cVI2_2DMenu::RegisterWithScene() {
  if (!XID::FromU32(m_ActivatorID).IsValid() || !m_pOwnerScene) return;
  // The flag records that the scene took the menu: Reset unregisters by it, and LoadJSON tries
  // again while it is unset.
  if (m_pOwnerScene->RegisterActivatorMenu(this)) m_bActivatorRegistered = 1;
}

void cVI2_2DMenu::Render() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  // Editing (the clock stopped): the menu's outline, so it can be found.
  if (IsEditorMode()) {
    RenderEditOutline();
    return;
  }
  cVI2_2DScene* pScene = m_pOwnerScene;
  if (!pScene) return;
  // Only the scene the flow shows reports a legend and a screen.
  cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  // Returning here leaves a pending analytics report pending, so it goes out at the first render
  // after the flow shows this scene.
  if (!pTop || pTop->GetScene() != pScene) return;
  if (m_legendText.IsNotEmpty()) pScene->ReportLegend(m_Layer, this);
  if (m_analyticsScreenName.IsNotEmpty() && m_bAnalyticsPending) {
    m_bAnalyticsPending = 0;
    if (p2D) p2D->ReportAnalyticsScreen(m_analyticsScreenName.c_str());
  }
}

void cVI2_2DMenu::RenderEditOutline() {
  const float afColour[4] = {200.0f / 255.0f, 200.0f / 255.0f, 0.0f, 1.0f};
  AddEditorOutline(afColour);
}

bool cVI2_2DMenu::OnAccept(bool bPressed, int32_t) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (bPressed) {
    if (p2D && m_SoundName_Clicked.IsNotEmpty()) p2D->PlaySound(m_SoundName_Clicked.c_str());
    return false;
  }
  // A group of -1 means that the binding has none, and the scene is then told nothing.
  if (m_NDSID.m_DirtyActionGroup != -1 && m_pOwnerScene)
    m_pOwnerScene->SetDirtyAction(m_NDSID.m_DirtyActionGroup, this);
  MarkDirty(kDirtyData);
  // Set ahead of the refresh and the send, so that IsActivated can tell them this is the player's
  // accept; AfterRefresh clears it.
  m_bActivated = 1;
  RefreshData();
  SendValueTo(m_NDSID.m_SendToOnAcceptID);
  MarkDirty(kDirtyAppearance);
  m_bDataChanged = 1;
  return NavigateFromData();
}

void cVI2_2DMenu::ChangeActive(bool bActive, bool bForList) {
  if (bForList) {
    SetActiveForList(bActive);
  } else {
    SetActive(bActive);
  }
}

void cVI2_2DMenu::SetActive(bool bActive) {
  // Compares the menu's own flag, whatever its parents' state is.
  if (((m_Flags & kFlagActive) != 0) == bActive) return;
  cVI2_2DP::SetActive(bActive);
  if (bActive) Invalidate(!m_bDisallowDirtyingDataChildren, false);
  // Asked for when the menu goes off as well as when it comes on, since both change which items
  // can take the focus.
  if (!m_bIgnoreDirtyFocusSystem && m_pOwnerScene) m_pOwnerScene->GetFocusSystem().RequestRebuild();
}

void cVI2_2DMenu::SetActiveForList(bool bActive) {
  if (((m_Flags & kFlagActive) != 0) == bActive) return;
  cVI2_2DP::SetActive(bActive);
  if (bActive) Invalidate(true, false);
}

void cVI2_2DMenu::OnInvalidated() {
  m_bAnalyticsPending = 1;
  EvaluateActivator();
}

// Picks the context in three ways: the element at a list row's place, the data parent's selection
// or context, or, without a data parent, the last list selection. rbApply and rbOk are the answer
// to use when no callback function is found; EvaluateActivator overwrites both when there is one.
XID cVI2_2DMenu::ActivatorContext(bool& rbApply, bool& rbOk) {
  XID value = g_pNDSSystem ? g_pNDSSystem->m_LastListSelection : XID();
  rbOk = true;
  rbApply = false;
  const bool bHasActivator = XID::FromU32(m_ActivatorID).IsValid();
  cNDS_ID& binding = m_NDSID;
  cVI2_2DP* pParent = m_pOwnerScene ? binding.GetDataParent(m_pOwnerScene) : nullptr;
  if (binding.m_OffsetIndex != -1 && binding.m_FieldID.IsValid()) {
    // A list row: the element of the parent's store at the row's place. An
    // item inside a row has the row as its data parent; the row holds no
    // store of its own but carries its element's data index, and the store
    // is its list's, found as the item's data is read.
    value = XID();
    cNDS_Store* pStore = pParent ? pParent->GetNDSID().GetStore(pParent) : nullptr;
    if (pStore && pStore->GetStore()) {
      // A parent at data index 4 and an offset of 2 give element 6; a place past the elements
      // leaves the id empty.
      const int32_t iRow = pParent->GetNDSDataIndex() + binding.m_OffsetIndex;
      if (pStore->IsValidIndex(iRow)) value = pStore->GetID(iRow);
    }
  } else if (pParent) {
    value = XID::FromU32(pParent->GetNDSGlobalContext());
    if (cNDS_Store* pStore = pParent->GetDataList()) {
      // A parent with a store answers by its selection even if that is empty; the scene's context
      // stands in just for a parent with neither a store nor a context.
      value = pStore->GetIDAtSelection(binding.m_ParentSelection);
    } else if (!value.IsValid() && m_pOwnerScene && m_pOwnerScene->GetNDSContextID() != 0) {
      value = XID::FromU32(m_pOwnerScene->GetNDSContextID());
    }
    if (bHasActivator) {
      // Without a callback, a usable context shows the menu and an empty one hides it, generated
      // items excepted.
      rbApply = (m_Flags & kFlagGenerated) == 0;
      rbOk = value.IsValid();
    }
  }
  return value;
}

// Without an activator bApply stays false and the menu keeps its state. With one, the menu is
// switched only when the answer differs from its active flag, so asking at every update is cheap
// in effects: no replayed event and no focus rebuild.
void cVI2_2DMenu::EvaluateActivator() {
  using namespace cVI2_2DMenuDetail;
  bool bApply = false;
  bool bOk = true;
  const XID value = ActivatorContext(bApply, bOk);
  const XID activatorID = XID::FromU32(m_ActivatorID);
  if (activatorID.IsValid()) {
    // Leaves the menu as it stands, on or off, until there is a context to ask about.
    if (m_bIgnoreNullContext && !value.IsValid()) return;
    cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
    cVI2_CBSystem* pDB = p2D ? &p2D->GetCallbackSystem() : nullptr;
    const cVI2_CBRecord* pRecord = pDB ? pDB->Find(activatorID) : nullptr;
    const cVI2_CBFunction pfn = pRecord ? pDB->GetFunction(*pRecord) : nullptr;
    // The menus are asked every update: a missing callback is said once.
    if (!pRecord && !m_bMissingReported) {
      m_bMissingReported = 1;
      QEB_ASSERT(pRecord && "pCallback");
    }
    if (pfn) {
      bApply = true;
      const int32_t r = reinterpret_cast<cVI2_CBActivatorFn>(pfn)(value, this);
      // The answer has to equal the wanted state exactly: with m_ActivatorState false, 0 shows the
      // menu and 1 hides it, while 2 hides it in either case. kUnimplemented counts as a yes for
      // both states.
      bOk = r == (m_ActivatorState ? 1 : 0) || r == kUnimplemented;
    }
  }
  if (!bApply) return;
  if (!bOk) {
    if ((m_Flags & kFlagActive) && activatorID.IsValid())
      VUZ_Debug("Menu '%s' hidden by its activator 0x%08X", GetName(), activatorID.ToU32());
    ChangeActive(false, m_bIgnoreDirtyFocusSystem);
    return;
  }
  // Also ends the nested call when activation invalidates this menu again: the flag is set before
  // SetActive invalidates.
  if (m_Flags & kFlagActive) return;
  if (activatorID.IsValid())
    VUZ_Debug("Menu '%s' shown by its activator 0x%08X", GetName(), activatorID.ToU32());
  MarkDirty(kDirtyOnActivation);
  // A menu that ignores the focus system takes the list form, where
  // m_bDisallowDirtyingDataChildren has no say.
  ChangeActive(true, m_bIgnoreDirtyFocusSystem);
  // A menu that comes on plays its re-entry from the start, its later
  // siblings' re-entries stopped.
  SnapEvent(kEventReEntry);
  if (m_pOwnerScene) m_pOwnerScene->SetEventTimeInTree(-1.0f, kEventReEntry, this);
  if (cVI2_2DEventSys* pEvents = m_pEventSystem) {
    if (cVI2_2DEvent* pEvent = pEvents->HandlerGet(kEventReEntry)) pEvent->SetTimes(0.0f, 0.0f);
    pEvents->StartEvent(0.0f, kEventReEntry);
  }
}

bool cVI2_2DMenu::SaveJSON(Json::Value& value) {
  if (!cVI2_2DP::SaveJSON(value)) return false;
  Json::Value& block = value["mnu"];
  block["m_ActivatorID"] = m_ActivatorID;
  block["m_ActivatorState"] = m_ActivatorState;
  block["m_bIgnoreNullContext"] = m_bIgnoreNullContext;
  block["m_bListener"] = m_bListener;
  block["m_bIgnoreDirtyFocusSystem"] = m_bIgnoreDirtyFocusSystem;
  block["m_bDisallowDirtyingDataChildren"] = m_bDisallowDirtyingDataChildren;
  // An empty text gets no key, which ReadString then passes over on loading.
  if (!m_legendText.IsEmpty()) block["m_legendText"] = m_legendText.c_str();
  if (!m_analyticsScreenName.IsEmpty()) block["m_analyticsScreenName"] = m_analyticsScreenName.c_str();
  return true;
}

bool cVI2_2DMenu::LoadJSON(const Json::Value& value) {
  using cVI2_JsonRead::Member;
  // The menu's own block is read even if the item part fails; the result is the item part's alone.
  const bool bResult = cVI2_2DP::LoadJSON(value);
  const Json::Value& block = Member(value, "mnu");
  m_ActivatorID = cVI2_JsonRead::UInt(Member(block, "m_ActivatorID"));
  m_ActivatorState = cVI2_JsonRead::Bool(Member(block, "m_ActivatorState"));
  m_bIgnoreNullContext = cVI2_JsonRead::Bool(Member(block, "m_bIgnoreNullContext"));
  m_bListener = cVI2_JsonRead::Bool(Member(block, "m_bListener"));
  m_bIgnoreDirtyFocusSystem = cVI2_JsonRead::Bool(Member(block, "m_bIgnoreDirtyFocusSystem"));
  m_bDisallowDirtyingDataChildren = cVI2_JsonRead::Bool(Member(block, "m_bDisallowDirtyingDataChildren"));
  cVI2_2DMenuDetail::ReadString(block, "m_legendText", m_legendText);
  cVI2_2DMenuDetail::ReadString(block, "m_analyticsScreenName", m_analyticsScreenName);
  if (m_bListener && m_pOwnerScene) m_pOwnerScene->SetListenerMenu(this);
  // Comes after the id is read, and is skipped for a menu already in the lists so that it is not
  // entered twice.
  if (!m_bActivatorRegistered) RegisterWithScene();
  return bResult;
}
