/*
 * Loads a script file and splits it into text lines, dropping comments, leading filler and lines
 * without text. Load fetches the bytes and hands them to Parse, which appends one cVUZ_ScriptLine
 * for each line kept and returns how many were cut. The list owns the line objects, so a pointer
 * from GetLine is good only until Clear or the destructor runs. Parse adds to what is already
 * there, so earlier lines stay in front unless Clear comes first.
 */
#include "common/ui/cVUZ_Script.h"

#include <memory>

#include "common/ui/cVUZ_File.h"
#include "common/ui/cVUZ_Report.h"
#include "common/ui/cVUZ_ScriptLine.h"
#include "qeb/xbase/QebAssert.h"

namespace cVUZ_ScriptDetail {

bool IsLineEnd(uint8_t c) { return c == '\n' || c == '\r'; }

// Where a line's text may start: a letter or digit ("C" locale) or one of
// the 26 marks below.
bool StartsText(uint8_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '.': case '*': case ',': case '_': case '-': case '\\': case ':': case '@': case '[':
    case ']': case '(': case ')': case '<': case '>': case '=': case '+': case '{': case '}':
    case '$': case '\'': case '&': case '|': case '!': case '/': case '%': case '^':
      return true;
    default:
      return false;
  }
}

}  // namespace cVUZ_ScriptDetail

using namespace cVUZ_ScriptDetail;

cVUZ_Script::~cVUZ_Script() { Clear(); }

void cVUZ_Script::Clear() {
  m_bLoaded = false;
  m_LineList.clear();
  // Clearing a vector keeps its capacity; this asks for that memory to be given back as well.
  m_LineList.shrink_to_fit();
}

bool cVUZ_Script::Load(const char* pszFileName) {
  if (!pszFileName || !pszFileName[0]) {
    VUZ_Warning("Bad Inputs Parsing Script [%s]", pszFileName ? pszFileName : "");
    return false;
  }
  uint32_t uSize = 0;
  std::unique_ptr<uint8_t[]> pData(cVUZ_File::LoadFile(pszFileName, uSize));
  if (!pData) {
    VUZ_Warning("Cannot Load script file [%s]", pszFileName);
    return false;
  }
  // A file that holds only comments or filler still loads successfully and adds no lines.
  const uint32_t uCut = Parse(pData.get(), uSize);
  if (uCut)
    VUZ_Warning("%u lines longer than %u bytes were cut in script file [%s]", uCut, kMaxLineLength, pszFileName);
  m_bLoaded = true;
  return true;
}

uint32_t cVUZ_Script::Parse(const uint8_t* pData, uint32_t uSize) {
  if (!pData) return 0;
  uint32_t uCut = 0;
  // One byte more than the longest line, for the terminator written after the loop.
  char szLine[kMaxLineLength + 1];
  uint32_t p = 0;
  while (p < uSize) {
    // Filler, "//" comments and line ends before the text.
    while (p < uSize) {
      if (pData[p] == '/') {
        ++p;
        if (p < uSize && pData[p] == '/') {
          ++p;
          while (p < uSize && !IsLineEnd(pData[p])) ++p;
        }
      } else if (StartsText(pData[p])) {
        break;
      } else {
        ++p;
      }
    }
    // The text, up to the line end (consumed) or a comment (left for the
    // filler skip).
    uint32_t n = 0;
    bool bCut = false;
    while (p < uSize) {
      const uint8_t c = pData[p];
      // Takes one end byte; the LF of a CR LF pair is skipped as filler in the next round, so it
      // makes no empty line.
      if (IsLineEnd(c)) {
        ++p;
        break;
      }
      // The bound on p + 1 comes first so that a '/' as the last byte does not read past the data.
      // Blanks before a comment stay in the text: "a // b" gives "a ".
      if (c == '/' && p + 1 < uSize && pData[p + 1] == '/') {
        while (p < uSize && !IsLineEnd(pData[p])) ++p;
        break;
      }
      if (n < kMaxLineLength)
        szLine[n++] = static_cast<char>(c);
      else
        bCut = true;
      ++p;
    }
    szLine[n] = '\0';
    // Counts lines, not bytes: a line that is too long adds 1 however much of it was dropped.
    if (bCut) ++uCut;
    // A NUL byte in the data ends the text there.
    if (szLine[0] != '\0') m_LineList.push_back(std::make_unique<cVUZ_ScriptLine>(szLine, bCut));
  }
  return uCut;
}

cVUZ_ScriptLine* cVUZ_Script::GetLine(unsigned uLine) const {
  const bool bInRange = uLine < m_LineList.size();
  QEB_ASSERT(bInRange && "line < m_LineList.size()");
  // Where the assertion lets execution go on, an index past the end gives null, as does any index
  // on an empty script.
  return bInRange ? m_LineList[uLine].get() : nullptr;
}
