/*
 * Builds a message box form from a description picked by its button texts, hands it to the screen
 * manager and turns button and back events into a result the owner polls. Show creates the form
 * with this object as user data, DefaultHandler uses that to reach HandleEvent, and an answer
 * stores result and user before Close asks for removal. The form itself lives on until the screen
 * manager's removal event arrives, while the result stays readable after it.
 */
#include "game/frontend/FeStandardDialog.h"

#include "game/app/GameOptions.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiTextItem.h"

FeStandardDialog* g_FeDialog = nullptr;

namespace {

// Indexed by button: entry i belongs to highlight value i + 1 and to result kDialogResult_ButtonA
// + i, so the order here must match both enums.
const char* const kButtonNames[3] = {"ButtonA", "ButtonB", "ButtonC"};
const char* const kButtonTitles[3] = {"ButtonA.Title", "ButtonB.Title", "ButtonC.Title"};

// The localised text of a key; a key without a text shows as itself.
Gui::Text Localised(const Gui::Text& key) {
  if (key.c_str() == nullptr) return Gui::Text();
  const XString text = GuiTextLib::GetText(key.c_str());
  return Gui::Text(text.c_str());
}

}  // namespace

FeStandardDialog::FeStandardDialog() = default;

FeStandardDialog::~FeStandardDialog() { DestroyForm(); }

// Does nothing without a form, so repeated calls are harmless. The handler is cleared before the
// kill request so that later events on the item cannot reach this object through its user data.
void FeStandardDialog::DestroyForm() {
  if (!m_menu.IsValid()) return;
  m_menu.SetHandler(nullptr);
  m_menu.RequestKill();
  m_menu.Release();
}

// The first empty text decides, in the order A, B, C. With A and C set but B empty the answer is
// "StandardDialog1", and C plays no part in the choice.
const char* FeStandardDialog::ChooseDescription(const Gui::Text& textA, const Gui::Text& textB,
                                                const Gui::Text& textC, bool bDemo) {
  if (textA.IsEmpty()) return "StandardDialog0";
  if (textB.IsEmpty()) return "StandardDialog1";
  if (textC.IsEmpty()) return bDemo ? "StandardDialog2Gamescom" : "StandardDialog2";
  return "StandardDialog3";
}

// The path goes in as an argument of "%s", so a percent sign in it is not read as a format. A
// child that is absent, or is neither a text nor a flow item, is skipped.
void FeStandardDialog::SetChildText(const char* pszPath, const Gui::Text& key) {
  Gui::BaseItem child = m_menu.AsGrid().FindChild("%s", pszPath);
  if (!child.IsValid()) return;
  if (auto* pText = Gui::KindOf<Gui::TextItemImpl>(child.Get()))
    pText->SetText(Localised(key));
  else if (auto* pFlow = Gui::KindOf<Gui::FlowItemImpl>(child.Get()))
    pFlow->SetText(Localised(key));
}

