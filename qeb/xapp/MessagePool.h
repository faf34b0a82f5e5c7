// The per-frame message pool.
//
// Messages are carved out of one ring buffer and never freed one by one: the
// ring wraps over them later. Each block is a 32-bit length word (the payload
// rounded up to a multiple of 4, plus the 4 bytes of the word itself)
// followed by the message; the pointer handed out points just behind the
// length word. The message relay service reads that word to copy a message.
//
// The task manager owns the one pool and moves its fence once per frame
// (ResetFrame). A message therefore stays intact at least until the end of
// the frame after the one in which it was made.
//
// 64-bit layout: messages carry a vtable pointer and need 8-byte alignment.
// The buffer is placed so that a block starting at an offset that is a
// multiple of 8 gives an 8-byte aligned message, and a block that would start
// at an offset of 4 modulo 8 is preceded by a 4-byte gap. Block sizes and
// length words are exactly the 4-byte rounding above.
//
// Overflow: when a request cannot be served from the ring without
// overwriting messages of the current frame (a second wrap in one frame, a
// request as large as the buffer, or no buffer at all), the check is
// reported and the block comes from the heap instead. Such blocks carry the
// same length word, count as pool memory for Contains and are freed two
// fence moves later, so Alloc never returns null and never overwrites a
// message that may still be delivered.
#pragma once

#include <cstdint>
#include <vector>

class MessagePool {
 public:
  static constexpr uint32_t kDefaultCapacity = 32768;

  // Registers itself as the instance returned by GetInstance (unless told
  // not to: a private pool for messages made without a task manager).
  explicit MessagePool(bool bRegisterInstance = true);
  ~MessagePool();
  MessagePool(const MessagePool&) = delete;
  MessagePool& operator=(const MessagePool&) = delete;

  // The pool of the running task manager, or null.
  static MessagePool* GetInstance();

  // Allocates the ring of uSize bytes; capacity = fence = uSize, position 0.
  void Init(uint32_t uSize);
  // Releases the ring (and any overflow blocks); the base becomes null.
  void Free();

  // A block for a message of uByteCount bytes; never null.
  void* Alloc(uint32_t uByteCount);

  // True when base <= p and p - base <= capacity, or p is an overflow block.
  bool Contains(const void* p) const;

  // Moves the fence to the write position: the current frame's allocations
  // begin here. Called once per frame after posted messages were delivered.
  void ResetFrame();

  // The length word in front of a block handed out by Alloc: the block's
  // size in bytes, length word included.
  static uint32_t BlockSize(const void* pMessage);

  uint8_t* GetBufferBase() const { return m_pBufferBase; }
  uint32_t GetPosition() const { return m_uBufferPosition; }
  uint32_t GetCapacity() const { return m_uBufferCapacity; }
  uint32_t GetFence() const { return m_uFence; }
  // Blocks served from the heap since Init (for diagnostics and tests).
  uint32_t GetOverflowCount() const { return m_uOverflowCount; }

 private:
  void* AllocOverflow(uint32_t uBlockSize);
  void FreeOverflow(std::vector<uint8_t*>& rList);

  uint8_t* m_pBufferBase = nullptr;
  uint32_t m_uBufferPosition = 0;
  uint32_t m_uBufferCapacity = 0;
  uint32_t m_uFence = 0;

  uint8_t* m_pStorage = nullptr;         // allocation that holds the ring
  std::vector<uint8_t*> m_Overflow[2];   // [0] this frame, [1] the previous one
  uint32_t m_uOverflowCount = 0;
};
