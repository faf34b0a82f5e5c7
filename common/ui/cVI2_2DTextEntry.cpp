/*
 * Runs a one-line text field as a small editor driven from the scene's update. Accept or pointer
 * input reads the bound data and sets the editing state; from then on UpdateTransform polls the
 * key reader and handles at most one edit action per call. The edit steps keep m_Text, m_iLength
 * and m_iCursor in agreement and adjust m_fScrollOffset so that the caret stays inside the box.
 * Commit pushes the text out through the data refresh, and must run while the entry is still
 * editing. Render draws caret, background and text from that same state.
 */
#include "common/ui/cVI2_2DTextEntry.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_KeyReader.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_Style.h"
#include "common/ui/cVI2_StyleGuide.h"
#include "common/ui/cVI2_StyleState.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace cVI2_2DTextEntryDetail {

// One clock serves all entries; null means the process time.
cVI2_2DTextEntry::Clock s_pfnClock = nullptr;

// Writes one code point in one to four bytes. U+20AC, for example, takes the three-byte case and
// gives E2 82 AC. Surrogate values must not come in here; CleanText has joined or replaced them
// before it calls.
void AppendUtf8(uint32_t uCode, std::string& rOut) {
  if (uCode < 0x80) {
    rOut += static_cast<char>(uCode);
  } else if (uCode < 0x800) {
    rOut += static_cast<char>(0xC0 | (uCode >> 6));
    rOut += static_cast<char>(0x80 | (uCode & 0x3F));
  } else if (uCode < 0x10000) {
    rOut += static_cast<char>(0xE0 | (uCode >> 12));
    rOut += static_cast<char>(0x80 | ((uCode >> 6) & 0x3F));
    rOut += static_cast<char>(0x80 | (uCode & 0x3F));
  } else {
    rOut += static_cast<char>(0xF0 | (uCode >> 18));
    rOut += static_cast<char>(0x80 | ((uCode >> 12) & 0x3F));
    rOut += static_cast<char>(0x80 | ((uCode >> 6) & 0x3F));
    rOut += static_cast<char>(0x80 | (uCode & 0x3F));
  }
}

// A text as valid UTF-8: decoded as the fonts decode it (broken sequences
// become U+FFFD; without bUtf8 one character a byte), then encoded again.
// Typed text also loses its control characters: the keyboard's own keys
// (Backspace, Return ...) are read by name.
std::string CleanText(const char* pszText, bool bUtf8, bool bTyped) {
  std::u16string strWide;
  FM_Font::ToWide(pszText, bUtf8, strWide);
  std::string strOut;
  strOut.reserve(strWide.size());
  for (size_t i = 0; i < strWide.size(); ++i) {
    uint32_t uCode = strWide[i];
    if (uCode >= 0xD800 && uCode <= 0xDBFF && i + 1 < strWide.size() && strWide[i + 1] >= 0xDC00 &&
        strWide[i + 1] <= 0xDFFF) {
      // A surrogate pair becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600. The extra step of i skips the second half, which would otherwise be taken as a
      // lone surrogate and replaced.
      uCode = 0x10000 + ((uCode - 0xD800) << 10) + (strWide[i + 1] - 0xDC00u);
      ++i;
    } else if (uCode >= 0xD800 && uCode <= 0xDFFF) {
      uCode = 0xFFFD;
    }
    if (bTyped && (uCode < 0x20 || uCode == 0x7F)) continue;
    AppendUtf8(uCode, strOut);
  }
  return strOut;
}

// Characters of a valid UTF-8 text: every byte that is no continuation
// byte starts one.
int32_t CountCharacters(const std::string& s) {
  int32_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// UpdateTransform picks these names by index, so their order must not change without changing the
// indices there.
const char* const kKeys[] = {"Backspace", "Left", "Right", "Home", "End", "Delete", "Return", "Escape"};

}  // namespace cVI2_2DTextEntryDetail

using namespace cVI2_2DTextEntryDetail;

void cVI2_2DTextEntry::SetClock(Clock pfnClock) { s_pfnClock = pfnClock; }

float cVI2_2DTextEntry::Now() { return s_pfnClock ? s_pfnClock() : QebGetTimeSeconds(); }

