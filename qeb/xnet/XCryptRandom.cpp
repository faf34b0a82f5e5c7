/*
 * Produces random bytes by encrypting a running counter under a key that Reseed keeps replacing.
 * SetEngines must supply the cipher and the hasher before Generate will work, and the state,
 * counter and current block carry over from one call to the next.
 */
#include "qeb/xnet/XCryptRandom.h"

#include <cstring>

#include "qeb/stream/QebEntropy.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xnet/XNetUnit.h"

static const QebClassInfo s_XCryptRandomInfo = {
    "XCryptRandom", 0, sizeof(XCryptRandom), &CLSID_XCryptRandom, &g_XCryptUnit, 0, 0, 0, nullptr, nullptr};
QebClass XCryptRandom::c_class(&s_XCryptRandomInfo, &XCryptRandom::c_class, &QebCreateTracked<XCryptRandom>,
                               kCategoryObject, nullptr);

namespace {

XCryptRandom::EntropySource s_pfnEntropySource = nullptr;

HRESULT DrawEntropy(uint8_t* pDest) {
  if (s_pfnEntropySource) return s_pfnEntropySource(pDest, XCryptRandom::kEntropyDraw);
  return QebGetEntropyBytes(pDest, XCryptRandom::kEntropyDraw);
}

}  // namespace

void XCryptRandom::SetEntropySourceForTesting(EntropySource pfnSource) { s_pfnEntropySource = pfnSource; }

XCryptRandom::~XCryptRandom() {
  std::memset(m_State, 0, sizeof(m_State));
  std::memset(m_Block, 0, sizeof(m_Block));
}

void XCryptRandom::SetEngines(IXCryptSymKey* pKey, IXCryptHasher* pHasher) {
  m_pKey = pKey;
  m_pHasher = pHasher;
}

void XCryptRandom::Reseed(const uint8_t* pEntropy) {
  // The old state is hashed together with the new entropy, so the next key depends on all earlier
  // draws as well as this one.
  m_pHasher->Update(m_State, kStateSize);
  m_pHasher->Update(pEntropy, kEntropyDraw);
  m_pHasher->Final(m_State);
  m_pKey->SetKey(m_State);
  // Marks the block as used up, so the next byte comes from a fresh encryption under the new key.
  m_iIndex = kBlockSize - 1;
}

HRESULT XCryptRandom::Generate(uint8_t* pOut, uint32_t uCount) {
  if (!m_pKey || !m_pHasher) return E_FAIL;
  uint8_t entropy[kEntropyDraw];
  if (SUCCEEDED(DrawEntropy(entropy))) Reseed(entropy);
  for (uint32_t uLeft = uCount; uLeft > 0; --uLeft) {
    // Counts down from the end: for 20 bytes, 4 are handed out first, then uLeft is 16 and a
    // reseed precedes the remaining 16.
    if (uLeft % kBlockSize == 0) {
      const HRESULT hr = DrawEntropy(entropy);
      if (FAILED(hr)) {
        std::memset(entropy, 0, sizeof(entropy));
        return hr;
      }
      Reseed(entropy);
    }
    if (++m_iIndex == static_cast<int32_t>(kBlockSize)) {
      // Adds one with carry, lowest byte first: FF 00 becomes 00 01. Reseeding does not reset the
      // counter.
      for (uint32_t i = 0; i < kBlockSize && ++m_Counter[i] == 0; ++i) {
      }
      m_pKey->EncryptBlock(m_Counter, m_Block);
      m_iIndex = 0;
    }
    *pOut++ = m_Block[m_iIndex];
  }
  std::memset(entropy, 0, sizeof(entropy));
  return 0;
}

IXCryptRandom* QebCreateCryptRandom() {
  return QebCreateObjectWithInterface<IXCryptRandom>(CLSID_XCryptRandom, IID_IXCryptRandom);
}
