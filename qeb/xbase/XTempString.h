// XTempString<N>: a fixed buffer of N characters formatted in one call.
//
// It never allocates. A text that does not fit is cut to N - 1 characters
// and reported ("n != -1"); the 512-character instance, which also formats
// assertion reports, makes that check only while no report is being
// formatted.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/StandardWrappers.h"

template <uint32_t N>
class XTempString {
  static_assert(N > 0, "an empty buffer cannot hold a text");

 public:
  XTempString() { m_szBuffer[0] = '\0'; }
  explicit XTempString(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
  }

  // Returns the length, or -1 when the text was cut.
  int Format(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3) {
    va_list args;
    va_start(args, pszFormat);
    int n = FormatV(pszFormat, args);
    va_end(args);
    return n;
  }
  int FormatV(const char* pszFormat, va_list args) QEB_PRINTF_FORMAT(2, 0) {
    int n = QebVsnprintf(m_szBuffer, static_cast<int>(N), pszFormat, args);
    if (N != 512 || !QebAssertIsReporting()) QEB_ASSERT(n != -1);
    return n;
  }

  operator const char*() const { return m_szBuffer; }  // NOLINT: implicit by design
  const char* GetText() const { return m_szBuffer; }
  static constexpr uint32_t GetCapacity() { return N; }

 private:
  char m_szBuffer[N];
};
static_assert(sizeof(XTempString<24>) == 24, "a plain array");
