/*
 * Runs the lexer over the markup and appends one atom after another to a book, with a space atom
 * at each end. Tags look up records in the GUI data; words, items and icons first make sure that a
 * page, a paragraph and a font exist, so text without tags gets the defaults. The run remembers
 * the latest page and paragraph atoms as the source for the next copy. A false result stops the
 * run at once and means that the book had no room.
 */
#include "game/gui/GuiFlowParser.h"

#include <string>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFlowBook.h"
#include "game/gui/GuiFlowLexer.h"
#include "game/gui/GuiTypeLib.h"

namespace Gui {

namespace {

// How many item factories are running now. It lives outside the run because a factory may parse a
// flow of its own, with a fresh run, and the depth must count through all of them.
int32_t g_FlowParserNesting = 0;

// The reader of a record (standing after its key), or false.
bool FlowParserOpen(Data& rData, const std::string& strName) {
  if (!rData.Open(Hash(strName.c_str()))) return false;
  rData.ReadU32();  // the record's key
  return true;
}

bool FlowParserOpen(Data& rData, const char* pBegin, const char* pEnd) {
  return FlowParserOpen(rData, std::string(pBegin, pEnd));
}

class FlowParserRun {
 public:
  explicit FlowParserRun(FlowBook& book) : m_Book(book) {}

  bool Run(const char* pszText) {
    if (!m_Book.Append<FlowAtom>(kAtom_Space)) return false;
    FlowLexer lexer(pszText);
    for (;;) {
      const FlowToken eToken = lexer.Next();
      if (eToken == kFlowToken_End) break;
      if (!Token(eToken, lexer.GetBegin(), lexer.GetEnd())) return false;
    }
    return m_Book.Append<FlowAtom>(kAtom_Space) != nullptr;
  }

 private:
  // The NAME of a tag: after the last blank, before the closing brace.
  static void TagName(const char* pBegin, const char* pEnd, const char*& rNameBegin, const char*& rNameEnd) {
    // pEnd stands just past the brace. For "{Icon tl Key}" the walk back ends at the blank before
    // "Key", so the corner is not part of the name.
    rNameEnd = pEnd - 1;
    rNameBegin = rNameEnd;
    while (rNameBegin > pBegin && rNameBegin[-1] != ' ') --rNameBegin;
  }

