/*
 * Measures where a substring sits in a laid-out text, formats race times and hands out fixed build
 * values. The functions share no state, and each can be called at any time. The substring search
 * works on bytes, while the layout is asked for ranges in characters, so the one is converted to
 * the other in between.
 */
#include "game/frontend/TextUtils.h"

#include <cstdio>
#include <cstring>

#include "game/app/GameApp.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xrm/XTextInstance.h"

namespace {
// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx): "é" is two bytes but
// counts as one. Stops at pEnd or at the terminator, whichever comes first.
uint32_t TextUtilsCharacters(const char* p, const char* pEnd) {
  uint32_t n = 0;
  for (; p < pEnd && *p; ++p)
    if ((static_cast<uint8_t>(*p) & 0xC0u) != 0x80u) ++n;
  return n;
}
}  // namespace

float GetSubstringOffset(const char* pszText, const char* pszSubstring, const XTextInstance* pTextInstance) {
  const char* pszSearchIn = pszText;
  const char* pszSearchFor = pszSubstring;
  QEB_ASSERT(pszSearchIn && pszSearchFor && "QebStrstr does not handle NULL strings");
  if (!pszSearchIn || !pszSearchFor || !pTextInstance) return 0.0f;
  const char* pFound = std::strstr(pszSearchIn, pszSearchFor);
  if (pFound == nullptr) return 0.0f;
  const uint32_t p = TextUtilsCharacters(pszSearchIn, pFound);
  const uint32_t s = TextUtilsCharacters(pszSearchFor, pszSearchFor + std::strlen(pszSearchFor));
  const float fStart = pTextInstance->GetRangeWidth(0, p);
  const float w = pTextInstance->GetRangeWidth(p, s);
  const float fTotal = pTextInstance->GetWidth();
  switch (pTextInstance->GetLayoutFlags() & 0xCu) {
    // With a total width of 100 and a match of width 10 starting at 20, this gives 20 - 50 + 5 =
    // -25, so the match lies left of the centre.
    case XTextInstance::kHorizontal_Centre: return fStart - fTotal / 2.0f + w / 2.0f;
    case XTextInstance::kHorizontal_Left: return fStart;
    default: QEB_ASSERT(false); return 0.0f;
  }
}

char* FormatRaceTime(float fMilliseconds, char* pszBuffer) {
  // The casts truncate: 83456 ms gives 1 minute, 23 whole seconds and 45 hundredths, written as
  // "1:23.45".
  const int32_t iMinutes = static_cast<int32_t>(fMilliseconds / 60000.0f);
  const float fRest = fMilliseconds - static_cast<float>(iMinutes) * 60000.0f;
  const float fSeconds = fRest * 0.001f;
  const int32_t iWhole = static_cast<int32_t>(fSeconds);
  const int32_t iHundredths = static_cast<int32_t>((fSeconds - static_cast<float>(iWhole)) * 100.0f);
  const int n = std::snprintf(pszBuffer, kRaceTimeBufferSize, "%d:%02d.%02d", iMinutes, iWhole, iHundredths);
  // snprintf returns the length it wanted to write, without the terminator, so 11 characters still
  // fit and 12 or more mean that the text was cut.
  if (n < 0 || n >= static_cast<int>(kRaceTimeBufferSize)) QebAssertFailed("TextUtils", __LINE__, "n != -1");
  return pszBuffer;
}

const char* GetBuildLabel() { return "MS#1"; }
uint32_t GetBuildNumber() { return GameApp::kBuildNumber; }
int32_t GetCrashReportBuildId() { return static_cast<int32_t>(GameApp::kBuildNumber); }
uint32_t GetSpareBuildValue() { return 0; }
void InitBuildInformation() {}
