/*
 * Implements a tagged script value that converts itself between kinds on demand and has a binary
 * stream form. Most setters and getters first walk any references with Target() and then work on
 * the cell they reach, so a conversion through a reference rewrites the referenced cell. Texts and
 * GUIDs sit in counted heap blocks: copying a cell adds a reference, Release() drops one, and the
 * last drop frees the block. The empty text and the null GUID normally point at one static block
 * that is neither counted nor freed. A getter writes its output only on success; on failure it
 * reports to the spool and leaves the cell's kind as it was, except where noted.
 */
#include "qeb/qebscript/Value.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qeb/qebscript/NumberParse.h"
#include "qeb/qebscript/Spool.h"
#include "qeb/qebscript/Token.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace QebScript {

namespace {

// The header in front of a shared text or GUID.
struct BlockHeader {
  // Set to 1 by AllocBlock; later additions and drops go through std::atomic_ref, since the word
  // itself is a plain integer.
  uint32_t uRefs;
  // Payload bytes only, without this header. A text counts its NUL, so "on" has 3 here, and a GUID
  // has 16.
  uint32_t uSize;
};
static_assert(sizeof(BlockHeader) == 8, "shared block header is two 32-bit words");

// The static block of zero bytes: header {0, 0}, then 16 zero bytes that
// serve as the empty text and as the null GUID. It is never written, so it
// keeps no reference count and is safe to share between threads.
alignas(8) unsigned char s_EmptyBlock[sizeof(BlockHeader) + 16] = {};

// The address itself is the marker: IsEmptyPayload compares pointers and not contents. The payload
// starts 8 bytes into an 8-aligned array, so it can be read as a GUID too.
char* EmptyPayload() noexcept { return reinterpret_cast<char*>(s_EmptyBlock + sizeof(BlockHeader)); }

// Steps back 8 bytes from the payload to its header. Valid only for pointers that came from
// AllocBlock or EmptyPayload; the const is cast away so that counts can change behind a const
// payload.
BlockHeader* HeaderOf(const void* pPayload) noexcept {
  return reinterpret_cast<BlockHeader*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(pPayload)) -
                                        sizeof(BlockHeader));
}

bool IsEmptyPayload(const void* pPayload) noexcept { return pPayload == EmptyPayload(); }

// A new block of nBytes payload bytes with one reference.
unsigned char* AllocBlock(uint32_t nBytes) {
  // The payload is left unfilled, so the caller must write all nBytes before a Value exposes them.
  auto* pRaw = static_cast<unsigned char*>(std::malloc(sizeof(BlockHeader) + nBytes));
  if (!pRaw) std::abort();  // memory exhaustion is not recoverable here
  auto* pHeader = reinterpret_cast<BlockHeader*>(pRaw);
  pHeader->uRefs = 1;
  pHeader->uSize = nBytes;
  // Callers hold the payload pointer, never the raw one, so the block must be freed through
  // HeaderOf as ReleaseBlock does.
  return pRaw + sizeof(BlockHeader);
}

void ReleaseBlock(void* pPayload) noexcept {
  // The static block must be turned away here: its count is 0, so a drop would wrap it, and it did
  // not come from malloc.
  if (!pPayload || IsEmptyPayload(pPayload)) return;
  // The thread that sees the old count 1 held the last reference and frees the block. The
  // acquire-release order makes the other holders' earlier accesses finish before that free.
  BlockHeader* pHeader = HeaderOf(pPayload);
  // Counted atomically, as token texts are: values are read on several threads.
  if (std::atomic_ref<uint32_t>(pHeader->uRefs).fetch_sub(1, std::memory_order_acq_rel) == 1) std::free(pHeader);
}

// Stands in when SetGuid gets a null pointer; StoreGuid then turns it into the shared empty
// payload.
constexpr GUID kNullGuid = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

bool IsNullGuid(const GUID& g) noexcept {
  if (g.Data1 || g.Data2 || g.Data3) return false;
  for (uint8_t b : g.Data4)
    if (b) return false;
  return true;
}

// References are followed at most this far: a longer walk is a cycle built
// by hand.
constexpr int kMaxXrefWalk = 256;

// Largest text read from a stream.
constexpr uint32_t kMaxStreamText = 1u << 20;

// Returns 0 to 15, or -1 for any other character, the NUL included, which lets ParseGuidText stop
// at the end of its text.
int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The GUID text form; false (nothing stored) when the text does not follow it.
bool ParseGuidText(const char* pszText, GUID& out) noexcept {
  // The form is {8-4-4-16}: 32 hex digits, 3 dashes and 2 braces make 37 characters. There is no
  // dash inside the last 16 digits, which matches what GetText prints.
  if (std::strlen(pszText) != 37 || pszText[0] != '{' || pszText[36] != '}') return false;
  const char* p = pszText + 1;
  const char* pEnd = nullptr;
  uint32_t d1 = Strtoul32(p, &pEnd, 16);
  // The number parser leaves pEnd at the first character it did not use, which must be the dash
  // before the next field.
  if (d1 == 0xFFFFFFFFu || *pEnd != '-') return false;
  p = pEnd + 1;
  uint32_t d2 = Strtoul32(p, &pEnd, 16);
  // The field goes into 16 bits below, so a larger number is refused here instead of being cut by
  // the cast.
  if (d2 > 0xFFFFu || *pEnd != '-') return false;
  p = pEnd + 1;
  uint32_t d3 = uint32_t(Strtol32(p, &pEnd, 16));
  if (d3 > 0xFFFFu || *pEnd != '-') return false;
  p = pEnd + 1;
  GUID g;
  g.Data1 = d1;
  g.Data2 = uint16_t(d2);
  g.Data3 = uint16_t(d3);
  for (int i = 0; i < 8; ++i) {
    // The first digit is checked before the second is read, so the loop cannot step past the
    // terminating NUL. For "A5" the byte is 10 * 16 + 5 = 165.
    int hi = HexDigit(p[0]);
    if (hi < 0) return false;
    int lo = HexDigit(p[1]);
    if (lo < 0) return false;
    g.Data4[i] = uint8_t(hi * 16 + lo);
    p += 2;
  }
  // Filled in only after every field has passed, so a failed parse leaves the caller's GUID alone.
  out = g;
  return true;
}

}  // namespace

