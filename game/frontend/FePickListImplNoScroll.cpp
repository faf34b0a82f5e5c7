/*
 * Shows a table of entries page by page on whatever buttons the form has. Entries gather in m_Data
 * until Show locks the table; SetPage then picks the range from m_uStartIndex to m_uLastIndex, and
 * Refresh binds that range to m_Buttons, linking both sides by index through m_Button and m_Entry.
 * A press travels back along the link, from the button's name to its record, to the entry's id and
 * on to the observers. Layout steps of the pump item run Refresh again until the list is closed.
 */
#include "game/frontend/FePickListImplNoScroll.h"

#include <cstdio>
#include <utility>

#include "game/frontend/FeButtonItem.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiTextItem.h"
#include "qeb/xbase/QebAssert.h"

FePickListImplNoScroll::FePickListImplNoScroll(Gui::Hash FormId, uint32_t uNumRows, uint32_t uUser)
    : m_NumRows(uNumRows), m_User(uUser) {
  m_Form = OpenDialog(FormId, uUser, this, &RowButtonHandler);
  const struct {
    const char* pszFormat;
    int32_t iKind;
    uint32_t* puCount;
  } kColumns[] = {{"ButtonLeft%d", kKind_Left, &m_NumLeft},
                  {"Button%d", kKind_Middle, &m_NumMiddle},
                  {"ButtonRight%d", kKind_Right, &m_NumRight}};
  for (const auto& column : kColumns) {
    // Names may count from 0 or from 1, since both ends of the range are tried. Missing names are
    // skipped, so m_Buttons has no gaps and a record's index is not its row: with ButtonLeft1,
    // ButtonLeft2 and Button1 present, the records are 0, 1 and 2, with 2 left and 1 middle.
    for (uint32_t r = 0; r <= uNumRows; ++r) {
      // The longest name, "ButtonRight" with an 11-character number and the terminator, takes 23
      // bytes.
      char szName[24];
      std::snprintf(szName, sizeof(szName), column.pszFormat, static_cast<int>(r));
      Gui::BaseItem item = m_Form.FindChild(Gui::Hash(static_cast<const char*>(szName)));
      if (!item.IsValid()) continue;
      item.SetHandler(&RowButtonHandler);
      item.SetUserData(this);
      m_Buttons.push_back({item, column.iKind, r, -1});
      ++*column.puCount;
    }
  }
}

FePickListImplNoScroll::~FePickListImplNoScroll() { CloseDialog(m_Form, m_Pump, m_Closed, m_User); }

Gui::BaseItem FePickListImplNoScroll::ArrowUp() const { return m_Form.FindChild(g_ArrowUpKey); }
Gui::BaseItem FePickListImplNoScroll::ArrowDown() const { return m_Form.FindChild(g_ArrowDownKey); }

void FePickListImplNoScroll::AddEntry(Entry entry) {
  // A late entry is reported and dropped, as the page range and the button links rely on a table
  // of fixed size.
  if (IsUnlocked(m_Lock)) m_Data.push_back(std::move(entry));
}

// The right label is ignored, as in AddItem: a button here shows a single text. That text is
// looked up once, when the entry is added.
void FePickListImplNoScroll::AddColouredItem(const Gui::Text& Label, const Gui::Text&, uint64_t Id,
                                             const Gui::Colour& Colour) {
  Entry entry;
  entry.m_Label = Localised(Label);
  entry.m_Colour = Colour;
  entry.m_Id = Id;
  entry.m_UseColour = true;
  AddEntry(std::move(entry));
}

void FePickListImplNoScroll::AddItem(const Gui::Text& Label, const Gui::Text&, uint64_t Id, bool bEnabled) {
  Entry entry;
  entry.m_Label = Localised(Label);
  entry.m_Id = Id;
  entry.m_Enabled = bEnabled;
  AddEntry(std::move(entry));
}

// The entry keeps the default id 0 and stays enabled, so observers cannot tell it by id from an
// item that was added with id 0.
void FePickListImplNoScroll::AddHeading(const Gui::Text& Label) {
  Entry entry;
  entry.m_Label = Localised(Label);
  AddEntry(std::move(entry));
}

void FePickListImplNoScroll::AddObserver(FePickListObserver Observer, void* Context) {
  AddObserverRecord(m_Lock, m_Observers, Observer, Context, __FILE__, __LINE__);
}

void FePickListImplNoScroll::Show() {
  if (!LockForShow(m_Lock, m_Data.empty(), m_Pump, &PumpHandler, this)) return;
  // The order matters: Refresh draws the range SetPage has chosen, and the buttons become visible
  // and focusable in Refresh, before FocusFirst looks for one.
  SetPage(0);
  Refresh();
  FocusFirst();
}

void FePickListImplNoScroll::Close() { m_Form.RequestKill(); }

// Rounds down to a whole page. With 14 entries on 6 buttons, index 8 gives 6 to 11; index 20 is
// first cut to 13 and gives 12 to 17, cut to 12 to 13. Nothing is redrawn until Refresh runs.
void FePickListImplNoScroll::SetPage(uint32_t uIndex) {
  const uint32_t E = EntryCount();
  const uint32_t B = ButtonCount();
  // Without this, E - 1 would wrap around for an empty table and the remainder below would divide
  // by zero.
  if (E == 0 || B == 0) return;
  if (uIndex >= E) uIndex = E - 1;
  m_uStartIndex = uIndex - (uIndex % B);
  m_uLastIndex = m_uStartIndex + B - 1;
  if (m_uLastIndex >= E) m_uLastIndex = E - 1;
}

