// Reads arbitrary bytes as a movie's subtitle list: every entry has a finite
// time and a text without the separators (space, double quote) or line
// ends, and a list never holds more entries than its cap.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/ui/cVI2_2DMovie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  std::vector<cVI2_2DMovie::Subtitle> entries;
  cVI2_2DMovie::ParseSubtitles(pData, static_cast<uint32_t>(uSize), "fuzz", entries);
  if (entries.size() > cVI2_2DMovie::kMaxSubtitles) std::abort();
  for (const cVI2_2DMovie::Subtitle& entry : entries) {
    if (!std::isfinite(entry.fTime)) std::abort();
    if (std::strpbrk(entry.text.c_str(), " \"\r\n")) std::abort();
  }
  return 0;
}
