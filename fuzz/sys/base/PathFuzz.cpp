// Relative paths from data must never leave their root.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "sys/base/SysPath.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string out;
  if (sys::NormaliseRelativePath(in, out)) {
    // A normalised path is relative, has no "." or ".." components and no
    // empty ones, and normalising it again changes nothing.
    if (!out.empty() && out.front() == '/') std::abort();
    size_t start = 0;
    while (start <= out.size() && !out.empty()) {
      size_t end = out.find('/', start);
      std::string_view part(out.data() + start, (end == std::string::npos ? out.size() : end) - start);
      if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) std::abort();
      if (end == std::string::npos) break;
      start = end + 1;
    }
    std::string again;
    if (!sys::NormaliseRelativePath(out, again) || again != out) std::abort();
  }
  return 0;
}
