/*
 * Defines the animation unit's record and keeps one ordered table of its class records.
 * Registration and the list query both read that table, so the two cannot differ in content or
 * order.
 */
#include "qeb/xsanim/XSAnimUnit.h"

#include <iterator>

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XAnimInstance.h"
#include "qeb/xsanim/XAnimScheduler.h"
#include "qeb/xsanim/XPaperClipInstance.h"
#include "qeb/xsanim/XSAnimContainers.h"

// The container info records store this object's address as their unit.
QEB_DEFINE_AUTOINIT_UNIT(g_XSAnimUnit, "XSAnim", UNITID_XSAnim, 1);

namespace {

// The library's classes in its registration order (XAnimInfo first,
// XPaperClipInstance last; their ids are in XSAnimClassIds.h).
QebClass* const kXSAnimClasses[] = {
    &XAnimInfo::c_class,          &XAttributeMap::c_class,        &XAnimChannel::c_class,
    &XAnimClip::c_class,          &XAnimClipLibraryData::c_class, &XAnimScheduler::c_class,
    &XAnimInstance::c_class,      &XAnimClipLibrary::c_class,     &XExpandedAnimInfo::c_class,
    &XPaperNode::c_class,         &XPaperClip::c_class,           &XPaperClipLibrary::c_class,
    &XPaperClipInstance::c_class,
};
// Derived from the table, so a new class needs only a table entry.
constexpr uint32_t kXSAnimClassCount = static_cast<uint32_t>(std::size(kXSAnimClasses));

}  // namespace

// The caller receives a pointer to the static table itself and must not free it.
uint32_t XSAnim_GetClassList(QebClass* const** pppClasses) {
  *pppClasses = kXSAnimClasses;
  return kXSAnimClassCount;
}

void XSAnim_RegisterClasses() {
  for (uint32_t i = 0; i < kXSAnimClassCount; ++i) QebClassManager::RegisterClass(kXSAnimClasses[i]);
}
