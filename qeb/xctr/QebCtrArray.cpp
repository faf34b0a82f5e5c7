#include "qeb/xctr/QebCtrArray.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XContainer.h"

QebCtrArray::QebCtrArray(const QebCtrArray& other) { *this = other; }

QebCtrArray& QebCtrArray::operator=(const QebCtrArray& other) {
  if (this == &other) return *this;
  for (uint32_t i = 0; i < other.m_nCount; ++i)
    if (other.m_ppItems[i] != nullptr) other.m_ppItems[i]->AddRef();
  SetCapacity(other.m_nCount);
  for (uint32_t i = 0; i < other.m_nCount; ++i) {
    if (m_ppItems[i] != nullptr) m_ppItems[i]->Release();
    m_ppItems[i] = other.m_ppItems[i];
  }
  return *this;
}

void QebCtrArray::Reallocate(uint32_t uSlots) {
  XContainer** pNew = uSlots != 0 ? new XContainer*[uSlots]() : nullptr;
  const uint32_t n = std::min(uSlots, m_nCount);
  if (n != 0) std::memcpy(pNew, m_ppItems, sizeof(XContainer*) * n);
  delete[] m_ppItems;
  m_ppItems = pNew;
  m_nCapacity = static_cast<uint16_t>(uSlots);
}

void QebCtrArray::SetCapacity(uint32_t uCount) {
  QEB_ASSERT(uCount <= kMaxCapacity);
  if (uCount > kMaxCapacity) uCount = kMaxCapacity;
  if (uCount > m_nCapacity) {
    Reallocate(uCount);
  } else {
    for (uint32_t i = uCount; i < m_nCount; ++i) {
      XContainer* p = m_ppItems[i];
      m_ppItems[i] = nullptr;
      if (p != nullptr) p->Release();
    }
  }
  m_nCount = uCount;
}

void QebCtrArray::Reserve(uint32_t uMinimum) {
  if (m_nCapacity >= uMinimum) return;
  QEB_ASSERT((m_nGrowCount & ~(m_nGrowCount - 1)) == m_nGrowCount);
  const uint32_t g = m_nGrowCount;
  uint32_t uSlots = ((uMinimum + g) / g) * g;
  if (uSlots > kMaxCapacity) uSlots = kMaxCapacity;
  QEB_ASSERT(uSlots >= uMinimum);
  const uint32_t uCount = m_nCount;
  Reallocate(uSlots);
  m_nCount = uCount;
  if (g < 0x8000) m_nGrowCount = static_cast<uint16_t>(g * 2);
}

XContainer** QebCtrArray::Insert(uint32_t uPos, XContainer* pObject) {
  QEB_ASSERT(uPos <= m_nCount);
  if (uPos > m_nCount) uPos = m_nCount;
  Reserve(m_nCount + 1);
  if (m_nCount + 1 > m_nCapacity) return nullptr;  // at the 16-bit limit
  std::memmove(m_ppItems + uPos + 1, m_ppItems + uPos, sizeof(XContainer*) * (m_nCount - uPos));
  if (pObject != nullptr) pObject->AddRef();
  m_ppItems[uPos] = pObject;
  ++m_nCount;
  return m_ppItems + uPos;
}

void QebCtrArray::Erase(uint32_t uFirst, uint32_t uLast) {
  QEB_ASSERT(uFirst <= uLast && uLast <= m_nCount);
  if (uFirst > uLast || uLast > m_nCount) return;
  const uint32_t k = uLast - uFirst;
  if (k == 0) return;
  XContainer* aStack[16];
  XContainer** pRemoved = k <= 16 ? aStack : new XContainer*[k];
  std::memcpy(pRemoved, m_ppItems + uFirst, sizeof(XContainer*) * k);
  std::memmove(m_ppItems + uFirst, m_ppItems + uLast, sizeof(XContainer*) * (m_nCount - uLast));
  for (uint32_t i = m_nCount - k; i < m_nCount; ++i) m_ppItems[i] = nullptr;
  m_nCount -= k;
  for (uint32_t i = 0; i < k; ++i)
    if (pRemoved[i] != nullptr) pRemoved[i]->Release();
  if (pRemoved != aStack) delete[] pRemoved;
}

void QebCtrArray::Compact() {
  if (m_nCapacity != m_nCount) Reallocate(m_nCount);
}

void QebCtrArray::Clear() {
  for (uint32_t i = m_nCount; i > 0; --i) {
    XContainer* p = m_ppItems[i - 1];
    m_ppItems[i - 1] = nullptr;
    if (p != nullptr) p->Release();
  }
  delete[] m_ppItems;
  m_ppItems = nullptr;
  m_nCount = 0;
  m_nCapacity = 0;
  m_nGrowCount = 4;
}
