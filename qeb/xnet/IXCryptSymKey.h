// The symmetric cipher object: AES with a 256-bit key, one block at a time
// or as a counter-mode transform of byte runs of any length.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class IXSequentialStream;
class QebClass;

inline constexpr GUID IID_IXCryptSymKey = {
    0x7D02AEAB, 0x4B38, 0x4BA0, {0xB2, 0x3E, 0xBE, 0x2C, 0x88, 0xB7, 0x1B, 0x3E}};

class IXCryptSymKey : public IXUnknown {
 public:
  static constexpr uint32_t kKeySize = 32;

  // Copies exactly 32 key bytes and rebuilds both schedules.
  virtual void SetKey(const uint8_t* pKey) = 0;
  virtual const uint8_t* GetKey() = 0;
  // Counter mode from the byte offset uOffset: the counter block is the
  // 64-bit offset (little-endian) and eight zero bytes. In and out may be
  // the same buffer.
  virtual void Encrypt(uint64_t uOffset, const uint8_t* pIn, uint8_t* pOut, uint32_t uSize) = 0;
  virtual void EncryptBlock(const uint8_t* pIn, uint8_t* pOut) = 0;
  // The same computation as Encrypt (counter mode is its own inverse).
  virtual void Decrypt(uint64_t uOffset, const uint8_t* pIn, uint8_t* pOut, uint32_t uSize) = 0;
  virtual void DecryptBlock(const uint8_t* pIn, uint8_t* pOut) = 0;
  // The 32 key bytes in one stream Write; the stream's result.
  virtual HRESULT Write(IXSequentialStream* pStream) = 0;
  // 32 bytes in one stream Read into the key; the schedules are rebuilt
  // only when the read succeeds.
  virtual HRESULT Read(IXSequentialStream* pStream) = 0;
  virtual QebClass* GetClass() = 0;
};
