// Lays arbitrary UTF-8 (chat from other players reaches this) out in a box
// with widths taken from the input: the layout ends, its lines are in order,
// cover the text and respect the line limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/ui/FM_Font.h"
#include "qeb/xbase/QebAssert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
  }
  if (uSize < 2 || uSize > 1u << 16) return 0;
  const float fBox = static_cast<float>(pData[0]) * 2.0f;  // 0 (no room at all) to 510
  const uint8_t uWidthSeed = pData[1];
  const std::string strText(reinterpret_cast<const char*>(pData + 2), uSize - 2);
  std::u16string strWide;
  FM_Font::ToWide(strText.c_str(), true, strWide);
  const auto lines = FM_Font::BreakLines(
      strWide, [uWidthSeed](char16_t c) { return static_cast<int32_t>((c ^ uWidthSeed) % 40); }, fBox);
  uint32_t uExpect = 0;
  for (const FM_LayoutLine& line : lines) {
    if (line.uStart != uExpect || line.uEnd < line.uStart) std::abort();
    if (line.uEnd - line.uStart > FM_Font::kMaxLineChars) std::abort();
    uExpect = line.uEnd;
  }
  if (!strWide.empty() && uExpect != strWide.size()) std::abort();
  // 100 lines, each continued at most once per 4,094 characters.
  if (lines.size() > FM_Font::kMaxLines + strWide.size() / FM_Font::kMaxLineChars + 1) std::abort();
  return 0;
}
