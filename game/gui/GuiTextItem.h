// Gui::TextItemImpl: a single-line text label (font, text, size,
// alignment, colours). This is its logical side: setters that ask for a
// rebuild of the drawn text only when something changed. The drawing
// (text instance, fit, scroll and fade) belongs to the GUI renderer.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/gui/GuiBaseItem.h"

namespace Gui {

class TextItemImpl : public BaseItemImpl {
  GUI_DECLARE_TYPE(TextItemImpl, BaseItemImpl)

 public:
  enum Alignment : int32_t { kAlign_Left = 0, kAlign_Centre = 1, kAlign_Right = 2 };

  // After the common header: font name (length and bytes), text key, font
  // size byte, three colours, alignment hash.
  explicit TextItemImpl(Data* pReader);
  static BaseItemImpl* Factory(Data* pReader);

  // Each sets kBaseFlag_Rebuild only when the value changes.
  void SetText(const Text& text);
  void SetFontSize(float fSize);
  void SetAlignment(Alignment eAlignment);
  void SetFont(const Text& font) { m_Font = font; }

  const Text& GetText() const { return m_Text; }
  float GetFontSize() const { return m_FontSize; }
  Alignment GetAlignment() const { return m_Alignment; }

 private:
  Text m_Font;
  Text m_Text;
  float m_FontSize = 15.0f;
  Alignment m_Alignment = kAlign_Centre;
  // Bytes as the file gives them, in the order the text instance takes them.
  uint8_t m_Colours[3][4] = {{0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}};
};

class TextItem : public TypedHandle<TextItemImpl> {
 public:
  using TypedHandle::TypedHandle;
  bool IsValid() const { return Get() != nullptr; }
  void SetText(const Text& text) {
    if (Get()) Get()->SetText(text);
  }
  void SetFontSize(float fSize) {
    if (Get()) Get()->SetFontSize(fSize);
  }
  Text GetText() const { return Get() ? Get()->GetText() : Text(); }
};

}  // namespace Gui
