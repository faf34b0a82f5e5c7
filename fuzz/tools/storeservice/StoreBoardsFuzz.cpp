// The store service's leaderboards file as it reads it: any text either
// reads as boards (ranked by their sort, one entry per user) with names,
// which write and read back the same, or is refused with a reason and no
// boards.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tools/storeservice/StoreLeaderboards.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string strText(reinterpret_cast<const char*>(data), size);
  std::vector<tools::StoreLeaderboards::Board> boards;
  std::map<uint64_t, std::string> names;
  std::string strWhy;
  if (!tools::StoreLeaderboards::Parse(strText, boards, names, strWhy)) {
    if (!boards.empty() || !names.empty() || strWhy.empty()) std::abort();
    return 0;
  }
  const std::string strAgain = tools::StoreLeaderboards::Format(boards, names);
  std::vector<tools::StoreLeaderboards::Board> again;
  std::map<uint64_t, std::string> againNames;
  if (!tools::StoreLeaderboards::Parse(strAgain, again, againNames, strWhy)) std::abort();
  if (tools::StoreLeaderboards::Format(again, againNames) != strAgain || again.size() != boards.size()) std::abort();
  return 0;
}
