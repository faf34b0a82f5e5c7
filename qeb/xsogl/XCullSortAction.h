// The cull-and-sort action, in the least form the graphical resource manager
// needs: shape bins with a sort order each, and the routing of geometry
// classes to bins. Culling and sorting shapes into the bins come with the
// scene actions; until then the action holds its set-up and draws nothing.
#pragma once

#include <cstdint>
#include <vector>

class XCullSortAction {
 public:
  static constexpr uint32_t kGeomClassCount = 2;
  // Bin sort orders: 0 state, 1 back to front, 2 front to back, 3 unsorted
  // (higher values are kept as given).
  void SetBinCount(uint32_t uCount);
  uint32_t GetBinCount() const { return static_cast<uint32_t>(m_BinSortModes.size()); }
  // "nBin < m_ShapeBinList.size()" past the bins.
  void SetBinSortMode(uint32_t uBin, uint32_t uMode);
  uint32_t GetBinSortMode(uint32_t uBin) const { return uBin < m_BinSortModes.size() ? m_BinSortModes[uBin] : 0; }
  // "eClass < kGeomClassCount" for a class past the table.
  void SetGeomClassBin(uint32_t uClass, uint32_t uBin);
  uint32_t GetGeomClassBin(uint32_t uClass) const { return uClass < kGeomClassCount ? m_ClassBins[uClass] : 0; }

 private:
  std::vector<uint32_t> m_BinSortModes;
  uint32_t m_ClassBins[kGeomClassCount] = {0, 0};
};
