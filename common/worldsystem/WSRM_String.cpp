/*
 * Builds, edits and frees the world system's texts. An edit that changes the length measures the
 * result, takes a fresh zeroed buffer from Allocate, copies into it and hands it to Adopt, which
 * frees the old one; case changes and single-character swaps work in place. The path helpers are
 * made of these same steps: they search for a point, slash or colon and cut there. The strings
 * share one heap object, whose lock guards only the byte budget and the fallback count, never the
 * text itself. A null pointer and an allocated "" both count as empty throughout.
 */
#include "common/worldsystem/WSRM_String.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "common/worldsystem/WS_Report.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace WSRM_StringImpl {

// Every text carries this header in front of it, so that freeing knows
// where the bytes came from and how many go back to the budget.
struct Header {
  // The header takes 4 + 4 + 8 = 16 bytes, so a five-letter name asks for 6 bytes and counts 22
  // against the budget.
  uint32_t uBytes;    // header included
  uint32_t uSource;   // kFromHeap or kFromFallback
  uint64_t uPadding;  // keeps the text 16-byte aligned
};
constexpr uint32_t kFromHeap = 0x48454150u;      // "HEAP"
// Free compares only with kFromHeap and hands a block with another mark to delete[], so a third
// source would need its own branch there.
constexpr uint32_t kFromFallback = 0x4E455721u;  // "NEW!"

// The heap: made on first use and never destroyed, like the texts that may
// outlive every other object of the program.
struct Heap {
  std::mutex lock;
  uint32_t uInUse = 0;
  uint32_t uFallbacks = 0;
};
// The static pointer is set up once even when several threads arrive together, and no destructor
// runs for the object it points to.
Heap& TheHeap() {
  static Heap* const s_pHeap = new Heap();
  return *s_pHeap;
}

bool IsSlash(char c) { return c == '\\' || c == '/'; }
// A fixed set of four characters, independent of the locale; TrimLeft and TrimRight strip exactly
// these.
bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
// Only ASCII letters change; bytes above 127 pass through, so multi-byte UTF-8 characters stay
// whole.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// A zero c would match the terminator and give the length; ReverseFind rules that out before
// calling.
int32_t LastIndexOf(const char* p, char c) {
  if (!p) return -1;
  const char* q = std::strrchr(p, c);
  return q ? static_cast<int32_t>(q - p) : -1;
}
int32_t Length(const char* p) { return p ? static_cast<int32_t>(std::strlen(p)) : 0; }

}  // namespace WSRM_StringImpl


// Returns uBytes zeroed bytes behind a filled header, or null when memory runs out. The budget is
// reserved under the lock before the memory is taken, so two threads cannot both claim the last
// free bytes.
char* WSRM_String::Allocate(uint32_t uBytes) {
  const uint32_t uTotal = uBytes + static_cast<uint32_t>(sizeof(WSRM_StringImpl::Header));
  WSRM_StringImpl::Heap& heap = WSRM_StringImpl::TheHeap();
  bool bFromHeap = false;
  bool bReport = false;
  {
    std::lock_guard<std::mutex> guard(heap.lock);
    // The first test keeps kHeapBudget - uTotal from wrapping below zero for a text larger than
    // the whole budget; the second then compares without a sum that could overflow.
    if (uTotal <= kHeapBudget && heap.uInUse <= kHeapBudget - uTotal) {
      heap.uInUse += uTotal;
      bFromHeap = true;
    } else {
      // Only the text that finds the count at zero triggers the report. It is sent after the lock
      // is released, because the mutex is not recursive and a report that used a WSRM_String would
      // lock it again.
      bReport = heap.uFallbacks == 0;
      ++heap.uFallbacks;
    }
  }
  void* pBlock = bFromHeap ? std::malloc(uTotal) : static_cast<void*>(new (std::nothrow) char[uTotal]);
  QEB_ASSERT(pBlock != NULL && "pPtr != NULL");
  if (!pBlock) {
    if (bFromHeap) {
      std::lock_guard<std::mutex> guard(heap.lock);
      // The allocation failed, so the reservation made above goes back; otherwise the budget would
      // shrink for good.
      heap.uInUse -= uTotal;
    }
    return nullptr;
  }
  if (bReport)
    WS_Report(30, "WSRM_String --> The string heap's %u bytes are spent: further texts come from the general "
                  "allocator",
              kHeapBudget);
  WSRM_StringImpl::Header* pHeader = static_cast<WSRM_StringImpl::Header*>(pBlock);
  pHeader->uBytes = uTotal;
  pHeader->uSource = bFromHeap ? WSRM_StringImpl::kFromHeap : WSRM_StringImpl::kFromFallback;
  pHeader->uPadding = 0;
  char* p = reinterpret_cast<char*>(pHeader + 1);
  // Callers copy only the characters and rely on this zero fill for the terminator.
  std::memset(p, 0, uBytes);
  return p;
}

