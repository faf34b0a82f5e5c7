/*
 * Keeps the stack of live flow items for the UI, with the bottom at index 0, and runs it in two
 * passes. EnterItem puts clones on the stack or revives ones already there; the Close and Mark
 * methods set flags and leave the removal to the next ProcessFlow. ProcessFlow evaluates the
 * items, uncovers the scene below one that goes, and hands the leaver to Drop. RenderFlow then
 * destroys what Drop set aside and draws from the bottom up. Nothing is processed or drawn until
 * Reset has set the running flag.
 */
#include "common/ui/cVI2_RFlowProcessor.h"

#include <cstring>

#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace cVI2_RFlowProcessorDetail {
bool IsSystemDialog(const cVI2_RFlowBase* p) { return p->m_bSystemMenu && p->m_bIsDialog; }
bool IsSceneOrDialog(const cVI2_RFlowBase* p) { return p->IsScene() || p->m_bIsDialog; }

// "ON RE-ENTRY" started on the scene's root and snapped on its items.
void ReEnter(cVI2_2DScene* pScene) {
  if (!pScene) return;
  if (cVI2_2DP* pRoot = pScene->GetRoot())
    if (cVI2_2DEventSys* pEvents = pRoot->GetEventSystem()) pEvents->StartEvent(0.0f, 5);
  pScene->FireEventOnAll(5);
}
}  // namespace cVI2_RFlowProcessorDetail

cVI2_RFlowProcessor::~cVI2_RFlowProcessor() {
  m_Leaving.clear();
  m_Live.clear();
}

void cVI2_RFlowProcessor::Reset() {
  m_Leaving.clear();
  m_Live.clear();
  m_bRunning = true;
  m_bLoadingScreenUp = false;
}

// Without a flow system no dialog counts as skipped. A skipped dialog is not drawn, and
// ProcessFlow leaves its removal request pending until system dialogs are shown again.
bool cVI2_RFlowProcessor::SkippedDialog(const cVI2_RFlowBase* pItem) const {
  return cVI2_RFlowProcessorDetail::IsSystemDialog(pItem) && m_pSystem && !m_pSystem->m_bSystemDialogsShown;
}

bool cVI2_RFlowProcessor::IsDrawnScene(const cVI2_RFlowBase* pItem) const {
  return pItem->IsScene() && !SkippedDialog(pItem);
}

// Walks from the top down, so the areas collected so far are exactly those lying above the item in
// hand.
size_t cVI2_RFlowProcessor::GatherHiddenAreas() {
  m_HiddenAreas.clear();
  m_HiddenCounts.assign(m_Live.size(), 0);
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D) return 0;
  // The UI's origin is its centre: a width of 1280 gives x from -640 to 640.
  const cVI2_2DScene::Area screen = {-p2D->GetUIWidth() / 2.0f, -p2D->GetUIHeight() / 2.0f, p2D->GetUIWidth() / 2.0f,
                                     p2D->GetUIHeight() / 2.0f};
  for (size_t i = m_Live.size(); i-- > 0;) {
    // Taken before the scene adds its own areas, since a scene must not be hidden by its own
    // quads.
    m_HiddenCounts[i] = m_HiddenAreas.size();
    const cVI2_RFlowBase* pItem = m_Live[i].get();
    if (!IsDrawnScene(pItem) || !pItem->IsActive()) continue;
    const auto* pScene = static_cast<const cVI2_RFlowScene*>(pItem);
    if (!pScene->IsLoaded() || !pScene->GetScene()) continue;
    const size_t uOwn = m_HiddenAreas.size();
    pScene->GetScene()->CollectOpaqueAreas(m_HiddenAreas);
    // One area alone has to hold the whole screen; two halves that cover it together do not count.
    // The early return leaves the counts below at 0, which does no harm because the items of those
    // scenes are not drawn.
    for (size_t j = uOwn; j < m_HiddenAreas.size(); ++j)
      if (m_HiddenAreas[j].Holds(screen)) return i;
  }
  return 0;
}

