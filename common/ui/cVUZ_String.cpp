/*
 * Keeps a text in one private NUL-terminated block and implements assignment, comparison, search,
 * editing, hashing and path cutting on it. An edit that needs another size builds a block with
 * NewBlock, copies from the old one while it still lives, and hands the result to Adopt, which
 * frees the old one; other edits write in place. Alloc and Free keep a header before the text and
 * count its bytes against a budget in atomic counters shared by all threads. Empty text is either
 * null or "", so emptiness is tested before m_string is read.
 */
#include "common/ui/cVUZ_String.h"

#include <atomic>
#include <cstring>
#include <new>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XLog.h"

namespace cVUZ_StringDetail {

// Each block carries its size and its origin in front of the text, so that
// Free can give budgeted bytes back; 16 bytes keep the text aligned.
struct BlockHeader {
  uint64_t uBytes;       // header plus text block
  uint64_t uFromBudget;  // 1 when the bytes count against the budget
};
// Alloc and Free step between header and text by one BlockHeader, so another size would move the
// text off its 16-byte alignment.
static_assert(sizeof(BlockHeader) == 16);

// These counters are constant-initialised, so string objects with static storage in other source
// files can allocate before main starts.
std::atomic<size_t> g_uHeapUsed{0};
std::atomic<uint32_t> g_uFallbacks{0};
std::atomic<bool> g_bHeapCreated{false};

bool TakeFromBudget(size_t uBytes) {
  // The bytes are reserved before the check, so two threads cannot both take the last ones; a
  // reservation that overshoots is undone. A total equal to the budget still fits.
  const size_t uBefore = g_uHeapUsed.fetch_add(uBytes);
  if (uBefore + uBytes <= cVUZ_String::kHeapBudget) return true;
  g_uHeapUsed.fetch_sub(uBytes);
  return false;
}

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The C library's case-insensitive comparison, folded by ASCII only.
int CompareFolded(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // Bytes compare as unsigned, so those above 127 sort after ASCII. Equal bytes end the loop
    // only at the common terminator, which gives 0.
    const int ia = static_cast<unsigned char>(AsciiLower(*a));
    const int ib = static_cast<unsigned char>(AsciiLower(*b));
    if (ia != ib || ia == 0) return ia - ib;
  }
}

size_t Length(const char* psz) { return psz ? std::strlen(psz) : 0; }

// The later of the last '\\' and the last '/', or -1.
int LastSeparator(const char* psz, int iLength) {
  for (int i = iLength - 1; i >= 0; --i)
    if (IsSeparator(psz[i])) return i;
  return -1;
}

// The last '\\'; only when there is none, the last '/'.
int LastFolderSeparator(const char* psz, int iLength) {
  // In "a/b\c/d" this scan answers 3, the backslash, although a slash follows at 5; LastSeparator
  // would answer 5.
  for (int i = iLength - 1; i >= 0; --i)
    if (psz[i] == '\\') return i;
  for (int i = iLength - 1; i >= 0; --i)
    if (psz[i] == '/') return i;
  return -1;
}

// Formatting happens per thread: the flow system's preload thread reports
// while the main thread formats.
thread_local char t_szFormat[cVUZ_String::kFormatBufferSize];

}  // namespace cVUZ_StringDetail

using namespace cVUZ_StringDetail;

// -- heap ------------------------------------------------------------------------------

bool cVUZ_String::CreateHeap() {
  // Only the flag is set and no memory is put aside: the budget is a count, and blocks inside and
  // beyond it both come from operator new.
  g_bHeapCreated.store(true);
  return true;
}

