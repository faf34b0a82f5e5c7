// What a program test sees of the logical state at the end of a tick: a
// hash of each logical object's data in snapshot order, and one hash over
// them with the logical frame. Two runs that agree tick for tick give equal
// hashes; where they differ the per-object sums name the objects.
#pragma once

#include <cstdint>
#include <vector>

#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "game/tasktree/TickSums.h"

namespace shelltest {

// The logical objects in snapshot order.
template <class Fn>
void ForEachLogicalObject(TaskObject* pObject, Fn&& fn) {
  if (pObject == nullptr || !pObject->HasLogicalData()) return;
  fn(pObject);
  for (TaskObject* pChild = pObject->GetFirstChild(); pChild != nullptr; pChild = pChild->GetNextSibling())
    ForEachLogicalObject(pChild, fn);
}

// Each object's data as a snapshot holds it (SaveData: every byte its own
// checksum reads, the data of the classes it derives from and its flags
// byte) hashed with the tick sums' byte hash. The objects' own checksums, a
// cryptographic digest each, cost a test that reads every tick of a round
// most of its time; this hash reads the same bytes and more in a small part
// of that.
inline std::vector<uint32_t> LogicalObjectSums(TaskMan& rTaskMan) {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> sums;
  ForEachLogicalObject(rTaskMan.GetRoot(), [&](TaskObject* pObject) {
    const uint32_t uSize = pObject->GetDataSize();
    if (bytes.size() < uSize) bytes.resize(uSize);
    const uint32_t uWritten = uSize == 0 ? 0 : pObject->SaveData(bytes.data());
    const uint64_t uHash = TickSums::HashBytes(bytes.data(), uWritten);
    sums.push_back(static_cast<uint32_t>(uHash ^ (uHash >> 32)) ^ uWritten);
  });
  return sums;
}

// FNV-1a over the objects' sums, seeded with the frame given.
inline uint32_t LogicalTickHash(uint32_t uFrame, const std::vector<uint32_t>& sums) {
  uint32_t uHash = 2166136261u ^ uFrame;
  for (const uint32_t uSum : sums)
    for (uint32_t i = 0; i < 4; ++i) uHash = (uHash ^ ((uSum >> (8 * i)) & 0xFF)) * 16777619u;
  return uHash;
}

}  // namespace shelltest
