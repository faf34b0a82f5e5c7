/*
 * Implements an owning 8-bit string kept in one malloc block, plus path operations built from its
 * searches and slices. No capacity is kept: the length is measured with strlen when needed, and
 * growing the text allocates a new block. Assign and Append fill that block before they free the
 * old one, so their argument may point into the string itself. The path getters rely on this and
 * write to a reference that may be the same object, which is how forms such as StripToFileName
 * work in place.
 */
#include "qeb/xwad/XWadString.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "qeb/xbase/StandardWrappers.h"

namespace {

// One allocation of exactly the length plus the terminator.
char* AllocateChars(size_t uLength) {
  // The block comes back without a terminator, so the caller has to write it, and it is released
  // with std::free, as Clear does.
  auto* p = static_cast<char*>(std::malloc(uLength + 1));
  if (!p) throw std::bad_alloc();
  return p;
}

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// GetHash reduces by this after each character past the first, so a different value can change the
// hash of longer texts.
constexpr int32_t kHashModulus = 937908721;
constexpr int32_t kFormatBufferSize = 10240;

}  // namespace

// Null leaves the string null, while "" gets a one-byte block; assigning "" later frees down to
// null instead. IsEmpty treats both alike, but GetRaw tells them apart.
XWadString::XWadString(const char* pszText) {
  if (!pszText) return;
  // A text, even an empty one, gives an allocated copy.
  const size_t uLength = std::strlen(pszText);
  m_string = AllocateChars(uLength);
  std::memcpy(m_string, pszText, uLength + 1);
}

XWadString::XWadString(char c) {
  m_string = AllocateChars(1);
  m_string[0] = c;
  m_string[1] = '\0';
}

// The copy of an allocated "" is null, because Assign clears for length 0.
XWadString::XWadString(const XWadString& other) {
  if (other.m_string) Assign(other.m_string, static_cast<int32_t>(std::strlen(other.m_string)));
}

XWadString& XWadString::operator=(const XWadString& other) {
  if (this == &other) return *this;
  return *this = other.m_string;
}

XWadString& XWadString::operator=(XWadString&& other) noexcept {
  // Without this test a self-move would free the block and lose the text.
  if (this == &other) return *this;
  Clear();
  m_string = other.m_string;
  other.m_string = nullptr;
  return *this;
}

XWadString& XWadString::operator=(const char* pszText) {
  // Catches null onto null and the string's own start. A pointer further into the block works too,
  // since Assign copies before it frees.
  if (pszText == m_string) return *this;
  if (!pszText || !*pszText) {
    Clear();
    return *this;
  }
  Assign(pszText, static_cast<int32_t>(std::strlen(pszText)));
  return *this;
}

XWadString& XWadString::operator=(char c) {
  if (c == '\0') {
    Clear();
    return *this;
  }
  const char sz[2] = {c, '\0'};
  return *this = sz;
}

void XWadString::Assign(const char* pszText, int32_t iLength) {
  if (iLength <= 0) {
    Clear();
    return;
  }
  // The new block is filled before Clear because pszText may lie inside m_string. A failed
  // allocation also throws while the old text is still held.
  char* p = AllocateChars(static_cast<size_t>(iLength));
  std::memcpy(p, pszText, static_cast<size_t>(iLength));
  p[iLength] = '\0';
  Clear();
  m_string = p;
}

void XWadString::Clear() {
  std::free(m_string);
  m_string = nullptr;
}

XWadString& XWadString::Append(const char* pszText) {
  if (!pszText || !*pszText) return *this;
  const size_t uOld = m_string ? std::strlen(m_string) : 0;
  const size_t uAdd = std::strlen(pszText);
  // The old block lives until both parts are copied, so appending a string to itself works: "ab"
  // becomes "abab".
  char* p = AllocateChars(uOld + uAdd);
  if (uOld) std::memcpy(p, m_string, uOld);
  std::memcpy(p + uOld, pszText, uAdd + 1);
  Clear();
  m_string = p;
  return *this;
}

XWadString& XWadString::operator+=(char c) {
  const char sz[2] = {c, '\0'};
  return Append(sz);
}

XWadString XWadString::operator+(const XWadString& other) const {
  XWadString result(*this);
  result += other;
  return result;
}

