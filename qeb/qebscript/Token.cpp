/*
 * Stores token text in one heap block, with a 16-byte header directly before the characters, and
 * converts that text to booleans, GUIDs, numbers and strings. A Token holds only the pointer to
 * the characters; type, length, hash and reference count are reached by stepping back from it. Set
 * and PrintF build new text through Alloc, and the comparisons go through the hash that GetHash
 * caches in the header. The conversions leave the token unchanged, and on failure they record a
 * message in the spool and return E_FAIL.
 */
#include "qeb/qebscript/Token.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "qeb/qebscript/NumberParse.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"
#include "qeb/xbase/XtsString.h"

namespace QebScript {

namespace {


inline uint32_t FoldHashByte(char c) noexcept {
  // Sign-extended as the original's signed char; only A-Z are lowered.
  int32_t v = static_cast<int8_t>(c);
  // Lowering A to Z makes names that differ only in ASCII case hash alike. A byte such as 0xE9
  // becomes 0xFFFFFFE9 and so also flips the upper bits of the hash.
  if (v >= 'A' && v <= 'Z') v += 'a' - 'A';
  return static_cast<uint32_t>(v);
}

constexpr const char* kBoolFailure = "QebScript::Token::ToBool : *** FAILURE ***\n\t...Invalid boolean value in token '%s'\n";
constexpr const char* kGuidFailure = "QebScript::Token::ToGuid: *** FAILURE ***\n\t...Invalid GUID value in token '%s'\n";
constexpr const char* kSignedFailure =
    "QebScript::Token::ToNumber : *** FAILURE ***\n\t...Invalid signed value in token '%s'\n";
constexpr const char* kUnsignedFailure =
    "QebScript::Token::ToNumber : *** FAILURE ***\n\t...Invalid unsigned value in token '%s'\n";
constexpr const char* kFloatFailure =
    "QebScript::Token::ToNumber : *** FAILURE ***\n\t...Invalid float value in token '%s'\n";

bool IsHexDigit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The caller has already checked the character with IsHexDigit; whatever is not 0-9 or a-f is
// taken as A-F.
uint32_t HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return uint32_t(c - '0');
  if (c >= 'a' && c <= 'f') return uint32_t(c - 'a' + 10);
  return uint32_t(c - 'A' + 10);
}
// True when exactly nCount hexadecimal digits start at p and are followed
// by cAfter.
bool IsHexGroup(const char* p, int nCount, char cAfter) noexcept {
  // The loop stops at the first character that is not a digit, the terminating NUL included, so a
  // short text is not read past its end.
  for (int i = 0; i < nCount; ++i)
    if (!IsHexDigit(p[i])) return false;
  return p[nCount] == cAfter;
}

// The signed conversion (base 10); false when the value saturated.
bool SignedValue(const Token& t, int32_t& nValue) {
  uint32_t type = t.GetType();
  if (type != kToken_Signed && type != kToken_Unsigned) return false;
  nValue = Strtol32(t.GetText(), nullptr, 10);
  return nValue != INT32_MIN && nValue != INT32_MAX;
}

// Narrowing as IEEE arithmetic does it: beyond the float range the result
// is an infinity of the same sign.
float NarrowToFloat(double d) noexcept {
  // Casting a double outside the float range is undefined in C++, so the limits are tested first:
  // 1e39 becomes positive infinity. A NaN fails both tests and reaches the cast.
  if (d > double(FLT_MAX)) return HUGE_VALF;
  if (d < -double(FLT_MAX)) return -HUGE_VALF;
  return static_cast<float>(d);
}

bool UnsignedAccepted(const Token& t) noexcept {
  uint32_t type = t.GetType();
  // A signed token passes unless it starts with a minus: +5 is accepted and -5 is refused.
  return type == kToken_Unsigned || (type == kToken_Signed && t.GetText()[0] != '-');
}

}  // namespace

// The fields match Rep, so RepOf works on szText as on any other text. 5381 is what CalcHash gives
// for no characters; being non-zero, it keeps GetHash from ever writing to this shared object.
alignas(8) Token::EmptyRep Token::s_EmptyRep = {0, kToken_None, 5381u, 0, {0, 0, 0, 0}};

// The block handed out by malloc starts at the header, so the header address is what must be
// freed, not the text pointer.
void Token::FreeRep(char* pszText) noexcept { std::free(RepOf(pszText)); }

char* Token::Alloc(uint32_t uType, uint32_t nLength) {
  Clear();
  if (nLength == 0) return m_pszText;
  // Room for header, characters and NUL: a text of 5 bytes takes 5 + 16 + 1 = 22.
  void* block = std::malloc(size_t(nLength) + sizeof(Rep) + 1);
  if (!block) return nullptr;  // stays the empty token
  Rep* rep = static_cast<Rep*>(block);
  rep->uRefs = 1;
  rep->uType = uType;
  // Zero marks the hash as not yet computed. The characters must be filled in before the first
  // GetHash, because later changes would not refresh the cached value.
  rep->uHash = 0;
  rep->uLength = nLength;
  m_pszText = reinterpret_cast<char*>(rep + 1);
  m_pszText[nLength] = '\0';
  return m_pszText;
}

