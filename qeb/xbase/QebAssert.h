// The engine's consistency checks.
//
// QEB_ASSERT(condition) reports a false condition through QebAssertFailed
// with the file, the line and the condition's text, and execution goes on
// with the next statement: a failed check never stops, aborts or unwinds the
// program. A check that carries a message is written as
//   QEB_ASSERT(pszText && "QebStrlen does not handle NULL strings");
// so that the reported expression is that whole line.
//
// The handler formats "ASSERT(%s) : Line=%d, File=%s" into a 512-byte buffer
// (cut to 511 characters) and returns. The report is written nowhere; tests
// observe reports through QebSetAssertHook / QebAssertCapture.
#pragma once

#include <cstdint>

// Reports one failed check. Returns at once, without formatting, when called
// while a report is already being formatted (on any thread).
void QebAssertFailed(const char* pszFile, int32_t iLine, const char* pszExpression);

// True while the handler is formatting a report (the re-entry flag). The
// 512-character temporary string makes no check of its own while it is set.
bool QebAssertIsReporting();

// Observer of every formatted report, for tests. It is called on the thread
// that failed the check, while the re-entry flag is still set (so a check
// failing inside the hook is dropped), with the formatted report and the
// three arguments of QebAssertFailed. Returns the previous hook.
using QebAssertHook = void (*)(const char* pszReport, const char* pszFile, int32_t iLine, const char* pszExpression);
QebAssertHook QebSetAssertHook(QebAssertHook pfnHook);

// The file name reported by a check: the bare file name for checks in source
// units, the full path for checks in headers. A .cpp file counts as a
// source unit also when a unity build includes it into another.
constexpr const char* QebAssertFileName(const char* pszFile, const char* pszBaseFile) {
  const char* a = pszFile;
  const char* b = pszBaseFile;
  while (*a && *a == *b) {
    ++a;
    ++b;
  }
  const char* pszEnd = pszFile;
  while (*pszEnd) ++pszEnd;
  const bool bSourceFile = pszEnd - pszFile >= 4 && pszEnd[-4] == '.' && pszEnd[-3] == 'c' && pszEnd[-2] == 'p' &&
                           pszEnd[-1] == 'p';
  if (*a != *b && !bSourceFile) return pszFile;  // a header: keep the path
  const char* pszName = pszFile;
  for (const char* p = pszFile; *p; ++p)
    if (*p == '/' || *p == '\\') pszName = p + 1;
  return pszName;
}

#define QEB_ASSERT(condition)                                                                        \
  do {                                                                                              \
    if (!(condition)) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, #condition); \
  } while (0)
