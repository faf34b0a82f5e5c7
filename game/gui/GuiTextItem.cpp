#include "game/gui/GuiTextItem.h"

#include "game/gui/GuiData.h"

namespace Gui {

TextItemImpl::TextItemImpl(Data* pReader) : BaseItemImpl(pReader) {
  if (pReader == nullptr) return;
  // A length the block cannot hold is refused before anything is copied.
  if (!m_Font.ReadSizedFromDescription(*pReader)) return;
  m_Text.ReadFromDescription(*pReader);
  m_FontSize = static_cast<float>(pReader->ReadU8());
  for (uint8_t(&colour)[4] : m_Colours) {
    uint8_t aFile[4];
    for (uint8_t& u : aFile) u = pReader->ReadU8();
    // File bytes f0 f1 f2 f3 reach the text instance as f1 f2 f3 f0.
    colour[0] = aFile[1];
    colour[1] = aFile[2];
    colour[2] = aFile[3];
    colour[3] = aFile[0];
  }
  const Hash Align = pReader->ReadHash();
  m_Alignment = Align == Hash("Left") ? kAlign_Left : (Align == Hash("Right") ? kAlign_Right : kAlign_Centre);
}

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
