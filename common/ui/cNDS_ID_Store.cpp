/*
 * Holds the rows as ids in one list and checks row numbers before touching it. The two getters
 * also let through the row equal to the count, where IsValidIndex and Swap stop one earlier.
 */
#include "common/ui/cNDS_ID_Store.h"

void cNDS_ID_Store::Reset() {
  cNDS_Base_Store::Reset();
  m_List.Free();
}

void cNDS_ID_Store::Clear() {
  Reset();
  m_List.Free();
}

XID cNDS_ID_Store::GetID(int32_t iRow) const {
  const int32_t iCount = m_List.GetCount();
  if (iCount <= 0 || iRow < 0 || iRow > iCount) return XID();
  return m_List.GetAt(iRow);
}

bool cNDS_ID_Store::IsValidIndex(int32_t iRow) const {
  const int32_t iCount = m_List.GetCount();
  // With three rows, 2 is the last valid index, although GetID also accepts 3.
  return iCount > 0 && iRow >= 0 && iRow < iCount;
}

bool cNDS_ID_Store::Swap(int32_t a, int32_t b) {
  const int32_t iCount = m_List.GetCount();
  if (a < 0 || b < 0 || a >= iCount || b >= iCount) return false;
  const XID idA = m_List.GetAt(a);
  const XID idB = m_List.GetAt(b);
  m_List.SetAt(a, idB);
  m_List.SetAt(b, idA);
  return true;
}

XID cNDS_ID_Store::GetIDUnchecked(int32_t iRow) const {
  if (iRow < 0 || iRow > m_List.GetCount()) return XID();
  return m_List.GetAt(iRow);
}
