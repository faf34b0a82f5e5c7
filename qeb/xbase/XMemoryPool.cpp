/*
 * Serves byte requests by moving a free pointer through a linked list of blocks, adding a block
 * when none has room.
 */
#include "qeb/xbase/XMemoryPool.h"

#include <new>

#include "qeb/xbase/QebAssert.h"

XMemoryPool::XMemoryPool(uint32_t uMinimumBlockSize) : m_uMinimumBlockSize(uMinimumBlockSize) {}

XMemoryPool::~XMemoryPool() {
  while (m_pHead) {
    Block* pNext = m_pHead->pNext;
    delete[] m_pHead->pStart;
    delete m_pHead;
    m_pHead = pNext;
  }
}

void* XMemoryPool::Allocate(size_t nBytes) {
  for (Block* pBlock = m_pHead; pBlock; pBlock = pBlock->pNext) {
    // With 16 bytes free, a request for 15 fits here and one for 16 moves on.
    if (static_cast<size_t>(pBlock->pEnd - pBlock->pFirstFree) > nBytes) {
      void* p = pBlock->pFirstFree;
      pBlock->pFirstFree += nBytes;
      return p;
    }
  }
  const size_t nSize = nBytes > m_uMinimumBlockSize ? nBytes : m_uMinimumBlockSize;
  auto* pBytes = new (std::nothrow) unsigned char[nSize > 0 ? nSize : 1];
  auto* pBlock = pBytes ? new (std::nothrow) Block : nullptr;
  if (!pBlock) {
    // If either allocation failed, the list is still unchanged; deleting a null pointer does
    // nothing.
    delete[] pBytes;
    return nullptr;
  }
  pBlock->pStart = pBytes;
  pBlock->pEnd = pBytes + nSize;
  pBlock->pFirstFree = pBytes;
  pBlock->pNext = m_pHead;
  m_pHead = pBlock;
  // With a minimum of 64, a request for 64 gets a block of exactly 64 bytes, which is reported
  // here and then served.
  QEB_ASSERT((size_t)(pBlock->pEnd - pBlock->pFirstFree) > nBytes);
  void* p = pBlock->pFirstFree;
  pBlock->pFirstFree += nBytes;
  return p;
}

void XMemoryPool::Reset() {
  for (Block* pBlock = m_pHead; pBlock; pBlock = pBlock->pNext) pBlock->pFirstFree = pBlock->pStart;
}

uint32_t XMemoryPool::GetBlockCount() const {
  uint32_t n = 0;
  for (const Block* pBlock = m_pHead; pBlock; pBlock = pBlock->pNext) ++n;
  return n;
}
