#include "qeb/xsanim/XSAnimUnit.h"

#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/XUnitContext.h"

QEB_DEFINE_AUTOINIT_UNIT(g_XSAnimUnit, "XSAnim", UNITID_XSAnim, 1);

namespace {

// The library's classes in its registration order (XAnimInfo first,
// XPaperClipInstance last; their ids are in XSAnimClassIds.h). None of them
// is built yet: each joins this list, in that order, when it is.
QebClass* const* const kXSAnimClasses = nullptr;
constexpr uint32_t kXSAnimClassCount = 0;

}  // namespace

uint32_t XSAnim_GetClassList(QebClass* const** pppClasses) {
  *pppClasses = kXSAnimClasses;
  return kXSAnimClassCount;
}

void XSAnim_RegisterClasses() {
  for (uint32_t i = 0; i < kXSAnimClassCount; ++i) QebClassManager::RegisterClass(kXSAnimClasses[i]);
}
