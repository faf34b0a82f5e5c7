// The world system's string: one pointer to a zero-terminated text taken
// from the world system's string heap, or null for the empty text. Every
// world-system name and path is one. Each buffer holds exactly length + 1
// bytes and copies never share a buffer, so every change of length costs
// one allocation: build long paths with few appends.
//
// The string heap is a pool with a 3 MiB budget (3,145,728 bytes), made on
// first use and never destroyed; once the budget is spent, texts come from
// the general allocator and the first such text is reported. Allocation and
// freeing are thread-safe; one string object belongs to one thread.
//
// Indices are signed: operations that search answer -1 for "not found".
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class WSRM_String {
 public:
  // The string heap's budget in bytes.
  static constexpr uint32_t kHeapBudget = 0x300000;
  // The Format buffer's size (one per thread).
  static constexpr int32_t kFormatBufferSize = 10240;
  // The longest line GetLine hands out.
  static constexpr int32_t kMaxLine = 4095;

  WSRM_String() = default;
  // Null for a null text; otherwise allocated, even for "".
  WSRM_String(const char* pszText);  // NOLINT: implicit like the C string it holds
  WSRM_String(const WSRM_String& other);
  WSRM_String(WSRM_String&& other) noexcept : m_pString(other.m_pString) { other.m_pString = nullptr; }
  explicit WSRM_String(char c);
  ~WSRM_String() { Clear(); }

  void Clear();
  WSRM_String& operator=(const WSRM_String& other);
  WSRM_String& operator=(WSRM_String&& other) noexcept;
  WSRM_String& operator=(const char* pszText);
  WSRM_String& operator=(char c);

  operator const char*() const { return m_pString; }  // NOLINT: the text itself (may be null)
  const char* GetBuffer() const { return m_pString; }
  // The text, or "" for the empty string (never null).
  const char* c_str() const { return m_pString ? m_pString : ""; }
  bool IsEmpty() const { return !m_pString || !m_pString[0]; }
  bool HasText() const { return !IsEmpty(); }
  int32_t GetLength() const;
  // The character at i; 0 outside the text.
  char GetAt(int32_t i) const;
  // Writes the character at i; nothing outside the text. Writing 0 cuts it.
  void SetAt(int32_t i, char c);
  // Pointer to character i when i is inside the text, else to the first.
  const char* CharPointer(int32_t i) const;
  char GetFirstChar() const;
  char GetLastChar() const;
  // Writes a terminator, then the text; the length.
  int32_t CopyTo(char* pszDest) const;

  WSRM_String& operator+=(const WSRM_String& other) { return Append(other.m_pString); }
  WSRM_String& operator+=(const char* pszText) { return Append(pszText); }
  WSRM_String& operator+=(char c);
  friend WSRM_String operator+(const WSRM_String& a, const WSRM_String& b);
  friend WSRM_String operator+(const WSRM_String& a, const char* b);
  friend WSRM_String operator+(const WSRM_String& a, char b);

  bool operator==(const WSRM_String& other) const { return Equals(other.m_pString); }
  bool operator==(const char* pszText) const { return Equals(pszText); }
  bool operator!=(const WSRM_String& other) const { return !Equals(other.m_pString); }
  bool operator!=(const char* pszText) const { return !Equals(pszText); }
  bool operator==(char c) const;

  // 0 when both are empty, 1 when exactly one is; else the ASCII-folded
  // comparison of the argument against this text.
  int32_t CompareNoCase(const WSRM_String& other) const { return CompareNoCase(other.m_pString); }
  int32_t CompareNoCase(const char* pszText) const;
  // 0 when the text is that one character in either case, or both are empty.
  int32_t CompareNoCase(char c) const;
  // A look-up key for use inside the program only (not stable across
  // versions): 0 for the empty text.
  int32_t Hash() const;

  int32_t Find(char c) const;
  int32_t Find(const char* pszPattern, int32_t iStart = 0) const;
  int32_t Find(const WSRM_String& pattern, int32_t iStart = 0) const { return Find(pattern.m_pString, iStart); }
  int32_t ReverseFind(char c) const;
  int32_t ReverseFind(const char* pszPattern) const;
  int32_t ReverseFind(const WSRM_String& pattern) const { return ReverseFind(pattern.m_pString); }
  // The first index at or after iStart that is none of ':', '\\', '/', '.'.
  int32_t FindFirstNotOf(int32_t iStart) const;
  int32_t Replace(char from, char to);
  // Non-overlapping, left to right; the number of replacements.
  int32_t Replace(const char* pszFind, const char* pszWith);
  int32_t Remove(char c);
  int32_t Remove(const char* pszText) { return Replace(pszText, ""); }
  void Insert(int32_t iIndex, char c);
  void Insert(int32_t iIndex, const char* pszText);
  // iCount below 1: to the end. Clamped to the text.
  WSRM_String Mid(int32_t iStart, int32_t iCount = 0) const;
  WSRM_String Left(int32_t iCount) const;
  WSRM_String Right(int32_t iCount) const;
  void TrimLeft();
  void TrimRight();
  void MakeUpper();
  void MakeLower();
  // Spaces to '_', upper case, '.', ',' and '\'' removed, both ends trimmed.
  void MakeKey();
  void Reverse();
  // The characters from iStart up to the first zero, line feed or carriage
  // return (at most kMaxLine).
  void GetLine(int32_t iStart, WSRM_String& out) const;
  // Formats into this thread's buffer and assigns the result; the
  // formatter's result (-1 when the text was cut; the cut text is kept).
  int32_t Format(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
  int32_t FormatV(const char* pszFormat, va_list args) QEB_PRINTF_FORMAT(2, 0);

  // Path operations; "slash" is a backslash or a forward slash.
  int32_t NormaliseSlashes();
  int32_t StripToExtension();
  void GetExtension(WSRM_String& out) const;
  void RemoveExtension();
  void GetWithoutExtension(WSRM_String& out) const;
  int32_t ChangeExtension(const char* pszExt, WSRM_String& out) const;
  int32_t ChangeExtension(const char* pszExt);
  int32_t StripPath();
  void GetFileName(WSRM_String& out) const;
  void GetFileTitle(WSRM_String& out) const;
  void StripToFileTitle();
  int32_t StripFileName();
  void GetDirectory(WSRM_String& out) const;
  void StripFileNameKeepSlash();
  void GetDirectoryWithSlash(WSRM_String& out) const;
  void GetDirectoryNoDrive(WSRM_String& out) const;
  void ReplaceDirectory(const char* pszDir);
  bool HasAlias() const { return Find(':') >= 0; }
  int32_t GetAlias(WSRM_String& out) const;
  bool StripToAlias();
  int32_t StripDrive();
  void GetWithoutDrive(WSRM_String& out) const;

  // The string heap's bytes in use (headers included), for tests and reports.
  static uint32_t GetHeapBytesInUse();
  // Texts that came from the general allocator because the heap was full.
  static uint32_t GetFallbackCount();

 private:
  static char* Allocate(uint32_t uBytes);
  static void Free(char* p);
  WSRM_String& Append(const char* pszText);
  bool Equals(const char* pszText) const;
  // Takes ownership of an allocated text (replacing the current one).
  void Adopt(char* p);
  // Replaces the text by the first iLength characters of p (null when 0).
  void AssignRange(const char* p, int32_t iLength);
  int32_t PrefixLengthOfDrive() const;

  char* m_pString = nullptr;
};
