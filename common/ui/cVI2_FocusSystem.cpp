/*
 * Decides which item of the top flow scene has the focus and moves it on directional input, tab
 * changes and scene changes. Collect walks the live items into a flat navigation list, which
 * Rebuild sorts and m_CurrentIndex points into, and files tab buttons by group. The focus stack
 * keeps the items focused so far, newest on top, as a history to fall back on. Changes of focus to
 * an item go through FocusCurrent, which keeps items, stack and cVI2_Navigation in step. List,
 * stack and groups hold plain pointers, so an item has to be taken out with RemoveItem before it
 * is destroyed.
 */
#include "common/ui/cVI2_FocusSystem.h"

#include <algorithm>
#include <cmath>

#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"

namespace cVI2_FocusSystemDetail {


void SetUIFocus(cVI2_2DP* pItem) {
  if (cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation()) pNav->SetFocusedItem(pItem);
}

void ResetNavigationInput(bool bKeepFocus) {
  cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation();
  if (!pNav) return;
  if (bKeepFocus)
    pNav->ResetKeepingFocus();
  else
    pNav->ResetNavigation();
}

// The probe of a directional move runs this far along its axis.
constexpr float kProbeEnd = 5000.0f;
constexpr float kNoDistance = 1e8f;

}  // namespace cVI2_FocusSystemDetail

using namespace cVI2_FocusSystemDetail;

cVI2_2DScene* cVI2_FocusSystem::CurrentScene() {
  cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  return pTop ? pTop->GetScene() : nullptr;
}

// The null test matters: with no flow scene up CurrentScene answers null, which would otherwise
// equal an unset m_pScene.
bool cVI2_FocusSystem::IsSceneCurrent() const { return m_pScene && m_pScene == CurrentScene(); }

bool cVI2_FocusSystem::IsLive(const cVI2_2DP* pItem) { return pItem && pItem->IsActiveWithParents(); }

void cVI2_FocusSystem::Reset() {
  // Writes to the items on the stack, so they must still exist when this runs.
  for (uint32_t i = 0; i < m_StackDepth; ++i) m_Stack[i]->m_bFocusRegistered = 0;
  m_StackDepth = 0;
  m_NavCount = 0;
  m_CurrentIndex = 0;
  m_pDefault = nullptr;
  m_pLastFocused = nullptr;
  m_TabGroups.clear();
  m_CurrentTabGroup = 0;
  m_bRebuildNeeded = true;
}

int32_t cVI2_FocusSystem::FindInList(const cVI2_2DP* pItem) const {
  for (int32_t i = 0; i < m_NavCount; ++i)
    if (m_Navigation[i] == pItem) return i;
  return -1;
}

int32_t cVI2_FocusSystem::AddToNavigation(cVI2_2DP* pItem) {
  // Items beyond kListUsed are left out of the list, and FocusItem then refuses them.
  if (!pItem || m_NavCount >= kListUsed) return -1;
  m_Navigation[m_NavCount] = pItem;
  return m_NavCount++;
}

// ---------------------------------------------------------------- stack

void cVI2_FocusSystem::Push(cVI2_2DP* pItem) {
  if (!pItem) return;
  // Taking the item out first keeps it on the stack once: pushing A on [B, A, C] gives [B, C, A].
  Remove(pItem);
  if (m_StackDepth == kStackSize) Remove(nullptr);
  m_Stack[m_StackDepth++] = pItem;
  pItem->m_bFocusRegistered = 1;
}

// Null takes out the bottom entry, the one pushed longest ago, which is how Push makes room on a
// full stack. An item that is not stacked changes nothing.
void cVI2_FocusSystem::Remove(cVI2_2DP* pItem) {
  if (m_StackDepth == 0) return;
  uint32_t uAt = 0;
  if (pItem) {
    while (uAt < m_StackDepth && m_Stack[uAt] != pItem) ++uAt;
    if (uAt == m_StackDepth) return;
  }
  m_Stack[uAt]->m_bFocusRegistered = 0;
  for (uint32_t i = uAt + 1; i < m_StackDepth; ++i) m_Stack[i - 1] = m_Stack[i];
  m_Stack[--m_StackDepth] = nullptr;
}

