/*
 * Moves bytes between a caller's block and one or two memory ranges, treating the two as one run.
 * Reset sets the ranges and the cursor; Write and Read then share Copy, which moves that one
 * cursor on, so reading back what was written takes another Reset. GetBytesLeft counts from the
 * same cursor.
 */
#include "qeb/qebplatform/QebPlatformDataBuffImpl.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace QebPlatform {

bool DataBuffImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_DataBuff || DataSizeImpl::IsKindOf(eClassId);
}

void DataBuffImpl::Reset(void* Head_1, void* Stop_1, void* Head_2, void* Stop_2) {
  QEB_ASSERT(Stop_1 >= Head_1);
  QEB_ASSERT(Stop_2 >= Head_2);
  m_pHead[0] = static_cast<uint8_t*>(Head_1);
  m_pStop[0] = Stop_1 >= Head_1 ? static_cast<uint8_t*>(Stop_1) : m_pHead[0];
  m_pHead[1] = static_cast<uint8_t*>(Head_2);
  m_pStop[1] = Stop_2 >= Head_2 ? static_cast<uint8_t*>(Stop_2) : m_pHead[1];
  m_pCursor = m_pHead[0];
  m_uRange = 0;
  m_Size = 0;
}

void DataBuffImpl::Reset(void* pHead, uint32_t uLength) {
  uint8_t* pStart = static_cast<uint8_t*>(pHead);
  Reset(pStart, pStart + uLength, nullptr, nullptr);
}

bool DataBuffImpl::Copy(void* pBuffer, uint32_t uLength, bool bWrite) {
  uint8_t* pBytes = static_cast<uint8_t*>(pBuffer);
  auto copy = [&](uint8_t* pAt, uint8_t* pFrom, uint32_t uCount) {
    if (uCount == 0) return;
    if (bWrite)
      std::memcpy(pAt, pFrom, uCount);
    else
      std::memcpy(pFrom, pAt, uCount);
  };
  const size_t uRoom = static_cast<size_t>(m_pStop[m_uRange] - m_pCursor);
  if (uLength <= uRoom) {
    copy(m_pCursor, pBytes, uLength);
    m_pCursor += uLength;
  } else {
    // The second range is the last one, so a copy too long for its rest fails here with nothing
    // moved.
    if (m_uRange == 1) return false;
    // With 2 bytes left in the first range, a copy of 5 puts 2 there and 3 at the start of the
    // second; m_Size grows by 5 only when both parts are in.
    const uint32_t uFirst = static_cast<uint32_t>(uRoom);
    copy(m_pCursor, pBytes, uFirst);
    m_uRange = 1;
    m_pCursor = m_pHead[1];
    const uint32_t uRest = uLength - uFirst;
    if (uRest > static_cast<size_t>(m_pStop[1] - m_pHead[1])) return false;
    copy(m_pCursor, pBytes + uFirst, uRest);
    m_pCursor += uRest;
  }
  m_Size += uLength;
  return true;
}

bool DataBuffImpl::Write(const void* pBuffer, uint32_t uLength) {
  return Copy(const_cast<void*>(pBuffer), uLength, true);
}

bool DataBuffImpl::Read(void* pBuffer, uint32_t uLength) { return Copy(pBuffer, uLength, false); }

uint32_t DataBuffImpl::GetBytesLeft() const {
  size_t uLeft = static_cast<size_t>(m_pStop[m_uRange] - m_pCursor);
  // While the cursor is in the first range, the whole second range is still to come.
  if (m_uRange == 0) uLeft += static_cast<size_t>(m_pStop[1] - m_pHead[1]);
  return uLeft > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(uLeft);
}

}  // namespace QebPlatform