// Expands to the eleven arguments that the GUID format strings here expect, each widened to
// unsigned for %X. The argument g is evaluated eleven times, so it must have no side effects.
#define QEB_GUID_ARGS(g)                                                                                  \
  unsigned((g).Data1), unsigned((g).Data2), unsigned((g).Data3), unsigned((g).Data4[0]),                 \
      unsigned((g).Data4[1]), unsigned((g).Data4[2]), unsigned((g).Data4[3]), unsigned((g).Data4[4]),    \
      unsigned((g).Data4[5]), unsigned((g).Data4[6]), unsigned((g).Data4[7])

// ---------------------------------------------------------------------------
// NameKey
// ---------------------------------------------------------------------------

NameKey::NameKey(const char* pszName) noexcept : m_Key(Token::CalcHash(pszName ? pszName : "")) {}

// ---------------------------------------------------------------------------
// Ownership
// ---------------------------------------------------------------------------

void Value::AddRefBlock() noexcept {
  // Runs after the kind and payload have been copied bit by bit, to count the new holder. Relaxed
  // order is enough because the Value copied from still holds a reference, so the block cannot
  // vanish meanwhile. Other kinds own nothing and need no count.
  if (m_Type == kType_Text) {
    if (!IsEmptyPayload(m_Data.m_T))
      std::atomic_ref<uint32_t>(HeaderOf(m_Data.m_T)->uRefs).fetch_add(1, std::memory_order_relaxed);
  } else if (m_Type == kType_Guid) {
    if (!IsEmptyPayload(m_Data.m_G))
      std::atomic_ref<uint32_t>(HeaderOf(m_Data.m_G)->uRefs).fetch_add(1, std::memory_order_relaxed);
  }
}

void Value::Release() noexcept {
  // A reference cell does not own the Value it points to, so only the pointer is forgotten, and
  // the referenced Value must outlive it.
  if (m_Type == kType_Text) ReleaseBlock(m_Data.m_T);
  else if (m_Type == kType_Guid) ReleaseBlock(m_Data.m_G);
  // Resetting the kind makes a second Release harmless, which matters because the destructor calls
  // it as well.
  m_Type = kType_Undef;
  m_Data.m_U = 0;
}

// Copies this very cell: copying a reference gives another reference to the same Value, not a copy
// of what it leads to.
Value::Value(const Value& other) noexcept : m_Type(other.m_Type), m_Data(other.m_Data) { AddRefBlock(); }

Value::Value(Value&& other) noexcept : m_Type(other.m_Type), m_Data(other.m_Data) {
  // The block changes hands without touching its count, so the source has to be emptied or its
  // destructor would drop a reference that now belongs to this Value.
  other.m_Type = kType_Undef;
  other.m_Data.m_U = 0;
}

Value::Value(const Value* pSource, bool bByReference) noexcept : m_Type(kType_Undef) {
  m_Data.m_U = 0;
  // A null pSource still gives a reference here, one that leads nowhere, whereas the by-value
  // branch gives an uninitialised cell. The const_cast means that setters used through the
  // reference do change *pSource.
  if (bByReference) {
    m_Type = kType_Xref;
    m_Data.m_X = const_cast<Value*>(pSource);
  } else if (pSource) {
    m_Type = pSource->m_Type;
    m_Data = pSource->m_Data;
    AddRefBlock();
  }
}

Value& Value::operator=(const Value& other) noexcept {
  if (this == &other) return *this;
  // The new reference is taken before the old payload is released. The temporary is then emptied
  // below, so that its destructor does not drop the reference just handed over.
  Value copy(other);
  Release();
  m_Type = copy.m_Type;
  m_Data = copy.m_Data;
  copy.m_Type = kType_Undef;
  copy.m_Data.m_U = 0;
  return *this;
}

Value& Value::operator=(Value&& other) noexcept {
  // Without this test a self-move would release the payload and then copy back an uninitialised
  // cell.
  if (this == &other) return *this;
  Release();
  m_Type = other.m_Type;
  m_Data = other.m_Data;
  other.m_Type = kType_Undef;
  other.m_Data.m_U = 0;
  return *this;
}

void Value::Clear() noexcept { Release(); }

