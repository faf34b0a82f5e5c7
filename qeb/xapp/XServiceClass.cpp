#include "qeb/xapp/XServiceClass.h"

#include "qeb/xapp/XAppUnit.h"

inline constexpr GUID CLSID_XServiceClass = {
    0x84272031, 0xB83C, 0x4C5B, {0xA0, 0x22, 0x3D, 0xD9, 0x02, 0x91, 0xCC, 0x3C}};

// The record of the record type: category 4, a root, no creation.
static const QebClassInfo s_XServiceClassInfo = {
    "XServiceClass", 0, sizeof(XServiceClass), &CLSID_XServiceClass, &g_XAppUnit, 0, 0, 0, nullptr, nullptr};
QebClass XServiceClass::c_class(&s_XServiceClassInfo, &XServiceClass::c_class, nullptr, kCategoryClass, nullptr);