// Takes a pointer from Allocate or null. The header sits directly in front of the text and decides
// between free and delete[]; a pointer into the middle of a text would read a wrong header.
void WSRM_String::Free(char* p) {
  if (!p) return;
  WSRM_StringImpl::Header* pHeader = reinterpret_cast<WSRM_StringImpl::Header*>(p) - 1;
  if (pHeader->uSource == WSRM_StringImpl::kFromHeap) {
    // Read before the block is freed, since the header goes with it.
    const uint32_t uBytes = pHeader->uBytes;
    std::free(pHeader);
    WSRM_StringImpl::Heap& heap = WSRM_StringImpl::TheHeap();
    std::lock_guard<std::mutex> guard(heap.lock);
    heap.uInUse -= uBytes;
  } else {
    delete[] reinterpret_cast<char*>(pHeader);
  }
}

uint32_t WSRM_String::GetHeapBytesInUse() {
  WSRM_StringImpl::Heap& heap = WSRM_StringImpl::TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  return heap.uInUse;
}

uint32_t WSRM_String::GetFallbackCount() {
  WSRM_StringImpl::Heap& heap = WSRM_StringImpl::TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  return heap.uFallbacks;
}

// p must be null or a fresh buffer from Allocate, not the current m_pString, which is freed here.
void WSRM_String::Adopt(char* p) {
  Free(m_pString);
  m_pString = p;
}

// The new buffer is filled before Adopt frees the old one, so p may point into this string's own
// text, as the trims and path cuts do. When the allocation fails the string ends up empty, whereas
// Append, Insert and Replace keep the old text.
void WSRM_String::AssignRange(const char* p, int32_t iLength) {
  if (!p || iLength <= 0) {
    Clear();
    return;
  }
  char* pNew = Allocate(static_cast<uint32_t>(iLength) + 1);
  QEB_ASSERT(pNew && "ptr");
  if (pNew) std::memcpy(pNew, p, static_cast<size_t>(iLength));
  Adopt(pNew);
}

// A "" still allocates one byte plus the header, while assigning "" goes through AssignRange and
// leaves a null pointer.
WSRM_String::WSRM_String(const char* pszText) {
  if (!pszText) return;
  const uint32_t uLength = static_cast<uint32_t>(std::strlen(pszText));
  m_pString = Allocate(uLength + 1);
  QEB_ASSERT(m_pString && "m_pString");
  if (m_pString) std::memcpy(m_pString, pszText, uLength);
}

// m_pString starts as null through its member initialiser, so the assignment has nothing to free.
WSRM_String::WSRM_String(const WSRM_String& other) { *this = other; }

WSRM_String::WSRM_String(char c) {
  m_pString = Allocate(2);
  QEB_ASSERT(m_pString && "m_pString");
  if (m_pString) m_pString[0] = c;
}

void WSRM_String::Clear() {
  Free(m_pString);
  m_pString = nullptr;
}