void cVI2_FocusSystem::RemoveItem(cVI2_2DP* pItem) {
  if (!pItem) return;
  Remove(pItem);
  const int32_t iAt = FindInList(pItem);
  if (iAt >= 0) {
    for (int32_t i = iAt + 1; i < m_NavCount; ++i) m_Navigation[i - 1] = m_Navigation[i];
    --m_NavCount;
    // Keeps the index on the same item where it can. With [A, B, C, D] and index 2, removing B
    // gives index 1, still C; removing D while it is current gives 2, the new last entry. Removing
    // a current item further up leaves the index, which then names the item that followed it.
    if (m_CurrentIndex > iAt || m_CurrentIndex >= m_NavCount)
      m_CurrentIndex = m_CurrentIndex > 0 ? m_CurrentIndex - 1 : 0;
  }
  for (auto& group : m_TabGroups) {
    std::vector<cVI2_2DP*>& tabs = group.second;
    tabs.erase(std::remove(tabs.begin(), tabs.end(), pItem), tabs.end());
  }
  if (m_pDefault == pItem) {
    m_pDefault = nullptr;
    m_bRebuildNeeded = true;
  }
  if (m_pLastFocused == pItem) m_pLastFocused = nullptr;
  if (cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation()) pNav->Forget(pItem);
}

// Losing the focus does not take an item off the stack, so the top entry counts only while it says
// itself that it is focused.
cVI2_2DP* cVI2_FocusSystem::GetFocused() const {
  cVI2_2DP* pTop = m_StackDepth ? m_Stack[m_StackDepth - 1] : nullptr;
  return pTop && pTop->IsFocused() ? pTop : nullptr;
}

cVI2_2DP* cVI2_FocusSystem::FindTopFocusable() const {
  // The test comes before the decrement because i is unsigned; the body sees depth - 1 down to 0.
  for (uint32_t i = m_StackDepth; i-- > 0;) {
    cVI2_2DP* p = m_Stack[i];
    if ((p->GetFlags() & cVI2_2DP::kFlagFocusable) && IsLive(p) && !p->IsInvisible()) return p;
  }
  return nullptr;
}

void cVI2_FocusSystem::RefocusTop() {
  if (cVI2_2DP* p = FindTopFocusable()) FocusItem(p);
}

void cVI2_FocusSystem::Reassert() {
  if (cVI2_2DP* p = GetFocused()) SetUIFocus(p);
}

// ---------------------------------------------------------------- focus

void cVI2_FocusSystem::FocusCurrent() {
  if (m_CurrentIndex < 0 || m_CurrentIndex >= m_NavCount) return;
  cVI2_2DP* p = m_Navigation[m_CurrentIndex];
  cVI2_2DP* q = GetFocused();
  // For the item that already has the focus only the navigation is told again; OnFocusLost and
  // OnFocus are not repeated.
  if (p == q) {
    SetUIFocus(q);
    return;
  }
  // The old item gives up the focus before the new one takes it, so the two are not focused at the
  // same time.
  if (q) {
    q->OnFocusLost();
    SetUIFocus(nullptr);
  }
  p->OnFocus();
  Push(p);
  // Remembered only while no default menu is set, so that Rebuild can return to this item once the
  // menu has gone.
  if (!m_pDefault) m_pLastFocused = p;
  SetUIFocus(p);
}

bool cVI2_FocusSystem::FocusItem(cVI2_2DP* pItem) {
  if (!IsSceneCurrent()) return false;
  // Null drops the focus and answers false. The item stays on the stack, where RefocusTop can find
  // it again.
  if (!pItem) {
    if (cVI2_2DP* q = GetFocused()) q->OnFocusLost();
    SetUIFocus(nullptr);
    return false;
  }
  const int32_t iAt = FindInList(pItem);
  if (iAt < 0) return false;
  m_CurrentIndex = iAt;
  FocusCurrent();
  return true;
}

void cVI2_FocusSystem::FocusFirst() {
  if (!IsSceneCurrent() || m_NavCount == 0) return;
  m_CurrentIndex = 0;
  FocusCurrent();
}

void cVI2_FocusSystem::FocusLast() {
  if (!IsSceneCurrent() || m_NavCount == 0) return;
  m_CurrentIndex = m_NavCount - 1;
  FocusCurrent();
}

