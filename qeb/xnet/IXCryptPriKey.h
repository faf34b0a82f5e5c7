// An RSA private key with its primes and CRT parts, and its public key.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xnet/XCryptNumber.h"

class IXCryptPubKey;
class IXSequentialStream;
class QebClass;

inline constexpr GUID IID_IXCryptPriKey = {
    0xCB54291C, 0x8190, 0x4956, {0xB1, 0x88, 0x2F, 0x62, 0x0B, 0xED, 0x5F, 0xF6}};

class IXCryptPriKey : public IXUnknown {
 public:
  // A new key pair with exponent 65537 and a modulus of exactly uBits bits.
  virtual HRESULT Generate(uint32_t uBits) = 0;
  // The key's public half, without a new reference (null while empty).
  virtual IXCryptPubKey* GetPublicKey() = 0;
  virtual XCryptNumber& GetModulus(XCryptNumber& out) = 0;
  // out = c^d mod n through the two primes.
  virtual HRESULT Sign(XCryptNumber c, XCryptNumber& out) = 0;
  virtual HRESULT Decrypt(XCryptNumber c, XCryptNumber& out) = 0;
  // d, n, p, q, d mod (p - 1), d mod (q - 1), q^-1 mod p, then the public key.
  virtual HRESULT Write(IXSequentialStream* pStream) = 0;
  virtual HRESULT Read(IXSequentialStream* pStream) = 0;
  virtual QebClass* GetClass() = 0;
};
