// Records assertion reports for tests.
//
// While an instance lives, every report of QebAssertFailed (from any thread)
// is recorded; the previous hook is restored when it goes. Instances may be
// nested: the innermost one records.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "qeb/xbase/QebAssert.h"

struct QebAssertRecord {
  std::string strReport;      // "ASSERT(...) : Line=..., File=..."
  std::string strFile;
  int32_t iLine = 0;
  std::string strExpression;  // the condition's text as written
};

class QebAssertCapture {
 public:
  QebAssertCapture();
  ~QebAssertCapture();
  QebAssertCapture(const QebAssertCapture&) = delete;
  QebAssertCapture& operator=(const QebAssertCapture&) = delete;

  uint32_t Count() const;
  std::vector<QebAssertRecord> Records() const;
  // True when some recorded expression contains the text.
  bool HasExpression(const char* pszText) const;
  void Clear();

 private:
  static void Hook(const char* pszReport, const char* pszFile, int32_t iLine, const char* pszExpression);

  mutable std::mutex m_Lock;
  std::vector<QebAssertRecord> m_Records;
  QebAssertHook m_pfnPrevious = nullptr;
  QebAssertCapture* m_pOuter = nullptr;
};