void cVI2_FocusSystem::FocusPreferred() {
  if (!IsSceneCurrent() || m_NavCount == 0) return;
  m_CurrentIndex = 0;
  // Takes whichever of 999 and 998 comes first in the list. With 998 at index 1 and 999 at index 4
  // this picks 1, while FocusInitial without an item picks 4.
  for (int32_t i = 0; i < m_NavCount; ++i) {
    const int32_t iOrder = m_Navigation[i]->GetFocusOrder();
    if (iOrder == 999 || iOrder == 998) {
      m_CurrentIndex = i;
      break;
    }
  }
  FocusCurrent();
}

// Tries pItem, or without one the first 999 and then the first 998. Failing that, it takes the
// newest live focusable item on the stack, and index 0 if that one is not listed. A pItem that is
// not in the list skips the search by focus order.
void cVI2_FocusSystem::FocusInitial(cVI2_2DP* pItem) {
  if (!IsSceneCurrent()) return;
  ResetNavigationInput(false);
  int32_t iChosen = -1;
  if (!pItem) {
    for (int32_t i = 0; i < m_NavCount && iChosen < 0; ++i)
      if (m_Navigation[i]->GetFocusOrder() == 999) iChosen = i;
    for (int32_t i = 0; i < m_NavCount && iChosen < 0; ++i)
      if (m_Navigation[i]->GetFocusOrder() == 998) iChosen = i;
  } else {
    iChosen = FindInList(pItem);
  }
  if (iChosen < 0) {
    iChosen = 0;
    for (uint32_t i = m_StackDepth; i-- > 0;) {
      const cVI2_2DP* p = m_Stack[i];
      if ((p->GetFlags() & cVI2_2DP::kFlagFocusable) && IsLive(p)) {
        const int32_t iAt = FindInList(p);
        if (iAt >= 0) iChosen = iAt;
        break;
      }
    }
  }
  if (m_NavCount == 0) {
    m_CurrentIndex = 0;
    return;
  }
  m_CurrentIndex = iChosen;
  FocusCurrent();
}

// ---------------------------------------------------------------- list

void cVI2_FocusSystem::Collect(cVI2_2DP* pFirst) {
  for (cVI2_2DP* p = pFirst; p; p = p->GetNext()) {
    // Skipping a dead item skips its children too, while a live item that cannot take the focus is
    // still searched for children that can.
    if (!IsLive(p)) continue;
    if (p->GetFlags() & cVI2_2DP::kFlagFocusable) AddToNavigation(p);
    if (p->GetType() == VI2UI_TYPE_TABBUTTON) {
      m_TabGroups[p->GetTabGroup()].push_back(p);
      // If several live tabs are current, the last one walked names the group JumpFromTab works
      // on.
      if (p->IsCurrentTab()) m_CurrentTabGroup = p->GetTabGroup();
    }
    if (p->GetFirstChild()) Collect(p->GetFirstChild());
  }
}

void cVI2_FocusSystem::Rebuild(cVI2_2DP* pFrom, bool bRestore) {
  m_NavCount = 0;
  // Raised here, not lowered: Validate lowers it after its own call, so a Rebuild made directly by
  // the tab functions is followed by another at the next Validate.
  m_bRebuildNeeded = true;
  ResetNavigationInput(false);
  m_TabGroups.clear();
  m_CurrentTabGroup = 0;
  // With a default menu only its children are collected, which keeps moves inside the menu.
  cVI2_2DP* pStart = pFrom ? pFrom : (m_pDefault ? m_pDefault->GetFirstChild() : nullptr);
  cVI2_2DP* pRoot = m_pScene ? m_pScene->GetRoot() : nullptr;
  if (pStart) Collect(pStart);
  // A start that yields nothing focusable falls back to the whole scene. The groups are emptied
  // again because the first walk may have filed tabs.
  if (m_NavCount == 0 && pStart != pRoot && pRoot) {
    m_TabGroups.clear();
    m_CurrentTabGroup = 0;
    Collect(pRoot);
  }
  // Top of the screen first; items level with each other keep the order
  // they were collected in.
  std::stable_sort(m_Navigation, m_Navigation + m_NavCount, [](const cVI2_2DP* a, const cVI2_2DP* b) {
    return a->GetFinalPos()[1] > b->GetFinalPos()[1];
  });
  // m_CurrentIndex still belongs to the old list here; FocusInitial sets it anew, even without
  // bRestore.
  if (bRestore && m_pDefault) {
    FocusInitial(GetFocused());
  } else if (bRestore && m_pLastFocused && IsLive(m_pLastFocused)) {
    FocusInitial(m_pLastFocused);
  } else {
    FocusInitial(nullptr);
  }
}

