/*
 * Implements a byte string whose copies share one counted buffer, together with its UTF-8 and
 * UTF-16 conversions. A string holds only a pointer to its text; the rep belonging to that text
 * carries the reference count, length and capacity. Writers change the buffer in place only when
 * they are its sole owner and otherwise move to a new rep through MakeRoom, MakeUnique or a copy
 * of their own. The old rep is released only after its text has been read, since a source pointer
 * may lie inside it. Empty strings share one static rep that must not be written.
 */
#include "qeb/xbase/XString.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace {

using uint = uint32_t;

// --- the string heap ----------------------------------------------------------------
//
// Reps come from the C heap with byte accounting. The maximum size is a soft
// limit: an allocation that takes the heap beyond it is reported (the check
// that names XSTRINGREP_HEAP_SIZE) and still satisfied, so no text is lost.

std::atomic<bool> g_bHeapCreated{false};
// These numbers are only statistics and a reporting threshold. No other data is published through
// them, which is why relaxed ordering is enough.
std::atomic<uint32_t> g_uHeapMaxSize{XSTRINGREP_HEAP_SIZE};
std::atomic<uint64_t> g_uHeapBytes{0};

// The shared empty rep: length 0, capacity 1, the single character NUL. Its
// count is never changed, so it is never written in place and never freed,
// and empty strings may be made and dropped on any thread.
char* EmptyData() { return g_XStringEmptyRep.text; }

// UTF-8 continuation bytes have the bit form 10xxxxxx. Bytes of other forms count as the start of
// a character in the helpers below.
bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// The offset of character n (or the length when the text has fewer).
uint32_t Utf8OffsetOf(const char* pszData, uint32_t uLength, uint64_t n) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pszData);
  uint64_t uStarts = 0;
  // For the bytes 61 C3 A9 62, character 2 begins at offset 3, because A9 is a continuation and is
  // not counted. Asking for character 3 runs off the end and gives the length 4.
  for (uint32_t i = 0; i < uLength; ++i) {
    if (!IsContinuation(p[i])) {
      if (uStarts == n) return i;
      ++uStarts;
    }
  }
  return uLength;
}

uint32_t Utf8CountOf(const char* pszData, uint32_t uLength) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(pszData);
  uint32_t n = 0;
  for (uint32_t i = 0; i < uLength; ++i)
    if (!IsContinuation(p[i])) ++n;
  return n;
}

