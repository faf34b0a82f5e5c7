/*
 * Shows a long list of entries through a few form buttons and animates the scrolling. m_TargetHead
 * is the entry the first button should end on, and m_Head is the fractional position drawn now.
 * Scrolling changes the target, layout steps of the pump item run AnimationTick to bring m_Head
 * closer, and Refresh places, scales, fills and hides the buttons from it. The control is
 * initialised with a form, then given its button names, then its entries, and then locked; Clear
 * opens it for new entries. Presses and scroll input come in through HandleEvent.
 */
#include "game/frontend/FeListControl.h"

#include <cmath>

#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeSounds.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTextItem.h"
#include "qeb/xbase/QebAssert.h"

namespace {

const Gui::Hash kListControlTitle("Title");
const Gui::Hash kListControlText("TextDescriptive");
const Gui::Hash kListControlPump("Pump");

}  // namespace

FeListControl::FeListControl(int32_t iNumButtons, Gui::Hash UpArrow, Gui::Hash DownArrow, Gui::Hash ItemAbove,
                             Gui::Hash ItemBelow)
    : m_NumButtons(iNumButtons),
      m_UpArrow(UpArrow),
      m_DownArrow(DownArrow),
      m_ItemAbove(ItemAbove),
      m_ItemBelow(ItemBelow) {}

FeListControl::FeListControl(const Gui::FormItem& form, int32_t iNumButtons, Gui::Hash UpArrow,
                             Gui::Hash DownArrow, Gui::Hash ItemAbove, Gui::Hash ItemBelow)
    : FeListControl(iNumButtons, UpArrow, DownArrow, ItemAbove, ItemBelow) {
  m_Form = form;
  Initialise();
}

// The pump carries this object's address as its user data, so it must not outlive the control.
FeListControl::~FeListControl() {
  if (m_Pump.IsValid()) m_Pump.Kill();
}

void FeListControl::Initialise(const Gui::FormItem& form) {
  if (m_Initialised) {
    QEB_ASSERT(!m_Initialised);
    return;
  }
  m_Form = form;
  Initialise();
}

void FeListControl::Initialise() {
  if (m_Initialised) {
    QEB_ASSERT(!m_Initialised);
    return;
  }
  for (const Gui::Hash& arrow : {m_UpArrow, m_DownArrow}) {
    auto* pArrow = Gui::KindOf<Gui::ListItemImpl>(m_Form.FindChild(arrow).Get());
    if (pArrow == nullptr) continue;
    if (Gui::BaseItemImpl* pTitle = pArrow->FindChild(kListControlTitle))
      pTitle->SetFlags(0, Gui::kBaseFlag_Visible);
  }
  m_Pump.Create(kListControlPump, &PumpHandler, this);
  m_TargetHead = 0;
  m_Head = 0.0f;
  m_Velocity = 0.0f;
  m_Locked = false;
  m_Page = 1;
  m_PageCount = 1;
  m_Initialised = true;
}

void FeListControl::Shutdown() {
  if (!m_Initialised) QEB_ASSERT(m_Initialised);
  m_Form.Release();
  if (m_Pump.IsValid()) m_Pump.Kill();
  m_Initialised = false;
}

// Takes m_NumButtons + 1 names, 5 for 4 buttons; the extra button shows the entry sliding in
// during a scroll. Each button's current position and size become its resting slot, so this has to
// run while the buttons stand where the form laid them out: Refresh moves them, and a call in
// mid-scroll would record shifted slots.
void FeListControl::SetButtons(const std::vector<Gui::Hash>& names) {
  if (!m_Initialised) QEB_ASSERT(m_Initialised);
  if (names.size() != static_cast<size_t>(m_NumButtons + 1))
    QEB_ASSERT(names.size() == static_cast<size_t>(m_NumButtons + 1) &&
               "ButtonList.GetTailSize() == (m_NumButtons + 1)");
  m_ButtonList = names;
  m_Slots.clear();
  for (const Gui::Hash& name : names) {
    Gui::BaseItem item = m_Form.FindChild(name);
    if (!item.IsValid()) QEB_ASSERT(item.IsValid() && "Item.IsValid()");
    const Gui::Point position = m_Form.AsGrid().GetChildPosition(item);
    const Gui::Point size = item.GetSize();
    m_Slots.push_back({position.x, position.y, size.x, size.y});
  }
}

