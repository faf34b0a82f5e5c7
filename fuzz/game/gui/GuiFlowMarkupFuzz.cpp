// Flow markup: any text is cut into atoms and laid out, or the layout
// fails; never a crash, a hang or a read outside the text. The first two
// bytes choose the flow's width and height, the rest is the text. The GUI
// data holds the standard records, a font, a paragraph and a page record
// and an item record, so named tags find something.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiFlowBook.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiFlowLayout.h"
#include "game/gui/GuiFlowParser.h"
#include "game/gui/GuiFlowView.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiTypeLib.h"

namespace {

// Builds one in-memory GUI data image per process, then runs each input through the flow pipeline
// against it. The parser turns the text into a linked list of atoms in a book, the harness fills
// in word and item sizes itself, and the layout places the measured atoms on the pages of a view.
// Sizes must be set between parsing and layout. The checks abort on word ranges outside the text
// and on malformed pages.
std::vector<uint8_t> GuiFlowMarkupFuzzRecord(const char* pszName, const std::vector<uint8_t>& fields) {
  Gui::DescriptionWriter w(false);
  w.HashField(Gui::Hash(pszName));
  w.Raw(fields.data(), static_cast<uint32_t>(fields.size()));
  return w.Bytes();
}

void GuiFlowMarkupFuzzStart() {
  Gui::FoundationInit();
  Gui::TypeLibAdd(Gui::BaseItemImpl::g_TypeId, &Gui::BaseItemImpl::Factory);
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks;
  auto Add = [&blocks](const char* pszName, const Gui::DescriptionWriter& fields) {
    blocks.emplace_back(Gui::Hash(pszName).Value(), GuiFlowMarkupFuzzRecord(pszName, fields.Bytes()));
  };
  Gui::DescriptionWriter page(false);
  page.U32(3);
  page.U8(6);
  Add("StdPage", page);
  Add("P1", page);
  Gui::DescriptionWriter para(false);
  para.U32(12);
  para.U8(2);
  para.U8(0);
  Add("StdPara", para);
  Add("A1", para);
  // The first letter of the name picks the size: Big gets 24 and StdFont gets 12, so markup that
  // switches fonts changes the measured widths.
  for (const char* pszFont : {"StdFont", "Big"}) {
    Gui::DescriptionWriter font(false);
    font.U32(4);
    font.Raw("Sans", 4);
    font.Float(pszFont[0] == 'B' ? 24.0f : 12.0f);
    font.Raw("\xFF\x01\x02\x03", 4);
    font.U8(2);
    font.U8(4);
    font.U8(9);
    Add(pszFont, font);
  }
  Gui::DescriptionWriter item(false);
  item.HashField(Gui::BaseItemImpl::g_TypeId);
  item.U32(0);
  item.HashField(Gui::Hash("Logo"));
  item.U32(1);
  item.U8(0xFF);
  item.U8(0xFF);
  item.Float(20.0f);
  item.Float(16.0f);
  item.U32(0);
  Add("Logo", item);
  std::vector<uint8_t> file;
  std::string strWhy;
  // Without this image named tags would find no records, so a failed setup stops the run at once.
  if (!Gui::WriteDataFile(blocks, 0, false, file, strWhy) ||
      !Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "fuzz"))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize < 2 || uSize > 8192) return 0;
  // The comma expression runs the setup on the first accepted input only; later inputs reuse the
  // loaded image.
  static const bool s_bStarted = (GuiFlowMarkupFuzzStart(), true);
  (void)s_bStarted;
  const float fWidth = static_cast<float>(pData[0]) * 2.0f;
  const float fHeight = static_cast<float>(pData[1]);
  const std::string text(reinterpret_cast<const char*>(pData + 2), uSize - 2);
  const char* pszText = text.c_str();
  // The text ends at its first zero byte, which may come before the end of the input, so word
  // ranges are checked against this shorter end.
  const char* pszEnd = pszText + std::strlen(pszText);

  Gui::FlowBook book;
  if (!Gui::FlowParser::Parse(book, pszText)) return 0;
  // Words measure 6 units a byte at the font's size / 12.
  float fScale = 1.0f;
  // A font atom's scale holds for the words after it until the next font atom. At size 24 the
  // scale is 2, so a three-byte word becomes 36 wide and 24 high.
  for (Gui::FlowAtom* p = book.GetFirst(); p; p = p->pNext) {
    if (p->Kind == Gui::kAtom_Font) fScale = static_cast<Gui::FlowFontAtom*>(p)->fSize / 12.0f;
    if (p->Kind == Gui::kAtom_Item) {
      auto* pItem = static_cast<Gui::FlowItemAtom*>(p);
      pItem->fWidth = pItem->pItem->GetSize().x;
      pItem->fHeight = pItem->pItem->GetSize().y;
    }
    if (p->Kind != Gui::kAtom_Word) continue;
    auto* w = static_cast<Gui::FlowWordAtom*>(p);
    // Empty words are rejected too, so the width computed below is above zero for a positive
    // scale.
    if (w->pBegin < pszText || w->pEnd > pszEnd || w->pBegin >= w->pEnd) std::abort();
    w->fWidth = static_cast<float>(w->pEnd - w->pBegin) * 6.0f * fScale;
    w->fHeight = 12.0f * fScale;
  }
  Gui::FlowLayout layout(book, fWidth, fHeight);
  Gui::FlowView view;
  if (layout.Run(view)) {
    for (int32_t i = 0; i < view.GetPageCount(); ++i) {
      const Gui::FlowLeaf* pLeaf = view.GetPage(i);
      if (pLeaf == nullptr || pLeaf->Kind != Gui::kAtom_Leaf) std::abort();
      // A leaf's atoms run from pFirst up to but not including pEnd; a null link also ends the
      // walk.
      for (const Gui::FlowAtom* p = pLeaf->pFirst; p && p != pLeaf->pEnd; p = p->pNext)
        if (p->Kind == Gui::kAtom_Word && static_cast<const Gui::FlowWordAtom*>(p)->y < -0.01f) std::abort();
    }
  }
  (void)Gui::StripFlowMarkup(Gui::Text(pszText));
  return 0;
}