WSRM_String& WSRM_String::operator=(const WSRM_String& other) {
  if (this == &other) return *this;
  AssignRange(other.m_pString, WSRM_StringImpl::Length(other.m_pString));
  return *this;
}

// Takes over the other string's buffer without allocating, and leaves the other empty so that the
// buffer is freed once.
WSRM_String& WSRM_String::operator=(WSRM_String&& other) noexcept {
  if (this == &other) return *this;
  Free(m_pString);
  m_pString = other.m_pString;
  other.m_pString = nullptr;
  return *this;
}

WSRM_String& WSRM_String::operator=(const char* pszText) {
  // The text may be a part of this string's own buffer: copy before freeing.
  AssignRange(pszText, WSRM_StringImpl::Length(pszText));
  return *this;
}

WSRM_String& WSRM_String::operator=(char c) {
  char* pNew = Allocate(2);
  QEB_ASSERT(pNew && "m_pString");
  if (pNew) pNew[0] = c;
  Adopt(pNew);
  return *this;
}

// Counted anew on each call, because no length is stored; a loop calling GetAt for each index
// takes quadratic time.
int32_t WSRM_String::GetLength() const { return WSRM_StringImpl::Length(m_pString); }

char WSRM_String::GetAt(int32_t i) const { return (i >= 0 && i < GetLength()) ? m_pString[i] : 0; }

void WSRM_String::SetAt(int32_t i, char c) {
  // Writing 0 shortens the text but not the buffer. Freeing still returns the right amount,
  // because the header holds the allocated size.
  if (i >= 0 && i < GetLength()) m_pString[i] = c;
}

// The result is null when the string holds no buffer, and any change of length makes it dangle.
const char* WSRM_String::CharPointer(int32_t i) const {
  return (i >= 0 && i < GetLength()) ? m_pString + i : m_pString;
}

char WSRM_String::GetFirstChar() const { return IsEmpty() ? 0 : m_pString[0]; }

char WSRM_String::GetLastChar() const { return IsEmpty() ? 0 : m_pString[GetLength() - 1]; }

// pszDest must have room for GetLength() + 1 bytes; no size is checked. The terminator written
// first covers the empty string.
int32_t WSRM_String::CopyTo(char* pszDest) const {
  if (!pszDest) return 0;
  pszDest[0] = 0;
  const int32_t iLength = GetLength();
  if (iLength) std::memcpy(pszDest, m_pString, static_cast<size_t>(iLength) + 1);
  return iLength;
}

// Both parts are copied while the old buffer is alive, so appending a string to itself works: "ab"
// becomes "abab" in a 5-byte buffer.
WSRM_String& WSRM_String::Append(const char* pszText) {
  const int32_t iAdd = WSRM_StringImpl::Length(pszText);
  if (iAdd == 0) return *this;
  const int32_t iOld = GetLength();
  char* pNew = Allocate(static_cast<uint32_t>(iOld + iAdd) + 1);
  QEB_ASSERT(pNew && "ptr");
  if (!pNew) return *this;
  if (iOld) std::memcpy(pNew, m_pString, static_cast<size_t>(iOld));
  std::memcpy(pNew + iOld, pszText, static_cast<size_t>(iAdd));
  Adopt(pNew);
  return *this;
}

WSRM_String& WSRM_String::operator+=(char c) {
  const char sz[2] = {c, 0};
  return Append(sz);
}

// The copy and the append each allocate when both sides have text, so a chain of + costs more than
// repeated +=.
WSRM_String operator+(const WSRM_String& a, const WSRM_String& b) {
  WSRM_String r(a);
  r += b;
  return r;
}
WSRM_String operator+(const WSRM_String& a, const char* b) {
  WSRM_String r(a);
  r += b;
  return r;
}
WSRM_String operator+(const WSRM_String& a, char b) {
  WSRM_String r(a);
  r += b;
  return r;
}

