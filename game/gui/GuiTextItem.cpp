#include "game/gui/GuiTextItem.h"

namespace Gui {

BaseItemImpl* TextItemImpl::Factory(Data* pReader) { return new TextItemImpl(pReader); }

void TextItemImpl::SetText(const Text& text) {
  if (m_Text == text) return;
  m_Text = text;
  SetFlags(kBaseFlag_Rebuild, 0);
}

void TextItemImpl::SetFontSize(float fSize) {
  if (m_FontSize == fSize) return;
  m_FontSize = fSize;
  SetFlags(kBaseFlag_Rebuild, 0);
}

void TextItemImpl::SetAlignment(Alignment eAlignment) {
  if (m_Alignment == eAlignment) return;
  m_Alignment = eAlignment;
  SetFlags(kBaseFlag_Rebuild, 0);
}

}  // namespace Gui
