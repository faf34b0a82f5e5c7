// AES-256 (FIPS-197) as an engine object: table-driven rounds over 32-bit
// words, both key schedules computed once per key. No state besides the key:
// the counter-mode calls take their start offset as an argument, so one key
// may be used by several threads at once as long as nobody changes it.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebObject.h"
#include "qeb/xnet/IXCryptSymKey.h"

inline constexpr GUID CLSID_XCryptSymKey = {
    0x9A2B6498, 0xD611, 0x4AC3, {0xA4, 0x1D, 0xAC, 0x92, 0x10, 0x5A, 0x8B, 0x47}};

class XCryptSymKey : public QebObject<IXCryptSymKey, QEB::OnHeap> {
  QEB_DECLARE_CLASS(XCryptSymKey)
  QEB_BEGIN_INTERFACE_MAP(XCryptSymKey)
  QEB_INTERFACE_ENTRY(IID_IXCryptSymKey, IXCryptSymKey)
  QEB_END_INTERFACE_MAP()

 public:
  static constexpr int kRounds = 14;
  static constexpr int kScheduleWords = 4 * (kRounds + 1);

  XCryptSymKey() = default;
  ~XCryptSymKey() override = default;

  void SetKey(const uint8_t* pKey) override;
  const uint8_t* GetKey() override { return m_Key; }
  void Encrypt(uint64_t uOffset, const uint8_t* pIn, uint8_t* pOut, uint32_t uSize) override;
  void EncryptBlock(const uint8_t* pIn, uint8_t* pOut) override;
  void Decrypt(uint64_t uOffset, const uint8_t* pIn, uint8_t* pOut, uint32_t uSize) override;
  void DecryptBlock(const uint8_t* pIn, uint8_t* pOut) override;
  HRESULT Write(IXSequentialStream* pStream) override;
  HRESULT Read(IXSequentialStream* pStream) override;

 private:
  void BuildSchedules();

  uint8_t m_Key[kKeySize] = {};
  uint32_t m_EncSchedule[kScheduleWords] = {};
  uint32_t m_DecSchedule[kScheduleWords] = {};
};

// A new key object by class id (one reference for the caller), or null when
// the class is not registered.
IXCryptSymKey* QebCreateCryptSymKey();