char* cVUZ_String::Alloc(size_t uSize) {
  if (!g_bHeapCreated.load()) CreateHeap();
  // A text of 3 characters asks for 4 bytes with its terminator and is counted as 20 with the
  // header.
  const size_t uBytes = uSize + sizeof(BlockHeader);
  const bool bBudget = TakeFromBudget(uBytes);
  // fetch_add returns the count before this block, so the message appears for the first fallback
  // alone while later ones are still counted.
  if (!bBudget && g_uFallbacks.fetch_add(1) == 0)
    QebLogPrintf(nullptr, 2, "UI strings: the %u-byte string heap is spent; further strings come from the general heap\n",
                 static_cast<unsigned>(kHeapBudget));
  auto* pHeader = static_cast<BlockHeader*>(::operator new(uBytes));
  pHeader->uBytes = uBytes;
  pHeader->uFromBudget = bBudget ? 1 : 0;
  return reinterpret_cast<char*>(pHeader + 1);
}

void cVUZ_String::Free(void* pBlock) {
  if (!pBlock) return;
  // The pointer must be one that Alloc returned, because the header is read from the 16 bytes
  // before it.
  BlockHeader* pHeader = static_cast<BlockHeader*>(pBlock) - 1;
  // A block beyond the budget was never added to the total; subtracting it would let the unsigned
  // counter wrap.
  if (pHeader->uFromBudget) g_uHeapUsed.fetch_sub(static_cast<size_t>(pHeader->uBytes));
  ::operator delete(pHeader);
}

size_t cVUZ_String::GetHeapUsed() { return g_uHeapUsed.load(); }
uint32_t cVUZ_String::GetHeapFallbackCount() { return g_uFallbacks.load(); }

char* cVUZ_String::NewBlock(size_t uLength) {
  char* p = Alloc(uLength + 1);
  // The zero fill supplies the terminator, so callers copy just the text bytes.
  std::memset(p, 0, uLength + 1);
  return p;
}

void cVUZ_String::Adopt(char* pBlock) {
  // The held block goes first, so pBlock must not be that same block or point into it. Ownership
  // of pBlock passes to this string, and null leaves it empty.
  Free(m_string);
  m_string = pBlock;
}

// -- construction and assignment -------------------------------------------------------

cVUZ_String::cVUZ_String(const char* psz) {
  // Null leaves m_string null, while "" gets a block of one byte. Assignment differs: it stores ""
  // as null.
  if (!psz) return;
  const size_t n = std::strlen(psz);
  m_string = NewBlock(n);
  std::memcpy(m_string, psz, n);
}

// The member initialiser has already set m_string to null, so the assignment finds no stray block
// to free.
cVUZ_String::cVUZ_String(const cVUZ_String& other) { *this = other; }

cVUZ_String::cVUZ_String(char c) {
  m_string = NewBlock(1);
  m_string[0] = c;
}

void cVUZ_String::Empty() { Adopt(nullptr); }

cVUZ_String& cVUZ_String::operator=(const cVUZ_String& other) {
  if (this == &other) return *this;
  return *this = other.m_string;
}

cVUZ_String& cVUZ_String::operator=(cVUZ_String&& other) noexcept {
  if (this != &other) {
    Adopt(other.m_string);
    // Without this both destructors would free the same block.
    other.m_string = nullptr;
  }
  return *this;
}

cVUZ_String& cVUZ_String::operator=(const char* psz) {
  // A text as long as the one held takes its block (a clock's text changes
  // so every second): the source is then the block itself or apart from it.
  if (psz && psz[0] && m_string) {
    const size_t n = std::strlen(psz);
    if (std::strlen(m_string) == n) {
      // The terminator at n is already in place, so moving n bytes is enough.
      std::memmove(m_string, psz, n);
      return *this;
    }
  }
  // The source may lie inside the block being replaced.
  char* pNew = nullptr;
  if (psz && psz[0]) {
    const size_t n = std::strlen(psz);
    pNew = NewBlock(n);
    std::memcpy(pNew, psz, n);
  }
  Adopt(pNew);
  return *this;
}

cVUZ_String& cVUZ_String::operator=(char c) {
  char* pNew = NewBlock(1);
  pNew[0] = c;
  Adopt(pNew);
  return *this;
}

// -- concatenation ---------------------------------------------------------------------

