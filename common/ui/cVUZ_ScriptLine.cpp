/*
 * Builds one script line from its text and cut flag.
 */
#include "common/ui/cVUZ_ScriptLine.h"

#include "qeb/xbase/QebAssert.h"

cVUZ_ScriptLine::cVUZ_ScriptLine(const char* pszText, bool bCut) : m_Text(pszText), m_bCut(bCut) {
  const char* n = pszText;
  QEB_ASSERT(n);
}
