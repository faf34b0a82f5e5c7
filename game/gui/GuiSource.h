// The text source of the game's GUI files (data/Gui/GuiSource.txt) and its
// compilation into the language files and "FrontEnd.gui".
//
//   # a comment
//   [language AllTextEng]         texts of Language/AllTextEng.bin
//   [language AllTextGer like AllTextEng]
//                                 starts with the earlier language's texts
//   Key.Name = Text (\n \t \\ escapes)
//   [item Name]                   one item description, id = hash of Name
//   factory = BaseItemImpl        header fields (any order, written in the
//   handler = ...                 description's order; name is the item's)
//   flags = 0x3   usermask = 0xFF   cursor = 0xFF   size = 100 50
//   prompt = Key.Name
//   u32 = 5 / hash = Name / float = 1.5 / u8 = 3 / bytes = abc
//                                 the kind's own data, in order
//   [record Name]                 a settings record, id = hash of Name:
//                                 its key (the same hash), then only
//                                 u32 / hash / float / u8 / bytes fields
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Gui {

struct GuiSourceFiles {
  // (path below the data folder, bytes), in the source's order, the GUI
  // data file last.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
};

// False, with "line N: why" in strWhy, when the source does not compile.
bool CompileGuiSource(const std::string& strSource, GuiSourceFiles& out, std::string& strWhy);

// The folder below the data root that holds the compiled files
// ("bootData:/" maps to it).
constexpr const char* kGuiSourceOutputFolder = "DataPC";
constexpr const char* kGuiSourcePath = "Gui/GuiSource.txt";

}  // namespace Gui
