#include "qeb/xapp/XLogicEntityClass.h"

#include "qeb/xapp/XAppUnit.h"

inline constexpr GUID CLSID_XLogicEntityClass = {
    0x8269A2E3, 0xBFBB, 0x4E0C, {0x89, 0xDD, 0x86, 0x77, 0xBA, 0xAC, 0x38, 0x35}};

// The record of the record type: category 4, a root, no creation.
static const QebClassInfo s_XLogicEntityClassInfo = {
    "XLogicEntityClass", 0, sizeof(XLogicEntityClass), &CLSID_XLogicEntityClass, &g_XAppUnit, 0, 0, 0, nullptr,
    nullptr};
QebClass XLogicEntityClass::c_class(&s_XLogicEntityClassInfo, &XLogicEntityClass::c_class, nullptr,
                                    kCategoryClass, nullptr);
