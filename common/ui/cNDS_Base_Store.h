// cNDS_Base_Store: the rows behind a list-type item, with two sets of ten
// numbered markers: selected rows (a list's selection, a drop-down's choice)
// and rows the data side picked (such as the current setting). The base
// holds no rows; the typed stores add them.
#pragma once

#include <cstdint>

#include "common/eventsystem/XID.h"

class cVUZ_Filter;

class cNDS_Base_Store {
 public:
  static constexpr int32_t kMarkers = 10;
  enum : int32_t { kTypeBase = 0, kTypeID = 1, kTypeInt = 4, kTypeFloat = 8, kTypePtr = 9 };

  cNDS_Base_Store() { cNDS_Base_Store::Reset(); }
  virtual ~cNDS_Base_Store() = default;
  cNDS_Base_Store(const cNDS_Base_Store&) = delete;
  cNDS_Base_Store& operator=(const cNDS_Base_Store&) = delete;

  // Every marker to -1.
  virtual void Reset();
  virtual void Clear() { Reset(); }
  virtual int32_t GetType() const { return kTypeBase; }
  virtual int32_t GetCount() const { return 0; }
  virtual XID GetID(int32_t /*iRow*/) const { return XID(); }
  // The row of selection marker n; the null id for n outside 0..9.
  virtual XID GetIDAtSelection(int32_t n) const;
  virtual bool IsValidIndex(int32_t /*iRow*/) const { return false; }
  // Marker numbers outside 0..9 are ignored when set and read as 0.
  virtual int32_t GetSelection(int32_t n) const { return IsMarker(n) ? m_Selection[n] : 0; }
  virtual void SetSelection(int32_t n, int32_t iRow) {
    if (IsMarker(n)) m_Selection[n] = iRow;
  }
  virtual void ClearSelection(int32_t n) {
    if (IsMarker(n)) m_Selection[n] = -1;
  }
  virtual void SetDataMarker(int32_t n, int32_t iRow) {
    if (IsMarker(n)) m_DataMarkers[n] = iRow;
  }
  virtual int32_t GetDataMarker(int32_t n) const { return IsMarker(n) ? m_DataMarkers[n] : 0; }
  virtual void ClearDataMarker(int32_t n) {
    if (IsMarker(n)) m_DataMarkers[n] = -1;
  }
  // The base moves nothing and says it did.
  virtual bool Swap(int32_t /*a*/, int32_t /*b*/) { return true; }
  virtual XID GetIDUnchecked(int32_t /*iRow*/) const { return XID(); }
  virtual cVUZ_Filter* GetIDList() { return nullptr; }
  virtual bool IsIDStore() const { return false; }
  virtual bool CanSwap() const { return false; }

 protected:
  static bool IsMarker(int32_t n) { return n >= 0 && n < kMarkers; }

 private:
  int32_t m_Selection[kMarkers];
  int32_t m_DataMarkers[kMarkers];
};