void cVI2_FocusSystem::Validate() {
  if (!IsSceneCurrent()) return;
  if (!m_bRebuildNeeded) {
    Reassert();
    return;
  }
  ResetNavigationInput(true);
  cVI2_2DP* pFrom = m_pDefault ? m_pDefault->GetFirstChild() : (m_pScene ? m_pScene->GetRoot() : nullptr);
  Rebuild(pFrom, true);
  Reassert();
  // Lowered last because Rebuild raises it; lowered any earlier, every call would rebuild.
  m_bRebuildNeeded = false;
}

void cVI2_FocusSystem::OfferDefault(cVI2_2DP* pMenu) {
  if (!pMenu) return;
  if (!IsLive(pMenu) || pMenu->GetFocusOrder() == -1) {
    if (m_pDefault == pMenu) {
      m_pDefault = nullptr;
      m_bRebuildNeeded = true;
    }
    return;
  }
  // The highest focus order wins and a tie keeps the menu already set: against a default of order
  // 5, another menu of order 5 is turned down and one of order 6 takes over.
  if (m_pDefault && (m_pDefault == pMenu || m_pDefault->GetFocusOrder() >= pMenu->GetFocusOrder())) return;
  m_pDefault = pMenu;
  m_bRebuildNeeded = true;
}

// ---------------------------------------------------------------- moves

