/*
 * Turns integers into little-endian bytes and back by shifting, so the result does not depend on
 * the host's byte order. Each call makes one Write or Read of the full width on the derived stream
 * and passes on its failure.
 */
#include "qeb/qebplatform/QebPlatformStreamImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformStreamRealm, "QebPlatform::Stream", 33);

namespace QebPlatform {

bool StreamImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Stream || ObjectImpl::IsKindOf(eClassId);
}

bool StreamImpl::WriteUint16(uint16_t uValue) {
  // The low byte goes first: 0x1234 is written as 0x34, 0x12.
  const uint8_t bytes[2] = {static_cast<uint8_t>(uValue), static_cast<uint8_t>(uValue >> 8)};
  return Write(bytes, 2);
}

bool StreamImpl::WriteUint32(uint32_t uValue) {
  uint8_t bytes[4] = {};
  for (uint32_t i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(uValue >> (8 * i));
  return Write(bytes, 4);
}

bool StreamImpl::WriteUint64(uint64_t uValue) {
  uint8_t bytes[8] = {};
  for (uint32_t i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(uValue >> (8 * i));
  return Write(bytes, 8);
}

bool StreamImpl::ReadUint16(uint16_t& uValue) {
  uint8_t bytes[2] = {};
  // On failure the caller's value is left untouched.
  if (!Read(bytes, 2)) return false;
  uValue = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  return true;
}

bool StreamImpl::ReadUint32(uint32_t& uValue) {
  uint8_t bytes[4] = {};
  if (!Read(bytes, 4)) return false;
  uValue = 0;
  // Widened before the shift, since a byte of 0x80 or more moved up by 24 would not fit a signed
  // int.
  for (uint32_t i = 0; i < 4; ++i) uValue |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return true;
}

bool StreamImpl::ReadUint64(uint64_t& uValue) {
  uint8_t bytes[8] = {};
  if (!Read(bytes, 8)) return false;
  uValue = 0;
  // The 64-bit cast is needed because shifts reach 56.
  for (uint32_t i = 0; i < 8; ++i) uValue |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return true;
}

}  // namespace QebPlatform
