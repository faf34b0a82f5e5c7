/*
 * Unsigned big-number arithmetic for RSA on 32-bit words, least significant word first. Numbers
 * share reference-counted blocks, so a copy only raises a count, and a block nobody holds is wiped
 * and pooled for reuse. The arithmetic methods take their operands by value; this keeps the
 * operand words alive while the result is written, so a number may be both operand and result.
 * Trim then restores the form IsValid checks and the other methods build on: no leading zero word,
 * and a zero guard word behind the last one.
 */
#include "qeb/xnet/XCryptNumber.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebAssert.h"

namespace {

using Repr = XCryptNumber::Repr;

// One plain list for the whole process, without a lock of its own.
Repr* s_pFreeList = nullptr;

// Reuses a pooled block of exactly the right size or allocates a new one. One word more than asked
// is reserved for the guard, so n = 17 looks for m_Malloc 18. The words are zero either way,
// because ReleaseRepr wipes a block before pooling it.
Repr* NewRepr(uint32_t n) {
  const uint32_t uMalloc = n + 1;
  for (Repr** pp = &s_pFreeList; *pp != nullptr; pp = &(*pp)->m_pNextFree) {
    if ((*pp)->m_Malloc != uMalloc) continue;
    Repr* p = *pp;
    *pp = p->m_pNextFree;
    p->m_pNextFree = nullptr;
    p->m_Refs = 1;
    p->m_Length = n;
    p->m_Data[n] = 0;
    return p;
  }
  void* pMemory = ::operator new(sizeof(Repr) + sizeof(uint32_t) * uMalloc, std::nothrow);
  if (!pMemory) return nullptr;
  Repr* p = static_cast<Repr*>(pMemory);
  p->m_Refs = 1;
  // The words follow the header in the same allocation, so a single delete in FreePool frees both.
  p->m_Data = reinterpret_cast<uint32_t*>(p + 1);
  p->m_Length = n;
  p->m_Malloc = uMalloc;
  p->m_pNextFree = nullptr;
  std::memset(p->m_Data, 0, sizeof(uint32_t) * uMalloc);
  return p;
}

// Returns the block to the pool rather than to the system; FreePool does the actual delete.
void ReleaseRepr(Repr* p) {
  QEB_ASSERT(p->m_Refs > 0);
  if (--p->m_Refs > 0) return;
  // No key material stays behind in the pool.
  std::memset(p->m_Data, 0, sizeof(uint32_t) * p->m_Malloc);
  p->m_pNextFree = s_pFreeList;
  s_pFreeList = p;
}

// Word scratch of the division: on the stack for every size RSA uses.
class Scratch {
 public:
  explicit Scratch(uint32_t n) {
    if (n > m_Local.size()) m_Heap.resize(n);
    m_p = n > m_Local.size() ? m_Heap.data() : m_Local.data();
    m_n = n;
    std::memset(m_p, 0, sizeof(uint32_t) * n);
  }
  ~Scratch() { std::memset(m_p, 0, sizeof(uint32_t) * m_n); }
  // A copied m_p would still point into the other object's m_Local.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  uint32_t* Get() { return m_p; }

