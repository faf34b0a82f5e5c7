// The SHA-256 object: a message fed in any number of pieces, its digest at
// the end; the object is ready for the next message after every digest.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class QebClass;

inline constexpr GUID IID_IXCryptHasher = {
    0x8E84EE20, 0xCCB5, 0x4FD7, {0xBC, 0x1D, 0x24, 0xA5, 0x5E, 0xA7, 0x82, 0x14}};

class IXCryptHasher : public IXUnknown {
 public:
  static constexpr uint32_t kDigestSize = 32;

  // Starts a new, empty message.
  virtual void Reset() = 0;
  // Adds bytes to the message; a length of 0 does nothing.
  virtual void Update(const void* pBytes, uint32_t uLength) = 0;
  // Reset, Update and Final in one call.
  virtual void Hash(const void* pBytes, uint32_t uLength, uint8_t* pDigest) = 0;
  // Writes the 32-byte digest of the message and starts a new one.
  virtual void Final(uint8_t* pDigest) = 0;
  virtual QebClass* GetClass() = 0;
};