bool WSRM_String::Equals(const char* pszText) const {
  const bool bEmpty = IsEmpty();
  const bool bOtherEmpty = !pszText || !pszText[0];
  // Null and "" are equal to each other; the early return also keeps a null pointer away from
  // strcmp.
  if (bEmpty || bOtherEmpty) return bEmpty == bOtherEmpty;
  return std::strcmp(m_pString, pszText) == 0;
}

bool WSRM_String::operator==(char c) const {
  if (c == 0) return IsEmpty();
  return GetLength() == 1 && m_pString[0] == c;
}

// The sign describes the argument relative to this text, and a single empty side gives 1 whichever
// side it is. Use it to test for equality, not to sort.
int32_t WSRM_String::CompareNoCase(const char* pszText) const {
  const bool bEmpty = IsEmpty();
  const bool bOtherEmpty = !pszText || !pszText[0];
  if (bEmpty && bOtherEmpty) return 0;
  if (bEmpty || bOtherEmpty) return 1;
  return QebStricmp(pszText, m_pString);
}

int32_t WSRM_String::CompareNoCase(char c) const {
  if (IsEmpty()) return c == 0 ? 0 : 1;
  return (GetLength() == 1 && WSRM_StringImpl::Lower(m_pString[0]) == WSRM_StringImpl::Lower(c)) ? 0 : 1;
}

int32_t WSRM_String::Hash() const {
  if (IsEmpty()) return 0;
  // Shifts and sums wrap in unsigned 32 bits (as the 32-bit original's
  // signed arithmetic did in practice); the remainder is taken on the
  // signed value, as C does.
  const uint32_t uModulus = 937908721u;
  // Characters are widened as signed, so a byte above 127 adds a negative value whatever the
  // platform's plain char is.
  uint32_t h = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(m_pString[0])));
  for (const char* p = m_pString + 1; *p; ++p) {
    // For "ab" the hash starts at 97, then 97 * 128 + 98 = 12514, which is below the modulus and
    // stays. Wrapped values may be negative, so the result can be negative too.
    h = (h << 7) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
    h = static_cast<uint32_t>(static_cast<int32_t>(h) % static_cast<int32_t>(uModulus));
  }
  return static_cast<int32_t>(h);
}

int32_t WSRM_String::Find(char c) const {
  if (IsEmpty()) return -1;
  const char* p = std::strchr(m_pString, c);
  // strchr finds the terminator when asked for the zero character; the test on c turns that into
  // "not found".
  return (p && c) ? static_cast<int32_t>(p - m_pString) : -1;
}

int32_t WSRM_String::Find(const char* pszPattern, int32_t iStart) const {
  if (IsEmpty() || !pszPattern || !pszPattern[0]) return -1;
  const int32_t iLength = GetLength();
  // A start at or past the end is refused, so the search pointer stays inside the buffer; a
  // negative start becomes 0.
  if (iStart != 0 && iStart >= iLength) return -1;
  if (iStart < 0) iStart = 0;
  const char* p = std::strstr(m_pString + iStart, pszPattern);
  return p ? static_cast<int32_t>(p - m_pString) : -1;
}

int32_t WSRM_String::ReverseFind(char c) const {
  if (IsEmpty() || !c) return -1;
  return WSRM_StringImpl::LastIndexOf(m_pString, c);
}

int32_t WSRM_String::ReverseFind(const char* pszPattern) const {
  if (IsEmpty() || !pszPattern || !pszPattern[0]) return -1;
  const int32_t iLength = GetLength();
  const int32_t iPattern = WSRM_StringImpl::Length(pszPattern);
  // Starts at the last place where the pattern still fits; a pattern longer than the text makes i
  // negative at once and gives -1.
  for (int32_t i = iLength - iPattern; i >= 0; --i)
    if (std::memcmp(m_pString + i, pszPattern, static_cast<size_t>(iPattern)) == 0) return i;
  return -1;
}

// For "..\data" from 0 the two points and the backslash are skipped and the answer is 3.
int32_t WSRM_String::FindFirstNotOf(int32_t iStart) const {
  const int32_t iLength = GetLength();
  if (iStart < 0) iStart = 0;
  for (int32_t i = iStart; i < iLength; ++i) {
    const char c = m_pString[i];
    if (c != ':' && c != '\\' && c != '/' && c != '.') return i;
  }
  return -1;
}

