// InputTarget: a receiver of a peep's channel values (the network game's
// and the replays' recorders). The base ignores every value.
#pragma once

#include <cstdint>

class InputTarget {
 public:
  InputTarget() = default;
  InputTarget(const InputTarget&) = delete;
  InputTarget& operator=(const InputTarget&) = delete;

  void AddRef() { ++m_uRefs; }
  void Release() {
    if (--m_uRefs == 0) delete this;
  }

  virtual void SetChannelValue(uint32_t uChannel, float fValue) {
    (void)uChannel;
    (void)fValue;
  }

 protected:
  virtual ~InputTarget() = default;

 private:
  uint32_t m_uRefs = 0;
};