cVUZ_String& cVUZ_String::Append(const char* psz) {
  const size_t uAdd = Length(psz);
  const size_t uOld = Length(m_string);
  if (uAdd == 0 && uOld == 0) return *this;
  char* pNew = NewBlock(uOld + uAdd);
  if (uOld) std::memcpy(pNew, m_string, uOld);
  if (uAdd) std::memcpy(pNew + uOld, psz, uAdd);
  // The old block must live until here, since psz may point into it, as when a string is appended
  // to itself.
  Adopt(pNew);
  return *this;
}

cVUZ_String& cVUZ_String::operator+=(char c) {
  // NUL adds no text; a string that holds some is merely rebuilt in a block of its exact size.
  if (c == '\0') {
    if (IsEmpty()) return *this;
    return Append("");
  }
  const char sz[2] = {c, '\0'};
  return Append(sz);
}

cVUZ_String cVUZ_String::operator+(const cVUZ_String& other) const {
  cVUZ_String copy(*this);
  copy += other;
  return copy;
}

cVUZ_String cVUZ_String::operator+(const char* psz) const {
  cVUZ_String copy(*this);
  copy += psz;
  return copy;
}

cVUZ_String cVUZ_String::operator+(char c) const {
  cVUZ_String copy(*this);
  copy += c;
  return copy;
}

// -- comparison ------------------------------------------------------------------------

bool cVUZ_String::operator==(const cVUZ_String& other) const {
  const bool bEmpty = IsEmpty();
  // Null and "" count as equal, and strcmp is reached only with two real texts.
  if (bEmpty || other.IsEmpty()) return bEmpty && other.IsEmpty();
  return std::strcmp(m_string, other.m_string) == 0;
}

bool cVUZ_String::operator==(const char* psz) const {
  if (!psz) return IsEmpty();
  if (IsEmpty()) return false;
  return std::strcmp(m_string, psz) == 0;
}

bool cVUZ_String::operator==(char c) const {
  if (c == '\0') return IsEmpty();
  // Index 1 is read only after a match with a non-NUL first byte, so it is at worst the
  // terminator.
  return m_string && m_string[0] == c && m_string[1] == '\0';
}

int cVUZ_String::CompareNoCase(const cVUZ_String& other) const {
  const bool bEmpty = IsEmpty();
  if (bEmpty && other.IsEmpty()) return 0;
  if (bEmpty || other.IsEmpty()) return 1;
  // The argument goes first, which sets the sign: "a" compared with "b" gives 98 - 97 = 1.
  return CompareFolded(other.m_string, m_string);
}

int cVUZ_String::CompareNoCase(const char* psz) const {
  if (!psz) return IsEmpty() ? 0 : 1;
  if (IsEmpty()) return 1;
  return CompareFolded(psz, m_string);
}

int cVUZ_String::CompareNoCase(char c) const {
  if (IsEmpty()) return c == '\0' ? 0 : 1;
  if (m_string[1] != '\0') return 1;
  return (m_string[0] == AsciiUpper(c) || m_string[0] == AsciiLower(c)) ? 0 : 1;
}

// -- queries and access ----------------------------------------------------------------

int cVUZ_String::GetLength() const { return static_cast<int>(Length(m_string)); }

const char* cVUZ_String::GetFrom(int iOffset) const {
  // An offset outside the text, the length itself included, gives the whole text rather than its
  // end.
  if (iOffset >= 0 && iOffset < GetLength()) return m_string + iOffset;
  return m_string;
}

char cVUZ_String::GetAt(int i) const {
  if (i < 0 || i >= GetLength()) return '\0';
  return m_string[i];
}

void cVUZ_String::SetAt(int i, char c) {
  if (i < 0 || i >= GetLength()) return;
  // Storing NUL here shortens the text, while the block keeps its size.
  m_string[i] = c;
}

char cVUZ_String::GetLast() const {
  const int n = GetLength();
  return n ? m_string[n - 1] : '\0';
}

