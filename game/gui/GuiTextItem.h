// Gui::TextItemImpl: a single-line text label (font, text, size,
// alignment, colours), drawn through an engine text instance of its font
// in the current drawing mode.
//
// Setters ask for a rebuild of the drawn text only when something changed;
// the instance is made again at the next Prepare after a rebuild request.
// A text a little too wide for the item (up to 1.5 times) is shrunk to
// fit; a wider one keeps its size and scrolls, one step per layout pass.
// Colours can fade in from a start colour over a time (the GUI's
// millisecond clock); flag 0x80 draws colour 1 over colour 2, flag 0x40
// colours every glyph in colour 3.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiColour.h"
#include "game/gui/GuiPlacement.h"
#include "qeb/xbase/QebPtr.h"

class XResourceInstance;
class XTextInstance;

namespace Gui {

class TextItemImpl : public BaseItemImpl {
  GUI_DECLARE_TYPE(TextItemImpl, BaseItemImpl)

 public:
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
  static constexpr uint32_t kTextFlag_GlyphColours = 0x00000040u;
  static constexpr uint32_t kTextFlag_TwoColours = 0x00000080u;
  // A drawn text wider than the item by a ratio below this is shrunk to fit.
  static constexpr float kMaxFitRatio = 1.5f;
  // Drawn width = measured width x font size x this.
  static constexpr float kDrawnWidthFactor = 1.05f;

  // After the common header: font name (length and bytes), text key, font
  // size byte, three colours, alignment hash.
  explicit TextItemImpl(Data* pReader);
  ~TextItemImpl() override;
  static BaseItemImpl* Factory(Data* pReader);

  bool HandleEvent(BaseEventImpl* pEvent) override;
  void Prepare() override;
  int32_t Submit(int32_t iOrder, const Placement& placement) override;
  void ReleaseResources() override;

  // Each sets kBaseFlag_Rebuild only when the value changes.
  void SetText(const Text& text);
  void SetFontSize(float fSize);
  void SetAlignment(Alignment eAlignment);
  void SetAlignLeft() { SetAlignment(kAlign_Left); }
  void SetAlignCentre() { SetAlignment(kAlign_Centre); }
  void SetAlignRight() { SetAlignment(kAlign_Right); }
  void SetFont(const Text& font) { m_Font = font; }
  // One colour (two-colour drawing off), or colour 1 over colour 2; given
  // to the text instance at once when there is one.
  void SetColour(const Colour& colour);
  void SetColours(const Colour& top, const Colour& bottom);
  void SetGlyphColour(const Colour& colour);
  // Fades from the colour to the item's colours over the time (ms).
  void StartFade(const Colour& from, uint32_t uDuration);

  const Text& GetText() const { return m_Text; }
  const Text& GetFont() const { return m_Font; }
  float GetFontSize() const { return m_FontSize; }
  Alignment GetAlignment() const { return m_Alignment; }
  Colour GetColour1() const { return m_Colours[0]; }
  Colour GetColour2() const { return m_Colours[1]; }
  Colour GetColour3() const { return m_Colours[2]; }
  // The colour the text instance was last given (mid-fade while fading).
  Colour GetShownColour() const { return m_ShownColour; }
  bool IsFading() const { return m_FadeDuration != 0; }
  float GetFitScale() const { return m_FitScale; }
  // -1 while the text is not scrolling.
  float GetScrollPosition() const { return m_ScrollPosition; }
  float GetVisibleRatio() const { return m_VisibleRatio; }
  const Placement& GetAlignmentOffset() const { return m_AlignmentOffset; }
  XTextInstance* GetTextInstance() const;
  // Text instances made by every text item so far (drawing counters).
  static uint32_t GetInstancesBuilt();

 private:
  // The fade's colour now, or the item's colours once it is over.
  void ApplyFade();
  void ApplyShownColours(const Colour& top, const Colour& bottom);

  Text m_Font;
  Text m_Text;
  float m_FontSize = 15.0f;
  float m_FitScale = 1.0f;
  Colour m_Colours[3];
  QebPtr<XResourceInstance> m_ResText;
  float m_ScrollPosition = 0.0f;
  float m_VisibleRatio = 0.0f;
  Alignment m_Alignment = kAlign_Centre;
  Placement m_AlignmentOffset;
  Colour m_FadeStart;
  uint64_t m_FadeStartTime = 0;
  uint32_t m_FadeDuration = 0;
  Colour m_ShownColour;
};

class TextItem : public ItemHandle<TextItemImpl> {
 public:
  using ItemHandle::ItemHandle;
  void SetText(const Text& text) {
    if (Get()) Get()->SetText(text);
  }
  void SetFontSize(float fSize) {
    if (Get()) Get()->SetFontSize(fSize);
  }
  void SetFont(const Text& font) {
    if (Get()) Get()->SetFont(font);
  }
  void SetColour(const Colour& colour) {
    if (Get()) Get()->SetColour(colour);
  }
  void SetColours(const Colour& top, const Colour& bottom) {
    if (Get()) Get()->SetColours(top, bottom);
  }
  void SetGlyphColour(const Colour& colour) {
    if (Get()) Get()->SetGlyphColour(colour);
  }
  void StartFade(const Colour& from, uint32_t uDuration) {
    if (Get()) Get()->StartFade(from, uDuration);
  }
  void SetAlignLeft() {
    if (Get()) Get()->SetAlignLeft();
  }
  void SetAlignCentre() {
    if (Get()) Get()->SetAlignCentre();
  }
  void SetAlignRight() {
    if (Get()) Get()->SetAlignRight();
  }
  Text GetText() const { return Get() ? Get()->GetText() : Text(); }
  float GetFontSize() const { return Get() ? Get()->GetFontSize() : 0.0f; }
};

}  // namespace Gui