// Decodes one character of at most uRemaining bytes, never reading past a
// NUL or the bound. A sequence cut short gives a space.
char16_t DecodeBounded(const unsigned char* p, uint64_t uRemaining, uint32_t* puCount) {
  // A count of 0 tells callers that the text has ended; they must stop on it, since adding it to a
  // position would loop forever.
  if (uRemaining == 0 || p[0] == 0) {
    *puCount = 0;
    return 0;
  }
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    *puCount = 1;
    return b0;
  }
  uint32_t uNeed = 0;
  if ((b0 & 0xE0) == 0xC0)
    uNeed = 2;
  else if ((b0 & 0xF0) == 0xE0)
    uNeed = 3;
  if (uNeed == 0) {
    // A continuation byte where a character should begin, or the lead byte
    // of a sequence of four or more: a space; this byte and every following
    // byte with the top bit set are consumed.
    uint32_t n = 1;
    while (n < uRemaining && (p[n] & 0x80)) ++n;
    *puCount = n;
    return 0x20;
  }
  // The bytes are tested one at a time before they are combined. For E2 82 followed by NUL the
  // loop stops at i = 2, so two bytes are consumed and a space comes back.
  for (uint32_t i = 1; i < uNeed; ++i) {
    if (i >= uRemaining || p[i] == 0) {
      *puCount = i;  // cut short: the bytes before the end
      return 0x20;
    }
  }
  *puCount = uNeed;
  // C3 A9 gives (3 << 6) | 0x29 = 0xE9. The three-byte form below yields at most 0xFFFF, so one
  // UTF-16 unit is enough for the result.
  if (uNeed == 2) return static_cast<char16_t>(((b0 & 0x1F) << 6) | (p[1] & 0x3F));
  return static_cast<char16_t>(((b0 & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
}

// The thresholds must match those of EncodeUnit, because AssignWide sizes its buffer with this
// function and then fills it with the other.
uint32_t Utf8EncodedLength(uint32_t u) { return u < 0x80 ? 1 : (u < 0x800 ? 2 : 3); }

// pOut needs room for up to three bytes, and no NUL is added. Each UTF-16 unit is encoded by
// itself: 0x20AC becomes E2 82 AC.
uint32_t EncodeUnit(uint32_t u, char* pOut) {
  unsigned char* p = reinterpret_cast<unsigned char*>(pOut);
  if (u < 0x80) {
    p[0] = static_cast<unsigned char>(u);
    return 1;
  }
  if (u < 0x800) {
    p[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
    p[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
    return 2;
  }
  p[0] = static_cast<unsigned char>(0xE0 | ((u >> 12) & 0x0F));
  p[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
  p[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
  return 3;
}

// A string of exactly n bytes from p (the empty string for 0).
XString FromBytes(const char* p, uint32_t n) {
  XString str;
  if (n) str.Assign(p, n);
  return str;
}

// Largest text a rep can hold: capacity (text + NUL) and header in 32 bits.
constexpr uint64_t kMaxLength = 0xFFFFFFFFull - sizeof(XStringRep) - 1;

}  // namespace

// ====================================================================================
// XStringRep
// ====================================================================================

constinit XStringEmptyRepStorage g_XStringEmptyRep = {{1, 0, 1}, {0, 0, 0, 0}};

XStringRep* XStringRep::GetEmpty() { return &g_XStringEmptyRep.rep; }

void XStringRepReportOverflow() { QebAssertFailed("XString.cpp", __LINE__, "nRefs != 0xffffffff"); }

// A limit can be set only once and only before the first allocation, because Allocate marks the
// heap as created too. A later call returns true but leaves the earlier limit in force.
bool XStringRep::CreateHeap(uint32_t byteSize) {
  QEB_ASSERT(byteSize > 1024);
  if (g_bHeapCreated.load(std::memory_order_acquire)) return true;
  if (byteSize <= 1024) return false;
  g_uHeapMaxSize.store(byteSize, std::memory_order_relaxed);
  g_bHeapCreated.store(true, std::memory_order_release);
  return true;
}

uint64_t XStringRep::GetHeapBytesInUse() { return g_uHeapBytes.load(std::memory_order_relaxed); }

uint32_t XStringRep::GetHeapMaxSize() { return g_uHeapMaxSize.load(std::memory_order_relaxed); }

XStringRep* XStringRep::Allocate(uint32_t uCapacity) {
  if (!g_bHeapCreated.load(std::memory_order_acquire)) g_bHeapCreated.store(true, std::memory_order_release);
  // At least one byte is needed for the NUL written below.
  if (uCapacity == 0) uCapacity = 1;
  // The sum is made in 64 bits, so a capacity near the 32-bit limit does not wrap to a small
  // block.
  const uint64_t uBytes = static_cast<uint64_t>(uCapacity) + sizeof(XStringRep);
  XStringRep* pRep = static_cast<XStringRep*>(std::malloc(static_cast<size_t>(uBytes)));
  if (!pRep) {
    QebAssertFailed("XString.cpp", __LINE__, "pRep != NULL && \"XStringRep --> You need to up the Heap XSTRINGREP_HEAP_SIZE\"");
    std::fputs("XStringRep: out of memory\n", stderr);
    std::abort();
  }
  // fetch_add returns the total before the addition, so uBytes is added again to get the total
  // that includes this block.
  const uint64_t uInUse = g_uHeapBytes.fetch_add(uBytes, std::memory_order_relaxed) + uBytes;
  if (uInUse > g_uHeapMaxSize.load(std::memory_order_relaxed))
    QebAssertFailed("XString.cpp", __LINE__, "pRep != NULL && \"XStringRep --> You need to up the Heap XSTRINGREP_HEAP_SIZE\"");
  // The new rep starts with one reference, which belongs to the caller, and as an empty text.
  // Callers set nLength themselves once they have filled it.
  pRep->nRefs = 1;
  pRep->nLength = 0;
  pRep->nCapacity = uCapacity;
  pRep->GetData()[0] = '\0';
  return pRep;
}

// The block may move, so pointers into the old text are invalid afterwards. The caller must be the
// sole owner and must not pass the shared empty rep, which does not come from malloc.
XStringRep* XStringRep::Reallocate(XStringRep* pRep, uint32_t uCapacity) {
  if (uCapacity == 0) uCapacity = 1;
  const uint64_t uOldBytes = static_cast<uint64_t>(pRep->nCapacity) + sizeof(XStringRep);
  const uint64_t uBytes = static_cast<uint64_t>(uCapacity) + sizeof(XStringRep);
  XStringRep* pNew = static_cast<XStringRep*>(std::realloc(pRep, static_cast<size_t>(uBytes)));
  if (!pNew) {
    QebAssertFailed("XString.cpp", __LINE__, "pRep != NULL && \"XStringRep --> You need to up the Heap XSTRINGREP_HEAP_SIZE\"");
    std::fputs("XStringRep: out of memory\n", stderr);
    std::abort();
  }
  // The difference is unsigned and may wrap when a block shrinks. Going from 100 to 60 bytes adds
  // 2^64 - 40, which lowers the counter by 40 as intended.
  const uint64_t uInUse = g_uHeapBytes.fetch_add(uBytes - uOldBytes, std::memory_order_relaxed) + uBytes - uOldBytes;
  if (uBytes > uOldBytes && uInUse > g_uHeapMaxSize.load(std::memory_order_relaxed))
    QebAssertFailed("XString.cpp", __LINE__, "pRep != NULL && \"XStringRep --> You need to up the Heap XSTRINGREP_HEAP_SIZE\"");
  pNew->nCapacity = uCapacity;
  return pNew;
}

void XStringRep::Free(XStringRep* pRep) {
  if (!pRep || pRep == GetEmpty()) return;
  // The amount taken off must equal the amount added by Allocate or Reallocate, so nCapacity must
  // not be changed anywhere else.
  g_uHeapBytes.fetch_sub(static_cast<uint64_t>(pRep->nCapacity) + sizeof(XStringRep), std::memory_order_relaxed);
  std::free(pRep);
}

// ====================================================================================
// Construction, destruction, assignment
// ====================================================================================

const XString& XStringEmpty() {
  static const XString s_Empty;
  return s_Empty;
}

// The pointer is set to the empty rep before Assign runs, because Assign inspects and may release
// the rep that the string currently holds.
XString::XString(const char* pszText) : m_pszData(EmptyData()) {
  if (pszText && *pszText) Assign(pszText, static_cast<uint32_t>(std::strlen(pszText)));
}

XString::XString(const char* pBuffer, uint32_t uCount) : m_pszData(EmptyData()) {
  // Only a NUL in first place makes the string empty. A later one is kept: five bytes "ab\0cd"
  // give a string of length 5.
  if (pBuffer && uCount && pBuffer[0] != '\0') Assign(pBuffer, uCount);
}

XString::XString(const char* pBuffer, uint32_t uStart, uint32_t uCount) : m_pszData(EmptyData()) {
  if (pBuffer && uCount && pBuffer[uStart] != '\0') Assign(pBuffer + uStart, uCount);
}

XString::XString(int iValue) : m_pszData(EmptyData()) {
  char szBuffer[16];
  QebItoa(iValue, szBuffer, 10);
  Assign(szBuffer);
}

XString::XString(double dValue) : m_pszData(EmptyData()) {
  // Large enough for every double in "%f" (the largest has 309 digits), so
  // no value is ever cut.
  char szBuffer[512];
  int n = QebSnprintf(szBuffer, static_cast<int>(sizeof szBuffer), "%f", dValue);
  QEB_ASSERT(n >= 0);
  Assign(szBuffer);
}

XString& XString::operator=(const XString& other) {
  other.GetRep()->AddRef();  // first, so that self-assignment is safe
  GetRep()->Release();
  m_pszData = other.m_pszData;
  return *this;
}

XString& XString::operator=(XString&& other) noexcept {
  if (this != &other) {
    GetRep()->Release();
    m_pszData = other.m_pszData;
    // The source is left as a valid empty string, so its destructor has no claim on the rep that
    // moved.
    other.m_pszData = EmptyData();
  }
  return *this;
}

XString& XString::operator=(const char* pszText) { return Assign(pszText); }

XString& XString::Assign(const char* pszText) {
  if (!pszText || !*pszText) {
    // A null or empty text gives up the buffer altogether, unlike Assign with a count of 0, which
    // keeps the buffer of a sole owner. The new pointer is set before the old rep is released.
    XStringRep* pOld = GetRep();
    m_pszData = EmptyData();
    pOld->Release();
    return *this;
  }
  return Assign(pszText, static_cast<uint32_t>(std::strlen(pszText)));
}

// Gives a writable buffer for uNewLength bytes plus a NUL. When it returns an old rep through
// ppOldRep, the caller must release it after copying. The caller also writes the NUL and sets
// nLength, because neither is done here. uNewLength must not exceed kMaxLength, or the + 1 could
// wrap.
char* XString::MakeRoom(uint32_t uNewLength, uint32_t uKeep, XStringRep** ppOldRep) {
  XStringRep* pRep = GetRep();
  *ppOldRep = nullptr;
  // Writing in place needs three things: not the static empty rep, no other owner, and enough
  // capacity. In that case the old bytes simply stay, so uKeep matters only for a new rep.
  if (!pRep->IsEmptyRep() && pRep->nRefs == 1 && pRep->nCapacity >= uNewLength + 1) return m_pszData;
  // Exact fit: capacity is the new length + 1. The old rep stays alive until
  // the caller has copied its new text (which may lie in the old rep).
  XStringRep* pNew = XStringRep::Allocate(uNewLength + 1);
  if (uKeep > pRep->nLength) uKeep = pRep->nLength;
  if (uKeep) std::memcpy(pNew->GetData(), m_pszData, uKeep);
  *ppOldRep = pRep;
  m_pszData = pNew->GetData();
  return m_pszData;
}

XString& XString::Assign(const char* pBuffer, uint32_t uCount) {
  if (!pBuffer && uCount) {
    QEB_ASSERT(pBuffer);
    uCount = 0;
  }
  if (uCount == 0) {
    XStringRep* pRep = GetRep();
    // A sole owner keeps its capacity for the next text. A shared or static rep must not be
    // written, so the string moves to the empty rep instead.
    if (!pRep->IsEmptyRep() && pRep->nRefs == 1) {
      pRep->nLength = 0;
      m_pszData[0] = '\0';
    } else {
      m_pszData = EmptyData();
      pRep->Release();
    }
    return *this;
  }
  // A text that is too long leaves the string as it was.
  if (uCount > kMaxLength) {
    QEB_ASSERT(uCount <= kMaxLength);
    return *this;
  }
  XStringRep* pOld = nullptr;
  char* pData = MakeRoom(uCount, 0, &pOld);
  std::memmove(pData, pBuffer, uCount);  // the text may be this string's own
  pData[uCount] = '\0';
  GetRep()->nLength = uCount;
  if (pOld) pOld->Release();
  return *this;
}

// ====================================================================================
// Access
// ====================================================================================

uint32_t XString::GetUTF8Length() const {
  QEB_ASSERT(m_pszData);
  return Utf8CountOf(m_pszData, GetLength());
}

// The argument counts characters and the result is a byte offset, so the two differ as soon as a
// multi-byte character comes before the position.
uint32_t XString::GetUTF8Offset(uint32_t uNumberofChars) const {
  QEB_ASSERT(uNumberofChars <= GetUTF8Length());
  return Utf8OffsetOf(m_pszData, GetLength(), uNumberofChars);
}

void XString::SetAt(uint32_t uIndex, char c) {
  QEB_ASSERT(uIndex < GetLength());
  // Besides bounding the index, this return keeps the shared empty rep from being written, since
  // its length is 0. Writing a NUL through SetAt does not shorten the recorded length.
  if (uIndex >= GetLength()) return;
  XStringRep* pRep = GetRep();
  if (pRep->nRefs > 1) {
    // Copy the whole capacity and keep the length.
    XStringRep* pNew = XStringRep::Allocate(pRep->nCapacity);
    std::memcpy(pNew->GetData(), pRep->GetData(), pRep->nCapacity);
    pNew->nLength = pRep->nLength;
    m_pszData = pNew->GetData();
    pRep->Release();
  }
  m_pszData[uIndex] = c;
}

// The length is already n when the caller gets the buffer, and the n + 1 bytes are zero. The
// former text is dropped, not carried over.
char* XString::PrepareBuffer(uint32_t n) {
  if (n > kMaxLength) {
    QEB_ASSERT(n <= kMaxLength);
    n = 0;
  }
  XStringRep* pOld = GetRep();
  XStringRep* pNew = XStringRep::Allocate(n + 1);
  pNew->nLength = n;
  std::memset(pNew->GetData(), 0, n + 1);
  m_pszData = pNew->GetData();
  pOld->Release();
  return m_pszData;
}

// In contrast to PrepareBuffer, the length stays 0 and only the first byte is set, so the size
// passed here is a capacity that includes the NUL.
char* XString::AllocBuffer(uint32_t uCapacity) {
  XStringRep* pOld = GetRep();
  XStringRep* pNew = XStringRep::Allocate(uCapacity);
  m_pszData = pNew->GetData();
  pOld->Release();
  return m_pszData;
}

void XString::MakeUnique() {
  XStringRep* pRep = GetRep();
  // The empty rep is left shared, so callers that go on to write must first make sure that the
  // string is not empty, as MakeLower and MakeUpper do.
  if (pRep->IsEmptyRep() || pRep->nRefs == 1) return;
  XStringRep* pNew = XStringRep::Allocate(pRep->nLength + 1);
  std::memcpy(pNew->GetData(), m_pszData, pRep->nLength + 1);
  pNew->nLength = pRep->nLength;
  m_pszData = pNew->GetData();
  pRep->Release();
}

// ====================================================================================
// Appending and formatting
// ====================================================================================

XString& XString::operator+=(const char* pszText) {
  size_t n = QebStrlen(pszText);
  if (n) Append(pszText, static_cast<uint32_t>(n));
  return *this;
}

XString& XString::operator+=(char c) {
  const char sz[2] = {c, '\0'};
  return *this += sz;
}

// Returns a pointer to where the appended bytes begin. With nothing to append, a null source or a
// result that would be too long, the text is unchanged and the pointer is to its closing NUL.
char* XString::Append(const char* pBuffer, uint32_t uCount) {
  const uint32_t uLength = GetLength();
  if (uCount == 0) return m_pszData + uLength;
  if (!pBuffer) {
    QEB_ASSERT(pBuffer);
    return m_pszData + uLength;
  }
  // The lengths are added in 64 bits, because two 32-bit lengths could wrap and pass the test.
  if (static_cast<uint64_t>(uLength) + uCount > kMaxLength) {
    QEB_ASSERT(static_cast<uint64_t>(uLength) + uCount <= kMaxLength);
    return m_pszData + uLength;
  }
  const uint32_t uNewLength = uLength + uCount;
  XStringRep* pRep = GetRep();
  char* pData;
  if (!pRep->IsEmptyRep() && pRep->nRefs == 1) {
    if (pRep->nCapacity < uNewLength + 1) {
      // Still an exact fit, but grown in place where the heap allows, so
      // that a string built by many small appends is not copied each time.
      // The appended text may lie in this string: find it again afterwards.
      const uintptr_t uOld = reinterpret_cast<uintptr_t>(m_pszData);
      const uintptr_t uSource = reinterpret_cast<uintptr_t>(pBuffer);
      // The addresses are compared as integers and only the offset is used after the move. If the
      // text was at 1000 and the source at 1004, a move to 5000 puts the source at 5004.
      const bool bInside = uSource >= uOld && uSource < uOld + pRep->nCapacity;
      pRep = XStringRep::Reallocate(pRep, uNewLength + 1);
      m_pszData = pRep->GetData();
      if (bInside) pBuffer = m_pszData + (uSource - uOld);
    }
    pData = m_pszData;
    std::memmove(pData + uLength, pBuffer, uCount);
    pData[uNewLength] = '\0';
    pRep->nLength = uNewLength;
  } else {
    // A shared or empty rep cannot grow in place. The old rep is kept until the copy is done, so a
    // source that lies inside it stays readable.
    XStringRep* pOld = nullptr;
    pData = MakeRoom(uNewLength, uLength, &pOld);
    std::memcpy(pData + uLength, pBuffer, uCount);  // copy first, then release
    pData[uNewLength] = '\0';
    GetRep()->nLength = uNewLength;
    if (pOld) pOld->Release();
  }
  return pData + uLength;
}

void XString::Format(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  FormatV(pszFormat, args);
  va_end(args);
}

void XString::FormatV(const char* pszFormat, va_list args) {
  // The text is built in a local buffer before this string is touched, so an argument may point
  // into the string's own text.
  char szBuffer[1024];
  int nLength = QebVsnprintf(szBuffer, static_cast<int>(sizeof szBuffer), pszFormat, args);
  QEB_ASSERT(nLength >= 0);
  if (nLength < 0) nLength = static_cast<int>(std::strlen(szBuffer));
  if (nLength == 0)
    Assign(nullptr);
  else
    Assign(szBuffer, static_cast<uint32_t>(nLength));
}

void XString::AppendFormat(const char* pszFormat, ...) {
  va_list args;
  va_start(args, pszFormat);
  // Formatting into a temporary keeps this string intact while the arguments are read, so it may
  // appear among them.
  XString strTemp;
  strTemp.FormatV(pszFormat, args);
  va_end(args);
  Append(strTemp, strTemp.GetLength());
}

void XString::AppendFormatV(const char* pszFormat, va_list args) {
  char szBuffer[1024];
  int nLength = QebVsnprintf(szBuffer, static_cast<int>(sizeof szBuffer), pszFormat, args);
  QEB_ASSERT(nLength >= 0);
  if (nLength < 0) nLength = static_cast<int>(std::strlen(szBuffer));
  Append(szBuffer, static_cast<uint32_t>(nLength));
}

// ====================================================================================
// Cutting and substrings
// ====================================================================================

void XString::Truncate(uint32_t nCharCount) {
  const uint32_t nLen = GetLength();
  QEB_ASSERT(nCharCount <= nLen);
  // The string can only get shorter here; a count at or beyond the length changes nothing. The
  // capacity stays as it is.
  if (nCharCount >= nLen) return;
  XStringRep* pRep = GetRep();
  if (pRep->nRefs > 1) {
    // A shared string is copied (capacity length + 1) before it is cut.
    XStringRep* pNew = XStringRep::Allocate(nLen + 1);
    std::memcpy(pNew->GetData(), m_pszData, nLen + 1);
    pNew->nLength = nLen;
    m_pszData = pNew->GetData();
    pRep->Release();
    pRep = pNew;
  }
  pRep->nLength = nCharCount;
  m_pszData[nCharCount] = '\0';
}

void XString::TruncateUTF8(uint32_t nCharCount) {
  const uint32_t nLen = GetLength();
  QEB_ASSERT((uint)nCharCount <= nLen);
  if (nCharCount > nLen) return;
  // The character count becomes a byte offset first. For C3 A9 31, keeping one character cuts at
  // byte 2, not in the middle of the sequence. A count above the number of characters gives the
  // full length, and Truncate then does nothing.
  Truncate(Utf8OffsetOf(m_pszData, nLen, nCharCount));
}

XString XString::Left(uint32_t nChars) const {
  QEB_ASSERT((uint)nChars < GetLength());
  // A request for the whole length or more returns the entire string. The assertion above also
  // reports the case where both are equal.
  if (nChars >= GetLength()) return *this;
  return FromBytes(m_pszData, nChars);
}

XString XString::Right(uint32_t nChars) const {
  QEB_ASSERT((uint)nChars < GetLength());
  if (nChars >= GetLength()) return *this;
  return FromBytes(m_pszData + GetLength() - nChars, nChars);
}

XString XString::Mid(uint32_t nStart) const {
  QEB_ASSERT((uint)nStart < GetLength());
  if (nStart >= GetLength()) return XString();
  return XString(m_pszData + nStart);  // to the first NUL
}

XString XString::Mid(uint32_t nStart, uint32_t nCount) const {
  const uint32_t nLen = GetLength();
  QEB_ASSERT((uint)nStart < GetLength());
  if (nStart >= nLen) return XString();
  QEB_ASSERT(nCount <= nLen - nStart);
  // The count is compared with what is left rather than nStart + nCount with the length, since
  // that sum could wrap. With length 10, start 7 and count 5, three bytes remain and are taken.
  if (nCount > nLen - nStart) nCount = nLen - nStart;
  return FromBytes(m_pszData + nStart, nCount);
}

XString XString::MidUTF8(uint32_t nStart, uint32_t nCount) const {
  QEB_ASSERT((uint)nStart < GetUTF8Length());
  const uint32_t nLen = GetLength();
  const uint32_t uBegin = Utf8OffsetOf(m_pszData, nLen, nStart);
  // The sum is widened to 64 bits so that a very large count means "to the end" and does not wrap.
  // A start beyond the last character gives the length for both offsets and so an empty string.
  const uint32_t uEnd = Utf8OffsetOf(m_pszData, nLen, static_cast<uint64_t>(nStart) + nCount);
  return FromBytes(m_pszData + uBegin, uEnd - uBegin);
}

// The source may be this string: Assign then works inside the same buffer with memmove. A count
// beyond the length takes the whole text.
void XString::AssignLeft(const XString& source, uint32_t n) {
  const uint32_t m = n < source.GetLength() ? n : source.GetLength();
  Assign(source.m_pszData, m);
}

void XString::AssignRight(const XString& source, uint32_t n) {
  const uint32_t uLen = source.GetLength();
  const uint32_t m = n < uLen ? n : uLen;
  // For "abcdef" and n = 2 the copy starts at offset 4 and takes "ef". Limiting m to the length
  // keeps the start from falling before the text.
  Assign(source.m_pszData + uLen - m, m);
}

void XString::AssignLeftUTF8(const XString& source, uint32_t n) {
  Assign(source.m_pszData, Utf8OffsetOf(source.m_pszData, source.GetLength(), n));
}

void XString::AssignRightUTF8(const XString& source, uint32_t n) {
  const uint32_t uLen = source.GetLength();
  if (n == 0 || uLen == 0) {
    Assign(nullptr);
    return;
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(source.m_pszData);
  uint32_t uPos = uLen;
  uint32_t uCounted = 0;
  // Walks back from the end and counts the bytes that start a character. For 41 C3 A9 and n = 1 it
  // passes A9 and stops at C3, so two bytes are taken. With fewer than n characters it reaches 0
  // and takes the whole text.
  while (uPos > 0) {
    --uPos;
    if (!IsContinuation(p[uPos]) && ++uCounted == n) break;
  }
  if (this == &source) {
    XString strTemp = FromBytes(source.m_pszData + uPos, uLen - uPos);
    *this = strTemp;
  } else {
    Assign(source.m_pszData + uPos, uLen - uPos);
  }
}

// All sizes are in bytes, and the suffix counts towards n. "abcdefgh" with n = 5 and "..." keeps
// two bytes and becomes "ab...". A text that already fits gets no suffix.
XString XString::Abbreviate(uint32_t n, const char* pszSuffix) const {
  if (GetLength() <= n) return *this;
  const uint32_t uSuffixLength = pszSuffix ? static_cast<uint32_t>(std::strlen(pszSuffix)) : 0;
  QEB_ASSERT(uSuffixLength < n);
  if (uSuffixLength >= n) return FromBytes(pszSuffix, n);  // only the suffix fits
  XString strResult = Left(n - uSuffixLength);
  if (uSuffixLength) strResult.Append(pszSuffix, uSuffixLength);
  return strResult;
}

// ====================================================================================
// Searching and comparing
// ====================================================================================

int XString::Find(char c, uint32_t uStart) const {
  // A start equal to the length is allowed, as it points at the closing NUL. The returned index
  // counts from the beginning of the string, not from uStart.
  if (uStart > GetLength()) return -1;
  const char* p = QebStrchr(m_pszData + uStart, c);
  return p ? static_cast<int>(p - m_pszData) : -1;
}

int XString::Find(const char* pszText, uint32_t uStart) const {
  if (uStart > GetLength()) return -1;
  const char* p = QebStrstr(m_pszData + uStart, pszText);
  return p ? static_cast<int>(p - m_pszData) : -1;
}

int XString::ReverseFind(char c) const {
  const char* p = QebStrRchr(m_pszData, c);
  return p ? static_cast<int>(p - m_pszData) : -1;
}

bool XString::EndsWith(const char* pszText) const {
  const size_t n = QebStrlen(pszText);
  if (n > GetLength()) return false;
  // An empty ending matches every string. The earlier length test keeps the start of the
  // comparison inside the text.
  return n == 0 || std::memcmp(m_pszData + GetLength() - n, pszText, n) == 0;
}

bool XString::StartsWith(const char* pszText) const {
  const size_t n = QebStrlen(pszText);
  if (n > GetLength()) return false;
  return n == 0 || std::memcmp(m_pszData, pszText, n) == 0;
}

int XString::Compare(const char* s) const {
  QEB_ASSERT(m_pszData && s);
  // A null argument sorts before every string, the empty one included.
  if (!s) return 1;
  return QebStrcmp(m_pszData, s);
}

int XString::Compare(const char* s, uint32_t n) const {
  QEB_ASSERT(m_pszData && s);
  if (!s) return 1;
  int r = QebStrncmp(m_pszData, s, n);
  // The result is reduced to -1, 0 or 1, while the other overload passes on whatever QebStrcmp
  // returns.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Pieces are added to what the vector already holds. "a,,b" split at ',' gives "a" and ",b", and
// "a," gives only "a", because nothing is left after the last separator.
void XString::Split(char cSeparator, std::vector<XString>& pieces) const {
  const uint32_t uLen = GetLength();
  uint32_t c = 0;
  for (uint32_t i = 0; i < uLen; ++i) {
    // A separator at the start of a piece does not end one: it becomes the
    // first byte of the next piece.
    if (m_pszData[i] == cSeparator && i != c) {
      pieces.push_back(FromBytes(m_pszData + c, i - c));
      c = i + 1;
    }
  }
  if (c < uLen) pieces.push_back(FromBytes(m_pszData + c, uLen - c));
}

void XString::Replace(const char* pszSearch, const char* pszReplacement) {
  QEB_ASSERT(pszSearch && *pszSearch);
  if (!pszSearch || !*pszSearch) return;  // an empty search text would never advance
  if (!pszReplacement) pszReplacement = "";
  const uint32_t uSearchLength = static_cast<uint32_t>(std::strlen(pszSearch));
  const uint32_t uReplacementLength = static_cast<uint32_t>(std::strlen(pszReplacement));
  // The result grows in a separate string, so both arguments may point into this one; its text
  // stays unchanged until the final assignment.
  XString strResult;
  const char* pPos = m_pszData;
  for (;;) {
    const char* pFound = QebStrstr(pPos, pszSearch);
    if (!pFound) break;
    strResult.Append(pPos, static_cast<uint32_t>(pFound - pPos));
    strResult.Append(pszReplacement, uReplacementLength);
    // The search goes on behind the match, so matches do not overlap and inserted text is not
    // searched again. Replacing "aa" by "b" in "aaa" gives "ba".
    pPos = pFound + uSearchLength;
  }
  // The rest is measured by the recorded length, so bytes behind an embedded NUL, where the search
  // stops, are still carried over.
  strResult.Append(pPos, static_cast<uint32_t>(m_pszData + GetLength() - pPos));
  *this = strResult;
}

void XString::MakeLower() {
  if (IsEmpty()) return;
  // Without a copy of its own the string would change the text of every other string that shares
  // the rep. The loop converts ASCII letters only, so the bytes of multi-byte UTF-8 characters
  // stay as they are.
  MakeUnique();
  for (uint32_t i = 0, n = GetLength(); i < n; ++i)
    if (m_pszData[i] >= 'A' && m_pszData[i] <= 'Z') m_pszData[i] = static_cast<char>(m_pszData[i] + 32);
}

void XString::MakeUpper() {
  if (IsEmpty()) return;
  MakeUnique();
  for (uint32_t i = 0, n = GetLength(); i < n; ++i)
    if (m_pszData[i] >= 'a' && m_pszData[i] <= 'z') m_pszData[i] = static_cast<char>(m_pszData[i] - 32);
}

// ====================================================================================
// UTF-16
// ====================================================================================

const char* XString::AssignWide(const char16_t* pszWide) {
  if (!pszWide || !*pszWide) {
    Assign(nullptr);
    return m_pszData;
  }
  // First pass: the encoded length, plus 1 for the NUL.
  uint64_t uTotal = 1;
  // The sum is kept in 64 bits so that the limit test below sees the true size. The units 0x41,
  // 0xE9 and 0x20AC need 1 + 2 + 3 bytes, which makes uTotal 7 and the length 6.
  for (const char16_t* p = pszWide; *p; ++p) uTotal += Utf8EncodedLength(*p);
  if (uTotal - 1 > kMaxLength) {
    QEB_ASSERT(uTotal - 1 <= kMaxLength);
    return m_pszData;
  }
  const uint32_t nLen = static_cast<uint32_t>(uTotal);
  XStringRep* pOld = nullptr;
  char* pData = MakeRoom(nLen - 1, 0, &pOld);
  uint32_t uUTF8Pos = 0;
  // The second pass writes exactly the number of bytes that the first one counted, so the text
  // must not change between the two.
  for (const char16_t* p = pszWide; *p; ++p) uUTF8Pos += EncodeUnit(*p, pData + uUTF8Pos);
  QEB_ASSERT(uUTF8Pos == nLen - 1);
  pData[uUTF8Pos] = '\0';
  GetRep()->nLength = uUTF8Pos;
  if (pOld) pOld->Release();
  return m_pszData;
}

char16_t* XString::GetWide(char16_t* pBuffer, uint32_t uSize) const {
  QEB_ASSERT(pBuffer && uSize > 0);
  if (!pBuffer || uSize == 0) return pBuffer;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(m_pszData);
  const uint32_t uLen = GetLength();
  uint32_t uPos = 0;
  uint32_t uWritten = 0;
  // uSize counts units and includes the terminator, so one place is held back: a buffer of 4
  // receives at most three characters. Text that does not fit is dropped at a character boundary.
  while (uPos < uLen && uWritten + 1 < uSize) {
    uint32_t uCount = 0;
    char16_t u = DecodeBounded(p + uPos, uLen - uPos, &uCount);
    if (uCount == 0) break;  // a NUL inside the text ends it
    pBuffer[uWritten++] = u;
    uPos += uCount;
  }
  pBuffer[uWritten] = 0;
  return pBuffer;
}

// Without a buffer the result lies in per-thread storage that the next such call on the same
// thread overwrites. A caller's own buffer needs four bytes, three for the longest form and one
// for the NUL.
char* QebUtf8Encode(uint32_t uUnit, uint32_t* puByteCount, char* pBuffer) {
  static thread_local char s_szScratch[4];
  char* pOut = pBuffer ? pBuffer : s_szScratch;
  uint32_t n = EncodeUnit(uUnit & 0xFFFF, pOut);
  pOut[n] = '\0';
  if (puByteCount) *puByteCount = n;
  return pOut;
}

char16_t QebUtf8Decode(const char* pszText, uint32_t* puByteCount) {
  uint32_t uCount = 0;
  char16_t u = 0;
  // No length is known here, so the bound is the largest value and only a NUL ends the reading.
  // The text must therefore be terminated.
  if (pszText) u = DecodeBounded(reinterpret_cast<const unsigned char*>(pszText), UINT64_MAX, &uCount);
  if (puByteCount) *puByteCount = uCount;
  return u;
}

// Reads strictly, in contrast to DecodeBounded: malformed input gives 0 and leaves puCode
// untouched, instead of being turned into a space. Otherwise the number of bytes used is returned,
// from 1 to 4.
uint32_t QebUtf8ReadCodePoint(const unsigned char* p, const unsigned char* pEnd, uint32_t* puCode) {
  if (p == nullptr || p >= pEnd) return 0;
  const unsigned char c = p[0];
  uint32_t uCode = 0;
  uint32_t uFollow = 0;
  uint32_t uMin = 0;
  if (c < 0x80) {
    if (puCode) *puCode = c;
    return 1;
  }
  // C0 and C1 are left out because they could only begin overlong forms of values below 0x80.
  if (c >= 0xC2 && c <= 0xDF) {
    uCode = c & 0x1Fu;
    uFollow = 1;
    uMin = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    uCode = c & 0x0Fu;
    uFollow = 2;
    uMin = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    uCode = c & 0x07u;
    uFollow = 3;
    uMin = 0x10000;
  } else {
    return 0;
  }
  // The lead byte and its uFollow successors must all lie before pEnd, which takes at least
  // uFollow + 1 bytes.
  if (static_cast<size_t>(pEnd - p) <= uFollow) return 0;
  for (uint32_t i = 1; i <= uFollow; ++i) {
    if ((p[i] & 0xC0u) != 0x80u) return 0;
    // Each following byte adds six bits. E2 82 AC goes from 0x2 to 0x82 and then to 0x20AC.
    uCode = (uCode << 6) | (p[i] & 0x3Fu);
  }
  // uMin rejects a value written with more bytes than it needs: E0 80 80 decodes to 0, below
  // 0x800. Surrogates and values above 0x10FFFF are not characters of their own in UTF-8.
  if (uCode < uMin || uCode > 0x10FFFF || (uCode >= 0xD800 && uCode <= 0xDFFF)) return 0;
  if (puCode) *puCode = uCode;
  return uFollow + 1;
}

bool QebIsWellFormedUtf8(const char* pText, size_t uBytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(pText);
  // A null text is treated as zero bytes, and an empty range counts as well formed. A NUL byte
  // within the range is an ordinary one-byte character here.
  const unsigned char* const pEnd = p + (pText != nullptr ? uBytes : 0);
  while (p < pEnd) {
    const uint32_t uCount = QebUtf8ReadCodePoint(p, pEnd, nullptr);
    if (uCount == 0) return false;
    p += uCount;
  }
  return true;
}

char16_t* QebUtf8ToWide(const char* pszText, char16_t* pBuffer) {
  const size_t uLen = QebStrlen(pszText);
  if (!pBuffer) {
    // Each unit uses up at least one byte of text, so uLen units of two bytes plus the terminator
    // always suffice. A block made here comes from malloc and passes to the caller, who releases
    // it with free; a caller's own buffer needs the same room.
    pBuffer = static_cast<char16_t*>(std::malloc(2 * uLen + 2));
    if (!pBuffer) return nullptr;
  }
  size_t uWritten = 0;
  if (pszText) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszText);
    size_t uPos = 0;
    while (uPos < uLen) {
      uint32_t uCount = 0;
      char16_t u = DecodeBounded(p + uPos, uLen - uPos, &uCount);
      if (uCount == 0) break;
      pBuffer[uWritten++] = u;
      uPos += uCount;
    }
  }
  pBuffer[uWritten] = 0;
  return pBuffer;
}

// ====================================================================================
// Operators
// ====================================================================================

XString operator+(const XString& a, const XString& b) {
  XString r(a);
  // Passing the stored length appends b in full, embedded NULs included. Appending to the copy
  // leaves a untouched.
  r.Append(b, b.GetLength());
  return r;
}

XString operator+(const XString& a, const char* b) {
  XString r(a);
  r += b;
  return r;
}

XString operator+(const char* a, const XString& b) {
  XString r(a);
  r.Append(b, b.GetLength());
  return r;
}

bool operator==(const XString& a, const XString& b) {
  // Strings that share a rep have the same text pointer, so copies compare equal without looking
  // at the bytes.
  if (a.c_str() == b.c_str()) return true;
  return a.Compare(b) == 0;
}

bool operator==(const XString& a, const char* b) { return a.Compare(b) == 0; }

bool operator==(const char* a, const XString& b) { return b.Compare(a) == 0; }

bool operator<(const XString& a, const XString& b) { return QebStrcmp(a, b) < 0; }
