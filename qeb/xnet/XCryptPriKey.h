// The RSA private key as an engine object: generation with exponent 65537
// from two probable primes whose two top bits are set (so the modulus has
// exactly the bits asked for), and the private operation through the
// Chinese remainder theorem.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/IXCryptPriKey.h"
#include "qeb/xnet/IXCryptPubKey.h"

class IXCryptRandom;

inline constexpr GUID CLSID_XCryptPriKey = {
    0x9A4B805F, 0xBFBA, 0x4BC8, {0xAF, 0xE3, 0x5C, 0x37, 0x3A, 0x74, 0x62, 0x22}};

class XCryptPriKey : public QebObject<IXCryptPriKey, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XCryptPriKey)
  QEB_BEGIN_INTERFACE_MAP(XCryptPriKey)
  QEB_INTERFACE_ENTRY(IID_IXCryptPriKey, IXCryptPriKey)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kPublicExponent = 65537;

  XCryptPriKey() = default;
  ~XCryptPriKey() override = default;

  HRESULT Generate(uint32_t uBits) override;
  IXCryptPubKey* GetPublicKey() override { return m_pPublic.Get(); }
  XCryptNumber& GetModulus(XCryptNumber& out) override { return out = m_N; }
  HRESULT Sign(XCryptNumber c, XCryptNumber& out) override;
  HRESULT Decrypt(XCryptNumber c, XCryptNumber& out) override { return Sign(std::move(c), out); }
  HRESULT Write(IXSequentialStream* pStream) override;
  HRESULT Read(IXSequentialStream* pStream) override;

  // The first prime and the second (p is the larger), for checks.
  const XCryptNumber& GetFirstPrime() const { return m_P; }
  const XCryptNumber& GetSecondPrime() const { return m_Q; }

  // A probable prime in [lo, hi] on the grid of step from a random start
  // drawn from the generator; E_FAIL when the search passes hi.
  static HRESULT RandomPrime(XCryptNumber& out, const XCryptNumber& lo, const XCryptNumber& hi, uint32_t uStep,
                             IXCryptRandom* pRandom);

 private:
  XCryptNumber* Fields(uint32_t i);

  XCryptNumber m_D;
  XCryptNumber m_N;
  XCryptNumber m_P;
  XCryptNumber m_Q;
  XCryptNumber m_DP;
  XCryptNumber m_DQ;
  XCryptNumber m_QInv;
  QebPtr<IXCryptPubKey> m_pPublic;
};

// A new private key by class id (one reference for the caller), or null when
// the class is not registered.
IXCryptPriKey* QebCreateCryptPriKey();