 private:
  // 160 words hold 5120 bits; a longer request goes to m_Heap.
  std::array<uint32_t, 160> m_Local;
  std::vector<uint32_t> m_Heap;
  uint32_t* m_p;
  uint32_t m_n;
};

// q (m - n + 1 words) and r (n words) of u (m words) by v (n words, top word
// non-zero, m >= n): long division with normalised divisor, each quotient
// word estimated from the top two remainder words and corrected.
void DivideWords(const uint32_t* u, uint32_t m, const uint32_t* v, uint32_t n, uint32_t* q, uint32_t* r) {
  // The general path reads v[n - 2], so a one-word divisor is handled here. uRem stays below v[0],
  // which keeps each quotient digit within one word.
  if (n == 1) {
    uint64_t uRem = 0;
    for (uint32_t j = m; j-- > 0;) {
      const uint64_t uNum = (uRem << 32) | u[j];
      q[j] = static_cast<uint32_t>(uNum / v[0]);
      uRem = uNum % v[0];
    }
    r[0] = static_cast<uint32_t>(uRem);
    return;
  }
  // Shifts both operands until the divisor's top bit is set, as the estimate is only close enough
  // then. A top word of 0x00010000 gives s = 15. The quotient is unaffected, and the remainder is
  // shifted back at the end.
  const int s = std::countl_zero(v[n - 1]);
  // The dividend needs one more word for the bits shifted out of its top.
  Scratch vnBuffer(n), unBuffer(m + 1);
  uint32_t* vn = vnBuffer.Get();
  uint32_t* un = unBuffer.Get();
  for (uint32_t i = n - 1; i > 0; --i)
    vn[i] = (v[i] << s) | (s ? static_cast<uint32_t>(uint64_t{v[i - 1]} >> (32 - s)) : 0);
  vn[0] = v[0] << s;
  un[m] = s ? static_cast<uint32_t>(uint64_t{u[m - 1]} >> (32 - s)) : 0;
  for (uint32_t i = m - 1; i > 0; --i)
    un[i] = (u[i] << s) | (s ? static_cast<uint32_t>(uint64_t{u[i - 1]} >> (32 - s)) : 0);
  un[0] = u[0] << s;
  constexpr uint64_t kBase = uint64_t{1} << 32;
  // Yields one quotient word per round from the top down; un[j] to un[j + n] hold the partial
  // remainder.
  for (uint32_t j = m - n + 1; j-- > 0;) {
    const uint64_t uNum = (uint64_t{un[j + n]} << 32) | un[j + n - 1];
    uint64_t qhat = uNum / vn[n - 1];
    uint64_t rhat = uNum % vn[n - 1];
    // Refines the estimate with the divisor's second word, after which it is exact or one too
    // large. Testing qhat >= kBase first keeps the product within 64 bits, and the break keeps
    // rhat << 32 from overflowing.
    while (qhat >= kBase || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
      --qhat;
      rhat += vn[n - 1];
      if (rhat >= kBase) break;
    }
    int64_t t = 0;
    uint64_t k = 0;
    for (uint32_t i = 0; i < n; ++i) {
      const uint64_t p = qhat * vn[i];
      t = static_cast<int64_t>(un[i + j]) - static_cast<int64_t>(k) - static_cast<int64_t>(p & 0xFFFFFFFFu);
      un[i + j] = static_cast<uint32_t>(t);
      // An underflow makes t >> 32 negative, so subtracting it adds the borrow to the product's
      // high word.
      k = (p >> 32) - static_cast<uint64_t>(t >> 32);
    }
    t = static_cast<int64_t>(un[j + n]) - static_cast<int64_t>(k);
    un[j + n] = static_cast<uint32_t>(t);
    q[j] = static_cast<uint32_t>(qhat);
    if (t < 0) {
      // The estimate was one too large: add the divisor back once.
      --q[j];
      uint64_t c = 0;
      for (uint32_t i = 0; i < n; ++i) {
        const uint64_t uSum = uint64_t{un[i + j]} + vn[i] + c;
        un[i + j] = static_cast<uint32_t>(uSum);
        c = uSum >> 32;
      }
      // The carry cancels the borrow left by the subtraction, so what overflows the word is
      // dropped on purpose.
      un[j + n] = static_cast<uint32_t>(un[j + n] + c);
    }
  }
  for (uint32_t i = 0; i < n - 1; ++i)
    r[i] = (un[i] >> s) | (s ? static_cast<uint32_t>(uint64_t{un[i + 1]} << (32 - s)) : 0);
  // The remainder is below the divisor, so un[n] is 0 and has no bits to pass down.
  r[n - 1] = un[n - 1] >> s;
}

// a mod w for one word w > 0.
uint32_t ModWord(const uint32_t* a, uint32_t n, uint32_t w) {
  uint64_t uRem = 0;
  // uRem stays below w, so the joined value fits 64 bits.
  for (uint32_t j = n; j-- > 0;) uRem = ((uRem << 32) | a[j]) % w;
  return static_cast<uint32_t>(uRem);
}

// Relies on trimmed input, where zero is a single word of 0.
bool IsZero(const XCryptNumber& x) { return x.GetLength() == 1 && x.GetWords()[0] == 0; }

}  // namespace

XCryptNumber::XCryptNumber(const XCryptNumber& other) : m_Repr(other.m_Repr) {
  if (m_Repr) ++m_Repr->m_Refs;
}

