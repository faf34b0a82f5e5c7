// A thread-local value slot: one pointer per thread, null until set.
//
// Slots are never reused, so a freed slot never shows another slot's values.
#pragma once

#include <cstdint>

class XTThreadLocal {
 public:
  XTThreadLocal();
  ~XTThreadLocal();
  XTThreadLocal(const XTThreadLocal&) = delete;
  XTThreadLocal& operator=(const XTThreadLocal&) = delete;

  // The calling thread's value (null when never set or after Free).
  void* Get() const;
  // Sets the calling thread's value; reported and ignored after Free.
  void Set(void* pValue);
  // Gives the slot up; every thread's value reads null afterwards.
  void Free();
  bool IsValid() const { return m_uIndex != 0; }

 private:
  uint32_t m_uIndex;
};