XWadString XWadString::operator+(const char* pszText) const {
  XWadString result(*this);
  result += pszText;
  return result;
}

XWadString XWadString::operator+(char c) const {
  XWadString result(*this);
  result += c;
  return result;
}

bool XWadString::operator==(const XWadString& other) const {
  if (IsEmpty() || other.IsEmpty()) return IsEmpty() && other.IsEmpty();
  return std::strcmp(m_string, other.m_string) == 0;
}

bool XWadString::operator==(const char* pszText) const {
  if (!pszText) return IsEmpty();
  if (IsEmpty()) return false;
  return std::strcmp(m_string, pszText) == 0;
}

bool XWadString::operator==(char c) const {
  if (IsEmpty()) return c == '\0';
  return m_string[0] == c && m_string[1] == '\0';
}

// Tells equal from different but gives no sort order: when just one side is empty the answer is 1,
// whichever side that is.
int32_t XWadString::CompareNoCase(const char* pszText) const {
  const bool bOtherEmpty = !pszText || !*pszText;
  if (IsEmpty() || bOtherEmpty) return (IsEmpty() && bOtherEmpty) ? 0 : 1;
  return QebStricmp(m_string, pszText);
}

int32_t XWadString::CompareNoCase(char c) const {
  if (GetLength() != 1) return 1;
  // std::toupper and std::tolower need a value in the unsigned char range or EOF, and a plain char
  // from 0x80 up can be negative.
  const unsigned char u = static_cast<unsigned char>(c);
  const char cUpper = static_cast<char>(std::toupper(u));
  const char cLower = static_cast<char>(std::tolower(u));
  return (m_string[0] == cUpper || m_string[0] == cLower) ? 0 : 1;
}

int32_t XWadString::GetLength() const { return m_string ? static_cast<int32_t>(std::strlen(m_string)) : 0; }

XWadString XWadString::Mid(int32_t iStart, int32_t iCount) const {
  XWadString out;
  const int32_t iLength = GetLength();
  if (iStart < 0) iStart = 0;
  if (iStart >= iLength) return out;
  // A count below 1 means the rest of the string, so "abcdef" from 2 gives "cdef" for both -1 and
  // 0. Comparing against iLength - iStart avoids the overflow that iStart + iCount could have.
  if (iCount < 1 || iCount > iLength - iStart) iCount = iLength - iStart;
  out.Assign(m_string + iStart, iCount);
  return out;
}

XWadString XWadString::Left(int32_t iCount) const {
  const int32_t iLength = GetLength();
  // A negative count returns the whole string, while 0 gives the empty one; Right does the same.
  if (iCount < 0 || iCount >= iLength) return *this;
  XWadString out;
  out.Assign(m_string, iCount);
  return out;
}

XWadString XWadString::Right(int32_t iCount) const {
  const int32_t iLength = GetLength();
  if (iCount < 0 || iCount >= iLength) return *this;
  XWadString out;
  out.Assign(m_string + (iLength - iCount), iCount);
  return out;
}

// Makes one pass from the left and does not search the inserted text again: "//" to "/" turns
// "a///b" into "a//b" with a count of 1. The result is gathered in a separate std::string, so both
// arguments may point into this string.
int32_t XWadString::Replace(const char* pszFind, const char* pszWith) {
  if (IsEmpty() || !pszFind || !*pszFind) return 0;
  if (!pszWith) pszWith = "";
  const size_t uFind = std::strlen(pszFind);
  std::string result;
  int32_t iCount = 0;
  const char* p = m_string;
  while (const char* pHit = std::strstr(p, pszFind)) {
    result.append(p, static_cast<size_t>(pHit - p));
    result.append(pszWith);
    p = pHit + uFind;
    ++iCount;
  }
  if (iCount == 0) return 0;
  result.append(p);
  Assign(result.data(), static_cast<int32_t>(result.size()));
  return iCount;
}

int32_t XWadString::Remove(char c) {
  const char sz[2] = {c, '\0'};
  return Replace(sz, "");
}

void XWadString::Insert(int32_t iIndex, char c) {
  const int32_t iLength = GetLength();
  if (iIndex < 0) iIndex = 0;
  // A terminator cuts the text instead of being stored: '\0' at index 2 of "abcd" leaves "ab", and
  // at or past the end nothing changes.
  if (c == '\0') {
    if (iIndex < iLength) Assign(m_string, iIndex);
    return;
  }
  const char sz[2] = {c, '\0'};
  Insert(iIndex, sz);
}

