/*
 * Lays a table of entries over a fixed set of form rows and answers the observers when a row is
 * pressed. The constructor opens the dialog and records where each row item stands; entries are
 * then added, and Show locks the table, lays it out and sets the focus. From then on layout events
 * of the pump run AnimationStep, which moves m_Scroll and calls Refresh to reassign and shift the
 * rows. Form events come in through HandleFormEvent, and Notify turns a pressed row back into an
 * entry id using the same m_Scroll.
 */
#include "game/frontend/FePickListImpl.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTextItem.h"
#include "qeb/xbase/QebAssert.h"

namespace {

const Gui::Hash kPickListBoxButton("BoxButton");
const char* const kPickListRowFormats[FePickListImpl::kKind_Count] = {"Button%d", "ButtonLeft%d",
                                                                      "ButtonRight%d"};

Gui::Hash PickListRowName(const char* pszFormat, uint32_t uRow) {
  // Sixteen characters hold the longest prefix, "ButtonRight" with 11, plus four digits and the
  // terminator. Row 3 gives "Button3", "ButtonLeft3" and "ButtonRight3".
  char szName[16];
  std::snprintf(szName, sizeof(szName), pszFormat, static_cast<int>(uRow));
  return Gui::Hash(static_cast<const char*>(szName));
}

void PickListSetTitleText(const Gui::BaseItem& item, const Gui::Text& text) {
  if (Gui::TextItemImpl* pTitle = FePickListImplInterface::FindTitle(item)) pTitle->SetText(text);
}

void PickListSetBoxMesh(const Gui::BaseItem& item, const Gui::Text& mesh) {
  auto* pGrid = Gui::KindOf<Gui::ListItemImpl>(item.Get());
  auto* pMesh =
      pGrid != nullptr ? Gui::KindOf<Gui::MeshItemImpl>(pGrid->FindChild(kPickListBoxButton)) : nullptr;
  if (pMesh != nullptr) pMesh->SetMeshName(mesh);
}

// The label colours of a row: colour 1, colour 3 and the per-glyph flag,
// on the button's title as on the text item itself.
void PickListSetLabelColours(const Gui::BaseItem& item, const Gui::Colour& colour, const Gui::Colour& glyph,
                             bool bGlyphs) {
  Gui::TextItemImpl* pTitle = FePickListImplInterface::FindTitle(item);
  if (pTitle == nullptr) return;
  pTitle->SetColour(colour);
  pTitle->SetGlyphColour(glyph);
  // SetFlags takes the bits to set and then the bits to clear, so the flag is written either way
  // and nothing lingers from the entry the row showed before.
  pTitle->SetFlags(bGlyphs ? Gui::TextItemImpl::kTextFlag_GlyphColours : 0u,
                   bGlyphs ? 0u : Gui::TextItemImpl::kTextFlag_GlyphColours);
}

// An empty item gives null quietly, since a form may lack some row items; a valid item of another
// type asserts as well. Callers must test the result.
FeButtonItemImpl* PickListButtonOf(const Gui::BaseItem& item) {
  auto* pButton = Gui::KindOf<FeButtonItemImpl>(item.Get());
  if (item.IsValid() && pButton == nullptr)
    QEB_ASSERT(pButton != nullptr && "Item.IsKindOf(FeButtonItemImpl)");
  return pButton;
}

}  // namespace

