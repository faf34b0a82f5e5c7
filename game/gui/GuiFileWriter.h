// Writers of the GUI's two file formats: language text files and the GUI
// data file ("FrontEnd.gui"). Used by the tool that builds the game's files
// from the text source in data/, and by tests and benchmarks. Numbers go in
// the reader's order, or byte-reversed when bSwap is set.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/gui/GuiHash.h"

namespace Gui {

// A text file of (key name, text) pairs: keys are hashed and the table is
// sorted by hash. False, with strWhy set, when two names share a hash.
bool WriteTextFile(const std::vector<std::pair<std::string, std::string>>& texts, bool bSwap,
                   std::vector<uint8_t>& out, std::string& strWhy);
// The same from keys already hashed (a test may want a given key).
bool WriteTextFileKeys(const std::vector<std::pair<uint32_t, std::string>>& texts, bool bSwap,
                       std::vector<uint8_t>& out, std::string& strWhy);

// The payload of one item description, field by field.
class DescriptionWriter {
 public:
  explicit DescriptionWriter(bool bSwap) : m_bSwap(bSwap) {}
  void U32(uint32_t u);
  void HashField(Hash h) { U32(h.Value()); }
  void Float(float f);
  void U8(uint8_t u) { m_Bytes.push_back(u); }
  // Bytes as they are (text and byte strings).
  void Raw(const void* p, uint32_t uSize);
  // The common header that every item's description starts with.
  void ItemHeader(Hash Factory, Hash Handler, Hash Name, uint32_t uFlags, uint8_t uUserMask, uint8_t uCursor,
                  float fWidth, float fHeight, Hash Prompt);
  const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

 private:
  bool m_bSwap;
  std::vector<uint8_t> m_Bytes;
};

// A GUI data file of (id, payload) blocks; the table is sorted by id. False
// when two blocks share an id.
bool WriteDataFile(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& blocks, uint8_t uFlag, bool bSwap,
                   std::vector<uint8_t>& out, std::string& strWhy);

}  // namespace Gui