void FeStandardDialog::Show(const Gui::Handle& parent, uint32_t uUser, uint32_t uUserMask, const Gui::Text& title,
                            const Gui::Text& body, const Gui::Text& textA, const Gui::Text& textB,
                            const Gui::Text& textC, bool bCancellable, int32_t iHighlight,
                            Gui::EventHandler pfnHandler) {
  m_CancelLock = kCancelLockTicks;
  if (pfnHandler == nullptr) pfnHandler = &FeStandardDialog::DefaultHandler;
  if (m_menu.IsValid())
    QebAssertFailed(__FILE__, __LINE__,
                    "!m_menu.IsValid() && \"TODO : code to handle calling show on an already visible dialog\"");
  bool bDemo = false;
  GameOptions::GetBool("?DemoRezzed", bDemo);
  const char* pszDescription = ChooseDescription(textA, textB, textC, bDemo);
  const bool bDefault = iHighlight == kHighlight_Default;
  if (textA.IsEmpty()) {
    if (!bDefault) QebAssertFailed(__FILE__, __LINE__, "Highlight == kHighlight_Default");
  } else if (textB.IsEmpty()) {
    if (!(bDefault || iHighlight == kHighlight_ButtonA))
      QebAssertFailed(__FILE__, __LINE__, "(Highlight == kHighlight_Default) || (Highlight == kHighlight_ButtonA)");
  } else if (textC.IsEmpty()) {
    if (!(bDefault || iHighlight == kHighlight_ButtonA || iHighlight == kHighlight_ButtonB))
      QebAssertFailed(__FILE__, __LINE__,
                      "(Highlight == kHighlight_Default) || (Highlight == kHighlight_ButtonA) || (Highlight == "
                      "kHighlight_ButtonB)");
  } else if (!(iHighlight >= kHighlight_Default && iHighlight <= kHighlight_ButtonC)) {
    QebAssertFailed(__FILE__, __LINE__,
                    "(Highlight == kHighlight_Default) || (Highlight == kHighlight_ButtonA) || (Highlight == "
                    "kHighlight_ButtonB) || (Highlight == kHighlight_ButtonC)");
  }
  // The form replaces any earlier one (which is taken down first).
  DestroyForm();
  // A parent that is a grid gets the form as its child; with any other parent the form is created
  // on its own. Both ways pass this as user data, which DefaultHandler depends on.
  Gui::GridItem grid(parent);
  Gui::BaseItem created = grid.IsValid() ? grid.CreateChild(Gui::Hash(pszDescription), pfnHandler, this)
                                         : Gui::BaseItem();
  if (!grid.IsValid()) created.Create(Gui::Hash(pszDescription), pfnHandler, this);
  m_menu = Gui::FormItem(created);
  if (m_menu.IsValid()) {
    SetChildText("Title", title);
    SetChildText("Body", body);
    const Gui::Text* apTexts[3] = {&textA, &textB, &textC};
    for (int32_t i = 0; i < 3; ++i)
      if (!apTexts[i]->IsEmpty()) SetChildText(kButtonTitles[i], *apTexts[i]);
  }
  // Highlight n needs the first n texts, because the description only offers buttons up to the
  // first empty one. For kHighlight_ButtonB (2) the loop checks texts A and B, and the button
  // looked up is kButtonNames[1].
  if (iHighlight >= kHighlight_ButtonA && iHighlight <= kHighlight_ButtonC) {
    static const char* const kTextChecks[3] = {
        "!Text_A.IsEmpty()", "!Text_A.IsEmpty() && !Text_B.IsEmpty()",
        "!Text_A.IsEmpty() && !Text_B.IsEmpty() && !Text_C.IsEmpty()"};
    const Gui::Text* apTexts[3] = {&textA, &textB, &textC};
    bool bTexts = true;
    for (int32_t i = 0; i < iHighlight; ++i) bTexts = bTexts && !apTexts[i]->IsEmpty();
    if (!bTexts) QebAssertFailed(__FILE__, __LINE__, kTextChecks[iHighlight - 1]);
    Gui::BaseItem button = m_menu.AsGrid().FindChild(Gui::Hash(kButtonNames[iHighlight - 1]));
    if (button.IsValid() && m_menu.IsValid()) {
      const int32_t iIndex = m_menu->FindChildIndex(button.Get());
      // Focus is kept per user, so it is set for every user index and the highlighted button is
      // the same whoever operates the dialog.
      for (int32_t u = 0; u < Gui::kMaxUsers; ++u) m_menu->SetFocus(u, iIndex);
    }
  } else if (!bDefault) {
    QebAssertFailed(__FILE__, __LINE__, "false && \"unhandled default highlight value in standard dialog\"");
  }
  m_bCancelAllowed = bCancellable;
  m_menu.SetUserMask(uUserMask & 0x7FFu);
  // The previous answer is wiped before the dialog goes on the stack. If no form could be created
  // the result is None rather than Showing, so an owner polling for the end of Showing does not
  // wait forever.
  m_ResultUser = -1;
  m_Result = m_menu.IsValid() ? kDialogResult_Showing : kDialogResult_None;
  if (m_menu.IsValid()) FeScreenManager::ShowDialog(m_menu, uUser);
  m_bOnScreen = m_menu.IsValid();
}