  bool Token(FlowToken eToken, const char* pBegin, const char* pEnd) {
    const char* pName = nullptr;
    const char* pNameEnd = nullptr;
    if (eToken == kFlowToken_PageNamed || eToken == kFlowToken_ParaNamed || eToken == kFlowToken_Font ||
        eToken == kFlowToken_Item || eToken == kFlowToken_Icon)
      TagName(pBegin, pEnd, pName, pNameEnd);
    switch (eToken) {
      case kFlowToken_Page:
        return NewPage(nullptr, nullptr) != nullptr;
      case kFlowToken_PageNamed: {
        Data data;
        // A failed lookup is not an error: the whole tag, braces included, becomes a word.
        if (!FlowParserOpen(data, pName, pNameEnd)) return Word(pBegin, pEnd);
        return NewPage(&data, nullptr) != nullptr;
      }
      case kFlowToken_Para:
        if (!EnsurePage()) return false;
        return NewPara(nullptr) != nullptr;
      case kFlowToken_ParaNamed: {
        if (!EnsurePage()) return false;
        Data data;
        if (!FlowParserOpen(data, pName, pNameEnd)) return Word(pBegin, pEnd);
        return NewPara(&data) != nullptr;
      }
      case kFlowToken_Word:
        return Word(pBegin, pEnd);
      case kFlowToken_Space:
        // White space adds nothing after a page, a paragraph or another space. In "a {Font Big}
        // b", with Big found, the font tag leaves the flag alone, so only the first blank makes an
        // atom.
        if (m_bSpacePending) return true;
        m_bSpacePending = true;
        return m_Book.Append<FlowAtom>(kAtom_Space) != nullptr;
      case kFlowToken_Font: {
        if (!EnsurePage() || !EnsurePara()) return false;
        Data data;
        if (!FlowParserOpen(data, pName, pNameEnd)) return Word(pBegin, pEnd);
        FlowFontAtom* pFont = m_Book.Append<FlowFontAtom>(kAtom_Font);
        if (!pFont || !ReadFont(*pFont, data)) return false;
        m_pFont = pFont;
        return true;
      }
      case kFlowToken_Item:
      case kFlowToken_Icon: {
        // Comes before the build, so the page, paragraph and font atoms precede the item's atom;
        // they stay in the book even if no item is made.
        if (!EnsurePage() || !EnsurePara() || !EnsureFont()) return false;
        BaseItemImpl* pItem = BuildItem(pName, pNameEnd);
        if (pItem == nullptr) return Word(pBegin, pEnd);
        // The slots come out as bl 0, br 1, tl 2 and tr 3. An icon adds no atom of its own and
        // leaves the space flag as it was.
        if (eToken == kFlowToken_Icon) {
          // "{Icon XY NAME}": XY stands at 6 and 7.
          const int32_t iSlot = (pBegin[7] == 'r' ? 1 : 0) + (pBegin[6] == 't' ? 2 : 0);
          m_Book.SetCorner(iSlot, pItem);  // the book takes its own reference
          pItem->Release();
          return true;
        }
        FlowItemAtom* pAtom = m_Book.Append<FlowItemAtom>(kAtom_Item);
        if (pAtom == nullptr) {
          pItem->Release();
          return false;
        }
        pAtom->pItem = pItem;  // the build's reference becomes the atom's
        m_bSpacePending = false;
        return true;
      }
      case kFlowToken_End:
        break;
    }
    return true;
  }

  // A new item from a record, with one reference taken; null when the
  // record, its factory or the item is missing, or items nest too deep.
  BaseItemImpl* BuildItem(const char* pName, const char* pNameEnd) {
    if (g_FlowParserNesting >= FlowParser::kMaxNesting) return nullptr;
    Data data;
    if (!FlowParserOpen(data, pName, pNameEnd)) return nullptr;
    // The two ids are read in this order to leave the reader at the item's description, where the
    // factory takes over.
    const ItemFactory pfnFactory = TypeLibImplFind(data.ReadHash());
    data.ReadHash();  // the handler id is not used here
    if (pfnFactory == nullptr) return nullptr;
    ++g_FlowParserNesting;
    BaseItemImpl* pItem = pfnFactory(&data);
    --g_FlowParserNesting;
    if (pItem) pItem->AddRef();
    return pItem;
  }

  bool Word(const char* pBegin, const char* pEnd) {
    if (!EnsurePage() || !EnsurePara() || !EnsureFont()) return false;
    FlowWordAtom* pWord = m_Book.Append<FlowWordAtom>(kAtom_Word);
    if (pWord == nullptr) return false;
    // The word points into the caller's text, which must therefore outlive the book's use of it.
    pWord->pBegin = pBegin;
    pWord->pEnd = pEnd;
    m_bSpacePending = false;
    return true;
  }

  // From the record when given, else a copy of the current page, else the
  // "StdPage" record, else the defaults.
  FlowPageAtom* NewPage(Data* pRecord, const FlowPageAtom*) {
    FlowPageAtom* pPage = m_Book.Append<FlowPageAtom>(kAtom_Page);
    if (pPage == nullptr) return nullptr;
    // Declared out here because pRecord may point to it until the fields are read.
    Data std;
    if (pRecord == nullptr && m_pPage == nullptr && FlowParserOpen(std, "StdPage")) pRecord = &std;
    if (pRecord) {
      pPage->uAlign = pRecord->ReadU32();
      pPage->ParaGap = pRecord->ReadU8();
    } else if (m_pPage) {
      pPage->uAlign = m_pPage->uAlign;
      pPage->ParaGap = m_pPage->ParaGap;
    }
    m_pPage = pPage;
    m_bSpacePending = true;
    return pPage;
  }

