/*
 * Keeps bytes in a ring between a read and a write pointer and derives the fill level from their
 * distance, with no separate count. Write advances one pointer and Consume the other, each
 * wrapping to the start as soon as it reaches the end, so neither rests past the last byte. Read
 * is built from GetReadRegions, which exposes the data as up to two pieces, followed by an
 * optional Consume.
 */
#include "qeb/xbase/XCircularBuffer.h"

#include <cstring>
#include <new>

#include "qeb/xbase/XAutoInit.h"

namespace {

const QebClassInfo s_XCircularBufferInfo = {
    "XCircularBuffer", 0, static_cast<uint16_t>(sizeof(XCircularBuffer)), &CLSID_XCircularBuffer, &g_XBaseUnit, 0, 0,
    0, nullptr, nullptr};

}  // namespace

QebClass XCircularBuffer::c_class(&s_XCircularBufferInfo, &XCircularBuffer::c_class,
                                  &QebCreateTracked<XCircularBuffer>, kCategoryObject, nullptr);

XCircularBuffer::XCircularBuffer()
    : m_pStorage(new uint8_t[kInitialSize]), m_uAllocSize(kInitialSize), m_pRead(m_pStorage), m_pWrite(m_pStorage) {}

XCircularBuffer::~XCircularBuffer() { delete[] m_pStorage; }

// Drops any buffered bytes on success, even when the size is unchanged and the storage is reused.
// The previous capacity is reported on failure too.
HRESULT XCircularBuffer::SetCapacity(uint32_t uSize, uint32_t* puPrevious) {
  if (puPrevious != nullptr) *puPrevious = m_uAllocSize - 1;
  // The extra byte would wrap the allocation size to 0.
  if (uSize == UINT32_MAX) return E_OUTOFMEMORY;
  if (uSize + 1 != m_uAllocSize) {
    // Allocated before the old storage is freed, so a failure leaves contents and pointers intact.
    uint8_t* pNew = new (std::nothrow) uint8_t[uSize + 1];
    if (pNew == nullptr) return E_OUTOFMEMORY;
    delete[] m_pStorage;
    m_pStorage = pNew;
    m_uAllocSize = uSize + 1;
  }
  m_pRead = m_pStorage;
  m_pWrite = m_pStorage;
  return S_OK;
}

uint32_t XCircularBuffer::GetUsedSize() {
  if (m_pWrite >= m_pRead) return static_cast<uint32_t>(m_pWrite - m_pRead);
  // Wrapped data: with 8 bytes of storage, read at 6 and write at 2, 8 - 4 = 4 bytes are used.
  return m_uAllocSize - static_cast<uint32_t>(m_pRead - m_pWrite);
}

// Stores as much as fits; a partial write still returns E_OUTOFMEMORY, so callers need *puWritten
// to know what was kept.
HRESULT XCircularBuffer::Write(const void* pData, uint32_t uSize, uint32_t* puWritten) {
  const uint32_t uFree = GetFreeSize();
  const uint32_t n = (pData != nullptr) ? (uSize < uFree ? uSize : uFree) : 0;
  if (puWritten != nullptr) *puWritten = n;
  if (pData == nullptr && uSize != 0) return E_POINTER;
  const uint8_t* pBytes = static_cast<const uint8_t*>(pData);
  uint8_t* pEnd = m_pStorage + m_uAllocSize;
  const uint32_t uToEnd = static_cast<uint32_t>(pEnd - m_pWrite);
  if (n < uToEnd) {
    if (n != 0) std::memcpy(m_pWrite, pBytes, n);
    m_pWrite += n;
  } else {
    // Up to the end, the rest at the start; reaching the end exactly wraps.
    std::memcpy(m_pWrite, pBytes, uToEnd);
    // With 8 bytes of storage, read at 3 and write at 6, writing 4 bytes puts 2 at the end and 2
    // at the start, leaving write at 2.
    const uint32_t uRest = n - uToEnd;
    if (uRest != 0) std::memcpy(m_pStorage, pBytes + uToEnd, uRest);
    m_pWrite = m_pStorage + uRest;
  }
  return n == uSize ? S_OK : E_OUTOFMEMORY;
}

HRESULT XCircularBuffer::GetReadRegions(const void** ppFirst, uint32_t* puFirstLength, const void** ppSecond,
                                        uint32_t* puSecondLength) {
  const void* pFirst = nullptr;
  const void* pSecond = nullptr;
  uint32_t uFirst = 0;
  uint32_t uSecond = 0;
  const uint32_t uUsed = GetUsedSize();
  if (uUsed != 0) {
    pFirst = m_pRead;
    const uint32_t uToEnd = static_cast<uint32_t>(m_pStorage + m_uAllocSize - m_pRead);
    // When the data ends exactly at the storage end, the second pointer is set but its length is
    // 0, so go by the lengths.
    if (uUsed >= uToEnd) {
      uFirst = uToEnd;
      pSecond = m_pStorage;
      uSecond = uUsed - uToEnd;
    } else {
      uFirst = uUsed;
    }
  }
  if (ppFirst != nullptr) *ppFirst = pFirst;
  if (puFirstLength != nullptr) *puFirstLength = uFirst;
  if (ppSecond != nullptr) *ppSecond = pSecond;
  if (puSecondLength != nullptr) *puSecondLength = uSecond;
  return S_OK;
}

HRESULT XCircularBuffer::Consume(uint32_t uSize, uint32_t* puConsumed) {
  const uint32_t uUsed = GetUsedSize();
  const uint32_t n = uSize < uUsed ? uSize : uUsed;
  if (puConsumed != nullptr) *puConsumed = n;
  const uint32_t uToEnd = static_cast<uint32_t>(m_pStorage + m_uAllocSize - m_pRead);
  // Using >= keeps the pointer off the end: at 6 of 8, consuming 2 gives 0 and consuming 3 gives
  // 1.
  if (n >= uToEnd)
    m_pRead = m_pStorage + (n - uToEnd);
  else
    m_pRead += n;
  return n < uSize ? S_FALSE : S_OK;
}

HRESULT XCircularBuffer::Read(void* pDestination, uint32_t uSize, uint32_t* puRead, bool bConsume) {
  const uint32_t uUsed = GetUsedSize();
  uint32_t n = uSize < uUsed ? uSize : uUsed;
  if (pDestination == nullptr) n = 0;
  if (puRead != nullptr) *puRead = n;
  if (pDestination == nullptr && uSize != 0) return E_POINTER;
  const void* pFirst = nullptr;
  const void* pSecond = nullptr;
  uint32_t uFirst = 0;
  uint32_t uSecond = 0;
  GetReadRegions(&pFirst, &uFirst, &pSecond, &uSecond);
  uint8_t* pOut = static_cast<uint8_t*>(pDestination);
  const uint32_t uFromFirst = n < uFirst ? n : uFirst;
  if (uFromFirst != 0) std::memcpy(pOut, pFirst, uFromFirst);
  if (n > uFromFirst) std::memcpy(pOut + uFromFirst, pSecond, n - uFromFirst);
  // Must follow the copies, which use the regions as they were; without bConsume the same bytes
  // can be read again.
  if (bConsume) Consume(n, nullptr);
  return n < uSize ? S_FALSE : S_OK;
}
