/*
 * Keeps each block's count, sizes and lock in a header just before the data, so a call given only
 * a data pointer steps back to reach them. A block starts with one owner, gains more through
 * attach or assign, and is freed by the call that brings the count to zero. Resizing is the
 * copy-on-write point: a sole owner's block is changed or moved, while one of several owners gets
 * a private copy. The spin lock is not recursive, and the same element operations must accompany a
 * block throughout its life.
 */
#include "qeb/xbase/QebRefmem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "qeb/xbase/QebAssert.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

struct RefmemHeader {
  uint32_t uCount;  // owners; read and changed only under the lock
  uint32_t uTail;   // bytes in use
  uint32_t uStop;   // bytes allocated
  std::atomic<uint32_t> uLock;
};
static_assert(sizeof(RefmemHeader) == kQebRefmemHeaderSize, "the block header is 16 bytes");

// Must not be given null; the callers test the data pointer first.
RefmemHeader* HeaderOf(void* pData) { return reinterpret_cast<RefmemHeader*>(static_cast<char*>(pData) - kQebRefmemHeaderSize); }
char* DataOf(RefmemHeader* pHeader) { return reinterpret_cast<char*>(pHeader) + kQebRefmemHeaderSize; }

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// Spin lock: an atomic exchange of 1, spinning while the previous value was 1.
void Lock(RefmemHeader* pHeader) {
  while (pHeader->uLock.exchange(1, std::memory_order_acquire) == 1) CpuRelax();
}

void Unlock(RefmemHeader* pHeader) {
  // An exchange instead of a plain store returns the old value, so unlocking a free lock is
  // reported.
  uint32_t Lock = pHeader->uLock.exchange(0, std::memory_order_release);
  QEB_ASSERT(Lock != 0);
}

RefmemHeader* AllocateBlock(uint32_t uTailSize, uint32_t uStopSize) {
  void* p = std::malloc(static_cast<size_t>(uStopSize) + kQebRefmemHeaderSize);
  // Running out of memory ends the process, so callers use the result without a null test.
  if (!p) {
    QEB_ASSERT(p != NULL && "shared block allocation failed");
    std::fputs("QebRefmem: out of memory\n", stderr);
    std::abort();
  }
  RefmemHeader* pHeader = static_cast<RefmemHeader*>(p);
  pHeader->uCount = 1;
  pHeader->uTail = uTailSize;
  pHeader->uStop = uStopSize;
  // malloc gives raw storage, so the atomic is constructed in place; each path that frees a header
  // by hand destroys it first.
  new (&pHeader->uLock) std::atomic<uint32_t>(0);
  return pHeader;
}

void DestroyElements(const QebRefmemElementOps* pOps, char* pData, uint32_t uFrom, uint32_t uTo) {
  // Offsets are in bytes and must be multiples of the element size: with 8-byte elements, cutting
  // from 40 to 16 destroys (40 - 16) / 8 = 3 elements.
  if (!pOps || uTo <= uFrom) return;
  pOps->pfnDestroy(pData + uFrom, (uTo - uFrom) / pOps->uElementSize);
}

// Fills [uFrom, uTo) with zero bytes or default elements.
void FillNew(const QebRefmemElementOps* pOps, char* pData, uint32_t uFrom, uint32_t uTo) {
  if (uTo <= uFrom) return;
  if (pOps)
    pOps->pfnConstruct(pData + uFrom, (uTo - uFrom) / pOps->uElementSize);
  else
    std::memset(pData + uFrom, 0, uTo - uFrom);
}

// Frees a block whose last owner has gone (its lock is held and stays so).
void FreeBlock(RefmemHeader* pHeader, const QebRefmemElementOps* pOps) {
  DestroyElements(pOps, DataOf(pHeader), 0, pHeader->uTail);
  pHeader->uLock.~atomic();
  std::free(pHeader);
}

}  // namespace

void QebRefmemInit(void** ppOwner) { *ppOwner = nullptr; }

// The caller must make sure the block has an owner during the call, since the count is raised
// through the block's own header. The old value of *ppOwner is overwritten without being released.
void QebRefmemAttach(void** ppOwner, void* pData) {
  if (pData) {
    RefmemHeader* pHeader = HeaderOf(pData);
    Lock(pHeader);
    ++pHeader->uCount;
    Unlock(pHeader);
  }
  *ppOwner = pData;
}

void QebRefmemRelease(void** ppOwner, const QebRefmemElementOps* pOps) {
  if (*ppOwner) {
    RefmemHeader* pHeader = HeaderOf(*ppOwner);
    Lock(pHeader);
    // At zero no owner is left to wait for the lock, so the block is freed while locked; unlocking
    // afterwards would touch freed memory.
    if (--pHeader->uCount == 0)
      FreeBlock(pHeader, pOps);
    else
      Unlock(pHeader);
  }
  *ppOwner = nullptr;
}

