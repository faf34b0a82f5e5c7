/*
 * Gives each object its own index into a per-thread vector, so Get and Set need no lock.
 */
#include "qeb/xbase/XTThreadLocal.h"

#include <atomic>
#include <vector>

#include "qeb/xbase/QebAssert.h"

namespace {

std::atomic<uint32_t> g_uNextSlot{1};
// Each thread's values by slot index (index 0 is never used).
thread_local std::vector<void*> t_Values;

}  // namespace

XTThreadLocal::XTThreadLocal() : m_uIndex(g_uNextSlot.fetch_add(1, std::memory_order_relaxed)) {}

XTThreadLocal::~XTThreadLocal() = default;

void* XTThreadLocal::Get() const {
  // A thread that never set this slot may have a shorter vector.
  if (m_uIndex == 0 || m_uIndex >= t_Values.size()) return nullptr;
  return t_Values[m_uIndex];
}

void XTThreadLocal::Set(void* pValue) {
  QEB_ASSERT(m_uIndex != 0);
  if (m_uIndex == 0) return;
  // Setting slot 5 on a fresh thread makes six entries, all null at first.
  if (m_uIndex >= t_Values.size()) t_Values.resize(m_uIndex + 1, nullptr);
  t_Values[m_uIndex] = pValue;
}

void XTThreadLocal::Free() { m_uIndex = 0; }