const Value& Value::Target() const noexcept {
  // Walks a chain such as a -> b -> c and returns c. It can end on a cell that is still a
  // reference in two cases: a null pointer, or more than kMaxXrefWalk steps. The getters'
  // kType_Xref cases handle that outcome, and the setters simply overwrite such a cell.
  const Value* p = this;
  for (int i = 0; p->m_Type == kType_Xref; ++i) {
    QEB_ASSERT(p->m_Data.m_X != 0);
    if (!p->m_Data.m_X) break;
    if (i >= kMaxXrefWalk) {
      QEB_ASSERT(false && "reference cycle");
      break;
    }
    p = p->m_Data.m_X;
  }
  return *p;
}

Value& Value::Target() noexcept { return const_cast<Value&>(static_cast<const Value*>(this)->Target()); }

void Value::AssignThrough(const Value& source) noexcept {
  Value* p = this;
  // A walk of its own instead of Target(), because it must also stop when it meets the source. If
  // this cell refers to source, there is nothing to assign and source keeps its payload.
  for (int i = 0; p->m_Type == kType_Xref && p->m_Data.m_X && p != &source && i < kMaxXrefWalk; ++i)
    p = p->m_Data.m_X;
  if (p == &source) return;
  *p = source;
}

bool Value::Is(uint32_t uType) const noexcept { return Target().m_Type == uType; }

// ---------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------

HRESULT Value::SetBool(bool bValue) noexcept {
  // Target() on a null reference returns the reference cell itself, so the setter replaces that
  // cell with the new value.
  Target().RawSetBool(bValue);
  return S_OK;
}

HRESULT Value::SetUint(uint32_t uValue) noexcept {
  Target().RawSetUint(uValue);
  return S_OK;
}

HRESULT Value::SetSint(int32_t iValue) noexcept {
  Target().RawSetSint(iValue);
  return S_OK;
}

HRESULT Value::SetFloat(float fValue) noexcept {
  Value& t = Target();
  // Released before the check, so a refused number leaves the target uninitialised instead of
  // keeping its old value.
  t.Release();
  if (!std::isfinite(fValue)) {
    Spool::Report(kSpool_Failure, "QebScript::Value::SetFloat : *** FAILURE ***\n\t...non-finite value specified\n");
    return E_FAIL;
  }
  t.m_Type = kType_Float;
  t.m_Data.m_F = fValue;
  return S_OK;
}

void Value::StoreText(const char* pText, uint32_t nBytes) {
  // The old block may be freed here, before pText is read, so pText must not lie in this cell's
  // own block. SetText avoids that with a temporary.
  Release();
  m_Type = kType_Text;
  // nBytes includes the NUL, so 0 and 1 both mean an empty text; pText is not read then and may be
  // null.
  if (nBytes <= 1) {
    m_Data.m_T = EmptyPayload();
    return;
  }
  unsigned char* p = AllocBlock(nBytes);
  // For "on", nBytes is 3: two characters are copied and the NUL is written at index 2, so the
  // source needs no terminator of its own.
  std::memcpy(p, pText, nBytes - 1);
  p[nBytes - 1] = 0;
  m_Data.m_T = reinterpret_cast<char*>(p);
}

void Value::StoreGuid(const GUID& guid) {
  Release();
  m_Type = kType_Guid;
  // Pointing at the shared zero bytes keeps m_G non-null for each GUID cell, so readers
  // dereference it without a check.
  if (IsNullGuid(guid)) {
    m_Data.m_G = reinterpret_cast<GUID*>(EmptyPayload());
    return;
  }
  unsigned char* p = AllocBlock(16);
  std::memcpy(p, &guid, 16);
  m_Data.m_G = reinterpret_cast<GUID*>(p);
}

HRESULT Value::SetText(const char* pszText) {
  Value& t = Target();
  if (!pszText || !*pszText) {
    t.StoreText(nullptr, 0);
    return S_OK;
  }
  // The cap below leaves room for the NUL: 0xFFFFFFFE + 1 is still a 32-bit count.
  size_t n = std::strlen(pszText);
  // A text block's size is a 32-bit count; no script text comes near it.
  if (n >= 0xFFFFFFFFu) n = 0xFFFFFFFEu;
  // Copy first: the text may be the target's own.
  Value fresh;
  fresh.StoreText(pszText, uint32_t(n + 1));
  // The target's old block is dropped only here, after the characters have been copied out of
  // pszText.
  t = std::move(fresh);
  return S_OK;
}

HRESULT Value::SetGuid(const GUID* pGuid) {
  Target().StoreGuid(pGuid ? *pGuid : kNullGuid);
  return S_OK;
}

HRESULT Value::SetMethod(Trap pfnTrap) noexcept {
  Value& t = Target();
  t.Release();
  t.m_Type = kType_Trap;
  // A null function is stored as it is; GetBool then yields false for it and GetMethod returns it
  // with success.
  t.m_Data.m_M = pfnTrap;
  return S_OK;
}

