// A page pipe: the growable ring of data pages that carries pages between
// the main thread and the platform's pump thread.
//
// Each queued page is held by exactly one reference, the pipe's, so the
// thread that pops a page owns it alone. The ring starts without storage,
// grows by kGrowSlots whenever a push finds it full (first in, first out
// kept across the growth) and never shrinks. A spin lock guards it, held
// only for the ring operation itself; any thread may push and pop.
#pragma once

#include <atomic>
#include <cstdint>

#include "qeb/qebplatform/QebPlatformObjectImpl.h"

namespace QebPlatform {

class DataPageImpl;

class PagePipe {
 public:
  static constexpr uint32_t kGrowSlots = 256;

  PagePipe() = default;
  PagePipe(const PagePipe&) = delete;
  PagePipe& operator=(const PagePipe&) = delete;
  // Releases the pages still queued.
  ~PagePipe();

  // Queues the page, taking over the caller's reference (the handle is
  // emptied). A page with other references is reported: it would be shared
  // between threads.
  void Push(ImplPtr<DataPageImpl>& DataPage);
  // The oldest page, or false and an empty handle when the pipe is empty.
  bool Pop(ImplPtr<DataPageImpl>& DataPage);
  // Releases every queued page; returns how many there were.
  uint32_t Drain();
  bool IsEmpty() const;
  // The ring's slot count (0 before the first push).
  uint32_t GetCapacity() const;

 private:
  class Lock;
  void Grow();

  mutable std::atomic<uint32_t> m_Lock{0};
  DataPageImpl** m_pBegin = nullptr;
  uint32_t m_Head = 0;
  uint32_t m_Tail = 0;
  uint32_t m_Limit = 0;
};

}  // namespace QebPlatform
