// What a program test sees of the logical state at the end of a tick: each
// logical object's own checksum in snapshot order, and one hash over them
// with the logical frame. Two runs that agree tick for tick give equal
// hashes; where they differ the per-object sums name the objects.
#pragma once

#include <cstdint>
#include <vector>

#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"

namespace shelltest {

// The logical objects in snapshot order (an object's flags byte, which some
// objects keep through a restore, is not in its checksum).
template <class Fn>
void ForEachLogicalObject(TaskObject* pObject, Fn&& fn) {
  if (pObject == nullptr || !pObject->HasLogicalData()) return;
  fn(pObject);
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    ForEachLogicalObject(pChild, fn);
}

inline std::vector<uint32_t> LogicalObjectSums(TaskMan& rTaskMan) {
  std::vector<uint32_t> sums;
  ForEachLogicalObject(rTaskMan.GetRoot(), [&](TaskObject* pObject) { sums.push_back(pObject->GetDataChecksum()); });
  return sums;
}

// FNV-1a over the objects' own checksums, seeded with the frame given.
inline uint32_t LogicalTickHash(uint32_t uFrame, const std::vector<uint32_t>& sums) {
  uint32_t uHash = 2166136261u ^ uFrame;
  for (const uint32_t uSum : sums)
    for (uint32_t i = 0; i < 4; ++i) uHash = (uHash ^ ((uSum >> (8 * i)) & 0xFF)) * 16777619u;
  return uHash;
}

}  // namespace shelltest
