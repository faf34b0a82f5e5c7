// XString: the engine's reference-counted 8-bit string.
//
// One pointer wide. Copies share one block (the rep: a 12-byte header of
// reference count, length and capacity in front of the characters) and a
// string is copied only when it is about to change while shared. Reps are
// exact-fit: a rep gets exactly the room that the new text needs, so growing
// a string by appending reallocates on every step that exceeds its capacity.
//
// Reference counts are plain (no atomics): a string and every string sharing
// its rep belong to one thread at a time. Text that crosses threads travels
// in XtsString. The shared empty rep is never counted, so empty strings may
// be made and dropped on any thread.
//
// Most operations count bytes; the UTF8 operations count UTF-8 characters
// (every byte that is not 0x80-0xBF starts one). The UTF-16 conversions
// handle characters of one to three bytes, i.e. UTF-16 units one by one:
// a surrogate pair is encoded unit by unit, and decoding gives the units back.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "qeb/xbase/QebDefs.h"

// The 12-byte header in front of the characters of a string.
struct XStringRep {
  uint32_t nRefs;      // strings sharing the rep; 1 after allocation
  uint32_t nLength;    // bytes of text, without the NUL
  uint32_t nCapacity;  // bytes of character storage, the NUL included

  char* GetData() { return reinterpret_cast<char*>(this + 1); }
  const char* GetData() const { return reinterpret_cast<const char*>(this + 1); }

  // A rep with room for capacity bytes, one reference, length unset.
  static XStringRep* Allocate(uint32_t uCapacity);
  // Returns a rep to the string heap; the shared empty rep is refused.
  static void Free(XStringRep* pRep);
  // Gives an unshared rep a new capacity, keeping its bytes (where the heap
  // allows, without moving them). Returns the rep at its new address.
  static XStringRep* Reallocate(XStringRep* pRep, uint32_t uCapacity);
  // Count up (checked against overflow) and down; the last Release frees
  // the rep. The shared empty rep is never counted.
  inline void AddRef();
  inline void Release();

  // The shared empty rep (length 0, capacity 1, text "").
  static XStringRep* GetEmpty();
  inline bool IsEmptyRep() const;

  // Sets the string heap's maximum size (default XSTRINGREP_HEAP_SIZE).
  // Reports "byteSize > 1024". True when the heap exists afterwards.
  static bool CreateHeap(uint32_t byteSize);
  // Bytes of reps (headers included) currently on the string heap.
  static uint64_t GetHeapBytesInUse();
  static uint32_t GetHeapMaxSize();
};
static_assert(sizeof(XStringRep) == 12, "the rep header is 12 bytes");

// Storage of the shared empty rep, constant-initialised so that static
// strings may be made in any order during static initialisation.
struct XStringEmptyRepStorage {
  XStringRep rep;
  char text[4];
};
extern constinit XStringEmptyRepStorage g_XStringEmptyRep;

// Reports a count about to pass 0xffffffff.
void XStringRepReportOverflow();

inline bool XStringRep::IsEmptyRep() const { return this == &g_XStringEmptyRep.rep; }

inline void XStringRep::AddRef() {
  if (IsEmptyRep()) return;
  if (nRefs == 0xffffffff) XStringRepReportOverflow();
  ++nRefs;
}

inline void XStringRep::Release() {
  if (!IsEmptyRep() && --nRefs == 0) Free(this);
}

// Maximum size of the string heap. It is a soft limit here: an allocation
// that takes the heap beyond it is reported and still satisfied.
inline constexpr uint32_t XSTRINGREP_HEAP_SIZE = 0xF00000;

class XString {
 public:
  XString() : m_pszData(g_XStringEmptyRep.text) {}
  XString(const char* pszText);  // NOLINT: implicit by design
  // count bytes from the buffer; null or a first byte of NUL gives "".
  XString(const char* pBuffer, uint32_t uCount);
  XString(const char* pBuffer, uint32_t uStart, uint32_t uCount);
  // Decimal text of the value.
  explicit XString(int iValue);
  // The value with "%f" (six decimals).
  explicit XString(double dValue);
  XString(const XString& other) : m_pszData(other.m_pszData) {
    TrackCopy(this);
    GetRep()->AddRef();
  }
  XString(XString&& other) noexcept : m_pszData(other.m_pszData) { other.m_pszData = g_XStringEmptyRep.text; }
  ~XString() {
    TrackDestroy(this);
    GetRep()->Release();
  }

  XString& operator=(const XString& other);
  XString& operator=(XString&& other) noexcept;
  XString& operator=(const char* pszText);
  // Null or "" shares the empty rep.
  XString& Assign(const char* pszText);
  // count bytes and a NUL. The text may lie within this string.
  XString& Assign(const char* pBuffer, uint32_t uCount);

  // --- access ---
  operator const char*() const { return m_pszData; }  // NOLINT: implicit by design
  const char* c_str() const { return m_pszData; }
  uint32_t GetLength() const { return GetRep()->nLength; }
  bool IsEmpty() const { return GetRep()->nLength == 0; }
  XStringRep* GetRep() const { return reinterpret_cast<XStringRep*>(m_pszData) - 1; }
  uint32_t GetUTF8Length() const;
  // Byte offset at which character n begins, or the length when n is the
  // character count. A larger n is reported and gives the length.
  uint32_t GetUTF8Offset(uint32_t uNumberofChars) const;
  // Writes one byte (copying a shared rep first). An index at or beyond the
  // length is reported and nothing is written.
  void SetAt(uint32_t uIndex, char c);
  // A new unshared rep of n bytes (NUL at n) for the caller to fill.
  char* PrepareBuffer(uint32_t n);
  // A fresh rep of that capacity with length 0.
  char* AllocBuffer(uint32_t uCapacity);

