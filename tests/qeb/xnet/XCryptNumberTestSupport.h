// Numbers of the crypto tests: from and to hexadecimal text and Crypto++'s
// Integer, which the tests use as the reference arithmetic.
#pragma once

#include <cryptopp/integer.h>

#include <string>

#include "qeb/xnet/XCryptNumber.h"

namespace xcrypttest {

inline XCryptNumber FromInteger(const CryptoPP::Integer& x) {
  const size_t uWords = std::max<size_t>(1, (x.ByteCount() + 3) / 4);
  XCryptNumber n;
  uint32_t* pWords = nullptr;
  if (FAILED(n.Allocate(static_cast<uint32_t>(uWords), &pWords))) return n;
  for (size_t i = 0; i < uWords; ++i) {
    uint32_t w = 0;
    for (size_t b = 0; b < 4; ++b) w |= uint32_t{x.GetByte(4 * i + b)} << (8 * b);
    pWords[i] = w;
  }
  n.Trim();
  return n;
}

inline CryptoPP::Integer ToInteger(const XCryptNumber& n) {
  CryptoPP::Integer x;
  for (uint32_t i = n.GetLength(); i-- > 0;) x = (x << 32) + CryptoPP::Integer(static_cast<CryptoPP::word>(n.GetWords()[i]));
  return x;
}

// Hexadecimal digits, most significant first ("0x" optional).
inline XCryptNumber FromHex(const std::string& hex) {
  return FromInteger(CryptoPP::Integer((hex.rfind("0x", 0) == 0 ? hex : "0x" + hex).c_str()));
}

inline XCryptNumber FromValue(uint32_t v) {
  XCryptNumber n;
  n.SetValue(v);
  return n;
}

}  // namespace xcrypttest
