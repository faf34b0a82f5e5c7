// Reads arbitrary bytes as the style guide ("styleguide.txt"): every style
// filed is found again under its type and name, names are never empty, and
// every state's texts stay within their fields.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/ui/cVI2_StyleGuide.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

// Silences the assert and report output once per process, loads the bytes into a fresh guide and
// walks its type range. Each type's listed names are looked up again, and the styles found are
// probed for the four state names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  static bool s_bStarted = false;
  if (!s_bStarted) {
    s_bStarted = true;
    QebSetAssertHook([](const char*, const char*, int32_t, const char*) {});
    VUZ_SetOutputHook([](const char*) {});
  }
  if (uSize > 1u << 20) return 0;
  cVI2_StyleGuide guide;
  guide.LoadFromText(reinterpret_cast<const char*>(pData), static_cast<uint32_t>(uSize));
  // Loading must succeed for any bytes, even an empty input.
  if (!guide.IsLoaded()) std::abort();
  const char* const kStates[] = {"NotFocused", "Focused", "Pressed", "Selected"};
  for (uint32_t t = cVI2_StyleGuide::kFirstType; t < cVI2_StyleGuide::kFirstType + cVI2_StyleGuide::kNumTypes;
       ++t) {
    const auto uType = static_cast<uint16_t>(t);
    // The limit itself is already too many: a type may hold at most VI2_MAX_STYLES - 1 styles.
    if (guide.GetStyleCount(uType) >= cVI2_StyleGuide::VI2_MAX_STYLES) std::abort();
    std::vector<cVUZ_String> names;
    guide.GetStyleNames(uType, names);
    if (names.size() != guide.GetStyleCount(uType)) std::abort();
    for (const cVUZ_String& name : names) {
      if (name.IsEmpty()) std::abort();
      cVI2_Style* pStyle = guide.FindStyle(uType, name.c_str());
      if (!pStyle || std::strcmp(pStyle->GetName(), name.c_str()) != 0) std::abort();
      for (const char* pszState : kStates) {
        const cVI2_StyleState* pState = pStyle->FindState(pszState);
        // A style need not have all four states.
        if (!pState) continue;
        if (std::strcmp(pState->m_Name, pszState) != 0) std::abort();
        // A length equal to kTextSize fails as well, since the terminator needs the last byte.
        if (std::strlen(pState->m_Texture) >= cVI2_StyleState::kTextSize) std::abort();
      }
    }
  }
  return 0;
}
