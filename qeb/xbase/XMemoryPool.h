// XMemoryPool: a bump allocator whose memory is reclaimed all at once.
//
// Allocate hands out bytes from the first block that has more free bytes
// than asked for, or from a new block put at the head of the list; Reset
// makes every block empty again and keeps them. Nothing returned by Allocate
// may be used after Reset or after the pool is destroyed. No alignment is
// added: callers that need it round their sizes themselves.
//
// A pool belongs to one thread; it has no lock.
#pragma once

#include <cstddef>
#include <cstdint>

class XMemoryPool {
 public:
  explicit XMemoryPool(uint32_t uMinimumBlockSize);
  ~XMemoryPool();
  XMemoryPool(const XMemoryPool&) = delete;
  XMemoryPool& operator=(const XMemoryPool&) = delete;

  // n bytes from the first block whose free bytes are more than n (an exact
  // fit does not count), else from a new block of max(minimum, n) bytes. A
  // request of the minimum block size or more is reported, and still served.
  // Null only when the memory cannot be had.
  void* Allocate(size_t nBytes);
  // Every block's free pointer back to its start; the blocks are kept.
  void Reset();

  uint32_t GetMinimumBlockSize() const { return m_uMinimumBlockSize; }
  uint32_t GetBlockCount() const;

 private:
  struct Block {
    Block* pNext;
    unsigned char* pStart;
    unsigned char* pEnd;
    unsigned char* pFirstFree;
  };

  uint32_t m_uMinimumBlockSize;
  Block* m_pHead = nullptr;
};