bool cVI2_FocusSystem::Move(Direction eDirection) {
  if (!IsSceneCurrent()) return false;
  cVI2_2DP* s = m_StackDepth ? m_Stack[m_StackDepth - 1] : nullptr;
  if (!s || !s->IsFocused() || s->IsFocusLinkBlocked(eDirection)) return false;
  const XID link = XID::FromU32(s->GetFocusLinkID(eDirection));
  if (link.GetType() != 0 && link.GetIndex() != 0 && m_pScene) {
    cVI2_2DP* pLinked = m_pScene->GetItem(link.GetIndex());
    // A live link target settles the move, even when FocusItem refuses it; a dead one leaves the
    // choice to the search below.
    if (IsLive(pLinked)) return FocusItem(pLinked);
  }
  // Up or down from an item in a list's row: the same item of the next row
  // that way, the list scrolled by one element where that row is not shown.
  if (eDirection == kUp || eDirection == kDown)
    if (cVI2_2DList* pList = cVI2_2DList::FindListOfRowItem(s))
      if (cVI2_2DP* pNext = pList->StepRowItem(s, eDirection == kDown)) {
        // An answer of s itself counts as a finished move with the focus left where it is. If
        // FocusItem refuses the item, the search by position goes on.
        if (pNext == s || FocusItem(pNext)) return true;
      }
  // Along the move's axis (0: x, 1: y) towards its sign.
  const int iAxis = (eDirection == kLeft || eDirection == kRight) ? 0 : 1;
  const int iSide = 1 - iAxis;
  // y grows upwards, so up is the positive direction.
  const float fSign = (eDirection == kRight || eDirection == kUp) ? 1.0f : -1.0f;
  auto lead = [&](const cVI2_2DP* p) {  // the side the move leaves from
    if (eDirection == kLeft) return p->GetLeft();
    if (eDirection == kRight) return p->GetRight();
    return eDirection == kUp ? p->GetTop() : p->GetBottom();
  };
  auto facing = [&](const cVI2_2DP* p) {  // the side the move arrives at
    if (eDirection == kLeft) return p->GetRight();
    if (eDirection == kRight) return p->GetLeft();
    return eDirection == kUp ? p->GetBottom() : p->GetTop();
  };
  // Left and right compare the far edges, up and down the near ones, so an overlapping item can
  // qualify. Going up from an item spanning y 0 to 50, one spanning 20 to 80 counts, as 20 is
  // above 0.
  auto beyond = [&](const cVI2_2DP* c) {
    switch (eDirection) {
      case kLeft:
        return s->GetLeft() > c->GetLeft();
      case kRight:
        return c->GetRight() > s->GetRight();
      case kUp:
        return c->GetBottom() > s->GetBottom();
      default:
        return s->GetTop() > c->GetTop();
    }
  };
  float o[2] = {s->GetFinalPos()[0], s->GetFinalPos()[1]};
  o[iAxis] = lead(s);
  // Ordered low to high for either sign: going left from an edge at x 100 the probe covers -5000
  // to 100, going right from 300 it covers 300 to 5000.
  const float fProbeLow = std::fmin(o[iAxis], fSign * kProbeEnd);
  const float fProbeHigh = std::fmax(o[iAxis], fSign * kProbeEnd);
  const bool bCasting = s->IsFocusCasting();
  int32_t iBest = -1;
  // A casting item first accepts only candidates the probe hits and takes a second pass over the
  // rest if there were none. Other items weigh both kinds in a single pass.
  for (int iPass = 0; iPass < (bCasting ? 2 : 1) && iBest < 0; ++iPass) {
    const bool bStrict = bCasting && iPass == 0;
    float fBest = kNoDistance;
    for (int32_t i = 0; i < m_NavCount; ++i) {
      cVI2_2DP* c = m_Navigation[i];
      if (i == m_CurrentIndex || !c->CanTakeFocus() || !beyond(c)) continue;
      const float fEdge = facing(c);
      const float fEdgeLow = iSide == 0 ? c->GetLeft() : c->GetBottom();
      const float fEdgeHigh = iSide == 0 ? c->GetRight() : c->GetTop();
      const bool bCrosses =
          fEdge >= fProbeLow && fEdge <= fProbeHigh && o[iSide] >= fEdgeLow && o[iSide] <= fEdgeHigh;
      float hit[2];
      if (bCrosses) {
        hit[iAxis] = fEdge;
        hit[iSide] = o[iSide];
      } else {
        if (bStrict) continue;
        hit[0] = c->GetFinalPos()[0];
        hit[1] = c->GetFinalPos()[1];
        // Casting counts only the sideways offset.
        if (bCasting) hit[iAxis] = o[iAxis];
      }
      // Going right from (300, 100), an item hit at its left edge x 400 is 100 away. One missed by
      // the probe, at (450, 200), is about 180 away, or 100 when casting, where only the sideways
      // offset is left.
      const float dx = hit[0] - o[0];
      const float dy = hit[1] - o[1];
      const float fDistance = std::sqrt(dx * dx + dy * dy);
      // Strictly nearer, so at equal distance the earlier entry stays, which is the one higher on
      // the screen.
      if (fDistance < fBest) {
        fBest = fDistance;
        iBest = i;
      }
    }
  }
  if (iBest < 0) return false;
  m_CurrentIndex = iBest;
  FocusCurrent();
  return true;
}

// ---------------------------------------------------------------- tabs

bool cVI2_FocusSystem::IsTabOfGroup(const cVI2_2DP* pItem, int32_t iGroup) const {
  auto it = m_TabGroups.find(iGroup);
  return it != m_TabGroups.end() &&
         std::find(it->second.begin(), it->second.end(), pItem) != it->second.end();
}

bool cVI2_FocusSystem::IsTabGroupActive(int32_t iGroup) const {
  auto it = m_TabGroups.find(iGroup);
  if (it == m_TabGroups.end()) return false;
  for (const cVI2_2DP* pTab : it->second)
    if (IsLive(pTab->GetTabPage())) return true;
  return false;
}

bool cVI2_FocusSystem::HasOpenTab() const {
  for (const auto& group : m_TabGroups)
    if (IsTabGroupActive(group.first)) return true;
  return false;
}

