// The engine library units "XNet" (HTTP), "XCrypt" and "XAnalytics".
#pragma once

#include "qeb/xbase/XAutoInit.h"

extern XAutoInitUnit g_XNetUnit;
extern XAutoInitUnit g_XCryptUnit;
extern XAutoInitUnit g_XAnalyticsUnit;
inline constexpr GUID UNITID_XNet = {
    0xDC7E257E, 0x72C4, 0x4DFE, {0x8E, 0xD2, 0x52, 0x8C, 0x35, 0x45, 0xDC, 0xA7}};
inline constexpr GUID UNITID_XCrypt = {
    0x5E0B7A31, 0x94C2, 0x4F1D, {0xB6, 0x2A, 0x17, 0x8E, 0x3D, 0x90, 0xC4, 0x5B}};
inline constexpr GUID UNITID_XAnalytics = {
    0xC3F0851D, 0x72B9, 0x4E64, {0xA0, 0x4E, 0x98, 0x1C, 0x6D, 0x27, 0xB5, 0x30}};

// The networking unit's records, in the unit's order: XTcpConnection,
// XIp4Address, then the HTTP classes (manager, core, the two requests).
void QebNetRegisterClasses();
// The crypto unit's records: the symmetric key, the hasher, the random
// generator and the public and private keys.
void XCryptRegisterClasses();
// The analytics unit's records: the null manager (the two service targets
// join when they are built).
void XAnalyticsRegisterClasses();