  // --- appending and formatting ---
  XString& operator+=(const char* pszText);
  XString& operator+=(char c);
  // Appends count bytes; returns where they now stand. The text may lie
  // within this string.
  char* Append(const char* pBuffer, uint32_t uCount);
  void Format(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
  void FormatV(const char* pszFormat, va_list args) QEB_PRINTF_FORMAT(2, 0);
  void AppendFormat(const char* pszFormat, ...) QEB_PRINTF_FORMAT(2, 3);
  void AppendFormatV(const char* pszFormat, va_list args) QEB_PRINTF_FORMAT(2, 0);

  // --- cutting and substrings ---
  // Keeps the first n bytes (n beyond the length is reported; no change).
  void Truncate(uint32_t nCharCount);
  void TruncateUTF8(uint32_t nCharCount);
  // Out-of-range arguments are reported and clamped to the text.
  XString Left(uint32_t nChars) const;
  XString Right(uint32_t nChars) const;
  XString Mid(uint32_t nStart) const;
  XString Mid(uint32_t nStart, uint32_t nCount) const;
  XString MidUTF8(uint32_t nStart, uint32_t nCount) const;
  void AssignLeft(const XString& source, uint32_t n);
  void AssignRight(const XString& source, uint32_t n);
  void AssignLeftUTF8(const XString& source, uint32_t n);
  void AssignRightUTF8(const XString& source, uint32_t n);
  // At most n bytes: longer text becomes Left(n - strlen(suffix)) + suffix.
  XString Abbreviate(uint32_t n, const char* pszSuffix) const;

  // --- searching and comparing ---
  int Find(char c, uint32_t uStart = 0) const;
  int Find(const char* pszText, uint32_t uStart = 0) const;
  int ReverseFind(char c) const;
  bool EndsWith(const char* pszText) const;
  bool StartsWith(const char* pszText) const;
  // -1, 0 or 1 by unsigned bytes.
  int Compare(const char* psz) const;
  // The same over the first n bytes only.
  int Compare(const char* psz, uint32_t n) const;
  // Appends the pieces between separators (no empty pieces) to the vector.
  void Split(char cSeparator, std::vector<XString>& pieces) const;
  // Replaces every occurrence; an empty search text is reported and changes
  // nothing.
  void Replace(const char* pszSearch, const char* pszReplacement);
  // ASCII letters only.
  void MakeLower();
  void MakeUpper();

  // --- UTF-16 ---
  const char* AssignWide(const char16_t* pszWide);
  char16_t* GetWide(char16_t* pBuffer, uint32_t uSize) const;

  // Tracking hooks of copies and destructions; they do nothing here.
  static void TrackCopy(const XString*) {}
  static void TrackDestroy(const XString*) {}

 private:
  // Makes room for uNewLength bytes under the reuse rule, keeping the first
  // uKeep bytes; returns the characters. The old rep is released after the
  // new one has been filled by the caller through pOldRep (may be null).
  char* MakeRoom(uint32_t uNewLength, uint32_t uKeep, XStringRep** ppOldRep);
  void MakeUnique();

  char* m_pszData;
};
static_assert(sizeof(XString) == sizeof(void*), "XString is one pointer wide");

XString operator+(const XString& a, const XString& b);
XString operator+(const XString& a, const char* b);
XString operator+(const char* a, const XString& b);

bool operator==(const XString& a, const XString& b);
bool operator==(const XString& a, const char* b);
bool operator==(const char* a, const XString& b);
inline bool operator!=(const XString& a, const XString& b) { return !(a == b); }
inline bool operator!=(const XString& a, const char* b) { return !(a == b); }
inline bool operator!=(const char* a, const XString& b) { return !(a == b); }
// Byte order, for ordered containers.
bool operator<(const XString& a, const XString& b);

// The shared empty string.
const XString& XStringEmpty();

// Encodes one UTF-16 unit as 1, 2 or 3 bytes and a NUL into the buffer (or a
// per-thread 4-byte buffer when null); stores the byte count when asked.
char* QebUtf8Encode(uint32_t uUnit, uint32_t* puByteCount, char* pBuffer);
// Decodes the character at the start of the text: its UTF-16 unit, and its
// byte count when asked. Never reads past a NUL: a sequence cut short by the
// end of the text gives a space and consumes the bytes before the NUL. An
// empty text gives 0 and a count of 0.
char16_t QebUtf8Decode(const char* pszText, uint32_t* puByteCount);
// Reads the whole UTF-8 character at the start of [p, pEnd): its code point
// and byte count. 0 when the range is empty or its bytes are no whole,
// shortest-form character (a lead byte without its continuation bytes, a
// stray continuation byte, an overlong form, a surrogate, past U+10FFFF).
// Unlike QebUtf8Decode, which reads leniently, this is the strict reading.
uint32_t QebUtf8ReadCodePoint(const unsigned char* p, const unsigned char* pEnd, uint32_t* puCode);
// Whether the bytes are whole UTF-8 characters only (a NUL among them is one).
bool QebIsWellFormedUtf8(const char* pText, size_t uBytes);
// Converts a whole UTF-8 C string into UTF-16 units and a NUL. The buffer
// must hold strlen + 1 units; when null, a block of 2 x strlen + 2 bytes is
// taken from the C heap (the caller frees it with free()).
char16_t* QebUtf8ToWide(const char* pszText, char16_t* pBuffer);