int cVUZ_String::CopyTo(char* pBuffer, uint32_t uSize) const {
  if (!pBuffer || uSize == 0) return 0;
  pBuffer[0] = '\0';
  if (IsEmpty()) return 0;
  size_t n = Length(m_string);
  // One byte is kept for the terminator: a buffer of 4 receives "abc" from "abcdef", and 3 is
  // returned.
  if (n > uSize - 1) n = uSize - 1;
  std::memcpy(pBuffer, m_string, n);
  pBuffer[n] = '\0';
  return static_cast<int>(n);
}

// -- substrings ------------------------------------------------------------------------

cVUZ_String cVUZ_String::Left(int n) const {
  cVUZ_String out;
  const int iLength = GetLength();
  if (iLength == 0) return out;
  // A negative count means the whole text, not none.
  if (n < 0 || n >= iLength) return *this;
  if (n == 0) return out;
  char* p = NewBlock(static_cast<size_t>(n));
  std::memcpy(p, m_string, static_cast<size_t>(n));
  out.m_string = p;
  return out;
}

cVUZ_String cVUZ_String::Right(int n) const {
  const int iLength = GetLength();
  if (iLength == 0) return {};
  if (n < 0 || n >= iLength) return *this;
  // For n = 0 the start equals the length, which Mid answers with an empty string.
  return Mid(iLength - n, n);
}

cVUZ_String cVUZ_String::Mid(int iStart, int iCount) const {
  cVUZ_String out;
  const int iLength = GetLength();
  if (iStart < 0) iStart = 0;
  if (iStart >= iLength) return out;
  // A count of 0 or less means "to the end", which the path methods rely on, so a caller wanting
  // nothing must not pass 0. In a text of 5 bytes, start 3 with count 9 becomes count 2.
  if (iCount <= 0 || iCount > iLength - iStart) iCount = iLength - iStart;
  char* p = NewBlock(static_cast<size_t>(iCount));
  std::memcpy(p, m_string + iStart, static_cast<size_t>(iCount));
  out.m_string = p;
  return out;
}

// -- search ----------------------------------------------------------------------------

int cVUZ_String::Find(char c, int iStart) const {
  const int iLength = GetLength();
  if (iLength == 0 || c == '\0') return -1;
  for (int i = iStart < 0 ? 0 : iStart; i < iLength; ++i)
    if (m_string[i] == c) return i;
  return -1;
}

int cVUZ_String::Find(const char* psz, int iStart) const {
  if (IsEmpty() || !psz) return -1;
  if (iStart != 0) {
    if (iStart >= GetLength()) return -1;
    if (iStart < 0) iStart = 0;
  }
  // An empty psz matches at once and gives iStart, whereas the overload for string objects answers
  // -1 for an empty argument.
  const char* pFound = std::strstr(m_string + iStart, psz);
  return pFound ? static_cast<int>(pFound - m_string) : -1;
}

int cVUZ_String::Find(const cVUZ_String& str) const {
  if (IsEmpty() || str.IsEmpty()) return -1;
  return Find(str.m_string, 0);
}

int cVUZ_String::ReverseFind(char c) const {
  if (IsEmpty() || c == '\0') return -1;
  const char* p = std::strrchr(m_string, c);
  return p ? static_cast<int>(p - m_string) : -1;
}

int cVUZ_String::ReverseFind(const char* psz) const {
  if (IsEmpty() || !psz || !psz[0]) return -1;
  const size_t n = std::strlen(psz);
  // Starting at the last byte needs no length check, since strncmp stops at the terminator.
  for (int i = GetLength() - 1; i >= 0; --i)
    if (std::strncmp(m_string + i, psz, n) == 0) return i;
  return -1;
}

int cVUZ_String::ReverseFind(const cVUZ_String& str) const { return ReverseFind(str.m_string); }