// The key reader is made before the reset, and ResetEntry does not touch it, so a reader set later
// also survives a Reset.
cVI2_2DTextEntry::cVI2_2DTextEntry() : m_pKeys(cVI2_KeyReader::Create()) { cVI2_2DTextEntry::Reset(); }

// Deleting an entry in the middle of an edit must still clear g_bTextEntryActive, or the
// navigation would stay without its keys.
cVI2_2DTextEntry::~cVI2_2DTextEntry() { ResetEntry(); }

void cVI2_2DTextEntry::ResetEntry() {
  // An entry that stops editing this way gives the keys back to the
  // navigation.
  if (m_bEditing) g_bTextEntryActive = false;
  m_bSetGet = false;
  m_Text.clear();
  m_iLength = 0;
  m_pFont = nullptr;
  m_bEditing = false;
  m_bCaretVisible = false;
  m_bChatBoxStyle = false;
  m_iCursor = 0;
  m_uCharacterLimit = kDefaultLimit;
  m_iFocusState = 0;
  for (int i = 0; i < 2; ++i) {
    m_apTextures[i] = nullptr;
    m_apStates[i] = nullptr;
  }
  m_fTextOffset = 0.0f;
  m_fNextToggle = 0.0f;
  m_fScrollOffset = 0.0f;
}

void cVI2_2DTextEntry::Reset() {
  ResetEntry();
  cVI2_2DP::Reset();
  // The default size is applied after the base reset, so that it is what holds at the end.
  if (m_Rect[2] != kDefaultWidth) SetWidth(kDefaultWidth);
  if (m_Rect[3] != kDefaultHeight) SetHeight(kDefaultHeight);
}

XIDBase* cVI2_2DTextEntry::Clone() const {
  auto* pItem = new cVI2_2DTextEntry();
  QEB_ASSERT(pItem && "clone");
  // Base part first, then the entry's own fields. The copy keeps the key reader its constructor
  // made, and shares the font, textures and style states, which neither entry owns.
  pItem->CopyFrom(*this);
  pItem->m_bSetGet = m_bSetGet;
  pItem->m_Text = m_Text;
  pItem->m_iLength = m_iLength;
  pItem->m_pFont = m_pFont;
  // A copy does not edit: only one entry has the keyboard.
  pItem->m_bCaretVisible = m_bCaretVisible;
  pItem->m_bChatBoxStyle = m_bChatBoxStyle;
  pItem->m_iCursor = m_iCursor;
  pItem->m_uCharacterLimit = m_uCharacterLimit;
  pItem->m_iFocusState = m_iFocusState;
  for (int i = 0; i < 2; ++i) {
    pItem->m_apTextures[i] = m_apTextures[i];
    pItem->m_apStates[i] = m_apStates[i];
  }
  pItem->m_fTextOffset = m_fTextOffset;
  pItem->m_fNextToggle = m_fNextToggle;
  pItem->m_fScrollOffset = m_fScrollOffset;
  return pItem;
}

void cVI2_2DTextEntry::SetKeyReader(std::unique_ptr<cVI2_KeyReader> pKeys) {
  // m_pKeys is never null after this, which UpdateTransform needs because it dereferences it
  // without a check.
  m_pKeys = pKeys ? std::move(pKeys) : std::make_unique<cVI2_KeyReader>();
}

// ---------------------------------------------------------------- text

void cVI2_2DTextEntry::SetText(const char* pszText, bool bUtf8) {
  std::string strText = CleanText(pszText, bUtf8, false);
  // The comparison is made with the cleaned text, so setting the same value again costs no redraw.
  // A shorter text pulls the caret back to its end: with the caret at 8, a text of 5 characters
  // puts it at 5.
  if (strText != m_Text) {
    m_Text = std::move(strText);
    m_iLength = CountCharacters(m_Text);
    if (m_iCursor > m_iLength) m_iCursor = m_iLength;
    MarkDirty(kDirtyAppearance);
  }
  // The text is UTF-8 from here on, whatever it was given as.
  WriteFlag(kFlagItem25, true);
}

void cVI2_2DTextEntry::SetTitleText(const char* pszText, bool bUtf8) {
  SetText(pszText, bUtf8);
  m_iCursor = m_iLength;
  m_fScrollOffset = 0.0f;
}