void FePickListImplNoScroll::Refresh() {
  if (!m_Lock) {
    QEB_ASSERT(m_Lock);
    return;
  }
  const uint32_t E = EntryCount();
  const uint32_t B = ButtonCount();
  // Entries off the page lose their link, which makes them count as undrawn when their page comes
  // back.
  for (uint32_t j = 0; j < E; ++j)
    if (j < m_uStartIndex || j > m_uLastIndex) m_Data[j].m_Button = -1;
  uint32_t b = 0;
  // The test against E matters for an empty table, where both page bounds are still 0 and would
  // let index 0 through.
  for (uint32_t j = m_uStartIndex; j <= m_uLastIndex && j < E && b < B; ++j, ++b) {
    Entry& entry = m_Data[j];
    // An entry that still has its link is already drawn, so repeated layout steps cost little. The
    // link stays right because pages start at multiples of B: entry j belongs on button j % B. To
    // have a changed entry redrawn on the current page, its m_Button must be -1 again.
    if (entry.m_Button != -1) continue;
    ButtonRecord& record = m_Buttons[b];
    const Gui::Colour colour = entry.m_UseColour ? entry.m_Colour : m_TitleColour;
    if (Gui::TextItemImpl* pTitle = FindTitle(record.m_Item)) {
      pTitle->SetColour(colour);
      pTitle->SetText(entry.m_Label);
      pTitle->SetFlags(0, Gui::TextItemImpl::kTextFlag_GlyphColours);
    }
    auto* pButton = Gui::KindOf<FeButtonItemImpl>(record.m_Item.Get());
    if (pButton == nullptr) QEB_ASSERT(pButton != nullptr && "Item.IsKindOf(FeButtonItemImpl)");
    if (pButton != nullptr) {
      pButton->SetFlagAndRefresh(entry.m_Enabled);
      if (Gui::TextItemImpl* pTitle = FindTitle(record.m_Item)) pTitle->SetGlyphColour(kSecondColour);
      pButton->SetTitleColour(colour);
    }
    record.m_Entry = static_cast<int32_t>(j);
    record.m_Item.SetFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable, 0);
    entry.m_Button = static_cast<int32_t>(b);
  }
  // Buttons left over on a short page are hidden and unbound. On the last page of 14 entries with
  // 6 buttons, these are buttons 2 to 5.
  for (; b < B; ++b) {
    m_Buttons[b].m_Item.SetFlags(0,
                                 Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable);
    m_Buttons[b].m_Entry = -1;
  }
  Gui::BaseItem up = ArrowUp();
  Gui::BaseItem down = ArrowDown();
  up.SetEnabled(B > 0 && m_uStartIndex >= B);
  down.SetEnabled(E > 0 && m_uLastIndex + 1 < E);
}

bool FePickListImplNoScroll::HandleFormEvent(Gui::BaseEventImpl* pEvent) {
  if (pEvent == nullptr) return false;
  if (!m_Lock) QEB_ASSERT(m_Lock);
  switch (pEvent->GetType()) {
    case Gui::kEvent_ButtonPressed: {
      const Gui::Hash Name = ItemNameOf(pEvent);
      // The first record with the name wins. An arrow's name matches no record, so its press
      // returns false to the caller.
      for (const ButtonRecord& record : m_Buttons) {
        if (record.m_Item.GetName() != Name) continue;
        Notify(record.m_Entry, record.m_Kind);
        return true;
      }
      return false;
    }
    case Gui::kEvent_Back:
      Answer(m_Observers, kBackId, kEvent_Back, m_Closed, m_Form, m_User);
      return true;
    case FeScreenManager::kEvent_DialogRemoved:
      m_Form.Kill();
      return false;
    default:
      return false;
  }
}

void FePickListImplNoScroll::Notify(int32_t iEntry, int32_t iKind) {
  const bool bInTable = iEntry >= 0 && iEntry < static_cast<int32_t>(m_Data.size());
  // The button kind doubles as the observer event, so ButtonKind and ObserverEvent must keep
  // matching numbers. A button without an entry still reports its kind, but with kBackId: entry -1
  // on a middle button sends event 3 with all id bits set.
  const uint64_t Id = iKind != kEvent_Back && bInTable ? m_Data[iEntry].m_Id : kBackId;
  Answer(m_Observers, Id, iKind, m_Closed, m_Form, m_User);
}

bool FePickListImplNoScroll::RowButtonHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  // The two operations are virtual, so the calls made through these pointers reach the derived
  // class's overrides.
  return RouteNavigation<FePickListImplNoScroll>(pItem, pEvent, &FePickListImplNoScroll::MoveFocusLeft, &FePickListImplNoScroll::MoveFocusRight);
}

bool FePickListImplNoScroll::PumpHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  auto* pList = pItem != nullptr ? static_cast<FePickListImplNoScroll*>(pItem->GetUserData()) : nullptr;
  if (pEvent == nullptr) return false;
  if (pEvent->GetType() == Gui::kEvent_LayoutStep) {
    // Once closed, the step is still consumed but the page is left as it is.
    if (pList != nullptr && !pList->m_Closed) pList->Refresh();
    return true;
  }
  // The pump item going away closes the list; its owner deletes it.
  if (pEvent->GetType() == Gui::kEvent_ItemReleased) {
    if (pList != nullptr) pList->m_Closed = true;
    return true;
  }
  return false;
}