// Looks for a live item with the same ID first, so entering an item twice revives it instead of
// stacking a second clone. Returns the live item, which the stack owns, or null for a null item or
// a failed clone.
cVI2_RFlowBase* cVI2_RFlowProcessor::EnterItem(cVI2_RFlowBase* pItem, cVI2_2DP* pCaller, XID origin) {
  using namespace cVI2_RFlowProcessorDetail;
  if (!pItem) return nullptr;
  if (m_pSystem && m_pSystem->m_ForcedOrigin.IsValid()) origin = m_pSystem->m_ForcedOrigin;
  // Written to the item passed in before it is cloned, because Clone copies this pointer to the
  // new live scene.
  if (pItem->IsScene() && pCaller && static_cast<cVI2_RFlowScene*>(pItem)->m_bAllowPreviousSceneUpdate)
    static_cast<cVI2_RFlowScene*>(pItem)->m_pPreviousScene = pCaller->GetOwnerScene();
  if (cVI2_RFlowBase* pLive = FindLive(pItem->GetID())) {
    // An earlier copy with this ID may still wait for the render pass; it is destroyed now, ahead
    // of the revived one being shown.
    for (size_t i = 0; i < m_Leaving.size(); ++i) {
      if (m_Leaving[i]->GetID() == pItem->GetID()) {
        m_Leaving.erase(m_Leaving.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    pLive->SetActive(true);
    pLive->m_bDeletable = false;
    pLive->m_CameFrom = origin;
    if (pLive->IsScene()) {
      auto* pScene = static_cast<cVI2_RFlowScene*>(pLive);
      VUZ_Debug("Flow scene '%s' entered again", pScene->GetName());
      // The argument may be the graph item and not the live one, so its mark is cleared as well.
      pItem->m_bDeletable = false;
      if (cVI2_2DScene* p2DScene = pScene->GetScene()) {
        p2DScene->ClearStateFlag(cVI2_2DScene::kFlagHidden);
        ReEnter(p2DScene);
        // A scene bound to a dialog takes the dialog's ID as its origin, replacing the one set
        // above, and the dialog entry is pointed at the 2-D scene again. Index 0 and negative
        // indexes mean no dialog here.
        cVI2_RFlowException* pException = pScene->m_pBoundException;
        if (pException && pException->m_DialogIndex >= 1 && pException->m_DialogIndex <= cVI2_RFlowSystem::kDialogs &&
            m_pSystem) {
          const XID dialogID(cVI2_RFlowSystem::kDialogType, static_cast<uint16_t>(pException->m_DialogIndex));
          if (cVI2_RFlowDialog* pDialog = m_pSystem->GetDialog(dialogID)) {
            pScene->m_CameFrom = dialogID;
            pDialog->pScene = p2DScene;
            pDialog->bShown = true;
            p2DScene->SetUserValue(dialogID.ToU32());
          }
        }
      }
    }
    return pLive;
  }
  std::unique_ptr<cVI2_RFlowBase> pClone(pItem->Clone());
  QEB_ASSERT(pClone != nullptr && "pItem != NULL");
  if (!pClone) return nullptr;
  pClone->m_pCaller = pCaller;
  pClone->m_CameFrom = origin;
  // Loads before the clone joins the stack: Load picks its layer from the number of items already
  // live, and the clone must not count itself.
  if (pClone->IsScene()) pClone->Load();
  // Kept because the insert below moves the ownership out of pClone.
  cVI2_RFlowBase* pResult = pClone.get();
  // System menus go on top; other items go under the lowest system dialog. With A, B and a system
  // dialog live, C is inserted at index 2 and the dialog moves to 3.
  size_t uAt = m_Live.size();
  if (!pClone->m_bSystemMenu) {
    for (size_t i = 0; i < m_Live.size(); ++i) {
      if (IsSystemDialog(m_Live[i].get())) {
        uAt = i;
        break;
      }
    }
  }
  m_Live.insert(m_Live.begin() + static_cast<std::ptrdiff_t>(uAt), std::move(pClone));
  return pResult;
}

// Must run while the leaving item is still on the stack, because GetReturnScene picks the second
// active scene from the top. With A, B and C active and C leaving it finds B; after C's removal it
// would find A. Nothing happens when the leaver is itself the return scene.
void cVI2_RFlowProcessor::Uncover(const cVI2_RFlowBase* pItem) {
  cVI2_RFlowScene* pReturn = GetReturnScene();
  if (!pReturn || pReturn == pItem) return;
  cVI2_2DScene* pScene = pReturn->GetScene();
  QEB_ASSERT(pScene && "pScene");
  if (!pScene) return;
  pScene->SetStateFlag(cVI2_2DScene::kFlagDataRefresh);
  cVI2_2DSystem::GetInstance()->m_pCurrentScene = pScene;
  pScene->ClearStateFlag(cVI2_2DScene::kFlagHidden);
  // The leaving item decides whether the uncovered scene plays its re-entry events.
  if (pItem->m_bAllowReentry) cVI2_RFlowProcessorDetail::ReEnter(pScene);
}

// The caller's raw pointer to the item may dangle afterwards, and the items above move down one
// index, so loops must not advance after a call.
void cVI2_RFlowProcessor::Drop(size_t uPosition) {
  // A leaving item normally waits for the next render pass; while the flow
  // is interruptible it goes at once.
  if (!(m_pSystem && m_pSystem->m_bInterruptible)) m_Leaving.push_back(std::move(m_Live[uPosition]));
  // Erases an emptied pointer if the item was moved to the leaving list, otherwise destroys the
  // item here.
  m_Live.erase(m_Live.begin() + static_cast<std::ptrdiff_t>(uPosition));
}

// Two passes over the stack: the first serves removal requests and looks for an active loading
// screen, the second evaluates what remains. A stopped processor does nothing and still returns
// true.
bool cVI2_RFlowProcessor::ProcessFlow(float fA, float fB, bool bPaused) {
  if (!m_bRunning) return true;
  bool bLoading = false;
  for (size_t i = 0; i < m_Live.size();) {
    cVI2_RFlowBase* pItem = m_Live[i].get();
    if (pItem->IsScene() && static_cast<cVI2_RFlowScene*>(pItem)->m_bIsLoadingScreen && pItem->IsActive())
      bLoading = true;
    if (SkippedDialog(pItem) || !pItem->m_bRemoveRequested) {
      ++i;
      continue;
    }
    Uncover(pItem);
    Drop(i);
  }
  // Published before the second pass, because each scene's Evaluate reads it to hold still behind
  // a loading screen.
  m_bLoadingScreenUp = bLoading;
  for (size_t i = 0; i < m_Live.size();) {
    cVI2_RFlowBase* pItem = m_Live[i].get();
    const int32_t iCode = pItem->Evaluate(fA, fB, bPaused);
    // The pending mark is cleared even while paused, so one deactivation sends the leave message
    // at most once.
    if (!pItem->IsActive() && pItem->IsLeavePending()) {
      pItem->ClearLeavePending();
      if (!bPaused && pItem->IsScene()) {
        QebPrintf("Triggering OnLeave for scene: %s \n", pItem->GetName());
        static_cast<cVI2_RFlowScene*>(pItem)->SendLeave();
      }
    }
    // An active dialog higher on the stack holds back the departure of the items under it; they
    // are asked again next tick.
    bool bBlocked = false;
    for (size_t j = i + 1; j < m_Live.size(); ++j)
      if (m_Live[j]->m_bIsDialog && m_Live[j]->IsActive()) bBlocked = true;
    // Destruction skips the dialog check, the leaving list and the uncovering of another scene.
    if (iCode == VI2FLOW_DESTROY) {
      m_Live.erase(m_Live.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // A returnable item stays on the stack although it answers LEAVE, until something clears
    // m_bReturnable.
    if (iCode == VI2FLOW_LEAVE && !bBlocked && !pItem->m_bReturnable) {
      // Closing a dialog reopens the scene it returns to. Its deletable mark has to go too, or its
      // own Evaluate would go on answering LEAVE.
      if (pItem->m_bIsDialog) {
        if (cVI2_RFlowScene* pReturn = GetReturnScene()) {
          pReturn->m_bDeletable = false;
          pReturn->SetActive(true);
        }
      }
      Uncover(pItem);
      Drop(i);
      continue;
    }
    ++i;
  }
  return true;
}

// Destroys the leaving items first, even when the processor is stopped. Returns false if a scene
// could not render.
bool cVI2_RFlowProcessor::RenderFlow(float fValue, int32_t& iLayerCounter, bool bFlag) {
  m_Leaving.clear();
  if (!m_bRunning) return true;
  iLayerCounter = 0;
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  // The scenes under one that covers the whole UI area are not drawn (a
  // menu left for a full-screen page by one of its entries stays live and
  // goes on under it); each keeps its place, its layers and its callback's
  // render phase, and its captures are released once, as an inactive
  // scene's are. Of a scene under opaque quads that leave some of the UI
  // area free (a 16:9 page on a taller display), the quads and engine
  // objects wholly under them are not drawn.
  const size_t uFirstShown = GatherHiddenAreas();
  for (size_t i = 0; i < m_Live.size(); ++i) {
    cVI2_RFlowBase* pItem = m_Live[i].get();
    if (!IsDrawnScene(pItem)) continue;
    auto* pScene = static_cast<cVI2_RFlowScene*>(pItem);
    const bool bCovered = i < uFirstShown;
    if (!pItem->IsActive() || bCovered) {
      // m_bUnloaded remembers that the captures are released, so this happens once per spell of
      // being inactive or covered; being shown again rearms it.
      if (!pItem->m_bUnloaded) {
        if (cVI2_2DScene* p2DScene = pScene->GetScene()) p2DScene->ReleaseAllCaptures();
        pItem->m_bUnloaded = true;
      }
      // An inactive scene takes no layers, while a covered one goes on and uses up its pair.
      if (!pItem->IsActive()) continue;
    } else {
      pItem->m_bUnloaded = false;
    }
    // Drawn scenes get layer entries 1, 3, 5 and so on, before clamping, from the bottom up.
    if (cVI2_2DScene* p2DScene = pScene->GetScene())
      p2DScene->SetRenderLayer(p2D->GetLayer(cVI2_RFlowSystem::ClampLayerEntry(static_cast<uint32_t>(iLayerCounter) + 1)));
    iLayerCounter += 2;
    // An active scene that is not loaded ends the pass here: the scenes above it and the cursor
    // are not drawn.
    if (!pScene->Render(bFlag, !bCovered, std::span(m_HiddenAreas.data(), m_HiddenCounts[i]))) return false;
  }
  // The cursor is drawn above every scene. Its only failure is the lack of
  // a current display, which leaves nothing to draw on rather than a
  // broken pass: the shell draws the UI outside its displays' frames.
  p2D->GetCursor().Draw(fValue);
  return true;
}

// The second active scene from the top, or the only active one, or null. A scene that is alone on
// the stack is returned even when inactive.
cVI2_RFlowScene* cVI2_RFlowProcessor::GetReturnScene() const {
  if (m_Live.size() == 1 && m_Live[0]->IsScene()) return static_cast<cVI2_RFlowScene*>(m_Live[0].get());
  cVI2_RFlowScene* pTop = nullptr;
  cVI2_RFlowScene* pBelow = nullptr;
  for (const auto& p : m_Live) {
    if (!p->IsScene() || !p->IsActive()) continue;
    pBelow = pTop;
    pTop = static_cast<cVI2_RFlowScene*>(p.get());
  }
  return pBelow ? pBelow : pTop;
}

cVI2_RFlowScene* cVI2_RFlowProcessor::GetTopScene() const { return GetTopActiveScene(true); }

cVI2_RFlowScene* cVI2_RFlowProcessor::GetTopActiveScene(bool bIncludeSystemMenus) const {
  for (size_t i = m_Live.size(); i-- > 0;) {
    cVI2_RFlowBase* p = m_Live[i].get();
    if (p->IsScene() && p->IsActive() && (bIncludeSystemMenus || !p->m_bSystemMenu))
      return static_cast<cVI2_RFlowScene*>(p);
  }
  return nullptr;
}

cVI2_RFlowScene* cVI2_RFlowProcessor::GetTopShowOnlyMeScene() const {
  for (size_t i = m_Live.size(); i-- > 0;) {
    cVI2_RFlowBase* p = m_Live[i].get();
    if (p->IsScene() && p->IsActive() && p->m_bShowOnlyMe) return static_cast<cVI2_RFlowScene*>(p);
  }
  return nullptr;
}

cVI2_RFlowBase* cVI2_RFlowProcessor::FindLive(XID id) const {
  for (const auto& p : m_Live)
    if (p->GetID() == id) return p.get();
  return nullptr;
}

bool cVI2_RFlowProcessor::IsLive(XID id) const { return FindLive(id) != nullptr; }

// Inactive scenes count here, unlike in GetTopShowOnlyMeScene.
bool cVI2_RFlowProcessor::HasShowOnlyMeScene() const {
  for (const auto& p : m_Live)
    if (p->IsScene() && p->m_bShowOnlyMe) return true;
  return false;
}

bool cVI2_RFlowProcessor::HasDialogScene() const {
  for (const auto& p : m_Live)
    if (p->IsScene() && p->m_bIsDialog) return true;
  return false;
}

bool cVI2_RFlowProcessor::IsDestructiveInviteShowing() const {
  for (const auto& p : m_Live)
    if (p->IsScene() && p->IsActive() && p->m_Name == "Destructive Invite Dialog") return true;
  return false;
}

// Two layers for each active scene or dialog; Load halves the result to get the number of items.
int32_t cVI2_RFlowProcessor::GetLayerCount() const {
  int32_t n = 0;
  for (const auto& p : m_Live)
    if (p->IsActive() && cVI2_RFlowProcessorDetail::IsSceneOrDialog(p.get())) n += 2;
  return n;
}

bool cVI2_RFlowProcessor::IsTopItem(const cVI2_RFlowBase* pItem) const {
  for (size_t i = m_Live.size(); i-- > 0;) {
    const cVI2_RFlowBase* p = m_Live[i].get();
    if (p->IsActive() && cVI2_RFlowProcessorDetail::IsSceneOrDialog(p)) return p == pItem;
  }
  return false;
}

// Passes over scenes still unloaded and dialogs that are not scenes, which IsTopItem would stop
// at. The scene beneath therefore stays current until a new one has loaded.
bool cVI2_RFlowProcessor::IsCurrentScene(const cVI2_RFlowBase* pItem) const {
  if (!pItem) return false;
  for (size_t i = m_Live.size(); i-- > 0;) {
    const cVI2_RFlowBase* p = m_Live[i].get();
    if (p->IsScene() && p->IsActive() && static_cast<const cVI2_RFlowScene*>(p)->IsLoaded()) return p == pItem;
  }
  return false;
}

// Leaves m_bReturnable alone, so returnable items are marked but stay on the stack.
void cVI2_RFlowProcessor::MarkAllDeletable() {
  for (const auto& p : m_Live)
    if (!cVI2_RFlowProcessorDetail::IsSystemDialog(p.get())) p->m_bDeletable = true;
}

void cVI2_RFlowProcessor::MarkSystemMenusDeletable() {
  for (const auto& p : m_Live)
    if (p->m_bSystemMenu) p->m_bDeletable = true;
}

// All three changes matter: deletable makes a scene answer LEAVE, not returnable lets ProcessFlow
// drop it, and inactive takes it off the screen before then.
void cVI2_RFlowProcessor::CloseItem(XID id) {
  for (const auto& p : m_Live) {
    if (p->GetID() != id) continue;
    p->m_bDeletable = true;
    p->m_bReturnable = false;
    p->SetActive(false);
  }
}

// Writing the bound as i + 1 keeps an empty stack from wrapping the unsigned size.
void cVI2_RFlowProcessor::CloseAllButTop() {
  for (size_t i = 0; i + 1 < m_Live.size(); ++i) {
    m_Live[i]->m_bDeletable = true;
    m_Live[i]->m_bReturnable = false;
    m_Live[i]->SetActive(false);
  }
}

// The items stay active, so they are still drawn and keep their layers until ProcessFlow drops
// them.
void cVI2_RFlowProcessor::CloseAllButTopKeepActive() {
  for (size_t i = 0; i + 1 < m_Live.size(); ++i) {
    m_Live[i]->m_bDeletable = true;
    m_Live[i]->m_bReturnable = false;
  }
}

// Does nothing when the item is on top or not live. The items above it stay active until they are
// dropped.
void cVI2_RFlowProcessor::CloseItemsAbove(const cVI2_RFlowBase* pItem) {
  for (size_t p = 0; p + 1 < m_Live.size(); ++p) {
    if (m_Live[p].get() != pItem) continue;
    for (size_t i = p + 1; i < m_Live.size(); ++i) {
      m_Live[i]->m_bDeletable = true;
      m_Live[i]->m_bReturnable = false;
    }
    return;
  }
}

// Destroys the item at once, with no wait for the render pass and no uncovering; pItem is invalid
// after a true result.
bool cVI2_RFlowProcessor::RemoveItem(cVI2_RFlowBase* pItem) {
  for (size_t i = 0; i < m_Live.size(); ++i) {
    if (m_Live[i].get() != pItem) continue;
    m_Live.erase(m_Live.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

// Items already on the leaving list stay there until the next render pass.
void cVI2_RFlowProcessor::DeleteAllLive() { m_Live.clear(); }

// The current scene is only marked, and ProcessFlow drops it later. It stays marked even when
// there is no scene below and null is returned.
cVI2_RFlowScene* cVI2_RFlowProcessor::ReturnFrom(cVI2_RFlowScene* pCurrent) {
  if (!pCurrent) return nullptr;
  pCurrent->m_bDeletable = true;
  pCurrent->m_bReturnable = false;
  pCurrent->m_bBackNavigation = true;
  cVI2_RFlowScene* pPrevious = nullptr;
  // The last scene met before pCurrent is the nearest one below it, whether active or not.
  for (size_t i = 0; i < m_Live.size() && m_Live[i].get() != pCurrent; ++i)
    if (m_Live[i]->IsScene()) pPrevious = static_cast<cVI2_RFlowScene*>(m_Live[i].get());
  if (!pPrevious) return nullptr;
  pPrevious->SetActive(true);
  pPrevious->m_bDeletable = false;
  if (cVI2_2DScene* pScene = pPrevious->GetScene()) {
    cVI2_2DP* pFocused = pScene->GetFocusSystem().GetFocused();
    // A remembered item that can no longer take focus is replaced by null, so the navigation does
    // not keep an item of the scene being left.
    if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance())
      p2D->GetNavigation().SetFocusedItem(pFocused && pFocused->CanTakeFocus() ? pFocused : nullptr);
  }
  return pPrevious;
}
