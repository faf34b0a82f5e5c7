// cNDS_Store: the value store a list-type item owns. It delegates to one
// typed store, made by the first table fill (CreateIDStore); every reader
// answers 0, null or nothing while there is none.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"

class cNDS_Base_Store;
class cVUZ_Filter;

class cNDS_Store {
 public:
  cNDS_Store() = default;
  virtual ~cNDS_Store();
  cNDS_Store(const cNDS_Store&) = delete;
  cNDS_Store& operator=(const cNDS_Store&) = delete;

  // Deletes the typed store.
  virtual void Release();
  // Markers reset and rows freed; the typed store stays.
  virtual void Clear();
  // The id rows when the typed store is the id store, else null.
  virtual cVUZ_Filter* GetIDList();

  // Keeps an id store that exists; otherwise replaces any other typed store
  // by a new, empty id store.
  bool CreateIDStore();
  // This store becomes a copy of the other: its rows (an id store's; other
  // typed stores are not copied and leave this one without a typed store)
  // and its markers. False when the rows could not be allocated.
  bool CopyFrom(const cNDS_Store& other);
  cNDS_Base_Store* GetStore() const { return m_store; }
  // The entry a list field asks its list to select after the fill (-1 when
  // none; cleared with the store).
  void SetCurrentIndex(int32_t iIndex) { m_iCurrentIndex = iIndex; }
  int32_t GetCurrentIndex() const { return m_iCurrentIndex; }
  // Whether an item filled from this store shows its current entry: the
  // entry is one of the rows and either the item opens (it held nothing, or
  // went back to the top) with an entry past the first, or the data names
  // another entry than at the item's previous fill (iLastFilled). A refill
  // naming the same entry keeps the player's position.
  bool TakesCurrentOnFill(bool bOpening, int32_t iLastFilled) const {
    const int32_t e = m_iCurrentIndex;
    if (e < 0 || e >= GetCount()) return false;
    return bOpening ? e >= 1 : e != iLastFilled;
  }
  int32_t GetType() const;
  int32_t GetCount() const;
  XID GetID(int32_t iRow) const;
  // The row held by selection marker n (a number above 9 reads row 0); an
  // unset marker gives the null id.
  XID GetIDAtSelection(int32_t n) const;
  XID GetIDUnchecked(int32_t iRow) const;
  bool IsValidIndex(int32_t iRow) const;
  int32_t GetSelection(int32_t n) const;
  void SetSelection(int32_t n, int32_t iRow);
  void ClearSelection(int32_t n);
  void SetDataMarker(int32_t n, int32_t iRow);
  int32_t GetDataMarker(int32_t n) const;
  void ClearDataMarker(int32_t n);
  bool Swap(int32_t a, int32_t b);

 private:
  cNDS_Base_Store* m_store = nullptr;
  int32_t m_iCurrentIndex = -1;
};
