// Reads arbitrary text as a level particle node's list file: at most 24
// effect files, each line bounded, every delay a whole number of
// milliseconds within a day.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RSGNodeParticle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > WS_RSGNodeParticle::kMaxListBytes) return 0;
  std::vector<std::string> files;
  std::vector<uint32_t> delays;
  WS_RSGNodeParticle::ParseParticleList(reinterpret_cast<const char*>(pData), static_cast<uint32_t>(uSize), files,
                                        delays);
  if (files.size() > WS_RSGNodeParticle::kMaxListedFiles) std::abort();
  for (const std::string& strFile : files)
    if (strFile.size() > WS_RSGNodeParticle::kMaxLineLength) std::abort();
  for (uint32_t uDelay : delays)
    if (uDelay > 86400000u) std::abort();
  return 0;
}