// Works in the existing buffer. With a zero 'to' each match is still counted: "a.b.c" becomes "a"
// and the answer is 2.
int32_t WSRM_String::Replace(char from, char to) {
  if (IsEmpty() || !from) return 0;
  int32_t iCount = 0;
  for (char* p = m_pString; *p; ++p)
    if (*p == from) {
      *p = to;
      ++iCount;
    }
  // Replacing by the zero character cuts the text; keep the buffer exact.
  if (!to && iCount) *this = WSRM_String(m_pString);
  return iCount;
}

int32_t WSRM_String::Remove(char c) {
  if (IsEmpty() || !c) return 0;
  const char sz[2] = {c, 0};
  // Goes through the text version because the length changes, which the in-place swap cannot do.
  return Replace(sz, "");
}

int32_t WSRM_String::Replace(const char* pszFind, const char* pszWith) {
  if (IsEmpty() || !pszFind || !pszWith || !pszFind[0]) return 0;
  const int32_t iFind = WSRM_StringImpl::Length(pszFind);
  const int32_t iWith = WSRM_StringImpl::Length(pszWith);
  int32_t iCount = 0;
  for (const char* p = std::strstr(m_pString, pszFind); p; p = std::strstr(p + iFind, pszFind)) ++iCount;
  if (iCount == 0) return 0;
  // For "a//b" with "//" replaced by "/", this is 4 + 1 * (1 - 2) = 3.
  const int32_t iNewLength = GetLength() + iCount * (iWith - iFind);
  if (iNewLength == 0) {
    Clear();
    return iCount;
  }
  char* pNew = Allocate(static_cast<uint32_t>(iNewLength) + 1);
  QEB_ASSERT(pNew && "ptr");
  // On a failed allocation the text stays as it was and 0 is returned, the same answer as for no
  // match.
  if (!pNew) return 0;
  char* pOut = pNew;
  const char* pIn = m_pString;
  // Copies the stretch before each match, then the replacement, and goes on behind the match in
  // the old text. Inserted text is never searched again, so replacing "." by ".." ends, and
  // "a////b" gives "a//b" when "//" becomes "/".
  for (const char* p = std::strstr(pIn, pszFind); p; p = std::strstr(pIn, pszFind)) {
    std::memcpy(pOut, pIn, static_cast<size_t>(p - pIn));
    pOut += p - pIn;
    std::memcpy(pOut, pszWith, static_cast<size_t>(iWith));
    pOut += iWith;
    pIn = p + iFind;
  }
  // Copies the rest behind the last match together with its terminator.
  std::strcpy(pOut, pIn);
  Adopt(pNew);
  return iCount;
}

void WSRM_String::Insert(int32_t iIndex, char c) {
  const int32_t iLength = GetLength();
  if (iIndex < 0) iIndex = 0;
  if (!c) {
    // The zero character ends the text where it goes.
    if (iIndex < iLength) AssignRange(m_pString, iIndex);
    return;
  }
  const char sz[2] = {c, 0};
  Insert(iIndex, sz);
}

// A negative index inserts at the front and one at or past the end appends; "xy" at 1 in "abc"
// gives "axybc".
void WSRM_String::Insert(int32_t iIndex, const char* pszText) {
  const int32_t iAdd = WSRM_StringImpl::Length(pszText);
  if (iAdd == 0) return;
  const int32_t iLength = GetLength();
  if (iIndex < 0) iIndex = 0;
  if (iIndex >= iLength) {
    Append(pszText);
    return;
  }
  char* pNew = Allocate(static_cast<uint32_t>(iLength + iAdd) + 1);
  QEB_ASSERT(pNew && "ptr");
  if (!pNew) return;
  std::memcpy(pNew, m_pString, static_cast<size_t>(iIndex));
  std::memcpy(pNew + iIndex, pszText, static_cast<size_t>(iAdd));
  std::memcpy(pNew + iIndex + iAdd, m_pString + iIndex, static_cast<size_t>(iLength - iIndex));
  Adopt(pNew);
}