FePickListImpl::FePickListImpl(Gui::Hash FormId, uint32_t uNumRows, uint32_t uUser)
    : m_NumRows(uNumRows), m_ScrollDownRow(static_cast<int32_t>(uNumRows)), m_User(uUser) {
  // Kept in localised form because the add methods localise labels too, and Refresh compares the
  // two texts.
  m_CreateSchemeText = Localised(Gui::Text("Gui.Scheme.CreateScheme"));
  // Made once: a layout pass allocates nothing.
  m_EntryMesh = Gui::Text("FE_Button_001");
  m_HeadingMesh = Gui::Text("FE_Button_004");
  // RowItem looks items up through these names, so they must exist before the loop over the rows
  // below. There are uNumRows + 1 names of each kind, the last for the row that scrolls in.
  for (uint32_t k = 0; k < kKind_Count; ++k) {
    m_RowNames[k].reserve(uNumRows + 1);
    for (uint32_t r = 0; r <= uNumRows; ++r)
      m_RowNames[k].push_back(PickListRowName(kPickListRowFormats[k], r));
  }
  m_Form = OpenDialog(FormId, uUser, this, &RowButtonHandler);
  for (uint32_t r = 0; r <= uNumRows; ++r) {
    for (uint32_t k = 0; k < kKind_Count; ++k) {
      Gui::BaseItem item = RowItem(r, static_cast<RowKind>(k));
      RowPlace place;
      if (item.IsValid()) {
        item.SetHandler(&RowButtonHandler);
        item.SetUserData(this);
        place.m_Position = m_Form.AsGrid().GetChildPosition(item);
        place.m_Size = item.GetSize();
      }
      // A missing item still gets an empty place, so that the index into m_Places stays equal to
      // the row number. The places must be read before the first Refresh, which moves the items.
      m_Places[k].push_back(place);
    }
  }
  // Row 0's full-width button sets the normal title colour and size for entries that bring none of
  // their own.
  if (Gui::TextItemImpl* pTitle = FindTitle(RowItem(0, kKind_Button))) {
    m_TitleColour = pTitle->GetColour1();
    const float fSize = pTitle->GetFontSize();
    // The range check keeps the conversion to eight bits defined: 24.7 becomes 24, while a
    // negative size, 256 or more, or NaN becomes 0.
    m_TitleSize = fSize >= 0.0f && fSize < 256.0f ? static_cast<uint8_t>(fSize) : 0;
  }
}

FePickListImpl::~FePickListImpl() { CloseDialog(m_Form, m_Pump, m_Closed, m_User); }

Gui::BaseItem FePickListImpl::RowItem(uint32_t uRow, RowKind eKind) const {
  // Row m_NumRows is valid here, being the extra row; anything beyond it gives an empty item
  // instead of reading past the names.
  if (uRow > m_NumRows || eKind < 0 || eKind >= kKind_Count) return Gui::BaseItem();
  return m_Form.FindChild(m_RowNames[eKind][uRow]);
}

Gui::BaseItem FePickListImpl::ArrowUp() const { return m_Form.FindChild(g_ArrowUpKey); }
Gui::BaseItem FePickListImpl::ArrowDown() const { return m_Form.FindChild(g_ArrowDownKey); }

// Hidden items fail on the visible flag alone, which is all that HideItem clears. Headings stay
// visible but fail because Refresh takes the other two flags from them.
bool IsUsable(const Gui::BaseItem& item) {
  return item.AreAllFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable);
}

void FePickListImpl::AddEntry(Entry entry) {
  // An entry is dropped when the lock refuses it, so the table keeps its size while rows show it.
  if (IsUnlocked(m_Lock)) m_Data.push_back(std::move(entry));
}

void FePickListImpl::AddColouredItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint64_t Id,
                                     const Gui::Colour& Colour) {
  Entry entry;
  entry.m_Label = Localised(Label);
  entry.m_RightLabel = Localised(RightLabel);
  entry.m_Colour = Colour;
  entry.m_Id = Id;
  entry.m_UseColour = true;
  AddEntry(std::move(entry));
}

void FePickListImpl::AddItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint64_t Id,
                             bool bEnabled) {
  Entry entry;
  entry.m_Label = Localised(Label);
  entry.m_RightLabel = Localised(RightLabel);
  entry.m_Id = Id;
  entry.m_Enabled = bEnabled;
  AddEntry(std::move(entry));
}

// A heading keeps the default id 0 and is marked unselectable, which makes Refresh draw it as a
// button that cannot take the focus.
void FePickListImpl::AddHeading(const Gui::Text& Label) {
  Entry entry;
  entry.m_Label = Localised(Label);
  entry.m_Selectable = false;
  AddEntry(std::move(entry));
}

void FePickListImpl::AddObserver(FePickListObserver Observer, void* Context) {
  AddObserverRecord(m_Lock, m_Observers, Observer, Context, __FILE__, __LINE__);
}