void QebRefmemAssign(void** ppOwner, void* pData, const QebRefmemElementOps* pOps) {
  void* pOld = *ppOwner;
  // Without this exit the same block would be locked twice, and the second Lock would spin
  // forever.
  if (pOld == pData) return;
  RefmemHeader* pNew = pData ? HeaderOf(pData) : nullptr;
  RefmemHeader* pPrev = pOld ? HeaderOf(pOld) : nullptr;
  // Higher address first, so that crosswise assignments cannot deadlock.
  RefmemHeader* pFirst = pNew > pPrev ? pNew : pPrev;
  // A null side compares lowest and so becomes pSecond, which is skipped; only one lock is then
  // taken.
  RefmemHeader* pSecond = pNew > pPrev ? pPrev : pNew;
  if (pFirst) Lock(pFirst);
  if (pSecond) Lock(pSecond);
  if (pNew) ++pNew->uCount;
  bool bFreeOld = pPrev && --pPrev->uCount == 0;
  // The new block is unlocked before the old one is freed, because destroying the old elements may
  // release handles that need this lock.
  if (pNew) Unlock(pNew);
  if (pPrev) {
    if (bFreeOld)
      FreeBlock(pPrev, pOps);
    else
      Unlock(pPrev);
  }
  *ppOwner = pData;
}

void* QebRefmemSetSize(void** ppOwner, void** ppOut, uint32_t uTailSize, uint32_t uStopSize,
                       const QebRefmemElementOps* pOps) {
  QEB_ASSERT(uStopSize >= uTailSize);
  if (uStopSize < uTailSize) uStopSize = uTailSize;

  void* pData = *ppOwner;
  if (!pData) {
    RefmemHeader* pHeader = AllocateBlock(uTailSize, uStopSize);
    FillNew(pOps, DataOf(pHeader), 0, uTailSize);
    pData = DataOf(pHeader);
  } else {
    RefmemHeader* pHeader = HeaderOf(pData);
    Lock(pHeader);
    // The test holds after the lock is dropped too: new owners come from existing ones, and the
    // only owner is the variable passed in.
    if (pHeader->uCount == 1) {
      // Ours alone: cut, resize, then fill up to the new tail.
      if (pHeader->uTail > uTailSize) {
        DestroyElements(pOps, DataOf(pHeader), uTailSize, pHeader->uTail);
        pHeader->uTail = uTailSize;
      }
      if (pHeader->uStop != uStopSize) {
        // Elements may not survive a bytewise move, so they are relocated into a fresh block
        // instead of going through realloc.
        if (pOps) {
          RefmemHeader* pMoved = AllocateBlock(pHeader->uTail, uStopSize);
          pOps->pfnRelocate(DataOf(pMoved), DataOf(pHeader), pHeader->uTail / pOps->uElementSize);
          // The fresh block starts unlocked, but the Unlock below expects a held lock. Relaxed
          // order is enough, as no other thread knows this block yet.
          pMoved->uLock.store(1, std::memory_order_relaxed);
          pHeader->uLock.~atomic();
          std::free(pHeader);
          pHeader = pMoved;
        } else {
          // realloc carries the header along, including the held lock, so the later Unlock must go
          // through the new address.
          void* p = std::realloc(pHeader, static_cast<size_t>(uStopSize) + kQebRefmemHeaderSize);
          if (!p) {
            QEB_ASSERT(p != NULL && "shared block allocation failed");
            std::fputs("QebRefmem: out of memory\n", stderr);
            std::abort();
          }
          pHeader = static_cast<RefmemHeader*>(p);
          pHeader->uStop = uStopSize;
        }
        pHeader->uStop = uStopSize;
      }
      // After a cut the old tail equals the new one and nothing is filled. Growing from 16 to 40
      // fills bytes 16 to 39.
      FillNew(pOps, DataOf(pHeader), pHeader->uTail, uTailSize);
      pHeader->uTail = uTailSize;
      Unlock(pHeader);
      pData = DataOf(pHeader);
    } else {
      // Shared: copy into a block of our own; the shared block is never written.
      RefmemHeader* pCopy = AllocateBlock(uTailSize, uStopSize);
      // Going from tail 24 to 40 copies 24 bytes and fills 16; going from 24 to 8 copies 8 and
      // fills none.
      const uint32_t uKeep = pHeader->uTail < uTailSize ? pHeader->uTail : uTailSize;
      if (pOps)
        pOps->pfnCopy(DataOf(pCopy), pData, uKeep / pOps->uElementSize);
      else
        std::memcpy(DataOf(pCopy), pData, uKeep);
      FillNew(pOps, DataOf(pCopy), uKeep, uTailSize);
      --pHeader->uCount;  // still at least 1: another owner holds it
      Unlock(pHeader);
      pData = DataOf(pCopy);
    }
  }
  *ppOwner = pData;
  if (ppOut) *ppOut = pData;
  return pData;
}

// Needs no lock: the sizes of an existing block are written only while it has a single owner.
uint32_t QebRefmemGetTailSize(void* const* ppOwner) { return *ppOwner ? HeaderOf(*ppOwner)->uTail : 0; }

uint32_t QebRefmemGetStopSize(void* const* ppOwner) { return *ppOwner ? HeaderOf(*ppOwner)->uStop : 0; }

// Takes the start of the header, unlike the other functions, which work from the data address.
void* QebRefmemGetData(void* pBlockStart) { return pBlockStart ? static_cast<char*>(pBlockStart) + kQebRefmemHeaderSize : nullptr; }

// The result is a snapshot; other owners may change the count as soon as the lock is dropped.
uint32_t QebRefmemGetCount(void* const* ppOwner) {
  if (!*ppOwner) return 0;
  RefmemHeader* pHeader = HeaderOf(*ppOwner);
  Lock(pHeader);
  uint32_t uCount = pHeader->uCount;
  Unlock(pHeader);
  return uCount;
}