void XWadString::Insert(int32_t iIndex, const char* pszText) {
  if (!pszText || !*pszText) return;
  const int32_t iLength = GetLength();
  if (iIndex < 0) iIndex = 0;
  // Also takes the empty string, whose length is 0, so m_string is not null below.
  if (iIndex >= iLength) {
    Append(pszText);
    return;
  }
  std::string result(m_string, static_cast<size_t>(iIndex));
  result.append(pszText);
  result.append(m_string + iIndex);
  Assign(result.data(), static_cast<int32_t>(result.size()));
}

void XWadString::TrimLeft() {
  if (IsEmpty()) return;
  const char* p = m_string;
  while (*p && IsBlank(*p)) ++p;
  // For all-blank text p stands on the terminator, and the zero length makes Assign clear the
  // string.
  if (p != m_string) Assign(p, static_cast<int32_t>(std::strlen(p)));
}

void XWadString::TrimRight() {
  int32_t iLength = GetLength();
  const int32_t iOld = iLength;
  while (iLength > 0 && IsBlank(m_string[iLength - 1])) --iLength;
  if (iLength != iOld) Assign(m_string, iLength);
}

void XWadString::MakeUpper() {
  if (IsNotEmpty()) QebStrupr(m_string);
}

void XWadString::MakeLower() {
  if (IsNotEmpty()) QebStrlwr(m_string);
}

// Spaces turn into underscores first, so the trims only find tabs and line breaks: " Dr. No"
// becomes "_DR_NO". The trims come last because removing an outer '.' can expose such a blank.
void XWadString::MakeKey() {
  Replace(" ", "_");
  MakeUpper();
  Remove('.');
  Remove(',');
  Remove('\'');
  TrimLeft();
  TrimRight();
}

int32_t XWadString::ReplaceSpaces(char* pszBuffer) {
  int32_t iCount = 0;
  for (char* p = pszBuffer; p && *p; ++p) {
    if (*p == ' ') {
      *p = '_';
      ++iCount;
    }
  }
  return iCount;
}

void XWadString::Reverse() {
  const int32_t iLength = GetLength();
  // For the empty string j starts at -1, so the loop never touches the null pointer.
  for (int32_t i = 0, j = iLength - 1; i < j; ++i, --j) std::swap(m_string[i], m_string[j]);
}

void XWadString::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

// The string changes only after the printing is done, so the arguments may point into its own
// text.
void XWadString::FormatV(const char* pszFormat, va_list args) {
  // A buffer per call: two threads formatting at once do not share it.
  char szBuffer[kFormatBufferSize];
  // Makes a null format give the empty string.
  szBuffer[0] = '\0';
  if (pszFormat) QebVsnprintf(szBuffer, kFormatBufferSize, pszFormat, args);
  *this = szBuffer;
}

// Treats the text as digits in base 128: "AB" gives 65 * 128 + 66 = 8386. The step is computed
// unsigned, where wrapping is defined, then taken as signed before the remainder, so the hash can
// be negative. Bytes from 0x80 up count as negative values, and letter case matters.
int32_t XWadString::GetHash(const char* pszText) {
  if (!pszText || !*pszText) return 0;
  int32_t h = static_cast<signed char>(pszText[0]);
  for (const char* p = pszText + 1; *p; ++p) {
    const uint32_t u = static_cast<uint32_t>(h) * 128u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    h = static_cast<int32_t>(u) % kHashModulus;
  }
  return h;
}

int32_t XWadString::Find(const char* pszText) const {
  if (IsEmpty() || !pszText) return -1;
  // An empty search text is found at 0 here, while ReverseFind answers -1 for it.
  const char* p = std::strstr(m_string, pszText);
  return p ? static_cast<int32_t>(p - m_string) : -1;
}

int32_t XWadString::ReverseFind(char c) const {
  if (IsEmpty()) return -1;
  const char* p = std::strrchr(m_string, c);
  return p ? static_cast<int32_t>(p - m_string) : -1;
}