WSRM_String WSRM_String::Mid(int32_t iStart, int32_t iCount) const {
  WSRM_String out;
  const int32_t iLength = GetLength();
  if (iStart < 0) iStart = 0;
  if (iStart >= iLength) return out;
  const int32_t iRest = iLength - iStart;
  // For "abcdef", Mid(2, 3) gives "cde" and Mid(4, 9) is clamped to "ef".
  out.AssignRange(m_pString + iStart, (iCount < 1 || iCount > iRest) ? iRest : iCount);
  return out;
}

WSRM_String WSRM_String::Left(int32_t iCount) const {
  const int32_t iLength = GetLength();
  // A negative count returns the whole text, as one that is too large does; 0 gives an empty
  // string. Right follows the same rule.
  if (iCount < 0 || iCount >= iLength) return *this;
  WSRM_String out;
  out.AssignRange(m_pString, iCount);
  return out;
}

WSRM_String WSRM_String::Right(int32_t iCount) const {
  const int32_t iLength = GetLength();
  if (iCount < 0 || iCount >= iLength) return *this;
  WSRM_String out;
  out.AssignRange(m_pString + iLength - iCount, iCount);
  return out;
}

void WSRM_String::TrimLeft() {
  if (IsEmpty()) return;
  const char* p = m_pString;
  while (*p && WSRM_StringImpl::IsSpace(*p)) ++p;
  // Allocates only when something was stripped; a text of nothing but white space becomes empty.
  if (p != m_pString) AssignRange(p, WSRM_StringImpl::Length(p));
}

void WSRM_String::TrimRight() {
  if (IsEmpty()) return;
  int32_t iLength = GetLength();
  while (iLength > 0 && WSRM_StringImpl::IsSpace(m_pString[iLength - 1])) --iLength;
  if (iLength != GetLength()) AssignRange(m_pString, iLength);
}

void WSRM_String::MakeUpper() {
  for (char* p = m_pString; p && *p; ++p) *p = WSRM_StringImpl::Upper(*p);
}

void WSRM_String::MakeLower() {
  for (char* p = m_pString; p && *p; ++p) *p = WSRM_StringImpl::Lower(*p);
}

// Spaces turn into '_' before the trims run, so the trims take only tabs and line ends: " Red Hill
// Jr." gives "_RED_HILL_JR".
void WSRM_String::MakeKey() {
  Replace(' ', '_');
  MakeUpper();
  Remove('.');
  Remove(',');
  Remove('\'');
  TrimLeft();
  TrimRight();
}

void WSRM_String::Reverse() {
  const int32_t iLength = GetLength();
  for (int32_t i = 0, j = iLength - 1; i < j; ++i, --j) {
    const char c = m_pString[i];
    m_pString[i] = m_pString[j];
    m_pString[j] = c;
  }
}

// out must be another string, because it is cleared before this text is read. The line end is not
// part of the result, so the caller steps over it to reach the next line.
void WSRM_String::GetLine(int32_t iStart, WSRM_String& out) const {
  out.Clear();
  const int32_t iLength = GetLength();
  if (iStart < 0 || iStart >= iLength) return;
  int32_t iEnd = iStart;
  while (iEnd < iLength && iEnd - iStart < kMaxLine && m_pString[iEnd] != '\n' && m_pString[iEnd] != '\r') ++iEnd;
  out.AssignRange(m_pString + iStart, iEnd - iStart);
}

int32_t WSRM_String::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  const int32_t iResult = FormatV(pszFormat, args);
  va_end(args);
  return iResult;
}

