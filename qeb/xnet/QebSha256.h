// SHA-256 (FIPS 180-4) and HMAC-SHA-256 (RFC 2104), in one call or in steps.
// States are plain values; no allocation.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kQebSha256DigestSize = 32;
inline constexpr size_t kQebSha256BlockSize = 64;

struct QebSha256State {
  uint32_t uHash[8];
  uint32_t uCountLow;   // bytes fed, low word (its carry goes into the high word)
  uint32_t uCountHigh;
  uint8_t block[kQebSha256BlockSize];
};

struct QebHmacSha256State {
  QebSha256State sha;
  uint8_t innerPad[kQebSha256BlockSize];
  uint8_t outerPad[kQebSha256BlockSize];
};

void QebSha256Init(QebSha256State* pState);
void QebSha256Update(QebSha256State* pState, const void* pBytes, size_t uLength);
void QebSha256Final(QebSha256State* pState, uint8_t digest[kQebSha256DigestSize]);
void QebSha256(const void* pBytes, size_t uLength, uint8_t digest[kQebSha256DigestSize]);

// A key longer than 64 bytes is replaced by its digest.
void QebHmacSha256Init(QebHmacSha256State* pState, const void* pKey, size_t uKeyLength);
// Starts a new message under the key already set.
void QebHmacSha256Reinit(QebHmacSha256State* pState);
void QebHmacSha256Update(QebHmacSha256State* pState, const void* pBytes, size_t uLength);
// Leaves the state ready for a new message under the same key.
void QebHmacSha256Final(QebHmacSha256State* pState, uint8_t mac[kQebSha256DigestSize]);
void QebHmacSha256(const void* pKey, size_t uKeyLength, const void* pMessage, size_t uMessageLength,
                   uint8_t mac[kQebSha256DigestSize]);
