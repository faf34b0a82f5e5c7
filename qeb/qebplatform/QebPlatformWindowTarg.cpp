#include "qeb/qebplatform/QebPlatformWindowTarg.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace QebPlatform {

WindowTarg::WindowTarg(uint32_t uSize) : m_Buffer(uSize) {}

bool WindowTarg::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Window || ObjectImpl::IsKindOf(eClassId);
}

void WindowTarg::Regions(uint32_t uStart, uint32_t uSize, uint8_t** Head_1, uint8_t** Stop_1, uint8_t** Head_2,
                         uint8_t** Stop_2) {
  *Head_1 = *Stop_1 = *Head_2 = *Stop_2 = nullptr;
  if (uSize == 0) return;
  uint8_t* pBase = m_Buffer.data();
  const uint32_t uFirst = std::min(uSize, GetCapacity() - uStart);
  *Head_1 = pBase + uStart;
  *Stop_1 = *Head_1 + uFirst;
  if (uFirst < uSize) {
    *Head_2 = pBase;
    *Stop_2 = pBase + (uSize - uFirst);
  }
}

void WindowTarg::GetFreeRegions(uint8_t** Head_1, uint8_t** Stop_1, uint8_t** Head_2, uint8_t** Stop_2) {
  const uint32_t uWrite = GetCapacity() == 0 ? 0 : (m_uRead + m_uUsed) % GetCapacity();
  Regions(uWrite, GetFreeSize(), Head_1, Stop_1, Head_2, Stop_2);
  QEB_ASSERT((*Stop_1 - *Head_1) + (*Stop_2 - *Head_2) == GetFreeSize());
}

void WindowTarg::GetUsedRegions(uint8_t** Head_1, uint8_t** Stop_1, uint8_t** Head_2, uint8_t** Stop_2) {
  Regions(m_uRead, GetUsedSize(), Head_1, Stop_1, Head_2, Stop_2);
  QEB_ASSERT((*Stop_1 - *Head_1) + (*Stop_2 - *Head_2) == GetUsedSize());
}

void WindowTarg::Copy(uint32_t uStart, uint8_t* pOut, uint32_t uSize) const {
  const uint32_t uFirst = std::min(uSize, GetCapacity() - uStart);
  std::memcpy(pOut, m_Buffer.data() + uStart, uFirst);
  std::memcpy(pOut + uFirst, m_Buffer.data(), uSize - uFirst);
}

void WindowTarg::Peek(uint32_t Offs, void* pDestination, uint32_t Size) const {
  QEB_ASSERT(uint64_t{Offs} + Size <= GetUsedSize());
  if (uint64_t{Offs} + Size > GetUsedSize() || Size == 0) return;
  Copy((m_uRead + Offs) % GetCapacity(), static_cast<uint8_t*>(pDestination), Size);
}

void WindowTarg::Poke(uint32_t Offs, const void* pSource, uint32_t Size) {
  QEB_ASSERT(uint64_t{Offs} + Size <= GetFreeSize());
  if (uint64_t{Offs} + Size > GetFreeSize() || Size == 0) return;
  const uint32_t uStart = static_cast<uint32_t>((uint64_t{m_uRead} + m_uUsed + Offs) % GetCapacity());
  const uint32_t uFirst = std::min(Size, GetCapacity() - uStart);
  const auto* p = static_cast<const uint8_t*>(pSource);
  std::memcpy(m_Buffer.data() + uStart, p, uFirst);
  std::memcpy(m_Buffer.data(), p + uFirst, Size - uFirst);
}

void WindowTarg::Skip(uint32_t Size) {
  QEB_ASSERT(Size <= GetUsedSize());
  Size = std::min(Size, GetUsedSize());
  if (Size == 0) return;
  m_uRead = (m_uRead + Size) % GetCapacity();
  m_uUsed -= Size;
}

void WindowTarg::Commit(uint32_t Size) {
  QEB_ASSERT(Size <= GetFreeSize());
  m_uUsed += std::min(Size, GetFreeSize());
}

}  // namespace QebPlatform
