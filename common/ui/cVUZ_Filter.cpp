#include "common/ui/cVUZ_Filter.h"

#include <new>

#include "common/ui/cVUZ_Report.h"

namespace cVUZ_FilterDetail {
// A list taller than this is not a front-end list; refusing it keeps a bad
// row count from a data callback from exhausting memory.
constexpr int32_t kMaxRows = 1 << 20;
}  // namespace cVUZ_FilterDetail

void cVUZ_Filter::Free() {
  if (!m_bBorrowed) delete[] m_pItems;
  m_pItems = nullptr;
  m_iCount = 0;
  m_iCapacity = 0;
  m_bBorrowed = false;
}

bool cVUZ_Filter::Allocate(int32_t n) {
  // A list refilled at its old size (every update, for most lists) keeps
  // its own rows, zeroed again.
  if (n > 0 && n == m_iCapacity && m_pItems && !m_bBorrowed) {
    for (int32_t i = 0; i <= n; ++i) m_pItems[i] = XID();
    m_iCount = 0;
    return true;
  }
  Free();
  if (n <= 0) return false;
  XID* pItems =
      n > cVUZ_FilterDetail::kMaxRows ? nullptr : new (std::nothrow) XID[static_cast<size_t>(n) + 1]();
  if (!pItems) {
    VUZ_Error("cVUZ_Filter :: Cant allocate Item List");
    return false;
  }
  m_pItems = pItems;
  m_iCapacity = n;
  return true;
}

void cVUZ_Filter::Borrow(XID* pItems, int32_t iCapacity) {
  Free();
  if (!pItems || iCapacity <= 0) return;
  m_pItems = pItems;
  m_iCapacity = iCapacity;
  m_bBorrowed = true;
  CountValid();
}

bool cVUZ_Filter::Add(XID id) {
  if (m_iCount >= m_iCapacity) return false;
  m_pItems[m_iCount] = id;
  ++m_iCount;
  return true;
}

XID cVUZ_Filter::GetAt(int32_t iRow) const {
  if (!IsValidRow(iRow)) {
    VUZ_Error("Filter Index Error - Getting");
    return XID();
  }
  return m_pItems[iRow];
}

void cVUZ_Filter::SetAt(int32_t iRow, XID id) {
  if (IsValidRow(iRow))
    m_pItems[iRow] = id;
  else
    VUZ_Error("Filter Index Error - Setting");
  CountValid();
}

int32_t cVUZ_Filter::CountValid() {
  int32_t iCount = 0;
  for (int32_t i = 0; i < m_iCapacity; ++i)
    if (m_pItems[i].IsValid()) ++iCount;
  m_iCount = iCount;
  return iCount;
}
