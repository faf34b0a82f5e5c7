// XtsString: a thread-safe string on a shared memory block.
//
// Null means the empty string; otherwise the block holds the characters and
// the NUL, and its tail size is the length + 1. An XtsString made from ""
// therefore differs from one made from null: both have length 0, but only
// the first has a block, and the two compare unequal.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XString;

class XtsString {
 public:
  XtsString();
  XtsString(const char* pszStr);  // NOLINT: implicit by design
  XtsString(const XString& str);  // NOLINT: implicit by design
  XtsString(const XtsString& other);
  XtsString(XtsString&& other) noexcept;
  ~XtsString();
  XtsString& operator=(const XtsString& other);
  XtsString& operator=(XtsString&& other) noexcept;

  uint32_t GetLength() const;
  bool IsNull() const { return m_pData == nullptr; }
  // The characters; "" for the null string.
  const char* GetText() const;
  operator const char*() const { return GetText(); }  // NOLINT: implicit by design

  bool operator==(const XtsString& other) const;
  bool operator!=(const XtsString& other) const { return !(*this == other); }
  // Byte comparison; a null XtsString or a null text is reported and
  // compares unequal.
  bool operator==(const char* psz) const;
  bool operator!=(const char* psz) const { return !(*this == psz); }

  // Replaces the text; the length is not limited.
  void Format(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
  void FormatV(const char* pszFormat, va_list args) QEB_PRINTF_FORMAT(2, 0);

 private:
  void SetText(const char* pszText, uint32_t uLength);

  void* m_pData;
};
