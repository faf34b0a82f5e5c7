// Reads a fuzz input front to back as plain values; past its end every
// read gives zeros, so that a harness never reads outside the input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fuzzsupport {

struct ByteReader {
  const uint8_t* p;
  size_t n;
  template <class T>
  T Read() {
    T v{};
    const size_t k = std::min(sizeof(T), n);
    if (k) std::memcpy(&v, p, k);
    p += k;
    n -= k;
    return v;
  }
  // A count byte, then that many values (at most uMax).
  template <class T>
  std::vector<T> ReadArray(size_t uMax) {
    std::vector<T> out(std::min<size_t>(Read<uint8_t>(), uMax));
    for (T& v : out) v = Read<T>();
    return out;
  }
  // A length byte (taken modulo uMax + 1), then that many bytes as text.
  std::string ReadText(size_t uMax) {
    const size_t k = std::min<size_t>(Read<uint8_t>() % (uMax + 1), n);
    std::string s(reinterpret_cast<const char*>(p), k);
    p += k;
    n -= k;
    return s;
  }
};

}  // namespace fuzzsupport