int cVUZ_String::FindPathStart(int iStart) const {
  const int iLength = GetLength();
  if (iStart < 0) iStart = 0;
  for (int i = iStart; i < iLength; ++i) {
    const char c = m_string[i];
    // Skips drive and separator bytes: in "c:\a" a search from the colon at 1 gives 3.
    if (c != ':' && c != '\\' && c != '/' && c != '.') return i;
  }
  return -1;
}

// -- editing ---------------------------------------------------------------------------

int cVUZ_String::Replace(char cFrom, char cTo) {
  if (IsEmpty() || cFrom == '\0') return 0;
  // Storing NUL shortens the text: later bytes are no longer part of it.
  const int iLength = GetLength();
  int iCount = 0;
  for (int i = 0; i < iLength; ++i) {
    if (m_string[i] != cFrom) continue;
    m_string[i] = cTo;
    ++iCount;
  }
  return iCount;
}

int cVUZ_String::Replace(const char* pszSearch, const char* pszWith) {
  if (IsEmpty() || !pszSearch || !pszWith || !pszSearch[0]) return 0;
  const size_t uSearch = std::strlen(pszSearch);
  const size_t uWith = std::strlen(pszWith);
  int iCount = 0;
  // Matches do not overlap: "aa" is found once in "aaa". The copy loop below must find the same
  // matches, or the block size would be wrong.
  for (const char* p = std::strstr(m_string, pszSearch); p; p = std::strstr(p + uSearch, pszSearch)) ++iCount;
  if (iCount == 0) return 0;
  const size_t uOld = std::strlen(m_string);
  // Adding before subtracting keeps the unsigned value from passing below zero. Replacing "ab" by
  // "x" in "abcab" gives 5 + 2 - 4 = 3, the length of "xcx".
  const size_t uNew = uOld + static_cast<size_t>(iCount) * uWith - static_cast<size_t>(iCount) * uSearch;
  if (uNew == 0) {
    Empty();
    return iCount;
  }
  char* pNew = NewBlock(uNew);
  char* pOut = pNew;
  const char* pIn = m_string;
  for (const char* p = std::strstr(pIn, pszSearch); p; p = std::strstr(pIn, pszSearch)) {
    std::memcpy(pOut, pIn, static_cast<size_t>(p - pIn));
    pOut += p - pIn;
    std::memcpy(pOut, pszWith, uWith);
    pOut += uWith;
    // The search goes on in the old text behind the match, so inserted text is not searched again:
    // halving double backslashes turns four into two, not one.
    pIn = p + uSearch;
  }
  std::memcpy(pOut, pIn, std::strlen(pIn));
  Adopt(pNew);
  return iCount;
}

int cVUZ_String::Remove(char c) {
  // For NUL this is an empty search text, which Replace answers with 0.
  const char sz[2] = {c, '\0'};
  return Replace(sz, "");
}

int cVUZ_String::Insert(int i, char c) {
  const char sz[2] = {c, '\0'};
  if (IsEmpty()) {
    if (c == '\0') return 0;
    *this = sz;
    return 1;
  }
  const int iLength = GetLength();
  if (c == '\0') {
    // NUL ends the text where it is placed: in front it leaves nothing.
    if (i >= iLength) return 0;
    if (i <= 0) {
      Empty();
      return 0;
    }
    *this = Left(i);
    return i;
  }
  return Insert(i, sz);
}

int cVUZ_String::Insert(int i, const char* psz) {
  if (!psz || !psz[0]) return GetLength();
  if (IsEmpty()) {
    *this = psz;
    return GetLength();
  }
  const size_t uOld = Length(m_string);
  const size_t uAdd = std::strlen(psz);
  // Positions outside the text are moved to its nearer end. Inserting "xy" at 2 into "abcd" gives
  // "abxycd" and returns 6.
  const size_t uAt = i <= 0 ? 0 : (static_cast<size_t>(i) >= uOld ? uOld : static_cast<size_t>(i));
  char* pNew = NewBlock(uOld + uAdd);
  std::memcpy(pNew, m_string, uAt);
  std::memcpy(pNew + uAt, psz, uAdd);
  std::memcpy(pNew + uAt + uAdd, m_string + uAt, uOld - uAt);
  Adopt(pNew);
  return static_cast<int>(uOld + uAdd);
}

