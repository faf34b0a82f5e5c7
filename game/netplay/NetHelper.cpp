#include "game/netplay/NetHelper.h"

#include <cstring>

#include "game/netplay/Platform.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XRandom.h"

namespace {

constexpr uint8_t kNetHelperTrue = 0x33;
constexpr uint8_t kNetHelperFalse = 0x55;

bool NetHelperHasRoom(const uint8_t* pPos, const uint8_t* pEnd, uint64_t uBytes) {
  return pPos != nullptr && pEnd != nullptr && pPos <= pEnd && static_cast<uint64_t>(pEnd - pPos) >= uBytes;
}

template <typename T>
uint8_t* NetHelperWriteLE(uint8_t* pPos, const uint8_t* pEnd, T value) {
  if (!NetHelperHasRoom(pPos, pEnd, sizeof(T))) return nullptr;
  for (size_t i = 0; i < sizeof(T); ++i) pPos[i] = static_cast<uint8_t>(value >> (8 * i));
  return pPos + sizeof(T);
}

template <typename T>
const uint8_t* NetHelperReadLE(const uint8_t* pPos, const uint8_t* pEnd, T& value) {
  if (!NetHelperHasRoom(pPos, pEnd, sizeof(T))) return nullptr;
  T v = 0;
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(pPos[i]) << (8 * i);
  value = v;
  return pPos + sizeof(T);
}

}  // namespace

uint16_t NetHelper::UnitToUint16(float fUnit) {
  const float fScaled = fUnit * 65535.0f;
  // Converting NaN or a value outside the integer range is undefined: those
  // take the same 65535 as every other result out of range.
  if (!(fScaled > -1.0f) || fScaled >= 65535.0f) return 65535;
  return static_cast<uint16_t>(static_cast<int32_t>(fScaled));
}

float NetHelper::Uint16ToUnit(uint16_t uValue) { return static_cast<float>(uValue) / 65535.0f; }

uint16_t NetHelper::TruncateToUint16(float fValue) {
  if (fValue != fValue) return 0;
  // Below 2^63 the 64-bit truncation is exact; floats at or above it are
  // multiples of 2^40, whose low 16 bits are 0 (so are the infinities').
  constexpr float kLimit = 9223372036854775808.0f;
  if (fValue >= kLimit || fValue <= -kLimit) return 0;
  return static_cast<uint16_t>(static_cast<uint64_t>(static_cast<int64_t>(fValue)) & 0xFFFFu);
}

uint8_t* NetHelper::WriteUint32(uint8_t* pPos, const uint8_t* pEnd, uint32_t uValue) {
  return NetHelperWriteLE(pPos, pEnd, uValue);
}

uint8_t* NetHelper::WriteUint64(uint8_t* pPos, const uint8_t* pEnd, uint64_t uValue) {
  return NetHelperWriteLE(pPos, pEnd, uValue);
}

uint8_t* NetHelper::WriteByte(uint8_t* pPos, const uint8_t* pEnd, uint8_t uValue) {
  if (!NetHelperHasRoom(pPos, pEnd, 1)) return nullptr;
  *pPos = uValue;
  return pPos + 1;
}

uint8_t* NetHelper::WriteBool(uint8_t* pPos, const uint8_t* pEnd, bool bValue) {
  return WriteByte(pPos, pEnd, bValue ? kNetHelperTrue : kNetHelperFalse);
}

uint8_t* NetHelper::WriteString(uint8_t* pPos, const uint8_t* pEnd, const char* pszText) {
  const char* psz = pszText != nullptr ? pszText : "";
  const uint64_t uLength = std::strlen(psz);
  if (!NetHelperHasRoom(pPos, pEnd, uLength + 1)) return nullptr;
  std::memcpy(pPos, psz, uLength + 1);
  return pPos + uLength + 1;
}

uint8_t* NetHelper::WriteBlock(uint8_t* pPos, const uint8_t* pEnd, const void* pData, uint32_t uSize,
                               uint32_t uMax) {
  const uint32_t uCopy = (pData == nullptr) ? 0 : (uSize < uMax ? uSize : uMax);
  if (!NetHelperHasRoom(pPos, pEnd, 4ull + uCopy)) return nullptr;
  pPos = WriteUint32(pPos, pEnd, uCopy);
  if (uCopy != 0) std::memcpy(pPos, pData, uCopy);
  return pPos + uCopy;
}

const uint8_t* NetHelper::ReadUint32(const uint8_t* pPos, const uint8_t* pEnd, uint32_t& uValue) {
  return NetHelperReadLE(pPos, pEnd, uValue);
}

const uint8_t* NetHelper::ReadUint64(const uint8_t* pPos, const uint8_t* pEnd, uint64_t& uValue) {
  return NetHelperReadLE(pPos, pEnd, uValue);
}

const uint8_t* NetHelper::ReadByte(const uint8_t* pPos, const uint8_t* pEnd, uint8_t& uValue) {
  if (!NetHelperHasRoom(pPos, pEnd, 1)) return nullptr;
  uValue = *pPos;
  return pPos + 1;
}