HRESULT Value::SetXref(Value* pValue) noexcept {
  Value* pTarget = pValue;
  // Skips one link to keep chains short: if pValue refers to w, this cell refers straight to w.
  // The pointer is read before Release, so pointing a reference cell at itself keeps its present
  // target.
  if (pTarget && pTarget->m_Type == kType_Xref) pTarget = pTarget->m_Data.m_X;
  Release();
  m_Type = kType_Xref;
  m_Data.m_X = pTarget;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Getters
// ---------------------------------------------------------------------------

HRESULT Value::GetBool(bool& bOut) {
  // The final target is converted, not this cell, so other references to the same Value see the
  // new kind as well.
  Value& t = Target();
  bool b = false;
  switch (t.m_Type) {
    case kType_Bool:
      bOut = t.m_Data.m_U != 0;
      return S_OK;
    case kType_Uint:
    case kType_Sint:
      // Reading m_U serves signed integers too, since only zero has all bits clear; -1 is
      // therefore true.
      b = t.m_Data.m_U != 0;
      break;
    case kType_Trap:
      b = t.m_Data.m_M != nullptr;
      break;
    case kType_Float:
      b = t.m_Data.m_F != 0.0f;
      break;
    case kType_Guid:
      // A GUID is true when it is not the null GUID, as every other kind is
      // true when its payload is not zero.
      b = !IsNullGuid(*t.m_Data.m_G);
      break;
    case kType_Text: {
      const char* s = t.m_Data.m_T;
      // Only these eight words convert. The text "2" and the empty text fail, although the
      // unsigned integer 2 is true.
      if (!QebStricmp(s, "1") || !QebStricmp(s, "yes") || !QebStricmp(s, "on") || !QebStricmp(s, "true")) {
        b = true;
      } else if (!QebStricmp(s, "0") || !QebStricmp(s, "no") || !QebStricmp(s, "off") || !QebStricmp(s, "false")) {
        b = false;
      } else {
        Spool::Report(kSpool_Failure, "QebScript::Value::GetBool : *** FAILURE ***\n\t...cannot convert from '%s' to bool\n",
                      s);
        return E_FAIL;
      }
      break;
    }
    case kType_Undef:
    // Reached only when the walk in Target() ended on a null reference or gave up on a cycle.
    case kType_Xref:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetBool : *** FAILURE ***\n\t...cannot convert from uninitialised type\n");
      return E_FAIL;
    default:
      QEB_ASSERT(false);
      return E_FAIL;
  }
  // This may free the text that s points to, so the payload must not be used after this point.
  t.RawSetBool(b);
  bOut = b;
  return S_OK;
}

HRESULT Value::GetUint(uint32_t& uOut) {
  Value& t = Target();
  uint32_t u = 0;
  switch (t.m_Type) {
    case kType_Uint:
      uOut = t.m_Data.m_U;
      return S_OK;
    case kType_Bool:
      u = t.m_Data.m_U ? 1u : 0u;
      break;
    case kType_Text: {
      const char* pEnd = nullptr;
      u = Strtoul32(t.m_Data.m_T, &pEnd, 0);
      // The whole text must be used up. The result 0xFFFFFFFF counts as a failure, so the largest
      // unsigned integer cannot come from a text.
      if (*pEnd != '\0' || u == 0xFFFFFFFFu) {
        Spool::Report(kSpool_Failure,
                      "QebScript::Value::GetUint : *** FAILURE ***\n\t...cannot convert '%s' to an unsigned integer\n",
                      t.m_Data.m_T);
        return E_FAIL;
      }
      break;
    }
    case kType_Sint:
      if (t.m_Data.m_S < 0) {
        Spool::Report(kSpool_Failure,
                      "QebScript::Value::GetUint : *** FAILURE ***\n\t...'%d' cannot be converted to an unsigned integer\n",
                      t.m_Data.m_S);
        return E_FAIL;
      }
      u = uint32_t(t.m_Data.m_S);
      break;
    case kType_Float: {
      double x = t.m_Data.m_F;
      // Written as a negated range test so that a NaN would fail too. The range keeps the cast
      // below defined, and the remainder test refuses fractions: 3.0 gives 3, while 2.5 leaves 0.5
      // and fails.
      if (!(x >= 0.0 && x < 4294967296.0) || std::fmod(x, 1.0) != 0.0) {
        Spool::Report(kSpool_Failure,
                      "QebScript::Value::GetUint : *** FAILURE ***\n\t...'%f' cannot be converted to an unsigned integer\n",
                      x);
        return E_FAIL;
      }
      u = uint32_t(x);
      break;
    }
    case kType_Guid:
      Spool::Report(kSpool_Failure,
                    "QebScript::Value::GetUint : *** FAILURE ***\n\t...'{%.8X-%.4X-%.4X-%.2X%.2X%.2X%.2X%.2X%.2X%.2X%.2X}' "
                    "cannot be converted to an unsigned integer\n",
                    QEB_GUID_ARGS(*t.m_Data.m_G));
      return E_FAIL;
    case kType_Trap:
      Spool::Report(kSpool_Failure,
                    "QebScript::Value::GetUint : *** FAILURE ***\n\t...cannot convert from '[method]' to an unsigned integer\n");
      return E_FAIL;
    case kType_Undef:
    case kType_Xref:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetUint : *** FAILURE ***\n\t...cannot convert from uninitialised type\n");
      return E_FAIL;
    default:
      QEB_ASSERT(false);
      return E_FAIL;
  }
  t.RawSetUint(u);
  uOut = u;
  return S_OK;
}

HRESULT Value::GetUint(uint32_t& uOut, uint32_t nCount, const char* const* ppszNames) {
  const char* pszText = nullptr;
  // The cell becomes text first and stays so even if no name matches. An unsigned 2 is thus looked
  // up as the name "2", not taken as index 2.
  HRESULT hr = GetText(pszText);
  if (FAILED(hr)) return hr;
  for (uint32_t i = 0; i < nCount; ++i) {
    // Null entries are skipped but keep their index, and the first match wins. With the names low,
    // mid and high, the text "mid" gives 1.
    if (ppszNames && ppszNames[i] && !QebStricmp(pszText, ppszNames[i])) {
      uOut = i;
      return S_OK;
    }
  }
  Spool::Report(kSpool_Failure, "QebScript::Value::GetUint : *** FAILURE ***\n\t...'%s' is not a valid enumerant\n",
                pszText);
  return E_FAIL;
}

HRESULT Value::GetSint(int32_t& iOut) {
  Value& t = Target();
  int32_t s = 0;
  switch (t.m_Type) {
    case kType_Sint:
      iOut = t.m_Data.m_S;
      return S_OK;
    case kType_Bool:
      s = t.m_Data.m_U ? 1 : 0;
      break;
    case kType_Text: {
      const char* pEnd = nullptr;
      s = Strtol32(t.m_Data.m_T, &pEnd, 0);
      // Both limits of the signed range count as failures for a text, though 2147483647 does
      // convert from an unsigned integer.
      if (*pEnd != '\0' || s == INT32_MIN || s == INT32_MAX) {
        Spool::Report(kSpool_Failure,
                      "QebScript::Value::GetSint : *** FAILURE ***\n\t...cannot convert '%s' to a signed integer\n",
                      t.m_Data.m_T);
        return E_FAIL;
      }
      break;
    }
    case kType_Uint:
      // 2147483647 is the largest value that fits; anything above would turn negative in the cast.
      if (t.m_Data.m_U > 0x7FFFFFFFu) {
        Spool::Report(kSpool_Failure,
                      "QebScript::Value::GetSint : *** FAILURE ***\n\t...'%u' cannot be converted to a signed integer\n",
                      t.m_Data.m_U);
        return E_FAIL;
      }
      s = int32_t(t.m_Data.m_U);
      break;
    case kType_Float: {
      double x = t.m_Data.m_F;
      // The lower bound is included and the upper is not, because -2147483648 fits in 32 signed
      // bits and 2147483648 does not.
      if (!(x >= -2147483648.0 && x < 2147483648.0) || std::fmod(x, 1.0) != 0.0) {
        Spool::Report(kSpool_Failure,
                      "QebScript::Value::GetSint : *** FAILURE ***\n\t...'%f' cannot be converted to a signed integer\n", x);
        return E_FAIL;
      }
      s = int32_t(x);
      break;
    }
    case kType_Guid:
      Spool::Report(kSpool_Failure,
                    "QebScript::Value::GetSint : *** FAILURE ***\n\t...{%.8X-%.4X-%.4X-%.2X%.2X%.2X%.2X%.2X%.2X%.2X%.2X} "
                    "cannot be converted to a signed integer\n",
                    QEB_GUID_ARGS(*t.m_Data.m_G));
      return E_FAIL;
    case kType_Trap:
      Spool::Report(kSpool_Failure,
                    "QebScript::Value::GetSint : *** FAILURE ***\n\t...cannot convert from '[method]' to a signed integer\n");
      return E_FAIL;
    case kType_Undef:
    case kType_Xref:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetSint : *** FAILURE ***\n\t...cannot convert from uninitialised type\n");
      return E_FAIL;
    default:
      QEB_ASSERT(false);
      return E_FAIL;
  }
  t.RawSetSint(s);
  iOut = s;
  return S_OK;
}

HRESULT Value::GetFloat(float& fOut) {
  Value& t = Target();
  float f = 0.0f;
  switch (t.m_Type) {
    case kType_Float:
      fOut = t.m_Data.m_F;
      return S_OK;
    case kType_Bool:
      f = t.m_Data.m_U ? 1.0f : 0.0f;
      break;
    case kType_Text: {
      const char* pEnd = nullptr;
      double d = StrtodC(t.m_Data.m_T, &pEnd);
      // Narrowing can overflow: 1e39 is finite as a double but not as a float, so the check below
      // looks at f as well as d.
      f = float(d);
      // A number beyond the float range (or not a number) would make a
      // non-finite float, which no Value may hold.
      if (*pEnd != '\0' || d == HUGE_VAL || d == -HUGE_VAL || !std::isfinite(f)) {
        Spool::Report(kSpool_Failure, "QebScript::Value::GetFloat : *** FAILURE ***\n\t...cannot convert '%s' to a float\n",
                      t.m_Data.m_T);
        return E_FAIL;
      }
      break;
    }
    case kType_Uint:
      f = float(t.m_Data.m_U);
      // Only integers that a float holds exactly convert. 16777216 passes, but 16777217 rounds to
      // 16777216 and fails. The comparison uses 64 bits because 4294967295 rounds up to
      // 4294967296, which no 32-bit integer holds.
      if (int64_t(f) != int64_t(t.m_Data.m_U)) {
        Spool::Report(kSpool_Failure, "QebScript::Value::GetFloat : *** FAILURE ***\n\t...'%u' cannot be converted to a float\n",
                      t.m_Data.m_U);
        return E_FAIL;
      }
      break;
    case kType_Sint:
      f = float(t.m_Data.m_S);
      // The same exactness test for signed values; -16777217 rounds to -16777216 and is refused.
      if (int64_t(f) != int64_t(t.m_Data.m_S)) {
        Spool::Report(kSpool_Failure, "QebScript::Value::GetFloat : *** FAILURE ***\n\t...'%d' cannot be converted to a float\n",
                      t.m_Data.m_S);
        return E_FAIL;
      }
      break;
    case kType_Guid:
      Spool::Report(kSpool_Failure,
                    "QebScript::Value::GetFloat : *** FAILURE ***\n\t...{%.8X-%.4X-%.4X-%.2X%.2X%.2X%.2X%.2X%.2X%.2X%.2X} "
                    "cannot be converted to a float\n",
                    QEB_GUID_ARGS(*t.m_Data.m_G));
      return E_FAIL;
    case kType_Trap:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetFloat : *** FAILURE ***\n\t...cannot convert from '[method]' to a float\n");
      return E_FAIL;
    case kType_Undef:
    case kType_Xref:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetFloat : *** FAILURE ***\n\t...cannot convert from uninitialised type\n");
      return E_FAIL;
    default:
      QEB_ASSERT(false);
      return E_FAIL;
  }
  // f is finite on every path that gets here, so it is stored without going through SetFloat's
  // check.
  t.Release();
  t.m_Type = kType_Float;
  t.m_Data.m_F = f;
  fOut = f;
  return S_OK;
}

HRESULT Value::GetText(const char*& pszOut) {
  Value& t = Target();
  // Holds the longest result: the largest float printed with %f takes 39 digits, a point, 6
  // decimals and perhaps a sign.
  char buffer[128];
  switch (t.m_Type) {
    case kType_Text:
      pszOut = t.m_Data.m_T;
      return S_OK;
    case kType_Bool:
      std::snprintf(buffer, sizeof(buffer), "%s", t.m_Data.m_U ? "true" : "false");
      break;
    case kType_Uint:
      std::snprintf(buffer, sizeof(buffer), "%u", t.m_Data.m_U);
      break;
    case kType_Sint:
      std::snprintf(buffer, sizeof(buffer), "%d", t.m_Data.m_S);
      break;
    case kType_Float:
      // Prints six decimals, and the text then replaces the float, so digits beyond that are lost:
      // 0.0000001 becomes "0.000000" for later reads as well.
      std::snprintf(buffer, sizeof(buffer), "%f", double(t.m_Data.m_F));
      break;
    case kType_Guid:
      // This is the form that ParseGuidText reads, with the last eight bytes run together.
      std::snprintf(buffer, sizeof(buffer), "{%.8X-%.4X-%.4X-%.2X%.2X%.2X%.2X%.2X%.2X%.2X%.2X}",
                    QEB_GUID_ARGS(*t.m_Data.m_G));
      break;
    case kType_Trap:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetText : *** FAILURE ***\n\t...cannot convert from '[method]' to text\n");
      return E_FAIL;
    case kType_Undef:
    case kType_Xref:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetText : *** FAILURE ***\n\t...cannot convert from uninitialised type\n");
      return E_FAIL;
    default:
      QEB_ASSERT(false);
      return E_FAIL;
  }
  t.StoreText(buffer, uint32_t(std::strlen(buffer) + 1));
  // Points into the target's own block, so the caller must not free it or keep it after the Value
  // changes.
  pszOut = t.m_Data.m_T;
  return S_OK;
}

HRESULT Value::GetGuid(const GUID*& pOut) {
  Value& t = Target();
  switch (t.m_Type) {
    case kType_Guid:
      pOut = t.m_Data.m_G;
      return S_OK;
    case kType_Text: {
      GUID g;
      if (!ParseGuidText(t.m_Data.m_T, g)) {
        Spool::Report(kSpool_Failure, "QebScript::Value::GetGuid: *** FAILURE ***\n\t...cannot convert '%s' to a GUID\n",
                      t.m_Data.m_T);
        return E_FAIL;
      }
      // The text block is released inside this call, which is why the parse result goes to the
      // local g first.
      t.StoreGuid(g);
      pOut = t.m_Data.m_G;
      return S_OK;
    }
    case kType_Bool:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetGuid : *** FAILURE ***\n\t...cannot convert '%s' to a GUID\n",
                    t.m_Data.m_U ? "true" : "false");
      return E_FAIL;
    case kType_Uint:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetGuid : *** FAILURE ***\n\t...cannot convert '%u' to a GUID\n",
                    t.m_Data.m_U);
      return E_FAIL;
    case kType_Sint:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetGuid : *** FAILURE ***\n\t...cannot convert '%d' to a GUID\n",
                    t.m_Data.m_S);
      return E_FAIL;
    case kType_Float:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetGuid : *** FAILURE ***\n\t...cannot convert '%f' to a GUID\n",
                    double(t.m_Data.m_F));
      return E_FAIL;
    case kType_Trap:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetGuid : *** FAILURE ***\n\t...cannot convert from '[method]' to a GUID\n");
      return E_FAIL;
    case kType_Undef:
    case kType_Xref:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetGuid : *** FAILURE ***\n\t...cannot convert from uninitialised type\n");
      return E_FAIL;
    default:
      QEB_ASSERT(false);
      return E_FAIL;
  }
}