void cVUZ_String::TrimLeft() {
  if (IsEmpty() || !IsBlank(m_string[0])) return;
  const char* p = m_string;
  while (*p && IsBlank(*p)) ++p;
  const size_t n = std::strlen(p);
  // A text of blanks alone leaves n = 0 and a block holding "", not null.
  char* pNew = NewBlock(n);
  std::memcpy(pNew, p, n);
  Adopt(pNew);
}

void cVUZ_String::TrimRight() {
  const size_t uOld = Length(m_string);
  if (uOld == 0 || !IsBlank(m_string[uOld - 1])) return;
  size_t n = uOld;
  while (n > 0 && IsBlank(m_string[n - 1])) --n;
  char* pNew = NewBlock(n);
  std::memcpy(pNew, m_string, n);
  Adopt(pNew);
}

void cVUZ_String::MakeUpper() { ToUpper(m_string); }
void cVUZ_String::MakeLower() { ToLower(m_string); }

void cVUZ_String::Reverse() {
  const int n = GetLength();
  for (int i = 0, j = n - 1; i < j; ++i, --j) {
    const char c = m_string[i];
    m_string[i] = m_string[j];
    m_string[j] = c;
  }
}

void cVUZ_String::MakeIdentifier() {
  // Spaces become underscores before the trims run, so leading and trailing spaces survive as '_'
  // and the trims remove just tabs and line ends. "a b.c" followed by a line feed becomes "A_BC".
  Replace(' ', '_');
  MakeUpper();
  Remove('.');
  Remove(',');
  Remove('\'');
  TrimLeft();
  TrimRight();
}

int cVUZ_String::FormatV(const char* pszFormat, va_list args) {
  if (!pszFormat) {
    Empty();
    return 0;
  }
  // The result is complete in the thread's buffer before this string changes, so arguments may
  // point into its own text.
  const int iResult = QebVsnprintf(t_szFormat, kFormatBufferSize, pszFormat, args);
  *this = t_szFormat;
  return iResult;
}

int cVUZ_String::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  const int iResult = FormatV(pszFormat, args);
  va_end(args);
  return iResult;
}

// -- statics ---------------------------------------------------------------------------

void cVUZ_String::ToUpper(char* psz) {
  if (!psz) return;
  for (; *psz; ++psz) *psz = AsciiUpper(*psz);
}

void cVUZ_String::ToLower(char* psz) {
  if (!psz) return;
  for (; *psz; ++psz) *psz = AsciiLower(*psz);
}

void cVUZ_String::MakeUpper(char* psz) { ToUpper(psz); }

int32_t cVUZ_String::GetHash(const char* psz) {
  if (!psz || !psz[0]) return 0;
  // Bytes are signed; the shift wraps in 32 bits and the remainder is
  // truncated toward zero, so high bytes can make the hash negative.
  constexpr int32_t kModulus = 937908721;
  // The first byte starts the hash unreduced; each further one multiplies by 128 and adds. "ab"
  // gives 97 * 128 + 98 = 12514.
  int32_t h = static_cast<signed char>(psz[0]);
  for (const char* p = psz + 1; *p; ++p) {
    // The arithmetic is unsigned because a signed overflow would be undefined.
    const uint32_t u = (static_cast<uint32_t>(h) << 7) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    // The remainder of a 32-bit value by the modulus: the quotient is at
    // most 2 either way, so two compares replace the division.
    h = static_cast<int32_t>(u);
    if (h >= 0) {
      if (h >= kModulus) h -= kModulus;
      if (h >= kModulus) h -= kModulus;
    } else {
      if (h <= -kModulus) h += kModulus;
      if (h <= -kModulus) h += kModulus;
    }
  }
  return h;
}