const uint8_t* NetHelper::ReadBool(const uint8_t* pPos, const uint8_t* pEnd, bool& bValue) {
  uint8_t uByte = 0;
  const uint8_t* pNext = ReadByte(pPos, pEnd, uByte);
  if (pNext == nullptr) return nullptr;
  if (uByte == kNetHelperTrue) {
    bValue = true;
  } else if (uByte == kNetHelperFalse) {
    bValue = false;
  } else {
    QEB_ASSERT(false);
  }
  return pNext;
}

const uint8_t* NetHelper::ReadString(const uint8_t* pPos, const uint8_t* pEnd, char* pszOut,
                                     uint32_t uCapacity) {
  if (!NetHelperHasRoom(pPos, pEnd, 1) || pszOut == nullptr || uCapacity == 0) return nullptr;
  const void* pZero = std::memchr(pPos, 0, static_cast<size_t>(pEnd - pPos));
  if (pZero == nullptr) return nullptr;
  const uint32_t uLength = static_cast<uint32_t>(static_cast<const uint8_t*>(pZero) - pPos);
  const uint32_t uCopy = uLength < uCapacity - 1 ? uLength : uCapacity - 1;
  std::memcpy(pszOut, pPos, uCopy);
  pszOut[uCopy] = '\0';
  return pPos + uLength + 1;
}

const uint8_t* NetHelper::ReadBlock(const uint8_t* pPos, const uint8_t* pEnd, void* pOut, uint32_t uCapacity,
                                    uint32_t& uSize) {
  uint32_t uLength = 0;
  const uint8_t* pData = ReadUint32(pPos, pEnd, uLength);
  if (pData == nullptr || !NetHelperHasRoom(pData, pEnd, uLength)) return nullptr;
  const uint32_t uCopy = (pOut == nullptr) ? 0 : (uLength < uCapacity ? uLength : uCapacity);
  if (uCopy != 0) std::memcpy(pOut, pData, uCopy);
  uSize = uLength;
  return pData + uLength;
}

namespace {

// A page of that name holding the bytes in its "Buffer"; empty without a
// form of that name or when the field cannot be set.
QebPlatform::Docket MakeBufferPage(const QebPlatform::Confab& confab, const char* pszName, const void* pData,
                                   uint32_t uSize) {
  QebPlatform::Docket page = confab.CreateDocket(pszName);
  if (!page.IsValid()) return page;
  QebPlatform::DataBuffer bytes;
  if (pData != nullptr && uSize != 0) {
    bytes.SetCount(uSize);
    std::memcpy(bytes.begin(), pData, uSize);
  }
  if (!page.SetBuffer("Buffer", bytes)) return QebPlatform::Docket();
  return page;
}

}  // namespace

bool NetHelper::SendBuffer(const char* pszName, const void* pData, uint32_t uSize) {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return false;
  const QebPlatform::Docket page = MakeBufferPage(confab, pszName, pData, uSize);
  return page.IsValid() && confab.Send(page);
}

bool NetHelper::SendBufferTo(const char* pszName, const void* pData, uint32_t uSize, uint64_t uRivalCode) {
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return false;
  const QebPlatform::Docket page = MakeBufferPage(confab, pszName, pData, uSize);
  return page.IsValid() && confab.SendTo(page, uRivalCode);
}

uint8_t* NetHelper::ReceiveBuffer(const char* pszName, uint32_t& uSize) {
  uint64_t uSender = 0;
  return ReceiveBuffer(pszName, uSize, uSender);
}

uint8_t* NetHelper::ReceiveBuffer(const char* pszName, uint32_t& uSize, uint64_t& uSender) {
  uSize = 0;
  uSender = 0;
  const QebPlatform::Confab confab = Platform::GetConfab();
  if (!confab.IsValid()) return nullptr;
  const QebPlatform::Docket page = confab.Receive(pszName, uSender);
  QebPlatform::DataBuffer bytes;
  if (!page.IsValid() || !page.GetBuffer("Buffer", bytes) || bytes.IsEmpty()) return nullptr;
  const uint32_t uCount = bytes.GetCount();
  uint8_t* pCopy = new uint8_t[uCount];
  std::memcpy(pCopy, static_cast<const QebPlatform::DataBuffer&>(bytes).begin(), uCount);
  uSize = uCount;
  return pCopy;
}

uint64_t NetHelper::MakeUniqueCode() {
  static XRandom s_Random;
  static bool s_bSeeded = false;
  if (!s_bSeeded) {
    s_Random.SeedFromClock();
    s_bSeeded = true;
  }
  const uint32_t uHigh = s_Random.Draw();
  const uint32_t uLow = static_cast<uint32_t>(QebGetTimeMs()) ^ s_Random.Draw();
  if (uHigh == 0 && uLow == 0) return 1;
  return (static_cast<uint64_t>(uHigh) << 32) | uLow;
}
