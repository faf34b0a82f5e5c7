/*
 * Wraps a symmetric key for a peer, unwraps it on the other side, and moves big numbers to and
 * from packet bytes. CheckPeerKey vets a public key, Seal builds and encrypts the block,
 * WriteNumber and ReadNumber carry numbers such as the result, and Open decrypts and checks it.
 * Words are taken apart and joined by shifts, so the layout does not depend on the machine's byte
 * order.
 */
#include "qeb/xnet/XCryptKeyTransport.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xnet/IXCryptHasher.h"
#include "qeb/xnet/IXCryptPriKey.h"
#include "qeb/xnet/IXCryptPubKey.h"
#include "qeb/xnet/IXCryptSymKey.h"
#include "qeb/xnet/QebSha256.h"

namespace {

constexpr uint32_t kKeySize = IXCryptSymKey::kKeySize;
constexpr uint32_t kDigestSize = IXCryptHasher::kDigestSize;

// Byte 5 is bits 8 to 15 of word 1, since 5 / 4 = 1 and 8 * (5 % 4) = 8.
uint8_t ByteOf(const uint32_t* pWords, uint32_t i) { return static_cast<uint8_t>(pWords[i / 4] >> (8 * (i % 4))); }

uint32_t LoadWord(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

}  // namespace

HRESULT XCryptKeyTransport::CheckPeerKey(IXCryptPubKey* pPeer) {
  if (!pPeer) return E_POINTER;
  XCryptNumber e, n, expected;
  pPeer->GetExponent(e);
  pPeer->GetModulus(n);
  if (FAILED(expected.SetValue(kPublicExponent)) || FAILED(e.IsValid()) || FAILED(n.IsValid())) return E_FAIL;
  if (e.Compare(expected) != 0) return E_FAIL;
  // 544 bits fill 17 words with the highest bit set, so a 17-word block topped by 0x40 is below
  // such a modulus.
  if ((n.GetWords()[0] & 1u) == 0 || n.GetBitCount() != kModulusBits) return E_FAIL;
  return 0;
}

HRESULT XCryptKeyTransport::Seal(IXCryptPubKey* pPeer, const uint8_t* pKey, XCryptNumber& c) {
  if (!pPeer || !pKey) return E_POINTER;
  XCryptNumber n;
  pPeer->GetModulus(n);
  if (FAILED(n.IsValid())) return E_FAIL;
  const uint32_t Length = n.GetLength();
  QEB_ASSERT(Length * sizeof(uint32_t) >= IXCryptSymKey::kKeySize + IXCryptHasher::kDigestSize + sizeof(uint32_t));
  // 32 key bytes, 32 digest bytes and one word for the top byte make 68 bytes, exactly the 17
  // words of a 544-bit modulus.
  if (Length * sizeof(uint32_t) < kKeySize + kDigestSize + sizeof(uint32_t)) return E_FAIL;
  XCryptNumber m;
  uint32_t* pWords = nullptr;
  if (FAILED(m.Allocate(Length, &pWords))) return E_FAIL;
  uint8_t block[kKeySize + kDigestSize];
  std::memcpy(block, pKey, kKeySize);
  QebSha256(pKey, kKeySize, block + kKeySize);
  std::memset(pWords, 0, Length * sizeof(uint32_t));
  for (uint32_t i = 0; i < sizeof(block); i += 4) pWords[i / 4] = LoadWord(block + i);
  // Makes the top word non-zero, so Trim cannot shorten m. Open relies on this when it demands the
  // full modulus length.
  pWords[Length - 1] |= uint32_t{kTopByte} << 24;
  std::memset(block, 0, sizeof(block));
  // RSA gives back a value only modulo n, so a block at or above n could not be recovered.
  if (FAILED(m.Trim()) || m.Compare(n) >= 0) return E_FAIL;
  return pPeer->Encrypt(m, c);
}

HRESULT XCryptKeyTransport::Open(IXCryptPriKey* pOwn, const XCryptNumber& c, uint8_t* pKey) {
  if (!pOwn || !pKey) return E_POINTER;
  XCryptNumber n, m;
  pOwn->GetModulus(n);
  if (FAILED(n.IsValid()) || FAILED(c.IsValid()) || c.Compare(n) >= 0) return E_FAIL;
  const uint32_t uLength = n.GetLength();
  if (uLength * sizeof(uint32_t) < kKeySize + kDigestSize + sizeof(uint32_t)) return E_FAIL;
  if (FAILED(pOwn->Decrypt(c, m)) || m.GetLength() != uLength) return E_FAIL;
  const uint32_t* pWords = m.GetWords();
  if (ByteOf(pWords, uLength * 4 - 1) != kTopByte) return E_FAIL;
  uint8_t block[kKeySize + kDigestSize];
  for (uint32_t i = 0; i < sizeof(block); ++i) block[i] = ByteOf(pWords, i);
  uint8_t digest[kDigestSize];
  QebSha256(block, kKeySize, digest);
  const bool bMatch = std::memcmp(digest, block + kKeySize, kDigestSize) == 0;
  if (bMatch) std::memcpy(pKey, block, kKeySize);
  std::memset(block, 0, sizeof(block));
  return bMatch ? 0 : E_FAIL;
}

HRESULT XCryptKeyTransport::ReadNumber(const uint8_t* pBytes, uint32_t uLeft, XCryptNumber& out,
                                       uint32_t* puUsed) {
  if (!pBytes || uLeft < 4) return E_FAIL;
  const uint32_t uCount = LoadWord(pBytes);
  // Dividing the bytes left avoids an overflow in 4 * uCount: uLeft = 12 allows (12 - 4) / 4 = 2
  // words. The check also comes before the allocation.
  if (uCount == 0 || uCount > XCryptNumber::kMaxReadWords || uCount > (uLeft - 4) / 4) return E_FAIL;
  XCryptNumber x;
  uint32_t* pWords = nullptr;
  if (FAILED(x.Allocate(uCount, &pWords))) return E_FAIL;
  for (uint32_t i = 0; i < uCount; ++i) pWords[i] = LoadWord(pBytes + 4 + 4 * i);
  if (FAILED(x.Trim())) return E_FAIL;
  out = std::move(x);
  // Counts the words in the packet, not those left after Trim, so the caller steps over leading
  // zero words too.
  if (puUsed) *puUsed = 4 + 4 * uCount;
  return 0;
}

HRESULT XCryptKeyTransport::WriteNumber(const XCryptNumber& x, uint8_t* pOut, uint32_t uRoom, uint32_t* puUsed) {
  if (!pOut || FAILED(x.IsValid())) return E_FAIL;
  const uint32_t uCount = x.GetLength();
  // The extra word is the count. 71 bytes hold 17 whole words, enough for a 16-word number but not
  // for a 17-word one.
  if (uRoom / 4 < uCount + 1) return E_FAIL;
  const auto Store = [](uint8_t* p, uint32_t w) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(w >> (8 * i));
  };
  Store(pOut, uCount);
  for (uint32_t i = 0; i < uCount; ++i) Store(pOut + 4 + 4 * i, x.GetWords()[i]);
  if (puUsed) *puUsed = 4 + 4 * uCount;
  return 0;
}
