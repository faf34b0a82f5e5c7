// The key exchange's part of a peer's sync from outside: a public key (the
// exponent and the modulus as word counts and words) and an enciphered send
// key. The peer's key is taken only when it passes the check, and then a
// send key sealed under it must be a number below its modulus; the send
// key is opened under a fixed own key and must fail unless it carries the
// layout. Word counts never reach past the input.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XCryptHasher.h"
#include "qeb/xnet/XCryptKeyTransport.h"
#include "qeb/xnet/XCryptPriKey.h"
#include "qeb/xnet/XCryptPubKey.h"
#include "qeb/xnet/XCryptRandom.h"
#include "qeb/xnet/XCryptSymKey.h"

namespace {

// A fixed draw, so that every run has the same own key.
HRESULT CountingEntropy(void* pDest, uint32_t uCount) {
  static uint8_t s_uNext = 0;
  auto* p = static_cast<uint8_t*>(pDest);
  for (uint32_t i = 0; i < uCount; ++i) p[i] = s_uNext++;
  return 0;
}

XCryptPriKey* OwnKey() {
  static XCryptPriKey* s_pKey = [] {
    for (QebClass* p : {&XCryptSymKey::c_class, &XCryptHasher::c_class, &XCryptRandom::c_class,
                        &XCryptPubKey::c_class, &XCryptPriKey::c_class})
      Qebmo::GetInstance()->RegisterClass(p);
    XCryptRandom::SetEntropySourceForTesting(&CountingEntropy);
    auto* pKey = new XCryptPriKey;
    pKey->AddRef();
    if (FAILED(pKey->Generate(XCryptKeyTransport::kModulusBits))) std::abort();
    return pKey;
  }();
  return s_pKey;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  XCryptPriKey* pOwn = OwnKey();
  const uint32_t uLeft = uSize > 4096 ? 4096 : static_cast<uint32_t>(uSize);
  uint32_t uAt = 0, uUsed = 0;
  XCryptNumber e, n, c;
  if (FAILED(XCryptKeyTransport::ReadNumber(pData, uLeft, e, &uUsed))) return 0;
  if (uUsed > uLeft) std::abort();
  uAt += uUsed;
  if (FAILED(XCryptKeyTransport::ReadNumber(pData + uAt, uLeft - uAt, n, &uUsed))) return 0;
  if (uAt + uUsed > uLeft) std::abort();
  uAt += uUsed;
  QebPtr<XCryptPubKey> pPeer = new XCryptPubKey;
  pPeer->Set(e, n);
  if (SUCCEEDED(XCryptKeyTransport::CheckPeerKey(pPeer.Get()))) {
    if (n.GetBitCount() != XCryptKeyTransport::kModulusBits || (n.GetWords()[0] & 1u) == 0) std::abort();
    static const uint8_t kKey[32] = {1, 2, 3};
    XCryptNumber sealed;
    if (FAILED(XCryptKeyTransport::Seal(pPeer.Get(), kKey, sealed)) || sealed.Compare(n) >= 0) std::abort();
  }
  if (FAILED(XCryptKeyTransport::ReadNumber(pData + uAt, uLeft - uAt, c, &uUsed))) return 0;
  uint8_t key[32];
  std::memset(key, 0xEE, sizeof(key));
  if (FAILED(XCryptKeyTransport::Open(pOwn, c, key))) {
    for (const uint8_t b : key)
      if (b != 0xEE) std::abort();  // a refused block writes nothing
  }
  return 0;
}
