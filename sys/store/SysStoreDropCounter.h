// Counts dropped datagrams and says when a drop may have its log line: the
// first one, then at most one a second, so that a flood of forgeries
// cannot flood the log. Not thread-safe.
#pragma once

#include <chrono>
#include <cstdint>

namespace sys {

class StoreDropCounter {
 public:
  // Counts one drop; true when it gets a log line.
  bool Count();
  uint64_t GetTotal() const { return m_uTotal; }
  // Drops since the previous line, this one included.
  uint64_t GetSinceLastLine() const { return m_uTotal - m_uAtLastLine; }

 private:
  uint64_t m_uTotal = 0;
  uint64_t m_uAtLastLine = 0;
  uint64_t m_uAtLine = 0;
  std::chrono::steady_clock::time_point m_LastLine{};
  bool m_bLogged = false;
};

}  // namespace sys