void FePickListImpl::Show() {
  if (!LockForShow(m_Lock, m_Data.empty(), m_Pump, &PumpHandler, this)) return;
  m_TargetTop = 0;
  m_Scroll = 0.0f;
  m_ScrollSpeed = 0.0f;
  const uint32_t uCount = static_cast<uint32_t>(m_Data.size());
  // Centres a short list, rounding towards the top: with 8 rows and 5 entries the first row is 1,
  // so rows 1 to 5 are filled and 0, 6, 7 and 8 stay hidden.
  m_FirstRow = uCount < m_NumRows ? (m_NumRows - uCount) / 2 : 0;
  Refresh();
  // Must follow Refresh, which sets the flags that FocusRow tests before it gives an item the
  // focus.
  FocusFirst();
}

// Only asks for the form's end; m_Closed is set later, when HandleFormEvent receives
// kEvent_ItemReleased.
void FePickListImpl::Close() { m_Form.RequestKill(); }

void FePickListImpl::HideItem(const Gui::BaseItem& item) {
  if (item.IsValid()) const_cast<Gui::BaseItem&>(item).SetFlags(0, Gui::kBaseFlag_Visible);
}

// Rewrites every row from m_Scroll and the table, so it can run at each tick and needs no record
// of what a row showed before. It asserts and does nothing until Show has locked the table.
void FePickListImpl::Refresh() {
  if (!m_Lock) {
    QEB_ASSERT(m_Lock);
    return;
  }
  for (uint32_t r = 0; r < m_FirstRow && r <= m_NumRows; ++r)
    for (uint32_t k = 0; k < kKind_Count; ++k) HideItem(RowItem(r, static_cast<RowKind>(k)));
  double dWhole = 0.0;
  // Splits the scroll into the entry at the top and the progress towards the next one: 2.25 gives
  // entry 2 and a fraction of 0.25. Without centring, row 3 then shows entry 5, a quarter of the
  // way to row 2's place.
  const float fFraction = static_cast<float>(std::modf(static_cast<double>(m_Scroll), &dWhole));
  const int32_t iWhole = static_cast<int32_t>(dWhole);
  const int32_t iCount = static_cast<int32_t>(m_Data.size());
  for (uint32_t r = m_FirstRow; r <= m_NumRows; ++r) {
    Gui::BaseItem button = RowItem(r, kKind_Button);
    Gui::BaseItem left = RowItem(r, kKind_Left);
    Gui::BaseItem right = RowItem(r, kKind_Right);
    const int32_t e = static_cast<int32_t>(r - m_FirstRow) + iWhole;
    if (e < 0 || e >= iCount) {
      HideItem(button);
      HideItem(left);
      HideItem(right);
      continue;
    }
    const Entry& entry = m_Data[e];
    const Gui::Colour colour = entry.m_UseColour ? entry.m_Colour : m_TitleColour;
    if (!entry.m_Selectable) {
      // Taking away Enabled and Focusable makes IsUsable fail, so FocusRow returns false for a
      // heading's row. The branch for normal entries sets both again when the row is reused.
      button.SetFlags(Gui::kBaseFlag_Visible, Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable);
      HideItem(left);
      HideItem(right);
      PickListSetBoxMesh(button, m_HeadingMesh);
      PickListSetTitleText(button, entry.m_Label);
      PlaceRowItem(button, kKind_Button, r, fFraction);
      if (FeButtonItemImpl* pButton = PickListButtonOf(button)) {
        pButton->SetFlagAndRefresh(entry.m_Enabled);
        pButton->SetTitleSize(kHeadingTitleSize);
        pButton->SetTitleColour(kHeadingColour);
      }
    } else if (entry.m_RightLabel.IsEmpty()) {
      button.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable, 0);
      HideItem(left);
      HideItem(right);
      PickListSetBoxMesh(button, m_EntryMesh);
      PickListSetTitleText(button, entry.m_Label);
      PlaceRowItem(button, kKind_Button, r, fFraction);
      if (FeButtonItemImpl* pButton = PickListButtonOf(button)) {
        pButton->SetFlagAndRefresh(entry.m_Enabled);
        pButton->SetTitleSize(m_TitleSize);
      }
      // This one label overrides the entry's own colour and turns per-glyph colours on; the other
      // branch turns them off again once the row shows something else.
      if (entry.m_Label == m_CreateSchemeText)
        PickListSetLabelColours(button, kCreateSchemeColour, kCreateSchemeGlyphColour, true);
      else
        PickListSetLabelColours(button, colour, kSecondColour, false);
    } else {
      // A row with a right label needs both half buttons; a missing one is
      // reported and left alone.
      if (!left.IsValid()) QEB_ASSERT(left.IsValid() && "Left.IsValid()");
      if (!right.IsValid()) QEB_ASSERT(right.IsValid() && "Right.IsValid()");
      HideItem(button);
      // HideItem took only the visible flag from the halves, so setting that flag alone brings
      // them back.
      left.SetFlags(Gui::kBaseFlag_Visible, 0);
      right.SetFlags(Gui::kBaseFlag_Visible, 0);
      PickListSetBoxMesh(button, m_EntryMesh);
      PickListSetTitleText(left, entry.m_Label);
      PickListSetTitleText(right, entry.m_RightLabel);
      if (left.IsValid()) PlaceRowItem(left, kKind_Left, r, fFraction);
      if (right.IsValid()) PlaceRowItem(right, kKind_Right, r, fFraction);
      for (const Gui::BaseItem* pHalf : {&left, &right}) {
        if (FeButtonItemImpl* pButton = PickListButtonOf(*pHalf)) {
          pButton->SetFlagAndRefresh(entry.m_Enabled);
          pButton->SetTitleSize(m_TitleSize);
          pButton->SetTitleColour(colour);
        }
      }
    }
  }
  Gui::BaseItem up = ArrowUp();
  Gui::BaseItem down = ArrowDown();
  const int32_t iUpIndex = up.IsValid() ? m_Form->FindChildIndex(up.Get()) : -1;
  const int32_t iDownIndex = down.IsValid() ? m_Form->FindChildIndex(down.Get()) : -1;
  // The up arrow appears once a whole entry has scrolled past; at 0.6 it is still hidden.
  if (iWhole != 0) {
    up.SetFlags(Gui::kBaseFlag_Visible, 0);
  } else {
    up.SetFlags(0, Gui::kBaseFlag_Visible);
    // Focus is kept per user, so each user standing on the vanishing arrow is moved to the other
    // one, provided the form has it.
    for (int32_t u = 0; u < Gui::kMaxUsers; ++u)
      if (Gui::GetFocus(u).GetName() == g_ArrowUpKey && iDownIndex >= 0) m_Form->SetFocus(u, iDownIndex);
  }
  // With 8 rows and 10 entries the down arrow shows at whole positions 0 and 1 and goes at 2,
  // where the last entry fills row 7.
  if (static_cast<int32_t>(m_NumRows) + iWhole < iCount) {
    down.SetFlags(Gui::kBaseFlag_Visible, 0);
  } else {
    down.SetFlags(0, Gui::kBaseFlag_Visible);
    for (int32_t u = 0; u < Gui::kMaxUsers; ++u)
      if (Gui::GetFocus(u).GetName() == g_ArrowDownKey && iUpIndex >= 0) m_Form->SetFocus(u, iUpIndex);
  }
}