uint8_t* cVI2_2DTextEntry::GetByteValue() {
  // This is the buffer of m_Text itself, so the pointer holds only until the text next changes.
  return reinterpret_cast<uint8_t*>(const_cast<char*>(m_Text.c_str()));
}

// Counts lead bytes up to the wanted character. In "aéb" (bytes 61 C3 A9 62) character 1 starts at
// byte 1 and character 2 at byte 3. Any index at or past the length gives the byte size, so
// callers may ask for the end of the last character with iChar + 1.
size_t cVI2_2DTextEntry::ByteOffset(int32_t iChar) const {
  size_t i = 0;
  for (int32_t n = 0; i < m_Text.size(); ++i) {
    if ((static_cast<unsigned char>(m_Text[i]) & 0xC0) != 0x80) {
      if (n == iChar) return i;
      ++n;
    }
  }
  return m_Text.size();
}

// The world position is the middle of the box: at x 0 with a width of 200 the edges are -100 and
// 100.
float cVI2_2DTextEntry::LeftEdge() const { return m_WorldMatrix.m41 - m_Rect[2] / 2.0f; }

float cVI2_2DTextEntry::RightEdge() const { return m_WorldMatrix.m41 + m_Rect[2] / 2.0f; }

float cVI2_2DTextEntry::WidthOfFirst(int32_t iChars) {
  if (!m_pFont || iChars <= 0) return 0.0f;
  // The leading text is measured as one string, so the caret follows the font's own width for it.
  // Without a font all widths are 0.
  return static_cast<float>(m_pFont->GetTextWidth(m_Text.substr(0, ByteOffset(iChars)).c_str(), true));
}

float cVI2_2DTextEntry::WidthOfChar(int32_t iChar) {
  if (!m_pFont) return 0.0f;
  const size_t uStart = ByteOffset(iChar);
  return static_cast<float>(
      m_pFont->GetTextWidth(m_Text.substr(uStart, ByteOffset(iChar + 1) - uStart).c_str(), true));
}

float cVI2_2DTextEntry::GetCaretX() {
  // With a left edge of -100, 40 of text before the caret, an inset of 5 and no scroll, the caret
  // stands at -55. DrawText shifts the text by the same inset and scroll, so the two must change
  // together.
  return LeftEdge() + WidthOfFirst(m_iCursor) + m_fTextOffset + m_fScrollOffset;
}

// ---------------------------------------------------------------- editing

void cVI2_2DTextEntry::SetEditing(bool bEditing) {
  m_bEditing = bEditing;
  g_bTextEntryActive = bEditing;
}

void cVI2_2DTextEntry::BeginEdit() { SetEditing(true); }

void cVI2_2DTextEntry::BeginEditFromData() {
  // An entry that is already editing is not refreshed, since that would replace what has been
  // typed so far with the value from data.
  if (!m_bEditing) {
    MarkDirty(kDirtyData);
    RefreshData();
  }
  BeginEdit();
}

void cVI2_2DTextEntry::EndEdit() {
  if (!m_bEditing) return;
  // Commit passes the text on only while m_bEditing is set, so it has to come before
  // SetEditing(false).
  Commit();
  SetEditing(false);
}

void cVI2_2DTextEntry::EndEditFromScene() {
  // An entry that is not editing leaves the flag to the one that is.
  if (!m_bEditing) return;
  if (m_bChatBoxStyle)
    SetEditing(false);
  else
    EndEdit();
}

void cVI2_2DTextEntry::Commit() {
  if (m_bEditing) {
    // A group of -1 means that the item has no dirty action to raise.
    if (m_NDSID.m_DirtyActionGroup != -1 && m_pOwnerScene)
      m_pOwnerScene->SetDirtyAction(m_NDSID.m_DirtyActionGroup, this);
    MarkDirty(kDirtyData);
    // Set before the refresh because IsActivated reports this flag; AfterRefresh clears it again.
    m_bSetGet = true;
    RefreshDataAsUserAction();
    m_bDataChanged = 1;
  }
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (p2D && m_SoundName_Clicked.IsNotEmpty()) p2D->PlaySound(m_SoundName_Clicked.c_str());
}

