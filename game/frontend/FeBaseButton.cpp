/*
 * Turns focus, hover and input events into highlight and press callbacks for several users at
 * once. HandleEvent keeps one bit per user in the focus, hover and pressed masks, and
 * UpdateHighlight derives the highlight mask from the first two. A click goes to Press, which
 * sends a ButtonPressed event back through HandleEvent and starts a countdown that layout steps
 * run down in TickPress.
 */
#include "game/frontend/FeBaseButton.h"

#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiPointerMode.h"
#include "game/input/UserMan.h"

FeBaseButtonImpl::FeBaseButtonImpl(Gui::Data* pReader) : Gui::GridItemImpl(pReader) { UpdateHighlight(); }

FeBaseButtonImpl::~FeBaseButtonImpl() = default;

void FeBaseButtonImpl::Kill() {
  Gui::BaseItemImpl::Kill();
  m_bDying = true;
}

void FeBaseButtonImpl::Press(int32_t iUser) {
  // Kill sets this flag, so a click that arrives afterwards sends no event.
  if (m_bDying) return;
  SetBit(m_PressedMask, UserBit(iUser));
  Gui::UserEventImpl event(Gui::kEvent_ButtonPressed, this, iUser);
  HandleEvent(&event);
  m_PressCounter = kPressSteps;
  // Starts the countdown: each layout step calls TickPress, which asks for another until the
  // counter reaches 0 and OnPressUp follows.
  RequestLayout();
}

void FeBaseButtonImpl::TickPress() {
  --m_PressCounter;
  if (m_PressCounter <= 0) {
    m_PressCounter = 0;
    m_PressedMask = 0;
    OnPressUp();
  } else {
    RequestLayout();
  }
  UpdateHighlight();
}

void FeBaseButtonImpl::SetPointerMode(bool bOn) {
  Gui::SetPointerMode(bOn);
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) Gui::SetPointerEnabled(u, bOn);
}

bool FeBaseButtonImpl::IsPointerMode() { return Gui::IsPointerMode(); }

int32_t FeBaseButtonImpl::FirstUser(uint8_t Flag) {
  QEB_ASSERT((Flag & 0x1f) != 0);
  // The lowest set bit wins, so 0x06 gives user 1. An empty mask falls back to the primary user.
  for (int32_t u = 0; u < 8; ++u)
    if (Flag & (1u << u)) return u;
  return UserMan::MapUserToGui(UserMan::GetPrimaryPeep());
}

void FeBaseButtonImpl::UpdateHighlight() {
  // With a pointer, a user must both focus and hover: focus 0x03 and hover 0x02 give 0x02.
  const uint8_t uNew = IsPointerMode() ? static_cast<uint8_t>(m_FocusMask & m_HoverMask) : m_FocusMask;
  if (uNew == m_HighlightMask) return;
  const uint8_t uOld = m_HighlightMask;
  // The first highlighting user and the last one to leave trigger the callbacks; on an enabled
  // button, going from 0x01 to 0x03 only updates the mask. The old mask names the user here
  // because the new one may be empty.
  if (uNew == 0 || !AreAnyFlags(Gui::kBaseFlag_Enabled))
    OnUnhighlight(FirstUser(uOld));
  else if (uOld == 0)
    OnHighlight(FirstUser(uNew));
  m_HighlightMask = uNew;
}

bool FeBaseButtonImpl::HandleEvent(Gui::BaseEventImpl* pEvent) {
  // The installed handler sees the event first, and returning true skips all the button's own
  // handling.
  if (m_Handler != nullptr && m_Handler(this, pEvent)) return true;
  auto* pUserEvent = Gui::KindOf<Gui::UserEventImpl>(pEvent);
  // An event that carries no user counts as user 0.
  const int32_t iUser = pUserEvent != nullptr ? pUserEvent->GetUser() : 0;
  const uint8_t m = UserBit(iUser);
  auto* pInput = Gui::KindOf<Gui::InputEventImpl>(pEvent);
  const int32_t iChannel = pInput != nullptr ? pInput->GetChannel() : -1;
  const bool bSelect = pInput != nullptr && iChannel == Gui::GetSelectChannel();
  switch (pEvent->GetType()) {
    case Gui::kEvent_LayoutStep:
      TickPress();
      return true;
    case Gui::kEvent_FocusGained:
      SetBit(m_FocusMask, m);
      UpdateHighlight();
      OnFocusGained(iUser);
      break;
    case Gui::kEvent_FocusLost:
      ClearBit(m_FocusMask, m);
      UpdateHighlight();
      OnFocusLost(iUser);
      break;
    case Gui::kEvent_HoverBegin:
      SetBit(m_HoverMask, m);
      UpdateHighlight();
      break;
    case Gui::kEvent_HoverEnd:
      ClearBit(m_HoverMask, m);
      UpdateHighlight();
      break;
    case Gui::kEvent_InputPressPositive: {
      if (bSelect) {
        SetBit(m_PressedMask, m);
        UpdateHighlight();
        if ((m_HighlightMask & m_PressedMask) != 0) OnPressDown();
      }
      static const Gui::NavigationChannel kDirections[4] = {Gui::kNav_Up, Gui::kNav_Down, Gui::kNav_Left,
                                                            Gui::kNav_Right};
      for (int32_t d = 0; d < 4 && pInput != nullptr; ++d) {
        if (iChannel != Gui::GetNavigationChannel(kDirections[d])) continue;
        // Adding d relies on the four navigate events being numbered in the order of kDirections.
        Gui::UserEventImpl navigate(Gui::kEvent_NavigateUp + d, this, iUser);
        HandleEvent(&navigate);
        return true;
      }
      break;
    }
    case Gui::kEvent_InputRelease:
      if (bSelect) {
        ClearBit(m_PressedMask, m);
        UpdateHighlight();
        // With two highlighted users pressing, the first release changes nothing to see; the
        // second lets the button up.
        if ((m_HighlightMask & m_PressedMask) == 0) OnPressUp();
      }
      break;
    case Gui::kEvent_InputClickPositive:
      // A click counts only from a user who is highlighting the button.
      if (pInput != nullptr && TestBit(m_HighlightMask, m)) {
        if (bSelect)
          Press(iUser);
        else if (iChannel == Gui::GetSelectRightChannel())
          PressRight(iUser);
      }
      break;
    default:
      break;
  }
  return PassOn(pEvent);
}

int32_t FeBaseButtonImpl::Submit(int32_t iOrder, const Gui::Placement& placement) {
  const int32_t iResult = Gui::ListItemImpl::Submit(iOrder, placement);
  if (AreAnyFlags(Gui::kBaseFlag_Visible)) {
    Prepare();
    // Repeated here because SetPointerMode changes the highlight rule without telling any button.
    UpdateHighlight();
  } else {
    ReleaseResources();
  }
  return iResult;
}
