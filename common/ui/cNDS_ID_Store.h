// cNDS_ID_Store: the typed store of ids, the one every table field fills.
#pragma once

#include "common/ui/cNDS_Base_Store.h"
#include "common/ui/cVUZ_Filter.h"

class cNDS_ID_Store : public cNDS_Base_Store {
 public:
  cNDS_ID_Store() = default;
  ~cNDS_ID_Store() override = default;

  // Markers reset and rows freed.
  void Reset() override;
  void Clear() override;
  int32_t GetType() const override { return kTypeID; }
  int32_t GetCount() const override { return m_List.GetCount(); }
  // The null id for an empty store and for rows below 0 or above count;
  // row count itself is the spare null id (or a later row's id after a
  // SetAt left a gap).
  XID GetID(int32_t iRow) const override;
  bool IsValidIndex(int32_t iRow) const override;
  bool Swap(int32_t a, int32_t b) override;
  XID GetIDUnchecked(int32_t iRow) const override;
  cVUZ_Filter* GetIDList() override { return &m_List; }
  bool IsIDStore() const override { return true; }
  bool CanSwap() const override { return true; }

 private:
  cVUZ_Filter m_List;
};
