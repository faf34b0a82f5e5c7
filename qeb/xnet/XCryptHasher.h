// SHA-256 (FIPS 180-4) as an engine object over the engine's one SHA-256
// (QebSha256): the state is the eight hash words, the length hashed so far
// and the not yet compressed tail of the message.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xnet/IXCryptHasher.h"
#include "qeb/xnet/QebSha256.h"

inline constexpr GUID CLSID_XCryptHasher = {
    0xDB3FBC73, 0x068C, 0x4B9D, {0xA9, 0xDC, 0xE5, 0x22, 0xA3, 0x1B, 0x62, 0x6E}};

class XCryptHasher : public QebObject<IXCryptHasher, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XCryptHasher)
  QEB_BEGIN_INTERFACE_MAP(XCryptHasher)
  QEB_INTERFACE_ENTRY(IID_IXCryptHasher, IXCryptHasher)
  QEB_END_INTERFACE_MAP()

 public:
  XCryptHasher() { QebSha256Init(&m_State); }
  ~XCryptHasher() override = default;

  void Reset() override { QebSha256Init(&m_State); }
  void Update(const void* pBytes, uint32_t uLength) override;
  void Hash(const void* pBytes, uint32_t uLength, uint8_t* pDigest) override;
  void Final(uint8_t* pDigest) override;

 private:
  QebSha256State m_State;
};

// A new hasher by class id (one reference for the caller), or null when the
// class is not registered.
IXCryptHasher* QebCreateCryptHasher();
