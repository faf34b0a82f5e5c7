// An RSA public key: exponent and modulus.
#pragma once

#include "qeb/xbase/QebDefs.h"
#include "qeb/xnet/XCryptNumber.h"

class IXSequentialStream;
class QebClass;

inline constexpr GUID IID_IXCryptPubKey = {
    0x150F9F9F, 0x226B, 0x42E5, {0xB0, 0x39, 0x59, 0x8B, 0x15, 0x4C, 0x03, 0x8A}};

class IXCryptPubKey : public IXUnknown {
 public:
  virtual void Set(XCryptNumber exponent, XCryptNumber modulus) = 0;
  // Copies sharing the key's representations.
  virtual XCryptNumber& GetExponent(XCryptNumber& out) = 0;
  virtual XCryptNumber& GetModulus(XCryptNumber& out) = 0;
  // out = x^e mod n; the exponentiation's result.
  virtual HRESULT Encrypt(XCryptNumber x, XCryptNumber& out) = 0;
  virtual HRESULT Verify(XCryptNumber x, XCryptNumber& out) = 0;
  // Exponent then modulus, each in the number's stream form.
  virtual HRESULT Write(IXSequentialStream* pStream) = 0;
  virtual HRESULT Read(IXSequentialStream* pStream) = 0;
  virtual QebClass* GetClass() = 0;
};
