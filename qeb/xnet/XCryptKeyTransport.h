// The key exchange of the peer sockets: a peer's public key is taken only
// with exponent 65537 and an odd modulus of 544 bits; a 32-byte send key
// travels as one RSA block (no other padding) under the peer's public key,
// laid out least significant byte first as the key, its SHA-256 digest,
// zeros, and 0x40 in the top byte. The receiver refuses a block that is
// not below its modulus or whose top byte or digest do not match.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xnet/XCryptNumber.h"

class IXCryptPriKey;
class IXCryptPubKey;

class XCryptKeyTransport {
 public:
  static constexpr uint32_t kModulusBits = 544;
  static constexpr uint32_t kPublicExponent = 65537;
  static constexpr uint8_t kTopByte = 0x40;

  // 0 when the peer's key has exponent 65537 and an odd 544-bit modulus.
  static HRESULT CheckPeerKey(IXCryptPubKey* pPeer);
  // c = the layout of the 32 key bytes under the peer's public key.
  static HRESULT Seal(IXCryptPubKey* pPeer, const uint8_t* pKey, XCryptNumber& c);
  // The 32 key bytes out of c under the own private key; E_FAIL, with
  // nothing written, for a block that fails any check.
  static HRESULT Open(IXCryptPriKey* pOwn, const XCryptNumber& c, uint8_t* pKey);
  // A number in stream form from a packet's bytes: the word count is taken
  // only up to XCryptNumber::kMaxReadWords and the bytes that are left.
  // The bytes used go to *puUsed.
  static HRESULT ReadNumber(const uint8_t* pBytes, uint32_t uLeft, XCryptNumber& out, uint32_t* puUsed);
  // The stream form into a buffer; E_FAIL when it does not fit.
  static HRESULT WriteNumber(const XCryptNumber& x, uint8_t* pOut, uint32_t uRoom, uint32_t* puUsed);
};
