// cVUZ_Filter: the rows of ids a list-type item shows. Allocating n rows
// makes n + 1 zeroed ids, so one spare null id always follows the last row;
// count is the number of rows that hold a valid id.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"

class cVUZ_Filter {
 public:
  cVUZ_Filter() = default;
  ~cVUZ_Filter() { Free(); }
  cVUZ_Filter(const cVUZ_Filter&) = delete;
  cVUZ_Filter& operator=(const cVUZ_Filter&) = delete;

  // n zeroed rows and no count: the old rows again when they are the
  // list's own and of that capacity, otherwise new ones (the old freed);
  // false (and an empty list) for n <= 0 or when the rows cannot be
  // allocated.
  bool Allocate(int32_t n);
  // Frees the rows (unless borrowed) and clears every member.
  void Free();
  // False when the list is full.
  bool Add(XID id);
  // The null id (reported) for a row outside the capacity.
  XID GetAt(int32_t iRow) const;
  // Stores nothing (reported) outside the capacity; recounts either way.
  void SetAt(int32_t iRow, XID id);
  bool IsValidRow(int32_t iRow) const { return iRow >= 0 && iRow < m_iCapacity; }
  int32_t CountValid();
  int32_t GetCount() const { return m_iCount; }
  int32_t GetCapacity() const { return m_iCapacity; }
  // Lends a caller's array of capacity + 1 ids; the list never frees it.
  void Borrow(XID* pItems, int32_t iCapacity);

 private:
  XID* m_pItems = nullptr;
  int32_t m_iCount = 0;
  int32_t m_iCapacity = 0;
  bool m_bBorrowed = false;
};