void cVI2_2DTextEntry::Insert(const char* pszTyped) {
  MarkDirty(kDirtyAppearance);
  if (m_Text.size() >= m_uCharacterLimit) return;
  const std::string strTyped = CleanText(pszTyped, true, true);
  if (strTyped.empty()) return;
  // The text and m_iLength are updated before the caret moves: CaretRight stops at m_iLength and
  // measures the new characters in m_Text. Moving one character at a time lets the scroll follow
  // each step.
  m_Text.insert(ByteOffset(m_iCursor), strTyped);
  const int32_t iAdded = CountCharacters(strTyped);
  m_iLength += iAdded;
  for (int32_t i = 0; i < iAdded; ++i) CaretRight();
}

void cVI2_2DTextEntry::Backspace() {
  MarkDirty(kDirtyAppearance);
  if (m_iCursor == 0 || m_Text.empty()) return;
  // The caret steps back while the character is still in the text, because CaretLeft may need its
  // width for the scroll. In "aé" with the caret at 2 it moves to 1, and then bytes 1 and 2 are
  // erased together.
  CaretLeft();
  const size_t uStart = ByteOffset(m_iCursor);
  m_Text.erase(uStart, ByteOffset(m_iCursor + 1) - uStart);
  --m_iLength;
}

void cVI2_2DTextEntry::Delete() {
  MarkDirty(kDirtyAppearance);
  // At the end of the text there is nothing to remove. Elsewhere the caret keeps its index, and
  // the character after it goes with all its bytes.
  if (m_Text.empty() || m_iCursor >= m_iLength) return;
  const size_t uStart = ByteOffset(m_iCursor);
  m_Text.erase(uStart, ByteOffset(m_iCursor + 1) - uStart);
  --m_iLength;
}

// The scroll is 0 or negative, and is raised by the width of the character passed once the caret
// would stand left of the inset. With 30 of text before the caret, a scroll of -36 and a passed
// character 10 wide, the caret is 6 too far left and the scroll becomes -26.
void cVI2_2DTextEntry::CaretLeft() {
  if (m_iCursor <= 0) return;
  --m_iCursor;
  // At the start of the text the scroll is simply dropped, so no rounding from earlier steps can
  // remain.
  if (m_iCursor == 0) {
    m_fScrollOffset = 0.0f;
    return;
  }
  // Never scrolled right of the text's start (a wide character passed
  // after narrow ones would leave a gap before the text).
  if (GetCaretX() < LeftEdge() + m_fTextOffset)
    m_fScrollOffset = std::min(m_fScrollOffset + WidthOfChar(m_iCursor), 0.0f);
}

void cVI2_2DTextEntry::CaretRight() {
  if (m_iCursor >= m_iLength) return;
  ++m_iCursor;
  // With edges at -100 and 100 and an inset of 5, the caret may go as far as 95. If 192 of text
  // lies before it, it would stand at 97, so a last character 8 wide moves the scroll by -8 and
  // the caret to 89.
  if (GetCaretX() > RightEdge() - m_fTextOffset) m_fScrollOffset -= WidthOfChar(m_iCursor - 1);
}

