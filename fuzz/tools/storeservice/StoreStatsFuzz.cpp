// A store user's statistics file as the service reads it: any text either
// reads as a set of achievements, which writes and reads back the same, or
// is refused with a reason and no achievements.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "tools/storeservice/StoreStatsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > tools::kStoreStatsFileMax) return 0;
  const std::string strText(reinterpret_cast<const char*>(data), size);
  std::set<std::string> achievements;
  std::string strWhy;
  if (!tools::ParseStoreStats(strText, achievements, strWhy)) {
    if (!achievements.empty() || strWhy.empty()) std::abort();
    return 0;
  }
  std::set<std::string> again;
  if (!tools::ParseStoreStats(tools::FormatStoreStats(1, achievements), again, strWhy) || again != achievements)
    std::abort();
  return 0;
}
