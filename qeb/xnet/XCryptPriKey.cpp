/*
 * Makes RSA keys and performs the private operation. Generate connects a random generator to its
 * cipher and hasher, draws two primes through DrawPrime and RandomPrime, and derives the numbers
 * that let Sign work modulo each prime instead of modulo their product. Write and Read pass those
 * numbers through Fields, then the public key object.
 */
#include "qeb/xnet/XCryptPriKey.h"

#include <vector>

#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XCryptPriKeyInfo = {
    "XCryptPriKey", 0, sizeof(XCryptPriKey), &CLSID_XCryptPriKey, &g_XCryptUnit, 0, 0, 0, nullptr, nullptr};
QebClass XCryptPriKey::c_class(&s_XCryptPriKeyInfo, &XCryptPriKey::c_class, &QebCreateTracked<XCryptPriKey>,
                               kCategoryObject, nullptr);

namespace {

// lo = 2^(k-1) + 2^(k-2) and hi = 2^k - 1: every number between has its two
// top bits set.
HRESULT PrimeRange(uint32_t k, XCryptNumber& lo, XCryptNumber& hi) {
  // k must be at least 2, because k - 2 is unsigned. For k = 8 the range is 128 + 64 = 192 to 256
  // - 1 = 255.
  XCryptNumber a, b, one;
  if (FAILED(a.SetPowerOfTwo(k - 1)) || FAILED(b.SetPowerOfTwo(k - 2)) || FAILED(lo.Add(a, b))) return E_FAIL;
  if (FAILED(a.SetPowerOfTwo(k)) || FAILED(one.SetValue(1)) || FAILED(hi.Subtract(a, one))) return E_FAIL;
  return 0;
}

// A prime of k bits whose p - 1 is prime to e.
HRESULT DrawPrime(uint32_t k, const XCryptNumber& e, IXCryptRandom* pRandom, XCryptNumber& out) {
  XCryptNumber lo, hi, one;
  if (FAILED(PrimeRange(k, lo, hi)) || FAILED(one.SetValue(1))) return E_FAIL;
  for (;;) {
    HRESULT hr = XCryptPriKey::RandomPrime(out, lo, hi, 2, pRandom);
    if (FAILED(hr)) return hr;
    XCryptNumber pm1, g;
    if (FAILED(pm1.Subtract(out, one)) || FAILED(g.Gcd(pm1, e))) return E_FAIL;
    // The public exponent has an inverse modulo (p - 1)(q - 1) only if it shares no factor with
    // either part, so a prime that fails here is dropped and another drawn.
    if (g.Compare(one) == 0) return 0;
  }
}

}  // namespace

HRESULT XCryptPriKey::RandomPrime(XCryptNumber& out, const XCryptNumber& lo, const XCryptNumber& hi,
                                  uint32_t uStep, IXCryptRandom* pRandom) {
  if (!pRandom || uStep == 0 || FAILED(lo.IsValid()) || FAILED(hi.IsValid())) return E_FAIL;
  XCryptNumber r, step, one, span;
  uint32_t* pWords = nullptr;
  if (FAILED(r.Allocate(hi.GetLength(), &pWords))) return E_FAIL;
  HRESULT hr = pRandom->Generate(reinterpret_cast<uint8_t*>(pWords), hi.GetLength() * 4);
  if (FAILED(hr)) return hr;
  // The top random words may be zero, so Trim has to run before r is used as an operand.
  if (FAILED(r.Trim()) || FAILED(step.SetValue(uStep)) || FAILED(one.SetValue(1))) return E_FAIL;
  // The added one counts both ends of the range. A hi below lo fails in Subtract.
  if (FAILED(span.Subtract(hi, lo)) || FAILED(span.Add(span, one))) return E_FAIL;
  XCryptNumber rem;
  // Moves the start to one above a multiple of step, which is an odd number for step 2. With lo =
  // 192, hi = 255 and a raw draw of 1000, span is 64, 1000 mod 64 is 40, 40 + 192 is 232, and the
  // start becomes 233.
  if (FAILED(r.Mod(r, span)) || FAILED(r.Add(r, lo)) || FAILED(rem.Mod(r, step)) || FAILED(r.Subtract(r, rem)) ||
      FAILED(r.Add(r, one)))
    return E_FAIL;
  if (r.Compare(lo) < 0 && FAILED(r.Add(r, step))) return E_FAIL;
  if (r.Compare(hi) > 0 && FAILED(r.Subtract(r, step))) return E_FAIL;
  for (;;) {
    // A candidate past hi is never taken, even a prime one: it would have
    // more bits than the range promises.
    if (r.Compare(hi) > 0) return E_FAIL;
    bool bPrime = false;
    hr = r.IsProbablePrime(&bPrime);
    if (FAILED(hr)) return hr;
    if (bPrime) break;
    if (FAILED(r.Add(r, step))) return E_FAIL;
  }
  out = std::move(r);
  return 0;
}