bool cVI2_FocusSystem::ActivateTabGroup(int32_t iGroup) {
  // Read before Rebuild, which resets the navigation.
  cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation();
  cVI2_2DP* pRemembered = pNav ? pNav->GetFocusedItem() : nullptr;
  bool bResult = false;
  cVI2_2DP* pLastPage = nullptr;
  auto it = m_TabGroups.find(iGroup);
  if (it != m_TabGroups.end()) {
    // A copy, so the loop stays valid should OnFocusLost or RefreshTab change m_TabGroups.
    const std::vector<cVI2_2DP*> tabs = it->second;
    for (cVI2_2DP* pTab : tabs) {
      if (IsLive(pTab->GetTabPage())) {
        bResult = true;
        pLastPage = pTab->GetTabPage();
      }
      pTab->OnFocusLost();
      pTab->RefreshTab();
    }
  }
  // Has to be asked before Rebuild, which empties and refills the groups and so also ends the use
  // of the iterator.
  const bool bWasTab = pRemembered && IsTabOfGroup(pRemembered, iGroup);
  Rebuild(m_pScene ? m_pScene->GetRoot() : nullptr, false);
  bool bUnderTab = false;
  if (pRemembered && !bWasTab)
    for (const cVI2_2DP* p = pRemembered->GetParent(); p && !bUnderTab; p = p->GetParent())
      bUnderTab = p->GetType() == VI2UI_TYPE_TABBUTTON;
  // When the focus was on something inside a tab button, it moves to this group's tab that
  // encloses the last live page found above. In other cases the remembered item gets it back.
  if (bUnderTab) {
    for (cVI2_2DP* p = pLastPage; p; p = p->GetParent()) {
      if (p->GetType() != VI2UI_TYPE_TABBUTTON) continue;
      pRemembered->OnFocusLost();
      if (IsTabOfGroup(p, iGroup)) {
        FocusItem(p);
        break;
      }
    }
  } else if (pRemembered) {
    FocusItem(pRemembered);
  }
  return bResult;
}

bool cVI2_FocusSystem::CloseTabGroup(int32_t iGroup) {
  // Asked before the loop below deactivates the pages, after which the answer would be lost.
  const bool bWasOpen = IsTabGroupActive(iGroup);
  auto it = m_TabGroups.find(iGroup);
  if (it == m_TabGroups.end()) return false;
  const std::vector<cVI2_2DP*> tabs = it->second;
  for (cVI2_2DP* pTab : tabs) {
    if (cVI2_2DP* pPage = pTab->GetTabPage()) pPage->SetActive(false);
    pTab->RefreshTab();
  }
  // The closed pages' items leave the navigation; the tabs stay listed.
  Rebuild(m_pScene ? m_pScene->GetRoot() : nullptr, true);
  return bWasOpen;
}

void cVI2_FocusSystem::JumpFromTab(int32_t iVariant) {
  if (!IsSceneCurrent() || !m_pScene) return;
  cVI2_Navigation* pNav = cVI2_2DSystem::PeekNavigation();
  cVI2_2DP* pFocused = pNav ? pNav->GetFocusedItem() : nullptr;
  if (pFocused && pFocused == m_pScene->GetOpenDropDown()) return;
  auto it = m_TabGroups.find(m_CurrentTabGroup);
  if (it == m_TabGroups.end()) return;
  cVI2_2DP* pSelected = nullptr;
  for (cVI2_2DP* pTab : it->second) {
    const int32_t iState = pTab->GetTabState();
    if (IsLive(pTab) && (iState == 1 || iState == 3)) {
      pSelected = pTab;
      break;
    }
  }
  if (!pSelected) return;
  // Variant 0 tries the left link and then the up link; any other value tries right and then down.
  const Direction aTry[2] = {iVariant == 0 ? kLeft : kRight, iVariant == 0 ? kUp : kDown};
  for (Direction eTry : aTry) {
    const XID link = XID::FromU32(pSelected->GetFocusLinkID(eTry));
    if (link.GetType() == 0 || link.GetIndex() == 0) continue;
    cVI2_2DP* pTarget = m_pScene->GetItem(link.GetIndex());
    // Only a link to a tab button ends the search. If that tab is not live the function returns
    // without trying the second direction.
    if (!pTarget || pTarget->GetType() != VI2UI_TYPE_TABBUTTON) continue;
    if (IsLive(pTarget)) {
      FocusItem(pTarget);
      pTarget->RefreshTab();
    }
    return;
  }
}