// Looks at the first byte alone; "" passes and null does not.
bool cVUZ_String::IsAscii(const char* psz) { return psz && (static_cast<unsigned char>(psz[0]) & 0x80u) == 0; }

// -- lines -----------------------------------------------------------------------------

void cVUZ_String::GetLine(int iStart, cVUZ_String& out) const {
  // out must be another string, as it is emptied before the text is read.
  out.Empty();
  const int iLength = GetLength();
  if (iStart < 0 || iStart >= iLength) return;
  // In "ab\r\ncd" start 0 gives "ab\r", start 3 meets the line feed and gives nothing, and start 4
  // gives "cd".
  if (m_string[iStart] == '\n') return;
  int n = 0;
  // A line beyond 4095 bytes is cut there, and the caller has to continue from iStart plus the
  // length received.
  while (iStart + n < iLength && n < kLineBufferSize - 1) {
    const char c = m_string[iStart + n++];
    if (c == '\r' || c == '\n') break;
  }
  char* p = NewBlock(static_cast<size_t>(n));
  std::memcpy(p, m_string + iStart, static_cast<size_t>(n));
  out.Adopt(p);
}

// -- paths -----------------------------------------------------------------------------
// Where a cut would start at or beyond the end of the text (a separator or
// point as the last byte), the whole text remains.

bool cVUZ_String::ExtractExtension() {
  if (IsEmpty()) return false;
  const int iDot = ReverseFind('.');
  if (iDot < 0) {
    Empty();
    return false;
  }
  // The count 0 asks Mid for everything after the point.
  if (iDot + 1 < GetLength()) *this = Mid(iDot + 1, 0);
  return true;
}

bool cVUZ_String::ExtractFolder() {
  if (IsEmpty()) return false;
  const int iSep = LastFolderSeparator(m_string, GetLength());
  // A bare file name has no folder; that empties the text but still counts as success.
  if (iSep < 0) {
    Empty();
    return true;
  }
  *this = Left(iSep);
  return true;
}

bool cVUZ_String::ExtractFileName() {
  if (IsEmpty()) return false;
  const int iSep = LastSeparator(m_string, GetLength());
  if (iSep >= 0 && iSep + 1 < GetLength()) *this = Mid(iSep + 1, 0);
  return true;
}

bool cVUZ_String::RemoveFileName() {
  if (IsEmpty()) return false;
  const int iSep = LastSeparator(m_string, GetLength());
  // The separator stays, so "a/b.txt" becomes "a/". Index iSep + 1 is at most the terminator.
  if (iSep >= 0) m_string[iSep + 1] = '\0';
  return true;
}

bool cVUZ_String::RemoveExtension() {
  const int iDot = ReverseFind('.');
  // ReverseFind gives -1 for an empty string, so a null m_string is not written. The cut leaves
  // the block at its old size, which its header still records for Free.
  if (iDot >= 0) m_string[iDot] = '\0';
  return true;
}

bool cVUZ_String::ExtractFileTitle() {
  // The folder has to go first: "a.b/c" gives "c", while cutting at the last point first would
  // leave "a".
  ExtractFileName();
  RemoveExtension();
  return true;
}

bool cVUZ_String::RemoveDrive() {
  if (IsEmpty()) return false;
  const int iColon = Find(':');
  if (iColon < 0) return true;
  int iStart = iColon + 1;
  // Up to two backslashes after the colon are dropped, but no slash: "c:\data" becomes "data" and
  // "c:/data" becomes "/data". The terminator ends the loop early.
  for (int i = 0; i < 2 && m_string[iStart] == '\\'; ++i) ++iStart;
  if (iStart < GetLength()) *this = Mid(iStart, 0);
  return true;
}

bool cVUZ_String::ExtractDrive() {
  const int iColon = Find(':');
  if (iColon < 0) {
    Empty();
    return false;
  }
  *this = Left(iColon + 1);
  return true;
}

