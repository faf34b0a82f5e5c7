/*
 * Turns each navigation code into a hook call on the focused item or a focus move in that item's
 * scene. DispatchNavigation filters first (range, dead zone, disabled input, unclickable item,
 * blocking, repeat), then Dispatch picks the hook by code, and AfterAccept settles which drop-down
 * or text entry counts as open. The filters share m_Blocked, m_RepeatingCode and m_RepeatCounter,
 * so a held blockable code keeps the others blocked until its release or a reset.
 */
#include "common/ui/cVI2_Navigation.h"

#include <cmath>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVUZ_Report.h"

bool g_bTextEntryActive = false;

void cVI2_Navigation::ResetNavigation() {
  ResetKeepingFocus();
  m_pFocusedItem = nullptr;
}

// m_RepeatingCode is left alone, unlike in ClearHeld, so a code still held goes on as a repeat and
// waits out the period rather than counting as a new press.
void cVI2_Navigation::ResetKeepingFocus() {
  for (int32_t& iBlocked : m_Blocked) iBlocked = 0;
  m_RepeatCounter = 0;
  m_RepeatDelay = kRepeatDelay;
}

void cVI2_Navigation::ClearHeld() {
  m_RepeatingCode = 0;
  m_RepeatCounter = 0;
  for (int32_t& iBlocked : m_Blocked) iBlocked = 0;
}

bool cVI2_Navigation::IsBlockable(int32_t iCode) {
  switch (iCode) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 20:
    case 21:
    case kCodeWheel:
      return false;
    default:
      return true;
  }
}

bool cVI2_Navigation::DispatchNavigation(int32_t iCode, bool bPressed, float fValue, int32_t iUser) {
  if (iCode < 0 || iCode >= kCodes) return false;
  // The analogue dead zone: a slight deflection still sends its input event.
  if (iCode != kCodeWheel && fValue != 0.0f && fValue > -kDeadZone && fValue < kDeadZone) return false;
  if (!m_bInputEnabled) {
    ClearHeld();
    return true;
  }
  // Recorded before the blocking test, so a release that is then swallowed still shows in
  // m_LastReleasedCode; with input disabled nothing is recorded.
  if (!bPressed) {
    m_LastReleasedCode = iCode;
    m_LastUser = iUser;
  }
  if (m_pFocusedItem && !(m_pFocusedItem->GetFlags() & cVI2_2DP::kFlagClickable)) {
    ClearHeld();
    return true;
  }
  const bool bBlockable = IsBlockable(iCode);
  if (bBlockable && m_Blocked[iCode] != 0) return true;
  if (!m_pFocusedItem) {
    if (!bPressed && iCode != 25 && iCode != kCodeWheel) {
      if (cVI2_2DScene* pScene = cVI2_FocusSystem::CurrentScene()) pScene->GetFocusSystem().RefocusTop();
    }
    // Starting at the delay of 10 shortens the wait of a code still repeating when an item gains
    // focus: a button's call at 10 is swallowed and the next, at 11, passes.
    m_RepeatCounter = m_RepeatDelay;
    return false;
  }
  // The repeat period: full deflection repeats at the delay, a slighter one
  // more slowly (either direction of the stick).
  int32_t iPeriod = m_RepeatDelay;
  // With the delay at 10, a value of 0.8 or -0.8 gives a period of 12, while a button's 0 keeps 10
  // and must not become the divisor.
  if (m_RepeatDelay != 0 && fValue != 0.0f)
    iPeriod = static_cast<int32_t>(static_cast<float>(m_RepeatDelay) / std::fabs(fValue));
  if (bBlockable) {
    if (iCode != m_RepeatingCode) {
      m_RepeatCounter = 0;
      // The release of a code other than the repeating one frees all codes but calls no hook.
      if (!bPressed) {
        m_RepeatingCode = 0;
        for (int32_t& iBlocked : m_Blocked) iBlocked = 0;
        return true;
      }
      m_RepeatingCode = iCode;
    } else if (bPressed) {
      // The counter runs from 0 to the period inclusive, so with a period of 10 a held code has 11
      // calls swallowed and the twelfth repeats.
      if (m_RepeatCounter <= iPeriod) {
        ++m_RepeatCounter;
        return true;
      }
      m_RepeatCounter = 0;
    } else {
      ClearHeld();
    }
  }
  const bool bResult = Dispatch(iCode, bPressed, fValue);
  if (bBlockable && bPressed) {
    for (int32_t& iBlocked : m_Blocked) iBlocked = 1;
    m_Blocked[iCode] = 0;
  }
  if (iCode == kCodeAccept) AfterAccept();
  return bResult;
}

