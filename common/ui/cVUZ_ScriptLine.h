// One meaningful line of a UI text script (never empty).
#pragma once

#include "common/ui/cVUZ_String.h"

class cVUZ_ScriptLine {
 public:
  // The text must not be null (reported, and the line is then empty).
  // bCut: the line was longer than the script keeps and lost its end.
  explicit cVUZ_ScriptLine(const char* pszText, bool bCut = false);
  virtual ~cVUZ_ScriptLine() = default;
  cVUZ_ScriptLine(const cVUZ_ScriptLine&) = delete;
  cVUZ_ScriptLine& operator=(const cVUZ_ScriptLine&) = delete;

  const cVUZ_String& GetText() const { return m_Text; }
  // Readers whose lines must be whole (subtitles) skip a cut line.
  bool WasCut() const { return m_bCut; }

 private:
  cVUZ_String m_Text;
  bool m_bCut = false;
};
