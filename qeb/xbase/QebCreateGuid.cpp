/*
 * Draws 16 random bytes and writes the caller's GUID only once they are complete.
 */
#include "qeb/xbase/QebCreateGuid.h"

#include "sys/base/SysRandom.h"

HRESULT QebCreateGuid(GUID* pGuid) {
  if (pGuid == nullptr) return E_POINTER;
  uint8_t bytes[16];
  if (!sys::FillRandomBytes(bytes, sizeof(bytes))) return E_FAIL;
  // Version 4 (random), RFC 4122 variant.
  bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40);
  // 0xFF becomes 0xBF and 0x00 becomes 0x80.
  bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
  *pGuid = sys::GuidFromBytes(bytes);
  return S_OK;
}