HRESULT Value::GetMethod(Trap& pfnOut) {
  // A method comes only from a method cell, so nothing is ever converted and the target can stay
  // const.
  const Value& t = Target();
  switch (t.m_Type) {
    case kType_Trap:
      pfnOut = t.m_Data.m_M;
      return S_OK;
    case kType_Bool:
    case kType_Text:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetMethod : *** FAILURE ***\n\t...cannot convert '%s' to a method\n",
                    t.m_Type == kType_Text ? t.m_Data.m_T : (t.m_Data.m_U ? "true" : "false"));
      return E_FAIL;
    case kType_Uint:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetMethod : *** FAILURE ***\n\t...cannot convert '%u' to a method\n",
                    t.m_Data.m_U);
      return E_FAIL;
    case kType_Sint:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetMethod : *** FAILURE ***\n\t...cannot convert '%d' to a method\n",
                    t.m_Data.m_S);
      return E_FAIL;
    case kType_Float:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetMethod : *** FAILURE ***\n\t...cannot convert '%f' to a method\n",
                    double(t.m_Data.m_F));
      return E_FAIL;
    case kType_Guid:
      Spool::Report(kSpool_Failure,
                    "QebScript::Value::GetMethod : *** FAILURE ***\n\t...{%.8X-%.4X-%.4X-%.2X%.2X%.2X%.2X%.2X%.2X%.2X%.2X} "
                    "cannot be converted to a method\n",
                    QEB_GUID_ARGS(*t.m_Data.m_G));
      return E_FAIL;
    case kType_Undef:
    case kType_Xref:
      Spool::Report(kSpool_Failure,
                    "QebScript::Value::GetMethod : *** FAILURE ***\n\t...cannot convert from uninitialised type\n");
      return E_FAIL;
    default:
      QEB_ASSERT(false);
      return E_FAIL;
  }
}

