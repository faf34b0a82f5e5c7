// The WAD unit's string: a small owning string of 8-bit characters with the
// path operations the archives need.
//
// Null and an empty text both mean the empty string, and operations whose
// result is empty leave the string null. Copies are deep. The characters
// come from the general allocator; a failed allocation throws
// std::bad_alloc. Not shared between threads.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class XWadString {
 public:
  // The longest line GetLine hands out and the longest directory
  // GetRelativeDirectory hands out; longer ones are cut there.
  static constexpr int32_t kMaxLine = 4095;
  static constexpr int32_t kMaxRelativeDirectory = 255;

  XWadString() = default;
  XWadString(const char* pszText);  // NOLINT: texts convert, as the unit writes them
  explicit XWadString(char c);
  XWadString(const XWadString& other);
  XWadString(XWadString&& other) noexcept : m_string(other.m_string) { other.m_string = nullptr; }
  ~XWadString() { Clear(); }

  XWadString& operator=(const XWadString& other);
  XWadString& operator=(XWadString&& other) noexcept;
  XWadString& operator=(const char* pszText);
  XWadString& operator=(char c);

  XWadString& operator+=(const XWadString& other) { return Append(other.m_string); }
  XWadString& operator+=(const char* pszText) { return Append(pszText); }
  XWadString& operator+=(char c);
  XWadString operator+(const XWadString& other) const;
  XWadString operator+(const char* pszText) const;
  XWadString operator+(char c) const;

  // Two empty strings are equal; otherwise exact byte compares. A null text
  // equals only the empty string, and the empty string equals no text (not
  // even an empty one).
  bool operator==(const XWadString& other) const;
  bool operator==(const char* pszText) const;
  bool operator==(char c) const;
  bool operator!=(const XWadString& other) const { return !(*this == other); }
  bool operator!=(const char* pszText) const { return !(*this == pszText); }
  bool operator!=(char c) const { return !(*this == c); }
  // Case-insensitive differs: 0 when equal.
  int32_t CompareNoCase(const char* pszText) const;
  int32_t CompareNoCase(const XWadString& other) const { return CompareNoCase(other.m_string); }
  int32_t CompareNoCase(char c) const;

  bool IsEmpty() const { return !m_string || !*m_string; }
  bool IsNotEmpty() const { return !IsEmpty(); }
  int32_t GetLength() const;
  char GetAt(int32_t iIndex) const { return IsEmpty() ? 0 : m_string[iIndex]; }
  void SetAt(int32_t iIndex, char c) {
    if (!IsEmpty()) m_string[iIndex] = c;
  }
  char GetFirst() const { return IsEmpty() ? 0 : m_string[0]; }
  char GetLast() const { return IsEmpty() ? 0 : m_string[GetLength() - 1]; }
  // The characters, or "" for the empty string (never null).
  const char* c_str() const { return m_string ? m_string : ""; }
  // The characters as held: null for a string that was never filled.
  const char* GetRaw() const { return m_string; }
  void Clear();

  XWadString Mid(int32_t iStart, int32_t iCount = -1) const;
  XWadString Left(int32_t iCount) const;
  XWadString Right(int32_t iCount) const;

  int32_t Replace(const char* pszFind, const char* pszWith);
  int32_t Remove(char c);
  int32_t Remove(const char* pszText) { return Replace(pszText, ""); }
  void Insert(int32_t iIndex, char c);
  void Insert(int32_t iIndex, const char* pszText);
  void TrimLeft();
  void TrimRight();
  void MakeUpper();
  void MakeLower();
  void MakeKey();
  static int32_t ReplaceSpaces(char* pszBuffer);
  void Reverse();

  // Prints into a buffer of the call's own (10,240 bytes) and assigns it.
  void Format(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
  void FormatV(const char* pszFormat, va_list args) QEB_PRINTF_FORMAT(2, 0);

  int32_t GetHash() const { return GetHash(m_string); }
  static int32_t GetHash(const char* pszText);

  int32_t Find(const char* pszText) const;
  int32_t FindColon() const { return Find(":"); }
  int32_t ReverseFind(char c) const;
  int32_t ReverseFind(const char* pszText) const;
  int32_t FindFirstNotOf(int32_t iStart) const;
  int32_t CopyTo(char* pBuffer, int32_t iCount) const;

  // -- Paths -------------------------------------------------------------------
  void NormaliseSeparators();
  void StripToDirectory();
  void GetDirectory(XWadString& rOut) const;
  void StripToFileName();
  void GetFileName(XWadString& rOut) const;
  void StripToExtension();
  void GetExtension(XWadString& rOut) const;
  void RemoveExtension();
  void GetWithoutExtension(XWadString& rOut) const;
  void StripToFileTitle();
  void GetFileTitle(XWadString& rOut) const;
  void TruncateAfterSeparator();
  void GetTruncatedAfterSeparator(XWadString& rOut) const;
  void ChangeExtension(const char* pszExtension, XWadString& rOut) const;
  void ChangeExtension(const char* pszExtension);
  void Rebase(const char* pszDirectory);
  void GetRebased(const char* pszDirectory, XWadString& rOut) const;
  void StripDrive();
  void GetWithoutDrive(XWadString& rOut) const;
  bool HasAlias() const;
  bool GetAlias(XWadString& rOut) const;
  bool StripToAlias();
  void GetRelativeDirectory(XWadString& rOut) const;
  void GetLine(int32_t iStart, XWadString& rOut) const;

 private:
  XWadString& Append(const char* pszText);
  void Assign(const char* pszText, int32_t iLength);
  // The index of the later of the last backslash and the last slash, -1.
  int32_t LastSeparator() const;

  char* m_string = nullptr;
};

// Whether a character is 7-bit (not negative as a signed byte).
inline bool XWadIsAscii(char c) { return static_cast<signed char>(c) >= 0; }
inline uint16_t XWadSwap16(uint16_t u) { return static_cast<uint16_t>((u >> 8) | (u << 8)); }
