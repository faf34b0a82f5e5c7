// A counting semaphore with a maximum count of 1,000,000; at most 4,095
// threads sleep in Wait on one semaphore at a time.
#pragma once

#include <cstdint>

struct XTSemaphoreImpl;

class XTSemaphore {
 public:
  static constexpr uint32_t kMaxCount = 1000000;

  XTSemaphore();
  // Created at once with that initial count.
  explicit XTSemaphore(uint32_t uInitialCount);
  ~XTSemaphore();
  XTSemaphore(const XTSemaphore&) = delete;
  XTSemaphore& operator=(const XTSemaphore&) = delete;

  // Creates (or re-creates) the semaphore with an initial count (at most the
  // maximum). Returns false when the count is too large.
  bool Create(uint32_t uInitialCount);
  bool IsCreated() const { return m_pImpl != nullptr; }
  // Raises the count by one / by n. False (and no change) when the count
  // would pass the maximum or the semaphore does not exist.
  bool Release();
  bool Release(uint32_t uCount);
  // Waits without a time limit until the count is above 0 and takes one.
  void Wait();
  // Takes one when the count is above 0; false at once otherwise.
  bool TryWait();
  void Close();

 private:
  XTSemaphoreImpl* m_pImpl = nullptr;
};