void cVI2_2DTextEntry::UpdateTransform(uint32_t uParentDirty, bool bParentActive,
                                       const XMatrix4f& parentWorld, const cVI2_ColourSet& parentColours,
                                       float fValue1, float fValue2, bool bRecurse) {
  // The edit step comes after the base update because caret moves read m_WorldMatrix through the
  // box edges.
  cVI2_2DP::UpdateTransform(uParentDirty, bParentActive, parentWorld, parentColours, fValue1, fValue2,
                            bRecurse);
  // Covers a focus that went away without OnFocusLost being called, so the focused background does
  // not stay on.
  if (!IsFocused() && m_iFocusState == 1) {
    m_iFocusState = 0;
    MarkDirty(kDirtyAppearance);
  }
  if (!m_bEditing) {
    m_bCaretVisible = false;
    // A toggle time of 0 makes the first step of the next edit show the caret at once.
    m_fNextToggle = 0.0f;
    return;
  }
  const float t = Now();
  // A toggle at 10.0 seconds sets the next one for 10.75. One late update causes one toggle, not
  // several, since the next time is counted from now.
  if (t >= m_fNextToggle) {
    m_bCaretVisible = !m_bCaretVisible;
    m_fNextToggle = t + kBlinkSeconds;
  }
  cVI2_KeyReader& keys = *m_pKeys;
  // The reader is updated only while this entry edits, and before its text and keys are asked for.
  keys.Update();
  const char* pszTyped = keys.TakeText();
  // Typed text comes first, and one case at most runs per update, so a key reported together with
  // text is not acted on in this call.
  if (pszTyped && pszTyped[0]) {
    Insert(pszTyped);
  } else if (keys.WasKeyPressed(kKeys[0])) {
    Backspace();
  } else if (keys.WasKeyPressed(kKeys[1])) {
    CaretLeft();
  } else if (keys.WasKeyPressed(kKeys[2])) {
    CaretRight();
  } else if (keys.WasKeyPressed(kKeys[3])) {
    while (m_iCursor > 0) CaretLeft();
  } else if (keys.WasKeyPressed(kKeys[4])) {
    while (m_iCursor < m_iLength) CaretRight();
  } else if (keys.WasKeyPressed(kKeys[5])) {
    // Return and Escape below are taken on release, the other keys on press. Until the release the
    // entry is still editing, so g_bTextEntryActive holds the navigation off while the key is
    // down.
    Delete();
  } else if (keys.WasKeyReleased(kKeys[6])) {
    Commit();
    // A chat-style entry goes on editing after a commit; any other gives the keyboard back.
    if (!m_bChatBoxStyle) SetEditing(false);
  } else if (keys.WasKeyReleased(kKeys[7])) {
    // The next refresh reads the text from data again.
    MarkDirty(kDirtyData);
    SetEditing(false);
  } else {
    // With no key handled, the blink goes on undisturbed.
    return;
  }
  // After a handled key the caret is shown for a full blink period, so it does not vanish while it
  // is being moved.
  m_bCaretVisible = true;
  m_fNextToggle = t + kBlinkSeconds;
}

// ---------------------------------------------------------------- focus and input

bool cVI2_2DTextEntry::OnFocus() {
  cVI2_2DP::OnFocus();
  // The value 1 selects the second entry of m_apStates and m_apTextures, the "Focused" look.
  m_iFocusState = 1;
  MarkDirty(kDirtyAppearance);
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (p2D && m_SoundName_Highlight.IsNotEmpty()) p2D->PlaySound(m_SoundName_Highlight.c_str());
  return true;
}

bool cVI2_2DTextEntry::OnFocusLost() {
  cVI2_2DP::OnFocusLost();
  m_iFocusState = 0;
  MarkDirty(kDirtyAppearance);
  return true;
}

namespace cVI2_2DTextEntryDetail {
// Whether the input is the player's or a replay of it (not the visual
// feedback of a commit's intercepted input).
bool TakesInput() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  // Without a 2D system the input counts as the player's own.
  const uint32_t uSource = p2D ? p2D->GetInputSystem().GetInputSource() : cVI2_InputSystem::kSourceNormal;
  return uSource == cVI2_InputSystem::kSourceNormal || uSource == cVI2_InputSystem::kSourceReplay;
}
}  // namespace cVI2_2DTextEntryDetail

bool cVI2_2DTextEntry::OnAccept(bool bPressed, int32_t) {
  if (!TakesInput()) return false;
  if (bPressed) {
    cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
    if (p2D && m_SoundName_Clicked.IsNotEmpty()) p2D->PlaySound(m_SoundName_Clicked.c_str());
    return true;
  }
  // The edit begins on release, so the press that accepted the field is over before the key reader
  // is polled.
  BeginEditFromData();
  return true;
}

bool cVI2_2DTextEntry::OnInputAction12(bool bPressed) {
  // A false result tells the caller that there was no edit to end. SetEditing is used rather than
  // EndEdit because EndEdit would commit.
  if (bPressed || !m_bEditing) return false;
  SetEditing(false);
  return true;
}

// The halves are the other way round from OnAccept: the pointer's press starts the edit, and its
// release plays the sound and returns false.
bool cVI2_2DTextEntry::OnPointerAccept(float, float, bool bPressed) {
  if (!TakesInput()) return false;
  if (bPressed) {
    BeginEditFromData();
    return true;
  }
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (p2D && m_SoundName_Clicked.IsNotEmpty()) p2D->PlaySound(m_SoundName_Clicked.c_str());
  return false;
}

// ---------------------------------------------------------------- drawing

