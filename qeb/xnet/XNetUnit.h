// The engine library units "XNet" (HTTP) and "XAnalytics".
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XNetUnit;
extern XAutoInitUnit g_XAnalyticsUnit;
inline constexpr GUID UNITID_XNet = {
    0xDC7E257E, 0x72C4, 0x4DFE, {0x8E, 0xD2, 0x52, 0x8C, 0x35, 0x45, 0xDC, 0xA7}};
inline constexpr GUID UNITID_XAnalytics = {
    0xC3F0851D, 0x72B9, 0x4E64, {0xA0, 0x4E, 0x98, 0x1C, 0x6D, 0x27, 0xB5, 0x30}};

// The networking unit's records, in the unit's order: XTcpConnection,
// XIp4Address, XHttpManager (the other HTTP classes of the unit join when
// they are built).
void QebNetRegisterClasses();
void QebAnalyticsRegisterClasses();
