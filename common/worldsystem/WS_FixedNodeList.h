// A fixed list of at most 100 node pointers with a count, as the random
// generator and its resource manager keep their working lists: adding to
// a full list does nothing.
#pragma once

#include <cstdint>

template <class T>
struct WS_FixedNodeList {
  static constexpr uint32_t kSize = 100;
  T* items[kSize] = {};
  uint32_t count = 0;
  void Clear() { count = 0; }
  void Add(T* p) {
    if (count < kSize) items[count++] = p;
  }
  bool Contains(const T* p) const {
    for (uint32_t i = 0; i < count; ++i)
      if (items[i] == p) return true;
    return false;
  }
};
