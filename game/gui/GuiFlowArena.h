// Gui::FlowArena: the flow item's memory for atoms, pages and layout
// states. Requests are served downwards from 1024-byte buffers and rounded
// up to 8 bytes (pointers inside stay aligned); a request that does not fit the buffer in use takes a new
// buffer. Nothing is freed one request at a time: the buffers go together
// when the arena is destroyed.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <new>

namespace Gui {

class FlowArena {
 public:
  static constexpr uint32_t kBufferSize = 1024;
  // The link to the previous buffer at the end of every buffer leaves this
  // much for requests.
  static constexpr uint32_t kLargestRequest = kBufferSize - static_cast<uint32_t>(sizeof(void*));

  // pszFault: the report of a request larger than kLargestRequest.
  explicit FlowArena(const char* pszFault) : m_pszFault(pszFault) {}
  ~FlowArena();
  FlowArena(const FlowArena&) = delete;
  FlowArena& operator=(const FlowArena&) = delete;

  // Zeroed bytes; null (reported) for a request over kLargestRequest, null
  // when no memory is left.
  void* Allocate(uint32_t uSize);
  // A value-initialised T from the arena, or null. T must be trivially
  // destructible: nothing is destroyed one at a time.
  template <class T>
  T* New() {
    void* p = Allocate(static_cast<uint32_t>(sizeof(T)));
    return p ? new (p) T() : nullptr;
  }
  uint32_t GetBufferCount() const { return m_uBuffers; }

 private:
  const char* m_pszFault;
  uint8_t* m_pBuffs = nullptr;  // buffer in use; its last word links the one before
  uint8_t* m_pAlloc = nullptr;  // next request ends here
  uint32_t m_uBuffers = 0;
};

}  // namespace Gui
