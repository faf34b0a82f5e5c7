// Helpers of the flow tests: GUI data records written the way the data
// tool writes them, and a book's atoms as text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/gui/GuiData.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiFlowBook.h"
#include "game/gui/GuiFlowItem.h"
#include "game/gui/GuiFlowView.h"
#include "game/gui/GuiFontDescriptor.h"
#include "game/gui/GuiFoundation.h"

namespace flowtest {

// One record: its key (the hash of its name), then its fields.
struct Record {
  std::string strName;
  Gui::DescriptionWriter fields{false};
  explicit Record(const char* pszName) : strName(pszName) { fields.HashField(Gui::Hash(pszName)); }
};

inline Record PageRecord(const char* pszName, uint32_t uAlign, uint8_t ParaGap) {
  Record r(pszName);
  r.fields.U32(uAlign);
  r.fields.U8(ParaGap);
  return r;
}

inline Record ParaRecord(const char* pszName, uint32_t uAlign, uint8_t LineGap) {
  Record r(pszName);
  r.fields.U32(uAlign);
  r.fields.U8(LineGap);
  r.fields.U8(0);
  return r;
}

inline Record FontRecord(const char* pszName, const char* pszFont, float fSize, uint8_t Min, uint8_t Normal,
                         uint8_t Max) {
  Record r(pszName);
  r.fields.U32(static_cast<uint32_t>(std::strlen(pszFont)));
  r.fields.Raw(pszFont, static_cast<uint32_t>(std::strlen(pszFont)));
  r.fields.Float(fSize);
  const uint8_t aArgb[4] = {0xFF, 0x10, 0x20, 0x30};
  r.fields.Raw(aArgb, 4);
  r.fields.U8(Min);
  r.fields.U8(Normal);
  r.fields.U8(Max);
  return r;
}

// A record building a plain item of that size.
inline Record ItemRecord(const char* pszName, float fWidth, float fHeight, Gui::Hash Factory) {
  Record r(pszName);
  r.fields.HashField(Factory);
  r.fields.U32(0);  // handler
  Gui::DescriptionWriter item(false);
  item.ItemHeader(Gui::Hash(""), Gui::Hash(""), Gui::Hash(pszName), 0x3, 0xFF, 0xFF, fWidth, fHeight,
                  Gui::Hash(""));
  // The header's factory and handler ids are the record's: skip them.
  r.fields.Raw(item.Bytes().data() + 8, static_cast<uint32_t>(item.Bytes().size() - 8));
  return r;
}

// Loads the records (and any extra blocks) as the GUI data library.
inline void LoadRecords(const std::vector<Record>& records,
                        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks = {}) {
  Gui::FoundationInit();
  for (const Record& r : records) blocks.emplace_back(Gui::Hash(r.strName.c_str()).Value(), r.fields.Bytes());
  std::vector<uint8_t> file;
  std::string strWhy;
  ASSERT_TRUE(Gui::WriteDataFile(blocks, 0, false, file, strWhy)) << strWhy;
  ASSERT_TRUE(Gui::DataLib::LoadImage(file.data(), static_cast<uint32_t>(file.size()), "flow test"));
}

// DejaVu Sans (units per em 2048) entered as the font of that name; false
// when the face is not installed.
inline bool RegisterDejaVu(const char* pszName) {
  std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Gui::FontDescriptor::Register(Gui::FontDescriptor::FromBytes(pszName, std::move(bytes))) != nullptr;
}

// The atoms from the first: S space, W(text) word, P page, A para, F(name)
// font, I item.
inline std::string Atoms(const Gui::FlowBook& book) {
  std::string out;
  for (const Gui::FlowAtom* p = book.GetFirst(); p; p = p->pNext) {
    switch (p->Kind) {
      case Gui::kAtom_Space:
        out += "S";
        break;
      case Gui::kAtom_Word: {
        const auto* w = static_cast<const Gui::FlowWordAtom*>(p);
        out += "W(" + std::string(w->pBegin, w->pEnd) + ")";
        break;
      }
      case Gui::kAtom_Page:
        out += "P";
        break;
      case Gui::kAtom_Para:
        out += "A";
        break;
      case Gui::kAtom_Font:
        out += std::string("F(") + static_cast<const Gui::FlowFontAtom*>(p)->pszName + ")";
        break;
      case Gui::kAtom_Item:
        out += "I";
        break;
      default:
        out += "?";
        break;
    }
  }
  return out;
}

// The words of a flow's page on show as "text@x,y" separated by blanks;
// "<none>" when no page is on show.
inline std::string ShownWords(const Gui::FlowItemImpl& flow) {
  const Gui::FlowLeaf* pLeaf = flow.GetShownPage();
  if (pLeaf == nullptr) return "<none>";
  std::string out;
  for (const Gui::FlowAtom* p = pLeaf->pFirst; p && p != pLeaf->pEnd; p = p->pNext) {
    if (p->Kind != Gui::kAtom_Word) continue;
    const auto* w = static_cast<const Gui::FlowWordAtom*>(p);
    char sz[96];
    std::snprintf(sz, sizeof(sz), "%s%.*s@%g,%g", out.empty() ? "" : " ",
                  static_cast<int>(w->pEnd - w->pBegin), w->pBegin, w->x, w->y);
    out += sz;
  }
  return out;
}

}  // namespace flowtest
