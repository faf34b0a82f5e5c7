/*
 * Implements a menu tree whose entries are themselves lists, so each entry can hold a submenu.
 * AddTest builds the tree from dotted paths and numbers the entries of a menu from 1; these
 * ordinals, not the child indices, give the menu order, because focusing an entry moves it to the
 * end of the child list. HandleEvent turns input into focus moves, opening, closing and callbacks.
 * Prepare creates the background and text instances, and Submit at the topmost entry runs the
 * layout in GetSize before the tree is drawn.
 */
#include "game/gui/GuiTestItem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/gui/GuiColour.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFontDescriptor.h"
#include "game/gui/GuiInstance.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiScreen.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xrm/XSpriteSetInstance.h"
#include "qeb/xrm/XTextInstance.h"

namespace Gui {

namespace {

constexpr const char* kOrdinalFault = "Test->m_Ordinal < (sizeof(Menu) / sizeof(Menu[0]))";

XColor4ub TestItemColour(uint32_t uArgb) {
  const Colour c = Colour::FromArgb(uArgb);
  return XColor4ub{c.r, c.g, c.b, c.a};
}

const char* TestItemChars(const Text& text) { return text.c_str() != nullptr ? text.c_str() : ""; }

// The first path component's length (up to the first '.').
size_t TestItemStep(const char* pszPath) {
  const char* pDot = std::strchr(pszPath, '.');
  return pDot != nullptr ? static_cast<size_t>(pDot - pszPath) : std::strlen(pszPath);
}

// Children of another kind are passed over even if the name matches, which is what makes the cast
// valid.
TestItemImpl* TestItemChildNamed(ListItemImpl* pMenu, Hash Name) {
  for (int32_t i = 0; i < pMenu->GetCount(); ++i) {
    BaseItemImpl* pChild = pMenu->GetChild(i);
    if (pChild->GetName() == Name && pChild->IsKindOf(TestItemImpl::g_TypeId)) return static_cast<TestItemImpl*>(pChild);
  }
  return nullptr;
}

// A text whose instance does not exist counts as width 0, so layout works when one of the two
// could not be created.
float TestItemTextWidth(const XTextInstance* pText) { return pText != nullptr ? pText->GetWidth() : 0.0f; }

}  // namespace

TestItemImpl::TestItemImpl(Data* pReader) : ListItemImpl(pReader) {}

TestItemImpl::~TestItemImpl() = default;

// Null until Prepare has created the instance and again after ReleaseResources, so callers test
// the result. The cast holds because Prepare creates both text members as kRDT_Text.
XTextInstance* TestItemImpl::GetLabelInstance() const { return static_cast<XTextInstance*>(m_pLabelInstance.Get()); }

XTextInstance* TestItemImpl::GetValueInstance() const { return static_cast<XTextInstance*>(m_pValueInstance.Get()); }

// The handler AddTest installs on the entry a path ends at; HandleEvent reaches the callback
// through it. The cast relies on it being set on TestItemImpl entries only.
bool TestItemImpl::RunCallback(BaseItemImpl* pItem, BaseEventImpl*) {
  auto* pTest = static_cast<TestItemImpl*>(pItem);
  if (pTest->m_Callback != nullptr) pTest->m_Callback(TestItem(pTest));
  return true;
}

// Takes one path step per call: for "A.B" it finds or creates A, then A does the same for B. Only
// the last entry gets the label, value and callback; an entry that already exists is reused and
// has these three replaced. If a deeper menu is full the result is null, but groups created on the
// way stay.
TestItemImpl* TestItemImpl::AddTest(const char* pszPath, const Text& label, const Text& value,
                                    TestCallback pfnCallback) {
  if (pszPath == nullptr) return nullptr;
  const size_t uStep = TestItemStep(pszPath);
  const Hash Name(pszPath, static_cast<uint32_t>(uStep));
  TestItemImpl* pEntry = TestItemChildNamed(this, Name);
  if (pEntry == nullptr) {
    // Ordinals 1..63: a 64th entry would index past the menu's table.
    if (m_Count >= kMaxEntries) {
      QebAssertFailed(__FILE__, __LINE__, kOrdinalFault);
      return nullptr;
    }
    pEntry = new TestItemImpl(nullptr);
    pEntry->SetFlags(kBaseFlag_Enabled | kBaseFlag_Focusable, 0);
    pEntry->SetUserData(pEntry);
    pEntry->SetName(Name);
    AddChild(pEntry);
    // Read after AddChild, so the count includes the new entry: the first one gets ordinal 1 and
    // the ordinals run without a gap up to the count.
    pEntry->m_Ordinal = m_Count;
  }
  if (pszPath[uStep] == '.') return pEntry->AddTest(pszPath + uStep + 1, label, value, pfnCallback);
  pEntry->SetLabel(label);
  pEntry->SetValueText(value);
  pEntry->m_Callback = pfnCallback;
  pEntry->SetHandler(&TestItemImpl::RunCallback);
  return pEntry;
}

// Follows the path downwards and gives null as soon as a step has no entry. A null path also gives
// null, so RemoveTest needs no test of its own.
TestItemImpl* TestItemImpl::FindTest(const char* pszPath) {
  if (pszPath == nullptr) return nullptr;
  const size_t uStep = TestItemStep(pszPath);
  TestItemImpl* pEntry = TestItemChildNamed(this, Hash(pszPath, static_cast<uint32_t>(uStep)));
  if (pEntry == nullptr || pszPath[uStep] != '.') return pEntry;
  return pEntry->FindTest(pszPath + uStep + 1);
}

void TestItemImpl::RemoveTest(const char* pszPath) {
  TestItemImpl* pEntry = FindTest(pszPath);
  if (pEntry == nullptr) return;
  auto* pParent = static_cast<ListItemImpl*>(pEntry->GetParent());
  // Read before the removal, as the entry may no longer exist afterwards. Removing ordinal 2 of 1,
  // 2, 3, 4 turns 3 into 2 and 4 into 3.
  const int32_t iGone = pEntry->m_Ordinal;
  pParent->RemoveChild(pParent->FindChildIndex(pEntry));
  // The later entries close the gap: the ordinals stay 1..count, so the
  // keys still reach every entry and the next one added takes a free
  // ordinal instead of one an entry already has.
  for (int32_t i = 0; i < pParent->GetCount(); ++i) {
    BaseItemImpl* pChild = pParent->GetChild(i);
    if (pChild->IsKindOf(TestItemImpl::g_TypeId) && static_cast<TestItemImpl*>(pChild)->m_Ordinal > iGone)
      --static_cast<TestItemImpl*>(pChild)->m_Ordinal;
  }
}

// The text is stored even when there is no instance yet; Prepare creates the instance from the
// stored copy.
void TestItemImpl::SetLabel(const Text& label) {
  m_Label = label;
  if (XTextInstance* pText = GetLabelInstance()) pText->SetText(TestItemChars(m_Label), false);
}

void TestItemImpl::SetValueText(const Text& value) {
  m_ValueText = value;
  if (XTextInstance* pText = GetValueInstance()) pText->SetText(TestItemChars(m_ValueText), false);
}

// Searches by ordinal because the child index says nothing about menu order. Ordinal 0 and count +
// 1 find nothing, which is how navigation stops at both ends of a menu.
TestItemImpl* TestItemImpl::FindOrdinal(int32_t iOrdinal) const {
  for (int32_t i = 0; i < m_Count; ++i) {
    BaseItemImpl* pChild = m_ppChildren[i];
    if (pChild->IsKindOf(TestItemImpl::g_TypeId) && static_cast<TestItemImpl*>(pChild)->m_Ordinal == iOrdinal)
      return static_cast<TestItemImpl*>(pChild);
  }
  return nullptr;
}

void TestItemImpl::FocusOrdinal(int32_t iUser, int32_t iOrdinal) {
  TestItemImpl* pEntry = FindOrdinal(iOrdinal);
  if (pEntry == nullptr) return;
  const int32_t iIndex = FindChildIndex(pEntry);
  // SetFocus comes before MoveChildToEnd because the move makes iIndex stale.
  SetFocus(iUser, iIndex);
  // Submitted last, so drawn on top.
  MoveChildToEnd(iIndex);
}

// Opening does nothing for an entry without children, and nothing for a menu already open, so its
// swing is not restarted. Closing works down through every open submenu.
void TestItemImpl::SetOpen(int32_t iUser, bool bOpen) {
  if (bOpen) {
    if (IsOpen() || m_Count == 0) return;
    SetFlags(kBaseFlag_Visible | kBaseFlag_FocusChildren, 0);
    // The entries are shown but start closed themselves, so one level opens at a time.
    for (int32_t i = 0; i < m_Count; ++i) m_ppChildren[i]->SetFlags(kBaseFlag_Visible, kBaseFlag_FocusChildren);
    FocusOrdinal(iUser, 1);
    // Restarts the swing that GetSize advances: the angle begins at 0, where the sine is 0, with
    // full amplitude.
    m_SwingAngle = 0.0f;
    m_SwingAmplitude = 1.0f;
    return;
  }
  // Closing an entry that isn't open just hides it; this is the case that ends the recursion
  // below.
  if (!IsOpen()) {
    SetFlags(0, kBaseFlag_Visible);
    return;
  }
  // Only the root bar (a column as well as a row) hides itself when closed.
  SetFlags(0, AreAnyFlags(kBaseFlag_Column) ? kBaseFlag_FocusChildren | kBaseFlag_Visible : kBaseFlag_FocusChildren);
  // Every child closes and hides, an open one too: none stays drawn under
  // a closed menu.
  for (int32_t i = 0; i < m_Count; ++i) {
    if (m_ppChildren[i]->IsKindOf(TestItemImpl::g_TypeId))
      static_cast<TestItemImpl*>(m_ppChildren[i])->SetOpen(iUser, false);
    // Needed even after the child's SetOpen: a child that was open only gives up
    // kBaseFlag_FocusChildren there, unless it is a column, and would stay visible.
    m_ppChildren[i]->SetFlags(0, kBaseFlag_Visible);
  }
}

bool TestItemImpl::IsChild(const TreeItemImpl* pItem) const { return pItem != nullptr && pItem->GetParent() == this; }

// Closes this entry and then each menu above it, up to the first ancestor that is not a
// TestItemImpl. Once a callback has run this shuts the whole tree.
void TestItemImpl::CloseUpwards(int32_t iUser) {
  TestItemImpl* pEntry = this;
  while (pEntry != nullptr) {
    pEntry->SetOpen(iUser, false);
    TreeItemImpl* pParent = pEntry->GetParent();
    pEntry = pParent != nullptr && pParent->IsKindOf(TestItemImpl::g_TypeId) ? static_cast<TestItemImpl*>(pParent)
                                                                             : nullptr;
  }
}

// Without instances it does nothing, but m_bFocused is kept, so the call at the end of Prepare
// brings the colour up to date.
void TestItemImpl::Recolour() {
  const XColor4ub colour = TestItemColour(m_bFocused ? kColourFocused : kColourUnfocused);
  if (XTextInstance* pText = GetLabelInstance()) pText->SetColour(colour);
  if (XTextInstance* pText = GetValueInstance()) pText->SetColour(colour);
}

bool TestItemImpl::HandleEvent(BaseEventImpl* pEvent) {
  const int32_t iType = pEvent->GetType();
  if (iType == 2) return false;
  // Focus events about another item fall through to the click test below, which answers true
  // without acting on them.
  if ((iType == kEvent_FocusGained || iType == kEvent_FocusLost) && pEvent->IsKindOf(ItemEventImpl::g_TypeId) &&
      static_cast<ItemEventImpl*>(pEvent)->GetItem() == this) {
    m_bFocused = iType == kEvent_FocusGained;
    Recolour();
    return true;
  }
  if (iType != kEvent_InputClickPositive || !pEvent->IsKindOf(InputEventImpl::g_TypeId)) return true;
  auto* pInput = static_cast<InputEventImpl*>(pEvent);
  const int32_t iChannel = pInput->GetChannel();
  const int32_t iUser = pInput->GetUser();
  TreeItemImpl* pClicked = pInput->GetItem();
  auto* pClickedTest = pClicked != nullptr && pClicked->IsKindOf(TestItemImpl::g_TypeId)
                           ? static_cast<TestItemImpl*>(pClicked)
                           : nullptr;
  // Select is answered only by the clicked entry itself: with children it toggles its submenu,
  // without them it runs its callback and closes the menus. An entry with neither does nothing.
  if (iChannel == GetSelectChannel()) {
    if (pClicked != this) return true;
    if (m_Count > 0) {
      SetOpen(iUser, !IsOpen());
    } else if (m_Handler != nullptr && m_Callback != nullptr) {
      m_Handler(this, pEvent);
      CloseUpwards(iUser);
    }
    return true;
  }
  const bool bUp = iChannel == GetNavigateUpChannel();
  const bool bDown = iChannel == GetNavigateDownChannel();
  const bool bLeft = iChannel == GetNavigateLeftChannel();
  const bool bRight = iChannel == GetNavigateRightChannel();
  if (!bUp && !bDown && !bLeft && !bRight) return true;
  if (bUp && AreAnyFlags(kBaseFlag_Row)) return true;
  // An entry is not its own child, so a key pressed on it goes up to its menu, where the IsChild
  // test succeeds. From here on this object is the menu and pClickedTest the entry in it.
  if (!IsChild(pClicked) || pClickedTest == nullptr) {
    // The menu that holds the entry answers it.
    TreeItemImpl* pParent = GetParent();
    return pParent != nullptr && pParent->HandleEvent(pEvent);
  }
  const int32_t iOrdinal = pClickedTest->m_Ordinal;
  const bool bBar = AreAnyFlags(kBaseFlag_Row);
  // The keys depend on the menu's shape. In a bar, left and right move and down opens the entry's
  // submenu; in a column, up and down move, right opens the entry's submenu and left closes this
  // menu.
  if (bUp) {
    FocusOrdinal(iUser, iOrdinal - 1);
  } else if (bDown) {
    if (bBar) {
      pClickedTest->SetOpen(iUser, true);
    } else {
      FocusOrdinal(iUser, iOrdinal + 1);
    }
  } else if (bLeft) {
    if (bBar) {
      FocusOrdinal(iUser, iOrdinal - 1);
    } else {
      SetOpen(iUser, false);
    }
  } else if (bBar) {
    FocusOrdinal(iUser, iOrdinal + 1);
  } else {
    pClickedTest->SetOpen(iUser, true);
  }
  return true;
}

// Besides giving the size, this places the children of an open menu and recurses into their
// submenus. Each call on an open menu also advances its swing by one step, so extra calls within a
// frame would speed the motion up.
Point TestItemImpl::GetSize() {
  if (!m_pLabelInstance) return m_Size;
  TreeItemImpl* pParent = GetParent();
  if (AreAnyFlags(kBaseFlag_Column)) {
    // The bar keeps its width and sits at its parent's vertical middle.
    if (pParent != nullptr && pParent->IsKindOf(ListItemImpl::g_TypeId)) {
      auto* pList = static_cast<ListItemImpl*>(pParent);
      // The qualified name skips virtual dispatch: only the base size is wanted, and the parent's
      // own layout must not start from inside this one.
      const float fHeight = pList->BaseItemImpl::GetSize().y;
      pList->SetChildPosition(pList->FindChildIndex(this), Point(0.0f, (fHeight - kEntryHeight) / 2.0f));
    }
    SetSize(Point(m_Size.x, kEntryHeight));
  } else {
    // Submit insets each text by 2 from its edge, so of the 20 added here 16 remain as the least
    // gap between label and value.
    SetSize(Point((TestItemTextWidth(GetLabelInstance()) + TestItemTextWidth(GetValueInstance())) * kTextSize + 20.0f,
                  kEntryHeight));
  }
  if (!IsOpen()) return m_Size;
  // Sorts the children by ordinal, as the child list is reordered on each focus change. Ordinals
  // start at 1, so slot 0 stays empty and the table needs one slot more than kMaxEntries.
  TestItemImpl* apMenu[kMaxEntries + 1] = {};
  for (int32_t i = 0; i < m_Count; ++i) {
    if (!m_ppChildren[i]->IsKindOf(TestItemImpl::g_TypeId)) continue;
    auto* pTest = static_cast<TestItemImpl*>(m_ppChildren[i]);
    if (pTest->m_Ordinal <= 0 || pTest->m_Ordinal > kMaxEntries) {
      QebAssertFailed(__FILE__, __LINE__, kOrdinalFault);
      continue;
    }
    if (apMenu[pTest->m_Ordinal] != nullptr) {
      QebAssertFailed(__FILE__, __LINE__, "Menu[Test->m_Ordinal] == 0");
      continue;
    }
    apMenu[pTest->m_Ordinal] = pTest;
  }
  if (IsBar()) {
    // Children are placed by their centres, hence half a width before and half after. In a bar 200
    // wide, entries of 40 and 60 land at x = -80 and -30.
    float x = -m_Size.x / 2.0f;
    for (TestItemImpl* pChild : apMenu) {
      if (pChild == nullptr) continue;
      const float w = pChild->GetSize().x;
      x += w / 2.0f;
      SetChildPlacement(FindChildIndex(pChild), x, 0.0f, 0.0f);
      x += w / 2.0f;
    }
  } else {
    float fWidest = 0.0f;
    for (TestItemImpl* pChild : apMenu)
      if (pChild != nullptr) fWidest = std::max(fWidest, pChild->GetSize().x);
    const float A = m_SwingAmplitude;
    // Unfolds the column as the swing fades: k is 0 at amplitude 1, 0.5 at 0.75 and 1 from 0.5
    // down. The two steps in the loop add up to 9.5 + 9.5k, so the row spacing grows from 9.5 to
    // 19.
    const float k = A < 0.5f ? 1.0f : 1.0f - (A - 0.5f) * 2.0f;
    // Puts the column's left edge, before any swing, at x - fWidest / 2 = -m_Size.x / 4.
    float x = (fWidest - m_Size.x / 2.0f) / 2.0f;
    float y = m_Size.y * -0.25f * k;
    const float s = std::sin(m_SwingAngle);
    m_SwingAngle += kSwingStep;
    // The first row's swing, lowered by 1.5 * s * A per row: with four entries the rows get 2,
    // 0.5, -1 and -2.5 times s * A. The sideways shifts add up down the column, so each row hangs
    // from the one above.
    float t = static_cast<float>(m_Count) * 0.5f * s * A;
    for (TestItemImpl* pChild : apMenu) {
      if (pChild == nullptr) continue;
      // Widens each entry to the widest one. It has to follow the measuring loop, because the
      // child's GetSize sets its width back to that of its texts.
      pChild->SetSize(Point(fWidest, kEntryHeight));
      x += 2.0f * t;
      y -= 9.5f * k;
      SetChildPlacement(FindChildIndex(pChild), x, y, t);
      y -= 9.5f;
      t -= 1.5f * s * A;
    }
  }
  m_SwingAmplitude *= kAmplitudeDecay;
  return m_Size;
}

// Creates only what is missing, so it can run again at no harm to existing instances, and one that
// failed to be created is tried again on the next call.
void TestItemImpl::Prepare() {
  if (!m_pBackground) {
    if (XResourceInstance* pCreated = CreateModeInstance(kBackgroundName, kRDT_SpriteSet, true)) {
      m_pBackground = pCreated;
      // Released only after the member has taken its reference; the other way round the instance
      // could be destroyed before the member holds it.
      pCreated->Release();
      auto* pSprites = static_cast<XSpriteSetInstance*>(pCreated);
      pSprites->SetVisible(true);
      pSprites->SetNumSprites(1);
      pSprites->GetEnables()[0] = 1;
      XArrayView<XColor4ub> colours = pSprites->GetColours();
      if (colours.uCount) colours[0] = TestItemColour(kColourBackground);
      // The half-extent: the quad covers the entry's size.
      XArrayView<XVector2f> sizes = pSprites->GetSizes();
      if (sizes.uCount) sizes[0] = XVector2f{0.5f, 0.5f};
    }
  }
  if (FontDescriptor* pFont = FontDescriptor::Find(kFontName)) pFont->GetTextDescriptor();
  auto makeText = [&](QebPtr<XResourceInstance>& rInstance, const Text& text, uint32_t uAlign) {
    if (rInstance) return;
    XResourceInstance* pCreated = CreateModeInstance(kFontName, kRDT_Text, true);
    if (pCreated == nullptr) return;
    rInstance = pCreated;
    pCreated->Release();
    auto* pText = static_cast<XTextInstance*>(pCreated);
    pText->SetLayoutFlags(uAlign);
    pText->SetText(TestItemChars(text), true);
    pText->SetVisible(true);
  };
  makeText(m_pLabelInstance, m_Label, XTextInstance::kHorizontal_Left);
  makeText(m_pValueInstance, m_ValueText, XTextInstance::kHorizontal_Right);
  // Runs last because the texts must exist to be coloured, and focus may have changed while they
  // did not.
  Recolour();
}

int32_t TestItemImpl::Submit(int32_t iOrder, const Placement& placement) {
  if (!PrepareToSubmit()) return iOrder;
  // The menu's root lays the open menus out once a frame (the swing).
  if (GetParent() == nullptr || !GetParent()->IsKindOf(TestItemImpl::g_TypeId)) GetSize();
  if (auto* pSprites = static_cast<XSpriteSetInstance*>(m_pBackground.Get())) {
    // The entry named "GuiTest" keeps the closed colour even while it is open.
    m_DrawnBackground = IsOpen() && GetName() != Hash("GuiTest") ? kColourOpen : kColourClosed;
    XArrayView<XColor4ub> colours = pSprites->GetColours();
    if (colours.uCount) colours[0] = TestItemColour(m_DrawnBackground);
    SubmitModeInstance(pSprites, placement, m_Size);
  }
  // The texts keep upright to the entry: they turn with the placement.
  const Point textScale(kTextSize, kTextSize);
  // Multiplied on the right of the placement, the offsets count in the entry's own frame and turn
  // with it. For a width of 100 the label starts at -48 and the value ends at 48.
  Placement left;
  left.tx = -m_Size.x / 2.0f + 2.0f;
  Placement right;
  right.tx = m_Size.x / 2.0f - 2.0f;
  if (XTextInstance* pText = GetLabelInstance()) SubmitModeInstance(pText, placement * left, textScale);
  if (XTextInstance* pText = GetValueInstance()) SubmitModeInstance(pText, placement * right, textScale);
  // The children start three orders later, one for each of this entry's background, label and
  // value.
  return ListItemImpl::Submit(iOrder + 3, placement);
}

// The stored texts and the focus state stay, so a later Prepare rebuilds the entry as it was.
void TestItemImpl::ReleaseResources() {
  m_pLabelInstance = nullptr;
  m_pValueInstance = nullptr;
  m_pBackground = nullptr;
  ListItemImpl::ReleaseResources();
}

}  // namespace Gui