void Token::Set(uint32_t uType, const char* pszText, uint32_t nLength) {
  if (nLength == 0 || !pszText) {
    Clear();
    return;
  }
  // The source may be this token's own text: keep it alive until copied.
  char* old = m_pszText;
  // Alloc releases the current text before the copy is made. This extra reference is given back at
  // the end, also when the allocation failed.
  AddRefText(old);
  char* p = Alloc(uType, nLength);
  if (p) std::memcpy(p, pszText, nLength);
  ReleaseText(old);
}

void Token::Set(uint32_t uType, const char* pszText) {
  if (!pszText || !*pszText) {
    Clear();
    return;
  }
  Set(uType, pszText, uint32_t(std::strlen(pszText)));
}

uint32_t Token::GetHash() const noexcept {
  // Computed on first use; threads that race store the same value.
  std::atomic_ref<uint32_t> hash(RepOf(m_pszText)->uHash);
  uint32_t uHash = hash.load(std::memory_order_relaxed);
  // A text whose hash really is 0 is simply hashed again on each call.
  if (uHash == 0) {
    uHash = CalcHash(m_pszText, RepOf(m_pszText)->uLength);
    hash.store(uHash, std::memory_order_relaxed);
  }
  return uHash;
}

uint32_t Token::CalcHash(const char* pszText) noexcept {
  uint32_t h = 5381u;
  if (!pszText) return h;
  // Worked example for "A" or "a": 5381 * 33 = 177573, and XOR with 97 gives 177604.
  for (const char* p = pszText; *p; ++p) h = (h * 33u) ^ FoldHashByte(*p);
  return h;
}

uint32_t Token::CalcHash(const char* pszText, uint32_t nLength) noexcept {
  uint32_t h = 5381u;
  if (!pszText) return h;
  for (uint32_t i = 0; i < nLength; ++i) h = (h * 33u) ^ FoldHashByte(pszText[i]);
  return h;
}

bool Token::operator==(const Token& other) const {
  // Different hashes settle the answer without reading the text. This holds only while QebStricmp
  // treats no more characters as equal than FoldHashByte does.
  if (GetHash() != other.GetHash()) return false;
  return QebStricmp(m_pszText, other.m_pszText) == 0;
}

bool Token::operator==(const char* pszText) const { return QebStricmp(m_pszText, pszText) == 0; }

int Token::CompareNames(const Token& a, const Token& b) {
  uint32_t ha = a.GetHash(), hb = b.GetHash();
  // The hashes are compared rather than subtracted, since an unsigned difference could turn into
  // the wrong sign as an int. Text decides only between equal hashes, so the order is not
  // alphabetical.
  if (ha != hb) return ha < hb ? -1 : 1;
  return QebStricmp(a.GetText(), b.GetText());
}

HRESULT Token::PrintF(uint32_t uType, const char* pszFormat, ...) {
  // The old text may be freed here, so the format and its arguments must not point into this
  // token.
  Clear();
  char buffer[2048];
  va_list args;
  va_start(args, pszFormat);
  int n = QebVsnprintf(buffer, sizeof(buffer), pszFormat, args);
  va_end(args);
  if (n < 0) {
    Spool::Report(kSpool_Failure, "QebScript::Token::PrintF : *** FAILURE ***\n\t...token buffer overflow\n");
    return E_FAIL;
  }
  Set(uType, buffer, uint32_t(n));
  return S_OK;
}

HRESULT Token::ToBool(bool& bOut) const {
  if (QebStricmp(m_pszText, "true") == 0) {
    bOut = true;
    return S_OK;
  }
  if (QebStricmp(m_pszText, "false") == 0) {
    bOut = false;
    return S_OK;
  }
  Spool::Report(kSpool_Failure, kBoolFailure, m_pszText);
  return E_FAIL;
}

HRESULT Token::ToGuid(GUID& out) const {
  const char* p = m_pszText;
  // The accepted form is {8-4-4-16} in hexadecimal digits: 1+8+1+4+1+4+1+16+1 = 37 characters. The
  // length is tested first, so p[36] is read only when it exists.
  bool ok = GetLength() == 37 && p[0] == '{' && p[36] == '}';
  if (ok) ok = IsHexGroup(p + 1, 8, '-');
  if (ok) {
    uint32_t v = Strtoul32(p + 1, nullptr, 16);
    ok = v != 0xFFFFFFFFu;
    // Fields are stored as their groups pass, so a failure in a later group leaves the earlier
    // fields of out already changed.
    if (ok) out.Data1 = v;
  }
  if (ok) ok = IsHexGroup(p + 10, 4, '-');
  if (ok) out.Data2 = uint16_t(Strtoul32(p + 10, nullptr, 16));
  if (ok) ok = IsHexGroup(p + 15, 4, '-');
  if (ok) out.Data3 = uint16_t(uint32_t(Strtol32(p + 15, nullptr, 16)));
  if (ok) ok = IsHexGroup(p + 20, 16, '}');
  if (ok) {
    // Each byte comes from two digits, high one first: "a7" gives (10 << 4) | 7 = 0xA7.
    for (int i = 0; i < 8; ++i)
      out.Data4[i] = uint8_t((HexValue(p[20 + 2 * i]) << 4) | HexValue(p[21 + 2 * i]));
    return S_OK;
  }
  Spool::Report(kSpool_Failure, kGuidFailure, m_pszText);
  return E_FAIL;
}

