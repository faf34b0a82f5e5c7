#include "qeb/xsogl/XCullSortAction.h"

#include "qeb/xbase/QebAssert.h"

void XCullSortAction::SetBinCount(uint32_t uCount) { m_BinSortModes.assign(uCount, 0); }

void XCullSortAction::SetBinSortMode(uint32_t uBin, uint32_t uMode) {
  QEB_ASSERT(uBin < m_BinSortModes.size());
  if (uBin < m_BinSortModes.size()) m_BinSortModes[uBin] = uMode;
}

void XCullSortAction::SetGeomClassBin(uint32_t uClass, uint32_t uBin) {
  QEB_ASSERT(uClass < kGeomClassCount);
  if (uClass < kGeomClassCount) m_ClassBins[uClass] = uBin;
}