// The text is formatted completely before the assignment frees the old buffer, so the arguments
// may point into this string. args is used up here; the caller ends it.
int32_t WSRM_String::FormatV(const char* pszFormat, va_list args) {
  // One buffer per thread, so that the loader's worker and the main thread
  // can both format names.
  thread_local char s_szBuffer[kFormatBufferSize];
  const int32_t iResult = QebVsnprintf(s_szBuffer, kFormatBufferSize, pszFormat, args);
  *this = s_szBuffer;
  return iResult;
}

// Doubled slashes of each kind are halved before the backslashes are turned, so "a\\b//c" becomes
// "a/b/c".
int32_t WSRM_String::NormaliseSlashes() {
  Replace("\\\\", "\\");
  Replace("//", "/");
  Replace("\\", "/");
  return 1;
}

// Keeps what follows the last point, without the point: "rock.tga" gives "tga". Without a point
// the text is cleared and 0 is returned.
int32_t WSRM_String::StripToExtension() {
  const int32_t iDot = ReverseFind('.');
  if (iDot < 0) {
    Clear();
    return 0;
  }
  *this = WSRM_String(m_pString + iDot + 1);
  return 1;
}

void WSRM_String::GetExtension(WSRM_String& out) const {
  out = *this;
  out.StripToExtension();
}

void WSRM_String::RemoveExtension() {
  const int32_t iDot = ReverseFind('.');
  if (iDot >= 0) AssignRange(m_pString, iDot);
}

void WSRM_String::GetWithoutExtension(WSRM_String& out) const {
  out = *this;
  out.RemoveExtension();
}

// pszExt comes without its point: "rock.tga" with "dds" keeps the 5 characters "rock." and appends
// "dds". out must be another string, since it is cleared first.
int32_t WSRM_String::ChangeExtension(const char* pszExt, WSRM_String& out) const {
  out.Clear();
  if (IsEmpty() || !pszExt) return 0;
  const int32_t iDot = ReverseFind('.');
  // A point that starts ".\" belongs to a relative folder, not to an
  // extension.
  if (iDot >= 0 && iDot != ReverseFind(".\\")) {
    out.AssignRange(m_pString, iDot + 1);
  } else {
    out = *this;
    out += '.';
  }
  out += pszExt;
  return 1;
}

int32_t WSRM_String::ChangeExtension(const char* pszExt) {
  // A separate result string is needed because the other overload clears out before it reads this
  // text.
  WSRM_String out;
  const int32_t iResult = ChangeExtension(pszExt, out);
  if (iResult) *this = static_cast<WSRM_String&&>(out);
  return iResult;
}

int32_t WSRM_String::StripPath() {
  if (IsEmpty()) return 0;
  // Takes whichever slash comes later, so "a\b/c.x" gives "c.x".
  const int32_t iSlash = WSRM_StringImpl::LastIndexOf(m_pString, '\\') > WSRM_StringImpl::LastIndexOf(m_pString, '/') ? WSRM_StringImpl::LastIndexOf(m_pString, '\\')
                                                                                     : WSRM_StringImpl::LastIndexOf(m_pString, '/');
  if (iSlash >= 0) *this = WSRM_String(m_pString + iSlash + 1);
  return 1;
}

void WSRM_String::GetFileName(WSRM_String& out) const {
  out = *this;
  out.StripPath();
}

void WSRM_String::GetFileTitle(WSRM_String& out) const {
  out = *this;
  out.StripToFileTitle();
}

void WSRM_String::StripToFileTitle() {
  StripPath();
  RemoveExtension();
}

// The slash goes too: "data/rock.tga" becomes "data". A bare file name leaves the text empty, and
// the answer is still 1.
int32_t WSRM_String::StripFileName() {
  if (IsEmpty()) return 0;
  int32_t iCut = WSRM_StringImpl::LastIndexOf(m_pString, '\\');
  if (iCut < 0) iCut = WSRM_StringImpl::LastIndexOf(m_pString, '/');
  if (iCut < 0)
    Clear();
  else
    AssignRange(m_pString, iCut);
  return 1;
}

