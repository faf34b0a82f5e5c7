// The cull-and-sort action, in the least form the graphical resource manager
// needs: shape bins with a sort order and the frame's items each, and the
// routing of geometry classes to bins. Culling shapes into the bins and
// sorting them come with the scene actions; until then no item is filed,
// the action holds its set-up and draws nothing.
#pragma once

#include <cstdint>
#include <vector>

class XCullSortAction {
 public:
  static constexpr uint32_t kGeomClassCount = 2;
  // Room each bin keeps for a frame's items.
  static constexpr uint32_t kBinItemReserve = 16;
  // Bin sort orders: 0 state, 1 back to front, 2 front to back, 3 unsorted
  // (higher values are kept as given). New bins sort by state and hold no
  // items.
  void SetBinCount(uint32_t uCount);
  uint32_t GetBinCount() const { return static_cast<uint32_t>(m_ShapeBinList.size()); }
  // "nBin < m_ShapeBinList.size()" past the bins.
  void SetBinSortMode(uint32_t uBin, uint32_t uMode);
  uint32_t GetBinSortMode(uint32_t uBin) const {
    return uBin < m_ShapeBinList.size() ? m_ShapeBinList[uBin].uMode : 0;
  }
  // "eClass < kGeomClassCount" for a class past the table.
  void SetGeomClassBin(uint32_t uClass, uint32_t uBin);
  uint32_t GetGeomClassBin(uint32_t uClass) const {
    return uClass < kGeomClassCount ? m_ClassBins[uClass] : 0;
  }
  // The frame's items filed in a bin (0 past the bins).
  uint32_t GetBinItemCount(uint32_t uBin) const {
    return uBin < m_ShapeBinList.size() ? static_cast<uint32_t>(m_ShapeBinList[uBin].items.size()) : 0;
  }

  // The per-frame reset: every bin's items go; the bins, their sort orders
  // and the class routing stay.
  void Reset();

 private:
  struct Bin {
    std::vector<const void*> items;
    uint32_t uMode = 0;
  };
  std::vector<Bin> m_ShapeBinList;
  uint32_t m_ClassBins[kGeomClassCount] = {0, 0};
};
