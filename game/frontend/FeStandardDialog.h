// FeStandardDialog: the front end's message box. A title, a body and zero
// to three answer buttons ("ButtonA", "ButtonB", "ButtonC"), built from the
// dialog description that the button texts choose ("StandardDialog0" to
// "StandardDialog3") and put on the screen manager's dialog stack for one
// GUI user. The owner shows it, then polls GetResult until it is no longer
// kDialogResult_Showing and reads GetResultUser to learn who answered.
//
// Texts are keys of the GUI text library (a key without a text shows as
// itself); they are never used as format strings.
//
// The cancel lock: Show sets it to kCancelLockTicks and an unforced Cancel
// is refused while it is 1 or more; the dialog's owner counts it down once
// per logic tick with Tick.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiFormItem.h"
#include "game/gui/GuiText.h"

namespace Gui {
class EventRef;
}

class FeStandardDialog {
 public:
  enum Result : int32_t {
    kDialogResult_None = 0,
    kDialogResult_Showing = 1,
    kDialogResult_ButtonA = 2,
    kDialogResult_ButtonB = 3,
    kDialogResult_ButtonC = 4,
    kDialogResult_Cancelled = 5,
  };
  enum Highlight : int32_t {
    kHighlight_Default = 0,
    kHighlight_ButtonA = 1,
    kHighlight_ButtonB = 2,
    kHighlight_ButtonC = 3,
  };
  static constexpr int32_t kCancelLockTicks = 40;

  FeStandardDialog();
  ~FeStandardDialog();
  FeStandardDialog(const FeStandardDialog&) = delete;
  FeStandardDialog& operator=(const FeStandardDialog&) = delete;

  // Builds the dialog under parent and puts it on the screen manager's
  // stack for uUser. Null handler: DefaultHandler (the dialog answers
  // itself).
  void Show(const Gui::Handle& parent, uint32_t uUser, uint32_t uUserMask, const Gui::Text& title,
            const Gui::Text& body, const Gui::Text& textA, const Gui::Text& textB, const Gui::Text& textC,
            bool bCancellable, int32_t iHighlight, Gui::EventHandler pfnHandler = nullptr);
  // New title and body for a shown dialog; nothing without one.
  void SetTexts(const Gui::Text& title, const Gui::Text& body);
  void SetText(const Gui::Text& title, const Gui::Text& body) { SetTexts(title, body); }

  // The answer handling: 31 (a button), 32 (back), 37 (off the screen).
  bool HandleEvent(const Gui::Handle& item, const Gui::EventRef& event);
  static bool DefaultHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  // Takes the dialog off the screen when it is on it.
  void Close();
  // Takes the form down as the destructor does (the GUI's end).
  void ReleaseForm() { DestroyForm(); }
  // Answers kDialogResult_Cancelled unless unforced under the cancel lock.
  bool Cancel(bool bForce, int32_t iUser);
  // One logic tick of the owner: the cancel lock counts down.
  void Tick();

  int32_t GetResult() const { return m_Result; }
  int32_t GetResultUser() const { return m_ResultUser; }
  bool IsVisible() const;
  bool IsOnScreen() const { return m_bOnScreen; }
  bool IsCancelAllowed() const { return m_bCancelAllowed; }
  int32_t GetCancelLock() const { return m_CancelLock; }
  const Gui::FormItem& GetMenu() const { return m_menu; }
  // The description the texts choose (and, for two buttons, the demo
  // option "?DemoRezzed").
  static const char* ChooseDescription(const Gui::Text& textA, const Gui::Text& textB, const Gui::Text& textC,
                                       bool bDemo);

 private:
  void DestroyForm();
  void SetChildText(const char* pszPath, const Gui::Text& key);

  bool m_bCancelAllowed = false;
  int32_t m_ResultUser = -1;
  int32_t m_Result = kDialogResult_None;
  Gui::FormItem m_menu;
  int32_t m_CancelLock = 0;
  bool m_bOnScreen = false;
};

// The platform layer's one standard dialog (null until its start-up).
extern FeStandardDialog* g_FeDialog;
