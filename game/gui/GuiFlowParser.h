// Gui::FlowParser: turns flow markup into the atoms of a FlowBook.
//
// Page, paragraph, font and item settings come from records of the GUI
// data library, found by the hash of their name; each record starts with a
// 4-byte key that is not used here:
//   page       u32 vertical alignment, u8 paragraph gap
//   paragraph  u32 alignment, u8 line gap, u8 (kept)
//   font       u32 name length N, N bytes of name, float size, colour
//              bytes A R G B, u8 minimum, normal and maximum space
//   item       factory id, handler id (not used), then the item
//              description from its name on
// "StdPage", "StdPara" and "StdFont" give the defaults. A tag whose
// record, factory or item is missing is kept as a word.
//
// Items built from records may be flow items themselves: building nests at
// most kMaxNesting deep, deeper item tags stay words.
//
// Main thread only.
#pragma once

#include <cstdint>

namespace Gui {

class FlowBook;

class FlowParser {
 public:
  static constexpr int32_t kMaxNesting = 4;

  // Appends the start atom, the text's atoms and the closing atom. False
  // when the book ran out of room (the book then holds what was made).
  static bool Parse(FlowBook& book, const char* pszText);
};

}  // namespace Gui
