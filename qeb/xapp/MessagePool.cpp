#include "qeb/xapp/MessagePool.h"

#include <cstring>
#include <new>

#include "qeb/xbase/QebAssert.h"

namespace {

MessagePool* s_pInstance = nullptr;

// Size of a block for a payload of n bytes: rounded up to a multiple of 4,
// plus the length word. Computed in 64 bits so that no request can wrap.
uint64_t BlockSizeFor(uint32_t n) { return ((uint64_t(n) + 3u) & ~uint64_t(3)) + 4u; }

}  // namespace

MessagePool::MessagePool(bool bRegisterInstance) {
  if (bRegisterInstance) s_pInstance = this;
}

MessagePool::~MessagePool() {
  Free();
  if (s_pInstance == this) s_pInstance = nullptr;
}

MessagePool* MessagePool::GetInstance() { return s_pInstance; }

void MessagePool::Init(uint32_t uSize) {
  QEB_ASSERT(m_pBufferBase == 0);
  if (m_pBufferBase) Free();
  uSize &= ~3u;  // whole length words only
  // The ring starts 4 bytes into an 8-aligned allocation, so that a block at
  // an offset that is a multiple of 8 holds an 8-aligned message.
  m_pStorage = static_cast<uint8_t*>(::operator new(size_t(uSize) + 8u, std::align_val_t(8)));
  std::memset(m_pStorage, 0, size_t(uSize) + 8u);
  m_pBufferBase = m_pStorage + 4;
  m_uBufferCapacity = uSize;
  m_uFence = uSize;
  m_uBufferPosition = 0;
  m_uOverflowCount = 0;
}

void MessagePool::Free() {
  if (m_pStorage) ::operator delete(m_pStorage, std::align_val_t(8));
  m_pStorage = nullptr;
  m_pBufferBase = nullptr;
  FreeOverflow(m_Overflow[0]);
  FreeOverflow(m_Overflow[1]);
}

void MessagePool::FreeOverflow(std::vector<uint8_t*>& rList) {
  for (uint8_t* p : rList) ::operator delete(p, std::align_val_t(8));
  rList.clear();
}

void* MessagePool::AllocOverflow(uint32_t uBlockSize) {
  // Length word at +4, message at +8: the same shape as a ring block.
  auto* p = static_cast<uint8_t*>(::operator new(size_t(uBlockSize) + 4u, std::align_val_t(8)));
  std::memset(p, 0, size_t(uBlockSize) + 4u);
  std::memcpy(p + 4, &uBlockSize, 4);
  m_Overflow[0].push_back(p);
  ++m_uOverflowCount;
  return p + 8;
}

void* MessagePool::Alloc(uint32_t uByteCount) {
  QEB_ASSERT(m_pBufferBase != 0);
  const uint64_t uBlock64 = BlockSizeFor(uByteCount);
  if (!m_pBufferBase || uBlock64 > 0x7FFFFFF0u) {
    // No ring (or an absurd request): serve it from the heap.
    return AllocOverflow(static_cast<uint32_t>(uBlock64 > 0x7FFFFFF0u ? 0x7FFFFFF0u : uBlock64));
  }
  const uint32_t uBlockSize = static_cast<uint32_t>(uBlock64);
  if (uBlockSize > m_uBufferCapacity) {
    // A request that can never fit the ring.
    QEB_ASSERT(uByteCount < m_uBufferCapacity);
    return AllocOverflow(uBlockSize);
  }

  uint32_t uPad = m_uBufferPosition & 7u;  // 0 or 4
  if (uint64_t(m_uBufferCapacity) - m_uBufferPosition < uint64_t(uBlockSize) + uPad) {
    // The block does not fit before the end: start again at offset 0. When
    // the fence lies beyond the position the ring has already wrapped during
    // this frame, and wrapping again would overwrite this frame's messages.
    QEB_ASSERT(m_uFence <= m_uBufferPosition);
    if (m_uFence > m_uBufferPosition) return AllocOverflow(uBlockSize);
    m_uBufferPosition = 0;
    uPad = 0;
  }
  // After a wrap within this frame, the blocks from the fence on still
  // belong to this frame: never run into them.
  if (m_uFence > m_uBufferPosition && uint64_t(m_uBufferPosition) + uPad + uBlockSize > m_uFence) {
    QEB_ASSERT(m_uFence <= m_uBufferPosition);
    return AllocOverflow(uBlockSize);
  }

  m_uBufferPosition += uPad;
  uint8_t* pBlock = m_pBufferBase + m_uBufferPosition;
  std::memcpy(pBlock, &uBlockSize, 4);
  m_uBufferPosition += uBlockSize;
  return pBlock + 4;
}

bool MessagePool::Contains(const void* p) const {
  const auto* q = static_cast<const uint8_t*>(p);
  if (m_pBufferBase && q >= m_pBufferBase && uint64_t(q - m_pBufferBase) <= m_uBufferCapacity) return true;
  for (const auto& rList : m_Overflow)
    for (const uint8_t* pBlock : rList) {
      uint32_t uSize;
      std::memcpy(&uSize, pBlock + 4, 4);
      if (q >= pBlock + 8 && q < pBlock + 4 + uSize) return true;
    }
  return false;
}

void MessagePool::ResetFrame() {
  m_uFence = m_uBufferPosition;
  // Heap blocks live as long as ring blocks: until two fence moves later.
  FreeOverflow(m_Overflow[1]);
  m_Overflow[1].swap(m_Overflow[0]);
}

uint32_t MessagePool::BlockSize(const void* pMessage) {
  uint32_t uSize;
  std::memcpy(&uSize, static_cast<const uint8_t*>(pMessage) - 4, 4);
  return uSize;
}
