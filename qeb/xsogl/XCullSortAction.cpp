/*
 * Holds a list of shape bins and a class-to-bin table; out-of-range bins or classes assert and
 * change nothing.
 */
#include "qeb/xsogl/XCullSortAction.h"

#include "qeb/xbase/QebAssert.h"

void XCullSortAction::SetBinCount(uint32_t uCount) {
  // Replaces every old bin, so sort modes set earlier fall back to 0.
  m_ShapeBinList.assign(uCount, Bin());
  for (Bin& bin : m_ShapeBinList) bin.items.reserve(kBinItemReserve);
}

void XCullSortAction::SetBinSortMode(uint32_t uBin, uint32_t uMode) {
  QEB_ASSERT(uBin < m_ShapeBinList.size());
  if (uBin < m_ShapeBinList.size()) m_ShapeBinList[uBin].uMode = uMode;
}

void XCullSortAction::SetGeomClassBin(uint32_t uClass, uint32_t uBin) {
  QEB_ASSERT(uClass < kGeomClassCount);
  if (uClass < kGeomClassCount) m_ClassBins[uClass] = uBin;
}

void XCullSortAction::Reset() {
  for (Bin& bin : m_ShapeBinList) bin.items.clear();
}