HRESULT Value::GetXref(Value*& pOut) {
  // Looks at this cell's own kind without calling Target(), which would walk past the very
  // reference that is asked for. The pointer returned may be null.
  switch (m_Type) {
    case kType_Xref:
      pOut = m_Data.m_X;
      return S_OK;
    case kType_Bool:
    case kType_Text:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetXref : *** FAILURE ***\n\t...cannot convert '%s' to [xref]\n",
                    m_Type == kType_Text ? m_Data.m_T : (m_Data.m_U ? "true" : "false"));
      return E_FAIL;
    case kType_Uint:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetXref : *** FAILURE ***\n\t...cannot convert '%u' to [xref]\n",
                    m_Data.m_U);
      return E_FAIL;
    case kType_Sint:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetXref : *** FAILURE ***\n\t...cannot convert '%d' to [xref]\n",
                    m_Data.m_S);
      return E_FAIL;
    case kType_Float:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetXref : *** FAILURE ***\n\t...cannot convert '%f' to [xref]\n",
                    double(m_Data.m_F));
      return E_FAIL;
    case kType_Guid:
      Spool::Report(kSpool_Failure,
                    "QebScript::Value::GetXref : *** FAILURE ***\n\t...{%.8X-%.4X-%.4X-%.2X%.2X%.2X%.2X%.2X%.2X%.2X%.2X} "
                    "cannot be converted to [xref]\n",
                    QEB_GUID_ARGS(*m_Data.m_G));
      return E_FAIL;
    case kType_Trap:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetXref : *** FAILURE ***\n\t...cannot convert 'method' to [xref]\n");
      return E_FAIL;
    case kType_Undef:
      Spool::Report(kSpool_Failure, "QebScript::Value::GetXref : *** FAILURE ***\n\t...cannot convert from uninitialised type\n");
      return E_FAIL;
    default:
      QEB_ASSERT(false);
      return E_FAIL;
  }
}

