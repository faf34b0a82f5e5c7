// cVI2_2DTextEntry: the front end's one-line text field (player and team
// names, chat lines). It shows a text from its data binding over a
// background of its style's "NotFocused" or "Focused" state; accepted, it
// takes the keyboard through its own key reader: typed characters go in at
// the caret, the caret moves with Left, Right, Home and End, Backspace and
// Delete remove a character, Return commits (the field's data callback
// receives the text) and Escape throws the edit away. While any entry
// edits, g_bTextEntryActive keeps the navigation from taking the keys.
//
// The text is always valid UTF-8: a text from data or the keyboard has its
// broken sequences replaced and typed control characters dropped. The caret
// moves by whole characters; the limit counts bytes. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/ui/cVI2_2DP.h"

class FM_Font;
class cRM_Texture;
class cVI2_KeyReader;
struct cVI2_StyleState;

class cVI2_2DTextEntry : public cVI2_2DP {
 public:
  static constexpr float kDefaultWidth = 200.0f;
  static constexpr float kDefaultHeight = 30.0f;
  static constexpr uint32_t kDefaultLimit = 50;
  static constexpr float kBlinkSeconds = 0.75f;
  static constexpr const char* kStateNames[2] = {"NotFocused", "Focused"};

  cVI2_2DTextEntry();
  ~cVI2_2DTextEntry() override;
  cVI2_2DTextEntry(const cVI2_2DTextEntry&) = delete;
  cVI2_2DTextEntry& operator=(const cVI2_2DTextEntry&) = delete;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_TEXT_ENTRY; }
  void Reset() override;
  // The base update, then the edit step.
  void UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                       const cVI2_ColourSet& parentColours, float fValue1, float fValue2,
                       bool bRecurse) override;
  void Render() override;
  bool OnFocus() override;
  bool OnFocusLost() override;
  // Press: the click sound. Release: editing begins. Not while an input is
  // intercepted for a commit.
  bool OnAccept(bool bPressed, int32_t iUser) override;
  // Back on release while still editing: editing ends without a commit.
  bool OnInputAction12(bool bPressed) override;
  bool OnPointerAccept(float fX, float fY, bool bPressed) override;
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  // The text, never null (empty text included).
  uint8_t* GetByteValue() override;
  // The text from data, the caret at its end, not scrolled.
  void SetTitleText(const char* pszText, bool bUtf8) override;
  bool IsActivated() const override { return m_bSetGet; }
  void AfterRefresh() override { m_bSetGet = false; }
  void SetActivated(bool b) override { m_bSetGet = b; }

  void BeginEdit();
  // The player's start of an edit: the text is read from the item's data
  // first (when it is bound to a field), so the edit starts from the value
  // as it stands now, not as the entry last showed it.
  void BeginEditFromData();
  // Commits and ends editing (when editing).
  void EndEdit();
  // The press elsewhere of the scene: a chat-style entry stops editing
  // without a commit, any other ends its edit.
  void EndEditFromScene();
  // When editing: the text to the data callback through a refresh, the
  // item activated. The click sound in any case.
  void Commit();
  // A different text is taken (made valid UTF-8) and the item redrawn.
  void SetText(const char* pszText, bool bUtf8);
  // The background's style states and pictures; true at once unless the
  // style is pending (dirty bit 7), false while any is missing.
  bool ResolveStyle();

  // One edit step's cases, as the keys ask for them.
  void Insert(const char* pszTyped);
  void Backspace();
  void Delete();
  void CaretLeft();
  void CaretRight();

  const std::string& GetText() const { return m_Text; }
  FM_Font* GetFont() const { return m_pFont; }
  void SetFont(FM_Font* pFont) { m_pFont = pFont; }
  cVI2_KeyReader* GetKeyReader() const { return m_pKeys.get(); }
  // The reader to read from (owned); null gives a silent one.
  void SetKeyReader(std::unique_ptr<cVI2_KeyReader> pKeys);
  bool IsEditing() const { return m_bEditing; }
  bool IsCaretVisible() const { return m_bCaretVisible; }
  int32_t GetCursor() const { return m_iCursor; }
  // The text's length in characters.
  int32_t GetLength() const { return m_iLength; }
  int32_t GetFocusState() const { return m_iFocusState; }
  float GetScrollOffset() const { return m_fScrollOffset; }
  float GetNextToggle() const { return m_fNextToggle; }
  // Where the caret is drawn: left edge, the characters before it, the
  // inset and the scroll.
  float GetCaretX();

  // The caret's clock in seconds (the process time unless another is
  // given; null gives it back).
  using Clock = float (*)();
  static void SetClock(Clock pfnClock);
  static float Now();

  bool m_bSetGet = false;
  bool m_bChatBoxStyle = false;
  uint32_t m_uCharacterLimit = kDefaultLimit;
  float m_fTextOffset = 0.0f;

 private:
  void ResetEntry();
  void SetEditing(bool bEditing);
  // The byte offset of the character n.
  size_t ByteOffset(int32_t iChar) const;
  float LeftEdge() const;
  float RightEdge() const;
  // The width of the text's first n characters, or of the character n.
  float WidthOfFirst(int32_t iChars);
  float WidthOfChar(int32_t iChar);
  void DrawCaret(int32_t iLayer);
  void DrawBackground();
  void DrawText(int32_t iLayer);

  std::string m_Text;
  int32_t m_iLength = 0;
  FM_Font* m_pFont = nullptr;  // not owned
  std::unique_ptr<cVI2_KeyReader> m_pKeys;
  bool m_bEditing = false;
  bool m_bCaretVisible = false;
  int32_t m_iCursor = 0;
  int32_t m_iFocusState = 0;
  cRM_Texture* m_apTextures[2] = {nullptr, nullptr};    // not owned
  cVI2_StyleState* m_apStates[2] = {nullptr, nullptr};  // not owned
  float m_fNextToggle = 0.0f;
  float m_fScrollOffset = 0.0f;
};