XCryptNumber& XCryptNumber::operator=(const XCryptNumber& other) {
  // Raised before Drop, so that assigning a number to itself cannot wipe and pool its only block.
  if (other.m_Repr) ++other.m_Repr->m_Refs;
  Drop();
  m_Repr = other.m_Repr;
  return *this;
}

XCryptNumber& XCryptNumber::operator=(XCryptNumber&& other) noexcept {
  if (this != &other) {
    Drop();
    m_Repr = other.m_Repr;
    // The source is left without a block and fails IsValid until it is given a new value.
    other.m_Repr = nullptr;
  }
  return *this;
}

XCryptNumber::~XCryptNumber() { Drop(); }

void XCryptNumber::Drop() {
  if (m_Repr) ReleaseRepr(m_Repr);
  m_Repr = nullptr;
}

void XCryptNumber::Swap(XCryptNumber& other) noexcept { std::swap(m_Repr, other.m_Repr); }

HRESULT XCryptNumber::Allocate(uint32_t n, uint32_t** ppWords) {
  // The cap of 2^24 words keeps n + 1 and the byte count, about 64 MB, far from overflowing.
  if (n == 0 || n > (1u << 24)) return E_FAIL;
  Repr* p = NewRepr(n);
  if (!p) return E_FAIL;
  // The old block goes only once the new one exists, so a failed allocation leaves the number
  // unchanged.
  Drop();
  m_Repr = p;
  if (ppWords) *ppWords = p->m_Data;
  return 0;
}

// Writes in place only if no other number shares the block and it is large enough. An operand that
// is a copy of this number raises the count to 2 and so forces a new block. The first n words may
// hold old values; the caller has to set each of them.
uint32_t* XCryptNumber::Prepare(uint32_t n) {
  if (m_Repr && m_Repr->m_Refs == 1 && m_Repr->m_Malloc >= n + 1) {
    m_Repr->m_Length = n;
    // Clears the guard word and whatever a longer earlier value left behind it.
    std::memset(m_Repr->m_Data + n, 0, sizeof(uint32_t) * (m_Repr->m_Malloc - n));
    return m_Repr->m_Data;
  }
  uint32_t* pWords = nullptr;
  return SUCCEEDED(Allocate(n, &pWords)) ? pWords : nullptr;
}

// Drops leading zero words, so {5, 0, 0} shrinks to length 1, while zero itself keeps one word. A
// dropped word is 0 and thus serves as the new guard.
HRESULT XCryptNumber::Trim() {
  if (!m_Repr) return E_FAIL;
  while (m_Repr->m_Length > 1 && m_Repr->m_Data[m_Repr->m_Length - 1] == 0) --m_Repr->m_Length;
  return IsValid();
}

HRESULT XCryptNumber::IsValid() const {
  // The length must stay below m_Malloc, or there would be no room for the guard word.
  if (!m_Repr || m_Repr->m_Refs <= 0 || m_Repr->m_Length == 0 || m_Repr->m_Length >= m_Repr->m_Malloc)
    return E_FAIL;
  if (m_Repr->m_Data[m_Repr->m_Length] != 0) return E_FAIL;
  if (m_Repr->m_Length > 1 && m_Repr->m_Data[m_Repr->m_Length - 1] == 0) return E_FAIL;
  return 0;
}

HRESULT XCryptNumber::SetValue(uint32_t v) {
  uint32_t* p = Prepare(1);
  if (!p) return E_FAIL;
  p[0] = v;
  return Trim();
}

HRESULT XCryptNumber::SetPowerOfTwo(uint32_t k) {
  const uint32_t n = k / 32 + 1;
  uint32_t* p = Prepare(n);
  if (!p) return E_FAIL;
  std::memset(p, 0, sizeof(uint32_t) * n);
  // k = 40 needs 40 / 32 + 1 = 2 words and sets bit 40 % 32 = 8 of the second.
  p[n - 1] = 1u << (k % 32);
  return Trim();
}