// Works from the places recorded at construction, never from the current position, so repeated
// calls do not add up. Middle rows slide towards the place above: from y 100 to y 60 at a fraction
// of 0.25 gives 90.
void FePickListImpl::PlaceRowItem(const Gui::BaseItem& item, RowKind eKind, uint32_t uRow, float fFraction) {
  const std::vector<RowPlace>& places = m_Places[eKind];
  if (uRow >= places.size() || !item.IsValid()) return;
  Gui::Point position;
  Gui::Point scale(1.0f, 1.0f);
  if (uRow == 0) {
    position = places[0].m_Position;
    // The shift is half the height lost by scaling, which holds one edge still for an item scaled
    // about its middle. At height 40 and fraction 0.25 the row moves by 5 and shrinks to 0.75.
    position.y += places[0].m_Size.y * fFraction * 0.5f;
    scale = Gui::Point(1.0f, 1.0f - fFraction);
  } else if (uRow == m_NumRows) {
    // At rest the extra row has nothing to show, and its height would be scaled to almost zero.
    if (fFraction < kSnap) {
      HideItem(item);
      return;
    }
    // The extra row grows inside the place of the row before it; its own recorded place is not
    // used.
    position = places[uRow - 1].m_Position;
    position.y -= (1.0f - fFraction) * places[uRow - 1].m_Size.y * 0.5f;
    scale = Gui::Point(1.0f, fFraction);
  } else {
    position.x = places[uRow].m_Position.x * (1.0f - fFraction) + places[uRow - 1].m_Position.x * fFraction;
    position.y = places[uRow].m_Position.y * (1.0f - fFraction) + places[uRow - 1].m_Position.y * fFraction;
  }
  m_Form.AsGrid().SetChildPosition(item, position);
  if (FeButtonItemImpl* pButton = PickListButtonOf(item)) pButton->SetScale(scale.x, scale.y);
}

