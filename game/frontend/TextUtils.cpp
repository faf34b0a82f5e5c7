#include "game/frontend/TextUtils.h"

#include <cstdio>

#include "game/app/GameApp.h"
#include "qeb/xbase/QebAssert.h"

char* FormatRaceTime(float fMilliseconds, char* pszBuffer) {
  const int32_t iMinutes = static_cast<int32_t>(fMilliseconds / 60000.0f);
  const float fRest = fMilliseconds - static_cast<float>(iMinutes) * 60000.0f;
  const float fSeconds = fRest * 0.001f;
  const int32_t iWhole = static_cast<int32_t>(fSeconds);
  const int32_t iHundredths = static_cast<int32_t>((fSeconds - static_cast<float>(iWhole)) * 100.0f);
  const int n = std::snprintf(pszBuffer, kRaceTimeBufferSize, "%d:%02d.%02d", iMinutes, iWhole, iHundredths);
  if (n < 0 || n >= static_cast<int>(kRaceTimeBufferSize)) QebAssertFailed("TextUtils", __LINE__, "n != -1");
  return pszBuffer;
}

const char* GetBuildLabel() { return "MS#1"; }
uint32_t GetBuildNumber() { return GameApp::kBuildNumber; }
int32_t GetCrashReportBuildId() { return static_cast<int32_t>(GameApp::kBuildNumber); }
uint32_t GetSpareBuildValue() { return 0; }
void InitBuildInformation() {}