uint32_t Value::GetBlockSize() const noexcept {
  // The static block's header holds 0, so it needs no special case. References are not followed.
  if (m_Type == kType_Text) return HeaderOf(m_Data.m_T)->uSize;
  if (m_Type == kType_Guid) return HeaderOf(m_Data.m_G)->uSize;
  return 0;
}

bool Value::UsesEmptyBlock() const noexcept {
  // Compares addresses, not contents: a one-byte text or a null GUID loaded by Read has a block of
  // its own and gives false.
  if (m_Type == kType_Text) return IsEmptyPayload(m_Data.m_T);
  if (m_Type == kType_Guid) return IsEmptyPayload(m_Data.m_G);
  return false;
}

uint32_t Value::GetBlockRefs() const noexcept {
  // Must come before the header is read, because other kinds have no block behind their payload.
  if (!Shares() || UsesEmptyBlock()) return 0;
  return HeaderOf(m_Type == kType_Text ? static_cast<const void*>(m_Data.m_T) : m_Data.m_G)->uRefs;
}

// ---------------------------------------------------------------------------
// Stream form
// ---------------------------------------------------------------------------

HRESULT Value::Write(StreamWriter& writer) const {
  // The kind of this cell goes out first, and Read uses it to choose the payload layout.
  // References are not followed.
  uint32_t uType = m_Type;
  HRESULT hr = writer.WriteScalar(&uType, 4);
  if (FAILED(hr)) return hr;
  switch (m_Type) {
    case kType_Undef:
      return hr;
    case kType_Bool: {
      uint8_t b = m_Data.m_U ? 1 : 0;
      return writer.WriteScalar(&b, 1);
    }
    case kType_Text: {
      // The count includes the NUL, so "on" is written as 3 and then three bytes. The shared empty
      // block gives 0 with no bytes after it, which Read maps back to the same block.
      uint32_t n = HeaderOf(m_Data.m_T)->uSize;
      hr = writer.WriteScalar(&n, 4);
      if (FAILED(hr) || n == 0) return hr;
      return writer.WriteBytes(m_Data.m_T, n);
    }
    case kType_Uint:
    case kType_Sint:
    case kType_Float: {
      // The three kinds share the same 32 bits of the union, so a float goes out as its bit
      // pattern.
      uint32_t u = m_Data.m_U;
      return writer.WriteScalar(&u, 4);
    }
    case kType_Guid: {
      const GUID& g = *m_Data.m_G;
      // The first three fields go through the scalar writer at their own widths and the last eight
      // bytes go out raw. Read takes them in the same order, so both must change together.
      uint32_t d1 = g.Data1;
      uint16_t d2 = g.Data2, d3 = g.Data3;
      if (FAILED(hr = writer.WriteScalar(&d1, 4))) return hr;
      if (FAILED(hr = writer.WriteScalar(&d2, 2))) return hr;
      if (FAILED(hr = writer.WriteScalar(&d3, 2))) return hr;
      return writer.WriteBytes(g.Data4, 8);
    }
    default:
      // Natives and references have no stream form.
      QEB_ASSERT(false);
      return E_FAIL;
  }
}