bool cVI2_2DTextEntry::ResolveStyle() {
  // The dirty bit is cleared only when both textures were found, so an incomplete style is looked
  // up again at each DrawBackground.
  if (!(m_DirtyFlags & kDirtyItem7)) return true;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D || m_Style.IsEmpty()) return false;
  cVI2_Style* pStyle = p2D->GetStyleGuide().FindStyle(GetType(), m_Style.c_str());
  if (!pStyle) return false;
  cRM_System* pResources = cRM_System::GetInstance();
  for (int i = 0; i < 2; ++i) {
    cVI2_StyleState* pState = pStyle->FindState(kStateNames[i]);
    if (!pState) continue;
    // The state is kept even if its texture is missing, so DrawText can use its font colour while
    // no background is drawn yet.
    m_apStates[i] = pState;
    // The lookup is not limited to textures, so the type of what was found is checked before the
    // cast.
    cRM_Resource* pFound = pResources ? pResources->FindResource(pState->m_Texture, 0) : nullptr;
    m_apTextures[i] = pFound && pFound->GetID().GetType() == cRM_System::kTypeTexture
                          ? static_cast<cRM_Texture*>(pFound)
                          : nullptr;
    if (m_apTextures[i]) m_apTextures[i]->GetAsset();
  }
  // Sound names already set on the item win; the style fills in only empty ones.
  if (m_SoundName_Clicked.IsEmpty()) m_SoundName_Clicked = pStyle->GetSelectSound();
  if (m_SoundName_Highlight.IsEmpty()) m_SoundName_Highlight = pStyle->GetHighlightSound();
  if (!m_apTextures[0] || !m_apTextures[1]) return false;
  ClearDirty(kDirtyItem7);
  return true;
}

void cVI2_2DTextEntry::DrawCaret(int32_t iLayer) {
  if (!m_bEditing || !m_bCaretVisible || !m_pFont) return;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (!pRenderManager) return;
  const float fX = GetCaretX();
  const float fY = m_WorldMatrix.m42 + m_pFont->GetLineHeight() / 2.0f;
  static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  // The bar is 2 wide and starts 1 left of the caret position, cut to a whole number: -54.6 gives
  // -55. Its order is one above m_Layer, which the background and the text use.
  pRenderManager->GetPrimitiveSystem().AddRect(iLayer, std::trunc(fX - 1.0f), fY, 2.0f,
                                               m_pFont->GetLineHeight(), 0.0f, m_Layer + 1, kWhite, 0);
}

void cVI2_2DTextEntry::DrawBackground() {
  // Until the style is complete no background is drawn, whichever state is wanted.
  if (!ResolveStyle()) return;
  cRM_Texture* pTexture = m_apTextures[m_iFocusState == 1 ? 1 : 0];
  if (!pTexture) return;
  XPrimitive* pSub = AddQuadRecord();
  if (!pSub) return;
  FillQuad(*pSub, -1.0f);
  if (!(m_Flags & kFlagUVRect))
    for (int i = 0; i < 4; ++i) pSub->afTexCoords[i] = pTexture->GetTexRect()[i];
  pSub->m_TexID[0] = pTexture->GetTextureName();
  pSub->iOrder = m_Layer;
  FillSaturation(*pSub);
}