// Eases m_Scroll towards m_TargetTop, with the speed proportional to the distance, limited to one
// entry per tick and changing by at most kRamp. From 0 to a target of 1 the first tick moves 0.2,
// the ramp limit, and the second 0.24, which is 0.3 of the remaining 0.8.
void FePickListImpl::AnimationStep() {
  if (m_Closed) return;
  const float fDistance = static_cast<float>(m_TargetTop) - m_Scroll;
  if (std::fabs(static_cast<double>(fDistance)) < kSnap) {
    m_Scroll = static_cast<float>(m_TargetTop);
    m_ScrollSpeed = 0.0f;
  } else {
    // When the target has changed sides, the speed is mirrored, so the list turns round at once
    // instead of first braking.
    if (m_ScrollSpeed * fDistance < 0.0f) m_ScrollSpeed = -m_ScrollSpeed;
    float fDesired = kFollow * fDistance;
    fDesired = fDesired < -1.0f ? -1.0f : (fDesired > 1.0f ? 1.0f : fDesired);
    if (fDesired - m_ScrollSpeed > kRamp)
      m_ScrollSpeed += kRamp;
    else if (fDesired - m_ScrollSpeed < -kRamp)
      m_ScrollSpeed -= kRamp;
    else
      m_ScrollSpeed = fDesired;
    m_Scroll += m_ScrollSpeed;
    // Requested only while moving, so the glide keeps itself going and the tick that snaps to the
    // target asks for no more. SetTargetTop makes no such request itself.
    m_Pump.RequestLayout();
  }
  Refresh();
}

void FePickListImpl::FocusChild(int32_t iUser, const Gui::BaseItem& item) {
  if (!m_Form.IsValid() || !item.IsValid() || iUser < 0 || iUser >= Gui::kMaxUsers) return;
  const int32_t iIndex = m_Form->FindChildIndex(item.Get());
  if (iIndex >= 0) m_Form->SetFocus(iUser, iIndex);
}

// Tries the full-width button, then the left half, then the right, so a row with two halves gets
// the focus on its left. Row N means the down arrow here, not the extra row's buttons.
bool FePickListImpl::FocusRow(int32_t iUser, int32_t iRow) {
  if (iRow < -1) return false;
  if (iRow == -1 || iRow == static_cast<int32_t>(m_NumRows)) {
    Gui::BaseItem arrow = iRow == -1 ? ArrowUp() : ArrowDown();
    if (!IsUsable(arrow)) return false;
    FocusChild(iUser, arrow);
    return true;
  }
  for (uint32_t k = 0; k < kKind_Count; ++k) {
    Gui::BaseItem item = RowItem(static_cast<uint32_t>(iRow), static_cast<RowKind>(k));
    if (!IsUsable(item)) continue;
    FocusChild(iUser, item);
    return true;
  }
  return false;
}

// Matches by name. The extra row's items give N, the same value as the down arrow; a null or
// unknown item asserts and gives -2, which FocusRow rejects.
int32_t FePickListImpl::RowOfItem(const Gui::TreeItemImpl* pItem) {
  const Gui::Hash Name = pItem != nullptr ? pItem->GetName() : Gui::Hash();
  if (Name == g_ArrowUpKey) return -1;
  if (Name == g_ArrowDownKey) return static_cast<int32_t>(m_NumRows);
  for (uint32_t r = 0; r <= m_NumRows; ++r)
    for (uint32_t k = 0; k < kKind_Count; ++k)
      if (Name == m_RowNames[k][r]) return static_cast<int32_t>(r);
  QEB_ASSERT(false && "picklist focus is somewhere unexpected");
  return -2;
}