HRESULT XCryptPriKey::Generate(uint32_t uBits) {
  if (uBits < 8) return E_FAIL;
  QebPtr<IXCryptSymKey> pKey;
  QebPtr<IXCryptHasher> pHasher;
  QebPtr<IXCryptRandom> pRandom;
  pKey.Attach(QebCreateCryptSymKey());
  pHasher.Attach(QebCreateCryptHasher());
  pRandom.Attach(QebCreateCryptRandom());
  if (!pKey || !pHasher || !pRandom) return E_FAIL;
  pRandom->SetEngines(pKey.Get(), pHasher.Get());

  XCryptNumber e, p, q, one;
  if (FAILED(e.SetValue(kPublicExponent)) || FAILED(one.SetValue(1))) return E_FAIL;
  // For 1025 bits the primes get 513 and 512. Each is at least 3/4 of its power of two, so the
  // product is at least 9/16 of 2^uBits and is not a bit short.
  const uint32_t k1 = (uBits + 1) / 2;
  const uint32_t k2 = uBits - k1;
  HRESULT hr = DrawPrime(k1, e, pRandom.Get(), p);
  if (FAILED(hr)) return hr;
  hr = DrawPrime(k2, e, pRandom.Get(), q);
  if (FAILED(hr)) return hr;
  if (p.Compare(q) == 0) return E_FAIL;
  if (p.Compare(q) < 0) p.Swap(q);

  XCryptNumber n, qInv, pm1, qm1, phi, d, dP, dQ;
  if (FAILED(n.Multiply(p, q)) || FAILED(qInv.ModInverse(q, p)) || FAILED(pm1.Subtract(p, one)) ||
      FAILED(qm1.Subtract(q, one)) || FAILED(phi.Multiply(pm1, qm1)) || FAILED(d.ModInverse(e, phi)) ||
      FAILED(dP.Mod(d, pm1)) || FAILED(dQ.Mod(d, qm1)))
    return E_FAIL;
  QebPtr<IXCryptPubKey> pPublic;
  pPublic.Attach(QebCreateCryptPubKey());
  if (!pPublic) return E_FAIL;
  // Set needs n before the move below empties it. The members change only after the steps that can
  // fail, so a failed call leaves the earlier key in place.
  pPublic->Set(e, n);
  m_D = std::move(d);
  m_N = std::move(n);
  m_P = std::move(p);
  m_Q = std::move(q);
  m_DP = std::move(dP);
  m_DQ = std::move(dQ);
  m_QInv = std::move(qInv);
  m_pPublic = pPublic;
  XCryptNumber::FreePool();
  return 0;
}

// Joins two half-size powers, m1 modulo p and m2 modulo q, as m2 + q * h with h = (m1 - m2) * qInv
// mod p. That sum is below p * q, so it needs no final reduction.
HRESULT XCryptPriKey::Sign(XCryptNumber c, XCryptNumber& out) {
  XCryptNumber cp, cq, m1, m2, h, t;
  if (FAILED(cp.Mod(c, m_P)) || FAILED(cq.Mod(c, m_Q)) || FAILED(m1.ModExp(cp, m_DP, m_P)) ||
      FAILED(m2.ModExp(cq, m_DQ, m_Q)))
    return E_FAIL;
  if (m1.Compare(m2) >= 0) {
    if (FAILED(h.Subtract(m1, m2))) return E_FAIL;
  } else {
    // Numbers are unsigned, so a negative difference becomes p - (m2 - m1). With p = 11, q = 5,
    // qInv = 9, m1 = 2 and m2 = 4, h is 9, then 81 mod 11 = 4, and the result is 4 + 4 * 5 = 24,
    // which is 2 mod 11 and 4 mod 5.
    if (FAILED(t.Subtract(m2, m1)) || FAILED(t.Mod(t, m_P)) || FAILED(h.Subtract(m_P, t))) return E_FAIL;
  }
  if (FAILED(h.ModMul(h, m_QInv, m_P)) || FAILED(t.Multiply(h, m_Q)) || FAILED(t.Add(m2, t))) return E_FAIL;
  out = std::move(t);
  return 0;
}

// This order is the stream layout that Write and Read share, so changing it makes stored keys
// unreadable.
XCryptNumber* XCryptPriKey::Fields(uint32_t i) {
  XCryptNumber* const fields[] = {&m_D, &m_N, &m_P, &m_Q, &m_DP, &m_DQ, &m_QInv};
  return i < 7 ? fields[i] : nullptr;
}

HRESULT XCryptPriKey::Write(IXSequentialStream* pStream) {
  if (!m_pPublic) return E_FAIL;
  for (uint32_t i = 0; i < 7; ++i) {
    const HRESULT hr = Fields(i)->Write(pStream);
    if (FAILED(hr)) return hr;
  }
  return m_pPublic->Write(pStream);
}

HRESULT XCryptPriKey::Read(IXSequentialStream* pStream) {
  QebPtr<IXCryptPubKey> pPublic;
  pPublic.Attach(QebCreateCryptPubKey());
  if (!pPublic) return E_FAIL;
  m_pPublic = pPublic;
  for (uint32_t i = 0; i < 7; ++i) {
    const HRESULT hr = Fields(i)->Read(pStream);
    if (FAILED(hr)) return hr;
  }
  return m_pPublic->Read(pStream);
}

IXCryptPriKey* QebCreateCryptPriKey() {
  return QebCreateObjectWithInterface<IXCryptPriKey>(CLSID_XCryptPriKey, IID_IXCryptPriKey);
}
