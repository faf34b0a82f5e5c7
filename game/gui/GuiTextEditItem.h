// Gui::TextEditItemImpl: a one-line text entry field. A user focuses it
// and starts editing (at once on focus, or with the select channel), the
// field inserts and deletes characters at its caret, and editing ends by
// finishing (event 27) or cancelling (event 28, also when the focus goes).
// Every insertion is first offered to the handler (event 29; true vetoes
// it) and every change is announced (event 30). Navigation presses become
// events 20 to 23.
//
// The field draws its shown string (or its placeholder) through a text
// instance of the font "Font" at the font size, aligned in the item, in the
// colours of its display state, and its caret through the sprite
// "TextCursor", a child of the text placed between the glyphs at the
// caret. Without a text instance nothing is measured; with one an
// insertion that would make the text as wide as the item is refused.
// While editing, the field reads the keys typed since the last frame from
// the GUI's keyboard reader (once it has the graphical pump: it asks for
// the next pump each time it gets one): it inserts typed characters,
// deletes with Delete and Backspace, moves the caret with Left and Right,
// finishes with Return or NumPadEnter and cancels with Escape; typing in a
// focused field starts editing. A layout step while the platform layer
// asks for it (see SetStopQuery) stops the edit, without an event. The caret blinks with a 500 ms phase, and
// every edit, caret move or start of editing shows it for 1000 ms.
// A scrolling field shows a window of its text that fits the field,
// measured through the text instance: it follows the caret as characters
// are typed and deleted, and Left and Right at its ends move it by one
// character. The maximum length always counts the whole text, and only
// whole UTF-8 characters are inserted.
//
// Description, after the common header: placeholder key (hash), font size
// (byte), text colour 0 and glyph colour 0 (A, R, G, B), alignment (hash
// of "Left", "Right", else centre), maximum length (32 bits).
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiColour.h"
#include "game/gui/GuiPlacement.h"
#include "game/gui/GuiText.h"
#include "qeb/xbase/QebPtr.h"

class XResourceInstance;
class XTextInstance;
class XSpriteSetInstance;

namespace Gui {

class TextEditItemImpl : public BaseItemImpl {
  GUI_DECLARE_TYPE(TextEditItemImpl, BaseItemImpl)

 public:
  enum State : int32_t { kState_Idle = 0, kState_Focused = 1, kState_Editing = 2 };
  enum Alignment : int32_t { kAlign_Left = 0, kAlign_Centre = 1, kAlign_Right = 2 };
  // The keys of the alignment names a description gives (case counts).
  static constexpr Hash g_CentreKey = Hash("Centre");
  static constexpr Hash g_LeftKey = Hash("Left");
  static constexpr Hash g_RightKey = Hash("Right");
  // The alignment of a name's key: a name that is not one of the three
  // centres the text.
  static constexpr Alignment AlignmentOf(Hash key) {
    return key == g_LeftKey ? kAlign_Left : (key == g_RightKey ? kAlign_Right : kAlign_Centre);
  }
  static constexpr int32_t kColourStates = 5;

  explicit TextEditItemImpl(Data* pReader);
  static BaseItemImpl* Factory(Data* pReader);

  // Whether the platform layer wants every field out of editing (an
  // accepted invitation takes the front end over), asked at each layout
  // step; the program installs it. Null: never.
  using StopQuery = bool (*)();
  static void SetStopQuery(StopQuery pfnQuery);

  bool HandleEvent(BaseEventImpl* pEvent) override;

  // An unchanged text does nothing; otherwise the caret goes to its end.
  void SetText(const Text& text);
  void SetPlaceholder(const Text& text);
  // Applied to the text instance at once when there is one.
  void SetAlignLeft() { SetAlignment(kAlign_Left); }
  void SetAlignCentre() { SetAlignment(kAlign_Centre); }
  void SetAlignRight() { SetAlignment(kAlign_Right); }
  void SetFontSize(uint8_t uSize) { m_FontSize = uSize; }
  void SetMaxLength(uint32_t uLength) { m_MaxLength = uLength; }
  void SetFinishOnDown(bool bOn) { m_bFinishOnDown = bOn; }
  void SetStartOnFocus(bool bOn) { m_bStartOnFocus = bOn; }
  void SetPassword(bool bOn) { m_bPassword = bOn; }
  // Switching scrolling on makes the window again from the text's start
  // (the window is not kept while the field does not scroll).
  void SetScrolling(bool bOn);
  // States 0..4 (idle, focused, editing, placeholder focused, placeholder
  // editing); another index is reported and ignored.
  void SetTextColour(int32_t iState, const Colour& colour);
  void SetGlyphColour(int32_t iState, const Colour& colour);
  void SetAlwaysEditing(bool bOn, int32_t iUser);
  void SetCaret(uint32_t uPosition) {
    m_Caret = uPosition;
    RestartBlink();
  }
  // A zero byte is ignored.
  void AddRefusedCharacter(char Ch);
  void ClearRefusedCharacters() { m_Refused.clear(); }
  bool IsRefused(char Ch) const;