int32_t XCryptNumber::Compare(const XCryptNumber& b) const {
  const uint32_t la = GetLength(), lb = b.GetLength();
  // Length alone decides here, which holds only because trimmed numbers have no leading zero
  // words.
  if (la != lb) return la < lb ? -1 : 1;
  for (uint32_t i = la; i-- > 0;) {
    const uint32_t x = m_Repr->m_Data[i], y = b.m_Repr->m_Data[i];
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

uint32_t XCryptNumber::GetBitCount() const {
  if (FAILED(IsValid())) return 0;
  const uint32_t uTop = m_Repr->m_Data[m_Repr->m_Length - 1];
  // Three words with a top word of 5 give 2 * 32 + 3 = 67 bits. Zero has 0 bits, the same answer
  // as for an invalid number.
  return (m_Repr->m_Length - 1) * 32 + static_cast<uint32_t>(std::bit_width(uTop));
}

void XCryptNumber::GetData(const uint32_t** ppWords, uint32_t* puLength) const {
  if (ppWords) *ppWords = GetWords();
  if (puLength) *puLength = GetLength();
}

HRESULT XCryptNumber::Add(XCryptNumber a, XCryptNumber b) {
  if (FAILED(a.IsValid()) || FAILED(b.IsValid())) return E_FAIL;
  // The loop runs over a's words, so a has to be the longer one. The sum may need one word more
  // than that, for the last carry.
  if (a.GetLength() < b.GetLength()) a.Swap(b);
  const uint32_t la = a.GetLength(), lb = b.GetLength();
  uint32_t* r = Prepare(la + 1);
  if (!r) return E_FAIL;
  const uint32_t* x = a.GetWords();
  const uint32_t* y = b.GetWords();
  uint64_t c = 0;
  for (uint32_t i = 0; i < la; ++i) {
    c += uint64_t{x[i]} + (i < lb ? y[i] : 0);
    r[i] = static_cast<uint32_t>(c);
    c >>= 32;
  }
  r[la] = static_cast<uint32_t>(c);
  return Trim();
}

HRESULT XCryptNumber::Subtract(XCryptNumber a, XCryptNumber b) {
  if (FAILED(a.IsValid()) || FAILED(b.IsValid())) return E_FAIL;
  // Values have no sign, so a negative result is refused. Passing this test also means b is no
  // longer than a and the final borrow is 0.
  if (a.Compare(b) < 0) return E_FAIL;
  const uint32_t la = a.GetLength(), lb = b.GetLength();
  uint32_t* r = Prepare(la);
  if (!r) return E_FAIL;
  const uint32_t* x = a.GetWords();
  const uint32_t* y = b.GetWords();
  uint32_t uBorrow = 0;
  for (uint32_t i = 0; i < la; ++i) {
    const uint64_t d = uint64_t{x[i]} - (i < lb ? y[i] : 0) - uBorrow;
    r[i] = static_cast<uint32_t>(d);
    // A difference below zero wraps and sets bit 63: 3 - 5 stores 0xFFFFFFFE and borrows 1 from
    // the next word.
    uBorrow = static_cast<uint32_t>(d >> 63);
  }
  const uint32_t Borrow = uBorrow;
  QEB_ASSERT(Borrow == 0);
  return Trim();
}

HRESULT XCryptNumber::Multiply(XCryptNumber a, XCryptNumber b) {
  if (FAILED(a.IsValid()) || FAILED(b.IsValid())) return E_FAIL;
  const uint32_t la = a.GetLength(), lb = b.GetLength();
  uint32_t* r = Prepare(la + lb);
  if (!r) return E_FAIL;
  // The rows below add into r, and a block reused by Prepare may still hold old words.
  std::memset(r, 0, sizeof(uint32_t) * (la + lb));
  const uint32_t* x = a.GetWords();
  const uint32_t* y = b.GetWords();
  for (uint32_t i = 0; i < la; ++i) {
    uint64_t c = 0;
    const uint64_t xi = x[i];
    for (uint32_t j = 0; j < lb; ++j) {
      // Cannot overflow: (2^32 - 1)^2 plus two further words of 2^32 - 1 is exactly 2^64 - 1.
      c += xi * y[j] + r[i + j];
      r[i + j] = static_cast<uint32_t>(c);
      c >>= 32;
    }
    r[i + lb] = static_cast<uint32_t>(c);
  }
  return Trim();
}

// Leaves the quotient in this number. remainder must be a different object, because it is assigned
// last and would replace the quotient.
HRESULT XCryptNumber::DivMod(XCryptNumber& remainder, XCryptNumber a, XCryptNumber b) {
  if (FAILED(a.IsValid()) || FAILED(b.IsValid()) || IsZero(b)) return E_FAIL;
  // Also guarantees DivideWords a dividend with at least as many words as the divisor.
  if (a.Compare(b) < 0) {
    if (FAILED(SetValue(0))) return E_FAIL;
    remainder = a;
    return 0;
  }
  const uint32_t la = a.GetLength(), lb = b.GetLength();
  XCryptNumber q, r;
  uint32_t* pq = nullptr;
  uint32_t* pr = nullptr;
  // Dividing 5 words by 3 gives at most 5 - 3 + 1 = 3 quotient words and 3 remainder words.
  if (FAILED(q.Allocate(la - lb + 1, &pq)) || FAILED(r.Allocate(lb, &pr))) return E_FAIL;
  DivideWords(a.GetWords(), la, b.GetWords(), lb, pq, pr);
  if (FAILED(q.Trim()) || FAILED(r.Trim())) return E_FAIL;
  *this = std::move(q);
  remainder = std::move(r);
  return 0;
}

HRESULT XCryptNumber::Divide(XCryptNumber a, XCryptNumber b) {
  XCryptNumber r;
  return DivMod(r, std::move(a), std::move(b));
}

HRESULT XCryptNumber::Mod(XCryptNumber a, XCryptNumber b) {
  XCryptNumber q;
  XCryptNumber r;
  const HRESULT hr = q.DivMod(r, std::move(a), std::move(b));
  if (FAILED(hr)) return hr;
  *this = std::move(r);
  return 0;
}

HRESULT XCryptNumber::ModMul(XCryptNumber a, XCryptNumber b, XCryptNumber m) {
  XCryptNumber p;
  const HRESULT hr = p.Multiply(std::move(a), std::move(b));
  if (FAILED(hr)) return hr;
  return Mod(std::move(p), std::move(m));
}

// Reads e two bits at a time from the top; each step squares r twice, then multiplies by the power
// for those bits. For e = 13, binary 11 01, r goes from 1 to base^3, then to (base^3)^4 * base =
// base^13.
HRESULT XCryptNumber::ModExp(XCryptNumber base, XCryptNumber e, XCryptNumber m) {
  if (FAILED(base.IsValid()) || FAILED(e.IsValid()) || FAILED(m.IsValid()) || IsZero(m)) return E_FAIL;
  XCryptNumber one;
  if (FAILED(one.SetValue(1))) return E_FAIL;
  // Goes through Mod so that a modulus of 1 gives 0, not 1.
  if (IsZero(e)) return Mod(one, m);
  // t[i] is base^i modulo m. t[0] stays empty because a window of 0 skips the multiplication, and
  // t[1] may be unreduced since ModMul reduces the product.
  XCryptNumber t[4];
  t[1] = base;
  if (FAILED(t[2].ModMul(base, base, m)) || FAILED(t[3].ModMul(t[2], base, m))) return E_FAIL;
  XCryptNumber r;
  uint32_t* pr = nullptr;
  if (FAILED(r.Allocate(m.GetLength(), &pr))) return E_FAIL;
  std::memset(pr, 0, sizeof(uint32_t) * m.GetLength());
  pr[0] = 1;
  if (FAILED(r.Trim())) return E_FAIL;
  const uint32_t* pe = e.GetWords();
  const uint32_t uTop = e.GetLength() - 1;
  for (uint32_t i = e.GetLength(); i-- > 0;) {
    const uint32_t Ci = pe[i];
    int iShift = 30;
    // Skips leading zero pairs in the top word, where squaring would only turn 1 into 1. In lower
    // words zero pairs count and must be squared through.
    if (i == uTop) {
      QEB_ASSERT(Ci != 0);
      while (iShift > 0 && ((Ci >> iShift) & 3u) == 0) iShift -= 2;
    }
    for (; iShift >= 0; iShift -= 2) {
      const uint32_t uWindow = (Ci >> iShift) & 3u;
      if (FAILED(r.ModMul(r, r, m)) || FAILED(r.ModMul(r, r, m))) return E_FAIL;
      if (uWindow != 0 && FAILED(r.ModMul(r, t[uWindow], m))) return E_FAIL;
    }
  }
  *this = std::move(r);
  return 0;
}

HRESULT XCryptNumber::Gcd(XCryptNumber a, XCryptNumber b) {
  if (FAILED(a.IsValid()) || FAILED(b.IsValid())) return E_FAIL;
  // Euclid's algorithm: 12 and 18 become (18, 12), (12, 6) and (6, 0), which gives 6. If b starts
  // as 0, the result is a.
  while (!IsZero(b)) {
    XCryptNumber r;
    if (FAILED(r.Mod(a, b))) return E_FAIL;
    a = std::move(b);
    b = std::move(r);
  }
  *this = std::move(a);
  return 0;
}

HRESULT XCryptNumber::ModInverse(XCryptNumber a, XCryptNumber m) {
  if (FAILED(a.IsValid()) || FAILED(m.IsValid()) || IsZero(m)) return E_FAIL;
  // Extended Euclid on (m, a mod m), the coefficients of a as magnitude and
  // sign.
  XCryptNumber r0 = m, r1;
  if (FAILED(r1.Mod(a, m))) return E_FAIL;
  XCryptNumber t0, t1;
  bool bNeg0 = false, bNeg1 = false;
  if (FAILED(t0.SetValue(0)) || FAILED(t1.SetValue(1))) return E_FAIL;
  // In each round r0 equals t0 * a and r1 equals t1 * a modulo m, signs included. For a = 3 and m
  // = 7 the remainders run 7, 3, 1, 0 and the coefficients 0, 1, -2, so the loop ends with r0 = 1
  // and t0 = -2, and the result is 7 - 2 = 5.
  while (!IsZero(r1)) {
    XCryptNumber q, r2, p, t2;
    if (FAILED(q.DivMod(r2, r0, r1)) || FAILED(p.Multiply(q, t1))) return E_FAIL;
    bool bNeg2 = bNeg0;
    // Forms t0 - q * t1. Unlike signs add the magnitudes and keep t0's sign; like signs take the
    // smaller from the larger, and the sign flips when p is the larger.
    if (bNeg0 != bNeg1) {
      if (FAILED(t2.Add(t0, p))) return E_FAIL;
    } else if (t0.Compare(p) >= 0) {
      if (FAILED(t2.Subtract(t0, p))) return E_FAIL;
    } else {
      if (FAILED(t2.Subtract(p, t0))) return E_FAIL;
      bNeg2 = !bNeg0;
    }
    r0 = std::move(r1);
    r1 = std::move(r2);
    t0 = std::move(t1);
    bNeg0 = bNeg1;
    t1 = std::move(t2);
    bNeg1 = bNeg2;
  }
  XCryptNumber one;
  if (FAILED(one.SetValue(1))) return E_FAIL;
  if (r0.Compare(one) != 0) return E_FAIL;  // a and m share a factor: no inverse
  XCryptNumber t;
  if (FAILED(t.Mod(t0, m))) return E_FAIL;
  // A negative coefficient is brought into range as m - t. Zero is left alone, as m - 0 would not
  // be reduced.
  if (bNeg0 && !IsZero(t)) return Subtract(m, t);
  *this = std::move(t);
  return 0;
}

HRESULT XCryptNumber::ShiftLeft(XCryptNumber a, uint32_t k) {
  // Shifts within one word only, by 0 to 31 bits.
  if (FAILED(a.IsValid()) || k >= 32) return E_FAIL;
  const uint32_t la = a.GetLength();
  uint32_t* r = Prepare(la + 1);
  if (!r) return E_FAIL;
  const uint32_t* x = a.GetWords();
  // The extra top word takes the bits pushed out of the highest one; Trim removes it when it is 0.
  r[la] = k ? static_cast<uint32_t>(uint64_t{x[la - 1]} >> (32 - k)) : 0;
  for (uint32_t i = la - 1; i > 0; --i)
    r[i] = (x[i] << k) | (k ? static_cast<uint32_t>(uint64_t{x[i - 1]} >> (32 - k)) : 0);
  r[0] = x[0] << k;
  return Trim();
}

HRESULT XCryptNumber::ShiftRight(XCryptNumber a, uint32_t k) {
  if (FAILED(a.IsValid()) || k >= 32) return E_FAIL;
  const uint32_t la = a.GetLength();
  uint32_t* r = Prepare(la);
  if (!r) return E_FAIL;
  const uint32_t* x = a.GetWords();
  for (uint32_t i = 0; i + 1 < la; ++i)
    r[i] = (x[i] >> k) | (k ? static_cast<uint32_t>(uint64_t{x[i + 1]} << (32 - k)) : 0);
  // Nothing lies above the top word, so zeros move in. Bits pushed out at the bottom are lost: 13
  // shifted by 2 gives 3.
  r[la - 1] = x[la - 1] >> k;
  return Trim();
}

HRESULT XCryptNumber::IsProbablePrime(bool* pbPrime) const {
  if (!pbPrime) return E_POINTER;
  *pbPrime = false;
  if (FAILED(IsValid())) return E_FAIL;
  // Cheap trial division first, which also stops some composites the power test would pass, such
  // as 341 = 11 * 31.
  for (const uint32_t uDivisor : {3u, 5u, 7u, 11u, 13u})
    if (ModWord(GetWords(), GetLength(), uDivisor) == 0) return 0;
  XCryptNumber two, power;
  if (FAILED(two.SetValue(2))) return E_FAIL;
  // Fermat test to base 2: a prime n leaves 2^n mod n = 2, as 17 does with 131072 mod 17 = 2. Some
  // composites pass as well, hence only probable.
  const HRESULT hr = power.ModExp(two, *this, *this);
  if (FAILED(hr)) return hr;
  *pbPrime = power.Compare(two) == 0;
  return 0;
}

HRESULT XCryptNumber::Read(IXSequentialStream* pStream) {
  if (!pStream) return E_POINTER;
  const auto ReadWord = [pStream](uint32_t* pWord) -> HRESULT {
    uint8_t bytes[4];
    uint32_t uRead = 0;
    const HRESULT hr = pStream->Read(bytes, sizeof(bytes), &uRead);
    if (FAILED(hr)) return hr;
    // A short read fails even if the stream reports success.
    if (uRead != sizeof(bytes)) return E_FAIL;
    *pWord = uint32_t{bytes[0]} | (uint32_t{bytes[1]} << 8) | (uint32_t{bytes[2]} << 16) |
             (uint32_t{bytes[3]} << 24);
    return 0;
  };
  uint32_t uCount = 0;
  HRESULT hr = ReadWord(&uCount);
  if (FAILED(hr)) return hr;
  // Checked before the allocation, so the stream cannot demand an arbitrary amount of memory.
  if (uCount == 0 || uCount > kMaxReadWords) return E_FAIL;
  // Filled apart from this number, so a stream that ends midway leaves the old value in place.
  XCryptNumber x;
  uint32_t* pWords = nullptr;
  if (FAILED(x.Allocate(uCount, &pWords))) return E_FAIL;
  for (uint32_t i = 0; i < uCount; ++i) {
    hr = ReadWord(&pWords[i]);
    if (FAILED(hr)) return hr;
  }
  if (FAILED(x.Trim())) return E_FAIL;
  *this = std::move(x);
  return 0;
}

HRESULT XCryptNumber::Write(IXSequentialStream* pStream) const {
  if (!pStream) return E_POINTER;
  if (FAILED(IsValid())) return E_FAIL;
  const auto WriteWord = [pStream](uint32_t uWord) -> HRESULT {
    const uint8_t bytes[4] = {static_cast<uint8_t>(uWord), static_cast<uint8_t>(uWord >> 8),
                              static_cast<uint8_t>(uWord >> 16), static_cast<uint8_t>(uWord >> 24)};
    uint32_t uWritten = 0;
    const HRESULT hr = pStream->Write(bytes, sizeof(bytes), &uWritten);
    if (FAILED(hr)) return hr;
    return uWritten == sizeof(bytes) ? 0 : E_FAIL;
  };
  // The word count goes first, then the words, lowest byte first: the value 1 is written as 01 00
  // 00 00 01 00 00 00. After a failure the words already written stay in the stream.
  HRESULT hr = WriteWord(GetLength());
  for (uint32_t i = 0; i < GetLength() && SUCCEEDED(hr); ++i) hr = WriteWord(GetWords()[i]);
  return hr;
}

// Deletes pooled blocks only. Those still held by numbers are untouched and join the pool when
// released.
void XCryptNumber::FreePool() {
  while (s_pFreeList) {
    Repr* p = s_pFreeList;
    s_pFreeList = p->m_pNextFree;
    ::operator delete(p);
  }
}

uint32_t XCryptNumber::GetPoolCountForTesting() {
  uint32_t n = 0;
  for (Repr* p = s_pFreeList; p; p = p->m_pNextFree) ++n;
  return n;
}
