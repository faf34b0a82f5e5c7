// cVUZ_Script: a small UI text file (special characters, subtitles) read in
// one piece and split into its meaningful lines. Blank lines and "//"
// comments are dropped, and so is each line's leading filler: every byte
// before the first letter, digit or one of . * , _ - \ : @ [ ] ( ) < > = + { }
// $ ' & | ! / % ^ (a lone "/" at the start of a line is filler too). Lines
// end at CR or LF; trailing spaces stay. A line keeps at most 2047 bytes:
// the rest of a longer line is dropped with a warning.
//
// Loading adds to the lines held: callers Clear() first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/ui/cVUZ_ScriptLine.h"

class cVUZ_Script {
 public:
  static constexpr uint32_t kMaxLineLength = 2047;

  cVUZ_Script() = default;
  virtual ~cVUZ_Script();
  cVUZ_Script(const cVUZ_Script&) = delete;
  cVUZ_Script& operator=(const cVUZ_Script&) = delete;

  // Warns "Bad Inputs Parsing Script [%s]" for no name and "Cannot Load
  // script file [%s]" when the file gives no data; the lines held stay.
  virtual bool Load(const char* pszFileName);
  void Clear();
  // Appends the lines of the bytes; the number of lines that were cut.
  uint32_t Parse(const uint8_t* pData, uint32_t uSize);

  bool IsLoaded() const { return m_bLoaded; }
  unsigned GetLineCount() const { return static_cast<unsigned>(m_LineList.size()); }
  // Null (reported) for a line beyond the count.
  cVUZ_ScriptLine* GetLine(unsigned uLine) const;

 private:
  bool m_bLoaded = false;
  std::vector<std::unique_ptr<cVUZ_ScriptLine>> m_LineList;
};
