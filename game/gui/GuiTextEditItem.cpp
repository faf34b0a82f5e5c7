/*
 * Runs a one-line text field: it takes typed characters, moves a caret, and draws the text or a
 * placeholder. The text is UTF-8, but positions are counted in characters and turned into byte
 * offsets just before the string is cut. Each graphical pump runs FrameStep, which feeds
 * InsertText and DeleteAt; they change the text, set the rebuild flag and raise an event through
 * Notify. Prepare then makes the text and caret instances anew, and Submit draws them. With
 * scrolling on, only a window of the text is shown and m_Caret counts from the window's start, so
 * the position in the text is m_WindowStart + m_Caret.
 */
#include "game/gui/GuiTextEditItem.h"

#include <algorithm>

#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFontDescriptor.h"
#include "game/gui/GuiInstance.h"
#include "game/gui/GuiKeyboardReader.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiPointerMode.h"
#include "game/gui/GuiScreen.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xrm/XSpriteSetInstance.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xrm/XTextInstance.h"

namespace Gui {

namespace {

// Characters of UTF-8 text: every byte that does not continue a sequence.
uint32_t TextEditCharCount(const std::string& str) {
  // Continuation bytes have the form 10xxxxxx. "aé" is the bytes 61 C3 A9; A9 is passed over, so
  // the count is 2.
  uint32_t uCount = 0;
  for (const char Ch : str)
    if ((static_cast<uint8_t>(Ch) & 0xC0u) != 0x80u) ++uCount;
  return uCount;
}

// The byte offset of character uChar (the length past the last one).
size_t TextEditByteOffset(const std::string& str, uint32_t uChar) {
  // In "aé" (61 C3 A9) character 1 starts at byte 1, and character 2 gives 3, the end. Cutting at
  // these offsets never splits a character.
  uint32_t uSeen = 0;
  for (size_t i = 0; i < str.size(); ++i) {
    if ((static_cast<uint8_t>(str[i]) & 0xC0u) == 0x80u) continue;
    if (uSeen == uChar) return i;
    ++uSeen;
  }
  return str.size();
}

const char* TextEditChars(const Text& text) { return text.c_str() != nullptr ? text.c_str() : ""; }

// The byte count of the whole UTF-8 character at p (within the NUL), or 0
// for a byte that starts no character or a sequence cut short.
size_t TextEditCharBytes(const char* p) {
  // C0, C1 and F5 upwards start no valid UTF-8 character and give 0. A terminating zero gives 1,
  // so callers must test for the end of the string first.
  const auto u = static_cast<uint8_t>(p[0]);
  size_t uBytes = 0;
  if (u < 0x80u) {
    uBytes = 1;
  } else if ((u & 0xE0u) == 0xC0u && u >= 0xC2u) {
    uBytes = 2;
  } else if ((u & 0xF0u) == 0xE0u) {
    uBytes = 3;
  } else if ((u & 0xF8u) == 0xF0u && u <= 0xF4u) {
    uBytes = 4;
  } else {
    return 0;
  }
  // The zero at the end is no continuation byte, so a sequence cut short stops here and nothing
  // past the terminator is read.
  for (size_t i = 1; i < uBytes; ++i)
    if ((static_cast<uint8_t>(p[i]) & 0xC0u) != 0x80u) return 0;
  return uBytes;
}

// The whole characters of UTF-8 text; a byte that starts none, or a
// sequence cut short, is dropped.
std::string TextEditWholeChars(const char* p) {
  std::string str;
  while (*p != 0) {
    const size_t uBytes = TextEditCharBytes(p);
    if (uBytes == 0) {
      // Only one byte is skipped, so reading picks up at the next good character: C3 followed by
      // "a" keeps the "a".
      ++p;
      continue;
    }
    str.append(p, uBytes);
    p += uBytes;
  }
  return str;
}

// One query for all text fields, asked on each layout step; while it answers true, editing is
// ended. Null means it is not asked.
TextEditItemImpl::StopQuery g_pfnTextEditStop = nullptr;

constexpr Colour kTextEditHighlight = Colour::FromArgb(0xFFFCD330u);
constexpr Colour kTextEditGlyphHighlight = Colour::FromArgb(0xFF883600u);

}  // namespace

TextEditItemImpl::TextEditItemImpl(Data* pReader) : BaseItemImpl(pReader) {
  // The reads must keep this order, because each takes its bytes from where the last one stopped.
  if (pReader != nullptr) {
    m_Placeholder.ReadFromDescription(*pReader);
    m_FontSize = pReader->ReadU8();
    m_TextColours[0] = Colour::Read(*pReader);
    m_GlyphColours[0] = Colour::Read(*pReader);
    const Hash Align = pReader->ReadHash();
    m_Alignment = AlignmentOf(Align);
    m_MaxLength = pReader->ReadU32();
  }
  // Slot 0 is the idle colour. The other states use slot m_State while text is shown and m_State +
  // 2 while the placeholder is, which is how five slots are reached. Slot 4 is slot 0 at alpha
  // 150, so this must follow the reads.
  for (int32_t i = 1; i <= 3; ++i) m_TextColours[i] = kTextEditHighlight;
  m_TextColours[4] = m_TextColours[0];
  m_TextColours[4].a = 150;
  m_GlyphColours[1] = m_GlyphColours[2] = kTextEditGlyphHighlight;
  m_GlyphColours[3] = m_GlyphColours[4] = Colour::FromArgb(0);
}

BaseItemImpl* TextEditItemImpl::Factory(Data* pReader) { return new TextEditItemImpl(pReader); }

void TextEditItemImpl::SetStopQuery(StopQuery pfnQuery) { g_pfnTextEditStop = pfnQuery; }

// The event passes through this item's own HandleEvent first. The answer matters to InsertText,
// where true refuses the insertion.
bool TextEditItemImpl::Notify(int32_t iType, int32_t iUser) {
  UserEventImpl event(iType, this, iUser);
  return HandleEvent(&event);
}

bool TextEditItemImpl::HandleEvent(BaseEventImpl* pEvent) {
  switch (pEvent->GetType()) {
    case kEvent_LayoutStep:
      if (g_pfnTextEditStop != nullptr && g_pfnTextEditStop()) SetEditing(false);
      return true;
    case kEvent_GraphicalPump:
      // The per-frame step reads typed keys only while a caret is drawn.
      FrameStep();
      // Asked for again after each step, so that the steps keep coming.
      RequestGraphicalPump();
      return true;
    case kEvent_FocusGained:
      if (!m_bAlwaysEditing) {
        // Other kinds of event carry no user, so the last known one is kept.
        if (pEvent->IsKindOf(UserEventImpl::g_TypeId)) m_User = static_cast<UserEventImpl*>(pEvent)->GetUser();
        if (m_bStartOnFocus) {
          StartEditing(true);
        } else {
          m_State = kState_Focused;
          RequestLayout();
        }
        m_bActive = true;
      }
      return BaseItemImpl::HandleEvent(pEvent);
    case kEvent_FocusLost:
      if (!m_bAlwaysEditing) {
        m_State = kState_Idle;
        // Cleared before Cancel, because EndEditing reads m_bActive.
        m_bActive = false;
        Cancel();
      }
      return BaseItemImpl::HandleEvent(pEvent);
    case kEvent_InputPressPositive: {
      if (!pEvent->IsKindOf(InputEventImpl::g_TypeId)) return BaseItemImpl::HandleEvent(pEvent);
      const auto* pInput = static_cast<InputEventImpl*>(pEvent);
      const int32_t iChannel = pInput->GetChannel();
      int32_t iNavigation = -1;
      // While the field holds the focus, only up and down leave it. Left and right stay with the
      // caret, which FrameStep moves from the keyboard.
      if (m_bAlwaysEditing || AreAnyFlags(kBaseFlag_KeepFocus)) {
        if (iChannel == GetNavigateUpChannel()) {
          iNavigation = kEvent_NavigateUp;
        } else if (iChannel == GetNavigateDownChannel()) {
          // Finishing comes first, so listeners hear of the finished edit before the move.
          if (m_bFinishOnDown) Finish();
          iNavigation = kEvent_NavigateDown;
        }
      } else if (iChannel == GetSelectChannel()) {
        if (m_State != kState_Editing) StartEditing(true);
        return true;
      } else {
        // The order must match the event numbers, which run up, down, left, right from
        // kEvent_NavigateUp: index 2 is left.
        const int32_t aiChannels[4] = {GetNavigateUpChannel(), GetNavigateDownChannel(), GetNavigateLeftChannel(),
                                       GetNavigateRightChannel()};
        for (int32_t i = 0; i < 4; ++i)
          if (iChannel == aiChannels[i]) iNavigation = kEvent_NavigateUp + i;
      }
      if (iNavigation < 0) return BaseItemImpl::HandleEvent(pEvent);
      Notify(iNavigation, pInput->GetUser());
      return true;
    }
    default:
      return BaseItemImpl::HandleEvent(pEvent);
  }
}

float TextEditItemImpl::MeasureRange(uint32_t uStart, uint32_t uEnd) {
  XTextInstance* pText = GetTextInstance();
  if (!pText || uEnd <= uStart) return 0.0f;
  const size_t uFrom = TextEditByteOffset(m_Text, uStart);
  const size_t uTo = TextEditByteOffset(m_Text, uEnd);
  // A password is measured as asterisks, because that is what is drawn.
  const std::string strRange =
      m_bPassword ? std::string(uEnd - uStart, '*') : m_Text.substr(uFrom, uTo - uFrom);
  // Measured in the instance, which then shows what it showed before.
  const std::string strShown = pText->GetText().c_str() != nullptr ? pText->GetText().c_str() : "";
  pText->SetText(strRange.c_str(), false);
  // The instance reports its width for size 1, so the font size scales it: 6.5 at size 20 is 130,
  // comparable with m_Size.x.
  const float fWidth = pText->GetWidth() * static_cast<float>(m_FontSize);
  pText->SetText(strShown.c_str(), false);
  return fWidth;
}

bool TextEditItemImpl::WindowFits(uint32_t uStart, uint32_t uEnd) {
  // Without a text instance nothing is measured: the whole text fits.
  return !GetTextInstance() || MeasureRange(uStart, uEnd) < m_Size.x;
}

void TextEditItemImpl::SetWindow(uint32_t uStart, uint32_t uEnd) {
  m_WindowStart = uStart;
  m_WindowEnd = uEnd;
  const size_t uFrom = TextEditByteOffset(m_Text, uStart);
  m_Window = m_Text.substr(uFrom, TextEditByteOffset(m_Text, uEnd) - uFrom);
}

// Adds one character at a time until the next no longer fits. If five fit, starting at 2 in a text
// of ten gives the window from 2 up to, not including, 7. If not even one fits, the window is
// empty.
void TextEditItemImpl::FillWindowForward(uint32_t uStart) {
  const uint32_t uLength = TextEditCharCount(m_Text);
  uStart = std::min(uStart, uLength);
  uint32_t uEnd = uStart;
  while (uEnd < uLength && WindowFits(uStart, uEnd + 1)) ++uEnd;
  SetWindow(uStart, uEnd);
}

// The mirror of FillWindowForward: the end is fixed and the start moves left. If five characters
// fit, an end of 9 gives the window from 4 to 9.
void TextEditItemImpl::FillWindowBackward(uint32_t uEnd) {
  uEnd = std::min(uEnd, TextEditCharCount(m_Text));
  uint32_t uStart = uEnd;
  while (uStart > 0 && WindowFits(uStart - 1, uEnd)) --uStart;
  SetWindow(uStart, uEnd);
}

void TextEditItemImpl::RefillWindow() { FillWindowForward(m_WindowStart); }

void TextEditItemImpl::SetScrolling(bool bOn) {
  if (bOn == m_bScrolling) return;
  m_bScrolling = bOn;
  if (bOn) {
    // The window starts at 0, so a text position is also a window position; a caret beyond the
    // window is put at its end.
    FillWindowForward(0);
    m_Caret = std::min(m_Caret, m_WindowEnd);
  } else {
    // The caret turns back into a text position before SetWindow resets the start: start 3 and
    // caret 2 become 5.
    m_Caret = std::min(m_WindowStart + m_Caret, TextEditCharCount(m_Text));
    SetWindow(0, TextEditCharCount(m_Text));
  }
  SetFlags(kBaseFlag_Rebuild, 0);
}

// Called when the caret is at the left edge: the text shifts by one character and the caret stays
// at the edge, before the character that came in.
void TextEditItemImpl::MoveWindowBack() {
  if (m_WindowStart == 0) return;
  FillWindowForward(m_WindowStart - 1);
  ShowString();
  SetCaret(0);
}

void TextEditItemImpl::MoveWindowOn() {
  if (m_WindowEnd >= TextEditCharCount(m_Text)) return;
  // Brings in one more character on the right. The start follows as far as the width demands,
  // which may be several narrow characters for a wide one.
  FillWindowBackward(m_WindowEnd + 1);
  ShowString();
  SetCaret(m_WindowEnd - m_WindowStart);
}

// The window around the character at uAt (text position): filled forward
// from its start, moved on when that leaves the character past its end,
// and pulled back when it reaches the text's end with room to spare.
void TextEditItemImpl::WindowAround(uint32_t uAt) {
  // With ten characters, room for five and a window from 2 to 7, position 9 first refills 2 to 7,
  // then moves to 4 to 9, giving caret 5. The start never ends up past uAt, so the subtraction for
  // the caret cannot wrap.
  FillWindowForward(std::min(m_WindowStart, uAt));
  if (uAt > m_WindowEnd) FillWindowBackward(uAt);
  if (m_WindowEnd == TextEditCharCount(m_Text)) FillWindowBackward(m_WindowEnd);
  m_Caret = uAt - m_WindowStart;
}

void TextEditItemImpl::SetText(const Text& text) {
  const std::string str = TextEditChars(text);
  // Setting the same text again leaves the caret and the window alone.
  if (str == m_Text) return;
  // Neither the maximum length nor the refused characters apply here, and no change event is
  // raised. A text already over the maximum only blocks further insertion.
  m_Text = str;
  m_WindowStart = 0;
  RefillWindow();
  SetFlags(kBaseFlag_Rebuild, 0);
  SetCaret(TextEditCharCount(m_Text));
}

void TextEditItemImpl::SetPlaceholder(const Text& text) {
  if (text == m_Placeholder) return;
  m_Placeholder = text;
  SetFlags(kBaseFlag_Rebuild, 0);
}

void TextEditItemImpl::SetTextColour(int32_t iState, const Colour& colour) {
  QEB_ASSERT(iState >= 0 && iState < kColourStates);
  if (iState >= 0 && iState < kColourStates) m_TextColours[iState] = colour;
}

void TextEditItemImpl::SetGlyphColour(int32_t iState, const Colour& colour) {
  QEB_ASSERT(iState >= 0 && iState < kColourStates);
  if (iState >= 0 && iState < kColourStates) m_GlyphColours[iState] = colour;
}

Colour TextEditItemImpl::GetTextColour() const {
  int32_t iState = m_State;
  // The two states other than idle have separate colours for the placeholder, two slots further
  // on.
  if (IsShowingPlaceholder() && iState != kState_Idle) iState += 2;
  return m_TextColours[iState];
}

Colour TextEditItemImpl::GetGlyphColour(int32_t iState) const {
  return iState >= 0 && iState < kColourStates ? m_GlyphColours[iState] : Colour::FromArgb(0);
}

void TextEditItemImpl::SetAlwaysEditing(bool bOn, int32_t iUser) {
  if (bOn == m_bAlwaysEditing) return;
  m_bAlwaysEditing = bOn;
  // Switching off only clears the mark; a running edit goes on until something ends it.
  if (!bOn) return;
  // Set before StartEditing, which raises its event for this user.
  m_User = iUser;
  StartEditing(true);
  m_bActive = true;
}

// Refused characters are single bytes and FrameStep compares them with the first byte of a typed
// character, so a refused ASCII character matches exactly itself. InsertText and SetText do not
// look at this list.
void TextEditItemImpl::AddRefusedCharacter(char Ch) {
  if (Ch != 0) m_Refused.push_back(Ch);
}

bool TextEditItemImpl::IsRefused(char Ch) const {
  return std::find(m_Refused.begin(), m_Refused.end(), Ch) != m_Refused.end();
}

Text TextEditItemImpl::GetText() const { return Text(m_Text.c_str()); }

std::string TextEditItemImpl::GetShownString() const {
  const std::string& str = m_bScrolling ? m_Window : m_Text;
  // One asterisk for each character, not for each byte, so caret positions are the same in both
  // forms.
  return m_bPassword ? std::string(TextEditCharCount(str), '*') : str;
}

uint32_t TextEditItemImpl::GetShownLength() const { return TextEditCharCount(m_bScrolling ? m_Window : m_Text); }

void TextEditItemImpl::InsertText(const char* pszChars) {
  // The maximum length holds for the whole text, not only the window.
  if (pszChars == nullptr || TextEditCharCount(m_Text) >= m_MaxLength) return;
  std::string strChars = TextEditWholeChars(pszChars);
  // Several characters at once go in only as far as the length allows.
  const uint32_t uRoom = m_MaxLength - TextEditCharCount(m_Text);
  // The cut falls on a character boundary: room for 2 in "aéb" keeps "aé", which is 3 bytes.
  if (TextEditCharCount(strChars) > uRoom) strChars.resize(TextEditByteOffset(strChars, uRoom));
  if (strChars.empty()) return;
  // Kept for the two ways the insertion can still be undone: a listener's refusal and a text too
  // wide for the field.
  const std::string strOld = m_Text;
  const uint32_t uAt = m_WindowStart + m_Caret;
  m_Text.insert(TextEditByteOffset(m_Text, uAt), strChars);
  // Raised with the new characters already in m_Text, so that a listener can judge the result. The
  // caret has not moved yet, so a refusal only has to put the string back.
  if (Notify(kEvent_EditBeforeInsert, m_User)) {
    m_Text = strOld;
    return;
  }
  if (m_bScrolling) {
    const uint32_t uInserted = TextEditCharCount(strChars);
    if (uAt < m_WindowEnd || m_WindowEnd == 0) {
      WindowAround(uAt + uInserted);
    } else {
      // At or after the window's end: the window ends at the text's end.
      FillWindowBackward(TextEditCharCount(m_Text));
      m_Caret = m_WindowEnd - m_WindowStart;
    }
    ShowString();
    RestartBlink();
    SetFlags(kBaseFlag_Rebuild, 0);
    Notify(kEvent_EditChanged, m_User);
    return;
  }
  // Without scrolling the field's width limits the text too. With no text instance nothing can be
  // measured and this limit is skipped.
  if (XTextInstance* pText = GetTextInstance()) {
    // Measured in the instance: the new form, then the old one back.
    const std::string strNew = GetShownString();
    if (!strNew.empty()) {
      pText->SetText(strNew.c_str(), false);
      const float fWidth = pText->GetWidth() * static_cast<float>(m_FontSize);
      const std::string strInserted = m_Text;
      // ShowString draws from m_Text, so the old string is swapped in for a moment to put the
      // former text back in the instance. The new one appears when Prepare rebuilds.
      m_Text = strOld;
      ShowString();
      m_Text = strInserted;
      ApplyAlignment();
      // At font size 20 a measured 11.5 is 230 wide, so a field 220 wide refuses it. The
      // before-insert event has been raised by then, but no change event follows.
      if (fWidth >= m_Size.x) {
        m_Text = strOld;
        return;
      }
    }
  }
  m_Caret += TextEditCharCount(strChars);
  RestartBlink();
  SetFlags(kBaseFlag_Rebuild, 0);
  // Raised last, so that listeners see the text and the caret in their final form.
  Notify(kEvent_EditChanged, m_User);
}

// -- Drawing -------------------------------------------------------------------------------

namespace {
// Per-glyph colouring follows the item's flag 0x40.
constexpr uint32_t kTextEditFlag_GlyphColours = 0x00000040u;

XColor4ub TextEditColour(const Colour& c) { return XColor4ub{c.r, c.g, c.b, c.a}; }
}  // namespace

XTextInstance* TextEditItemImpl::GetTextInstance() const {
  // The cast holds because Prepare creates this instance as kRDT_Text.
  return static_cast<XTextInstance*>(m_pTextInstance.Get());
}

XSpriteSetInstance* TextEditItemImpl::GetCaretInstance() const {
  return static_cast<XSpriteSetInstance*>(m_pCaretInstance.Get());
}

float TextEditItemImpl::GetTextWidth() const {
  const XTextInstance* pText = GetTextInstance();
  // The instance holds whatever is on show, so this is the placeholder's width while that is
  // drawn. Without an instance it answers 1, not 0.
  return pText ? pText->GetWidth() * static_cast<float>(m_FontSize) : 1.0f;
}

void TextEditItemImpl::SetAlignment(Alignment eAlignment) {
  m_Alignment = eAlignment;
  if (GetTextInstance()) ApplyAlignment();
}

void TextEditItemImpl::ApplyAlignment() {
  // The placement is measured from the field's centre. A field 200 wide puts left-aligned text at
  // -100 and right-aligned text at 100, and the layout code anchors the text at that same edge.
  m_TextPlacement = Placement();
  XTextInstance* pText = GetTextInstance();
  uint32_t uCode = XTextInstance::kHorizontal_Centre;
  if (m_Alignment == kAlign_Left) {
    uCode = XTextInstance::kHorizontal_Left;
    m_TextPlacement.tx = -m_Size.x * 0.5f;
  } else if (m_Alignment == kAlign_Right) {
    uCode = XTextInstance::kHorizontal_Right;
    m_TextPlacement.tx = m_Size.x * 0.5f;
  }
  if (pText) pText->SetLayoutFlags(uCode);
}

void TextEditItemImpl::ShowString() {
  XTextInstance* pText = GetTextInstance();
  if (!pText) return;
  const std::string strShown = GetShownString();
  // Recorded along with the text, so that it tells which of the two the instance now holds.
  m_bShowingPlaceholder = strShown.empty();
  pText->SetText(m_bShowingPlaceholder ? (m_Placeholder.c_str() ? m_Placeholder.c_str() : "") : strShown.c_str(),
                 false);
}

void TextEditItemImpl::ApplyColours() {
  XTextInstance* pText = GetTextInstance();
  if (!pText) return;
  pText->SetColour(TextEditColour(GetTextColour()));
  if (!AreAnyFlags(kTextEditFlag_GlyphColours)) return;
  int32_t iState = m_State;
  if (IsShowingPlaceholder() && iState != kState_Idle) iState += 2;
  uint32_t uCount = 0;
  // The array belongs to the text now in the instance, so the colours are written after the text
  // is set.
  XColor4ub* pColours = pText->GetTextColours(&uCount);
  for (uint32_t i = 0; pColours && i < uCount; ++i) pColours[i] = TextEditColour(GetGlyphColour(iState));
}

void TextEditItemImpl::Prepare() {
  if (AreAnyFlags(kBaseFlag_Rebuild)) {
    // Cleared before the work, so that a rebuild asked for later is not lost.
    SetFlags(0, kBaseFlag_Rebuild);
    m_pCaretInstance = nullptr;
    m_pTextInstance = nullptr;
  }
  if (!m_pTextInstance) {
    // The font's text resource comes from the UI's face of its name.
    if (FontDescriptor* pFont = FontDescriptor::Find(kFontName)) pFont->GetTextDescriptor();
    XResourceInstance* pCreated = CreateModeInstance(kFontName, kRDT_Text, true);
    // m_pTextInstance is still null here, so the next Prepare tries again.
    if (pCreated == nullptr) return;
    m_pTextInstance = pCreated;
    // The holder has its own reference; this gives back the one that came with the creation.
    pCreated->Release();
    ApplyAlignment();
    // The window may have been filled while there was no instance to measure with, when the whole
    // text counts as fitting.
    if (m_bScrolling && m_WindowEnd != 0) RefillWindow();
    m_pTextInstance->SetVisible(true);
    ShowString();
    XResourceInstance* pCaret = CreateModeInstance(kCaretName, kRDT_SpriteSet, true);
    // Without a caret the text is still drawn, but FrameStep returns at once and no typed key is
    // read.
    if (pCaret != nullptr) {
      m_pCaretInstance = pCaret;
      pCaret->Release();
      auto* pSprites = GetCaretInstance();
      pSprites->SetVisible(false);
      pSprites->SetNumSprites(1);
      pSprites->GetEnables()[0] = 1;
      XArrayView<XColor4ub> colours = pSprites->GetColours();
      if (colours.uCount) colours[0] = XColor4ub{0xFF, 0xFF, 0xFF, 0xFF};
      // As a child of the text instance the caret moves with it, and PlaceCaret can give its
      // position in the text's own space.
      m_pTextInstance->AttachChild(pSprites, nullptr);
      // The per-frame step (typed keys, the blink) runs from now on.
      RequestGraphicalPump();
    }
  }
  // Runs on each Prepare that has an instance, so a new state or colour shows without a rebuild.
  ApplyColours();
}

void TextEditItemImpl::PlaceCaret() {
  XTextInstance* pText = GetTextInstance();
  XSpriteSetInstance* pCaret = GetCaretInstance();
  if (!pText || !pCaret || m_State != kState_Editing) return;
  // The string as drawn: a password is all asterisks here, so its spaces get no extra width.
  const std::string strShown = GetShownString();
  const uint32_t uLength = TextEditCharCount(strShown);
  auto blank = [&](uint32_t uIndex) {
    const size_t uAt = TextEditByteOffset(strShown, uIndex);
    return uAt < strShown.size() && strShown[uAt] == ' ';
  };
  // The width of a space, as the font reports it.
  const float fSpace = [&] {
    XTextDescriptor* pDesc = static_cast<XTextDescriptor*>(pText->GetDescriptor());
    return pDesc ? pDesc->MeasureUtf8(" ", nullptr) : 0.0f;
  }();
  float x = 0.0f;
  XVector2f centre, size, centreAfter, sizeAfter;
  if (uLength == 0) {
    x = 0.0f;
  } else if (m_Caret == 0) {
    if (pText->GetGlyphRect(0, centre, size) < 0) return;
    // A full glyph width left of the first glyph's centre, which is half a width clear of its
    // edge: centre 0.5 and width 0.4 give 0.1.
    x = centre.x - size.x;
  } else if (m_Caret >= uLength) {
    // GetGlyphRect answers below 0 when it has no rectangle, and the caret then stays where it
    // was.
    if (pText->GetGlyphRect(uLength - 1, centre, size) < 0) return;
    const float d = centre.x + (blank(uLength - 1) ? fSpace * 0.25f : 0.0f);
    x = d + size.x;
  } else {
    if (pText->GetGlyphRect(m_Caret - 1, centre, size) < 0 || pText->GetGlyphRect(m_Caret, centreAfter, sizeAfter) < 0)
      return;
    const float a = centre.x + size.x * 0.5f + (blank(m_Caret - 1) ? fSpace * 0.15f : 0.0f);
    const float b = centreAfter.x - sizeAfter.x * 0.5f + (blank(m_Caret) ? fSpace * 0.15f : 0.0f);
    // Halfway between the right edge of the glyph before and the left edge of the one after.
    // Centres 1.0 and 1.6 with widths of 0.4 give the edges 1.2 and 1.4, so x is 1.3. A space on
    // either side shifts its edge a little.
    x = (a + b) * 0.5f;
  }
  pCaret->SetPosition(XVector3f{x, 0.0f, 1.0f}, true);
}

int32_t TextEditItemImpl::Submit(int32_t iOrder, const Placement& placement) {
  if (!PrepareToSubmit()) return iOrder;
  XTextInstance* pText = GetTextInstance();
  if (!pText) return iOrder;
  SubmitModeInstance(pText, placement * m_TextPlacement,
                     Point(static_cast<float>(m_FontSize), static_cast<float>(m_FontSize)));
  if (XSpriteSetInstance* pCaret = GetCaretInstance()) {
    pCaret->BringToFrontInLayers(GetMode().pszPass);
    pCaret->SetScale(XVector3f{0.6f, 0.6f, 0.0f}, false);
    // A rebuilt caret starts hidden, so its blink state is applied again on each submit.
    pCaret->SetVisible(m_bCaretShown);
    PlaceCaret();
    m_bCaretChanged = false;
  }
  // Two orders are used up whether or not there is a caret; the early returns use none.
  return iOrder + 2;
}

void TextEditItemImpl::ReleaseResources() {
  // Detached while both still exist, so that the text instance does not keep a child this item has
  // let go of.
  if (XTextInstance* pText = GetTextInstance(); pText && m_pCaretInstance) pText->DetachChild(m_pCaretInstance.Get());
  m_pCaretInstance = nullptr;
  m_pTextInstance = nullptr;
}

void TextEditItemImpl::DeleteAt(uint32_t uPosition) {
  // The position counts from the window's start, like m_Caret; one at or past the shown end
  // deletes nothing.
  if (uPosition >= GetShownLength()) return;
  const size_t uFrom = TextEditByteOffset(m_Text, m_WindowStart + uPosition);
  const size_t uTo = TextEditByteOffset(m_Text, m_WindowStart + uPosition + 1);
  m_Text.erase(uFrom, uTo - uFrom);
  uint32_t uCaret = m_Caret;
  // With the caret at 3, Backspace deletes position 2 and the caret becomes 2; Delete removes
  // position 3 and the caret stays.
  if (uPosition < uCaret) --uCaret;
  if (m_bScrolling) {
    // The caret stays on the same character of the text.
    WindowAround(m_WindowStart + uCaret);
    uCaret = m_Caret;
  }
  SetCaret(uCaret);
  SetFlags(kBaseFlag_Rebuild, 0);
  Notify(kEvent_EditChanged, m_User);
}

void TextEditItemImpl::StartEditing(bool bFlush) {
  m_State = kState_Editing;
  Notify(kEvent_EditStarted, m_User);
  // Set after the event, so that a listener which replaces the text still finds the caret at the
  // end.
  m_Caret = GetShownLength();
  RestartBlink();
  // What was typed before editing started is not the field's.
  if (KeyboardReader* pKeyboard = GetKeyboardReader(); bFlush && pKeyboard) {
    pKeyboard->Update();
    pKeyboard->TakeText();
  }
  RequestLayout();
}

void TextEditItemImpl::RestartBlink() {
  if (!m_pCaretInstance || m_State != kState_Editing) return;
  // The caret stays lit for a second after editing starts or a character goes in, then changes
  // every 500 ms.
  m_CaretBlinkTime = GetMilliseconds() + 1000;
  m_bCaretShown = true;
  m_bCaretChanged = true;
}

void TextEditItemImpl::FrameStep() {
  if (!m_pCaretInstance) return;
  KeyboardReader* pKeyboard = GetKeyboardReader();
  if (m_State == kState_Editing && pKeyboard) {
    pKeyboard->Update();
    RequestLayout();
  }
  // Editing starts within this same step, so the character that caused it is taken below.
  if (m_State == kState_Focused && pKeyboard && pKeyboard->HasTyped()) StartEditing(false);
  if (m_State != kState_Editing) return;
  const uint64_t uNow = GetMilliseconds();
  if (uNow > m_CaretBlinkTime) {
    // Counted from now, not from the missed time, so a long frame causes one change and no burst
    // of them.
    m_CaretBlinkTime = uNow + 500;
    m_bCaretShown = !m_bCaretShown;
    m_pCaretInstance->SetVisible(m_bCaretShown);
  }
  if (!pKeyboard) return;
  // The typed characters, one UTF-8 character at a time.
  bool bInserted = false;
  const char* p = pKeyboard->TakeText();
  // Read before the loop moves p, because it decides about pointer mode at the end.
  const bool bTaken = p != nullptr && *p != 0;
  // Once the maximum is reached the rest of the typed text is dropped, since TakeText has already
  // handed it over.
  while (p && *p && TextEditCharCount(m_Text) < m_MaxLength) {
    const size_t uBytes = TextEditCharBytes(p);
    // A byte that starts no whole character is skipped, never inserted.
    if (uBytes == 0) {
      ++p;
      continue;
    }
    if (!IsRefused(*p)) {
      const std::string strChar(p, uBytes);
      InsertText(strChar.c_str());
      bInserted = true;
    }
    p += uBytes;
  }
  const uint32_t uLength = GetShownLength();
  const bool bDelete = pKeyboard->WasKeyPressed("Delete");
  const bool bBackspace = pKeyboard->WasKeyPressed("Backspace");
  // Delete leaves the caret in place, so both keys in one step work together: "abcd" with the
  // caret at 2 loses "c", then "b", and becomes "ad".
  if (bDelete && m_Caret < uLength) DeleteAt(m_Caret);
  if (bBackspace && m_Caret > 0) DeleteAt(m_Caret - 1);
  // The arrows are ignored in a step that brought in characters.
  const bool bLeft = !bInserted && pKeyboard->WasKeyPressed("Left");
  const bool bRight = !bInserted && pKeyboard->WasKeyPressed("Right");
  if (bLeft) {
    if (m_Caret > 0) {
      // Inside the window only the caret moves; at its edge the window moves instead.
      SetCaret(m_Caret - 1);
    } else if (m_bScrolling && m_WindowStart > 0) {
      MoveWindowBack();
    }
  }
  if (bRight) {
    // Asked anew, because the deletions above may have shortened the text.
    if (m_Caret < GetShownLength()) {
      SetCaret(m_Caret + 1);
    } else if (m_bScrolling && m_WindowEnd < TextEditCharCount(m_Text)) {
      MoveWindowOn();
    }
  }
  if (pKeyboard->WasKeyPressed("NumPadEnter") || pKeyboard->WasKeyPressed("Return")) {
    Finish();
  } else if (pKeyboard->WasKeyPressed("Escape")) {
    Cancel();
  }
  // Finish or Cancel may just have ended the edit.
  if (m_State == kState_Editing) RequestLayout();
  // Typing and editing keys take the front end out of pointer mode.
  if (bTaken || bDelete || bBackspace || bLeft || bRight) SetPointerMode(false);
}

void TextEditItemImpl::EndEditing(int32_t iEndState, int32_t iType) {
  // A field that is always editing keeps its hold on the focus.
  if (!m_bAlwaysEditing) SetFlags(0, kBaseFlag_KeepFocus);
  const State eRest = m_bActive ? kState_Focused : kState_Idle;
  if (eRest != m_State) {
    m_State = eRest;
    SetFlags(kBaseFlag_Rebuild, 0);
  }
  m_bCaretShown = false;
  m_bCaretChanged = false;
  if (m_pCaretInstance) m_pCaretInstance->SetVisible(false);
  m_State = static_cast<State>(iEndState);
  // Raised last, when the state is set and the caret hidden, so that a listener may start a new
  // edit.
  Notify(iType, m_User);
}

// Leaves the field idle, and FrameStep starts an edit from typing only in the focused state, so
// more typing alone does not reopen it.
void TextEditItemImpl::Finish() { EndEditing(kState_Idle, kEvent_EditFinished); }

// The text stays as edited; a listener that wants the earlier text back must set it. The field is
// left focused, so the next typed character starts a new edit.
void TextEditItemImpl::Cancel() { EndEditing(kState_Focused, kEvent_EditCancelled); }

void TextEditItemImpl::SetEditing(bool bEdit) {
  const State eOld = m_State;
  // An item about to be removed cannot enter editing, whatever was asked for.
  if (!bEdit || AreAnyFlags(kBaseFlag_KillPending)) {
    if (!m_bAlwaysEditing) SetFlags(0, kBaseFlag_KeepFocus);
    m_State = m_bActive ? kState_Focused : kState_Idle;
  } else {
    if (!m_bAlwaysEditing) SetFlags(kBaseFlag_KeepFocus, 0);
    m_State = kState_Editing;
  }
  // The stop query can lead here on each layout step, so an unchanged state must not ask for a
  // rebuild. No event is raised on this path, unlike StartEditing and EndEditing.
  if (m_State != eOld) {
    SetFlags(kBaseFlag_Rebuild, 0);
    if (m_State != kState_Editing) {
      m_bCaretShown = false;
      if (m_pCaretInstance) m_pCaretInstance->SetVisible(false);
    }
  }
}

}  // namespace Gui
