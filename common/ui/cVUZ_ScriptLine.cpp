#include "common/ui/cVUZ_ScriptLine.h"

#include "qeb/xbase/QebAssert.h"

cVUZ_ScriptLine::cVUZ_ScriptLine(const char* pszText) : m_Text(pszText) {
  const char* n = pszText;
  QEB_ASSERT(n);
}
