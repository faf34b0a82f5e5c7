// The random byte generator: AES-256 encryptions of a 128-bit counter under
// a key that is derived again, by SHA-256 of the last key and 32 fresh bytes
// of entropy, before every 16 bytes handed out. Meant for key material, not
// bulk data: every 16 bytes cost two compressions and one key set-up.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xnet/IXCryptHasher.h"
#include "qeb/xnet/IXCryptRandom.h"
#include "qeb/xnet/IXCryptSymKey.h"

inline constexpr GUID CLSID_XCryptRandom = {
    0xFB9A303E, 0xBA81, 0x4376, {0x85, 0x67, 0x35, 0x86, 0x04, 0x00, 0xD0, 0xAE}};

class XCryptRandom : public QebObject<IXCryptRandom, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XCryptRandom)
  QEB_BEGIN_INTERFACE_MAP(XCryptRandom)
  QEB_INTERFACE_ENTRY(IID_IXCryptRandom, IXCryptRandom)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr uint32_t kStateSize = 32;
  static constexpr uint32_t kBlockSize = 16;
  static constexpr uint32_t kEntropyDraw = 32;

  XCryptRandom() = default;
  ~XCryptRandom() override;

  void SetEngines(IXCryptSymKey* pKey, IXCryptHasher* pHasher) override;
  HRESULT Generate(uint8_t* pOut, uint32_t uCount) override;

  // The entropy source of every generator (null restores the engine's
  // pool). Tests use it to make draws known or failing.
  using EntropySource = HRESULT (*)(void* pDest, uint32_t uCount);
  static void SetEntropySourceForTesting(EntropySource pfnSource);

 private:
  void Reseed(const uint8_t* pEntropy);

  QebPtr<IXCryptSymKey> m_pKey;
  QebPtr<IXCryptHasher> m_pHasher;
  uint8_t m_State[kStateSize] = {};
  int32_t m_iIndex = kBlockSize - 1;
  uint8_t m_Counter[kBlockSize] = {};
  uint8_t m_Block[kBlockSize] = {};
};

// A new generator by class id (one reference for the caller), or null when
// the class is not registered.
IXCryptRandom* QebCreateCryptRandom();
