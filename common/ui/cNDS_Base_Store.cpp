/*
 * Unset markers hold -1, which GetIDAtSelection passes to the virtual GetID like any other row.
 */
#include "common/ui/cNDS_Base_Store.h"

void cNDS_Base_Store::Reset() {
  for (int32_t i = 0; i < kMarkers; ++i) {
    m_Selection[i] = -1;
    m_DataMarkers[i] = -1;
  }
}

XID cNDS_Base_Store::GetIDAtSelection(int32_t n) const {
  if (!IsMarker(n)) return XID();
  return GetID(m_Selection[n]);
}