int32_t XWadString::ReverseFind(const char* pszText) const {
  if (IsEmpty() || !pszText || !*pszText) return -1;
  int32_t iLast = -1;
  // Moving on by one character, not by the match length, also finds overlapping hits: "aa" in
  // "aaa" gives 1.
  for (const char* p = std::strstr(m_string, pszText); p; p = std::strstr(p + 1, pszText))
    iLast = static_cast<int32_t>(p - m_string);
  return iLast;
}

int32_t XWadString::FindFirstNotOf(int32_t iStart) const {
  static const char kSkip[4] = {':', '\\', '/', '.'};
  const int32_t iLength = GetLength();
  if (iStart < 0) iStart = 0;
  if (iStart > iLength) return -1;
  for (int32_t i = iStart; i < iLength; ++i) {
    const char c = m_string[i];
    if (c != kSkip[0] && c != kSkip[1] && c != kSkip[2] && c != kSkip[3]) return i;
  }
  return -1;
}

// iCount leaves out the terminator, so the buffer has to hold iCount + 1 bytes. A negative count
// copies the whole text and needs GetLength() + 1.
int32_t XWadString::CopyTo(char* pBuffer, int32_t iCount) const {
  if (!pBuffer) return 0;
  pBuffer[0] = '\0';
  int32_t iLength = GetLength();
  if (iCount >= 0 && iLength > iCount) iLength = iCount;
  if (iLength > 0) std::memcpy(pBuffer, m_string, static_cast<size_t>(iLength));
  pBuffer[iLength > 0 ? iLength : 0] = '\0';
  return iLength;
}

// -- Paths ---------------------------------------------------------------------

void XWadString::NormaliseSeparators() {
  Replace("\\\\", "\\");
  Replace("//", "/");
  Replace("\\", "/");
}

int32_t XWadString::LastSeparator() const {
  const int32_t iBack = ReverseFind('\\');
  const int32_t iSlash = ReverseFind('/');
  return iBack > iSlash ? iBack : iSlash;
}

// A backslash decides the cut when there is one, even if a slash follows it; slashes count only
// without backslashes. "maps/a.wad" gives "maps", and a path with no separator, or with its cut at
// index 0, gives the empty string.
void XWadString::GetDirectory(XWadString& rOut) const {
  int32_t iCut = ReverseFind('\\');
  if (iCut < 0) iCut = ReverseFind('/');
  XWadString out;
  if (iCut > 0) out.Assign(m_string, iCut);
  rOut = std::move(out);
}

void XWadString::StripToDirectory() { GetDirectory(*this); }

void XWadString::GetFileName(XWadString& rOut) const {
  const int32_t iCut = LastSeparator();
  // A path that ends in its separator has no name after it and is returned whole, so "maps/" stays
  // "maps/".
  if (iCut < 0 || iCut == GetLength() - 1) {
    rOut = *this;
    return;
  }
  rOut = m_string + iCut + 1;
}

void XWadString::StripToFileName() { GetFileName(*this); }

void XWadString::GetExtension(XWadString& rOut) const {
  const int32_t iDot = ReverseFind('.');
  if (iDot < 0) {
    rOut.Clear();
    return;
  }
  // A text ending in its last dot is returned whole, not as an empty extension.
  if (iDot == GetLength() - 1) {
    rOut = *this;
    return;
  }
  rOut = m_string + iDot + 1;
}

void XWadString::StripToExtension() { GetExtension(*this); }

// Cuts before the last dot: "a.b.wad" gives "a.b", and ".cfg" gives the empty string.
void XWadString::GetWithoutExtension(XWadString& rOut) const {
  const int32_t iDot = ReverseFind('.');
  if (iDot < 0) {
    rOut = *this;
    return;
  }
  XWadString out;
  out.Assign(m_string, iDot);
  rOut = std::move(out);
}

void XWadString::RemoveExtension() { GetWithoutExtension(*this); }

void XWadString::GetFileTitle(XWadString& rOut) const {
  XWadString name;
  GetFileName(name);
  name.GetWithoutExtension(rOut);
}

void XWadString::StripToFileTitle() { GetFileTitle(*this); }