  FlowParaAtom* NewPara(Data* pRecord) {
    FlowParaAtom* pPara = m_Book.Append<FlowParaAtom>(kAtom_Para);
    if (pPara == nullptr) return nullptr;
    Data std;
    if (pRecord == nullptr && m_pPara == nullptr && FlowParserOpen(std, "StdPara")) pRecord = &std;
    if (pRecord) {
      pPara->uAlign = pRecord->ReadU32();
      pPara->LineGap = pRecord->ReadU8();
      pPara->Second = pRecord->ReadU8();
    } else if (m_pPara) {
      pPara->uAlign = m_pPara->uAlign;
      pPara->LineGap = m_pPara->LineGap;
      pPara->Second = m_pPara->Second;
    }
    m_pPara = pPara;
    m_bSpacePending = true;
    return pPara;
  }

  // The record's fields over the defaults; false when the book is full. A
  // name the record cannot hold, or one too long for the book, keeps the
  // default name.
  bool ReadFont(FlowFontAtom& rFont, Data& rData) {
    rFont.pszName = "Font";
    const uint32_t uLength = rData.ReadU32();
    if (uLength < rData.GetSize() && uLength < FlowArena::kLargestRequest) {
      std::string strName(uLength, '\0');
      rData.ReadRaw(strName.data(), uLength);
      const char* pszCopy = m_Book.CopyString(strName.data(), uLength);
      if (pszCopy == nullptr) return false;
      rFont.pszName = pszCopy;
    } else {
      // The reader still stands before the name bytes, so the fields behind them cannot be read;
      // size, colour and spaces keep their defaults too.
      return true;
    }
    rFont.fSize = rData.ReadFloat();
    uint8_t aArgb[4] = {};
    rData.ReadRaw(aArgb, 4);
    // Put together byte by byte, so the result does not depend on the machine's byte order: FF 20
    // 40 60 gives 0xFF204060.
    rFont.Colour = (static_cast<uint32_t>(aArgb[0]) << 24) | (static_cast<uint32_t>(aArgb[1]) << 16) |
                   (static_cast<uint32_t>(aArgb[2]) << 8) | aArgb[3];
    rFont.MinSpace = rData.ReadU8();
    rFont.NormalSpace = rData.ReadU8();
    rFont.MaxSpace = rData.ReadU8();
    return true;
  }

  // A page tag does not clear m_pPara or m_pFont, so text after it goes on with the earlier
  // paragraph and font, and no new atoms are made for them.
  bool EnsurePage() { return m_pPage != nullptr || NewPage(nullptr, nullptr) != nullptr; }
  bool EnsurePara() { return m_pPara != nullptr || NewPara(nullptr) != nullptr; }
  bool EnsureFont() {
    if (m_pFont) return true;
    FlowFontAtom* pFont = m_Book.Append<FlowFontAtom>(kAtom_Font);
    if (pFont == nullptr) return false;
    pFont->pszName = "Font";
    Data std;
    // Without a "StdFont" record the atom keeps its built-in values; a false result here means a
    // full book.
    if (FlowParserOpen(std, "StdFont") && !ReadFont(*pFont, std)) return false;
    m_pFont = pFont;
    return true;
  }

  FlowBook& m_Book;
  FlowPageAtom* m_pPage = nullptr;
  FlowParaAtom* m_pPara = nullptr;
  FlowFontAtom* m_pFont = nullptr;
  bool m_bSpacePending = false;
};

}  // namespace

bool FlowParser::Parse(FlowBook& book, const char* pszText) {
  FlowParserRun run(book);
  // Null text counts as empty and still gives the two space atoms of Run.
  return run.Run(pszText ? pszText : "");
}

}  // namespace Gui
