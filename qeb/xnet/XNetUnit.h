// The engine library units "XNet" (HTTP) and "XAnalytics".
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XNetUnit;
extern XAutoInitUnit g_XAnalyticsUnit;
inline constexpr GUID UNITID_XNet = {0x6E27C98B, 0x4D30, 0x4A1F, {0x81, 0xF5, 0x0B, 0x6A, 0xE2, 0x93, 0x57, 0xCD}};
inline constexpr GUID UNITID_XAnalytics = {
    0xC3F0851D, 0x72B9, 0x4E64, {0xA0, 0x4E, 0x98, 0x1C, 0x6D, 0x27, 0xB5, 0x30}};

void QebNetRegisterClasses();
void QebAnalyticsRegisterClasses();
