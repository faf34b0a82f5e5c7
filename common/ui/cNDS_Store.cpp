/*
 * Owns at most one typed store and forwards to it, answering for an absent one with a null id, 0
 * or false. CreateIDStore supplies the typed store, Clear empties it but keeps it, and Release
 * deletes it.
 */
#include "common/ui/cNDS_Store.h"

#include <new>

#include "common/ui/cNDS_ID_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "qeb/xbase/QebAssert.h"

cNDS_Store::~cNDS_Store() { delete m_store; }

void cNDS_Store::Release() {
  delete m_store;
  m_store = nullptr;
}

void cNDS_Store::Clear() {
  if (m_store) m_store->Clear();
  m_iCurrentIndex = -1;
}

cVUZ_Filter* cNDS_Store::GetIDList() {
  return m_store && m_store->GetType() == cNDS_Base_Store::kTypeID ? m_store->GetIDList() : nullptr;
}

bool cNDS_Store::CreateIDStore() {
  if (m_store && m_store->IsIDStore()) return true;
  // A store of another type is deleted with its rows. The result is true even when the allocation
  // fails, so callers must test m_store as CopyFrom does.
  delete m_store;
  m_store = new (std::nothrow) cNDS_ID_Store();
  QEB_ASSERT(m_store && "m_store");
  return true;
}

bool cNDS_Store::CopyFrom(const cNDS_Store& other) {
  if (&other == this) return true;
  Release();
  const cNDS_Base_Store* pSource = other.m_store;
  // This store is already empty here: an empty source counts as copied, while a source that does
  // not hold ids fails.
  if (!pSource || !pSource->IsIDStore()) return pSource == nullptr;
  if (!CreateIDStore() || !m_store) return false;
  const int32_t n = pSource->GetCount();
  cVUZ_Filter* pList = m_store->GetIDList();
  // Space for all rows is reserved up front, so a failed allocation returns before any row is
  // added.
  if (n > 0 && (!pList || !pList->Allocate(n))) return false;
  for (int32_t i = 0; i < n; ++i) pList->Add(pSource->GetID(i));
  // Selections and data markers are row numbers, so they stay meaningful because the rows were
  // copied in the same order. m_iCurrentIndex is not copied.
  for (int32_t m = 0; m < cNDS_Base_Store::kMarkers; ++m) {
    m_store->SetSelection(m, pSource->GetSelection(m));
    m_store->SetDataMarker(m, pSource->GetDataMarker(m));
  }
  return true;
}

int32_t cNDS_Store::GetType() const { return m_store ? m_store->GetType() : cNDS_Base_Store::kTypeBase; }
int32_t cNDS_Store::GetCount() const { return m_store ? m_store->GetCount() : 0; }
XID cNDS_Store::GetID(int32_t iRow) const { return m_store ? m_store->GetID(iRow) : XID(); }

XID cNDS_Store::GetIDAtSelection(int32_t n) const {
  if (!m_store) return XID();
  const int32_t iRow = m_store->GetSelection(n);
  // -1 marks an empty selection; any other row still passes through the typed store's own bounds
  // check.
  if (iRow == -1) return XID();
  return m_store->GetID(iRow);
}

XID cNDS_Store::GetIDUnchecked(int32_t iRow) const {
  return m_store && m_store->GetType() == cNDS_Base_Store::kTypeID ? m_store->GetIDUnchecked(iRow) : XID();
}

bool cNDS_Store::IsValidIndex(int32_t iRow) const { return m_store && m_store->IsValidIndex(iRow); }
// Without a typed store this gives 0, not the -1 that means no selection.
int32_t cNDS_Store::GetSelection(int32_t n) const { return m_store ? m_store->GetSelection(n) : 0; }
void cNDS_Store::SetSelection(int32_t n, int32_t iRow) {
  if (m_store) m_store->SetSelection(n, iRow);
}
void cNDS_Store::ClearSelection(int32_t n) {
  if (m_store) m_store->ClearSelection(n);
}
void cNDS_Store::SetDataMarker(int32_t n, int32_t iRow) {
  if (m_store) m_store->SetDataMarker(n, iRow);
}
int32_t cNDS_Store::GetDataMarker(int32_t n) const { return m_store ? m_store->GetDataMarker(n) : 0; }
void cNDS_Store::ClearDataMarker(int32_t n) {
  if (m_store) m_store->ClearDataMarker(n);
}

// CanSwap is asked first, so a typed store that does not support swapping is never told to swap.
bool cNDS_Store::Swap(int32_t a, int32_t b) { return m_store && m_store->CanSwap() && m_store->Swap(a, b); }