bool cVI2_Navigation::Dispatch(int32_t iCode, bool bPressed, float fValue) {
  cVI2_2DP* pItem = m_pFocusedItem;
  if (!pItem) return true;
  cVI2_2DScene* pScene = pItem->GetOwnerScene();
  const bool bText = g_bTextEntryActive;
  switch (iCode) {
    case 1:
    case 2:
    case 3:
    case 4: {
      if (bText) return true;
      bool bHook = false;
      if (iCode == 1) bHook = pItem->OnLeft(bPressed, fValue);
      if (iCode == 2) bHook = pItem->OnRight(bPressed, fValue);
      if (iCode == 3) bHook = pItem->OnUp(bPressed, fValue);
      if (iCode == 4) bHook = pItem->OnDown(bPressed, fValue);
      // The hook sees press and release alike, but only a press it declines goes on to move the
      // focus.
      if (bHook || !bPressed) return true;
      if (!pScene) return false;
      cVI2_FocusSystem& focus = pScene->GetFocusSystem();
      constexpr cVI2_FocusSystem::Direction kDirections[] = {
          cVI2_FocusSystem::kLeft, cVI2_FocusSystem::kRight, cVI2_FocusSystem::kUp, cVI2_FocusSystem::kDown};
      constexpr const char* kDirectionNames[] = {"left", "right", "up", "down"};
      if (!focus.Move(kDirections[iCode - 1])) return false;
      // Said, so that a run's log shows where each press took the focus.
      if (const cVI2_2DP* pFocused = focus.GetFocused())
        VUZ_Debug("Focus moved %s to '%s'", kDirectionNames[iCode - 1], pFocused->GetName());
      return true;
    }
    case 7:
      pItem->OnScrollAction7(bPressed, 0.0f);
      return true;
    case 8:
      pItem->OnScrollAction8(bPressed, 0.0f);
      return true;
    case 9:
      pItem->OnScrollAction9(bPressed, 0.0f);
      return true;
    case 10:
      pItem->OnScrollAction10(bPressed, 0.0f);
      return true;
    case kCodeAccept:
      return bText ? true : pItem->OnAccept(bPressed, 0);
    case 12:
      return bText ? true : pItem->OnInputAction12(bPressed);
    case 14:
    case 15: {
      if (bText) return true;
      const bool bHook = iCode == 14 ? pItem->OnTabAction14(bPressed) : pItem->OnTabAction15(bPressed);
      // The jump to the first or last item waits for the release, and a hook that returns true
      // prevents it.
      if (!bHook && !bPressed && pScene) {
        if (iCode == 14)
          pScene->GetFocusSystem().FocusFirst();
        else
          pScene->GetFocusSystem().FocusLast();
      }
      return true;
    }
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 29:
    case 30:
    case 31:
      return false;
    default:
      return true;
  }
}

void cVI2_Navigation::AfterAccept() {
  // Read again here because the accept hook may have changed the focused item.
  cVI2_2DP* pItem = m_pFocusedItem;
  cVI2_2DScene* pScene = pItem ? pItem->GetOwnerScene() : nullptr;
  if (!pScene) return;
  // An open drop-down or text entry that lost the accept to another item
  // closes; the focused one becomes the open one.
  pScene->SetOpenDropDown(pItem->GetType() == VI2UI_TYPE_DROPDOWN ? pItem : nullptr);
  if (g_bTextEntryActive) return;
  cVI2_2DP* pOpen = pScene->GetOpenTextEntry();
  if (pOpen && pOpen != pItem && pOpen->GetType() == VI2UI_TYPE_TEXT_ENTRY)
    static_cast<cVI2_2DTextEntry*>(pOpen)->EndEditFromScene();
  pScene->SetOpenTextEntry(pItem->GetType() == VI2UI_TYPE_TEXT_ENTRY ? pItem : nullptr);
}