void FeListControl::Clear() {
  m_Locked = false;
  m_DataList.clear();
  m_TargetHead = 0;
  m_Head = 0.0f;
  m_Velocity = 0.0f;
}

void FeListControl::AddEntry(const Gui::Text& text, Callback pfnCallback, uint32_t uArgument1,
                             uint32_t uArgument2) {
  if (!m_Initialised) QEB_ASSERT(m_Initialised);
  if (m_Locked) {
    QEB_ASSERT(!m_Locked);
    return;
  }
  m_DataList.push_back({text, pfnCallback, uArgument1, uArgument2});
}

Gui::BaseItem FeListControl::GetButton(int32_t iButton) const {
  if (iButton < 0 || iButton >= static_cast<int32_t>(m_ButtonList.size())) return Gui::BaseItem();
  return m_Form.FindChild(m_ButtonList[iButton]);
}

// Refresh comes first because it decides which buttons are visible; a user whose focused item is
// hidden after it is then moved to the first button.
void FeListControl::Lock() {
  if (!m_Initialised) QEB_ASSERT(m_Initialised);
  if (m_Locked)
    QEB_ASSERT(!m_Locked && "Locking list twice - no problem, but possibly indicating a code mistake");
  m_Locked = true;
  Refresh();
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u) {
    Gui::BaseItem focus = Gui::GetFocus(u);
    if (focus.IsValid() && !focus.AreAllFlags(Gui::kBaseFlag_Visible)) FocusButton(0, u);
  }
}

// Moves only the target and requests a layout step, which gets the animation going. False at the
// top tells HandleEvent to play the back sound.
bool FeListControl::ScrollUp() {
  if (m_TargetHead <= 0) return false;
  --m_TargetHead;
  m_Pump.RequestLayout();
  Refresh();
  return true;
}

// The furthest target still fills the m_NumButtons full buttons: with 12 entries on 4 buttons it
// stops at 8, as 8 + 4 reaches 12.
bool FeListControl::ScrollDown() {
  if (m_TargetHead + m_NumButtons >= GetEntryCount()) return false;
  ++m_TargetHead;
  m_Pump.RequestLayout();
  Refresh();
  return true;
}

// Sets target and position together, so no distance is left to animate; the buttons change at the
// next Refresh.
void FeListControl::JumpTo(int32_t iIndex) {
  m_TargetHead = iIndex;
  m_Head = static_cast<float>(iIndex);
  m_Velocity = 0.0f;
}

int32_t FeListControl::GetVisibleCount() const {
  const int32_t iButtons = static_cast<int32_t>(m_ButtonList.size());
  return GetEntryCount() < iButtons ? GetEntryCount() : iButtons;
}

int32_t FeListControl::IndexOfButton(Gui::Hash Name) const {
  for (size_t i = 0; i < m_ButtonList.size(); ++i)
    if (m_ButtonList[i] == Name) return static_cast<int32_t>(i);
  return -1;
}

// Reads through m_TargetHead, so during a scroll the answer already fits the list at rest. -1
// means that no entry is there, and a stored argument of 0xFFFFFFFF looks the same.
int32_t FeListControl::GetButtonArgument(uint32_t uButton) const {
  if (uButton >= m_ButtonList.size()) {
    QEB_ASSERT(uButton < m_ButtonList.size() && "Button < m_ButtonList.GetTailSize()");
    return -1;
  }
  const int64_t iEntry = int64_t(m_TargetHead) + uButton;
  if (iEntry < 0 || iEntry >= GetEntryCount()) return -1;
  return static_cast<int32_t>(m_DataList[static_cast<size_t>(iEntry)].m_Argument1);
}