void WSRM_String::GetDirectory(WSRM_String& out) const {
  out = *this;
  out.StripFileName();
}

// Keeps the slash, "data/" for "data/rock.tga", so that a file name can be appended directly; a
// text without a slash is cleared.
void WSRM_String::StripFileNameKeepSlash() {
  if (IsEmpty()) return;
  const int32_t iBack = WSRM_StringImpl::LastIndexOf(m_pString, '\\');
  const int32_t iFore = WSRM_StringImpl::LastIndexOf(m_pString, '/');
  const int32_t iSlash = iBack > iFore ? iBack : iFore;
  if (iSlash < 0)
    Clear();
  else
    AssignRange(m_pString, iSlash + 1);
}

void WSRM_String::GetDirectoryWithSlash(WSRM_String& out) const {
  out = *this;
  out.StripFileNameKeepSlash();
}

// Counts the characters up to the first colon and the run of colons, slashes and points behind it:
// 3 for "C:\data\x", and 0 without a colon.
int32_t WSRM_String::PrefixLengthOfDrive() const {
  const int32_t iColon = Find(':');
  if (iColon < 0) return 0;
  int32_t i = iColon + 1;
  const int32_t iLength = GetLength();
  while (i < iLength && (m_pString[i] == ':' || WSRM_StringImpl::IsSlash(m_pString[i]) || m_pString[i] == '.')) ++i;
  return i;
}

void WSRM_String::GetDirectoryNoDrive(WSRM_String& out) const {
  out.Clear();
  if (IsEmpty()) return;
  int32_t iSlash = WSRM_StringImpl::LastIndexOf(m_pString, '\\');
  if (iSlash < 0) iSlash = WSRM_StringImpl::LastIndexOf(m_pString, '/');
  if (iSlash < 0) return;
  const int32_t iStart = PrefixLengthOfDrive();
  // For "C:\data\x" this is 7 - 3 = 4, which gives "data". For "C:\x" it is 2 - 3 = -1, and out
  // stays empty.
  int32_t iCount = iSlash - iStart;
  // Built in a 256-byte buffer: at most 255 characters.
  if (iCount > 255) iCount = 255;
  if (iCount > 0) out.AssignRange(m_pString + iStart, iCount);
}

// No slash is put between the parts, so pszDir must end with its own: "data/" and "old/rock.tga"
// give "data/rock.tga". An empty pszDir leaves the bare file name.
void WSRM_String::ReplaceDirectory(const char* pszDir) {
  WSRM_String name;
  GetFileName(name);
  WSRM_String path(pszDir);
  if (path.IsEmpty()) {
    *this = name;
    return;
  }
  path += name;
  path.Replace("\\\\", "\\");
  path.Replace("//", "/");
  *this = static_cast<WSRM_String&&>(path);
}

// The colon stays in the result: "tex:rock.tga" gives "tex:". Without a colon out is empty and the
// answer is 0.
int32_t WSRM_String::GetAlias(WSRM_String& out) const {
  out.Clear();
  const int32_t iColon = Find(':');
  if (iColon < 0) return 0;
  out.AssignRange(m_pString, iColon + 1);
  return 1;
}

// Unlike GetAlias, a missing colon leaves the text unchanged.
bool WSRM_String::StripToAlias() {
  const int32_t iColon = Find(':');
  if (iColon < 0) return false;
  AssignRange(m_pString, iColon + 1);
  return true;
}

int32_t WSRM_String::StripDrive() {
  if (IsEmpty()) return 0;
  const int32_t iColon = Find(':');
  if (iColon < 0) return 1;
  int32_t i = iColon + 1;
  // Skips at most two backslashes and no forward slash; the terminator stops the loop when nothing
  // follows the colon.
  for (int32_t n = 0; n < 2 && m_pString[i] == '\\'; ++n) ++i;
  *this = WSRM_String(m_pString + i);
  return 1;
}

void WSRM_String::GetWithoutDrive(WSRM_String& out) const {
  out = *this;
  out.StripDrive();
}