// Keeps the separator, so "maps/a.wad" gives "maps/". Without one the text stays as it is, where
// GetDirectory gives the empty string.
void XWadString::GetTruncatedAfterSeparator(XWadString& rOut) const {
  const int32_t iCut = LastSeparator();
  if (iCut < 0) {
    rOut = *this;
    return;
  }
  XWadString out;
  out.Assign(m_string, iCut + 1);
  rOut = std::move(out);
}

void XWadString::TruncateAfterSeparator() { GetTruncatedAfterSeparator(*this); }

void XWadString::ChangeExtension(const char* pszExtension, XWadString& rOut) const {
  if (!pszExtension) pszExtension = "";
  const int32_t iDot = ReverseFind('.');
  XWadString out;
  if (iDot >= 0 && m_string[iDot + 1] != '\\') {
    out.Assign(m_string, iDot + 1);
    out += pszExtension;
  } else {
    out.Format("%s.%s", c_str(), pszExtension);
  }
  rOut = std::move(out);
}

void XWadString::ChangeExtension(const char* pszExtension) { ChangeExtension(pszExtension, *this); }

// No separator is put between the parts, so the directory has to bring its own: "data/" and
// "maps/a.wad" give "data/a.wad".
void XWadString::GetRebased(const char* pszDirectory, XWadString& rOut) const {
  XWadString name;
  GetFileName(name);
  XWadString out(pszDirectory && *pszDirectory ? pszDirectory : nullptr);
  out += name;
  out.Replace("\\\\", "\\");
  out.Replace("//", "/");
  rOut = std::move(out);
}

void XWadString::Rebase(const char* pszDirectory) { GetRebased(pszDirectory, *this); }

void XWadString::GetWithoutDrive(XWadString& rOut) const {
  const int32_t iColon = Find(":");
  if (iColon < 0) {
    rOut = *this;
    return;
  }
  int32_t iStart = iColon + 1;
  // Drops at most two backslashes and stops at the terminator. Slashes stay: D:\maps gives maps,
  // but D:/maps gives /maps.
  for (int32_t i = 0; i < 2 && m_string[iStart] == '\\'; ++i) ++iStart;
  rOut = m_string + iStart;
}

void XWadString::StripDrive() { GetWithoutDrive(*this); }

bool XWadString::HasAlias() const { return Find(":") > 0; }

bool XWadString::GetAlias(XWadString& rOut) const {
  const int32_t iColon = Find(":");
  if (iColon < 0) {
    rOut.Clear();
    return false;
  }
  XWadString out;
  out.Assign(m_string, iColon + 1);
  rOut = std::move(out);
  return true;
}

// "game:maps" becomes "game:". A colon at index 0 is no alias here or in HasAlias, whereas
// GetAlias accepts it and answers ":".
bool XWadString::StripToAlias() {
  const int32_t iColon = Find(":");
  if (iColon <= 0) {
    Clear();
    return false;
  }
  Assign(m_string, iColon + 1);
  return true;
}

void XWadString::GetRelativeDirectory(XWadString& rOut) const {
  XWadString out;
  // Without a colon Find gives -1 and the scan starts at 0. For C:\data\maps\a.wad the start is 3
  // and the last backslash 12, which yields data\maps.
  const int32_t iStart = FindFirstNotOf(Find(":") + 1);
  int32_t iEnd = ReverseFind('\\');
  if (iEnd < 0) iEnd = ReverseFind('/');
  if (iStart >= 0 && iEnd > iStart) {
    int32_t iCount = iEnd - iStart;
    if (iCount > kMaxRelativeDirectory) iCount = kMaxRelativeDirectory;
    out.Assign(m_string + iStart, iCount);
  }
  rOut = std::move(out);
}

// The line break is not part of the result, and the caller moves iStart on itself. In "ab\r\ncd"
// index 0 gives "ab", index 3 an empty line and index 4 "cd".
void XWadString::GetLine(int32_t iStart, XWadString& rOut) const {
  XWadString out;
  const int32_t iLength = GetLength();
  if (iStart >= 0 && iStart < iLength) {
    int32_t iEnd = iStart;
    while (iEnd < iLength && m_string[iEnd] != '\n' && m_string[iEnd] != '\r' && iEnd - iStart < kMaxLine) ++iEnd;
    out.Assign(m_string + iStart, iEnd - iStart);
  }
  rOut = std::move(out);
}