HRESULT Token::ToNumber(int8_t& nOut) const {
  int32_t v = 0;
  if (!SignedValue(*this, v) || v < -128 || v > 127) {
    Spool::Report(kSpool_Failure, kSignedFailure, m_pszText);
    return E_FAIL;
  }
  nOut = int8_t(v);
  return S_OK;
}

HRESULT Token::ToNumber(int16_t& nOut) const {
  int32_t v = 0;
  if (!SignedValue(*this, v) || v < -32768 || v > 32767) {
    Spool::Report(kSpool_Failure, kSignedFailure, m_pszText);
    return E_FAIL;
  }
  nOut = int16_t(v);
  return S_OK;
}

// Success is S_FALSE, so callers must test with FAILED or SUCCEEDED and not compare with S_OK.
HRESULT Token::ToNumber(int32_t& nOut) const {
  uint32_t type = GetType();
  if (type == kToken_Signed || type == kToken_Unsigned) {
    nOut = Strtol32(m_pszText, nullptr, 10);  // written before the range test
    if (nOut != INT32_MIN && nOut != INT32_MAX) return S_FALSE;
  }
  Spool::Report(kSpool_Failure, kSignedFailure, m_pszText);
  return E_FAIL;
}

HRESULT Token::ToNumber(uint32_t& uOut) const {
  if (UnsignedAccepted(*this)) {
    uOut = Strtoul32(m_pszText, nullptr, 0);  // written before the range test
    // 0xFFFFFFFF can be a real value or the mark of an overflow, so it is accepted only when the
    // text spells that number in one of these two ways, in either case.
    if (uOut != 0xFFFFFFFFu || QebStricmp(m_pszText, "4294967295") == 0 || QebStricmp(m_pszText, "0xFFFFFFFF") == 0)
      return S_OK;
  }
  Spool::Report(kSpool_Failure, kUnsignedFailure, m_pszText);
  return E_FAIL;
}

HRESULT Token::ToNumber(uint64_t& uOut) const {
  uint32_t v = 0;
  if (UnsignedAccepted(*this)) {
    // The conversion is the 32-bit one, so the result never exceeds 0xFFFFFFFF.
    v = Strtoul32(m_pszText, nullptr, 0);
    uOut = v;
    if (v != 0xFFFFFFFFu || QebStricmp(m_pszText, "4294967295") == 0 || QebStricmp(m_pszText, "0xFFFFFFFF") == 0)
      return S_OK;
  }
  Spool::Report(kSpool_Failure, kUnsignedFailure, m_pszText);
  return E_FAIL;
}

HRESULT Token::ToNumber(uint8_t& uOut) const {
  uint32_t v = 0;
  // The type of v selects the uint32_t overload, which has already recorded its own failure; hr is
  // passed on without a second message.
  HRESULT hr = ToNumber(v);
  if (SysFailed(hr)) return hr;
  if (v > 255) {
    Spool::Report(kSpool_Failure, kSignedFailure, m_pszText);
    return E_FAIL;
  }
  uOut = uint8_t(v);
  return S_OK;
}

HRESULT Token::ToNumber(uint16_t& uOut) const {
  uint32_t v = 0;
  HRESULT hr = ToNumber(v);
  if (SysFailed(hr)) return hr;
  // The range is checked on the wide value before narrowing: 65536 fails and leaves uOut untouched
  // instead of wrapping to 0.
  if (v > 65535) {
    Spool::Report(kSpool_Failure, kSignedFailure, m_pszText);
    return E_FAIL;
  }
  uOut = uint16_t(v);
  return S_OK;
}

HRESULT Token::ToNumber(float& fOut) const {
  uint32_t type = GetType();
  if (type == kToken_Signed || type == kToken_Unsigned || type == kToken_Real) {
    double d = StrtodC(m_pszText, nullptr);
    fOut = NarrowToFloat(d);  // written before the range test
    if (d != HUGE_VAL && d != -HUGE_VAL) return S_OK;
  }
  Spool::Report(kSpool_Failure, kFloatFailure, m_pszText);
  return E_FAIL;
}

HRESULT Token::ToString(XString& out) const {
  out = m_pszText;
  return S_OK;
}

HRESULT Token::ToString(XtsString& out) const {
  out = XtsString(m_pszText);
  return S_OK;
}

}  // namespace QebScript
