#include "qeb/xapp/XEntityClass.h"

#include "qeb/xapp/XAppUnit.h"

inline constexpr GUID CLSID_XEntityClass = {
    0x7078E624, 0x3DB0, 0x41BA, {0xB4, 0xBE, 0x51, 0x62, 0x67, 0xE1, 0x70, 0x09}};

// The record of the record type: category 4, a root, no creation.
static const QebClassInfo s_XEntityClassInfo = {
    "XEntityClass", 0, sizeof(XEntityClass), &CLSID_XEntityClass, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
QebClass XEntityClass::c_class(&s_XEntityClassInfo, &XEntityClass::c_class, nullptr, kCategoryClass, nullptr);
