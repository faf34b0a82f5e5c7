#include "sys/store/SysStoreDropCounter.h"

namespace sys {

bool StoreDropCounter::Count() {
  ++m_uTotal;
  const auto now = std::chrono::steady_clock::now();
  if (m_bLogged && now - m_LastLine < std::chrono::seconds(1)) return false;
  m_bLogged = true;
  m_LastLine = now;
  m_uAtLastLine = m_uAtLine;
  m_uAtLine = m_uTotal;
  return true;
}

}  // namespace sys
