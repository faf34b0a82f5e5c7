// Shared memory blocks with a reference count and a spin lock.
//
// A block is a 16-byte header followed by the data, on the C heap. An owner
// holds a pointer to the data (null when it has no block); the header lies
// 16 bytes before it:
//   count  u32  owners; 1 after allocation; changed only under the lock
//   tail   u32  bytes in use (one past the last used byte)
//   stop   u32  bytes allocated (the capacity)
//   lock   u32  spin lock: 0 free, 1 held
// Owners may live on different threads; each owner variable belongs to one
// thread at a time. Two blocks are always locked higher address first.
//
// The block functions copy and clear raw bytes. Blocks whose data are
// elements with copy or destroy semantics (counted handles) pass the
// element operations, so that a copy from a shared block copies elements,
// and cutting the tail destroys the elements it drops.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kQebRefmemHeaderSize = 16;

// How the data of a block is made of elements. Null operations mean raw
// bytes (new bytes are zeroed).
struct QebRefmemElementOps {
  uint32_t uElementSize;
  // Constructs count default elements at p.
  void (*pfnConstruct)(void* p, uint32_t uCount);
  // Copy-constructs count elements from src into raw storage at dst.
  void (*pfnCopy)(void* pDst, const void* pSrc, uint32_t uCount);
  // Moves count elements from src into raw storage at dst and destroys the
  // sources.
  void (*pfnRelocate)(void* pDst, void* pSrc, uint32_t uCount);
  // Destroys count elements at p.
  void (*pfnDestroy)(void* p, uint32_t uCount);
};

// Sets the owner to null.
void QebRefmemInit(void** ppOwner);
// Counts the block up (when data is not null) and stores it in the owner.
void QebRefmemAttach(void** ppOwner, void* pData);
// Counts the owner's block down, freeing it at 0; sets the owner to null.
// With element operations, the elements are destroyed at the last release.
void QebRefmemRelease(void** ppOwner, const QebRefmemElementOps* pOps = nullptr);
// Makes the owner share another block (or none), releasing its own.
void QebRefmemAssign(void** ppOwner, void* pData, const QebRefmemElementOps* pOps = nullptr);
// Gives the owner an unshared block with the requested sizes: a shared
// block is copied (up to the new tail), the bytes beyond the old tail are
// zeroed (or default-constructed), and the capacity changes only when
// uStopSize differs. Reports "uStopSize >= uTailSize" and then uses the
// tail size as the stop size. Returns the data (also stored in *ppOut when
// given).
void* QebRefmemSetSize(void** ppOwner, void** ppOut, uint32_t uTailSize, uint32_t uStopSize,
                       const QebRefmemElementOps* pOps = nullptr);
uint32_t QebRefmemGetTailSize(void* const* ppOwner);
uint32_t QebRefmemGetStopSize(void* const* ppOwner);
// The data address of a block start (start + 16), null for null.
void* QebRefmemGetData(void* pBlockStart);
// The number of owners of a block (0 for null), read under its lock.
uint32_t QebRefmemGetCount(void* const* ppOwner);