// Works from the target, not the drawn position: with target 3, button 2 runs entry 5 even while
// the list is still moving there. Nothing of the entry is read after the callback returns.
void FeListControl::ActivateButton(int32_t iButton) {
  const int64_t iEntry = int64_t(m_TargetHead) + iButton;
  if (iEntry < 0) {
    QEB_ASSERT(iEntry >= 0 && "m_TargetHead + ButtonIndex >= 0");
    return;
  }
  if (iEntry >= GetEntryCount()) {
    QEB_ASSERT(iEntry < GetEntryCount() &&
               "m_TargetHead + ButtonIndex < static_cast<int32>(m_DataList.GetTailSize())");
    return;
  }
  const DataEntry& entry = m_DataList[static_cast<size_t>(iEntry)];
  if (entry.m_Callback != nullptr) entry.m_Callback(entry.m_Argument1, entry.m_Argument2);
}

bool FeListControl::FocusFirstButton(int32_t iUser) { return FocusShownButton(iUser, false); }

bool FeListControl::FocusLastButton(int32_t iUser) { return FocusShownButton(iUser, true); }

// Searches from either end for a visible button. With 5 buttons at rest on a long list, the search
// from the end passes over the hidden extra button 4 and takes button 3.
bool FeListControl::FocusShownButton(int32_t iUser, bool bFromLast) {
  const int32_t iCount = static_cast<int32_t>(m_ButtonList.size());
  for (int32_t n = 0; n < iCount; ++n) {
    const int32_t i = bFromLast ? iCount - 1 - n : n;
    Gui::BaseItem button = GetButton(i);
    if (!button.IsValid()) QEB_ASSERT(button.IsValid() && "Button.IsValid()");
    if (!button.AreAllFlags(Gui::kBaseFlag_Visible)) continue;
    FocusButton(i, iUser);
    return true;
  }
  QEB_ASSERT(false && "no visible items in list control");
  return false;
}

void FeListControl::FocusButton(int32_t iButton, int32_t iUser) {
  const bool bInRange = iButton >= 0 && iButton < static_cast<int32_t>(m_ButtonList.size());
  if (!bInRange) {
    QEB_ASSERT((iButton >= 0) && (iButton < static_cast<int32_t>(m_ButtonList.size())) &&
               "(ButtonIndex >= 0) && (ButtonIndex < static_cast<int32>(m_ButtonList.GetTailSize()))");
    return;
  }
  Gui::BaseItem button = GetButton(iButton);
  if (!button.IsValid() || iUser < 0 || iUser >= Gui::kMaxUsers) return;
  const int32_t iIndex = m_Form->FindChildIndex(button.Get());
  if (iIndex >= 0) m_Form->SetFocus(iUser, iIndex);
}

bool FeListControl::IsLastVisibleButton(int32_t iButton) const {
  for (int32_t i = iButton + 1; i < static_cast<int32_t>(m_ButtonList.size()); ++i)
    if (GetButton(i).AreAllFlags(Gui::kBaseFlag_Visible)) return false;
  return true;
}

// Returns true for a consumed event, also when the list is at its end and only the sound is
// played. Empty names are kept out of the comparisons, because a press without a name would
// otherwise match an arrow without one.
bool FeListControl::HandleEvent(Gui::BaseEventImpl* pEvent) {
  if (pEvent == nullptr) return false;
  if (pEvent->GetType() == Gui::kEvent_ButtonPressed) {
    auto* pUser = Gui::KindOf<Gui::UserEventImpl>(pEvent);
    const Gui::Hash Name =
        pUser != nullptr && pUser->GetItem() != nullptr ? pUser->GetItem()->GetName() : Gui::Hash();
    if (!Name.IsEmpty() && Name == m_UpArrow) {
      if (!ScrollUp()) FeSounds::PlayBackSound();
      return true;
    }
    if (!Name.IsEmpty() && Name == m_DownArrow) {
      if (!ScrollDown()) FeSounds::PlayBackSound();
      return true;
    }
    const int32_t iButton = Name.IsEmpty() ? -1 : IndexOfButton(Name);
    if (iButton >= 0) {
      ActivateButton(iButton);
      return true;
    }
  }
  if (pEvent->GetType() == Gui::kEvent_InputPressPositive &&
      GetEntryCount() > static_cast<int32_t>(m_NumButtons + 1)) {
    auto* pInput = Gui::KindOf<Gui::InputEventImpl>(pEvent);
    const int32_t iChannel = pInput != nullptr ? pInput->GetChannel() : -1;
    if (iChannel >= 0 && iChannel == Gui::GetNavigateScrollUpChannel()) {
      if (!ScrollUp()) FeSounds::PlayBackSound();
      return true;
    }
    if (iChannel >= 0 && iChannel == Gui::GetNavigateScrollDownChannel()) {
      if (!ScrollDown()) FeSounds::PlayBackSound();
      return true;
    }
  }
  return false;
}