  Text GetText() const;
  Text GetPlaceholder() const { return m_Placeholder; }
  // The string the field shows: one "*" per character in password mode.
  std::string GetShownString() const;
  uint32_t GetShownLength() const;
  uint32_t GetCaret() const { return m_Caret; }
  uint32_t GetWindowStart() const { return m_WindowStart; }
  uint32_t GetWindowEnd() const { return m_WindowEnd; }
  // Left and Right at the window's ends, as the keys move it.
  void MoveWindow(bool bOn) { bOn ? MoveWindowOn() : MoveWindowBack(); }
  uint8_t GetFontSize() const { return m_FontSize; }
  uint32_t GetMaxLength() const { return m_MaxLength; }
  bool GetPassword() const { return m_bPassword; }
  bool GetScrolling() const { return m_bScrolling; }
  bool GetAlwaysEditing() const { return m_bAlwaysEditing; }
  Alignment GetAlignment() const { return m_Alignment; }
  State GetState() const { return m_State; }
  int32_t GetUser() const { return m_User; }
  bool IsActive() const { return m_bActive; }
  bool IsShowingPlaceholder() const { return GetShownLength() == 0; }
  // The text colour of the display state (the placeholder's own entries
  // while it shows and the field is focused or editing).
  Colour GetTextColour() const;
  Colour GetGlyphColour(int32_t iState) const;
  // The measured width of the shown text x the font size; 1 without a
  // text instance.
  float GetTextWidth() const;

  void Prepare() override;
  int32_t Submit(int32_t iOrder, const Placement& placement) override;
  void ReleaseResources() override;
  XTextInstance* GetTextInstance() const;
  XSpriteSetInstance* GetCaretInstance() const;
  const Placement& GetTextPlacement() const { return m_TextPlacement; }
  bool IsCaretShown() const { return m_bCaretShown; }
  static constexpr const char* kFontName = "Font";
  static constexpr const char* kCaretName = "TextCursor";

  // Inserts UTF-8 characters at the caret (below).
  void InsertText(const char* pszChars);
  // Removes the character at a position of the shown string.
  void DeleteAt(uint32_t uPosition);
  void StartEditing(bool bFlush);
  void Finish();
  void Cancel();
  void SetEditing(bool bEdit);

 private:
  void SetAlignment(Alignment eAlignment);
  // The alignment code and the text placement's offset for the alignment.
  void ApplyAlignment();
  // The display state's colours on the text instance.
  void ApplyColours();
  // The caret between the glyphs at the caret position (editing only).
  void PlaceCaret();
  // Shows the string in the text instance (one "*" a character in password
  // mode), else the placeholder.
  void ShowString();
  // Sends a user event naming this field and its user through its own
  // HandleEvent; the answer.
  bool Notify(int32_t iType, int32_t iUser);
  // The window from its start, as far as it fits.
  void RefillWindow();
  // Measured width x font size of text characters [uStart, uEnd) as shown.
  float MeasureRange(uint32_t uStart, uint32_t uEnd);
  // Narrower than the field (always true without a text instance).
  bool WindowFits(uint32_t uStart, uint32_t uEnd);
  void SetWindow(uint32_t uStart, uint32_t uEnd);
  void FillWindowForward(uint32_t uStart);
  void FillWindowBackward(uint32_t uEnd);
  void WindowAround(uint32_t uAt);
  void MoveWindowBack();
  void MoveWindowOn();
  // Ends editing into state iEndState, announcing it with event iType.
  void EndEditing(int32_t iEndState, int32_t iType);
  // While editing with a caret: shows it and holds it for 1000 ms.
  void RestartBlink();
  // Once a frame: the blink and the keys typed since the last frame.
  void FrameStep();

  Text m_Placeholder;
  std::string m_Text;
  std::string m_Window;
  uint8_t m_FontSize = 15;
  Colour m_TextColours[kColourStates];
  Colour m_GlyphColours[kColourStates];
  Alignment m_Alignment = kAlign_Centre;
  uint32_t m_MaxLength = 32;
  uint32_t m_Caret = 0;
  int32_t m_User = -1;
  bool m_bActive = false;
  State m_State = kState_Idle;
  bool m_bFinishOnDown = true;
  bool m_bStartOnFocus = true;
  bool m_bAlwaysEditing = false;
  std::vector<char> m_Refused;
  bool m_bPassword = false;
  bool m_bScrolling = false;
  uint32_t m_WindowStart = 0;
  uint32_t m_WindowEnd = 0;
  QebPtr<XResourceInstance> m_pTextInstance;
  QebPtr<XResourceInstance> m_pCaretInstance;
  Placement m_TextPlacement;
  uint64_t m_CaretBlinkTime = 0;  // the next toggle, in milliseconds
  bool m_bCaretShown = false;
  bool m_bCaretChanged = false;
  bool m_bShowingPlaceholder = false;
};

class TextEditItem : public ItemHandle<TextEditItemImpl> {
 public:
  using ItemHandle::ItemHandle;

  void SetText(const Text& text) {
    if (Get()) Get()->SetText(text);
  }
  Text GetText() const { return Get() ? Get()->GetText() : Text(); }
  void SetPlaceholder(const Text& text) {
    if (Get()) Get()->SetPlaceholder(text);
  }
  void SetMaxLength(uint32_t uLength) {
    if (Get()) Get()->SetMaxLength(uLength);
  }
  void SetPassword(bool bOn) {
    if (Get()) Get()->SetPassword(bOn);
  }
  void SetAlwaysEditing(bool bOn, int32_t iUser) {
    if (Get()) Get()->SetAlwaysEditing(bOn, iUser);
  }
  void AddRefusedCharacter(char Ch) {
    if (Get()) Get()->AddRefusedCharacter(Ch);
  }
  void InsertText(const char* pszChars) {
    if (Get()) Get()->InsertText(pszChars);
  }
  void DeleteAt(uint32_t uPosition) {
    if (Get()) Get()->DeleteAt(uPosition);
  }
  void Finish() {
    if (Get()) Get()->Finish();
  }
  void Cancel() {
    if (Get()) Get()->Cancel();
  }
};

}  // namespace Gui