void cVI2_2DTextEntry::DrawText(int32_t iLayer) {
  if (m_Text.empty() || !m_pFont) return;
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  QEB_ASSERT(pSystem != nullptr && "pSystem != NULL");
  if (!pSystem) return;
  const float fW = m_Rect[2];
  const float fH = m_Rect[3];
  // Turns the item's rectangle, given by its middle, into coordinates around the middle of the UI,
  // with y turned over. For a 200 by 30 item at 640, 360 in a 1280 by 720 UI, left is -99.625 and
  // top is 15.375.
  const float fLeft = (m_Rect[0] - fW / 2.0f) - pSystem->GetUIWidth() / 2.0f + 0.375f;
  const float fTop = pSystem->GetUIHeight() / 2.0f - (m_Rect[1] - fH / 2.0f) + 0.375f;
  FM_Font& font = *m_pFont;
  // The font is not owned and other items may draw with it, so its placement is set up afresh for
  // each draw.
  font.ResetPlacement();
  if (m_Flags & kFlagUVRect) {
    // The clip rectangle loses the inset on both sides: with an inset of 5, a start of 0 and width
    // of 200 become 5 and 190.
    const float afClip[4] = {m_UVRect[0] + m_fTextOffset, m_UVRect[1], m_UVRect[2] - 2.0f * m_fTextOffset,
                             m_UVRect[3]};
    font.SetRectOption(afClip);
  }
  font.SetAlignment(0);
  font.SetVerticalCentring(1);
  font.SetBox(fLeft, fTop, fLeft + fW, fTop + fH);
  m_FinalColours.MarkStale();
  const cVI2_Colour& c = m_FinalColours.GetCorner(0);
  float afColour[4] = {c.r, c.g, c.b, c.a};
  // A known style state replaces the item's colour completely, alpha included. Stored bytes 255,
  // 0, 128, 64 become red 0, green 0.50, blue 0.25 and alpha 1.
  if (const cVI2_StyleState* pState = m_apStates[m_iFocusState == 1 ? 1 : 0]) {
    // Stored alpha first.
    afColour[0] = pState->m_FontColour[1] / 255.0f;
    afColour[1] = pState->m_FontColour[2] / 255.0f;
    afColour[2] = pState->m_FontColour[3] / 255.0f;
    afColour[3] = pState->m_FontColour[0] / 255.0f;
  }
  float afMatrix[16];
  GetWorldMatrixArray(afMatrix);
  // Element 12 is the x translation, so scrolling moves the whole line without laying it out
  // again.
  afMatrix[12] += m_fTextOffset + m_fScrollOffset;
  font.DrawText(iLayer, m_Layer, afMatrix, m_Text.c_str(), afColour, true);
}

void cVI2_2DTextEntry::Render() {
  // An inactive entry returns before the dirty bit is cleared, so the pending redraw is kept.
  if (!IsActiveWithParents()) return;
  const int32_t iLayer = static_cast<int32_t>(GetRenderLayer());
  DrawCaret(iLayer);
  DrawBackground();
  DrawText(iLayer);
  ClearDirty(kDirtyAppearance);
}

// ---------------------------------------------------------------- file

bool cVI2_2DTextEntry::SaveJSON(Json::Value& value) {
  if (!cVI2_2DP::SaveJSON(value)) return false;
  Json::Value& block = value["text_entry"];
  QEB_ASSERT(GetFont() != nullptr && "GetFont() != NULL");
  // The font is stored by id, with 0 for none. The text and the caret are not written, since they
  // are state of the running entry and not settings.
  block["m_FontID"] = m_pFont ? m_pFont->GetXID().ToU32() : 0u;
  block["m_bSetGet"] = m_bSetGet;
  block["m_uCharacterLimit"] = m_uCharacterLimit;
  block["m_fTextOffset"] = m_fTextOffset;
  block["m_bChatBoxStyle"] = m_bChatBoxStyle;
  return true;
}

bool cVI2_2DTextEntry::LoadJSON(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  if (!cVI2_2DP::LoadJSON(value)) return false;
  const Json::Value& block = Member(value, "text_entry");
  FM_FontManager* pFonts = FM_FontManager::PeekInstance();
  const XID fontID = XID::FromU32(UInt(Member(block, "m_FontID")));
  m_pFont = pFonts && fontID.IsValid() ? pFonts->GetFont(fontID) : nullptr;
  // An id of 0 or one the manager does not know falls back to the default font, so a saved 0 loads
  // as that font.
  if (!m_pFont && pFonts) m_pFont = pFonts->GetDefaultFont();
  QEB_ASSERT(m_pFont != nullptr && "m_pFont != NULL");
  m_bSetGet = Bool(Member(block, "m_bSetGet"));
  const Json::Value& limit = Member(block, "m_uCharacterLimit");
  // A file without a limit gets the default of 50; a stored 0 is taken as it is, and Insert then
  // accepts nothing.
  m_uCharacterLimit = limit.isNull() ? kDefaultLimit : UInt(limit);
  m_fTextOffset = Float(Member(block, "m_fTextOffset"));
  m_bChatBoxStyle = Bool(Member(block, "m_bChatBoxStyle"));
  // The loaded style name may differ from the one resolved before, so the next DrawBackground has
  // to look it up again.
  MarkDirty(kDirtyItem7);
  if (m_pOwnerScene) m_pOwnerScene->MarkNeedsUpdate();
  return true;
}