// Makes one step of movement. The speed follows the distance, is limited to one entry per step and
// changes by at most kRamp, except that a speed pointing away from the target is turned round at
// once: -0.5 with the target ahead becomes 0.5 before the ramp applies. Within kSnap the head is
// set exactly to the target and no further step is requested, which ends the animation.
void FeListControl::AnimationTick() {
  const float fDistance = static_cast<float>(m_TargetHead) - m_Head;
  if (std::fabs(fDistance) < kSnap) {
    m_Head = static_cast<float>(m_TargetHead);
    m_Velocity = 0.0f;
  } else {
    if (m_Velocity * fDistance < 0.0f) m_Velocity = -m_Velocity;
    float fDesired = fDistance * kFollow;
    fDesired = fDesired < -1.0f ? -1.0f : (fDesired > 1.0f ? 1.0f : fDesired);
    if (fDesired - m_Velocity > kRamp)
      m_Velocity += kRamp;
    else if (fDesired - m_Velocity < -kRamp)
      m_Velocity -= kRamp;
    else
      m_Velocity = fDesired;
    m_Head += m_Velocity;
    m_Pump.RequestLayout();
  }
  Refresh();
}

bool FeListControl::PumpHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  auto* pList = pItem != nullptr ? static_cast<FeListControl*>(pItem->GetUserData()) : nullptr;
  if (pEvent == nullptr || pEvent->GetType() != Gui::kEvent_LayoutStep) return false;
  if (pList != nullptr) pList->AnimationTick();
  return true;
}

void FeListControl::Refresh() {
  const int32_t E = GetEntryCount();
  if (!(m_TargetHead < E || E == 0))
    QEB_ASSERT(
        ((m_TargetHead < E) || (E == 0)) &&
        "(m_TargetHead < static_cast<int32>(m_DataList.GetTailSize())) || (m_DataList.GetTailSize() == 0)");
  const int32_t B = static_cast<int32_t>(m_ButtonList.size());
  UpdateUpArrow(m_Head > kSnap || m_Page > 1);
  // The extra button counts here: with 5 buttons and 12 entries the left side is 0 at head 7 and 1
  // at head 8, the furthest the list scrolls.
  UpdateDownArrow(static_cast<float>(B) + m_Head - static_cast<float>(E) < kSnap || m_Page < m_PageCount);
  double dWhole = 0.0;
  // Splits the head into a whole entry and the part scrolled past it: 2.25 gives i0 = 2 and f =
  // 0.25.
  const float f = static_cast<float>(std::modf(static_cast<double>(m_Head), &dWhole));
  const int32_t i0 = static_cast<int32_t>(dWhole);
  int32_t u = 0;
  for (; u < B && i0 + u < E && u < static_cast<int32_t>(m_Slots.size()); ++u) {
    Gui::BaseItem button = GetButton(u);
    if (!button.IsValid()) continue;
    button.SetFlags(Gui::kBaseFlag_Visible, 0);
    Gui::Point position;
    Gui::Point scale(1.0f, 1.0f);
    if (u == 0) {
      // The first button shrinks as its entry leaves and shifts by half the lost height: at f =
      // 0.25 a height of 40 becomes 30 and y grows by 5.
      position = Gui::Point(m_Slots[0].x, m_Slots[0].y + m_Slots[0].height * f * 0.5f);
      scale.y = 1.0f - f;
    } else if (u == m_NumButtons) {
      // The extra button grows as the first one shrinks. Near f = 0 it would have almost no
      // height, so it is hidden instead.
      if (f < kSnap) {
        button.SetFlags(0, Gui::kBaseFlag_Visible);
        continue;
      }
      const Slot& above = m_Slots[u - 1];
      position = Gui::Point(above.x, above.y - (1.0f - f) * above.height * 0.5f);
      scale.y = f;
    } else {
      const Slot& slot = m_Slots[u];
      const Slot& above = m_Slots[u - 1];
      position = Gui::Point(slot.x * (1.0f - f) + above.x * f, slot.y * (1.0f - f) + above.y * f);
    }
    m_Form.AsGrid().SetChildPosition(button, position);
    if (auto* pButton = Gui::KindOf<FeButtonItemImpl>(button.Get())) pButton->SetScale(scale.x, scale.y);
    if (i0 + u >= 0) {
      auto* pGrid = Gui::KindOf<Gui::ListItemImpl>(button.Get());
      auto* pText =
          pGrid != nullptr ? Gui::KindOf<Gui::TextItemImpl>(pGrid->FindChild(kListControlText)) : nullptr;
      if (pText != nullptr) pText->SetText(m_DataList[static_cast<size_t>(i0 + u)].m_Text);
    }
  }
  // Buttons past the end of the entries are hidden: 3 entries on 5 buttons hide the last two, and
  // an empty list hides them all.
  for (; u < B; ++u) GetButton(u).SetFlags(0, Gui::kBaseFlag_Visible);
}