void FeStandardDialog::SetTexts(const Gui::Text& title, const Gui::Text& body) {
  if (!m_menu.IsValid()) return;
  SetChildText("Title", title);
  SetChildText("Body", body);
}

bool FeStandardDialog::HandleEvent(const Gui::Handle&, const Gui::EventRef& event) {
  static const Gui::Hash kButtons[3] = {Gui::Hash(kButtonNames[0]), Gui::Hash(kButtonNames[1]),
                                        Gui::Hash(kButtonNames[2])};
  switch (event.GetType()) {
    case Gui::kEvent_ButtonPressed: {
      auto* pUser = event.As<Gui::UserEventImpl>();
      Gui::TreeItemImpl* pItem = pUser != nullptr ? pUser->GetItem() : nullptr;
      if (pItem == nullptr) return false;
      for (int32_t i = 0; i < 3; ++i) {
        if (pItem->GetName() != kButtons[i]) continue;
        // The button's position gives the result: ButtonC has i = 2, and 2 + 2 is
        // kDialogResult_ButtonC (4). Result and user must be stored before Close, which passes the
        // user on to RemoveDialog.
        m_Result = kDialogResult_ButtonA + i;
        m_ResultUser = pUser->GetUser();
        Close();
        return true;
      }
      return false;
    }
    // Back is reported as handled even when cancelling is not allowed; in that case the result
    // stays as it was and the dialog stays up.
    case Gui::kEvent_Back: {
      if (m_bCancelAllowed) {
        auto* pUser = event.As<Gui::UserEventImpl>();
        m_Result = kDialogResult_Cancelled;
        m_ResultUser = pUser != nullptr ? pUser->GetUser() : -1;
        Close();
      }
      return true;
    }
    // The form is released only here, not in Close, because it is still needed while its "Out"
    // popup plays.
    case FeScreenManager::kEvent_DialogRemoved:
      DestroyForm();
      return false;
    default:
      return false;
  }
}

// The user data is cast without a type check, so this handler may only be set on items whose user
// data is an FeStandardDialog or null. A caller that gives Show its own handler gets button
// results only if that handler calls HandleEvent.
bool FeStandardDialog::DefaultHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  if (pItem == nullptr) return false;
  Gui::Handle item(pItem);
  auto* pDialog = static_cast<FeStandardDialog*>(pItem->GetUserData());
  return pDialog != nullptr && pDialog->HandleEvent(item, Gui::EventRef(pEvent));
}

void FeStandardDialog::Close() {
  if (!m_bOnScreen) return;
  // The local copy keeps a handle for the length of the call, even if the removal event releases
  // m_menu meanwhile. A result user of -1 converts to 0xFFFFFFFF, the same value as
  // FeScreenManager::kNone.
  const Gui::Handle menu = m_menu;
  FeScreenManager::RemoveDialog(menu, static_cast<uint32_t>(m_ResultUser));
  m_bOnScreen = false;
}

// Looks at the lock but not at m_bCancelAllowed, which guards only the back event. After Show the
// lock is 40: 39 ticks leave it at 1 and an unforced call is still refused, the 40th lets it
// through.
bool FeStandardDialog::Cancel(bool bForce, int32_t iUser) {
  if (!bForce && m_CancelLock >= 1) return false;
  m_Result = kDialogResult_Cancelled;
  m_ResultUser = iUser;
  Close();
  return true;
}

void FeStandardDialog::Tick() {
  if (m_CancelLock > 0) --m_CancelLock;
}

// Follows the form's visible flag, not the stack, so it can differ from IsOnScreen: the form goes
// on the stack hidden and appears with its popup.
bool FeStandardDialog::IsVisible() const { return m_menu.IsValid() && m_menu.AreAnyFlags(Gui::kBaseFlag_Visible); }