bool cVUZ_String::GetDrive(cVUZ_String& out) const {
  // out must not be this string, whose text would be lost before the search.
  out.Empty();
  const int iColon = Find(':');
  if (iColon < 0) return false;
  out = Left(iColon + 1);
  return true;
}

bool cVUZ_String::GetFolderWithoutDrive(cVUZ_String& out) const {
  out.Empty();
  const int iLength = GetLength();
  const int iColon = Find(':');
  // The path begins at the first byte after the colon that is neither separator nor point. For
  // "c:\a\b.txt" iStart is 3 and iSep is 4, which gives "a".
  const int iStart = iColon < 0 ? 0 : FindPathStart(iColon);
  const int iSep = LastFolderSeparator(m_string, iLength);
  // Besides covering paths without a folder, this keeps n at 1 or more; Mid would take 0 as the
  // whole rest.
  if (iStart < 0 || iSep <= iStart) return true;
  int n = iSep - iStart;
  if (n > kFolderBufferSize - 1) n = kFolderBufferSize - 1;
  out = Mid(iStart, n);
  return true;
}

bool cVUZ_String::ChangeExtension(const char* pszExt, cVUZ_String& out) const {
  // Neither this string nor pszExt may share out's block, which is freed here.
  out.Empty();
  if (IsEmpty() || !pszExt) return false;
  int iDot = ReverseFind('.');
  // The point of a ".\\" folder step is no extension point.
  if (iDot >= 0 && iDot == ReverseFind(".\\")) iDot = -1;
  if (iDot >= 0) {
    // The point is kept, so pszExt comes without one: "a.txt" with "png" gives "a.png".
    out = Left(iDot + 1);
    out += pszExt;
  } else {
    out = *this;
    out += '.';
    out += pszExt;
  }
  return true;
}

bool cVUZ_String::SetExtension(const char* pszExt) {
  // ChangeExtension needs a separate output, and a failure leaves this text as it was.
  cVUZ_String out;
  if (!ChangeExtension(pszExt, out)) return false;
  *this = static_cast<cVUZ_String&&>(out);
  return true;
}

bool cVUZ_String::ChangeFolder(const char* pszFolder) {
  cVUZ_String strName(*this);
  strName.ExtractFileName();
  // No separator is added, so pszFolder must bring its own at the end. Working on copies lets it
  // point into this string; null stands for no folder.
  cVUZ_String strNew(pszFolder);
  strNew += strName;
  strNew.Replace("\\\\", "\\");
  strNew.Replace("//", "/");
  *this = static_cast<cVUZ_String&&>(strNew);
  return true;
}

bool cVUZ_String::NormaliseSlashes() {
  Replace("\\\\", "\\");
  Replace("//", "/");
  Replace("\\", "/");
  return true;
}

// The copy forms: the output starts as a copy of this string and the
// in-place form is applied to it.
#define VUZ_STRING_COPY_FORM(getter, inplace) \
  bool cVUZ_String::getter(cVUZ_String& out) const { \
    out = *this;                                  \
    return out.inplace();                         \
  }
// Passing the string itself as out works like the in-place form, because self-assignment changes
// nothing.
VUZ_STRING_COPY_FORM(GetExtension, ExtractExtension)
VUZ_STRING_COPY_FORM(GetFolder, ExtractFolder)
VUZ_STRING_COPY_FORM(GetFileName, ExtractFileName)
VUZ_STRING_COPY_FORM(GetWithoutFileName, RemoveFileName)
VUZ_STRING_COPY_FORM(GetWithoutExtension, RemoveExtension)
VUZ_STRING_COPY_FORM(GetFileTitle, ExtractFileTitle)
VUZ_STRING_COPY_FORM(GetWithoutDrive, RemoveDrive)
#undef VUZ_STRING_COPY_FORM

bool cVUZ_String::GetWithFolder(const char* pszFolder, cVUZ_String& out) const {
  // pszFolder must not point into out, whose old text is replaced before the folder is read.
  out = *this;
  return out.ChangeFolder(pszFolder);
}
