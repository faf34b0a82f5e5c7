// The particle sheet's source text from arbitrary bytes: whatever parses is
// painted, so that every accepted sheet makes a picture of bounded size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qeb/xspx/XParticleSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  std::vector<XParticleSheet::Cell> cells;
  std::string strError;
  if (!XParticleSheet::Parse(reinterpret_cast<const char*>(pData), uSize, cells, strError)) {
    if (strError.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (cells.size() > XParticleSheet::kMaxCells) std::abort();
  std::vector<uint8_t> rgba;
  uint32_t uWidth = 0, uHeight = 0;
  XParticleSheet::Paint(cells, rgba, uWidth, uHeight);
  if (rgba.size() != static_cast<size_t>(uWidth) * uHeight * 4u || uHeight > XParticleSheet::kMaxSheetHeight)
    std::abort();
  return 0;
}
