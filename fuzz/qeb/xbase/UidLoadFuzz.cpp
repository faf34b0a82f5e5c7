// Saved unique-id tables are read from files: whatever the bytes, loading
// either refuses them or gives a consistent table.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "qeb/xbase/XUID.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> copy(data, data + size);  // exact bounds for the sanitizers
  XUID table;
  if (!table.BinaryLoad(copy.data(), static_cast<uint32_t>(copy.size()))) {
    if (table.GetWords() != nullptr) std::abort();
    return 0;
  }
  const uint32_t uCapacity = table.GetCapacity();
  if (uCapacity < XUID::kMinCapacity || uCapacity > XUID::kMaxLoadCapacity) std::abort();
  if (XUID::kHeaderSize + table.GetDataSize() > size) std::abort();
  if (table.GetHighest() > uCapacity || table.GetUsedCount() > uCapacity) std::abort();
  if (!table.IsUsed(0)) std::abort();
  // Allocation gives the lowest free id, or 0 when full.
  const int32_t id = table.AllocateUniqueID();
  if (id < 0 || static_cast<uint32_t>(id) > uCapacity) std::abort();
  if (id > 0) {
    for (int32_t i = 1; i < id; ++i)
      if (!table.IsUsed(static_cast<uint32_t>(i))) std::abort();
    table.FreeUniqueID(static_cast<uint32_t>(id));
  }
  table.BuildRemap();
  table.Remap(uCapacity);
  table.ApplyRemap();
  // What loads, saves and loads again the same.
  std::vector<uint8_t> saved(XUID::kHeaderSize + table.GetDataSize());
  if (!table.SaveToMemory(saved.data(), static_cast<uint32_t>(saved.size()))) std::abort();
  XUID again;
  if (!again.BinaryLoad(saved.data(), static_cast<uint32_t>(saved.size()))) std::abort();
  if (again.GetChecksum() != table.GetChecksum()) std::abort();
  return 0;
}