// Does nothing unless the focus is on an item of kind eFrom in one of the first N rows, so a
// full-width row ignores left and right.
void FePickListImpl::NavigateAcross(int32_t iUser, RowKind eFrom, RowKind eTo) {
  if (!m_Form.IsValid() || iUser < 0 || iUser >= Gui::kMaxUsers) return;
  const Gui::Hash Name = m_Form.AsGrid().GetChild(m_Form->GetFocus(iUser)).GetName();
  for (uint32_t r = 0; r < m_NumRows; ++r) {
    if (Name != m_RowNames[eFrom][r]) continue;
    Gui::BaseItem other = RowItem(r, eTo);
    if (IsUsable(other)) FocusChild(iUser, other);
  }
}

bool FePickListImpl::HandleFormEvent(Gui::BaseEventImpl* pEvent) {
  if (pEvent == nullptr) return false;
  if (!m_Lock) QEB_ASSERT(m_Lock);
  switch (pEvent->GetType()) {
    case Gui::kEvent_ItemReleased:
      // The form is going: the list lets its handle go and counts as closed;
      // its owner deletes it.
      m_Form.SetHandler(nullptr);
      // Comes after the handler is cleared, since that call goes through the handle given up here.
      // Once m_Closed is set, AnimationStep ignores further pump events.
      m_Form.Release();
      m_Closed = true;
      return true;
    case Gui::kEvent_ButtonPressed: {
      const Gui::Hash Name = ItemNameOf(pEvent);
      // The extra row is left out, so a press on it while it scrolls in returns false. Full-width
      // and left buttons report the same event; only the right half has its own.
      for (uint32_t r = 0; r < m_NumRows; ++r) {
        if (Name == m_RowNames[kKind_Button][r] || Name == m_RowNames[kKind_Left][r]) {
          Notify(static_cast<int32_t>(r), kEvent_Chosen);
          return true;
        }
        if (Name == m_RowNames[kKind_Right][r]) {
          Notify(static_cast<int32_t>(r), kEvent_ChosenRight);
          return true;
        }
      }
      return false;
    }
    case Gui::kEvent_Back:
      Notify(0, kEvent_Back);
      return true;
    case FeScreenManager::kEvent_DialogRemoved:
      // Does not mark the list closed; the kEvent_ItemReleased case does that.
      m_Form.Kill();
      return false;
    default:
      return false;
  }
}

void FePickListImpl::Notify(int32_t iRow, int32_t iEvent) {
  uint64_t Id = kBackId;
  if (iEvent != kEvent_Back) {
    // Uses the scroll at the moment of the press, as Refresh does, so during a glide the answer is
    // the entry the row shows. At 2.25 without centring, row 3 answers for entry 5. A row outside
    // the table asserts and sends no answer.
    const int32_t e = EntryOfRow(iRow);
    const bool bInTable = e >= 0 && e < static_cast<int32_t>(m_Data.size());
    if (!bInTable) QEB_ASSERT(bInTable && "(Index >= 0) && (Index < m_Data.GetTailSize())");
    if (!bInTable) return;
    Id = m_Data[e].m_Id;
  }
  Answer(m_Observers, Id, iEvent, m_Closed, m_Form, m_User);
}

bool FePickListImpl::RowButtonHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  return RouteNavigation<FePickListImpl>(pItem, pEvent, &FePickListImpl::NavigateLeft, &FePickListImpl::NavigateRight);
}

bool FePickListImpl::PumpHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  // The cast from the user data is unchecked, so the pump must carry a FePickListImpl pointer, as
  // Show passes it.
  auto* pList = pItem != nullptr ? static_cast<FePickListImpl*>(pItem->GetUserData()) : nullptr;
  if (pEvent == nullptr || pEvent->GetType() != Gui::kEvent_LayoutStep) return false;
  // A closed list takes no step, but the layout event still counts as handled.
  if (pList != nullptr && !pList->m_Closed) pList->AnimationStep();
  return true;
}