HRESULT Value::Read(StreamReader& reader) {
  // Released first, and the kind is set only once the payload has been read and checked, so each
  // failure below leaves the Value uninitialised.
  Release();
  uint32_t uType = 0;
  HRESULT hr = reader.ReadScalar(&uType, 4);
  if (FAILED(hr)) return hr;
  switch (uType) {
    case kType_Undef:
      return hr;
    case kType_Bool: {
      uint8_t b = 0;
      if (FAILED(hr = reader.ReadScalar(&b, 1))) return hr;
      // Any non-zero byte counts as true and is stored as 1.
      RawSetBool(b != 0);
      return hr;
    }
    case kType_Text: {
      uint32_t n = 0;
      if (FAILED(hr = reader.ReadScalar(&n, 4))) return hr;
      if (n == 0) {
        StoreText(nullptr, 0);
        return hr;
      }
      // The count comes from the stream, so it is limited before memory is allocated for it. The
      // limit of 1048576 bytes includes the NUL.
      if (n > kMaxStreamText) {
        Spool::Report(kSpool_Failure, "QebScript::Value::Read : *** FAILURE ***\n\t...text too long\n");
        return E_FAIL;
      }
      unsigned char* p = AllocBlock(n);
      hr = reader.ReadBytes(p, n);
      // Texts are used as C strings, so the last byte must be a NUL. n is at least 1 here, which
      // keeps the index valid, and the byte is looked at only if the read succeeded.
      if (FAILED(hr) || p[n - 1] != 0) {
        // The block does not belong to the cell yet, so it has to be dropped by hand.
        ReleaseBlock(p);
        if (SUCCEEDED(hr)) {
          Spool::Report(kSpool_Failure, "QebScript::Value::Read : *** FAILURE ***\n\t...text is not terminated\n");
          hr = E_FAIL;
        }
        return hr;
      }
      m_Type = kType_Text;
      m_Data.m_T = reinterpret_cast<char*>(p);
      return hr;
    }
    case kType_Uint:
    case kType_Sint: {
      uint32_t u = 0;
      if (FAILED(hr = reader.ReadScalar(&u, 4))) return hr;
      // The kind is kept from the stream; storing through m_U sets the same bits that m_S reads
      // for a signed integer.
      m_Type = uType;
      m_Data.m_U = u;
      return hr;
    }
    case kType_Float: {
      float f = 0.0f;
      if (FAILED(hr = reader.ReadScalar(&f, 4))) return hr;
      // Applies the same rule as SetFloat and GetFloat, so a stream cannot bring in a NaN or an
      // infinity.
      if (!std::isfinite(f)) {
        Spool::Report(kSpool_Failure, "QebScript::Value::Read : *** FAILURE ***\n\t...non-finite float\n");
        return E_FAIL;
      }
      m_Type = kType_Float;
      m_Data.m_F = f;
      return hr;
    }
    case kType_Guid: {
      uint32_t d1 = 0;
      uint16_t d2 = 0, d3 = 0;
      GUID g;
      if (FAILED(hr = reader.ReadScalar(&d1, 4))) return hr;
      if (FAILED(hr = reader.ReadScalar(&d2, 2))) return hr;
      if (FAILED(hr = reader.ReadScalar(&d3, 2))) return hr;
      if (FAILED(hr = reader.ReadBytes(g.Data4, 8))) return hr;
      g.Data1 = d1;
      g.Data2 = d2;
      g.Data3 = d3;
      // Always a block of its own, even for the null GUID.
      unsigned char* p = AllocBlock(16);
      std::memcpy(p, &g, 16);
      m_Type = kType_Guid;
      m_Data.m_G = reinterpret_cast<GUID*>(p);
      return hr;
    }
    default:
      // Method and reference kinds end up here too, since a pointer has no meaning in a stream.
      Spool::Report(kSpool_Failure, "QebScript::Value::Read : *** FAILURE ***\n\t...invalid value kind %u in stream\n",
                    uType);
      return E_FAIL;
  }
}

}  // namespace QebScript