void FeListControl::MoveFocusOff(Gui::Hash From, Gui::Hash To) {
  if (!m_Form.IsValid()) return;
  Gui::BaseItem to = m_Form.FindChild(To);
  const int32_t iIndex = to.IsValid() ? m_Form->FindChildIndex(to.Get()) : -1;
  if (iIndex < 0) return;
  for (int32_t u = 0; u < Gui::kMaxUsers; ++u)
    if (Gui::GetFocus(u).GetName() == From) m_Form->SetFocus(u, iIndex);
}

void FeListControl::Link(Gui::Hash A, Gui::Hash B) {
  // Items without a name have no links.
  if (!A.IsEmpty() && !B.IsEmpty()) m_Form.LinkVertical(A, B);
}

// Keeps vertical navigation in step with the arrow's visibility: a shown arrow sits between the
// item above and the first button, while a hidden one is bypassed and passes its focus to the down
// arrow.
void FeListControl::UpdateUpArrow(bool bEnabled) {
  Gui::BaseItem arrow = m_Form.FindChild(m_UpArrow);
  if (!arrow.IsValid()) return;
  const Gui::Hash First = m_ButtonList.empty() ? Gui::Hash() : m_ButtonList.front();
  if (bEnabled) {
    arrow.SetFlags(Gui::kBaseFlag_Visible, 0);
    Link(m_ItemAbove, m_UpArrow);
    Link(m_UpArrow, First);
  } else {
    arrow.SetFlags(0, Gui::kBaseFlag_Visible);
    Link(m_ItemAbove, First);
    MoveFocusOff(m_UpArrow, m_DownArrow);
  }
}

void FeListControl::UpdateDownArrow(bool bEnabled) {
  Gui::BaseItem arrow = m_Form.FindChild(m_DownArrow);
  if (!arrow.IsValid()) return;
  // The last button that is full at rest, index 3 for 4 buttons. If there is no such button the
  // name stays empty, and Link ignores it.
  const Gui::Hash LastFull = m_NumButtons >= 1 && static_cast<size_t>(m_NumButtons) <= m_ButtonList.size()
                                 ? m_ButtonList[static_cast<size_t>(m_NumButtons - 1)]
                                 : Gui::Hash();
  if (bEnabled) {
    arrow.SetFlags(Gui::kBaseFlag_Visible, 0);
    Link(LastFull, m_DownArrow);
  } else {
    arrow.SetFlags(0, Gui::kBaseFlag_Visible);
    MoveFocusOff(m_DownArrow, m_UpArrow);
    // With no entries there is no visible button to stop at, so the item above is linked straight
    // to the item below.
    if (GetEntryCount() > 0)
      Link(LastFull, m_ItemBelow);
    else if (!m_ItemBelow.IsEmpty())
      Link(m_ItemAbove, m_ItemBelow);
  }
}
